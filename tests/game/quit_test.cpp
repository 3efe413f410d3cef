// The game's program ends on a termination request within a second even
// while a script runs that never returns, and its log tells where the script
// was stopped; a second request ends it at once.
#include "tests/game/gamefolder.h"
#include "tests/support/secondprocess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace
{
using bwtest::GameFolder;
using Clock = std::chrono::steady_clock;

// Waits until the script made the file (it then spins).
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

TEST(GameQuitTest, ATerminationEndsAScriptThatNeverReturnsWithinASecond)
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
        EXPECT_LT(Clock::now() - asked, std::chrono::seconds(1)) << spinner.kind;
        const std::string log = folder.Log();
        const size_t stopped = log.find("[lua][1]: the game is closing: the running script is stopped at\n");
        ASSERT_NE(stopped, std::string::npos) << spinner.kind << "\n" << log;
        EXPECT_NE(log.find(spinner.stack, stopped), std::string::npos) << spinner.kind << "\n" << log;
        EXPECT_NE(log.find("[app][1]: app destroyed\n"), std::string::npos) << spinner.kind << "\n" << log;
    }
}

// A second request does not wait for the first: a close handler that never
// returns holds the game up no longer, the signal ends it.
TEST(GameQuitTest, ASecondTerminationEndsTheGameAtOnce)
{
    GameFolder folder;
    const std::string main = bwtest::ReadFile(folder.Game("scripts/main.lua"));
    bwtest::WriteFile(folder.Game("scripts/main.lua"),
                      main +
                          "function quest.OnClose() io.open('closing', 'w'):close() while true do end end\n");
    const pid_t game = folder.Start({});
    ASSERT_GT(game, 0);
    ASSERT_TRUE(folder.WaitUntilListening());
    ASSERT_EQ(kill(game, SIGTERM), 0);
    ASSERT_TRUE(WaitForFile(folder.Game("closing")));
    const Clock::time_point asked = Clock::now();
    ASSERT_EQ(kill(game, SIGTERM), 0);
    EXPECT_EQ(bwtest::WaitForExit(game, 20), 128 + SIGTERM);
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(1));
}
} // namespace
