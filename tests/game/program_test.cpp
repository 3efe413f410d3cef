// The game's program as a user starts it: two processes on the sample's
// data, the second refused, the first ended by a termination request and
// shutting down in order; and `make run`'s road through the run script.
#include "tests/game/gamefolder.h"
#include "tests/support/secondprocess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
using bwtest::GameFolder;

TEST(GameProgramTest, SecondStartIsRefusedAndTerminationShutsDownInOrder)
{
    GameFolder folder;
    pid_t first = folder.Start({});
    ASSERT_GT(first, 0);
    ASSERT_TRUE(folder.WaitUntilListening());
    pid_t second = folder.Start({});
    ASSERT_GT(second, 0);
    EXPECT_EQ(GameFolder::ExitCode(second), 0);
    // The first start handles the notice in its message loop and its line
    // reaches the file at once: wait for it (a loaded machine may take a
    // while) before ending it.
    const std::string notice = "[app][1]: another start of the game: the window comes to the front\n";
    bool heard = false;
    for (int i = 0; i < 1000 && !heard; ++i)
    {
        heard = folder.Log().find(notice) != std::string::npos;
        if (!heard)
            usleep(10000);
    }
    EXPECT_TRUE(heard) << "the notice line is in the file while the game runs";

    ASSERT_EQ(kill(first, SIGTERM), 0);
    EXPECT_EQ(GameFolder::ExitCode(first), 0);
    std::string log = folder.Log();
    // One log, the first start's: the refused one neither cut it short nor
    // wrote into it.
    EXPECT_EQ(log.find("[log][1]: log created\n"), log.rfind("[log][1]: log created\n"));
    // The window took the design size of the sample's constants.
    EXPECT_NE(log.find("m_SourceWidth=1024 m_SourceHeight=768 m_Width=1024 m_Height=768"), std::string::npos)
        << log;
    EXPECT_NE(log.find(notice), std::string::npos) << log;
    size_t shutdown = log.find("[app][0]: shutdown...\n");
    size_t complete = log.find("[app][1]: shutdown complete...\n");
    size_t destroyed = log.find("[app][1]: app destroyed\n");
    ASSERT_NE(shutdown, std::string::npos) << log;
    EXPECT_LT(shutdown, complete);
    EXPECT_LT(complete, destroyed);
}

// `make run`'s road: the run script, given the build folder as a path
// relative to the source tree, starts the game on the sample's data.
TEST(GameProgramTest, RunScriptStartsTheSampleGameFromARelativeBuildFolder)
{
    GameFolder folder;
    const std::string build = std::filesystem::path(BW_GAME_BINARY).parent_path().parent_path();
    const std::string relative = std::filesystem::relative(build, bwtest::SourceDir());
    bwtest::SpawnOptions options;
    options.folder = bwtest::SourceDir();
    const pid_t game = bwtest::Spawn("/bin/sh", {"sh", "tools/run-game.sh", relative}, options);
    ASSERT_GT(game, 0);
    ASSERT_TRUE(folder.WaitUntilListening());
    ASSERT_EQ(kill(game, SIGTERM), 0);
    EXPECT_EQ(GameFolder::ExitCode(game), 0);
    // It ran on the sample's own data (its clip table) to an orderly end.
    const std::string log = folder.Log();
    EXPECT_NE(log.find("[anim][1]: Clips loaded\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[app][1]: app destroyed\n"), std::string::npos) << log;
}
} // namespace
