/*
 * Checks CGameOptions: how it takes defaults from the settings and stored values from options.xml,
 * applies them to the screen and the audio groups, and writes them back. Start() makes one start
 * of the game, and a later one in the same test sees what the earlier one saved. Full screen and
 * proportions are common to all profiles; the other saved options belong to the profile chosen by
 * SelectProfile(). A value set for a profile is not saved as it stands: UpdateLocalSettings() puts
 * it in the record that Save() writes. A second fixture listens to the volumes, and the last test
 * breaks off saves to see what the next start reads.
 */
#include "game/options.h"

#include "core/settings.h"
#include "tests/core/logcapture.h"
#include "tests/game/savewalker.h"
#include "tests/sound/audiofixture.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <sstream>
#include <sys/stat.h>

namespace
{
using game::CGameOptions;
using game::ScreenModeInfo;

// Records what the options ask of the screen; the renderer's flags follow.
class FakeDisplay : public game::IDisplayOptionsTarget
{
public:
    // Each request becomes one text such as "window 32 1366x768", so tests can compare the whole
    // list of calls and their order.
    bool ChangeScreenMode(bool fullScreen, bool bpp32, int width, int height) override
    {
        std::ostringstream call;
        call << (fullScreen ? "full" : "window") << (bpp32 ? " 32" : " 16") << " " << width << "x" << height;
        calls.push_back(call.str());
        // With refuseFullScreen set, a request for full screen returns false and leaves full
        // false; a request for a window succeeds either way.
        full = fullScreen && !refuseFullScreen;
        return !refuseFullScreen || !fullScreen;
    }
    void SetKeepProportions(bool keep) override { proportions = keep; }
    bool IsFullScreen() const override { return full; }
    bool GetKeepProportions() const override { return proportions; }
    void EnableCustomCursors(bool enable) override { cursors.push_back(enable); }

    std::vector<std::string> calls;
    std::vector<bool> cursors;
    bool full = false;
    // Starts as true, the opposite of Defaults, so the false seen after a start must have come
    // from the options.
    bool proportions = true;
    bool refuseFullScreen = false;
};

// The empty voice_volume reads as 0, "True" is not the exact text for true and reads as false, and
// the screen_width of 800 turns up in none of the sizes the tests expect of the display.
const char* const Defaults = R"(<?xml version="1.0"?><Constants><default_options>
  <option id="sound_volume" value="70"/>
  <option id="music_volume" value="60.5"/>
  <option id="voice_volume" value=""/>
  <option id="brightness" value="1.25"/>
  <option id="custom_cursors" value="True"/>
  <option id="dificulty_level" value="2"/>
  <option id="full_screen" value="true"/>
  <option id="save_proportions" value="false"/>
  <option id="screen_width" value="800"/>
</default_options></Constants>)";

class GameOptionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Settings.MergeXml(Defaults, std::strlen(Defaults), "constants"));
        // Named but not created: a start has to make the folder, which the first test checks.
        m_Folder = m_Dir.File("options");
    }
    // Applying the volumes opened the audio manager.
    void TearDown() override { bw::core::CAudioManager::DestroyInstance(); }
    // Folder and resolution are set before Load(), which looks for options.xml in that folder. The
    // options work on the fixture's m_Display, so calls from several starts in one test add up in
    // the same lists.
    std::unique_ptr<CGameOptions> Start()
    {
        std::unique_ptr<CGameOptions> options(new CGameOptions(m_Settings.GetChild("Constants"), m_Display));
        options->SetOptionsFolder(bwtest::Wide(m_Folder));
        options->SetDefaultResolution(1366, 768);
        options->Load();
        return options;
    }
    std::string Saved() const { return bwtest::ReadFile(m_Folder + "/options.xml"); }
    // A warning about "options.xml" whose text from the file's name on starts
    // with text: the folder before it is joined as the engine joins paths.
    bool HasOptionsLine(const std::string& log, const std::string& text) const
    {
        const std::string head = "[game][2]: " + m_Folder;
        // text is found first, then what stands before it is compared: one separator of any kind,
        // and head before that. With head 30 characters long and text found at 31, the comparison
        // starts at 31 - 1 - 30 = 0. at must exceed head's length, or the unsigned subtraction
        // would wrap round below zero.
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            if (at > head.size() && log.compare(at - 1 - head.size(), head.size(), head) == 0)
                return true;
        return false;
    }

    bwtest::TempDir m_Dir;
    std::string m_Folder;
    bw::core::CSettings m_Settings;
    FakeDisplay m_Display;
};

TEST_F(GameOptionsTest, WithoutAFileAProfileGetsTheDefaults)
{
    auto options = Start();
    EXPECT_TRUE(std::filesystem::is_directory(m_Folder));
    // No record exists until the profile is first selected; SelectProfile() makes one from the
    // defaults.
    EXPECT_EQ(options->FindStored(L"g1"), nullptr);
    options->SelectProfile(L"g1");
    ASSERT_NE(options->FindStored(L"g1"), nullptr);
    EXPECT_FLOAT_EQ(options->GetSoundVolume(), 70.0f);
    EXPECT_FLOAT_EQ(options->GetMusicVolume(), 60.5f);
    EXPECT_FLOAT_EQ(options->GetVoiceVolume(), 0.0f);
    EXPECT_FLOAT_EQ(options->GetBrightness(), 1.25f);
    // Only the exact text "true" is true.
    EXPECT_FALSE(options->IsCustomCursors());
    EXPECT_EQ(options->GetDificultyLevel(), 2);
    EXPECT_TRUE(options->GetFullScreenMode());
    EXPECT_FALSE(options->GetProportionsMode());
    // Full screen takes the desktop size.
    EXPECT_EQ(m_Display.calls, std::vector<std::string>{"full 16 0x0"});
    EXPECT_FALSE(m_Display.proportions);
    EXPECT_EQ(m_Display.cursors, std::vector<bool>{false});
}

TEST_F(GameOptionsTest, OptionsRoundTripThroughTheFileInItsDocumentedForm)
{
    {
        auto options = Start();
        // Selected in the order b, a but expected in the file as a, b: records are listed by guid,
        // not in the order of selection.
        options->SelectProfile(L"b-guid");
        options->SelectProfile(L"a-guid");
        options->SetSoundVolume(80);
        options->SetMusicVolume(12.5f);
        options->SetVoiceVolume(33.3333f);
        options->SetBrightness(2);
        options->SetCustomCursors(true);
        options->SetDificultyLevel(-1);
        options->SetFullScreenMode(false);
        options->SetProportionsMode(true);
        options->UpdateLocalSettings();
        ASSERT_TRUE(options->Save());
    }
    // Compared byte for byte, so the form of numbers counts: whole ones are written bare, as 80,
    // and others with three decimals, so 12.5 becomes 12.500 and 33.3333 becomes 33.333.
    EXPECT_EQ(Saved(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<Options >\n"
                       "<Common_Options >\n"
                       "<option id=\"full_screen\" value=\"false\" />\n"
                       "<option id=\"save_proportions\" value=\"true\" />\n"
                       "</Common_Options>\n"
                       "<Profiles_Options >\n"
                       "<profile_options guid=\"a-guid\" >\n"
                       "<option id=\"sound_volume\" value=\"80\" />\n"
                       "<option id=\"music_volume\" value=\"12.500\" />\n"
                       "<option id=\"voice_volume\" value=\"33.333\" />\n"
                       "<option id=\"brightness\" value=\"2\" />\n"
                       "<option id=\"custom_cursors\" value=\"true\" />\n"
                       "<option id=\"dificulty_level\" value=\"-1\" />\n"
                       "</profile_options>\n"
                       "<profile_options guid=\"b-guid\" >\n"
                       "<option id=\"sound_volume\" value=\"70\" />\n"
                       "<option id=\"music_volume\" value=\"60.500\" />\n"
                       "<option id=\"voice_volume\" value=\"0\" />\n"
                       "<option id=\"brightness\" value=\"1.250\" />\n"
                       "<option id=\"custom_cursors\" value=\"false\" />\n"
                       "<option id=\"dificulty_level\" value=\"2\" />\n"
                       "</profile_options>\n"
                       "</Profiles_Options>\n"
                       "</Options>\n");
    // The bit 0002 is the write permission for others: the saved file must not have it.
    struct stat info;
    ASSERT_EQ(stat((m_Folder + "/options.xml").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0002, 0u);

    auto options = Start();
    EXPECT_FALSE(options->GetFullScreenMode());
    EXPECT_TRUE(options->GetProportionsMode());
    options->SelectProfile(L"a-guid");
    EXPECT_FLOAT_EQ(options->GetSoundVolume(), 80.0f);
    EXPECT_FLOAT_EQ(options->GetMusicVolume(), 12.5f);
    // The file keeps three decimals, so the last digit of 33.3333 is gone after the round trip.
    EXPECT_FLOAT_EQ(options->GetVoiceVolume(), 33.333f);
    EXPECT_FLOAT_EQ(options->GetBrightness(), 2.0f);
    EXPECT_TRUE(options->IsCustomCursors());
    EXPECT_EQ(options->GetDificultyLevel(), -1);
    // A window keeps the design resolution.
    EXPECT_EQ(m_Display.calls.back(), "window 16 1366x768");
}

// A file that does not parse is kept under a name that says so, each one
// under a name of its own; the saves that follow write a new file beside.
TEST_F(GameOptionsTest, AMalformedFileLeavesTheDefaultsAndIsKeptWhereNoSaveReplacesIt)
{
    std::filesystem::create_directories(m_Folder);
    const std::string malformed[] = {"<?xml version=\"1.0\"?><Options><Common_Options><option id=",
                                     "<Options></Common_Options>"};
    const char* const kept[] = {"options.xml.refused", "options.xml.refused-2"};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(kept[i]);
        // In the second round this overwrites the good file saved in the first, so that start too
        // finds one that does not parse.
        bwtest::WriteFile(m_Folder + "/options.xml", malformed[i]);
        bwtest::LogCapture log;
        auto options = Start();
        EXPECT_TRUE(options->GetFullScreenMode());
        options->SelectProfile(L"g");
        EXPECT_FLOAT_EQ(options->GetSoundVolume(), 70.0f);
        EXPECT_TRUE(options->IsFileRefused());
        EXPECT_EQ(options->GetRefusedFileName(), bwtest::Wide(m_Folder + "/" + kept[i]));
        EXPECT_TRUE(log.HasLine("game", 2,
                                "The refused \"" + m_Folder + "/options.xml\" is kept as \"" + m_Folder +
                                    "/" + kept[i] + "\""))
            << log.Text();
        // A save after the refusal has to go through and leave a readable options.xml, which the
        // third start below confirms.
        ASSERT_TRUE(options->Save());
        EXPECT_NE(Saved().find("<profile_options guid=\"g\" >"), std::string::npos);
    }
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(bwtest::ReadFile(m_Folder + "/" + kept[i]), malformed[i]);
    auto options = Start();
    EXPECT_FALSE(options->IsFileRefused());
    EXPECT_EQ(options->GetRefusedFileName(), L"");
}

// Each option of the file alone, in a profile of its own: what it reads as,
// the line that says what was wrong with it (none when nothing was), and
// what the next save writes. A value that is no number leaves the default;
// one beyond its range is clamped to it; a switch is true only for "true".
TEST_F(GameOptionsTest, ValuesOutsideTheirRangeAreClampedLoggedAndWrittenBackClamped)
{
    const char* const clamped = "is out of range";
    const char* const noNumber = "is not a number";
    const char* const noSwitch = "is neither \"true\" nor \"false\"";
    // Too large and no number are kept apart: 1e999 is beyond a double but still a number, so it
    // is clamped to 100, while nan, -inf and 12abc leave the default. Text after a number is
    // refused, but a space before it, as in " -3", is accepted. brightness stops at the lowest
    // float, and dificulty_level at the largest int: 99999999999 becomes 2147483647.
    const struct
    {
        const char* id;
        const char* value;
        float read;          // a switch: 1 or 0
        const char* problem; // null: no line
        const char* used;    // in the line, and as the save writes it
    } cases[] = {
        {"music_volume", "-50", 0, clamped, "0"},
        {"sound_volume", "150", 100, clamped, "100"},
        {"voice_volume", "1e300", 100, clamped, "100"},
        {"voice_volume", "1e999", 100, clamped, "100"},
        {"brightness", "-1e300", -std::numeric_limits<float>::max(), clamped,
         "-340282346638528859811704183484516925440"},
        {"sound_volume", "nan", 70, noNumber, "70"},
        {"music_volume", "-inf", 60.5f, noNumber, "60.500"},
        {"music_volume", "12abc", 60.5f, noNumber, "60.500"},
        {"voice_volume", "", 0, nullptr, "0"},
        {"voice_volume", "99.5", 99.5f, nullptr, "99.500"},
        {"custom_cursors", "maybe", 0, noSwitch, "false"},
        {"custom_cursors", "true", 1, nullptr, "true"},
        {"dificulty_level", "99999999999", 2147483647.0f, clamped, "2147483647"},
        {"dificulty_level", "two", 2, noNumber, "2"},
        {"dificulty_level", " -3", -3, nullptr, "-3"},
    };
    std::string file =
        "<?xml version=\"1.0\"?><Options><Common_Options>"
        "<option id=\"full_screen\" value=\"maybe\"/><option id=\"save_proportions\" value=\"True\"/>"
        "</Common_Options><Profiles_Options>\n";
    // One profile per case, c0 to c14, so cases that set the same option do not overwrite each
    // other.
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        file += "<profile_options guid=\"c" + std::to_string(i) + "\"><option id=\"" + cases[i].id +
                "\" value=\"" + cases[i].value + "\"/></profile_options>\n";
    file += "</Profiles_Options></Options>\n";
    std::filesystem::create_directories(m_Folder);
    bwtest::WriteFile(m_Folder + "/options.xml", file);

    // Opened before Start(), because the warnings come while the file is loaded; text below is
    // taken before any profile is selected.
    bwtest::LogCapture log;
    auto options = Start();
    const auto read = [&](const char* id) -> float
    {
        const std::string name = id;
        if (name == "sound_volume")
            return options->GetSoundVolume();
        if (name == "music_volume")
            return options->GetMusicVolume();
        if (name == "voice_volume")
            return options->GetVoiceVolume();
        if (name == "brightness")
            return options->GetBrightness();
        if (name == "custom_cursors")
            return options->IsCustomCursors() ? 1.0f : 0.0f;
        // As a float, 2147483647 becomes 2147483648, and so does the literal in cases, so the
        // exact comparison holds.
        return static_cast<float>(options->GetDificultyLevel());
    };
    const std::string text = log.Text();
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE(std::string(c.id) + "=\"" + c.value + "\"");
        options->SelectProfile(bwtest::Wide("c" + std::to_string(i)));
        EXPECT_EQ(read(c.id), c.read);
        // The line names the option but not the profile, so each pair of id and value may occur
        // only once in cases; otherwise one case could pass on another's line.
        const std::string line = "options.xml: Options/Profiles_Options/profile_options/option[" +
                                 std::string(c.id) + "]: attribute \"value\" ";
        if (c.problem)
        {
            EXPECT_TRUE(
                HasOptionsLine(text, line + c.problem + ": \"" + c.value + "\", " + c.used + " is used\n"))
                << text;
        }
        for (const char* problem : {clamped, noNumber, noSwitch})
        {
            // Pointers are compared, not text: problem in cases is null or one of the three names
            // above. A case without a problem must show none of the three lines.
            const bool other = !c.problem || problem != c.problem;
            EXPECT_FALSE(other && text.find(line + problem + ": \"" + c.value + "\"") != std::string::npos)
                << text;
        }
    }
    // Both values are neither "true" nor "false" and read as false. The default of full_screen is
    // true, so a switch that cannot be read does not fall back to its default, unlike a number.
    EXPECT_FALSE(options->GetFullScreenMode());
    EXPECT_FALSE(options->GetProportionsMode());
    for (const char* id : {"full_screen", "save_proportions"})
        EXPECT_TRUE(HasOptionsLine(text, std::string("options.xml: Options/Common_Options/option[") + id +
                                             "]: attribute \"value\" " + noSwitch))
            << id << "\n"
            << text;
    // The defaults are read by the same rules.
    EXPECT_NE(text.find("[game][2]: constants: Constants/default_options/option[custom_cursors]: attribute "
                        "\"value\" " +
                        std::string(noSwitch) + ": \"True\", false is used\n"),
              std::string::npos)
        << text;

    // What is written is what was read: every value in its range.
    ASSERT_TRUE(options->Save());
    const std::string saved = Saved();
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    {
        // The closing quote is part of the search, so that c1 does not find c10.
        const std::string record = "<profile_options guid=\"c" + std::to_string(i) + "\" >";
        const size_t at = saved.find(record);
        ASSERT_NE(at, std::string::npos) << record;
        EXPECT_NE(
            saved.find(std::string("<option id=\"") + cases[i].id + "\" value=\"" + cases[i].used + "\" />",
                       at),
            std::string::npos)
            << record;
    }
    EXPECT_NE(saved.find("<option id=\"full_screen\" value=\"false\" />"), std::string::npos);
    bwtest::LogCapture again;
    // This start reads the file just saved. The search below is for lines about that file only,
    // since the defaults still bring their own warning about "True".
    Start();
    EXPECT_EQ(again.Text().find("options.xml: Options/"), std::string::npos) << again.Text();
}

TEST_F(GameOptionsTest, ChangesTakeEffectWhenAppliedAndAreStoredOnlyWhenUpdated)
{
    auto options = Start();
    options->SelectProfile(L"g");
    // Drops the calls made so far, so the list below holds only what is asked of the screen from
    // here on.
    m_Display.calls.clear();
    options->SetMusicVolume(5);
    // Not stored: the saved file keeps the record.
    ASSERT_TRUE(options->Save());
    EXPECT_NE(Saved().find("<option id=\"music_volume\" value=\"60.500\" />"), std::string::npos);

    // The screen mode's size is not what a window takes.
    ScreenModeInfo mode = options->GetScreenMode();
    mode.width = 800;
    mode.height = 600;
    mode.fullScreen = false;
    mode.bpp32 = true;
    EXPECT_TRUE(options->SetScreenMode(mode));
    EXPECT_TRUE(options->ApplyOptionsChanges());
    EXPECT_EQ(m_Display.calls, std::vector<std::string>{"window 32 1366x768"});

    // A refused full screen reads back as a window.
    m_Display.refuseFullScreen = true;
    options->SetFullScreenMode(true);
    EXPECT_FALSE(options->ApplyOptionsChanges());
    EXPECT_FALSE(options->GetFullScreenMode());

    // Restoring goes back to what was last saved.
    options->SetDificultyLevel(9);
    options->SetProportionsMode(true);
    options->RestoreOptions();
    // Set before ApplyOptionsChanges(), the music volume survives the restore; the difficulty and
    // the proportions, set after it, go back to 2 and false.
    EXPECT_FLOAT_EQ(options->GetMusicVolume(), 5.0f);
    EXPECT_EQ(options->GetDificultyLevel(), 2);
    EXPECT_FALSE(options->GetProportionsMode());
}

// The volumes reach the audio manager's groups: heard through the output.
class OptionsVolumeTest : public soundtest::AudioTest
{
protected:
    void SetUp() override
    {
        // Opened again over this test's output.
        bw::core::CAudioManager::DestroyInstance();
        AudioTest::SetUp();
        // One file for all three sounds, so their peaks differ only through the volume of the
        // group each belongs to.
        Declare(R"(
  <sound id="bgm" file="sounds/tone.ogg" group_template="music"/>
  <sound id="click" file="sounds/tone.ogg" group_template="sound"/>
  <sound id="speech" file="sounds/tone.ogg" group_template="voice"/>)");
        // 33 is the length of the text: 21 characters of declaration and 12 of element. It gives
        // no default volumes, so each test sets the volumes it measures.
        ASSERT_TRUE(m_Settings.MergeXml("<?xml version=\"1.0\"?><Constants/>", 33, "constants"));
        m_Options.reset(new CGameOptions(m_Settings.GetChild("Constants"), m_Display));
        m_Options->SetOptionsFolder(bwtest::Wide(m_Dir.File("options")));
    }
    // The loudest sample over 200 ms of the sound at the options' volumes.
    int PeakOf(const char* sound)
    {
        const unsigned handle = Audio()->Play(bw::core::CAudioManager::SoundId(sound), -2, -2, -2, -2, -2);
        EXPECT_NE(handle, 0u);
        // The first 100 ms are played and thrown away, so the start of the sound is not measured.
        RunFor(100);
        m_Output.Take();
        RunFor(200);
        const soundtest::WaveData wave = m_Output.Take();
        Audio()->Stop(handle, 0);
        // Runs out what is left after the stop, so the next sound is recorded alone.
        RunFor(20);
        m_Output.Take();
        return soundtest::Peak(wave, 0, 0, wave.Frames());
    }

    bw::core::CSettings m_Settings;
    FakeDisplay m_Display;
    std::unique_ptr<CGameOptions> m_Options;
};

TEST_F(OptionsVolumeTest, MusicAndSoundVolumesAreHeard)
{
    m_Options->SelectProfile(L"p");
    m_Options->SetMusicVolume(100);
    m_Options->SetSoundVolume(0);
    // Applies more than the music volume: the silence of click below depends on the sound volume
    // set here.
    m_Options->ApplyMusicChanges();
    const int loudMusic = PeakOf("bgm");
    EXPECT_GT(loudMusic, 3000);
    EXPECT_LT(PeakOf("click"), 50);

    m_Options->SetMusicVolume(30);
    m_Options->SetSoundVolume(100);
    m_Options->ApplyMusicChanges();
    const int quietMusic = PeakOf("bgm");
    EXPECT_GT(quietMusic, 50);
    // A volume of 30 must bring the peak below two thirds of that at 100; the bound of 50 above
    // tells it from silence.
    EXPECT_LT(quietMusic, loudMusic * 2 / 3);
    EXPECT_GT(PeakOf("click"), 3000);
}

TEST_F(OptionsVolumeTest, EachVolumeIsHeardOnlyInItsOwnGroup)
{
    m_Options->SelectProfile(L"p");
    const struct
    {
        float music, sound, voice;
        // The one sound expected to be heard; the other two have volume 0 in the same row and must
        // stay under a peak of 50.
        const char* loud;
    } cases[] = {{100, 0, 0, "bgm"}, {0, 100, 0, "click"}, {0, 0, 100, "speech"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.loud);
        m_Options->SetMusicVolume(c.music);
        m_Options->SetSoundVolume(c.sound);
        m_Options->SetVoiceVolume(c.voice);
        m_Options->ApplyMusicChanges();
        for (const char* sound : {"bgm", "click", "speech"})
        {
            SCOPED_TRACE(sound);
            const int peak = PeakOf(sound);
            if (std::strcmp(sound, c.loud) == 0)
                EXPECT_GT(peak, 3000);
            else
                EXPECT_LT(peak, 50);
        }
    }
    // Half the voice volume: about half as loud.
    m_Options->SetVoiceVolume(100);
    m_Options->ApplyMusicChanges();
    const int full = PeakOf("speech");
    m_Options->SetVoiceVolume(50);
    m_Options->ApplyMusicChanges();
    const int half = PeakOf("speech");
    // The tolerance is a tenth of the full peak: with full at 16000, half may be from 6400 to
    // 9600.
    EXPECT_NEAR(half, full / 2, full / 10);
}

// Every sequence of up to three saves, each completed or stopped before its
// commit, by a game that read the file first or one that did not: the next
// start reads the newest file written whole or the one before. File n holds
// n in its two common flags (full screen 1, proportions 2).
TEST_F(GameOptionsTest, AfterAnySequenceOfInterruptedSavesTheNewestWholeFileOrTheOneBeforeIsRead)
{
    // Used in place of the fixture's Defaults, whose full_screen of true and save_proportions of
    // false would make a start that read no file look like file 1.
    bw::core::CSettings none;
    ASSERT_TRUE(none.MergeXml("<?xml version=\"1.0\"?><Constants/>", 33, "constants"));
    const auto startOptions = [&](bool read)
    {
        std::unique_ptr<CGameOptions> options(new CGameOptions(none.GetChild("Constants"), m_Display));
        options->SetOptionsFolder(bwtest::Wide(m_Folder));
        if (read)
            options->Load();
        return options;
    };
    const auto saveFile = [&](CGameOptions& options, int n)
    {
        // File 2, for example, has full screen off and proportions on. Two flags tell the numbers
        // 0 to 3 apart, enough for the first file and three saves.
        options.SetFullScreenMode((n & 1) != 0);
        options.SetProportionsMode((n & 2) != 0);
        return options.Save();
    };
    // File 0 is there before the walk, so even a first save that is stopped leaves an earlier
    // whole file to read.
    ASSERT_TRUE(saveFile(*startOptions(false), 0));
    for (bool readFirst : {false, true})
    {
        SCOPED_TRACE(readFirst ? "each save after a start" : "saves without a start");
        const auto check = [&](const bwtest::SaveSequence& sequence)
        {
            const int newest = bwtest::SaveWalker::NewestWhole(sequence);
            const int before = bwtest::SaveWalker::WholeBefore(sequence, newest);
            bwtest::LogCapture log;
            EXPECT_TRUE(std::filesystem::is_regular_file(m_Folder + "/options.xml"));
            auto options = startOptions(true);
            const int read = (options->GetFullScreenMode() ? 1 : 0) + (options->GetProportionsMode() ? 2 : 0);
            EXPECT_TRUE(read == newest || read == before)
                << "read file " << read << ", newest " << newest << " of " << sequence.size();
            // A refused file would mean that a half-written one had stood under the name
            // options.xml.
            EXPECT_EQ(options->GetRefusedFileName(), L"");
            EXPECT_EQ(log.Text().find("[3]"), std::string::npos) << log.Text();
        };
        bwtest::SaveWalker walker(m_Folder, "options.xml");
        // The least number of sequences: two outcomes for each save give 2 of one save, 4 of two
        // and 8 of three, 14 in all. Every save runs on options made afresh, so none carries over
        // what an earlier one held in memory.
        EXPECT_GE(walker.Walk(
                      3, [&](int n) { return saveFile(*startOptions(readFirst), n); }, check),
                  2 + 2 * 2 + 2 * 2 * 2);
    }
}
} // namespace
