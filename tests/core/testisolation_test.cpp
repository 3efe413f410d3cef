// The isolation every test binary's main gives its tests (tests/support):
// each test here runs again alone, in a process of its own, doing what the
// isolation must catch; that run fails and says why.
#include "tests/support/secondprocess.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace
{
// The current test run alone with the variables set; its exit code and what
// it printed.
struct AloneRun
{
    int exitCode;
    std::string output;
};
AloneRun RunAlone(const std::map<std::string, std::string>& environment = {})
{
    bwtest::TempDir dir;
    bwtest::SpawnOptions options;
    options.environment = environment;
    options.output = dir.File("output.txt");
    const int exitCode = bwtest::RunThisTestAlone(options);
    return {exitCode, bwtest::ReadFile(options.output)};
}

TEST(TestIsolation, ATestThatLeavesTheEnvironmentChangedFails)
{
    if (bwtest::IsRunAlone())
    {
        setenv("BW_LEFT_BEHIND", "1", 1);
        unsetenv("BW_REMOVED");
        return;
    }
    const AloneRun run = RunAlone({{"BW_REMOVED", "here"}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("the test left the environment changed:\n"
                              "  set BW_LEFT_BEHIND=1\n"
                              "  removed BW_REMOVED (was here)\n"),
              std::string::npos)
        << run.output;
}

TEST(TestIsolation, ATestThatLeavesTheWorkingFolderElsewhereFails)
{
    if (bwtest::IsRunAlone())
    {
        ASSERT_EQ(chdir("/"), 0);
        return;
    }
    const AloneRun run = RunAlone();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("the test left the working folder at / (was " +
                              std::filesystem::current_path().string() + ")"),
              std::string::npos)
        << run.output;
}

void FailFatally()
{
    ASSERT_TRUE(false) << "the helper's check";
}

// The test goes no further than the helper whose check failed.
TEST(TestIsolation, AFatalFailureInAHelperEndsTheTest)
{
    if (bwtest::IsRunAlone())
    {
        FailFatally();
        std::printf("went on after the helper\n");
        return;
    }
    const AloneRun run = RunAlone();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("the helper's check"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("went on after the helper"), std::string::npos) << run.output;
}
} // namespace
