// The sample game's program as a user starts it: two processes on the
// sample's data, the second refused, the first ended by a termination
// request and shutting down in order.
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
class GameProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mkdir(m_Dir.File("game").c_str(), 0755);
        mkdir(m_Dir.File("run").c_str(), 0700);
        bwtest::WriteFile(m_Dir.File("game/game.xml"), bwtest::ReadFile(bwtest::SourceDir() + "/sample/game.xml"));
        setenv("XDG_DATA_HOME", m_Dir.File("data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", m_Dir.File("run").c_str(), 1);
    }
    pid_t StartGame()
    {
        pid_t pid = fork();
        if (pid == 0)
        {
            if (chdir(m_Dir.File("game").c_str()) != 0)
                _exit(127);
            // Leaks are checked by the in-process tests: this toolchain's leak
            // checker can crash on the GL driver threads' dynamic TLS at exit
            // of a whole program.
            setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
            execl(BW_GAME_BINARY, BW_GAME_BINARY, static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    }
    // `make run`'s road: the run script, given the build folder as a path
    // relative to the source tree, starts the game on the sample's data.
    pid_t StartRunScript()
    {
        const std::string build = std::filesystem::path(BW_GAME_BINARY).parent_path().parent_path();
        const std::string relative = std::filesystem::relative(build, bwtest::SourceDir());
        pid_t pid = fork();
        if (pid == 0)
        {
            if (chdir(bwtest::SourceDir().c_str()) != 0)
                _exit(127);
            setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
            execl("/bin/sh", "sh", "tools/run-game.sh", relative.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    }
    std::string Log() { return bwtest::ReadFile(m_Dir.File("data/BWEngine/Sample Game/log.bwlog")); }
    // Waits (up to a minute: sanitizer builds start slowly) until the running
    // game listens for later starts.
    bool WaitUntilListening()
    {
        struct stat info;
        for (int i = 0; i < 600; ++i)
        {
            if (stat(m_Dir.File("run/NotifySample Game").c_str(), &info) == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    static int ExitCode(pid_t pid)
    {
        int status = -1;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    bwtest::TempDir m_Dir;
};

TEST_F(GameProgramTest, SecondStartIsRefusedAndTerminationShutsDownInOrder)
{
    pid_t first = StartGame();
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitUntilListening());
    pid_t second = StartGame();
    ASSERT_GT(second, 0);
    EXPECT_EQ(ExitCode(second), 0);
    // The first start handles the notice in its message loop and its line
    // reaches the file at once: wait for it (a loaded machine may take a
    // while) before ending it.
    const std::string notice = "[app][1]: another start of the game: the window comes to the front\n";
    bool heard = false;
    for (int i = 0; i < 1000 && !heard; ++i)
    {
        heard = Log().find(notice) != std::string::npos;
        if (!heard)
            usleep(10000);
    }
    EXPECT_TRUE(heard) << "the notice line is in the file while the game runs";

    ASSERT_EQ(kill(first, SIGTERM), 0);
    EXPECT_EQ(ExitCode(first), 0);
    std::string log = Log();
    // One log, the first start's: the refused one neither cut it short nor
    // wrote into it.
    EXPECT_EQ(log.find("[log][1]: log created\n"), log.rfind("[log][1]: log created\n"));
    // The window took the settings' size.
    EXPECT_NE(log.find("m_SourceWidth=1024 m_SourceHeight=768 m_Width=1024 m_Height=768"), std::string::npos) << log;
    EXPECT_NE(log.find(notice), std::string::npos) << log;
    size_t shutdown = log.find("[app][0]: shutdown...\n");
    size_t complete = log.find("[app][1]: shutdown complete...\n");
    size_t destroyed = log.find("[app][1]: app destroyed\n");
    ASSERT_NE(shutdown, std::string::npos) << log;
    EXPECT_LT(shutdown, complete);
    EXPECT_LT(complete, destroyed);
}

TEST_F(GameProgramTest, RunScriptStartsTheSampleGameFromARelativeBuildFolder)
{
    pid_t game = StartRunScript();
    ASSERT_GT(game, 0);
    ASSERT_TRUE(WaitUntilListening());
    ASSERT_EQ(kill(game, SIGTERM), 0);
    EXPECT_EQ(ExitCode(game), 0);
    // It ran on the sample's own data (its clip table) to an orderly end.
    const std::string log = Log();
    EXPECT_NE(log.find("[anim][1]: Clips loaded\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[app][1]: app destroyed\n"), std::string::npos) << log;
}
} // namespace
