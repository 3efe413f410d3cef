/*
 * Tests the application object from outside: a fixture writes a game.xml into a private folder,
 * builds the application from it, and checks the getters, the log file on disk, pixels of the last
 * frame and a list of text lines. That list is shared by the application hooks and the painted
 * window, so one comparison covers both what happened and in which order. The settings file has to
 * exist before the constructor runs, because the constructor reads it. Tests that need a window go
 * through Start and then feed messages to the window procedure or call Tick and Render. Teardown
 * undoes the process-wide state: replay clocks, playback, the application and the log.
 */
#include "app/application.h"

#include "app/standaloneapplicationwindows.h"
#include "backends/d3d9/d3d9seam.h"
#include "core/atomicfile.h"
#include "core/datareport.h"
#include "core/framelimiter.h"
#include "core/fsutils.h"
#include "core/log.h"
#include "core/replay.h"
#include "core/settings.h"
#include "core/timemanager.h"
#include "graphics/renderdevice.h"
#include "graphics/renderer.h"
#include "graphics/texturemanager.h"
#include "gui/widgetmanager.h"
#include "platform/window/keystate.h"
#include "script/lua.h"
#include "tests/core/killedsaves.h"
#include "tests/support/isolation.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
using bw::core::CApplication;
using bw::core::CStandaloneApplicationWindows;
using bw::misc::Vector;

// The line ends are dropped, and a final newline adds no empty entry: "a\nb\n" gives "a" and "b".
// Empty text gives an empty vector.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A main window that paints the whole window white (beyond the design area
// too, so that only the letterbox bars can make the borders black) and logs
// its input.
class PaintWindow : public bw::gui::CBaseWindow
{
public:
    // Holds the log by reference and the clock by pointer, so a test can move the time after
    // handing the window over. The log must outlive the window, since the destructor still writes
    // to it; the destructor does not read the clock, which may be a local of a test that has
    // already returned.
    PaintWindow(std::vector<std::string>& log, int* time) : m_Log(log), m_Time(time) {}
    ~PaintWindow() override { m_Log.push_back("window destroyed"); }
    void DoDraw(bw::graphics::CRenderer* renderer) override
    {
        renderer->RenderFilledPoly4(bw::misc::Poly4FromRect(bw::misc::Rect<float>(-500, -500, 2000, 2000)),
                                    bw::graphics::Color(255, 255, 255, 255));
    }
    bool OnMouseDown(const Vector<int>& p, MouseButtons b, int m, bool broadcast) override
    {
        return Add("down", p, b, m, broadcast);
    }
    bool OnMouseUp(const Vector<int>& p, MouseButtons b, int m, bool broadcast) override
    {
        return Add("up", p, b, m, broadcast);
    }
    bool OnMouseMove(const Vector<int>& p, int m, bool broadcast) override
    {
        return Add("move", p, 0, m, broadcast);
    }
    // The key is written in decimal and the data in hexadecimal, so a message with 0x00190001 for
    // key 80 at time 0 ends up as "t0 keydown 80 m0 190001". Unlike the mouse handlers, this one
    // ignores the broadcast flag.
    bool OnKeyDown(int key, int m, int data, bool) override
    {
        std::ostringstream s;
        s << "t" << *m_Time << " keydown " << key << " m" << m << " " << std::hex << data;
        m_Log.push_back(s.str());
        return true;
    }

private:
    // Broadcast calls are neither logged nor claimed as handled, so a line stands for input
    // delivered to this window directly. The order is time, event, position, button, modifiers, as
    // in "t5031 down 12,22 0 m0"; a move has no button and passes 0.
    bool Add(const char* what, const Vector<int>& p, int v, int m, bool broadcast)
    {
        if (broadcast)
            return false;
        std::ostringstream s;
        s << "t" << *m_Time << " " << what << " " << p.X << "," << p.Y << " " << v << " m" << m;
        m_Log.push_back(s.str());
        return true;
    }
    std::vector<std::string>& m_Log;
    int* m_Time;
};

// The platform window, counting the restores the application asks for.
class CountingWindows : public CStandaloneApplicationWindows
{
public:
    CountingWindows() : CStandaloneApplicationWindows(false) {}
    // Counts first and then does the real work, so the window still behaves as it would without
    // the counter.
    void RestoreMainWindow() override
    {
        ++restores;
        CStandaloneApplicationWindows::RestoreMainWindow();
    }
    int restores = 0;
};

// Turns the application's callbacks into lines of the same list the window writes to, which lets a
// test compare the order of hooks and window events. The list is referenced, not copied, and must
// outlive the application.
class TestApplication : public CApplication
{
public:
    explicit TestApplication(std::vector<std::string>& log) : m_Log(log) {}
    void OnClose() override { m_Log.push_back("OnClose"); }
    void OnActivate(bool active) override { m_Log.push_back(active ? "active" : "inactive"); }
    void OnBindLua(bw::lua::CLua& lua) override { m_Log.push_back("bind " + lua.GetId()); }

private:
    std::vector<std::string>& m_Log;
};

// Each test gets a fresh fixture. Tests that keep the application past a single scope store it in
// m_App and leave its deletion to TearDown; tests that loop over settings use a local object
// instead and leave m_App null.
class ApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        d3d9seam::KeepLastFrame(true); // the frames are read back
        ASSERT_TRUE(m_Dir.Enter());
    }
    void TearDown() override
    {
        // The clocks set by a test are lambdas that capture its local time by reference. That
        // local is gone once the test body has returned, so the clocks are dropped before anything
        // below can ask for the time.
        bw::replay::CRecord::CreateInstance()->SetAppTime(nullptr);
        bw::replay::CPlayback::CreateInstance()->SetAppTime(nullptr);
        bw::replay::CPlayback::CreateInstance()->Stop();
        if (m_App)
        {
            // May be the second shutdown, when the test has already made one. It runs while m_Log
            // and m_Platform still exist, because destroying the main window appends to the log
            // and the application was given a pointer to the platform.
            m_App->DoShutdown();
            delete m_App;
        }
        // Comes last so that lines written during shutdown and destruction still have an open log.
        bw::diag::CLog::GetInstance()->Close();
    }
    // The attributes are pasted in as they are, so the caller supplies the quotes and any
    // escaping. Must be called before the application is constructed.
    void WriteGameXml(const std::string& attributes)
    {
        bwtest::WriteFile(m_Dir.File("game/game.xml"),
                          "<?xml version=\"1.0\"?>\n<settings " + attributes + "/>\n");
    }
    // The application, its platform window and a window of the given size.
    void Start(int width, int height, int sourceWidth, int sourceHeight)
    {
        // The constructor reads game.xml, so WriteGameXml comes first. The platform and the source
        // resolution are set before Init, and the window gets its size only afterwards. When the
        // source and window shapes differ, the picture is letterboxed.
        m_App = new TestApplication(m_Log);
        m_App->SetSystemIntegration(&m_Platform);
        m_App->LimitFPS(0);
        m_App->GetRenderer()->SetSourceResolution(sourceWidth, sourceHeight);
        ASSERT_TRUE(m_App->Init());
        m_App->ChangeScreenMode(false, true, width, height);
    }
    // The path is fixed, so this fits only settings with company "Co" and product "Prod". While
    // the application is alive, flush the log first, or the last lines may not be in the file yet.
    std::string LogFile() { return bwtest::ReadFile(m_Dir.File("data/Co/Prod/log.bwlog")); }
    // Reads one pixel as 0xAARRGGBB from the last frame, stored row by row: in a frame 1000 wide,
    // (50, 300) is element 300 * 1000 + 50 = 300050. The caller keeps x and y inside the frame. A
    // failed read gives 0xDEADBEEF, which matches none of the expected colours, so the comparison
    // fails visibly.
    uint32_t Pixel(int x, int y)
    {
        std::vector<uint32_t> pixels;
        unsigned w = 0, h = 0;
        if (!d3d9seam::ReadLastFrame(bw::graphics::CRenderDevice::Instance().m_Device, &pixels, &w, &h))
            return 0xDEADBEEF;
        return pixels[static_cast<size_t>(y) * w + static_cast<size_t>(x)];
    }

    // Declared first and therefore destroyed last, after the platform and everything else that may
    // use the folder.
    bwtest::AppFolder m_Dir;
    std::vector<std::string> m_Log;
    CountingWindows m_Platform;
    // Owned by the fixture and deleted in TearDown, before the members above are destroyed.
    TestApplication* m_App = nullptr;
};

TEST_F(ApplicationTest, ConstructorReadsTheSettingsAndOpensTheLogInThePerUserFolder)
{
    WriteGameXml("company=\"Co\" product=\"Prod\" version=\"210\" debug=\"2\"");
    m_App = new TestApplication(m_Log);
    EXPECT_EQ(m_App->GetProductName(), L"Prod");
    EXPECT_EQ(m_App->GetWindowTitle(), L"Prod 2.10");
    EXPECT_EQ(m_App->GetDebugLevel(), 2u);
    EXPECT_EQ(m_App->GetVersion(), 210);
    struct stat info;
    ASSERT_EQ(stat(m_Dir.File("data/Co/Prod").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // Bit 0002 is write permission for other users; it must be clear on the product folder and,
    // below, on its parent.
    EXPECT_EQ(info.st_mode & 0002, 0u) << "the company folder is not opened to everyone";
    ASSERT_EQ(stat(m_Dir.File("data/Co").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0002, 0u);

    bw::diag::CLog::GetInstance()->Flush();
    std::vector<std::string> lines = Lines(LogFile());
    // An assertion rather than an expectation, because lines[0] is read further down.
    ASSERT_GE(lines.size(), 3u);
    // Matches hours, minutes, seconds and milliseconds, then a category and a level from 0 to 3,
    // as in "[00:00:01:234][app][1]: app created". Lines starting with "message: " carry no such
    // prefix and are let through in the loop.
    const std::regex prefix(R"(^\[\d{2,}:\d{2}:\d{2}:\d{3}\]\[[A-Za-z_]+\]\[[0-3]\]: .*)");
    for (const std::string& line : lines)
        EXPECT_TRUE(line.rfind("message: ", 0) == 0 || std::regex_match(line, prefix)) << line;
    EXPECT_NE(lines[0].find("[log][1]: log created"), std::string::npos);
    // Written before the log opened, kept until then.
    EXPECT_NE(LogFile().find("]: CSettings::LoadXml loading game.xml\n"), std::string::npos);
    EXPECT_NE(LogFile().find("[app][1]: app created\n"), std::string::npos);
}

TEST_F(ApplicationTest, NumbersThatAreNotWholeAreReportedAndReadAsZero)
{
    WriteGameXml(
        "company=\"Co\" product=\"Prod\" version=\"1.5\" debug=\"two\" window_title=\"My $$5 Game\"");
    m_App = new TestApplication(m_Log);
    EXPECT_EQ(m_App->GetDebugLevel(), 0u);
    EXPECT_EQ(m_App->GetVersion(), 0);
    // Dollar markers of the string table are expanded ("$$" is a dollar).
    EXPECT_EQ(m_App->GetWindowTitle(), L"My $5 Game");
    bw::diag::CLog::GetInstance()->Flush();
    std::string log = LogFile();
    EXPECT_NE(
        log.find("[app][2]: game.xml: settings: attribute \"debug\" is not a number: \"two\", 0 is used\n"),
        std::string::npos);
    EXPECT_NE(log.find("[app][2]: game.xml: settings: attribute \"version\" is not a number: \"1.5\", "
                       "0 is used\n"),
              std::string::npos);
}

TEST_F(ApplicationTest, NegativeAndOutOfRangeNumbersAreReportedAndReadAsZero)
{
    // In these rows debug is refused as out of range, while the reason for version varies.
    // 2147483648 is one more than a signed 32-bit integer holds. "-0x1" is not a number at all,
    // whereas "-105" is one that lies out of range.
    const struct
    {
        const char* debug;
        const char* version;
        const char* versionProblem;
    } cases[] = {{"-1", "-105", "is out of range"},
                 {"4294967295", "99999999999999999999", "is out of range"},
                 {"2147483648", "-0x1", "is not a number"}};
    for (const auto& c : cases)
    {
        // No value appears in two rows, so a line found for one row cannot have been left by an
        // earlier one.
        WriteGameXml(std::string("company=\"Co\" product=\"Prod\" debug=\"") + c.debug + "\" version=\"" +
                     c.version + "\"");
        TestApplication app(m_Log);
        EXPECT_EQ(app.GetDebugLevel(), 0u) << c.debug;
        EXPECT_EQ(app.GetVersion(), 0) << c.version;
        // The application is still alive here, so its lines have to be pushed to the file before
        // it is read.
        bw::diag::CLog::GetInstance()->Flush();
        const std::string log = LogFile();
        EXPECT_NE(
            log.find(std::string("[app][2]: game.xml: settings: attribute \"debug\" is out of range: \"") +
                     c.debug + "\", 0 is used\n"),
            std::string::npos)
            << log;
        EXPECT_NE(log.find(std::string("[app][2]: game.xml: settings: attribute \"version\" ") +
                           c.versionProblem + ": \"" + c.version + "\", 0 is used\n"),
                  std::string::npos)
            << log;
        bw::diag::CLog::GetInstance()->Close();
    }
}

// A window title naming a string the string table does not have would show
// the table's miss text: it is refused with a line, and the default title
// of product and version is used.
TEST_F(ApplicationTest, AWindowTitleNamingAnUnknownStringGivesWayToTheDefaultTitle)
{
    // The third row shows that "$$" alone is no string reference and is expanded without
    // complaint; the last has no title attribute. Both expect the log not to mention window_title
    // at all.
    const struct
    {
        const char* attributes;
        const char* title;
        const char* refused; // the found text of the line; null: no line
    } cases[] = {
        {"version=\"105\" window_title=\"$99999999999\"", "Prod 1.5", "$99999999999"},
        {"full_version=\"1.0 beta\" window_title=\"Play $7 now\"", "Prod 1.0 beta", "Play $7 now"},
        {"version=\"105\" window_title=\"My $$5 Game\"", "My $5 Game", nullptr},
        {"version=\"105\"", "Prod 1.5", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        WriteGameXml(std::string("company=\"Co\" product=\"Prod\" ") + c.attributes);
        {
            TestApplication app(m_Log);
            EXPECT_EQ(app.GetWindowTitle(), bwtest::Wide(c.title));
        }
        const std::string log = LogFile();
        const std::string line =
            "[app][2]: game.xml: settings: attribute \"window_title\" names a string the "
            "string table does not have: \"";
        if (c.refused)
            EXPECT_NE(log.find(line + c.refused + "\", \"" + c.title + "\" is used\n"), std::string::npos)
                << log;
        else
            EXPECT_EQ(log.find("window_title"), std::string::npos) << log;
        bw::diag::CLog::GetInstance()->Close();
        // The old log has to go, since the rows without a refusal search for any mention of
        // window_title and would find the line of an earlier row. The log is closed before its
        // folder is deleted.
        std::filesystem::remove_all(m_Dir.File("data"));
        bw::diag::ForgetDataReports();
    }
}

// A company or product that can name no folder of the user's data folder
// is refused with a line saying why, and a stated fallback takes its place:
// the company gets no folder of its own, the product is "Unnamed game". So
// the game always has its folder and its log, and nothing lands outside.
TEST_F(ApplicationTest, ACompanyOrProductThatCanNameNoFolderGivesWayToAFallback)
{
    const std::string longName(300, 'p');
    // At 100 characters each name passes as a folder name by itself; what is too long is the whole
    // path. This reaches a different refusal from the 300-character name, and both attributes are
    // then replaced.
    const std::string longCompany(100, 'c'), longProduct(100, 'q');
    const char* const dotOrSeparator = "holds a path separator or is a dot name";
    // Carries its own quotes because the log line quotes a replacement product but not the phrase
    // for the company. The line ends in: "..", "Unnamed game" is used.
    const char* const unnamed = "\"Unnamed game\"";
    const char* const noFolder = "no folder of its own";
    // The log path shows which folder was chosen, and the product is what the getter returns. The
    // two differ in the last row: with no attributes the folder is "Unnamed game", yet the product
    // name stays empty and nothing is reported. A backslash counts as a separator just as a slash
    // does.
    const struct
    {
        std::string attributes;
        const char* logFile;
        const wchar_t* product;
        // The refused settings: attribute, problem, found, used.
        std::vector<std::vector<std::string>> refused;
    } cases[] = {
        {"company=\"../../../../x\" product=\"P\"",
         "data/P/log.bwlog",
         L"P",
         {{"company", dotOrSeparator, "../../../../x", noFolder}}},
        {"company=\"Co\" product=\"..\"",
         "data/Co/Unnamed game/log.bwlog",
         L"Unnamed game",
         {{"product", dotOrSeparator, "..", unnamed}}},
        {"company=\"a\\b\" product=\"c/d\"",
         "data/Unnamed game/log.bwlog",
         L"Unnamed game",
         {{"company", dotOrSeparator, "a\\b", noFolder}, {"product", dotOrSeparator, "c/d", unnamed}}},
        {"company=\"Co\" product=\"" + longName + "\"",
         "data/Co/Unnamed game/log.bwlog",
         L"Unnamed game",
         {{"product", "is too long for a folder name", longName, unnamed}}},
        {"company=\"" + longName + "\" product=\"Prod\"",
         "data/Prod/log.bwlog",
         L"Prod",
         {{"company", "is too long for a folder name", longName, noFolder}}},
        {"company=\"$99999999999\" product=\"$7\"",
         "data/Unnamed game/log.bwlog",
         L"Unnamed game",
         {{"company", "names a string the string table does not have", "$99999999999", noFolder},
          {"product", "names a string the string table does not have", "$7", unnamed}}},
        {"company=\"" + longCompany + "\" product=\"" + longProduct + "\"",
         "data/Unnamed game/log.bwlog",
         L"Unnamed game",
         {{"company", "makes the per-user folder too long", longCompany, noFolder},
          {"product", "makes the per-user folder too long", longProduct, unnamed}}},
        {"product=\"$$5 Games\"", "data/$5 Games/log.bwlog", L"$5 Games", {}},
        {"", "data/Unnamed game/log.bwlog", L"", {}},
    };
    for (const auto& c : cases)
    {
        // Cut to 80 characters to keep the very long names from flooding a failure message.
        SCOPED_TRACE(c.attributes.substr(0, 80));
        // Starts each row with no data folder, so the file count at the end covers this row alone.
        std::filesystem::remove_all(m_Dir.File("data"));
        WriteGameXml(c.attributes);
        {
            TestApplication app(m_Log);
            EXPECT_EQ(app.GetProductName(), c.product);
        }
        const std::string log = bwtest::ReadFile(m_Dir.File(c.logFile));
        EXPECT_NE(log.find("[app][1]: app created\n"), std::string::npos);
        for (const std::vector<std::string>& r : c.refused)
            EXPECT_NE(log.find("[app][2]: game.xml: settings: attribute \"" + r[0] + "\" " + r[1] + ": \"" +
                               r[2] + "\", " + r[3] + " is used\n"),
                      std::string::npos)
                << r[0] << "\n"
                << log;
        // With refusals listed, the loop above has done the checking; with none, no attribute may
        // be reported.
        EXPECT_TRUE(!c.refused.empty() || log.find("game.xml: settings: attribute") == std::string::npos)
            << log;
        bw::diag::CLog::GetInstance()->Close();
        // One folder in the data folder, the game's; nothing else anywhere.
        size_t files = 0;
        for (auto it = std::filesystem::recursive_directory_iterator(m_Dir.File("data"));
             it != std::filesystem::recursive_directory_iterator(); ++it)
            files += it->is_regular_file() ? 1 : 0;
        EXPECT_EQ(files, 1u);
        bw::diag::ForgetDataReports();
    }
}

TEST_F(ApplicationTest, TheStartRemovesTemporariesOfInterruptedSaves)
{
    WriteGameXml("company=\"Co\" product=\"Prod\"");
    // The folders are made beforehand so that the killed saves have somewhere to leave their
    // temporaries.
    ASSERT_TRUE(bw::core::CreateDirectoryTree(bwtest::Wide(m_Dir.File("data/Co/Prod/saves"))));
    ASSERT_TRUE(bw::core::CreateDirectoryTree(bwtest::Wide(m_Dir.File("game/properties"))));
    ASSERT_TRUE(bw::core::CreateDirectoryTree(bwtest::Wide(m_Dir.File("game/music/old"))));
    // Saves killed mid-write, in the user's folder and in the game's; and a
    // temporary where the engine saves nothing, which the start leaves alone.
    ASSERT_NO_FATAL_FAILURE(bwtest::KillSavesMidWrite({m_Dir.File("data/Co/Prod/saves/profile.xml"),
                                                       m_Dir.File("game/properties/strings.bindump"),
                                                       m_Dir.File("game/music/old/x.ogg")}));
    m_App = new TestApplication(m_Log);
    bw::diag::CLog::GetInstance()->Flush();
    // Two, not three: the temporaries beside profile.xml and strings.bindump are counted, the one
    // in music/old is not.
    EXPECT_NE(LogFile().find("[app][1]: removed 2 temporary files of interrupted saves\n"),
              std::string::npos);
    for (const char* folder : {"data/Co/Prod/saves", "game/properties"})
    {
        DIR* dir = opendir(m_Dir.File(folder).c_str());
        ASSERT_NE(dir, nullptr);
        int entries = 0;
        while (readdir(dir))
            ++entries;
        closedir(dir);
        // readdir also returns the two dot entries, so a count of 2 means the folder is empty.
        EXPECT_EQ(entries, 2) << folder << ": only \".\" and \"..\" are left";
    }
    // directory_iterator skips the dot entries, so here 1 means the temporary is still there.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_Dir.File("game/music/old")),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(ApplicationTest, AllOnDemandIsOnUnlessTheSettingSaysOtherwise)
{
    // Spelled with a capital T, the value counts as saying otherwise, and the texture manager ends
    // up with the option off.
    WriteGameXml("company=\"Co\" product=\"Prod\" all_on_demand=\"True\"");
    Start(320, 240, 320, 240);
    EXPECT_FALSE(bw::core::CTextureManager::Instance()->IsAllOnDemand());
}

TEST_F(ApplicationTest, EngineBindingEndsWithTheApplicationsHook)
{
    WriteGameXml("company=\"Co\" product=\"Prod\"");
    m_App = new TestApplication(m_Log);
    // A constructed application is enough for its hook to be reached; neither Init nor a window is
    // needed. BindBW is passed only the Lua state, not the application.
    bw::lua::CLua lua("main", false);
    bw::lua::CLua::BindBW(lua);
    EXPECT_EQ(m_Log, (std::vector<std::string>{"bind main"}));
}

TEST(ApplicationTitle, DefaultsToProductAndVersion)
{
    // The number splits into hundreds and remainder, and the remainder is not padded: 210 gives
    // 2.10, but 105 gives 1.5, not 1.05. A non-empty version text, as in the last case, replaces
    // the number.
    EXPECT_EQ(CApplication::DefaultWindowTitle(L"X", L"", 210), L"X 2.10");
    EXPECT_EQ(CApplication::DefaultWindowTitle(L"X", L"", 105), L"X 1.5");
    EXPECT_EQ(CApplication::DefaultWindowTitle(L"X", L"", 0), L"X 0.0");
    EXPECT_EQ(CApplication::DefaultWindowTitle(L"X", L"1.0 beta", 105), L"X 1.0 beta");
}

TEST_F(ApplicationTest, FrameIsClearedBlackWithLetterboxBars)
{
    WriteGameXml("company=\"Co\" product=\"Prod\"");
    // An 800x600 picture in a 1000x600 window keeps its scale and leaves 200 columns, 100 on each
    // side. Columns 100 to 899 are picture, so the pixels below sit on both sides of each edge: 99
    // and 100, 899 and 900.
    Start(1000, 600, 800, 600);
    bw::misc::Rect<int> client;
    m_Platform.GetClientRect(&client);
    EXPECT_EQ(client.Width, 1000);
    EXPECT_EQ(client.Height, 600);
    int time = 0;
    // The application takes over the window: it is destroyed during shutdown, not by the test.
    m_App->SetMainWindow(new PaintWindow(m_Log, &time));
    m_App->Tick();
    m_App->Render();
    EXPECT_EQ(Pixel(50, 300), 0xFF000000u);
    EXPECT_EQ(Pixel(99, 300), 0xFF000000u);
    EXPECT_EQ(Pixel(100, 300), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(899, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(900, 599), 0xFF000000u);
    EXPECT_EQ(Pixel(999, 10), 0xFF000000u);
}

TEST_F(ApplicationTest, CloseEndsTheLoopAndShutsDownInOrder)
{
    WriteGameXml("company=\"Co\" product=\"Prod\"");
    Start(320, 240, 320, 240);
    // Start leaves the limit at 0; a real limit is set here because the test later checks that
    // shutdown leaves the limiter stopped.
    m_App->LimitFPS(60);
    int time = 0;
    m_App->SetMainWindow(new PaintWindow(m_Log, &time));
    // Posted before Run, so the close is already waiting when the loop starts; without it the loop
    // would have nothing to end it.
    m_Platform.PostMessage(WM_CLOSE, 0, 0);
    m_App->Run();
    // The window's destruction is not in the list yet: Run only leaves the loop, and the window
    // lives until DoShutdown.
    EXPECT_EQ(m_Log, (std::vector<std::string>{"OnClose"}));
    m_Log.clear();
    m_App->DoShutdown();
    EXPECT_EQ(m_Log, (std::vector<std::string>{"window destroyed"}));
    EXPECT_EQ(bw::graphics::CRenderDevice::Instance().m_Device, nullptr);
    EXPECT_EQ(m_Platform.GetMainWindowHandle(), nullptr);
    EXPECT_FALSE(bw::core::CFrameLimiter::Global().IsRunning());
    EXPECT_EQ(m_App->GetState(), CApplication::StateShutDown);
    bw::diag::CLog::GetInstance()->Flush();
    std::string log = LogFile();
    size_t start = log.find("[app][0]: shutdown...\n");
    size_t end = log.find("[app][1]: shutdown complete...\n");
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LT(start, end);
    // A second shutdown must do nothing, which TearDown relies on. The search starts at the first
    // "shutdown complete..." line, which does not match itself because a space, not dots, follows
    // "shutdown".
    m_App->DoShutdown();
    bw::diag::CLog::GetInstance()->Flush();
    EXPECT_EQ(LogFile().find("shutdown...", end), std::string::npos);
}

TEST_F(ApplicationTest, RecordedInputPlaysBackAtTheSameTimesWithTheMarker)
{
    WriteGameXml("company=\"Co\" product=\"Prod\"");
    Start(400, 300, 400, 300);
    int time = 1000;
    bw::replay::CRecord* record = bw::replay::CRecord::CreateInstance();
    bw::replay::CPlayback* playback = bw::replay::CPlayback::CreateInstance();
    // Both clocks read the local variable by reference, so assigning to time moves recording,
    // playback and the window's log lines together.
    record->SetAppTime([&] { return time; });
    playback->SetAppTime([&] { return time; });
    m_App->SetMainWindow(new PaintWindow(m_Log, &time));
    m_App->Tick();

    // Real input while recording: messages through the window procedure.
    record->Start();
    // Two events share the time 1030 to show that their order survives the recording. The last
    // value of the key message comes back unchanged as the logged data: 0x00010001 appears as
    // 10001. VK_ESCAPE is logged as key 10014.
    const struct
    {
        int at;
        UINT message;
        WPARAM wparam;
        LPARAM lparam;
    } input[] = {{1010, WM_MOUSEMOVE, 0, MAKELPARAM(10, 20)},
                 {1030, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 22)},
                 {1030, WM_LBUTTONUP, 0, MAKELPARAM(12, 22)},
                 {1100, WM_KEYDOWN, VK_ESCAPE, 0x00010001}};
    for (const auto& i : input)
    {
        time = i.at;
        m_Platform.WindowProc(m_Platform.GetMainWindowHandle(), i.message, i.wparam, i.lparam);
    }
    record->Stop();
    std::vector<std::string> live = m_Log;
    // One line per message; anything extra would mean an event was delivered twice or came from
    // elsewhere.
    ASSERT_EQ(live.size(), 4u);
    ASSERT_TRUE(record->SaveEvents(L"recorded"));
    m_Log.clear();

    ASSERT_TRUE(playback->LoadEvents(L"recorded"));
    time = 5000;
    playback->Start();
    // Real input during playback has no effect.
    m_Platform.WindowProc(m_Platform.GetMainWindowHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    std::vector<std::string> expected;
    // Recording began at 1000 and playback at 5000, so events are due 4000 later than they were
    // recorded. The move from 1010 is due at 5010 and appears in frame 5011; those from 1030
    // appear in 5031, and the key from 1100 in 5101.
    for (int frame : {5000, 5011, 5031, 5101})
    {
        time = frame;
        m_App->Tick();
        m_App->Render();
        // The frame at 5101 delivers the last event and ends playback, so the marker is not
        // expected there.
        if (frame < 5101)
        {
            EXPECT_EQ(Pixel(5, 25), 0xFF00FF00u) << "playback marker at " << frame;
        }
    }
    EXPECT_FALSE(playback->IsPlaying());
    m_App->Render();
    EXPECT_EQ(Pixel(5, 25), 0xFFFFFFFFu) << "no marker after the last event";
    // The same events, each in the first frame after its recorded time.
    EXPECT_EQ(m_Log, (std::vector<std::string>{"t5011 move 10,20 0 m0", "t5031 down 12,22 0 m0",
                                               "t5031 up 12,22 0 m0", "t5101 keydown 10014 m0 10001"}));
}

TEST_F(ApplicationTest, RecordingMarkerIsDrawn)
{
    WriteGameXml("company=\"Co\" product=\"Prod\"");
    Start(400, 300, 400, 300);
    int time = 0;
    m_App->SetMainWindow(new PaintWindow(m_Log, &time));
    bw::replay::CRecord::CreateInstance()->Start();
    m_App->Tick();
    m_App->Render();
    EXPECT_EQ(Pixel(25, 25), 0xFFFF0000u);
    // White just to the right shows that the marker covers a small area and leaves the picture
    // alone.
    EXPECT_EQ(Pixel(60, 25), 0xFFFFFFFFu);
    // The recorder is shared by the whole process, and TearDown resets only its clock, so a
    // recording left running would carry over into later tests.
    bw::replay::CRecord::CreateInstance()->Stop();
}

TEST_F(ApplicationTest, ReplayHotKeyNeedsCtrlAndAltAndIsNotForwarded)
{
    WriteGameXml("company=\"Co\" product=\"Prod\"");
    Start(400, 300, 400, 300);
    int time = 0;
    m_App->SetMainWindow(new PaintWindow(m_Log, &time));
    m_App->Tick();
    HWND window = m_Platform.GetMainWindowHandle();
    bw::replay::CPlayback* playback = bw::replay::CPlayback::CreateInstance();
    // Without the modifiers the key reaches the window and the procedure returns 0. A return of 1
    // below means the replay control consumed the key, which is why the list at the end holds this
    // one press only.
    EXPECT_EQ(m_Platform.WindowProc(window, WM_KEYDOWN, 'P', 0x00190001), 0);
    EXPECT_FALSE(playback->IsPlaying());
    // The modifiers are looked up in the global key state, not in the message, so they are set
    // there directly and cleared again before the test ends.
    bw::platform::CKeyState::Global().Set(VK_CONTROL, true);
    bw::platform::CKeyState::Global().Set(VK_MENU, true);
    EXPECT_EQ(m_Platform.WindowProc(window, WM_KEYDOWN, 'P', 0x00190001), 1);
    EXPECT_TRUE(playback->IsPlaying());
    EXPECT_EQ(m_Platform.WindowProc(window, WM_KEYDOWN, VK_F1, 0x003B0001), 1);
    EXPECT_FALSE(playback->IsPlaying());
    bw::platform::CKeyState::Global().Clear();
    EXPECT_EQ(m_Log, (std::vector<std::string>{"t0 keydown 80 m0 190001"}));
}

TEST_F(ApplicationTest, DeactivationPausesTimeAndMaximiseRestores)
{
    WriteGameXml("company=\"Co\" product=\"Prod\"");
    Start(400, 300, 400, 300);
    HWND window = m_Platform.GetMainWindowHandle();
    bw::core::CGroupTimer* root = bw::core::CTimeManager::GetInstance()->GetRootGroup();
    m_Log.clear();
    // The wParam of WM_ACTIVATEAPP tells the direction: 0 is losing the activation, 1 is gaining
    // it. Losing it must pause the root timer group.
    m_Platform.WindowProc(window, WM_ACTIVATEAPP, 0, 0);
    EXPECT_FALSE(m_App->IsActive());
    EXPECT_TRUE(root->IsPaused());
    m_Platform.WindowProc(window, WM_ACTIVATEAPP, 1, 0);
    EXPECT_TRUE(m_App->IsActive());
    EXPECT_FALSE(root->IsPaused());
    // Minimising counts as losing the activation, and restoring as gaining it, without any
    // WM_ACTIVATEAPP message.
    m_Platform.WindowProc(window, WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_FALSE(m_App->IsActive());
    m_Platform.WindowProc(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(400, 300));
    EXPECT_TRUE(m_App->IsActive());
    EXPECT_EQ(m_Log, (std::vector<std::string>{"inactive", "active", "inactive", "active"}));
    m_Log.clear();
    m_Platform.WindowProc(window, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(800, 600));
    // The counter has run since the fixture was built, so 1 also shows that the earlier
    // SIZE_RESTORED message asked for no restore.
    EXPECT_EQ(m_Platform.restores, 1) << "a maximise request restores the window";
    EXPECT_TRUE(m_App->IsActive());
    EXPECT_TRUE(m_Log.empty()) << "nor is the activation changed";
}
} // namespace
