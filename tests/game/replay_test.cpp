// "record" and "playback" from the command line (debug level 2): a session
// recorded from the start through the logos to the hand-over plays back to
// the same frames. Each run is a process of its own, on a clock the test
// drives; the input of the recording comes through the window procedure.
#include "core/app/standaloneapplicationwindows.h"
#include "core/replay.h"
#include "core/textutils.h"
#include "game/app.h"
#include "game/entry.h"
#include "game/gameclock.h"
#include "game/loadwindow.h"
#include "graphics/renderdevice.h"
#include "platform/d3d9/d3d9seam.h"
#include "tests/game/gamefolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
const int kFrameTime = 16;
const int kFrames = 400;
// Frames whose logo area is compared, all at a logo's full light: the first
// logo, then (after the first click) the second one.
const int kComparedFrames[] = {75, 163, 188, 250};
// The recording's clicks come in before these frames.
const int kClickFrames[] = {94, 312};

// The checksum of the logo area of the last frame.
uint32_t LogoAreaChecksum()
{
    std::vector<uint32_t> pixels;
    unsigned w = 0, h = 0;
    if (!d3d9seam::ReadLastFrame(bw::graphics::CRenderDevice::Instance().m_Device, &pixels, &w, &h) ||
        w < 712 || h < 484)
        return 0;
    std::vector<uint32_t> area;
    for (unsigned y = 284; y < 484; ++y)
        area.insert(area.end(), pixels.begin() + y * w + 312, pixels.begin() + y * w + 712);
    return bw::misc::Crc32(area.data(), area.size() * sizeof(uint32_t));
}

// One run in this (child) process: its frames' checksums and the frame at
// which the game started, written to the result file.
int RunSession(const std::string& mode, const std::string& results)
{
    int time = 0;
    game::SetTimeSource([&time] { return time; });
    bw::replay::CRecord::CreateInstance()->SetAppTime([&time] { return time; });
    bw::replay::CPlayback::CreateInstance()->SetAppTime([&time] { return time; });
    d3d9seam::KeepLastFrame(true);
    game::CApp* app = new game::CApp();
    app->SetCommandLine({"bwgame", mode, "session.rec"});
    if (!app->Init())
        return 2;
    app->LimitFPS(0);
    boost::intrusive_ptr<game::CLoadWindow> window = game::OpenLoadingWindow(*app);
    auto* platform = static_cast<bw::core::CStandaloneApplicationWindows*>(app->GetSystemIntegration());
    std::ofstream out(results);
    out << "state " << app->GetState() << "\n";
    int started = -1;
    for (int frame = 0; frame < kFrames; ++frame)
    {
        for (int click : kClickFrames)
            if (mode == "record" && frame == click)
            {
                // Between frames: the time of the last one.
                platform->WindowProc(platform->GetMainWindowHandle(), WM_LBUTTONDOWN, MK_LBUTTON,
                                     MAKELPARAM(200, 200));
                platform->WindowProc(platform->GetMainWindowHandle(), WM_LBUTTONUP, 0, MAKELPARAM(200, 200));
            }
        time = frame * kFrameTime;
        app->Tick();
        app->Render();
        for (int compared : kComparedFrames)
            if (frame == compared)
                out << "frame " << frame << " " << LogoAreaChecksum() << "\n";
        if (started < 0 && window->IsGameStarted())
            started = frame;
    }
    out << "started " << started << "\n";
    out.close();
    platform->WindowProc(platform->GetMainWindowHandle(), WM_CLOSE, 0, 0);
    window.reset();
    app->DoShutdown();
    delete app;
    return 0;
}

int RunInChild(const bwtest::GameFolder& folder, const std::string& mode, const std::string& results)
{
    pid_t pid = fork();
    if (pid == 0)
    {
        if (chdir(folder.Game("").c_str()) != 0)
            _exit(127);
        _exit(RunSession(mode, results));
    }
    return bwtest::GameFolder::ExitCode(pid);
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
    ASSERT_EQ(RunInChild(folder, "record", folder.Path("recorded.txt")), 0);
    const std::string log = folder.Log();
    EXPECT_NE(log.find("[app][1]: recorded 4 events to \"session.rec\"\n"), std::string::npos) << log;
    ASSERT_EQ(RunInChild(folder, "playback", folder.Path("played.txt")), 0);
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
} // namespace
