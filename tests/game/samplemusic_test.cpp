// The sample's music and ambient sounds as a player hears them, in this
// process on the game's clock: the menu's theme fades in, cross-fades to the
// level's theme when the level starts and back when the player returns; the
// garden has its ambient loop, the hall none.
#include "game/ambient.h"
#include "game/music.h"
#include "game/options.h"
#include "tests/game/sampleaudio.h"

#include <gtest/gtest.h>

namespace
{
using bwtest::MeasureThemes;
using bwtest::ThemeLevels;

class SampleMusicTest : public bwtest::SampleAudioTest
{
protected:
    // The themes' levels, kept in the test's record.
    static ThemeLevels Heard(const soundtest::WaveData& wave, const std::string& when)
    {
        const ThemeLevels levels = MeasureThemes(wave);
        RecordProperty(when, std::to_string(levels.menu) + " / " + std::to_string(levels.level));
        return levels;
    }
    // The level played to its end, the sounds of the finds and of the done
    // window over.
    void FinishTheLevel()
    {
        FindEverything([this] { Play(300); });
        Play(1500);
        ASSERT_TRUE(TopWindowIs("level_done"));
    }
};

TEST_F(SampleMusicTest, TheMenusThemeCrossFadesToTheLevelsAndBack)
{
    StartToTheMenu();
    Play(2000);
    const ThemeLevels menu = Heard(Listen(1000), "menu");
    EXPECT_GT(menu.menu, 0.05) << "the menu's theme plays";
    EXPECT_LT(menu.level, menu.menu / 5);

    // "play": two seconds of cross-fade, heard quarter by quarter: each
    // theme leads at its end of it, and both are heard in its middle.
    Press(bwtest::kMenuPlay);
    ThemeLevels quarters[4];
    for (int quarter = 0; quarter < 4; ++quarter)
        quarters[quarter] = Heard(Listen(500), "quarter " + std::to_string(quarter + 1));
    Play(100);
    const ThemeLevels level = Heard(Listen(1000), "level");
    EXPECT_GT(level.level, 0.03) << "the level's theme plays";
    EXPECT_LT(level.menu, level.level / 5);
    EXPECT_GT(quarters[0].menu, 2 * quarters[0].level);
    EXPECT_GT(quarters[3].level, 2 * quarters[3].menu);
    EXPECT_GT(quarters[0].menu, 2 * quarters[3].menu) << "the menu's theme fades out";
    EXPECT_GT(quarters[3].level, 2 * quarters[0].level) << "the level's theme fades in";
    EXPECT_GT(quarters[1].level, 2 * menu.level) << "the level's theme is heard early";
    EXPECT_GT(quarters[2].menu, 2 * level.menu) << "the menu's theme is heard late";
    EXPECT_EQ(game::CTrackManager::Instance()->GetActiveGroup(), 1);

    // Back to the menu: the level's theme fades out as the menu's comes in
    // (the menu's chime rings over the first second).
    FinishTheLevel();
    Press(bwtest::kDoneMenu);
    const ThemeLevels leaving = Heard(Listen(1000), "leaving");
    Play(1100);
    const ThemeLevels back = Heard(Listen(1000), "back");
    EXPECT_GT(leaving.level, 2 * back.level) << "the level's theme fades, not cut";
    EXPECT_GT(back.menu, 0.05);
    EXPECT_LT(back.level, back.menu / 5);
    EXPECT_EQ(game::CTrackManager::Instance()->GetActiveGroup(), 0);
    EXPECT_EQ(Log().find("[lua][3]"), std::string::npos) << Log();
}

// The music silenced through the options, the ambient sounds are heard alone.
TEST_F(SampleMusicTest, TheGardenHasItsAmbientLoopAndTheHallNone)
{
    StartToTheMenu();
    game::CGameOptions* options = game::CGameOptions::Instance();
    options->SetMusicVolume(0);
    options->ApplyMusicChanges();
    Press(bwtest::kMenuPlay);
    Play(700);
    const double hall = bwtest::Loudness(Listen(1000));
    EXPECT_LT(hall, 20) << "the hall is quiet";

    // The garden's loop plays past its eight seconds without a gap.
    Press(bwtest::kToGarden);
    const soundtest::WaveData garden = Listen(10000);
    const size_t step = soundtest::FramesIn(100);
    double quietest = 1e9;
    for (size_t at = 0; at + step <= garden.Frames(); at += step)
        quietest = std::min(quietest, bwtest::Loudness(garden, at, at + step));
    EXPECT_GT(quietest, 10 * std::max(hall, 1.0)) << "every tenth of a second of the garden is heard";
    game::CBackgroundSounds* ambient = game::CBackgroundSounds::Instance();
    ASSERT_EQ(ambient->GetCount(), 1);
    EXPECT_STREQ(ambient->GetSound(0).c_str(), "ambient_garden");
    EXPECT_FALSE(ambient->IsSilent(0));

    // Back in the hall it is quiet again.
    Press(bwtest::kToHall);
    Play(300);
    EXPECT_LT(bwtest::Loudness(Listen(1000)), 20);
    EXPECT_TRUE(ambient->IsSilent(0));
    EXPECT_EQ(Log().find("[game][2]"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("[lua][3]"), std::string::npos) << Log();
}
} // namespace
