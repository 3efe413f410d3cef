// The sample game played through in this process, on a clock the test
// drives: a first start makes the player's profile; "play" hides the menu and
// the level plays in the desktop's window; the level's end is recorded in the
// profile and saved; its window leads back to the menu, and the level can be
// played again.
#include "core/crc.h"
#include "core/messagebox.h"
#include "core/textconvert.h"
#include "game/app.h"
#include "game/profiles.h"
#include "gui/basewindow.h"
#include "tests/game/gameinprocess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
using bwtest::SamplePlay;
using bwtest::Spot;

class PlaythroughTest : public bwtest::GameInProcessTest
{
protected:
    void StartToTheMenu()
    {
        GameInProcessTest::StartToTheMenu();
        ASSERT_TRUE(TopWindowIs("main_menu"));
    }
    int PixelsOf(uint32_t colour, int x, int y, int width, int height) const
    {
        int count = 0;
        for (int j = y; j < y + height; ++j)
            for (int i = x; i < x + width; ++i)
                count += m_Play.Pixel(i, j) == colour;
        return count;
    }
    static const uint32_t kPlayersRow = 0xFFDC78;
    std::string Saves(const char* name) const
    {
        return bwtest::ReadFile(bwtest::SavesFolder(m_Folder) + "/" + name);
    }
    // The companion holds the CRC of "saves.xml" as written.
    void ExpectCompanionMatches() const
    {
        int32_t crc = 0;
        ASSERT_TRUE(
            bw::misc::CalcFileCRC(bw::misc::Utf8ToWide(bwtest::SavesFolder(m_Folder) + "/saves.xml"), crc));
        EXPECT_EQ(Saves("saves.xml.crc"), std::to_string(crc));
    }

    bw::diag::message::CMessageBoxRecorder m_Boxes;
};

// "saves.xml" with the one profile "Player": its step, step type, level
// state, the objects found, and its level steps' elements.
std::string SavedProfile(const std::string& guid, const char* step, int stepType, int levelState, int found,
                         const char* steps)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Profiles current_profile_name=\"Player\" >\n"
           "<profile name=\"Player\" guid=\"" +
           guid + "\" save_game_CRC=\"-1\" game_guid=\"\" step=\"" + step +
           "\" points_count=\"0\" hints_count=\"0\" thermometer_points=\"0\" alpha_thermometer_points=\"0\" "
           "step_type=\"" +
           std::to_string(stepType) + "\" level_state=\"" + std::to_string(levelState) +
           "\" hints_use_count=\"0\" hints_use_flag=\"0\" >\n" + steps +
           "<ach_stats right_clicks=\"0\" hog_objects=\"" + std::to_string(found) +
           "\" game_time=\"0\" hog_time=\"0\" >\n"
           "<easy />\n"
           "<hard />\n"
           "</ach_stats>\n"
           "</profile>\n"
           "</Profiles>\n";
}

TEST_F(PlaythroughTest, AFirstStartMakesThePlayersProfileAndSavesIt)
{
    StartToTheMenu();
    game::CProfileManager* profiles = game::CProfileManager::Instance();
    ASSERT_EQ(profiles->EnumProfiles(), 1u);
    ASSERT_NE(profiles->GetCurrentProfile(), nullptr);
    EXPECT_EQ(profiles->GetCurrentProfile()->GetName(), L"Player");
    const std::string guid = bw::misc::WideToUtf8(profiles->GetCurrentProfile()->GetGUID());
    EXPECT_EQ(Saves("saves.xml"), SavedProfile(guid, "", -1, 0, 0, ""));
    ExpectCompanionMatches();
    EXPECT_EQ(Log().find("[lua][3]"), std::string::npos) << Log();
}
} // namespace

// With saving disabled by the scripts the profile is made all the same, and
// nothing is written: there is no saves folder, and the game's own folder
// gets no "saves.xml".
TEST_F(PlaythroughTest, WithSavesDisabledTheProfileIsMadeAndNothingIsWritten)
{
    bwtest::WriteFile(m_Folder.Game("scripts/init.lua"), "function ShoudDisableSaves() return true end\n");
    StartToTheMenu();
    ASSERT_EQ(game::CProfileManager::Instance()->EnumProfiles(), 1u);
    EXPECT_EQ(game::CProfileManager::Instance()->GetCurrentProfile()->GetName(), L"Player");
    EXPECT_FALSE(m_Folder.GameFileExists("saves.xml"));
    EXPECT_FALSE(std::filesystem::exists(bwtest::SavesFolder(m_Folder) + "/saves.xml"));
    EXPECT_EQ(Log().find("[lua][3]"), std::string::npos) << Log();
}

// A double click on "play" opens the level; its second click is no miss,
// whether it comes as a double click or, after a slow frame, as a press.
TEST_F(PlaythroughTest, ADoubleClickOnPlayOpensTheLevelWithoutAMiss)
{
    StartToTheMenu();
    m_Play.DoubleClick(bwtest::kMenuPlay);
    Settle();
    EXPECT_TRUE(SamplePlay::Holds("qe_level", "quest.scene_id == 'hall' and quest.misses == 0"));
    FindEverything();
    EXPECT_TRUE(SamplePlay::Holds("main", "level_result.found == 6 and level_result.misses == 0"));

    Press(bwtest::kDoneMenu);
    Settle();
    ASSERT_TRUE(TopWindowIs("main_menu"));
    m_Play.Click(bwtest::kMenuPlay);
    m_Play.FrameAt(m_Play.time + 600);
    m_Play.Click(bwtest::kMenuPlay);
    Settle();
    EXPECT_TRUE(SamplePlay::Holds("qe_level", "quest.scene_id == 'hall' and quest.misses == 0"));
    EXPECT_EQ(Log().find("[lua][3]"), std::string::npos) << Log();
}

TEST_F(PlaythroughTest, FromTheMenuThroughTheLevelToItsSaveAndBack)
{
    StartToTheMenu();
    const std::string guid =
        bw::misc::WideToUtf8(game::CProfileManager::Instance()->GetCurrentProfile()->GetGUID());
    const bw::gui::BaseWindowPtr desktop = m_Play.App().GetMainWindow();
    ASSERT_TRUE(desktop);
    EXPECT_GT(m_Play.Brightness({512, 300}, 8), 0) << "the menu's backdrop";
    EXPECT_EQ(m_Play.Brightness(bwtest::kDonut, 8), 0) << "no scene behind the menu";

    // "play": the menu shrinks out and the level plays in the desktop's
    // child window: its background, the bar and its count, the scene, the
    // inventory, the six lines of the list with their strike-throughs, the
    // widget of the hint and the widget that steps the ambient sounds.
    Press(bwtest::kMenuPlay);
    EXPECT_TRUE(SamplePlay::Holds("qe_level", "quest.scene_id == 'hall' and quest.to_find == 6"));
    EXPECT_EQ(m_Play.App().GetMainWindow(), desktop);
    const bw::gui::BaseWindowPtr level = desktop->GetChildWindow();
    ASSERT_TRUE(level);
    EXPECT_EQ(level->GetWidgets().size(), 19u);
    EXPECT_TRUE(SamplePlay::Holds("main",
                                  "game.g_ProfileManager.Instance().GetCurrentProfile().GetLevelState() == "
                                  "game.CProfile.LevelStateTypeInGame"));
    Settle();
    EXPECT_GT(m_Play.Brightness(bwtest::kDonut, 8), 0) << "the hall";
    EXPECT_EQ(Saves("saves.xml"), SavedProfile(guid, "", -1, 0, 0, "")) << "nothing saved while playing";

    FindEverything();
    EXPECT_TRUE(SamplePlay::Holds("main", "level_result.found == 6 and level_result.misses == 0 and "
                                          "level_result.saved == true"));
    // The level is finished in the profile as saved.
    EXPECT_EQ(Saves("saves.xml"),
              SavedProfile(guid, "sample_level", 0, 2, 6, "<step id=\"sample_level\" type=\"level\" />\n"));
    ExpectCompanionMatches();

    // The level's window says so over the six finds, with the high-score
    // table: the player's 600 points in its first row, highlighted; its
    // "menu" leads back to the menu.
    EXPECT_TRUE(TopWindowIs("level_done"));
    EXPECT_TRUE(SamplePlay::Holds("main", "level_result.position == 1"));
    EXPECT_TRUE(SamplePlay::Holds("main", "game.g_RecordTable.Instance().GetRecords().Get().Score == 600 and "
                                          "game.g_RecordTable.Instance().GetRecords().Get().Name.c_str() == "
                                          "'Player'"));
    EXPECT_GT(PixelsOf(kPlayersRow, 344, 264, 336, 24), 40) << "the player's row";
    EXPECT_EQ(PixelsOf(kPlayersRow, 344, 288, 336, 216), 0) << "the rows below";
    EXPECT_TRUE(SamplePlay::Holds(
        "main", "__cast(bw.core.g_Application.GetTopWindow().GetWidget('score', true).get(), "
                "'bw.gui.CLabelWidget').GetText().c_str() == '6 found, 0 missed'"));
    EXPECT_GT(m_Play.Brightness({512, 300}, 8), 0) << "the window's backdrop";
    for (int cell = 0; cell < 6; ++cell)
        EXPECT_GT(m_Play.Brightness(bwtest::InventoryCell(cell), 24), 0) << cell;
    Press(bwtest::kDoneMenu);
    Settle();
    EXPECT_TRUE(TopWindowIs("main_menu"));
    EXPECT_EQ(m_Play.App().GetMainWindow(), desktop);
    EXPECT_NE(desktop->GetChildWindow(), level) << "the level's window is gone";
    for (int cell = 0; cell < 6; ++cell)
        EXPECT_EQ(m_Play.Brightness(bwtest::InventoryCell(cell), 24), 0) << cell;
    EXPECT_GT(m_Play.Brightness({512, 300}, 8), 0) << "the menu's backdrop";

    // The level plays again from its start.
    Press(bwtest::kMenuPlay);
    Settle();
    EXPECT_TRUE(SamplePlay::Holds("qe_level", "quest.scene_id == 'hall' and quest.found_count == 0 and "
                                              "quest.box.EnumObjects() == 0"));
    EXPECT_GT(m_Play.Brightness(bwtest::kDonut, 8), 0) << "the donut is back";
    EXPECT_EQ(Log().find("[lua][3]"), std::string::npos) << Log();
    for (const auto& box : m_Boxes.Boxes())
        ADD_FAILURE() << box.caption << ": " << box.text;
}
