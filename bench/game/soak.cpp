// The script arena over long play: the sample game in this process, on a
// clock the soak drives (so hours of play take minutes), opens its options
// window 100,000 times, is hovered over a million times in its level and
// plays the level through a thousand times. After each tenth of each part it
// prints the arena's used and high-water bytes and the process's resident
// size: over a long run the high-water mark and the resident size level off.
// BW_SOAK_SCALE (a fraction, default 1) shortens every part alike;
// BW_SOAK_PARTS ("options,hover,levels" by default) picks parts. Run it
// headless: SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
// ALSOFT_DRIVERS=null BW_HEADLESS=1.
#include "platform/system/quitrequest.h"
#include "script/scriptpool.h"
#include "tests/game/gamefolder.h"
#include "tests/game/sampleplay.h"
#include "tests/game/samplespots.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
using bwtest::SamplePlay;
using bwtest::Spot;

const int kFrame = 16;
// A window's show and hide effects run 250 ms.
const int kSettle = 300;

size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

double Scale()
{
    const char* text = std::getenv("BW_SOAK_SCALE");
    const double scale = text ? std::atof(text) : 1.0;
    return scale > 0 ? scale : 1.0;
}

bool Wanted(const char* part)
{
    const char* parts = std::getenv("BW_SOAK_PARTS");
    return !parts || std::string(",").append(parts).append(",").find(std::string(",") + part + ",") !=
                         std::string::npos;
}

class Soak
{
public:
    Soak()
    {
        // Before SDL starts, which would take the signals for its own queue:
        // a quit request stops the soak at its next step.
        bw::platform::InstallQuitSignals();
        if (!std::getenv("BW_SOURCE_DIR"))
            setenv("BW_SOURCE_DIR", BW_SOURCE_ROOT, 1);
        m_Folder.reset(new bwtest::GameFolder);
        m_Previous = get_current_dir_name();
        if (chdir(m_Folder->Game("").c_str()) != 0)
            std::perror("chdir");
    }
    ~Soak()
    {
        m_Play.Finish(false);
        if (chdir(m_Previous.c_str()) != 0)
            std::perror("chdir");
    }

    // Logos skipped, loading over, the story run: the main menu is up.
    bool StartToTheMenu()
    {
        if (!m_Play.Start())
            return false;
        m_Play.DrawAt(0);
        m_Play.Click({100, 100});
        m_Play.Click({100, 100});
        m_Play.DrawAt(16);
        m_Play.DrawAt(16 + 3000);
        m_Play.DrawAt(m_Play.time + 16);
        Settle();
        return SamplePlay::Holds("main",
                                 "bw.core.g_Application.GetTopWindow().GetId().c_str() == 'main_menu'");
    }

    // A click, then the tick that hands the press to the script.
    void Press(const Spot& spot)
    {
        m_Play.Click(spot);
        m_Play.TickAt(m_Play.time + kFrame);
    }
    // The windows' effects run to their end; the frame is drawn.
    void Settle() { m_Play.DrawAt(m_Play.time + kSettle); }

    // The options window is drawn once open; the other frames are ticks only
    // (drawing, done by the software renderer, is most of the soak's time).
    void OpenAndCloseOptions()
    {
        Press(bwtest::kMenuOptions);
        Settle();
        Press(bwtest::kOptionsBack);
        m_Play.TickAt(m_Play.time + kSettle);
    }

    // The pointer sweeps the scene, a frame every 16 moves, every fourth drawn.
    void Hover(long event)
    {
        const int x = static_cast<int>((event * 37) % 1024), y = static_cast<int>((event * 23) % 700);
        m_Play.Move({x, y});
        if (event % 64 == 0)
            m_Play.DrawAt(m_Play.time + kFrame);
        else if (event % 16 == 0)
            m_Play.TickAt(m_Play.time + kFrame);
    }

    void EnterLevel()
    {
        Press(bwtest::kMenuPlay);
        Settle();
    }
    // Every object found; the done window leads back to the menu.
    void LeaveLevel()
    {
        for (const Spot& spot : bwtest::kEveryFind)
            Press(spot);
        Settle();
        Press(bwtest::kDoneMenu);
        Settle();
    }
    void PlayLevelThrough()
    {
        EnterLevel();
        LeaveLevel();
    }

private:
    std::unique_ptr<bwtest::GameFolder> m_Folder;
    std::string m_Previous;
    SamplePlay m_Play;
};

void Print(const char* part, int tenth, long done)
{
    static const auto start = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const raderero::CScriptPool& pool = raderero::ScriptPool();
    std::printf("%-8s %3d%% %9ld  used %9zu  high-water %9zu  rss %10zu  %7.1f s\n", part, tenth * 10, done,
                pool.UsedBytes(), pool.HighWaterBytes(), ResidentBytes(), seconds);
    std::fflush(stdout);
}

// False when a quit request stopped it.
template <class Step> bool Part(const char* name, long count, Step step)
{
    if (!Wanted(name))
        return true;
    Print(name, 0, 0);
    for (int tenth = 1; tenth <= 10; ++tenth)
    {
        const long end = count * tenth / 10;
        for (long i = count * (tenth - 1) / 10; i < end; ++i)
        {
            if (bw::platform::IsQuitPending())
                return false;
            step(i);
        }
        Print(name, tenth, end);
    }
    return true;
}

void BM_ScriptArenaSoak(benchmark::State& state)
{
    const double scale = Scale();
    for (auto _ : state)
    {
        Soak soak;
        if (!soak.StartToTheMenu())
        {
            state.SkipWithError("the game did not reach its menu");
            return;
        }
        bool whole =
            Part("options", static_cast<long>(100000 * scale), [&](long) { soak.OpenAndCloseOptions(); });
        if (whole)
            soak.EnterLevel();
        whole = whole && Part("hover", static_cast<long>(1000000 * scale), [&](long i) { soak.Hover(i); });
        if (whole)
            soak.LeaveLevel();
        whole =
            whole && Part("levels", static_cast<long>(1000 * scale), [&](long) { soak.PlayLevelThrough(); });
        if (!whole)
        {
            state.SkipWithError("a quit request stopped the soak");
            return;
        }
    }
    const raderero::CScriptPool& pool = raderero::ScriptPool();
    state.counters["arena_used"] = static_cast<double>(pool.UsedBytes());
    state.counters["arena_high_water"] = static_cast<double>(pool.HighWaterBytes());
    state.counters["rss"] = static_cast<double>(ResidentBytes());
}
} // namespace

BENCHMARK(BM_ScriptArenaSoak)->Iterations(1)->Unit(benchmark::kSecond);
