// The sample game played headless at 60 frames a second, as its program runs
// it: frames of its main menu and of its level, each a tick and a draw, paced
// 1/60 s apart on the wall clock while the game's clock moves on 16 ms a
// frame. Reported per frame: the main thread's CPU time (cpu) and the
// software rasteriser's threads' CPU time (raster_cpu_ms, read from
// /proc/self/task). The game starts once a process, in a copy of the sample's
// folder with its own per-user folders; the menu's frames run first, then a
// click on "Play" opens the level.
#include "app/standaloneapplicationwindows.h"
#include "core/timemanager.h"
#include "game/app.h"
#include "game/entry.h"
#include "game/gameclock.h"
#include "game/loadwindow.h"
#include "platform/system/quitrequest.h"
#include "platform/win32/winmessages.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace
{
namespace fs = std::filesystem;

const int kFrameMs = 16;
const auto kFramePeriod = std::chrono::microseconds(16667);
const int kFrames = 120;

// The CPU time, in ms, of this process's threads whose name starts with
// prefix: the time each has run, in nanoseconds, from /proc/self/task/*/schedstat
// (the ticks of .../stat are too coarse for a frame).
double ThreadsCpuMs(const char* prefix)
{
    double total = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return 0;
    while (dirent* entry = readdir(tasks))
    {
        if (entry->d_name[0] == '.')
            continue;
        const std::string task = std::string("/proc/self/task/") + entry->d_name;
        std::string name;
        std::getline(std::ifstream(task + "/comm"), name);
        unsigned long long ran = 0;
        if (name.compare(0, std::strlen(prefix), prefix) == 0 && (std::ifstream(task + "/schedstat") >> ran))
            total += static_cast<double>(ran) / 1e6;
    }
    closedir(tasks);
    return total;
}

// The sample's folder copied, with per-user and run-time folders of its own,
// the current folder while the game runs.
class SampleFolder
{
public:
    SampleFolder()
        : m_Previous(fs::current_path()),
          m_Root(fs::temp_directory_path() /
                 ("bw_sampleframes_" +
                  std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())))
    {
        fs::create_directories(m_Root / "run");
        fs::permissions(m_Root / "run", fs::perms::owner_all);
        fs::copy(BW_SAMPLE_DIR, m_Root / "game", fs::copy_options::recursive);
        setenv("XDG_DATA_HOME", (m_Root / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (m_Root / "run").c_str(), 1);
        fs::current_path(m_Root / "game");
    }
    ~SampleFolder()
    {
        fs::current_path(m_Previous);
        std::error_code ignored;
        fs::remove_all(m_Root, ignored);
    }

private:
    fs::path m_Previous, m_Root;
};

enum class Phase
{
    Menu,
    Level
};

// The game on a clock of its own, brought to the menu and then to the level.
class SampleGame
{
public:
    bool Start()
    {
        game::SetTimeSource([this] { return m_Time; });
        bw::core::CTimeManager::GetInstance()->SetClock([this] { return double(m_Time); });
        m_App = new game::CApp();
        m_App->SetCommandLine({"bwgame"});
        if (!m_App->Init())
            return false;
        m_App->LimitFPS(0);
        m_Loading = game::OpenLoadingWindow(*m_App);
        // The logos skipped, the story run out, the menu grown in.
        Frame();
        Click(100, 100);
        Click(100, 100);
        FramesFor(3300);
        return m_Loading->IsGameStarted();
    }

    void Finish()
    {
        if (!m_App)
            return;
        m_Loading.reset();
        m_App->DoShutdown();
        delete m_App;
        m_App = nullptr;
        game::SetTimeSource(nullptr);
        bw::core::CTimeManager::GetInstance()->SetClock(nullptr);
    }

    // The main menu's "Play" opens the level; its effects run their course.
    void OpenLevel()
    {
        Click(384 + 128, 288 + 80);
        FramesFor(600);
        m_Phase = Phase::Level;
    }

    // One tick and draw, the game's clock a frame on.
    void Frame()
    {
        m_Time += kFrameMs;
        m_App->Tick();
        m_App->Render();
    }

    Phase CurrentPhase() const { return m_Phase; }
    bool IsRunning() const { return m_App != nullptr; }

private:
    void FramesFor(int ms)
    {
        for (int t = 0; t < ms; t += kFrameMs)
            Frame();
    }
    void Send(unsigned message, uintptr_t wparam, intptr_t lparam)
    {
        auto* platform = static_cast<bw::core::CStandaloneApplicationWindows*>(m_App->GetSystemIntegration());
        platform->WindowProc(platform->GetMainWindowHandle(), message, wparam, lparam);
    }
    void Click(int x, int y)
    {
        Send(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        Send(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        Frame();
    }

    game::CApp* m_App = nullptr;
    boost::intrusive_ptr<game::CLoadWindow> m_Loading;
    int m_Time = 0;
    Phase m_Phase = Phase::Menu;
};

std::unique_ptr<SampleFolder> g_Folder;
SampleGame g_Game;

// A quit request (SIGTERM, SIGINT) ends the run at the next frame.
bool QuitAsked(benchmark::State& state)
{
    if (!bw::platform::IsQuitPending())
        return false;
    state.SkipWithError("a quit request stopped the run");
    return true;
}

void RunFrames(benchmark::State& state, Phase phase)
{
    if (QuitAsked(state))
        return;
    if (!g_Game.IsRunning())
    {
        g_Folder.reset(new SampleFolder());
        if (!g_Game.Start())
        {
            state.SkipWithError("the sample did not reach its menu");
            return;
        }
    }
    if (phase == Phase::Level && g_Game.CurrentPhase() == Phase::Menu)
        g_Game.OpenLevel();
    if (g_Game.CurrentPhase() != phase)
    {
        state.SkipWithError("the menu's frames run before the level's");
        return;
    }
    const double rasterBefore = ThreadsCpuMs("llvmpipe");
    auto next = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        if (QuitAsked(state))
            break;
        g_Game.Frame();
        next += kFramePeriod;
        std::this_thread::sleep_until(next);
    }
    state.counters["raster_cpu_ms"] =
        benchmark::Counter(ThreadsCpuMs("llvmpipe") - rasterBefore, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations());
}

void BM_SampleMenuFrame(benchmark::State& state)
{
    RunFrames(state, Phase::Menu);
}

void BM_SampleLevelFrame(benchmark::State& state)
{
    RunFrames(state, Phase::Level);
}
} // namespace

BENCHMARK(BM_SampleMenuFrame)->Unit(benchmark::kMillisecond)->Iterations(kFrames)->UseRealTime();
BENCHMARK(BM_SampleLevelFrame)->Unit(benchmark::kMillisecond)->Iterations(kFrames)->UseRealTime();

// The game is shut down after the last benchmark, before the process's
// singletons go.
int main(int argc, char** argv)
{
    // Before SDL starts, which would take the signals for its own queue.
    bw::platform::InstallQuitSignals();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    g_Game.Finish();
    g_Folder.reset();
    benchmark::Shutdown();
    return bw::platform::IsQuitPending() ? 1 : 0;
}
