#include "core/log.h"

#include "tests/support/secondprocess.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using bw::diag::CLog;

uint32_t g_TestTick = 0;
uint32_t TestTick()
{
    return g_TestTick;
}

struct PrefixCase
{
    uint32_t elapsed;
    const char* channel;
    int level;
    const char* expected;
};

TEST(LogPrefix, FormatsElapsedTimeChannelAndLevel)
{
    const PrefixCase cases[] = {
        {0, "app", 1, "[00:00:00:000][app][1]: "},
        {3723004, "graphics", 3, "[01:02:03:004][graphics][3]: "},
        {59999, "texman", 0, "[00:00:59:999][texman][0]: "},
        {86400000, "core", 2, "[24:00:00:000][core][2]: "},
        {360000000 + 61001, "lua", 1, "[100:01:01:001][lua][1]: "},
    };
    for (const PrefixCase& c : cases)
        EXPECT_EQ(bw::diag::FormatLogPrefix(c.elapsed, c.channel, c.level), c.expected) << c.elapsed;
}

class LogFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_TestTick = 0;
        m_Log.SetTickSource(&TestTick);
    }
    std::wstring LogPath() const { return bwtest::Wide(m_Dir.File("log.bwlog")); }
    std::string Contents() const { return bwtest::ReadFile(m_Dir.File("log.bwlog")); }

    bwtest::TempDir m_Dir;
    CLog m_Log;
};

TEST_F(LogFileTest, WritesPrefixedLinesFromTheOpeningTime)
{
    g_TestTick = 5000;
    m_Log.Open(LogPath().c_str());
    g_TestTick = 6500;
    m_Log.Write("app", bw::diag::LogInfo, "hello %d %s", 42, "world");
    g_TestTick = 5000 + 3723004;
    m_Log.Write("graphics", bw::diag::LogWarning, "100%% done");
    m_Log.Close();
    EXPECT_EQ(Contents(), "[00:00:00:000][log][1]: log created\n"
                          "[00:00:01:500][app][1]: hello 42 world\n"
                          "[01:02:03:004][graphics][2]: 100% done\n");
}

TEST_F(LogFileTest, ElapsedTimeSurvivesTheTickCounterWrapping)
{
    g_TestTick = 0xFFFFFF00u;
    m_Log.Open(LogPath().c_str());
    g_TestTick = 0x100;
    m_Log.Write("app", 1, "after wrap");
    m_Log.Close();
    EXPECT_NE(Contents().find("[00:00:00:512][app][1]: after wrap\n"), std::string::npos);
}

TEST_F(LogFileTest, ErrorLineIsOnDiskRightAfterTheCall)
{
    m_Log.Open(LogPath().c_str());
    m_Log.Write("app", bw::diag::LogError, "broken");
    EXPECT_NE(Contents().find("[00:00:00:000][app][3]: broken\n"), std::string::npos);
}

TEST_F(LogFileTest, FlushPutsBufferedLinesOnDisk)
{
    m_Log.Open(LogPath().c_str());
    m_Log.Write("app", bw::diag::LogInfo, "quiet");
    m_Log.Flush();
    EXPECT_NE(Contents().find("[app][1]: quiet\n"), std::string::npos);
}

TEST_F(LogFileTest, LinesBeforeOpenAreWrittenOnceItOpens)
{
    m_Log.Write("StringTable", bw::diag::LogWarning, "strings %s", "missing");
    m_Log.Write("core", bw::diag::LogError, "bad debug value");
    g_TestTick = 700;
    m_Log.Open(LogPath().c_str());
    m_Log.Close();
    EXPECT_EQ(Contents(), "[00:00:00:000][log][1]: log created\n"
                          "[00:00:00:000][StringTable][2]: strings missing\n"
                          "[00:00:00:000][core][3]: bad debug value\n");
}

TEST_F(LogFileTest, KeptLinesAreBoundedAndTheDropIsReported)
{
    for (size_t i = 0; i < CLog::MaxKeptLines + 10; ++i)
        m_Log.Write("app", 0, "line %zu", i);
    m_Log.Open(LogPath().c_str());
    m_Log.Close();
    std::string text = Contents();
    EXPECT_NE(text.find("[app][0]: line 4095\n"), std::string::npos);
    EXPECT_EQ(text.find("[app][0]: line 4096\n"), std::string::npos);
    EXPECT_NE(text.find("[log][2]: 10 lines written before the log opened were dropped\n"),
              std::string::npos);
}

TEST_F(LogFileTest, WideLinesAreWrittenAsUtf8)
{
    m_Log.Open(LogPath().c_str());
    m_Log.WriteW("app", 1, L"%ls %d %s", L"\u041f\u0440\u0438\u0432\u0435\u0442", 7, "narrow");
    const wchar_t pair[] = {L'a', 0xD83D, 0xDE00, L'b', 0xDC00, 0};
    m_Log.WriteW("app", 1, L"%ls", pair);
    m_Log.Close();
    std::string text = Contents();
    EXPECT_NE(text.find("[app][1]: \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 7 narrow\n"),
              std::string::npos);
    EXPECT_NE(text.find("[app][1]: a\xF0\x9F\x98\x80"
                        "b\xEF\xBF\xBD\n"),
              std::string::npos);
}

TEST_F(LogFileTest, AFileThatCannotBeOpenedLeavesTheLogClosed)
{
    m_Log.Open(bwtest::Wide(m_Dir.File("missing/folder/log.bwlog")).c_str());
    EXPECT_FALSE(m_Log.IsOpen());
    m_Log.Write("app", 3, "dropped");
    m_Log.Flush();
}

// A link in the log's place is replaced: what it points to stays whole.
TEST_F(LogFileTest, ALinkInTheLogsPlaceIsReplacedNotFollowed)
{
    const std::string target = m_Dir.File("precious");
    bwtest::WriteFile(target, "the user's own text");
    ASSERT_EQ(symlink(target.c_str(), m_Dir.File("log.bwlog").c_str()), 0);
    m_Log.Open(LogPath().c_str());
    ASSERT_TRUE(m_Log.IsOpen());
    m_Log.Write("app", bw::diag::LogError, "written");
    m_Log.Close();
    EXPECT_EQ(bwtest::ReadFile(target), "the user's own text");
    EXPECT_NE(Contents().find("[app][3]: written\n"), std::string::npos);
    struct stat info;
    ASSERT_EQ(lstat(m_Dir.File("log.bwlog").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
}

TEST_F(LogFileTest, LongLinesAreWrittenWhole)
{
    std::string longText(5000, 'x');
    m_Log.Open(LogPath().c_str());
    m_Log.Write("app", 1, "%s", longText.c_str());
    m_Log.Close();
    EXPECT_NE(Contents().find("[app][1]: " + longText + "\n"), std::string::npos);
}
} // namespace

namespace
{
// 0 when the log could not be opened, 1 when it could.
int OpenLogInChild(const std::vector<std::string>& arguments)
{
    const std::string& path = arguments.at(0);
    bw::diag::CLog second;
    second.Open(std::wstring(path.begin(), path.end()).c_str());
    return second.IsOpen() ? 1 : 0;
}
const bool g_OpenLog = bwtest::RegisterChildAction("open-log", &OpenLogInChild);

TEST(LogOwnership, ALogHeldByAnotherProcessIsNotTruncated)
{
    bwtest::TempDir dir;
    std::string path = dir.File("log.bwlog");
    std::wstring wide(path.begin(), path.end());
    bw::diag::CLog first;
    first.SetTickSource([]() -> uint32_t { return 0; });
    first.Open(wide.c_str());
    first.Write("app", 3, "first instance");
    // Another process: the lock is held by another open file.
    EXPECT_EQ(bwtest::RunChild("open-log", {path}), 0);
    first.Write("app", 3, "still here");
    EXPECT_EQ(bwtest::ReadFile(path), "[00:00:00:000][log][1]: log created\n"
                                      "[00:00:00:000][app][3]: first instance\n"
                                      "[00:00:00:000][app][3]: still here\n");
    first.Close();
    bw::diag::CLog third;
    third.Open(wide.c_str());
    EXPECT_TRUE(third.IsOpen());
}
} // namespace
