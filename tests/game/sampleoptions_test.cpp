// The sample's options window as a player uses it, in this process on the
// game's clock: each change is applied at once (a volume is heard, the
// screen, the proportions and the cursors change), "back" writes
// "options.xml", and the next start plays with it. And what the player is
// told, in the game's own notice, when the saved games were refused or a
// save failed.
#include "core/crc.h"
#include "core/messagebox.h"
#include "core/textconvert.h"
#include "game/app.h"
#include "game/options.h"
#include "game/profiles.h"
#include "graphics/renderer.h"
#include "gui/cursor.h"
#include "script/callluafunction.h"
#include "script/lua.h"
#include "sound/audiomanager.h"
#include "tests/game/sampleaudio.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
using bwtest::OptionsSlider;
using bwtest::SamplePlay;

enum Slider
{
    Music = 0,
    Sound = 1,
    Voice = 2
};

class SampleOptionsTest : public bwtest::SampleAudioTest
{
protected:
    double MenuTheme() { return bwtest::MeasureThemes(Listen(1000)).menu; }
    std::string Saved(const char* name) const
    {
        return bwtest::ReadFile(bwtest::SavesFolder(m_Folder) + "/" + name);
    }
    static std::string CurrentGuid()
    {
        return bw::misc::WideToUtf8(game::CProfileManager::Instance()->GetCurrentProfile()->GetGUID());
    }
};

TEST_F(SampleOptionsTest, EachChangeIsAppliedAtOnceKeptByBackAndUsedByTheNextStart)
{
    StartToTheMenu();
    Play(2000);
    const double full = MenuTheme();
    ASSERT_GT(full, 0.05) << "the menu's theme plays";
    Press(bwtest::kMenuOptions);
    Play(1300);
    ASSERT_TRUE(TopWindowIs("options"));
    // The window shows the options: full volumes, a window, proportions and
    // custom cursors.
    EXPECT_TRUE(m_Play.App().GetLua()->Run(R"(
        local w = bw.core.g_Application.GetTopWindow()
        local function value(id) return __cast(w.GetWidget(id, true).get(), 'bw.gui.CSliderWidget').GetValue() end
        local function checked(id)
            return __cast(w.GetWidget(id, true).get(), 'bw.gui.CCheckboxWidget').IsChecked()
        end
        assert(value('music_volume') == 1 and value('sound_volume') == 1 and value('voice_volume') == 1)
        assert(not checked('full_screen') and checked('keep_proportions') and checked('custom_cursors')))"));
    game::CGameOptions* options = game::CGameOptions::Instance();

    // The music at a quarter, heard at once.
    Press(OptionsSlider(Music, 0.25));
    EXPECT_FLOAT_EQ(options->GetMusicVolume(), 25);
    const double quarter = MenuTheme();
    EXPECT_LT(quarter, 0.6 * full);
    EXPECT_GT(quarter, 0.05 * full);

    // Sound and music off: silence. The voice's slider speaks at its volume.
    Press(OptionsSlider(Sound, 0));
    Press(OptionsSlider(Music, 0));
    Play(300);
    EXPECT_LT(bwtest::Loudness(Listen(500)), 20);
    Press(OptionsSlider(Voice, 1));
    const double loudVoice = bwtest::Loudness(Listen(900));
    Press(OptionsSlider(Voice, 0.5));
    const double halfVoice = bwtest::Loudness(Listen(900));
    EXPECT_FLOAT_EQ(options->GetVoiceVolume(), 50);
    EXPECT_GT(loudVoice, 300);
    EXPECT_LT(halfVoice, 0.75 * loudVoice);
    EXPECT_GT(halfVoice, 0.2 * loudVoice);
    Press(OptionsSlider(Music, 0.25));

    // Full screen and back; then no proportions and no custom cursors.
    bw::graphics::CRenderer* renderer = m_Play.App().GetRenderer();
    Press(bwtest::kOptionsFullScreen);
    EXPECT_TRUE(renderer->IsFullscreen());
    EXPECT_TRUE(options->GetFullScreenMode());
    Press(bwtest::kOptionsFullScreen);
    EXPECT_FALSE(renderer->IsFullscreen());
    Press(bwtest::kOptionsProportions);
    EXPECT_FALSE(renderer->GetKeepProportions());
    Press(bwtest::kOptionsCursors);
    EXPECT_FALSE(bw::gui::CCursor::Instance()->IsCustomCursorsEnabled());

    // "back" writes them.
    Press(bwtest::kOptionsBack);
    m_Play.FrameAt(m_Play.time + 500);
    EXPECT_TRUE(TopWindowIs("main_menu"));
    EXPECT_EQ(Saved("options.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<Options >\n"
                                    "<Common_Options >\n"
                                    "<option id=\"full_screen\" value=\"false\" />\n"
                                    "<option id=\"save_proportions\" value=\"false\" />\n"
                                    "</Common_Options>\n"
                                    "<Profiles_Options >\n"
                                    "<profile_options guid=\"" +
                                        CurrentGuid() +
                                        "\" >\n"
                                        "<option id=\"sound_volume\" value=\"0\" />\n"
                                        "<option id=\"music_volume\" value=\"25\" />\n"
                                        "<option id=\"voice_volume\" value=\"50\" />\n"
                                        "<option id=\"brightness\" value=\"0\" />\n"
                                        "<option id=\"custom_cursors\" value=\"false\" />\n"
                                        "<option id=\"dificulty_level\" value=\"0\" />\n"
                                        "</profile_options>\n"
                                        "</Profiles_Options>\n"
                                        "</Options>\n");

    // The next start plays with them.
    m_Play.Finish(true);
    StartToTheMenu();
    Play(2500);
    const double restarted = MenuTheme();
    EXPECT_LT(restarted, 0.6 * full);
    EXPECT_GT(restarted, 0.05 * full);
    EXPECT_FLOAT_EQ(bw::core::CAudioManager::GetInstance()->GetGroupVolume("menu_music"), 25);
    EXPECT_FLOAT_EQ(options->GetSoundVolume(), 0);
    EXPECT_FLOAT_EQ(options->GetVoiceVolume(), 50);
    EXPECT_FALSE(m_Play.App().GetRenderer()->GetKeepProportions());
    EXPECT_FALSE(m_Play.App().GetRenderer()->IsFullscreen());
    EXPECT_FALSE(bw::gui::CCursor::Instance()->IsCustomCursorsEnabled());
    EXPECT_EQ(Log().find("[lua][3]"), std::string::npos) << Log();
}

class SampleNoticeTest : public bwtest::GameInProcessTest
{
protected:
    // The text of the notice on top.
    std::string NoticeText()
    {
        bw::lua::CLua* lua = m_Play.App().GetLua();
        lua->Run(
            "function notice_text() return __cast(bw.core.g_Application.GetTopWindow().GetWidget('text', "
            "true).get(), 'bw.gui.CLabelWidget').GetText().c_str() end");
        return lua->CallLuaFunction<std::string>("notice_text");
    }
    // The notice drops in; its "ok" closes it.
    void ExpectNotice(const std::string& text)
    {
        m_Play.FrameAt(m_Play.time + 1300);
        ASSERT_TRUE(TopWindowIs("notice"));
        EXPECT_EQ(NoticeText(), text);
        Press(bwtest::kNoticeOk);
        m_Play.FrameAt(m_Play.time + 500);
        EXPECT_FALSE(TopWindowIs("notice"));
    }
    std::string Saves() const { return bwtest::SavesFolder(m_Folder); }
    // The list of players written into the saves folder with the CRC that
    // matches it.
    void WriteMatchingList(const std::string& list, int32_t& crc)
    {
        std::filesystem::create_directories(Saves());
        bwtest::WriteFile(Saves() + "/saves.xml", list);
        ASSERT_TRUE(bw::misc::CalcFileCRC(bwtest::Wide(Saves() + "/saves.xml"), crc));
        bwtest::WriteFile(Saves() + "/saves.xml.crc", std::to_string(crc));
    }

    bw::diag::message::CMessageBoxRecorder m_Boxes;
};

const char* const kNotSaved =
    "The game could not be saved. The game goes on, and what was saved before is kept.";

// The list's companion does not match it: the list is refused. The notice
// says where the list was kept when it is there under the name the profile
// manager keeps it by.
TEST_F(SampleNoticeTest, ARefusedListIsToldInTheGamesOwnWindowAndANewPlayerStarts)
{
    std::filesystem::create_directories(Saves());
    bwtest::WriteFile(Saves() + "/saves.xml",
                      "<?xml version=\"1.0\"?>\n<Profiles current_profile_name=\"Ann\">\n"
                      "<profile name=\"Ann\" guid=\"a\"/>\n</Profiles>\n");
    bwtest::WriteFile(Saves() + "/saves.xml.crc", "12345");
    StartToTheMenu();
    m_Play.FrameAt(m_Play.time + 1300);
    ASSERT_TRUE(TopWindowIs("notice"));
    EXPECT_EQ(NoticeText(), std::filesystem::exists(Saves() + "/saves.xml.refused")
                                ? "The saved games could not be read. Their list is kept, untouched, as "
                                  "\"saves.xml.refused\" in the saves folder. A new player starts."
                                : "The saved games could not be read. A new player starts.");
    EXPECT_GT(m_Play.Brightness(384 + 16, 288 + 8, 200, 22), 0) << "the text is drawn";
    Press(bwtest::kNoticeOk);
    m_Play.FrameAt(m_Play.time + 500);
    EXPECT_TRUE(TopWindowIs("main_menu"));
    game::CProfileManager* profiles = game::CProfileManager::Instance();
    ASSERT_EQ(profiles->EnumProfiles(), 1u);
    EXPECT_EQ(profiles->GetCurrentProfile()->GetName(), L"Player");
    EXPECT_TRUE(m_Boxes.Boxes().empty()) << "no system box";
    EXPECT_EQ(Log().find("[lua][3]"), std::string::npos) << Log();
}

// The refused list is kept beside the new one, never over an earlier refused
// one, and the notice names the copy that holds it.
TEST_F(SampleNoticeTest, TheNoticeNamesTheRefusedListThatWasKept)
{
    std::filesystem::create_directories(Saves());
    bwtest::WriteFile(Saves() + "/saves.xml", "damaged");
    bwtest::WriteFile(Saves() + "/saves.xml.refused", "refused before");
    StartToTheMenu();
    m_Play.FrameAt(m_Play.time + 1300);
    ASSERT_TRUE(TopWindowIs("notice"));
    EXPECT_EQ(NoticeText(), "The saved games could not be read. Their list is kept, untouched, as "
                            "\"saves.xml.refused-2\" in the saves folder. A new player starts.");
    EXPECT_EQ(bwtest::ReadFile(Saves() + "/saves.xml.refused-2"), "damaged");
    EXPECT_EQ(bwtest::ReadFile(Saves() + "/saves.xml.refused"), "refused before");
}

// A list that matches its CRC but does not parse is refused as a mismatch
// is: it is kept as it was, the player is told, and a new player starts.
TEST_F(SampleNoticeTest, AMatchingListThatDoesNotParseIsKeptAndTold)
{
    const std::string list =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Profiles current_profile_name=\"Ann\" >\n<profile name=\"Ann\" guid=\"ann\" points_co";
    int32_t crc = 0;
    ASSERT_NO_FATAL_FAILURE(WriteMatchingList(list, crc));
    StartToTheMenu();
    ExpectNotice("The saved games could not be read. Their list is kept, untouched, as \"saves.xml.refused\" "
                 "in the saves folder. A new player starts.");
    EXPECT_EQ(bwtest::ReadFile(Saves() + "/saves.xml.refused"), list);
    EXPECT_EQ(bwtest::ReadFile(Saves() + "/saves.xml.refused.crc"), std::to_string(crc));
    game::CProfileManager* profiles = game::CProfileManager::Instance();
    ASSERT_EQ(profiles->EnumProfiles(), 1u);
    EXPECT_EQ(profiles->GetCurrentProfile()->GetName(), L"Player");
    EXPECT_NE(bwtest::ReadFile(Saves() + "/saves.xml").find("name=\"Player\""), std::string::npos);
    EXPECT_NE(Log().find("saves.xml\" matches its CRC but is no list of profiles: no profile is read\n"),
              std::string::npos)
        << Log();
}

// Options that do not parse are read as far as they go, kept as they were,
// and the player is told.
TEST_F(SampleNoticeTest, RefusedOptionsAreKeptAndTold)
{
    std::filesystem::create_directories(Saves());
    const std::string options = "<?xml version=\"1.0\"?>\n<Options><Common_Options><option id=";
    bwtest::WriteFile(Saves() + "/options.xml", options);
    StartToTheMenu();
    ExpectNotice(
        "The options could not be read; those that could not are set as at a first start. The file is "
        "kept, untouched, as \"options.xml.refused\" in the saves folder.");
    EXPECT_TRUE(TopWindowIs("main_menu"));
    EXPECT_EQ(bwtest::ReadFile(Saves() + "/options.xml.refused"), options);
    EXPECT_TRUE(m_Boxes.Boxes().empty()) << "no system box";
    EXPECT_EQ(Log().find("[lua][3]"), std::string::npos) << Log();
}

// A list whose one profile names no plain file is read without it; the
// player is told, and the list as it was is kept.
TEST_F(SampleNoticeTest, AProfileLeftOutOfTheListIsToldAndTheListKept)
{
    const std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<Profiles current_profile_name=\"Player\" >\n"
                             "<profile name=\"Player\" guid=\"player\" />\n"
                             "<profile name=\"Thief\" guid=\"../../stolen\" />\n</Profiles>\n";
    int32_t crc = 0;
    ASSERT_NO_FATAL_FAILURE(WriteMatchingList(list, crc));
    StartToTheMenu();
    m_Play.FrameAt(m_Play.time + 1300);
    ASSERT_TRUE(TopWindowIs("notice"));
    EXPECT_EQ(NoticeText(),
              "A saved game could not be read and was left out. The whole list as it was is kept "
              "as \"saves.xml.refused\" in the saves folder.");
    EXPECT_EQ(bwtest::ReadFile(Saves() + "/saves.xml.refused"), list);
    game::CProfileManager* profiles = game::CProfileManager::Instance();
    ASSERT_EQ(profiles->EnumProfiles(), 1u);
    EXPECT_EQ(profiles->GetCurrentProfile()->GetName(), L"Player");
}

// Where the saves folder should be there is a file: nothing can be saved.
// The player is told at the first start, at the level's end and when the
// options are kept; each time the game goes on.
TEST_F(SampleNoticeTest, EveryFailedSaveIsToldAndTheGameGoesOn)
{
    std::filesystem::create_directories(std::filesystem::path(Saves()).parent_path());
    bwtest::WriteFile(Saves(), "not a folder");
    StartToTheMenu();
    EXPECT_NE(Log().find("[app][3]: the saves folder \"" + Saves() +
                         "\" is a file, not a folder: nothing can "
                         "be saved\n"),
              std::string::npos)
        << Log();
    EXPECT_EQ(Log().find("does not match its CRC"), std::string::npos) << Log();
    ExpectNotice(kNotSaved);
    EXPECT_TRUE(TopWindowIs("main_menu"));
    ASSERT_NE(game::CProfileManager::Instance()->GetCurrentProfile(), nullptr);

    Press(bwtest::kMenuPlay);
    Settle();
    FindEverything();
    EXPECT_TRUE(SamplePlay::Holds("main", "level_result.found == 6 and level_result.saved == false"));
    ExpectNotice(kNotSaved);
    EXPECT_TRUE(TopWindowIs("level_done"));
    Press(bwtest::kDoneMenu);
    Settle();

    Press(bwtest::kMenuOptions);
    m_Play.FrameAt(m_Play.time + 1300);
    Press(bwtest::kOptionsBack);
    ExpectNotice("The options could not be saved: they stay in effect until the game closes, and the options "
                 "saved before are kept.");
    EXPECT_TRUE(TopWindowIs("main_menu"));
    EXPECT_TRUE(m_Boxes.Boxes().empty()) << "no system box";
    EXPECT_EQ(Log().find("[lua][3]"), std::string::npos) << Log();
}
} // namespace
