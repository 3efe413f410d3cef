// The game's program under the leak checker: started on the sample, it plays
// the options, the level to its end and back to the menu, then quits from
// the menu; at its exit nothing it allocated may be left unfreed. The input
// is a recording played back from the moment the menu first opens, its
// clicks far enough apart for a program that runs on the wall clock under
// the sanitizers.
#include "core/replay.h"
#include "core/textconvert.h"
#include "gui/basewidget.h"
#include "tests/game/gamefolder.h"
#include "tests/game/sampleplay.h"
#include "tests/game/samplespots.h"
#include "tests/support/secondprocess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
using bwtest::Spot;

// A click and its time after the menu opened, in ms. A window takes input
// once its show effect (250 ms) has run; the lock's dials turn once its
// window is up.
struct Click
{
    int time;
    Spot spot;
};
const Click kPlay[] = {
    {1000, bwtest::kMenuOptions},  {2000, bwtest::OptionsSlider(0, 0.5)},
    {2500, bwtest::kOptionsBack},  {3500, bwtest::kMenuPlay},
    {5000, bwtest::kDonut},        {5500, bwtest::kBlueGem},
    {6000, bwtest::kPinkGem},      {6500, bwtest::kChest},
    {7500, bwtest::kLockDials[0]}, {8000, bwtest::kLockDials[1]},
    {8500, bwtest::kLockDials[2]}, {9500, bwtest::kChest},
    {10000, bwtest::kToGarden},    {11000, bwtest::kYellowGem},
    {11500, bwtest::kBall},        {13000, bwtest::kDoneMenu},
    {14500, bwtest::kMenuExit},
};

// The clicks as the game records them: a move, a press and a release each.
void WriteRecording(const std::string& path)
{
    int now = 0;
    bw::replay::CRecord record;
    record.SetAppTime([&now] { return now; });
    record.Start();
    for (const Click& click : kPlay)
    {
        now = click.time;
        const bw::misc::Vector<int> point(click.spot.x, click.spot.y);
        record.AddMouseEvent(bw::replay::ReplayMouseMove, point, 0, 0);
        record.AddMouseEvent(bw::replay::ReplayMouseDown, point, bw::gui::CBaseWidget::LeftButton, 0);
        record.AddMouseEvent(bw::replay::ReplayMouseUp, point, bw::gui::CBaseWidget::LeftButton, 0);
    }
    ASSERT_TRUE(record.SaveEvents(bw::misc::Utf8ToWide(path)));
}

// The sample's main script, and after it: the recording plays back once the
// main menu first opens.
const char* const kPlayBack = "\n"
                              "local OpenMenu = OpenMainMenu\n"
                              "function OpenMainMenu()\n"
                              "    local menu = OpenMenu()\n"
                              "    if not leak_test_played then\n"
                              "        leak_test_played = true\n"
                              "        local playback = bw.replay.g_Playback.Instance()\n"
                              "        playback.LoadEvents('play.rec')\n"
                              "        playback.Start()\n"
                              "    end\n"
                              "    return menu\n"
                              "end\n";

// The sanitizer's reports of the run, one file each.
std::string Reports(const std::string& folder)
{
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("sanitizer.", 0) == 0)
            text += bwtest::ReadFile(entry.path().string());
    return text;
}

TEST(GameLeakTest, APlayedGameLeavesNothingUnfreedAtItsExit)
{
    bwtest::GameFolder folder;
    // No logos: the game starts once it has loaded.
    std::filesystem::remove(folder.Game("branch/logo1.jpg"));
    std::filesystem::remove(folder.Game("branch/logo2.jpg"));
    WriteRecording(folder.Game("play.rec"));
    const std::string main = bwtest::ReadFile(folder.Game("scripts/main.lua"));
    ASSERT_FALSE(main.empty());
    bwtest::WriteFile(folder.Game("scripts/main.lua"), main + kPlayBack);

    bwtest::SpawnOptions options;
    options.folder = folder.Game("");
    options.errors = folder.Path("stderr.txt");
    // Leak detection on, the reports into files of their own; the
    // suppressions of the drivers come from the runner's environment.
    options.environment["ASAN_OPTIONS"] =
        "detect_leaks=1:abort_on_error=1:log_path=" + folder.Path("sanitizer");
    const pid_t game = bwtest::Spawn(BW_GAME_BINARY, {BW_GAME_BINARY}, options);
    ASSERT_GT(game, 0);
    const int code = bwtest::WaitForExit(game, 120);
    const std::string reports = Reports(folder.Path(""));
    EXPECT_TRUE(reports.empty()) << reports;
    EXPECT_EQ(code, 0) << bwtest::ReadFile(folder.Path("stderr.txt"));

    // It played: the options kept the music at half, the level ended with
    // its six finds saved, and the game quit from the menu in order.
    const std::string saves = bwtest::SavesFolder(folder);
    EXPECT_NE(bwtest::ReadFile(saves + "/options.xml").find("<option id=\"music_volume\" value=\"50\" />"),
              std::string::npos)
        << bwtest::ReadFile(saves + "/options.xml");
    const std::string profiles = bwtest::ReadFile(saves + "/saves.xml");
    EXPECT_NE(profiles.find("level_state=\"2\""), std::string::npos) << profiles;
    EXPECT_NE(profiles.find("hog_objects=\"6\""), std::string::npos) << profiles;
    const std::string log = folder.Log();
    EXPECT_EQ(log.find("[lua][3]"), std::string::npos) << log;
    EXPECT_NE(log.find("[app][1]: app destroyed\n"), std::string::npos) << log;
}
} // namespace
