// A headless start of the sample game in this process, on a clock the test
// drives: the start-up sequence, the logos and their fades as drawn, the
// loading clips, the hand-over to the script's Run, clicks, and the close.
#include "app/standaloneapplicationwindows.h"
#include "core/liveobject.h"
#include "core/textconvert.h"
#include "game/app.h"
#include "game/loadwindow.h"
#include "game/options.h"
#include "game/profiles.h"
#include "graphics/texturemanager.h"
#include "script/lua.h"
#include "script/scriptpool.h"
#include "sound/audiomanager.h"
#include "tests/game/gameinprocess.h"

#include <gtest/gtest.h>

#include "core/framelimiter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace
{
using game::CApp;
using game::CLoadWindow;

using bwtest::Rgb;

class StartupTest : public bwtest::GameInProcessTest
{
protected:
    void Start() { ASSERT_TRUE(m_Play.Start()); }
    void FrameAt(int time) { m_Play.FrameAt(time); }
    Rgb Pixel(int x, int y) const { return m_Play.Colour(x, y); }
    void Click(int x, int y) { m_Play.PressAndRelease({x, y}); }
    void Key(unsigned key) { m_Play.PressKey(key); }
    // The brightest channel sum in the top left corner, where the frame
    // counter is drawn.
    int CornerBrightness()
    {
        int brightest = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
            {
                const Rgb p = Pixel(x, y);
                brightest = std::max(brightest, p.r + p.g + p.b);
            }
        return brightest;
    }
    void WriteGameXml(const std::string& attributes)
    {
        bwtest::WriteFile(m_Folder.Game("game.xml"),
                          "<?xml version=\"1.0\"?>\n<settings company=\"BWEngine\" product=\"Sample Game\" " +
                              attributes + "/>\n");
    }
    void Close() { m_Play.Close(); }
    // True when the script expression holds in "main".
    bool Script(const std::string& condition) { return App().GetLua()->Run("assert(" + condition + ")"); }
    CApp& App() { return m_Play.App(); }
    CLoadWindow& Window() { return m_Play.LoadingWindow(); }
};

// The logo's bar lies right of the logo's centre; (600, 384) is inside it.
const int kBarX = 600, kBarY = 384;

void ExpectNear(const Rgb& actual, const Rgb& expected, int tolerance, const char* what)
{
    EXPECT_NEAR(actual.r, expected.r, tolerance) << what;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << what;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << what;
}

int Brightness(const Rgb& p)
{
    return p.r + p.g + p.b;
}

// The progress gem at the start of its bar.
const int kGemX = 344, kGemY = 592;

// The first frame the game presents shows the first logo whole, at full light.
TEST_F(StartupTest, TheFirstPresentedFrameShowsTheFirstLogo)
{
    Start();
    FrameAt(0);
    ASSERT_EQ(m_Play.Width(), 1024u);
    size_t lit = 0;
    for (uint32_t pixel : m_Play.Pixels())
        lit += (pixel & 0xFFFFFF) != 0;
    // The logo is 400 x 200, centred: (312, 284) to (712, 484).
    EXPECT_GT(lit, 400u * 200u * 9 / 10);
    EXPECT_LE(lit, 400u * 200u);
    ExpectNear(Pixel(kBarX, kBarY), {240, 180, 40}, 20, "the logo's bar");
}

TEST_F(StartupTest, TheLogosShowInTurnThenLoadingRunsAndTheGameIsHandedOver)
{
    Start();
    EXPECT_EQ(raderero::ScriptPoolGetSize(), 20u * 1048576u) << "no lua_memory: 20 MB";
    ASSERT_TRUE(Script("sample.state == game.CApp.StateNormal"));
    ASSERT_NE(Window().GetBranch(), nullptr);
    EXPECT_EQ(Window().GetBranch()->GetLogoCount(), 2u);

    const Rgb logo1 = {240, 180, 40}, logo2 = {60, 200, 230}, half1 = {120, 90, 20}, black = {0, 0, 0};
    const struct
    {
        int time;
        Rgb colour;
        const char* what;
    } logos[] = {
        {0, logo1, "logo 1 shows in the first frame"},
        {500, logo1, "logo 1 does not fade in"},
        {2000, logo1, "logo 1 shown"},
        {3500, half1, "logo 1 half faded out"},
        {4000, black, "logo 2 starts transparent"},
        {6000, logo2, "logo 2 shown"},
    };
    for (const auto& step : logos)
    {
        FrameAt(step.time);
        ExpectNear(Pixel(kBarX, kBarY), step.colour, 20, step.what);
        EXPECT_FALSE(Window().IsLoadingStarted()) << step.what;
    }
    FrameAt(8000); // the last logo is over
    EXPECT_EQ(Brightness(Pixel(kBarX, kBarY)), 0);
    FrameAt(8016); // the sequence ends and loading runs in the same update
    EXPECT_TRUE(Window().GetBranch()->IsFinished());
    EXPECT_TRUE(Window().IsLoadingStarted());
    EXPECT_EQ(Window().GetProgressLength(), 1000);
    EXPECT_EQ(Window().GetStoryLength(), 3000.0f);
    EXPECT_GT(Brightness(Pixel(kGemX, kGemY)), 150) << "the progress clip shows";

    FrameAt(8016 + 1000); // faded out over a second
    EXPECT_TRUE(Window().IsProgressFaded());
    EXPECT_EQ(Brightness(Pixel(kGemX, kGemY)), 0);
    FrameAt(8016 + 2999);
    EXPECT_FALSE(Window().IsGameStarted());
    EXPECT_TRUE(Script("sample.runs == 0"));
    FrameAt(8016 + 3000); // the story has run its length
    EXPECT_TRUE(Window().IsGameStarted());
    EXPECT_TRUE(Script("sample.runs == 1"));
    FrameAt(8016 + 4000);
    EXPECT_TRUE(Script("sample.runs == 1")) << "the game is started once";

    Close();
    EXPECT_TRUE(Script("sample.closed == true"));
    const std::string log = Log();
    const char* const order[] = {
        "[app][0]: CApp::Init(): GetSettings().LoadXml(L\"properties/constants.xml\");\n",
        "[app][0]: CApp::Init(): GetSettings().LoadXml(L\"properties/gui.xml\");\n",
        "[app][0]: CApp::Init(): Bind lua\n",
        "[app][0]: CApp::Init(): load script main.lua and run it\n",
        "[anim][1]: Clips loaded\n",
        "[game][1]: logos over\n",
        "[app][1]: loading...\n",
        "[app][1]: loading complete\n",
        "[game][1]: loading over: the loading clips play\n",
        "[game][1]: the game starts\n",
        "[app][0]: CApp::StartGame(): Run\n",
        "[app][0]: CApp::OnClose(): quest.OnClose\n",
    };
    size_t at = 0;
    for (const char* line : order)
    {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << log;
        at = found;
    }
    EXPECT_EQ(log.find("[lua][3]"), std::string::npos) << log;
    EXPECT_EQ(log.find("[core][3]"), std::string::npos) << "a first run has no saved state to miss\n" << log;
}

// A click skips the logo shown; a click on the last ends the sequence.
TEST_F(StartupTest, ClicksSkipTheLogos)
{
    Start();
    FrameAt(1000);
    Click(100, 100);
    FrameAt(1016);
    EXPECT_EQ(Window().GetBranch()->GetLogoCount(), 1u);
    FrameAt(3016); // logo 2, shown since the click
    ExpectNear(Pixel(kBarX, kBarY), {60, 200, 230}, 20, "logo 2 after the click");
    Click(100, 100);
    FrameAt(3032);
    EXPECT_TRUE(Window().GetBranch()->IsFinished());
    EXPECT_TRUE(Window().IsLoadingStarted());
}

// Once the progress clip has faded, a click starts the game at once, but
// only when a profile exists.
TEST_F(StartupTest, AClickAfterTheProgressFadedStartsTheGameOnlyWithAProfile)
{
    Start();
    FrameAt(0);
    Click(100, 100);
    Click(100, 100);
    FrameAt(16);
    ASSERT_TRUE(Window().IsLoadingStarted());
    FrameAt(16 + 1200);
    ASSERT_TRUE(Window().IsProgressFaded());
    Click(100, 100);
    FrameAt(16 + 1216);
    EXPECT_FALSE(Window().IsGameStarted()) << "no profile";
    game::CProfileManager::Instance()->CreateProfile(L"Player", false);
    Click(100, 100);
    EXPECT_TRUE(Window().IsGameStarted());
    EXPECT_TRUE(Script("sample.runs == 1"));
    FrameAt(16 + 3100);
    EXPECT_TRUE(Script("sample.runs == 1"));
}

// The saves folder of a previous run: a profile list with its companion and
// the options of that profile.
void WriteSavedState(const bwtest::GameFolder& folder)
{
    const std::string saves = folder.Path("data/BWEngine/Sample Game/saves");
    game::CProfileManager previous;
    previous.SetOptionsSelector(nullptr);
    previous.SetSavesFolder(bw::misc::Utf8ToWide(saves));
    const game::CProfile* anna = previous.CreateProfile(L"Anna", true);
    previous.CreateProfile(L"Ben", false);
    ASSERT_TRUE(previous.Save());
    bwtest::WriteFile(saves + "/options.xml",
                      "<?xml version=\"1.0\"?>\n<Options><Common_Options/><Profiles_Options>"
                      "<profile_options guid=\"" +
                          bw::misc::WideToUtf8(anna->GetGUID()) +
                          "\"><option id=\"sound_volume\" value=\"70\"/>"
                          "<option id=\"music_volume\" value=\"40\"/>"
                          "<option id=\"voice_volume\" value=\"30\"/></profile_options>"
                          "</Profiles_Options></Options>\n");
}

// Start-up reads the profiles and options the last run saved: the current
// profile's volumes reach the audio groups, and with a profile on disk a
// click after the progress fade starts the game.
TEST_F(StartupTest, TheSavedProfilesAndOptionsOfTheLastRunAreRead)
{
    WriteSavedState(m_Folder);
    Start();
    game::CProfileManager* profiles = game::CProfileManager::Instance();
    ASSERT_EQ(profiles->EnumProfiles(), 2u);
    ASSERT_NE(profiles->GetCurrentProfile(), nullptr);
    EXPECT_EQ(profiles->GetCurrentProfile()->GetName(), L"Anna");
    EXPECT_FALSE(profiles->GetCorruptFlag());
    bw::core::CAudioManager* audio = bw::core::CAudioManager::GetInstance();
    EXPECT_EQ(audio->GetGroupVolume("sound"), 70.0f);
    EXPECT_EQ(audio->GetGroupVolume("music"), 40.0f);
    EXPECT_EQ(audio->GetGroupVolume("voice"), 30.0f);
    EXPECT_EQ(game::CGameOptions::Instance()->GetOptionsFolder(), App().GetSavesFolder());

    FrameAt(0);
    Click(100, 100);
    Click(100, 100);
    FrameAt(16);
    FrameAt(16 + 1200);
    ASSERT_TRUE(Window().IsProgressFaded());
    Click(100, 100);
    EXPECT_TRUE(Window().IsGameStarted());
}

// A script that disables saving: a window of 1024 x 768 whatever the design
// size, and the close leaves quest.OnClose alone.
TEST_F(StartupTest, DisabledSavesSkipTheSavedStateAndTheCloseHook)
{
    WriteSavedState(m_Folder);
    bwtest::WriteFile(m_Folder.Game("scripts/init.lua"), "function ShoudDisableSaves() return true end\n");
    bwtest::WriteFile(
        m_Folder.Game("properties/constants.xml"),
        "<?xml version=\"1.0\"?>\n<Constants><default_options>"
        "<option id=\"screen_width\" value=\"800\"/><option id=\"screen_height\" value=\"600\"/>"
        "</default_options></Constants>\n");
    bwtest::WriteFile(m_Folder.Game("game.xml"), "<?xml version=\"1.0\"?>\n<settings company=\"BWEngine\" "
                                                 "product=\"Sample Game\" lua_memory=\"0\"/>\n");
    Start();
    EXPECT_TRUE(App().AreSavesDisabled());
    EXPECT_EQ(game::CProfileManager::Instance()->EnumProfiles(), 0u) << "the saved profiles stay unread";
    EXPECT_EQ(raderero::ScriptPoolGetSize(), 20u * 1048576u);
    FrameAt(0);
    Close();
    EXPECT_TRUE(Script("sample.closed == nil"));
    const std::string log = Log();
    EXPECT_NE(log.find("m_SourceWidth=800 m_SourceHeight=600 m_Width=1024 m_Height=768"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("quest.OnClose"), std::string::npos) << log;
    EXPECT_NE(
        log.find(
            "[app][3]: game.xml: settings: attribute \"lua_memory\" is out of range: \"0\", 20 is used\n"),
        std::string::npos)
        << log;
}

// Without logo files the sequence ends on its first update; a layout
// without a story starts the game on the first update after loading.
TEST_F(StartupTest, WithoutLogosAndStoryTheGameStartsRightAfterLoading)
{
    unlink(m_Folder.Game("branch/logo1.jpg").c_str());
    unlink(m_Folder.Game("branch/logo2.jpg").c_str());
    bwtest::WriteFile(m_Folder.Game("properties/gui.xml"),
                      "<GUI><window id=\"loading\"><clip_widget id=\"loading_progress\" clip=\"progress\"/>"
                      "</window></GUI>\n");
    Start();
    EXPECT_EQ(Window().GetBranch()->GetLogoCount(), 0u);
    FrameAt(0);
    EXPECT_TRUE(Window().IsLoadingStarted());
    EXPECT_TRUE(Window().IsGameStarted());
    EXPECT_TRUE(Script("sample.runs == 1"));
}

// The JPEG without its segments of that marker (0xDB: the quantization
// tables) ahead of the scan.
std::string WithoutSegments(const std::string& jpeg, unsigned char marker)
{
    std::string kept = jpeg.substr(0, 2);
    size_t at = 2;
    while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at + 1]) != 0xDA)
    {
        const size_t length =
            2 + (static_cast<unsigned char>(jpeg[at + 2]) << 8 | static_cast<unsigned char>(jpeg[at + 3]));
        if (static_cast<unsigned char>(jpeg[at + 1]) != marker)
            kept += jpeg.substr(at, length);
        at += length;
    }
    return kept + jpeg.substr(at);
}

// A logo whose size can be read but whose pixels cannot be decoded is left
// out, and told once, by the picture's own report.
TEST_F(StartupTest, ALogoThatCannotBeDecodedIsToldOnceAndLeftOut)
{
    const std::string path = m_Folder.Game("branch/logo1.jpg");
    bwtest::WriteFile(path, WithoutSegments(bwtest::ReadFile(path), 0xDB));
    Start();
    EXPECT_EQ(Window().GetBranch()->GetLogoCount(), 1u);
    FrameAt(0);
    ExpectNear(Pixel(kBarX, kBarY), {60, 200, 230}, 20, "logo 2 shows first");
    const std::string log = Log();
    size_t lines = 0;
    for (size_t at = log.find("logo1.jpg"); at != std::string::npos; at = log.find("logo1.jpg", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << log;
    EXPECT_NE(log.find("[graphics][2]: branch/logo1.jpg: cannot be decoded: \"JPEG: "), std::string::npos)
        << log;
}

// The surfaces made for the logos, the one left out as the one shown, are
// given back with their texture memory when the branch goes.
TEST_F(StartupTest, TheLogosGiveBackTheirSurfaces)
{
    const std::string path = m_Folder.Game("branch/logo1.jpg");
    bwtest::WriteFile(path, WithoutSegments(bwtest::ReadFile(path), 0xDB));
    Start();
    FrameAt(0);
    bw::core::CTextureManager* textures = bw::core::CTextureManager::Instance();
    const uint32_t memory = textures->GetMemoryUse();
    const unsigned live = bw::misc::CLiveObject::LiveCount();
    {
        boost::intrusive_ptr<game::CBranch> branch(new game::CBranch());
        EXPECT_EQ(branch->GetLogoCount(), 1u);
        EXPECT_GT(textures->GetMemoryUse(), memory) << "the shown logo's texture";
    }
    EXPECT_EQ(textures->GetMemoryUse(), memory);
    EXPECT_EQ(bw::misc::CLiveObject::LiveCount(), live);
}

// Debug level 2: Page Down and Page Up move the frame limit in steps of 5
// between 5 and 60 and restart the limiter each time; the counter of
// "show_fps" is drawn from its second frame on.
TEST_F(StartupTest, DebugKeysMoveTheFrameLimitAndTheCounterIsDrawn)
{
    WriteGameXml("debug=\"2\" show_fps=\"true\" show_fps_font=\"sans16\"");
    // Standard output and error go to files at this level: keep the test's own.
    std::fflush(stdout);
    std::fflush(stderr);
    const int out = dup(1), err = dup(2);
    Start();
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
    EXPECT_TRUE(m_Folder.GameFileExists("app_stdout.txt"));
    EXPECT_TRUE(m_Folder.GameFileExists("app_stderr.txt"));

    bw::core::CFrameLimiter& limiter = bw::core::CFrameLimiter::Global();
    ASSERT_FALSE(limiter.IsRunning());
    Key(VK_PRIOR);
    EXPECT_EQ(App().GetKeysFrameLimit(), 60u);
    EXPECT_EQ(limiter.GetPeriod(), 1000u / 60u) << "restarted at 60";
    for (unsigned expected = 55; expected >= 5; expected -= 5)
    {
        Key(VK_NEXT);
        EXPECT_EQ(App().GetKeysFrameLimit(), expected);
    }
    Key(VK_NEXT);
    EXPECT_EQ(App().GetKeysFrameLimit(), 5u);
    EXPECT_EQ(limiter.GetPeriod(), 200u);
    Key(VK_PRIOR);
    EXPECT_EQ(App().GetKeysFrameLimit(), 10u);
    App().LimitFPS(0);

    FrameAt(0); // finds the font
    EXPECT_EQ(CornerBrightness(), 0);
    FrameAt(16);
    EXPECT_GT(CornerBrightness(), 300) << "\"0\" in white";
}

// The counter needs a debug level of 1 or more; and a font id that names no
// font draws nothing.
TEST_F(StartupTest, TheFrameCounterIsDrawnOnlyWhenDebuggingWithAFont)
{
    WriteGameXml("debug=\"0\" show_fps=\"true\" show_fps_font=\"sans16\"");
    Start();
    FrameAt(0);
    FrameAt(16);
    EXPECT_EQ(CornerBrightness(), 0);
    EXPECT_FALSE(m_Folder.GameFileExists("app_stdout.txt"));
}

TEST_F(StartupTest, AFrameCounterFontThatIsNoFontDrawsNothing)
{
    WriteGameXml("debug=\"1\" show_fps=\"true\" show_fps_font=\"nofont\"");
    Start();
    for (int frame = 0; frame < 3; ++frame)
        FrameAt(frame * 16);
    EXPECT_EQ(CornerBrightness(), 0);
}

// Activation goes to game.OnActivate of the running level's state only.
TEST_F(StartupTest, ActivationReachesTheLevelsScriptWhileALevelRuns)
{
    Start();
    m_Play.Activate(false);
    m_Play.Activate(true);
    {
        bw::lua::CLua level("qe_level", false);
        ASSERT_TRUE(level.Run("game = { calls = {} } function game.OnActivate(active) "
                              "table.insert(game.calls, tostring(active)) end"));
        m_Play.Activate(false);
        m_Play.Activate(true);
        EXPECT_TRUE(level.Run("assert(table.concat(game.calls, ' ') == 'false true')"));
    }
    m_Play.Activate(false);
    EXPECT_EQ(Log().find("[lua][3]"), std::string::npos) << Log();
    // Time and sound go on for the next test.
    m_Play.Activate(true);
}
} // namespace

// When loading is over, scripts/main.lua's Run opens the main menu through
// bw.gui over the whole screen; its buttons call PlayLevel and open the
// options, whose "back" closes them again, and close the game.
TEST_F(StartupTest, RunOpensTheScriptedMainMenuWhoseButtonsReachTheScript)
{
    Start();
    ASSERT_TRUE(App().GetLua()->Run("played = 0 function PlayLevel() played = played + 1 end"));
    FrameAt(0);
    Click(100, 100);
    Click(100, 100);
    FrameAt(16);
    FrameAt(16 + 3000);
    ASSERT_TRUE(Window().IsGameStarted());
    // The menu grows and fades in over 250 ms.
    FrameAt(16 + 3016);
    FrameAt(16 + 3300);
    ASSERT_TRUE(App().GetLua()->Run("collectgarbage(); collectgarbage()"));
    ASSERT_TRUE(Script("bw.core.g_Application.GetTopWindow().GetId().c_str() == 'main_menu'"));
    // The menu's picture fills the screen to its corners.
    EXPECT_GT(Brightness(Pixel(8, 8)), 0) << "the menu's picture";
    EXPECT_GT(Brightness(Pixel(1016, 760)), 0) << "the menu's picture";
    EXPECT_LT(Brightness(Pixel(kGemX, kGemY)), 150) << "the loading window's progress is gone";

    // A button tells its press at the next update.
    auto press = [this](int x, int y, int time)
    {
        m_Play.Click({x, y});
        FrameAt(time);
    };
    press(bwtest::kMenuPlay.x, bwtest::kMenuPlay.y, 16 + 3316);
    EXPECT_TRUE(Script("played == 1"));
    press(bwtest::kMenuOptions.x, bwtest::kMenuOptions.y, 16 + 3332);
    // The options drop in: 600 ms of fall, 600 ms of wobble.
    FrameAt(16 + 4700);
    EXPECT_TRUE(Script("bw.core.g_Application.GetTopWindow().GetId().c_str() == 'options'"));
    press(bwtest::kOptionsBack.x, bwtest::kOptionsBack.y, 16 + 4716);
    // They go up in 400 ms.
    FrameAt(16 + 5200);
    EXPECT_TRUE(Script("bw.core.g_Application.GetTopWindow().GetId().c_str() == 'main_menu'"));
    EXPECT_TRUE(Script("played == 1"));
    EXPECT_TRUE(Script("sample.closed == nil"));
    // "exit": the game closes as by its window.
    press(bwtest::kMenuExit.x, bwtest::kMenuExit.y, 16 + 5216);
    EXPECT_TRUE(Script("sample.closed == true"));
    EXPECT_EQ(Log().find("[lua][3]"), std::string::npos) << Log();
}
