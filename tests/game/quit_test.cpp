// The game's program ends on a quit request within the bound whatever its
// scripts do: a script that never returns is stopped within a second and the
// log tells where; one the stop cannot reach (a finaliser or an error handler
// that loops, a replaced hook, a long C call) is ended by the watchdog with
// the log's earlier lines and the script's stack on disk; a second request
// ends the game at once, its lines on disk. Ordinary lines reach the file
// while the game runs, so that a kill does not lose them.
#include "game/entry.h"
#include "platform/system/quitrequest.h"
#include "tests/game/gamefolder.h"
#include "tests/support/secondprocess.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>

namespace
{
using bwtest::GameFolder;
using Clock = std::chrono::steady_clock;

// Waits until the game made the file.
bool WaitForFile(const std::string& path)
{
    for (int i = 0; i < 600 && !std::filesystem::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return std::filesystem::exists(path);
}

// The start-up script, before the main script: it says it runs, then spins.
const struct
{
    const char* kind;
    const char* script;
    const char* stack; // a line of the stack in the log
} kSpinners[] = {
    {"a loop", "function spin() io.open('spinning', 'w'):close() while true do end end\nspin()\n",
     "scripts/init.lua\"]:1: in function 'spin'"},
    {"a coroutine",
     "local co = coroutine.create(function() io.open('spinning', 'w'):close() while true do end end)\n"
     "coroutine.resume(co)\n",
     "(the coroutine's resumer)"},
};

TEST(GameQuitTest, ATerminationEndsAScriptThatNeverReturnsBeforeTheWatchdog)
{
    for (const auto& spinner : kSpinners)
    {
        GameFolder folder;
        bwtest::WriteFile(folder.Game("scripts/init.lua"), spinner.script);
        const pid_t game = folder.Start({});
        ASSERT_GT(game, 0);
        ASSERT_TRUE(WaitForFile(folder.Game("spinning"))) << spinner.kind;
        const Clock::time_point asked = Clock::now();
        ASSERT_EQ(kill(game, SIGTERM), 0);
        EXPECT_EQ(bwtest::WaitForExit(game, 20), 0) << spinner.kind;
        // Well before the watchdog's 3 s, on a loaded machine under the sanitizers.
        EXPECT_LT(Clock::now() - asked, std::chrono::seconds(2)) << spinner.kind;
        const std::string log = folder.Log();
        const size_t stopped = log.find("[lua][1]: the game is closing: the running script is stopped at\n");
        ASSERT_NE(stopped, std::string::npos) << spinner.kind << "\n" << log;
        EXPECT_NE(log.find(spinner.stack, stopped), std::string::npos) << spinner.kind << "\n" << log;
        EXPECT_NE(log.find("[app][1]: app destroyed\n"), std::string::npos) << spinner.kind << "\n" << log;
    }
}

// A second request does not wait for the first: a close handler that never
// returns holds the game up no longer, the signal ends it, and what was
// logged before it is in the file.
TEST(GameQuitTest, ASecondTerminationEndsTheGameAtOnceWithItsLinesOnDisk)
{
    GameFolder folder;
    const std::string main = bwtest::ReadFile(folder.Game("scripts/main.lua"));
    bwtest::WriteFile(folder.Game("scripts/main.lua"),
                      main + "function quest.OnClose()\n"
                             "  bw.diag.LogA('script', 1, 'the close handler runs')\n"
                             "  io.open('closing', 'w'):close() while true do end\n"
                             "end\n");
    const pid_t game = folder.Start({});
    ASSERT_GT(game, 0);
    ASSERT_TRUE(folder.WaitUntilListening());
    ASSERT_EQ(kill(game, SIGTERM), 0);
    ASSERT_TRUE(WaitForFile(folder.Game("closing")));
    const Clock::time_point asked = Clock::now();
    ASSERT_EQ(kill(game, SIGTERM), 0);
    EXPECT_EQ(bwtest::WaitForExit(game, 20), 128 + SIGTERM);
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(1));
    const std::string log = folder.Log();
    const size_t handler = log.find("[script][1]: the close handler runs\n");
    EXPECT_NE(log.find("[app][1]: app created\n"), std::string::npos) << log;
    ASSERT_NE(handler, std::string::npos) << log;
    EXPECT_NE(log.find("[app][2]: a second quit request: the game ends at once\n", handler),
              std::string::npos)
        << log;
}

// How a quit is asked for: a signal, or the window's close.
enum class Ask
{
    Term,
    Int,
    Close
};

const char* Name(Ask ask)
{
    return ask == Ask::Term ? "SIGTERM" : ask == Ask::Int ? "SIGINT" : "the window's close";
}

// In a fresh start of this binary: the game's program, whose window gets a
// close once the main script has made "ready".
int RunGameClosedWhenReady(const std::vector<std::string>&)
{
    std::thread(
        []
        {
            for (int i = 0; i < 600 && !std::filesystem::exists("ready"); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            SDL_Event close;
            std::memset(&close, 0, sizeof(close));
            close.type = SDL_WINDOWEVENT;
            close.window.event = SDL_WINDOWEVENT_CLOSE;
            for (Uint32 id = 1; id < 16 && !close.window.windowID; ++id)
                if (SDL_GetWindowFromID(id))
                    close.window.windowID = id;
            SDL_PushEvent(&close);
        })
        .detach();
    char name[] = "bwgame";
    char* argv[] = {name, nullptr};
    return game::GameMain(1, argv);
}
const bool g_Closed = bwtest::RegisterChildAction("game-closed-when-ready", &RunGameClosedWhenReady);

// What a script can do that the stop cannot unwind; run by the function
// stuck, which first makes "stuck".
const struct
{
    const char* kind;
    const char* body;
    const char* frame; // a line of the stack the log shows
} kStuck[] = {
    {"a looping finaliser",
     "local p = newproxy(true) getmetatable(p).__gc = function() while true do end end p = nil "
     "collectgarbage()",
     "in function 'collectgarbage'"},
    {"a looping error handler", "xpcall(function() error('no') end, function() while true do end end)",
     "in function 'xpcall'"},
    {"a replaced hook", "debug.sethook(function() end, '', 1e9) while true do end", "in function 'stuck'"},
    {"a long string.find", "string.find(string.rep('a', 40), string.rep('a*', 30) .. 'b')",
     "[C]: in function 'find'"},
    {"os.execute('sleep 20')", "os.execute('sleep 20')", "[C]: in function 'execute'"},
};

std::string StuckFunction(const char* body)
{
    return std::string("function stuck() io.open('stuck', 'w'):close() ") + body + " end\n";
}

// Games started side by side, each on a folder of its own. A folder sets
// this process's per-user folders while it lives: each game starts as soon
// as its folder is made, and the folders go in the reverse order.
class Games
{
public:
    ~Games()
    {
        while (!m_Folders.empty())
            m_Folders.pop_back();
    }
    GameFolder& Add()
    {
        m_Folders.emplace_back(new GameFolder);
        m_Pids.push_back(0);
        return *m_Folders.back();
    }
    void Start(Ask ask, const std::map<std::string, std::string>& environment = {})
    {
        GameFolder& folder = *m_Folders.back();
        bwtest::SpawnOptions options;
        options.folder = folder.Game("");
        options.errors = folder.Path("stderr.txt");
        options.environment = environment;
        options.environment["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=1";
        m_Pids.back() = ask == Ask::Close ? bwtest::StartChild("game-closed-when-ready", {}, options)
                                          : bwtest::Spawn(BW_GAME_BINARY, {BW_GAME_BINARY}, options);
    }
    size_t Count() const { return m_Folders.size(); }
    GameFolder& Folder(size_t i) { return *m_Folders[i]; }
    pid_t Pid(size_t i) const { return m_Pids[i]; }

private:
    std::vector<std::unique_ptr<GameFolder>> m_Folders;
    std::vector<pid_t> m_Pids;
};

// The bound, and what a loaded machine adds to the watchdog's own look.
const auto kEndsWithin = std::chrono::milliseconds(bw::platform::DefaultQuitBound + 2500);

struct Expected
{
    int exitCode;
    const char* stopped; // the log's line of the stop
};

// Once each game of kStuck has written file into its folder, the quit is
// asked of it: by a signal, or (Ask::Close) by the game itself closing its
// window; when each was asked.
void AskEachOnceReady(Games& games, const char* file, Ask ask, std::vector<Clock::time_point>& asked)
{
    asked.assign(games.Count(), Clock::time_point());
    for (size_t i = 0; i < games.Count(); ++i)
    {
        ASSERT_TRUE(WaitForFile(games.Folder(i).Game(file))) << kStuck[i].kind;
        asked[i] = Clock::now();
        if (ask != Ask::Close)
        {
            ASSERT_EQ(kill(games.Pid(i), ask == Ask::Term ? SIGTERM : SIGINT), 0);
        }
    }
}

void ExpectEnd(Games& games, size_t i, const std::string& what, const Clock::time_point& asked,
               const Expected& expected, const char* earlier, const char* frame)
{
    const int code = bwtest::WaitForExit(games.Pid(i), 30);
    EXPECT_EQ(code, expected.exitCode) << what;
    EXPECT_LT(Clock::now() - asked, kEndsWithin) << what;
    const std::string log = games.Folder(i).Log();
    const size_t before = log.find(earlier);
    EXPECT_NE(before, std::string::npos) << what << ": the earlier lines\n" << log;
    const size_t stopped = log.find(expected.stopped);
    ASSERT_NE(stopped, std::string::npos) << what << "\n" << log;
    EXPECT_NE(log.find(frame, stopped), std::string::npos) << what << ": the stack\n" << log;
}

const Expected kWatchdog{bw::platform::WatchdogExitCode,
                         "[lua][3]: the game is ended while a script runs at\n"};

// The request comes while the script is stuck: the stop unwinds what it can
// reach (a child process is ended); the watchdog ends the rest.
TEST(GameQuitTest, ASignalEndsAScriptStuckWhereTheStopCannotReach)
{
    for (Ask ask : {Ask::Term, Ask::Int})
    {
        Games games;
        for (const auto& s : kStuck)
        {
            GameFolder& folder = games.Add();
            bwtest::WriteFile(folder.Game("scripts/init.lua"),
                              "bw.diag.LogA('script', 1, 'before the script') " + StuckFunction(s.body) +
                                  "stuck()\n");
            games.Start(ask);
        }
        std::vector<Clock::time_point> asked;
        ASSERT_NO_FATAL_FAILURE(AskEachOnceReady(games, "stuck", ask, asked));
        for (size_t i = 0; i < games.Count(); ++i)
        {
            const bool child = std::strcmp(kStuck[i].kind, "os.execute('sleep 20')") == 0;
            const Expected stop =
                child ? Expected{0, "[lua][1]: the game is closing: the running script is stopped at\n"}
                      : kWatchdog;
            ExpectEnd(games, i, std::string(kStuck[i].kind) + " under " + Name(ask), asked[i], stop,
                      "[script][1]: before the script\n", kStuck[i].frame);
        }
    }
}

// The game closes, and its close handler gets stuck: whichever way the quit
// was asked for, the watchdog ends it.
TEST(GameQuitTest, AQuitEndsTheGameWhenItsCloseHandlerGetsStuck)
{
    for (Ask ask : {Ask::Term, Ask::Int, Ask::Close})
    {
        Games games;
        for (const auto& s : kStuck)
        {
            GameFolder& folder = games.Add();
            const std::string main = bwtest::ReadFile(folder.Game("scripts/main.lua"));
            bwtest::WriteFile(
                folder.Game("scripts/main.lua"),
                main + StuckFunction(s.body) +
                    "function quest.OnClose() bw.diag.LogA('script', 1, 'the close handler runs') "
                    "stuck() end\n"
                    "io.open('ready', 'w'):close()\n");
            games.Start(ask);
        }
        std::vector<Clock::time_point> asked;
        ASSERT_NO_FATAL_FAILURE(AskEachOnceReady(games, "ready", ask, asked));
        for (size_t i = 0; i < games.Count(); ++i)
            ExpectEnd(games, i, std::string(kStuck[i].kind) + " under " + Name(ask), asked[i], kWatchdog,
                      "[script][1]: the close handler runs\n", kStuck[i].frame);
    }
}

// SDL's dummy driver makes no window: the quit request is still heard.
TEST(GameQuitTest, ATerminationEndsTheGameWithoutAWindow)
{
    Games games;
    GameFolder& folder = games.Add();
    const std::string main = bwtest::ReadFile(folder.Game("scripts/main.lua"));
    bwtest::WriteFile(folder.Game("scripts/main.lua"), main + "io.open('ready', 'w'):close()\n");
    games.Start(Ask::Term, {{"SDL_VIDEODRIVER", "dummy"}});
    ASSERT_TRUE(WaitForFile(folder.Game("ready")));
    const Clock::time_point asked = Clock::now();
    ASSERT_EQ(kill(games.Pid(0), SIGTERM), 0);
    EXPECT_EQ(bwtest::WaitForExit(games.Pid(0), 30), 0);
    EXPECT_LT(Clock::now() - asked, kEndsWithin);
    const std::string log = folder.Log();
    EXPECT_NE(log.find("[app][1]: shutdown complete...\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[app][1]: app destroyed\n"), std::string::npos) << log;
}

// An ordinary line reaches the file while the game runs: a kill that gives
// the game no chance to flush finds it there.
TEST(GameQuitTest, AnInfoLineIsInTheFileWhenTheGameIsKilled)
{
    GameFolder folder;
    const std::string line = "[script][1]: the main script has run\n";
    const std::string main = bwtest::ReadFile(folder.Game("scripts/main.lua"));
    bwtest::WriteFile(
        folder.Game("scripts/main.lua"),
        main + "bw.diag.LogA('script', 1, 'the main script has run') io.open('ready', 'w'):close()\n");
    const pid_t game = folder.Start({});
    ASSERT_GT(game, 0);
    ASSERT_TRUE(WaitForFile(folder.Game("ready")));
    const Clock::time_point logged = Clock::now();
    bool onDisk = false;
    while (!onDisk && Clock::now() - logged < std::chrono::seconds(10))
    {
        onDisk = folder.Log().find(line) != std::string::npos;
        if (!onDisk)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto delay = Clock::now() - logged;
    ASSERT_EQ(kill(game, SIGKILL), 0);
    EXPECT_EQ(bwtest::WaitForExit(game, 20), 128 + SIGKILL);
    EXPECT_TRUE(onDisk);
    EXPECT_LT(delay, std::chrono::seconds(3)) << "within the log's delay, on a loaded machine";
    EXPECT_NE(folder.Log().find(line), std::string::npos) << folder.Log();
}
} // namespace
