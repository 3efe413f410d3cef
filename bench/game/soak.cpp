// The script arena over long play: the sample game in this process, on a
// clock the soak drives (so hours of play take minutes). It opens the
// options window from the menu 100,000 times, sweeps the pointer over the
// level a million times, then plays a thousand level cycles: the options
// opened and closed, the level played to its end (each click once the
// window it needs is up and takes input, the lock's dials once the
// lock window is), the done window with the high scores, the menu again.
// Every step is checked: the window that must come up comes up, each level
// ends with every object found and no miss, and the menu comes back; a
// check that fails ends the run with exit code 1, naming the level and the
// check. After each tenth of each part it prints the arena's bytes in use
// (after a full collection of the game's states), its high-water mark, the
// process's resident size and the bytes in use on its heap, and at the end
// what the last half of the level cycles added to each; the arena must level
// off (the last half may add at most 2 KiB a level cycle to its use and to
// its high-water mark).
// BW_SOAK_SCALE (a fraction, default 1) shortens every part alike;
// BW_SOAK_PARTS ("options,hover,levels" by default) picks parts. SIGTERM
// (or SIGINT) stops the run after the step at hand: the game is shut down
// and the exit code is 143.
#include "app/application.h"
#include "game/app.h"
#include "gui/basewindow.h"
#include "platform/system/quitrequest.h"
#include "script/lua.h"
#include "script/scriptpool.h"
#include "tests/game/gamefolder.h"
#include "tests/game/sampleplay.h"
#include "tests/game/samplespots.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
using bwtest::SamplePlay;
using bwtest::Spot;

const int kFrame = 16;
// A window's show and hide effects run 250 ms; nothing the soak waits for
// takes longer than this much game time.
const int kWaitLimit = 3000;
const int kStoppedExit = 128 + 15;
// The most the arena's use and high-water mark may grow by a level cycle,
// over the last half of the level cycles.
const long long kArenaGrowthPerLevel = 2048;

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

bool Stopped()
{
    return bw::platform::IsQuitPending();
}

// A click and the window that is on top, taking input, once the game took
// the click up.
struct Step
{
    Spot spot;
    const char* top;
};

// The level played through: the chest's first click opens its lock, whose
// dials are turned once its window is up; the chest is taken once the lock
// has closed; the doorway leads to the garden; the last find ends the level.
const Step kLevelSteps[] = {
    {bwtest::kDonut, "level"},
    {bwtest::kBlueGem, "level"},
    {bwtest::kPinkGem, "level"},
    {bwtest::kChest, "chest_lock"},
    {bwtest::kLockDials[0], "chest_lock"},
    {bwtest::kLockDials[1], "chest_lock"},
    {bwtest::kLockDials[2], "level"},
    {bwtest::kChest, "level"},
    {bwtest::kToGarden, "level"},
    {bwtest::kYellowGem, "level"},
    {bwtest::kBall, "level_done"},
};
const int kObjectsToFind = 6;

// Where the run failed: the part, the cycle and the check.
struct Failure
{
    std::string text;
};

class Soak
{
public:
    Soak()
    {
        if (!std::getenv("BW_SOURCE_DIR"))
            setenv("BW_SOURCE_DIR", BW_SOURCE_ROOT, 1);
        m_Folder.reset(new bwtest::GameFolder);
        char* previous = get_current_dir_name();
        m_Previous = previous ? previous : ".";
        std::free(previous);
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
    void StartToTheMenu()
    {
        Check(m_Play.Start(), "the game starts");
        m_Play.DrawAt(0);
        m_Play.Click({100, 100});
        m_Play.Click({100, 100});
        m_Play.DrawAt(16);
        m_Play.DrawAt(16 + 3000);
        Check(WaitFor("main_menu"), "the main menu comes up");
    }

    // A click, then the ticks until the game shows the window it leads to.
    void Press(const Spot& spot, const char* top, const char* what)
    {
        m_Play.Click(spot);
        m_Play.TickAt(m_Play.time + kFrame);
        Check(WaitFor(top), what);
    }

    void OpenAndCloseOptions()
    {
        Press(bwtest::kMenuOptions, "options", "the options window opens");
        Press(bwtest::kOptionsBack, "main_menu", "the options window closes to the menu");
    }

    void EnterLevel()
    {
        Press(bwtest::kMenuPlay, "level", "the level's window opens from the menu");
        Check(SamplePlay::Holds("main", "level_result == nil") &&
                  SamplePlay::Holds("qe_level", "quest.found_count == 0 and quest.misses == 0 and "
                                                "not quest.done and quest.scene_id == 'hall'"),
              "the level starts afresh in the hall");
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

    // Every object found; the done window leads back to the menu.
    void LeaveLevel()
    {
        for (const Step& step : kLevelSteps)
            Press(step.spot, step.top, "the level's next window comes up after a click");
        Check(SamplePlay::Holds("qe_level", "quest.done and quest.found_count == quest.to_find and "
                                            "quest.to_find == " +
                                                std::to_string(kObjectsToFind)),
              "the level ends with every object found");
        Check(SamplePlay::Holds("main", "level_result.found == " + std::to_string(kObjectsToFind) +
                                            " and level_result.misses == 0"),
              "the menu's state is told the level ended, every object found and none missed");
        Press(bwtest::kDoneMenu, "main_menu", "the menu comes back from the done window");
    }

    void PlayLevelCycle()
    {
        OpenAndCloseOptions();
        EnterLevel();
        LeaveLevel();
        ++m_LevelsEnded;
    }

    void SetPlace(const char* part, long cycle)
    {
        m_Part = part;
        m_Cycle = cycle;
    }
    long LevelsEnded() const { return m_LevelsEnded; }

private:
    // The chain of windows from the main window ends in top, and every one
    // takes input (a window's show effect holds it off until its end).
    bool Shows(const char* top)
    {
        bw::gui::BaseWindowPtr window = m_Play.App().GetMainWindow();
        bw::gui::BaseWindowPtr last;
        for (; window; window = window->GetChildWindow())
        {
            if (!window->IsLive())
                return false;
            last = window;
        }
        return last && std::strcmp(last->GetId().c_str(), top) == 0;
    }

    // The chain of windows as "id > id (held off) ...".
    std::string Windows()
    {
        std::string text;
        for (bw::gui::BaseWindowPtr window = m_Play.App().GetMainWindow(); window;
             window = window->GetChildWindow())
            text += (text.empty() ? "'" : " > '") + std::string(window->GetId().c_str()) + "'" +
                    (window->IsLive() ? "" : " (held off)");
        return text;
    }

    // Ticks 16 ms apart until the window shows (then one frame is drawn);
    // false, the windows noted, when it does not within the limit.
    bool WaitFor(const char* top)
    {
        for (int waited = 0; !Stopped(); waited += kFrame)
        {
            if (Shows(top))
            {
                m_Play.DrawAt(m_Play.time + kFrame);
                return true;
            }
            if (waited >= kWaitLimit)
            {
                m_Seen = std::string("waited for ") + top + ", the windows are " + Windows();
                return false;
            }
            m_Play.TickAt(m_Play.time + kFrame);
        }
        return false;
    }

    // A check that does not hold ends the run, unless a quit request came
    // (which also stops the scripts that checks run).
    void Check(bool holds, const char* what)
    {
        if (!holds && !Stopped())
            throw Failure{std::string(m_Part) + " " + std::to_string(m_Cycle + 1) + ": " + what +
                          (m_Seen.empty() ? "" : " (" + m_Seen + ")")};
        m_Seen.clear();
    }

    std::unique_ptr<bwtest::GameFolder> m_Folder;
    std::string m_Previous;
    SamplePlay m_Play;
    const char* m_Part = "start";
    long m_Cycle = -1;
    long m_LevelsEnded = 0;
    std::string m_Seen; // what the last wait that ran out found
};

struct Figures
{
    size_t used, highWater, resident, heap;
};

// The game's states collected in full: what is left in use is what they hold.
Figures Measure()
{
    for (const char* name : {"main", "qe_level"})
        if (bw::lua::CLua* lua = bw::lua::CLua::GetLua(name))
            lua->Run("collectgarbage()");
    const raderero::CScriptPool& pool = raderero::ScriptPool();
    return Figures{pool.UsedBytes(), pool.HighWaterBytes(), ResidentBytes(), mallinfo2().uordblks};
}

void Print(const char* part, long done, long ended, const Figures& figures)
{
    static const auto start = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-8s %8ld  used %9zu  high-water %9zu  rss %10zu  heap %10zu  levels ended %5ld  %7.1f s\n",
                part, done, figures.used, figures.highWater, figures.resident, figures.heap, ended, seconds);
    std::fflush(stdout);
}

// Runs the part in tenths, printing the figures after each; the figures at
// its middle and at its end.
template <class Step>
void Part(Soak& soak, const char* name, long count, Step step, Figures* middle = nullptr,
          Figures* end = nullptr)
{
    if (!Wanted(name) || count <= 0)
        return;
    Print(name, 0, soak.LevelsEnded(), Measure());
    for (int tenth = 1; tenth <= 10 && !Stopped(); ++tenth)
    {
        const long last = count * tenth / 10;
        for (long i = count * (tenth - 1) / 10; i < last && !Stopped(); ++i)
        {
            soak.SetPlace(name, i);
            step(i);
        }
        if (Stopped())
            return;
        const Figures figures = Measure();
        Print(name, last, soak.LevelsEnded(), figures);
        if (tenth == 5 && middle)
            *middle = figures;
        if (tenth == 10 && end)
            *end = figures;
    }
}

long long Growth(size_t from, size_t to)
{
    return static_cast<long long>(to) - static_cast<long long>(from);
}

int Run()
{
    const double scale = Scale();
    Soak soak;
    soak.StartToTheMenu();
    Part(soak, "options", static_cast<long>(100000 * scale), [&](long) { soak.OpenAndCloseOptions(); });
    if (Wanted("hover") && !Stopped())
    {
        soak.SetPlace("hover", 0);
        soak.EnterLevel();
        Part(soak, "hover", static_cast<long>(1000000 * scale), [&](long i) { soak.Hover(i); });
        if (!Stopped())
            soak.LeaveLevel();
    }
    const long levels = static_cast<long>(1000 * scale);
    Figures middle{}, end{};
    Part(
        soak, "levels", levels, [&](long) { soak.PlayLevelCycle(); }, &middle, &end);
    if (Stopped())
    {
        std::printf("stopped by a termination request after %ld level cycles\n", soak.LevelsEnded());
        return kStoppedExit;
    }
    if (!Wanted("levels") || levels < 2)
        return 0;
    const long lastHalf = levels - levels / 2;
    const long long used = Growth(middle.used, end.used), highWater = Growth(middle.highWater, end.highWater);
    std::printf("the last %ld of %ld level cycles (all ended): used %+lld, high-water %+lld, rss %+lld, heap "
                "%+lld bytes\n",
                lastHalf, levels, used, highWater, Growth(middle.resident, end.resident),
                Growth(middle.heap, end.heap));
    // Levelling off: what a level cycle keeps in the arena would fill it in
    // some thousands of levels at this rate.
    const long long limit = kArenaGrowthPerLevel * lastHalf;
    if (used > limit || highWater > limit)
    {
        std::fflush(stdout);
        std::fprintf(stderr,
                     "soak failed: the arena grows with the levels: more than %lld bytes in the last %ld\n",
                     limit, lastHalf);
        return 1;
    }
    return 0;
}
} // namespace

int main()
{
    // Headless unless told otherwise: no X server, no sound hardware.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("BW_HEADLESS", "1", 0);
    bw::platform::InstallQuitSignals();
    try
    {
        return Run();
    }
    catch (const Failure& failure)
    {
        std::fflush(stdout);
        std::fprintf(stderr, "soak failed: %s\n", failure.text.c_str());
        return 1;
    }
}
