// "record" and "playback" from the command line (debug level 2): a session
// recorded from the start through the logos to the hand-over plays back to
// the same frames, and so does a playthrough from the menu through the
// options and the level to its save and back to the menu, which also leaves
// the same "options.xml" and "saves.xml".
// Each run is a process of its own (this test binary started on a child
// action in the game's folder), on a clock the run drives; the input of the
// recording comes through the window procedure. Chosen frames are read back
// and compared.
#include "core/crc.h"
#include "core/textconvert.h"
#include "game/app.h"
#include "game/profiles.h"
#include "tests/game/gamefolder.h"
#include "tests/game/sampleplay.h"
#include "tests/support/secondprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace
{
const int kFrameTime = 16;
const int kFrames = 400;
// Frames whose logo area is compared, all at a logo's full light: the first
// logo, then (after the first click) the second one.
const int kComparedFrames[] = {75, 163, 188, 250};
// The recording's clicks come in before these frames.
const int kClickFrames[] = {94, 312};

// The checksum of the logo area of the frame read back; 0 without one.
uint32_t LogoAreaChecksum(const bwtest::SamplePlay& play)
{
    const std::vector<uint32_t>& pixels = play.Pixels();
    const unsigned w = play.Width(), h = play.Height();
    if (w < 712 || h < 484)
        return 0;
    std::vector<uint32_t> area;
    for (unsigned y = 284; y < 484; ++y)
        area.insert(area.end(), pixels.begin() + y * w + 312, pixels.begin() + y * w + 712);
    return bw::misc::Crc32(area.data(), area.size() * sizeof(uint32_t));
}

// One run of the logos: its chosen frames' checksums and the frame at which
// the game started, written to the result file.
int RunLogos(const std::string& mode, const std::string& results)
{
    bwtest::SamplePlay play;
    if (!play.Start({"bwgame", mode, "session.rec"}))
        return 2;
    std::ofstream out(results);
    out << "state " << play.App().GetState() << "\n";
    int started = -1;
    for (int frame = 0; frame < kFrames; ++frame)
    {
        for (int click : kClickFrames)
            if (mode == "record" && frame == click)
                play.PressAndRelease({200, 200}); // between frames: the time of the last one
        play.DrawAt(frame * kFrameTime);
        for (int compared : kComparedFrames)
            if (frame == compared)
            {
                play.ReadFrame();
                out << "frame " << frame << " " << LogoAreaChecksum(play) << "\n";
            }
        if (started < 0 && play.LoadingWindow().IsGameStarted())
            started = frame;
    }
    out << "started " << started << "\n";
    out.close();
    play.Finish(true);
    return 0;
}

// The session and the mode in a process of its own, in the game's folder;
// its exit code. The results file is named relative to the test folder.
int RunInChild(const bwtest::GameFolder& folder, const char* session, const std::string& mode,
               const std::string& results)
{
    bwtest::SpawnOptions options;
    options.folder = folder.Game("");
    return bwtest::RunChild("replay-session", {session, mode, folder.Path(results)}, options, 120);
}

// Each line's last word under the words before it.
std::map<std::string, std::string> Results(const std::string& path)
{
    std::map<std::string, std::string> results;
    std::istringstream in(bwtest::ReadFile(path));
    for (std::string line; std::getline(in, line);)
    {
        const size_t space = line.rfind(' ');
        if (space != std::string::npos)
            results[line.substr(0, space)] = line.substr(space + 1);
    }
    return results;
}

TEST(GameReplayTest, ARecordedStartPlaysBackToTheSameFrames)
{
    bwtest::GameFolder folder;
    bwtest::WriteFile(
        folder.Game("game.xml"),
        "<?xml version=\"1.0\"?>\n<settings company=\"BWEngine\" product=\"Sample Game\" debug=\"2\"/>\n");
    ASSERT_EQ(RunInChild(folder, "logos", "record", "recorded.txt"), 0);
    const std::string log = folder.Log();
    EXPECT_NE(log.find("[app][1]: recorded 4 events to \"session.rec\"\n"), std::string::npos) << log;
    ASSERT_EQ(RunInChild(folder, "logos", "playback", "played.txt"), 0);
    EXPECT_NE(folder.Log().find("[app][1]: playing back \"session.rec\" (4 events)\n"), std::string::npos)
        << folder.Log();

    const std::map<std::string, std::string> recorded = Results(folder.Path("recorded.txt"));
    const std::map<std::string, std::string> played = Results(folder.Path("played.txt"));
    EXPECT_EQ(recorded.at("state"), "1");
    EXPECT_EQ(played.at("state"), "2");
    for (int frame : kComparedFrames)
    {
        const std::string key = "frame " + std::to_string(frame);
        EXPECT_NE(recorded.at(key), "0") << key;
        EXPECT_EQ(recorded.at(key), played.at(key)) << key;
    }
    // The first click showed the second logo: the frames before and after it differ.
    EXPECT_NE(recorded.at("frame 75"), recorded.at("frame 163"));
    // The second ended the logos; in replay mode the game starts right after loading.
    EXPECT_EQ(recorded.at("started"), "312");
    EXPECT_EQ(played.at("started"), "312");
}

// The playthrough: each click (a move, a press, a release) comes in before
// its frame. Two skip the logos (in replay mode the game starts right after
// loading); the options drop in, the music goes to half, the sound to three
// quarters, the custom cursors off, and "back" keeps them; then "play", the
// clicks that find every object (the chest's first opens its lock, whose
// three dials open it), and the done window's "menu".
struct PlaythroughClick
{
    int frame;
    bwtest::Spot spot;
};
const PlaythroughClick kPlaythrough[] = {
    {10, {100, 100}},
    {20, {100, 100}},
    {40, bwtest::kMenuOptions},
    {125, bwtest::OptionsSlider(0, 0.5)},
    {130, bwtest::OptionsSlider(1, 0.75)},
    {135, bwtest::kOptionsCursors},
    {140, bwtest::kOptionsBack},
    {170, bwtest::kMenuPlay},
    {200, bwtest::kDonut},
    {210, bwtest::kBlueGem},
    {220, bwtest::kPinkGem},
    {230, bwtest::kChest},
    {255, bwtest::kLockDials[0]},
    {265, bwtest::kLockDials[1]},
    {275, bwtest::kLockDials[2]},
    {295, bwtest::kChest},
    {305, bwtest::kToGarden},
    {315, bwtest::kYellowGem},
    {325, bwtest::kBall},
    {380, bwtest::kDoneMenu},
};
const int kPlaythroughFrames = 440;
// The menu, the options, the options changed, the menu again, the hall,
// three finds struck off, the chest's lock, a dial turned, the chest open,
// the garden, the done window with the high scores, the menu again.
const int kPlaythroughShown[] = {38, 124, 138, 160, 195, 225, 250, 260, 290, 310, 370, 435};

// Three lines of the list are struck through at this frame; the high-score
// table shows the player's row, highlighted, at the other.
const int kStruckFrame = 225, kScoresFrame = 370;
const uint32_t kStrikeColour = 0xE0542C, kPlayersRowColour = 0xFFDC78;

// The pixels of the colour in the rectangle of the frame read back.
int PixelsOf(const bwtest::SamplePlay& play, uint32_t colour, int x, int y, int width, int height)
{
    int count = 0;
    for (int j = y; j < y + height; ++j)
        for (int i = x; i < x + width; ++i)
            count += play.Pixel(i, j) == colour;
    return count;
}

// The frames read back and compared: what was shown, each click's frame (the
// first to show what it did) and the last.
std::vector<int> PlaythroughComparedFrames()
{
    std::vector<int> frames(std::begin(kPlaythroughShown), std::end(kPlaythroughShown));
    for (const PlaythroughClick& click : kPlaythrough)
        frames.push_back(click.frame);
    frames.push_back(kPlaythroughFrames - 1);
    std::sort(frames.begin(), frames.end());
    return frames;
}

// One run of the playthrough: its chosen frames' checksums and what the
// scripts hold at the end, written to the result file.
int RunPlaythrough(const std::string& mode, const std::string& results)
{
    const std::vector<int> compared = PlaythroughComparedFrames();
    bwtest::SamplePlay play;
    if (!play.Start({"bwgame", mode, "playthrough.rec"}))
        return 2;
    std::ofstream out(results);
    out << "state " << play.App().GetState() << "\n";
    int started = -1;
    for (int frame = 0; frame < kPlaythroughFrames; ++frame)
    {
        for (const PlaythroughClick& click : kPlaythrough)
            if (mode == "record" && frame == click.frame)
            {
                // The game's clock reads the frame's time already; the
                // replay stamps the input with the last frame's.
                play.time = frame * kFrameTime;
                play.Click(click.spot);
            }
        if (!std::binary_search(compared.begin(), compared.end(), frame))
            play.DrawAt(frame * kFrameTime);
        else
        {
            play.FrameAt(frame * kFrameTime);
            out << "frame " << frame << " " << play.FrameChecksum() << "\n";
        }
        if (frame == kStruckFrame)
            out << "struck " << PixelsOf(play, kStrikeColour, 8, 688, 256, 76) << "\n";
        if (frame == kScoresFrame)
            out << "players row " << PixelsOf(play, kPlayersRowColour, 344, 264, 336, 24) << "\n";
        if (started < 0 && play.LoadingWindow().IsGameStarted())
            started = frame;
    }
    out << "started " << started << "\n";
    out << "found "
        << bwtest::SamplePlay::Holds("main", "level_result.found == 6 and level_result.misses == 0 and "
                                             "level_result.saved and level_result.position == 1")
        << "\n";
    out << "chest " << bwtest::SamplePlay::Holds("qe_level", "quest.box.FindObjectInBox('hall/chest')")
        << "\n";
    out << "menu "
        << bwtest::SamplePlay::Holds("main",
                                     "bw.core.g_Application.GetTopWindow().GetId().c_str() == 'main_menu'")
        << "\n";
    out.close();
    play.Finish(true);
    return 0;
}

// The child action: the session ("logos" or "playthrough"), the mode, the
// results file.
int ReplaySessionInChild(const std::vector<std::string>& arguments)
{
    const auto run = arguments.at(0) == "logos" ? &RunLogos : &RunPlaythrough;
    return run(arguments.at(1), arguments.at(2));
}
const bool g_ReplaySession = bwtest::RegisterChildAction("replay-session", &ReplaySessionInChild);

// The folder's files by name, with their bytes.
std::map<std::string, std::string> FilesIn(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path().filename().string()] = bwtest::ReadFile(entry.path().string());
    return files;
}

TEST(GameReplayTest, ARecordedPlaythroughPlaysBackToTheSameFramesAndTheSameSaves)
{
    bwtest::GameFolder folder;
    bwtest::WriteFile(
        folder.Game("game.xml"),
        "<?xml version=\"1.0\"?>\n<settings company=\"BWEngine\" product=\"Sample Game\" debug=\"2\"/>\n");
    const std::string saves = bwtest::SavesFolder(folder);
    ASSERT_FALSE(bwtest::WritePlayersProfile(saves).empty());
    const std::map<std::string, std::string> before = FilesIn(saves);

    ASSERT_EQ(RunInChild(folder, "playthrough", "record", "recorded.txt"), 0);
    const size_t events = 3 * (sizeof kPlaythrough / sizeof kPlaythrough[0]);
    EXPECT_NE(folder.Log().find("[app][1]: recorded " + std::to_string(events) +
                                " events to \"playthrough.rec\"\n"),
              std::string::npos)
        << folder.Log();
    const std::map<std::string, std::string> recordedSaves = FilesIn(saves);

    // The playback starts from the saves the recording started from.
    std::filesystem::remove_all(saves);
    std::filesystem::create_directories(saves);
    for (const auto& file : before)
        bwtest::WriteFile(saves + "/" + file.first, file.second);
    ASSERT_EQ(RunInChild(folder, "playthrough", "playback", "played.txt"), 0);
    EXPECT_NE(folder.Log().find("[app][1]: playing back \"playthrough.rec\" (" + std::to_string(events) +
                                " events)\n"),
              std::string::npos)
        << folder.Log();
    const std::map<std::string, std::string> playedSaves = FilesIn(saves);

    const std::map<std::string, std::string> recorded = Results(folder.Path("recorded.txt"));
    const std::map<std::string, std::string> played = Results(folder.Path("played.txt"));
    EXPECT_EQ(recorded.at("state"), "1");
    EXPECT_EQ(played.at("state"), "2");
    EXPECT_EQ(recorded.at("started"), "20");
    EXPECT_EQ(played.at("started"), "20");
    for (const char* key : {"found", "chest", "menu"})
    {
        EXPECT_EQ(recorded.at(key), "1") << key;
        EXPECT_EQ(played.at(key), "1") << key;
    }
    // The list struck through, the player's row in the high-score table.
    for (const char* key : {"struck", "players row"})
    {
        EXPECT_GT(std::stoi(recorded.at(key)), 40) << key;
        EXPECT_EQ(recorded.at(key), played.at(key)) << key;
    }
    for (int frame : PlaythroughComparedFrames())
    {
        const std::string key = "frame " + std::to_string(frame);
        ASSERT_NE(recorded.at(key), "0") << key;
        EXPECT_EQ(recorded.at(key), played.at(key)) << key;
    }
    // What was shown changed along the way.
    for (size_t i = 1; i < sizeof kPlaythroughShown / sizeof kPlaythroughShown[0]; ++i)
        EXPECT_NE(recorded.at("frame " + std::to_string(kPlaythroughShown[i - 1])),
                  recorded.at("frame " + std::to_string(kPlaythroughShown[i])))
            << kPlaythroughShown[i];

    // The options were kept, the level's end was saved, and the playback
    // saved the same bytes.
    ASSERT_EQ(recordedSaves.count("options.xml"), 1u);
    for (const char* option :
         {"<option id=\"music_volume\" value=\"50\" />\n", "<option id=\"sound_volume\" value=\"75\" />\n",
          "<option id=\"custom_cursors\" value=\"false\" />\n"})
        EXPECT_NE(recordedSaves.at("options.xml").find(option), std::string::npos)
            << option << recordedSaves.at("options.xml");
    ASSERT_EQ(recordedSaves.count("saves.xml"), 1u);
    EXPECT_NE(recordedSaves.at("saves.xml"), before.at("saves.xml"));
    EXPECT_NE(recordedSaves.at("saves.xml").find("level_state=\"2\""), std::string::npos)
        << recordedSaves.at("saves.xml");
    EXPECT_EQ(playedSaves, recordedSaves);
    EXPECT_EQ(playedSaves.at("saves.xml.crc"), recordedSaves.at("saves.xml.crc"));
}
} // namespace
