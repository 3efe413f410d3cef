// The isolation every test binary's main gives its tests (tests/support):
// each test here runs again alone, in a process of its own, doing what the
// isolation must catch; that run fails and says why.
#include "core/datareport.h"
#include "core/log.h"
#include "core/settings.h"
#include "platform/system/quitrequest.h"
#include "tests/core/logcapture.h"
#include "tests/support/secondprocess.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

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

// The run alone failed, saying why.
void ExpectFailedSaying(const AloneRun& run, const std::string& why)
{
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find(why), std::string::npos) << run.output;
}

// Both passes of the run alone went through.
void ExpectBothPassesPassed(const AloneRun& run)
{
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Repeating all tests (iteration 2)"), std::string::npos) << run.output;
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
    ExpectFailedSaying(run, "the test left the environment changed:\n"
                            "  set BW_LEFT_BEHIND=1\n"
                            "  removed BW_REMOVED (was here)\n");
}

TEST(TestIsolation, ATestThatLeavesTheWorkingFolderElsewhereFails)
{
    if (bwtest::IsRunAlone())
    {
        ASSERT_EQ(chdir("/"), 0);
        return;
    }
    const AloneRun run = RunAlone();
    ExpectFailedSaying(run, "the test left the working folder at / (was " +
                                std::filesystem::current_path().string() + ")");
}

// How often part is found in text.
size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

const std::map<std::string, std::string> TwoPasses = {{"GTEST_REPEAT", "2"}};

TEST(TestIsolation, ATestThatLeavesTheLogOpenFails)
{
    if (bwtest::IsRunAlone())
    {
        static bwtest::TempDir dir;
        bw::diag::CLog::GetInstance()->Open(bwtest::Wide(dir.File("left.bwlog")).c_str());
        return;
    }
    const AloneRun run = RunAlone();
    ExpectFailedSaying(run, "the test left the engine's state changed:\n  the log is open\n");
}

TEST(TestIsolation, ATestThatLeavesAQuitRequestWaitingFails)
{
    if (bwtest::IsRunAlone())
    {
        bw::platform::RequestQuit();
        return;
    }
    const AloneRun run = RunAlone();
    ExpectFailedSaying(run, "the test left the engine's state changed:\n  a quit request waits\n");
}

// The first pass makes what is made once; a later pass that leaves more live
// engine objects than it found keeps them every time it runs.
TEST(TestIsolation, ATestThatKeepsLiveObjectsWithEveryPassFails)
{
    if (bwtest::IsRunAlone())
    {
        static std::vector<std::unique_ptr<bw::core::CSettingsGroup>> kept;
        kept.push_back(std::make_unique<bw::core::CSettingsGroup>());
        return;
    }
    const AloneRun run = RunAlone(TwoPasses);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(
        CountOf(run.output, "the test left the engine's state changed:\n  1 more live engine objects ("), 1u)
        << run.output;
}

TEST(TestIsolation, AnObjectMadeOnceInTheFirstPassIsNoFailure)
{
    if (bwtest::IsRunAlone())
    {
        static bw::core::CSettingsGroup once;
        return;
    }
    const AloneRun run = RunAlone(TwoPasses);
    ExpectBothPassesPassed(run);
}

// What the process keeps starts again for every test: the second pass finds
// the log without the first one's kept lines, and a report told in the first
// pass is told again.
TEST(TestIsolation, EveryPassFindsTheLogAndTheReportsAsTheFirstDid)
{
    if (bwtest::IsRunAlone())
    {
        {
            bwtest::LogCapture log;
            EXPECT_EQ(log.Text().find("kept from the pass before"), std::string::npos) << log.Text();
            EXPECT_TRUE(bw::diag::ReportData("test", "isolation.xml: element", "attribute",
                                             bw::diag::NotANumber, "x", "0"));
        }
        bw::diag::CLog::GetInstance()->Write("test", bw::diag::LogInfo, "kept from the pass before");
        return;
    }
    const AloneRun run = RunAlone(TwoPasses);
    ExpectBothPassesPassed(run);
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
