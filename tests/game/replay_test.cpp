// "record" and "playback" from the command line (debug level 2): a session
// recorded from the start through the logos to the hand-over plays back to
// the same frames, and so does a playthrough from the menu through the
// options and the level, paused on the way, to its save, back to the menu
// and out of the game, which also leaves the same "options.xml" and
// "saves.xml"; the game started again shows the level finished.
// Each run is a process of its own (this test binary started on a child
// action in the game's folder), on a clock the run drives; the input of the
// recording comes through the window procedure. Chosen frames are read back
// and compared.
#include "core/crc.h"
#include "core/textconvert.h"
#include "game/app.h"
#include "game/profiles.h"
#include "platform/win32/winmessages.h"
#include "tests/game/gamefolder.h"
#include "tests/game/sampleplay.h"
#include "tests/support/secondprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

// The playthrough: each click (a move, a press, a release) or key comes in
// before its frame. Two clicks skip the logos (in replay mode the game starts
// right after loading); the options drop in, the music goes to half, the
// sound to three quarters, the custom cursors off, and "back" keeps them;
// then "play" and two finds; Escape pauses the level, the pause window's
// "options" drop in over it, "back" returns to it and its "back to the
// level" closes it; the clicks that find the rest (the chest's first opens
// its lock, whose three dials open it), the done window's "menu" and the
// menu's "exit", which closes the game.
struct PlaythroughInput
{
    int frame;
    bwtest::Spot spot;
    unsigned key;
};
const unsigned kClick = 0;
const PlaythroughInput kPlaythrough[] = {
    {10, {100, 100}, kClick},
    {20, {100, 100}, kClick},
    {40, bwtest::kMenuOptions, kClick},
    {125, bwtest::OptionsSlider(0, 0.5), kClick},
    {130, bwtest::OptionsSlider(1, 0.75), kClick},
    {135, bwtest::kOptionsCursors, kClick},
    {140, bwtest::kOptionsBack, kClick},
    {170, bwtest::kMenuPlay, kClick},
    {200, bwtest::kDonut, kClick},
    {210, bwtest::kBlueGem, kClick},
    {220, {}, VK_ESCAPE},
    {245, bwtest::kPauseOptions, kClick},
    {330, bwtest::kOptionsBack, kClick},
    {360, bwtest::kPauseResume, kClick},
    {380, bwtest::kPinkGem, kClick},
    {390, bwtest::kChest, kClick},
    {415, bwtest::kLockDials[0], kClick},
    {445, bwtest::kLockDials[1], kClick},
    {475, bwtest::kLockDials[2], kClick},
    {495, bwtest::kChest, kClick},
    {505, bwtest::kToGarden, kClick},
    {515, bwtest::kYellowGem, kClick},
    {525, bwtest::kBall, kClick},
    {580, bwtest::kDoneMenu, kClick},
    {610, bwtest::kMenuExit, kClick},
};
const int kPlaythroughFrames = 630;
// The menu, the options, the options changed, the menu again, the hall, two
// finds struck off, the pause window over the scene dimmed, the options over
// it, the pause window again, the level again, the chest's lock, a dial
// turned, another, the chest open, the garden, the done window with the high
// scores over the scene dimmed, the menu telling the level finished.
const int kPlaythroughShown[] = {38,  124, 138, 160, 195, 215, 240, 325, 355,
                                 376, 410, 430, 460, 494, 510, 570, 605};

// Two lines of the list are struck through at this frame; the high-score
// table shows the player's row, highlighted, at the other.
const int kStruckFrame = 376, kScoresFrame = 570;
const uint32_t kStrikeColour = 0xE0542C, kPlayersRowColour = 0xFFDC78;

// The game started again: two clicks skip the logos, and the menu shows.
const PlaythroughInput kStartAgain[] = {{10, {100, 100}, kClick}, {20, {100, 100}, kClick}};
const int kStartAgainFrames = 80, kStartAgainMenu = 60;

// The pixels of the colour in the rectangle of the frame read back.
int PixelsOf(const bwtest::SamplePlay& play, uint32_t colour, int x, int y, int width, int height)
{
    int count = 0;
    for (int j = y; j < y + height; ++j)
        for (int i = x; i < x + width; ++i)
            count += play.Pixel(i, j) == colour;
    return count;
}

// The frames read back and compared: what was shown, each input's frame (the
// first to show what it did) and the last.
std::vector<int> PlaythroughComparedFrames()
{
    std::vector<int> frames(std::begin(kPlaythroughShown), std::end(kPlaythroughShown));
    for (const PlaythroughInput& input : kPlaythrough)
        frames.push_back(input.frame);
    frames.push_back(kPlaythroughFrames - 1);
    std::sort(frames.begin(), frames.end());
    return frames;
}

// The session's frames with its input when recording; the frames compared
// are read back and their checksums written, each named by its frame after
// the prefix (and kept under BW_CAPTURE_DIR, when set, in "<mode>/"); the
// function is given a turn after each frame.
template <size_t N, class AtFrame>
void PlaySession(bwtest::SamplePlay& play, const std::string& mode, const PlaythroughInput (&inputs)[N],
                 int frames, const std::vector<int>& compared, const std::string& prefix, std::ostream& out,
                 AtFrame atFrame)
{
    for (int frame = 0; frame < frames; ++frame)
    {
        for (const PlaythroughInput& input : inputs)
            if (mode == "record" && frame == input.frame)
            {
                // The game's clock reads the frame's time already; the
                // replay stamps the input with the last frame's.
                play.time = frame * kFrameTime;
                if (input.key == kClick)
                    play.Click(input.spot);
                else
                    play.PressKey(input.key);
            }
        if (!std::binary_search(compared.begin(), compared.end(), frame))
            play.DrawAt(frame * kFrameTime);
        else
        {
            std::string name = mode + "/" + prefix + "frame_" + std::to_string(frame);
            std::replace(name.begin(), name.end(), ' ', '_');
            play.FrameAt(frame * kFrameTime, name);
            out << prefix << "frame " << frame << " " << play.FrameChecksum() << "\n";
        }
        atFrame(frame);
    }
}

// What the menu's slate and its "play" tell.
bool MenuShows(const char* levelState, const char* bestScore, const char* play)
{
    const std::string label = "__cast(bw.core.g_Application.GetTopWindow().GetWidget('%s', true).get(), "
                              "'bw.gui.CLabelWidget').GetText().c_str()";
    auto text = [&](const char* id) { return std::string(label).replace(label.find("%s"), 2, id); };
    return bwtest::SamplePlay::Holds(
        "main", text("level_state") + " == '" + levelState + "' and " + text("best_score") + " == '" +
                    bestScore +
                    "' and __cast(bw.core.g_Application.GetTopWindow().GetWidget('play', true).get(), "
                    "'bw.gui.CButtonWidget').GetText().c_str() == '" +
                    play + "'");
}

// One run of the playthrough and of the game started again afterwards: the
// chosen frames' checksums and what the scripts hold, written to the result
// file.
int RunPlaythrough(const std::string& mode, const std::string& results)
{
    std::ofstream out(results);
    {
        bwtest::SamplePlay play;
        if (!play.Start({"bwgame", mode, "playthrough.rec"}))
            return 2;
        out << "state " << play.App().GetState() << "\n";
        int started = -1;
        PlaySession(
            play, mode, kPlaythrough, kPlaythroughFrames, PlaythroughComparedFrames(), "", out,
            [&](int frame)
            {
                if (frame == kStruckFrame)
                    out << "struck " << PixelsOf(play, kStrikeColour, 8, 688, 256, 76) << "\n";
                if (frame == kScoresFrame)
                    out << "players row " << PixelsOf(play, kPlayersRowColour, 344, 264, 336, 24) << "\n";
                if (frame == kPlaythroughShown[6])
                    out << "paused "
                        << bwtest::SamplePlay::Holds(
                               "main", "bw.core.g_Application.GetTopWindow().GetId().c_str() == 'pause'")
                        << "\n";
                if (started < 0 && play.LoadingWindow().IsGameStarted())
                    started = frame;
            });
        out << "started " << started << "\n";
        out << "found "
            << bwtest::SamplePlay::Holds("main", "level_result.found == 6 and level_result.misses == 0 and "
                                                 "level_result.saved and level_result.position == 1")
            << "\n";
        out << "chest " << bwtest::SamplePlay::Holds("qe_level", "quest.box.FindObjectInBox('hall/chest')")
            << "\n";
        out << "menu " << MenuShows("The sample level: finished", "Best score: 600", "Play again") << "\n";
        out << "closed " << bwtest::SamplePlay::Holds("main", "sample.closed == true") << "\n";
        play.Finish(false);
    }
    // The next start writes its log anew.
    bwtest::WriteFile(results + ".log", bwtest::FirstLogIn(std::getenv("XDG_DATA_HOME")));
    bwtest::SamplePlay again;
    if (!again.Start({"bwgame", mode, "again.rec"}))
        return 2;
    PlaySession(again, mode, kStartAgain, kStartAgainFrames, {kStartAgainMenu}, "again ", out, [](int) {});
    out << "again menu " << MenuShows("The sample level: finished", "Best score: 600", "Play again") << "\n";
    out.close();
    again.Finish(true);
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
    // A click is a move, a press and a release; a key is pressed only.
    size_t events = 0;
    for (const PlaythroughInput& input : kPlaythrough)
        events += input.key == kClick ? 3 : 1;
    const std::string recordedLog = bwtest::ReadFile(folder.Path("recorded.txt.log"));
    EXPECT_NE(
        recordedLog.find("[app][1]: recorded " + std::to_string(events) + " events to \"playthrough.rec\"\n"),
        std::string::npos)
        << recordedLog;
    EXPECT_NE(folder.Log().find("[app][1]: recorded 6 events to \"again.rec\"\n"), std::string::npos)
        << folder.Log();
    const std::map<std::string, std::string> recordedSaves = FilesIn(saves);

    // The playback starts from the saves the recording started from.
    std::filesystem::remove_all(saves);
    std::filesystem::create_directories(saves);
    for (const auto& file : before)
        bwtest::WriteFile(saves + "/" + file.first, file.second);
    ASSERT_EQ(RunInChild(folder, "playthrough", "playback", "played.txt"), 0);
    const std::string playedLog = bwtest::ReadFile(folder.Path("played.txt.log"));
    EXPECT_NE(playedLog.find("[app][1]: playing back \"playthrough.rec\" (" + std::to_string(events) +
                             " events)\n"),
              std::string::npos)
        << playedLog;
    EXPECT_NE(folder.Log().find("[app][1]: playing back \"again.rec\" (6 events)\n"), std::string::npos)
        << folder.Log();
    const std::map<std::string, std::string> playedSaves = FilesIn(saves);

    const std::map<std::string, std::string> recorded = Results(folder.Path("recorded.txt"));
    const std::map<std::string, std::string> played = Results(folder.Path("played.txt"));
    EXPECT_EQ(recorded.at("state"), "1");
    EXPECT_EQ(played.at("state"), "2");
    EXPECT_EQ(recorded.at("started"), "20");
    EXPECT_EQ(played.at("started"), "20");
    for (const char* key : {"found", "paused", "chest", "menu", "closed", "again menu"})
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
    // The game started again shows the menu as it was left, the level
    // finished, and not as at the first start.
    const std::string again = "again frame " + std::to_string(kStartAgainMenu);
    ASSERT_NE(recorded.at(again), "0");
    EXPECT_EQ(recorded.at(again), played.at(again));
    EXPECT_EQ(recorded.at(again), recorded.at("frame 605"));
    EXPECT_NE(recorded.at(again), recorded.at("frame 38"));

    // The options were kept, the level's end was saved, and the playback
    // saved the same bytes.
    ASSERT_EQ(recordedSaves.count("options.xml"), 1u);
    for (const char* option :
         {"<option id=\"music_volume\" value=\"50\" />\n", "<option id=\"sound_volume\" value=\"75\" />\n",
          "<option id=\"custom_cursors\" value=\"false\" />\n"})
        EXPECT_NE(recordedSaves.at("options.xml").find(option), std::string::npos)
            << option << recordedSaves.at("options.xml");
    // The level is finished in "saves.xml" with its 600 points and best
    // score, its eight right clicks and six finds, and its times: from
    // "play" (frame 170) to the last find (525), less the pause (220 to
    // 360), 3.44 s in the level; less the lock's window too (390 to 475),
    // 2.08 s in its scenes.
    ASSERT_EQ(recordedSaves.count("saves.xml"), 1u);
    EXPECT_NE(recordedSaves.at("saves.xml"), before.at("saves.xml"));
    for (const char* saved :
         {"points_count=\"600\"", "level_state=\"2\"", "<var name=\"best_sample_level\" value=\"600\" />\n",
          "<ach_stats right_clicks=\"8\" hog_objects=\"6\" game_time=\"3\" hog_time=\"2\" >\n"})
        EXPECT_NE(recordedSaves.at("saves.xml").find(saved), std::string::npos)
            << saved << recordedSaves.at("saves.xml");
    EXPECT_EQ(playedSaves, recordedSaves);
    EXPECT_EQ(playedSaves.at("saves.xml.crc"), recordedSaves.at("saves.xml.crc"));
}
} // namespace
