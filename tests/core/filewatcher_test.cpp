/*
 * Checks a watcher that notices changed files by their last-write time, either by polling inside
 * IsFilesChanged or with watch threads. Changes are collected as marks that stay until they are
 * reset or cleared. The disabling switch and the thread period are static, so the fixture sets
 * them before each test. Thread tests wait with a deadline, since the moment at which a thread
 * looks is not fixed.
 */
#include "core/filewatcher.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

using bw::misc::CFileWatcher;

namespace
{
using bwtest::Wide;

// Moves the file's last-write time on, as a save a moment later would.
void Touch(const std::string& path, int seconds)
{
    auto stamp = std::filesystem::last_write_time(path);
    // Adds to the file's own stamp instead of taking the present time, so two saves in quick
    // succession still differ.
    std::filesystem::last_write_time(path, stamp + std::chrono::seconds(seconds));
}

// Saves the file again (every 100 ms) until a watch thread (period 5 ms) has
// seen it, for ten seconds at most.
bool SaveUntilSeen(CFileWatcher& watcher, const std::string& path)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int k = 1; !watcher.IsFilesChanged(); ++k)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // True for k = 1, 21, 41 and so on. The seconds added grow with k, so each save moves the
        // stamp further on.
        if (k % 20 == 1)
            Touch(path, k);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class FileWatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CFileWatcher::SetWatchingDisabled(false);
        CFileWatcher::SetThreadPeriod(5);
        a = dir.File("a.lua");
        b = dir.File("b.lua");
        bwtest::WriteFile(a, "a");
        bwtest::WriteFile(b, "b");
    }
    // The period outlives the watcher and the test, so it is set back to a second for whatever
    // runs next.
    void TearDown() override { CFileWatcher::SetThreadPeriod(1000); }

    bwtest::TempDir dir;
    std::string a, b;
};
} // namespace

TEST_F(FileWatcherTest, DisabledWatchingRefusesEveryFile)
{
    CFileWatcher::SetWatchingDisabled(true);
    CFileWatcher watcher(false, 0);
    // The file exists and is to be marked at once, yet it is refused and no mark appears.
    EXPECT_FALSE(watcher.WatchFile(Wide(a), true));
    EXPECT_FALSE(watcher.IsFilesChanged());
    CFileWatcher::SetWatchingDisabled(false);
}

TEST_F(FileWatcherTest, SamePathIsWatchedOnce)
{
    CFileWatcher watcher(false, 0);
    EXPECT_TRUE(watcher.WatchFile(Wide(a), true));
    // The second call succeeds as well but adds no entry, so the file is listed once.
    EXPECT_TRUE(watcher.WatchFile(Wide(a), true));
    EXPECT_EQ(std::vector<std::wstring>{Wide(a)}, watcher.GetChangedFiles());
}

TEST_F(FileWatcherTest, InitialMarkAndReset)
{
    CFileWatcher watcher(false, 0);
    watcher.WatchFile(Wide(a), true);
    // The last argument says whether the file counts as changed from the start; here only a does.
    watcher.WatchFile(Wide(b), false);
    EXPECT_TRUE(watcher.IsFilesChanged());
    watcher.ResetChanges();
    EXPECT_FALSE(watcher.IsFilesChanged());
}

TEST_F(FileWatcherTest, PollingReportsAChangeOnceUntilReset)
{
    CFileWatcher watcher(false, 0);
    watcher.WatchFile(Wide(a), false);
    watcher.WatchFile(Wide(b), false);
    EXPECT_FALSE(watcher.IsFilesChanged());
    Touch(b, 1);
    // Two saves before one check give one entry.
    Touch(b, 2);
    EXPECT_TRUE(watcher.IsFilesChanged());
    EXPECT_EQ(std::vector<std::wstring>{Wide(b)}, watcher.GetChangedFiles());
    watcher.ResetChanges();
    // The check took over the new time of b, so after the reset the same save is not reported
    // again.
    EXPECT_FALSE(watcher.IsFilesChanged());
    Touch(a, 3);
    Touch(b, 3);
    EXPECT_TRUE(watcher.IsFilesChanged());
    EXPECT_EQ((std::vector<std::wstring>{Wide(a), Wide(b)}), watcher.GetChangedFiles());
}

TEST_F(FileWatcherTest, PollingWaitsForTheInterval)
{
    // The interval is an hour in milliseconds. The next look at the files is not due, so the
    // change goes unreported for now.
    CFileWatcher watcher(false, 3600000);
    watcher.WatchFile(Wide(a), false);
    Touch(a, 1);
    EXPECT_FALSE(watcher.IsFilesChanged());
}

TEST_F(FileWatcherTest, PollingNeverReportsAFileMissingAtFirst)
{
    CFileWatcher watcher(false, 0);
    // The false result says that a polled file was not there; creating it later has no effect on
    // this watcher.
    EXPECT_FALSE(watcher.WatchFile(Wide(dir.File("missing.lua")), false));
    bwtest::WriteFile(dir.File("missing.lua"), "now here");
    EXPECT_FALSE(watcher.IsFilesChanged());
}

TEST_F(FileWatcherTest, WatchThreadsReportAMissingFileOnceCreated)
{
    CFileWatcher watcher(true, 1000);
    std::string later = dir.File("later.lua");
    // With a watch thread a missing file is accepted, and its creation counts as a change.
    EXPECT_TRUE(watcher.WatchFile(Wide(later), false));
    EXPECT_FALSE(watcher.IsFilesChanged());
    bwtest::WriteFile(later, "created");
    ASSERT_TRUE(SaveUntilSeen(watcher, later));
    EXPECT_EQ(std::vector<std::wstring>{Wide(later)}, watcher.GetChangedFiles());
}

TEST_F(FileWatcherTest, ASaveRightAfterTheWatchStartsIsSeen)
{
    // The baseline is the file as it was when watched, whenever the watch
    // thread gets to run: one save at once, or a creation at once, is a change.
    CFileWatcher watcher(true, 1000);
    std::vector<std::wstring> expected;
    // Each file is changed just once, with no second save to help. If a thread took the baseline
    // when it first ran, it could miss that change, and eight rounds give it many chances to do
    // so.
    for (int k = 0; k < 8; ++k)
    {
        std::string saved = dir.File("saved" + std::to_string(k) + ".lua");
        std::string created = dir.File("created" + std::to_string(k) + ".lua");
        bwtest::WriteFile(saved, "old");
        ASSERT_TRUE(watcher.WatchFile(Wide(saved), false));
        Touch(saved, 1);
        ASSERT_TRUE(watcher.WatchFile(Wide(created), false));
        bwtest::WriteFile(created, "new");
        expected.push_back(Wide(saved));
        expected.push_back(Wide(created));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits for the number of files only; the comparison afterwards then shows which ones are
    // wrong.
    while (watcher.GetChangedFiles().size() < expected.size() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The list keeps the order of watching, not that of the names: saved0.lua stands before
    // created0.lua.
    EXPECT_EQ(expected, watcher.GetChangedFiles());
}

TEST_F(FileWatcherTest, ReplacedFilesAreSeen)
{
    CFileWatcher watcher(false, 0);
    watcher.WatchFile(Wide(a), false);
    std::string fresh = dir.File("fresh.lua");
    bwtest::WriteFile(fresh, "new");
    Touch(fresh, 5);
    // The rename puts another file in the place of a. The watcher follows the path, so it sees the
    // newer stamp.
    std::filesystem::rename(fresh, a);
    EXPECT_TRUE(watcher.IsFilesChanged());
}

TEST_F(FileWatcherTest, WatchThreadsMarkChanges)
{
    CFileWatcher watcher(true, 1000);
    EXPECT_TRUE(watcher.WatchFile(Wide(a), false));
    EXPECT_TRUE(watcher.WatchFile(Wide(b), false));
    ASSERT_TRUE(SaveUntilSeen(watcher, a));
    EXPECT_EQ(std::vector<std::wstring>{Wide(a)}, watcher.GetChangedFiles());
    // Stopped without waiting: the marks stay until a waiting call.
    watcher.ClearWatches(false);
    EXPECT_TRUE(watcher.IsFilesChanged());
    watcher.ClearWatches(true);
    EXPECT_FALSE(watcher.IsFilesChanged());
    EXPECT_TRUE(watcher.GetChangedFiles().empty());
}
