// The sample game played through in this process, on a clock the test
// drives: a first start makes the player's profile; the menu fills the
// screen; "play" hides it and the level plays in the desktop's window;
// Escape or the bar's "pause" pauses it, and the pause window leads to the
// options and to the main menu; the level's end is recorded in the profile
// with its score, times and clicks and saved; its window, over the scene
// dimmed, leads back to the menu, which tells the finished level and its
// best score, also after the game starts again, and the level can be played
// again.
#include "core/crc.h"
#include "core/messagebox.h"
#include "core/textconvert.h"
#include "game/app.h"
#include "game/profiles.h"
#include "gui/basewindow.h"
#include "platform/win32/winmessages.h"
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
    std::string Guid() const
    {
        return bw::misc::WideToUtf8(game::CProfileManager::Instance()->GetCurrentProfile()->GetGUID());
    }
    // The text of the top window's label or button.
    static bool Shows(const char* id, const std::string& text)
    {
        return SamplePlay::Holds(
            "main",
            std::string("(function()\n"
                        "local w = bw.core.g_Application.GetTopWindow().GetWidget('") +
                id +
                "', true).get()\n"
                "local shown = __cast(w, 'bw.gui.CLabelWidget') or __cast(w, 'bw.gui.CButtonWidget')\n"
                "return shown.GetText().c_str() == '" +
                text + "'\nend)()");
    }
    void PressEscape()
    {
        m_Play.PressKey(VK_ESCAPE);
        m_Play.FrameAt(m_Play.time + 16);
    }
    // Frames 16 ms apart until the time, the last read back.
    void PlayUntil(int at)
    {
        while (m_Play.time + 16 < at)
            m_Play.DrawAt(m_Play.time + 16);
        m_Play.FrameAt(at);
    }
    // Finds three objects, opens the lock and solves it; the chest is taken,
    // then the garden's two: with misses clicks on nothing before.
    void FindEverythingMissing(int misses)
    {
        for (int miss = 0; miss < misses; ++miss)
            Press(bwtest::kNothing);
        FindEverything();
    }
    void ExpectNothingReported()
    {
        EXPECT_EQ(Log().find("[lua][3]"), std::string::npos) << Log();
        for (const auto& box : m_Boxes.Boxes())
            ADD_FAILURE() << box.caption << ": " << box.text;
    }

    bw::diag::message::CMessageBoxRecorder m_Boxes;
};

// "saves.xml" with the one profile "Player" as the level leaves it.
struct SavedPlayer
{
    explicit SavedPlayer(const std::string& g) : guid(g) {}

    std::string guid;
    // The game the profile plays, named by the profile's GUID at its first play.
    std::string gameGuid;
    const char* step = "";
    int stepType = -1, levelState = 0, points = 0;
    // The level's best score ("var") and finish ("step") elements.
    std::string elements;
    int rightClicks = 0, found = 0, gameTime = 0, hogTime = 0;
    const char* easy = "<easy />\n";

    std::string Xml() const
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<Profiles current_profile_name=\"Player\" >\n"
               "<profile name=\"Player\" guid=\"" +
               guid + "\" save_game_CRC=\"-1\" game_guid=\"" + gameGuid + "\" step=\"" + step +
               "\" points_count=\"" + std::to_string(points) +
               "\" hints_count=\"0\" thermometer_points=\"0\" alpha_thermometer_points=\"0\" step_type=\"" +
               std::to_string(stepType) + "\" level_state=\"" + std::to_string(levelState) +
               "\" hints_use_count=\"0\" hints_use_flag=\"0\" >\n" + elements + "<ach_stats right_clicks=\"" +
               std::to_string(rightClicks) + "\" hog_objects=\"" + std::to_string(found) + "\" game_time=\"" +
               std::to_string(gameTime) + "\" hog_time=\"" + std::to_string(hogTime) + "\" >\n" + easy +
               "<hard />\n"
               "</ach_stats>\n"
               "</profile>\n"
               "</Profiles>\n";
    }
};

// The level left before its end, after the seconds played.
SavedPlayer Begun(const std::string& guid, int gameTime, int hogTime)
{
    SavedPlayer player(guid);
    player.gameGuid = guid;
    player.step = "sample_level";
    player.stepType = 0;
    player.levelState = 1;
    player.gameTime = gameTime;
    player.hogTime = hogTime;
    return player;
}

// The level finished (at the normal difficulty: an easy one) with the best
// score, the right clicks, finds and seconds of every play.
SavedPlayer Finished(const std::string& guid, int best, int rightClicks, int found, int gameTime, int hogTime)
{
    SavedPlayer player = Begun(guid, gameTime, hogTime);
    player.levelState = 2;
    player.points = best;
    player.elements = "<var name=\"best_sample_level\" value=\"" + std::to_string(best) +
                      "\" />\n<step id=\"sample_level\" type=\"level\" />\n";
    player.rightClicks = rightClicks;
    player.found = found;
    player.easy = "<easy >\n<level id=\"sample_level\" />\n</easy>\n";
    return player;
}
} // namespace

TEST_F(PlaythroughTest, AFirstStartMakesThePlayersProfileAndSavesIt)
{
    StartToTheMenu();
    game::CProfileManager* profiles = game::CProfileManager::Instance();
    ASSERT_EQ(profiles->EnumProfiles(), 1u);
    ASSERT_NE(profiles->GetCurrentProfile(), nullptr);
    EXPECT_EQ(profiles->GetCurrentProfile()->GetName(), L"Player");
    EXPECT_EQ(Saves("saves.xml"), SavedPlayer(Guid()).Xml());
    ExpectCompanionMatches();
    EXPECT_EQ(Log().find("[lua][3]"), std::string::npos) << Log();
}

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

// The menu's picture covers the whole screen: the board in the middle, the
// hall dimmed around it; each button's marks lie at its ends, its caption
// between them.
TEST_F(PlaythroughTest, TheMenuFillsTheScreenWithItsButtonsMarksBesideTheirCaptions)
{
    StartToTheMenu();
    // A button shows its over look from its start until the pointer moves.
    m_Play.Move({100, 700});
    m_Play.FrameAt(m_Play.time + 16, "menu");
    for (Spot corner : {Spot{8, 8}, Spot{1016, 8}, Spot{8, 760}, Spot{1016, 760}})
        EXPECT_GT(m_Play.Brightness(corner, 8), 0) << corner.x << ", " << corner.y;
    EXPECT_TRUE(Shows("title", "Sample game"));
    EXPECT_TRUE(Shows("play", "Play"));
    EXPECT_TRUE(Shows("level_state", "The sample level: not played yet"));
    EXPECT_TRUE(Shows("best_score", ""));
    // The marks are red, the captions white; a button is 224 x 48.
    const auto reddish = [&](int x, int y, int width, int height)
    {
        int count = 0;
        for (int j = y; j < y + height; ++j)
            for (int i = x; i < x + width; ++i)
            {
                const bwtest::Rgb p = m_Play.Colour(i, j);
                count += p.r > 180 && p.g < 110 && p.b < 90;
            }
        return count;
    };
    const auto white = [&](int x, int y, int width, int height)
    {
        int count = 0;
        for (int j = y; j < y + height; ++j)
            for (int i = x; i < x + width; ++i)
                count += m_Play.Pixel(i, j) == 0xFFFFFF;
        return count;
    };
    for (Spot button : {bwtest::kMenuPlay, bwtest::kMenuOptions, bwtest::kMenuExit})
    {
        const int left = button.x - 112, top = button.y - 24;
        EXPECT_GT(reddish(left, top, 40, 48), 40) << "the left mark of " << button.y;
        EXPECT_GT(reddish(left + 184, top, 40, 48), 40) << "the right mark of " << button.y;
        EXPECT_EQ(white(left, top, 40, 48) + white(left + 184, top, 40, 48), 0) << button.y;
        EXPECT_GT(white(left + 40, top, 144, 48), 20) << "the caption of " << button.y;
        EXPECT_EQ(reddish(left + 40, top, 144, 48), 0) << "nothing red under the caption of " << button.y;
    }
    ExpectNothingReported();
}

TEST_F(PlaythroughTest, FromTheMenuThroughTheLevelToItsSaveAndBack)
{
    StartToTheMenu();
    const std::string guid = Guid();
    const bw::gui::BaseWindowPtr desktop = m_Play.App().GetMainWindow();
    ASSERT_TRUE(desktop);
    const int menuAtDonut = m_Play.Brightness(bwtest::kDonut, 8);

    // "play": the menu shrinks out and the level plays in the desktop's
    // child window: its background, the bar, its count and "pause", the
    // scene, the inventory, the six lines of the list with their
    // strike-throughs, the widget of the hint and the widget that steps the
    // ambient sounds.
    Press(bwtest::kMenuPlay);
    EXPECT_TRUE(SamplePlay::Holds("qe_level", "quest.scene_id == 'hall' and quest.to_find == 6"));
    EXPECT_EQ(m_Play.App().GetMainWindow(), desktop);
    const bw::gui::BaseWindowPtr level = desktop->GetChildWindow();
    ASSERT_TRUE(level);
    EXPECT_EQ(level->GetWidgets().size(), 20u);
    EXPECT_TRUE(SamplePlay::Holds("main",
                                  "game.g_ProfileManager.Instance().GetCurrentProfile().GetLevelState() == "
                                  "game.CProfile.LevelStateTypeInGame"));
    Settle();
    const int hallAtDonut = m_Play.Brightness(bwtest::kDonut, 8);
    EXPECT_GT(hallAtDonut, menuAtDonut) << "the hall, not dimmed as behind the menu";
    const int hallAtNothing = m_Play.Brightness(bwtest::kNothing, 8);
    EXPECT_EQ(Saves("saves.xml"), SavedPlayer(guid).Xml()) << "nothing saved while playing";

    // Three misses, then every find: 540 points.
    FindEverythingMissing(3);
    EXPECT_TRUE(SamplePlay::Holds("main", "level_result.found == 6 and level_result.misses == 3 and "
                                          "level_result.right_clicks == 8 and level_result.score == 540 and "
                                          "level_result.saved == true"));
    // The level is finished in the profile as saved: its best score and the
    // points, the eight clicks that did something (the lock's dials are no
    // clicks in a scene), the six finds, the level easy (at the normal
    // difficulty) and the times: the play took 3.5 s, 0.9 s of them in the
    // lock's window, so 3 s in the level, 2 s in its scenes.
    EXPECT_EQ(Saves("saves.xml"), Finished(guid, 540, 8, 6, 3, 2).Xml());
    ExpectCompanionMatches();

    // The level's window says so over the scene, dimmed: the six finds, the
    // high-score table with the player's 540 points in its first row,
    // highlighted; its "menu" leads back to the menu.
    m_Play.FrameAt(m_Play.time + 16, "level_done");
    EXPECT_TRUE(TopWindowIs("level_done"));
    EXPECT_TRUE(SamplePlay::Holds("main", "level_result.position == 1"));
    EXPECT_TRUE(SamplePlay::Holds("main", "game.g_RecordTable.Instance().GetRecords().Get().Score == 540 and "
                                          "game.g_RecordTable.Instance().GetRecords().Get().Name.c_str() == "
                                          "'Player'"));
    EXPECT_GT(PixelsOf(kPlayersRow, 344, 264, 336, 24), 40) << "the player's row";
    EXPECT_EQ(PixelsOf(kPlayersRow, 344, 288, 336, 216), 0) << "the rows below";
    EXPECT_TRUE(Shows("score", "6 found, 3 missed"));
    EXPECT_GT(m_Play.Brightness({512, 300}, 8), 0) << "the window's backdrop";
    const int dimmed = m_Play.Brightness(bwtest::kNothing, 8);
    EXPECT_GT(dimmed, 0) << "the scene is there";
    EXPECT_LT(dimmed, hallAtNothing * 3 / 4) << "dimmed";
    for (int cell = 0; cell < 6; ++cell)
        EXPECT_GT(m_Play.Brightness(bwtest::InventoryCell(cell), 24), 0) << cell;
    Press(bwtest::kDoneMenu);
    Settle();
    EXPECT_TRUE(TopWindowIs("main_menu"));
    EXPECT_EQ(m_Play.App().GetMainWindow(), desktop);
    EXPECT_NE(desktop->GetChildWindow(), level) << "the level's window is gone";
    EXPECT_EQ(m_Play.Brightness(bwtest::kDonut, 8), menuAtDonut) << "the menu's picture";

    // The menu tells the finished level and its best score; "play" plays it
    // again from its start.
    m_Play.FrameAt(m_Play.time + 16, "menu_after_the_level");
    EXPECT_TRUE(Shows("level_state", "The sample level: finished"));
    EXPECT_TRUE(Shows("best_score", "Best score: 540"));
    EXPECT_TRUE(Shows("play", "Play again"));
    Press(bwtest::kMenuPlay);
    Settle();
    EXPECT_TRUE(SamplePlay::Holds("qe_level", "quest.scene_id == 'hall' and quest.found_count == 0 and "
                                              "quest.box.EnumObjects() == 0"));
    EXPECT_EQ(m_Play.Brightness(bwtest::kDonut, 8), hallAtDonut) << "the donut is back";
    ExpectNothingReported();
}

// Escape pauses the level and closes the pause window again, as does its
// "back to the level"; the bar's "pause" opens it too. While it is open the
// scene is dimmed and takes no clicks, and the play's clock stands still;
// the options open over it and close back to it; its "main menu" leaves the
// level, and the profile keeps what was played: the level begun, the times.
TEST_F(PlaythroughTest, EscapePausesTheLevelWhoseMainMenuLeavesItWithItsProgressSaved)
{
    StartToTheMenu();
    const std::string guid = Guid();
    Press(bwtest::kMenuPlay);
    Settle();
    const int hall = m_Play.Brightness(bwtest::kNothing, 8);
    PlayUntil(m_Play.time + 2500);

    PressEscape();
    Settle();
    m_Play.FrameAt(m_Play.time + 16, "pause");
    EXPECT_TRUE(TopWindowIs("pause"));
    EXPECT_TRUE(Shows("resume", "Back to the level"));
    EXPECT_LT(m_Play.Brightness(bwtest::kNothing, 8), hall * 3 / 4) << "dimmed";
    // Ten seconds paused (one frame) count for nothing; a click on the donut
    // finds nothing.
    m_Play.FrameAt(m_Play.time + 10000);
    Press(bwtest::kDonut);
    EXPECT_TRUE(SamplePlay::Holds("qe_level", "quest.found_count == 0 and quest.misses == 0"));
    PressEscape();
    Settle();
    EXPECT_TRUE(TopWindowIs("level"));
    EXPECT_EQ(m_Play.Brightness(bwtest::kNothing, 8), hall) << "no longer dimmed";

    Press(bwtest::kLevelPause);
    Settle();
    EXPECT_TRUE(TopWindowIs("pause"));
    Press(bwtest::kPauseResume);
    Settle();
    EXPECT_TRUE(TopWindowIs("level"));
    Press(bwtest::kDonut);
    EXPECT_TRUE(SamplePlay::Holds("qe_level", "quest.found_count == 1"));

    // The options over the pause window, in the middle of the screen;
    // Escape is theirs while they are open; "back" returns to the pause.
    Press(bwtest::kLevelPause);
    Settle();
    Press(bwtest::kPauseOptions);
    PlayUntil(m_Play.time + 1300);
    EXPECT_TRUE(TopWindowIs("options"));
    EXPECT_TRUE(SamplePlay::Holds("main",
                                  "bw.core.g_Application.GetTopWindow().GetOffset().X == 384 - 352 and "
                                  "bw.core.g_Application.GetTopWindow().GetOffset().Y == 288 - 248"));
    PressEscape();
    EXPECT_TRUE(TopWindowIs("options"));
    Press(bwtest::kOptionsBack);
    m_Play.FrameAt(m_Play.time + 500);
    EXPECT_TRUE(TopWindowIs("pause"));
    EXPECT_EQ(Saves("saves.xml"), SavedPlayer(guid).Xml()) << "nothing saved while playing";

    // "main menu": the level is left, begun; the play's 3.5 s count as 3,
    // the pauses' 13 s count for nothing.
    Press(bwtest::kPauseMenu);
    Settle();
    EXPECT_TRUE(TopWindowIs("main_menu"));
    EXPECT_EQ(Saves("saves.xml"), Begun(guid, 3, 3).Xml());
    ExpectCompanionMatches();
    EXPECT_TRUE(Shows("level_state", "The sample level: begun, not finished"));
    EXPECT_TRUE(Shows("best_score", ""));
    EXPECT_TRUE(Shows("play", "Play"));
    EXPECT_TRUE(SamplePlay::Holds("main", "sample.play == nil"));
    ExpectNothingReported();
}

// The finished level and its best score are the profile's: after the game
// closes and starts again, the menu tells them; a lower score later leaves
// the best score and the points as they were, and adds the play's finds,
// clicks and times, the lock's time to the level's only.
TEST_F(PlaythroughTest, TheMenuTellsTheFinishedLevelAndItsBestScoreAfterTheGameStartsAgain)
{
    StartToTheMenu();
    const std::string guid = Guid();
    Press(bwtest::kMenuPlay);
    Settle();
    FindEverythingMissing(3);
    Press(bwtest::kDoneMenu);
    Settle();
    const std::string saved = Saves("saves.xml");
    Press(bwtest::kMenuExit);
    EXPECT_TRUE(SamplePlay::Holds("main", "sample.closed == true"));
    m_Play.Finish(false);
    EXPECT_EQ(Saves("saves.xml"), saved) << "closing the game from the menu saves nothing more";

    StartToTheMenu();
    EXPECT_EQ(Guid(), guid);
    m_Play.FrameAt(m_Play.time + 16, "menu_after_a_restart");
    EXPECT_TRUE(Shows("player", "Player: Player"));
    EXPECT_TRUE(Shows("level_state", "The sample level: finished"));
    EXPECT_TRUE(Shows("best_score", "Best score: 540"));
    EXPECT_TRUE(Shows("play", "Play again"));

    Press(bwtest::kMenuPlay);
    Settle();
    for (int miss = 0; miss < 6; ++miss)
        Press(bwtest::kNothing);
    // Each turn of the lock's dials waits a second more.
    FindEverything(
        [this]
        {
            Settle();
            if (TopWindowIs("chest_lock"))
                PlayUntil(m_Play.time + 1000);
        });
    EXPECT_TRUE(SamplePlay::Holds("main", "level_result.score == 480 and level_result.saved == true"));
    // This play took 6.6 s, 3.9 s of them in the lock's window.
    EXPECT_EQ(Saves("saves.xml"), Finished(guid, 540, 16, 12, 3 + 6, 2 + 2).Xml());
    Press(bwtest::kDoneMenu);
    Settle();
    EXPECT_TRUE(Shows("best_score", "Best score: 540"));
    ExpectNothingReported();
}

// A level played when the game closes is left as by its pause window.
TEST_F(PlaythroughTest, ClosingTheGameInALevelKeepsWhatWasPlayed)
{
    StartToTheMenu();
    const std::string guid = Guid();
    Press(bwtest::kMenuPlay);
    Settle();
    PlayUntil(m_Play.time + 2100);
    m_Play.Finish(true);
    EXPECT_EQ(Saves("saves.xml"), Begun(guid, 2, 2).Xml());
}
