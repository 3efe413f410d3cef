/*
 * Checks the log by writing through it on a clock the tests set by hand and comparing the file's
 * text with exact expected lines. Two fixtures each give a test its own folder and log: one looks
 * at content, opening and closing, the other at when lines reach the disk and how repeats are
 * folded. The clock variables are shared by the whole file, so each fixture sets its own back to
 * zero before a test. One test runs a second process, since it needs the log's file to be held by
 * somebody else.
 */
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

// The tests move this by hand between calls, so the elapsed times in the prefixes are exact
// numbers and no test has to sleep.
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
    // 3723004 ms is 1 h, 2 min, 3 s and 4 ms. Hours don't roll over into days: 86400000 gives 24,
    // and 360000000 gives 100, which widens the field to three digits.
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
        // The variable outlives each test, so a value left by the one before would otherwise
        // become the starting time here.
        g_TestTick = 0;
        m_Log.SetTickSource(&TestTick);
    }
    std::wstring LogPath() const { return bwtest::Wide(m_Dir.File("log.bwlog")); }
    // Reads the file itself, not the log's memory: a line that is still buffered doesn't show up
    // here.
    std::string Contents() const { return bwtest::ReadFile(m_Dir.File("log.bwlog")); }

    // Declared before the log, so that the log is destroyed first, while the folder object still
    // exists.
    bwtest::TempDir m_Dir;
    CLog m_Log;
};

TEST_F(LogFileTest, WritesPrefixedLinesFromTheOpeningTime)
{
    // Starting at 5000 shows that times count from the opening: tick 6500 is printed as 1 s 500
    // ms. The doubled percent sign shows that a text without arguments goes through the formatting
    // as well.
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
    // 256 ticks remain before the 32-bit counter wraps, and it then runs on to 256: 512 ms in all,
    // which unsigned subtraction gives without a special case.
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
    // Read with the log still open and neither flushed nor closed, so the line got to disk by its
    // level alone.
    EXPECT_NE(Contents().find("[00:00:00:000][app][3]: broken\n"), std::string::npos);
}

TEST_F(LogFileTest, FlushPutsBufferedLinesOnDisk)
{
    m_Log.Open(LogPath().c_str());
    m_Log.Write("app", bw::diag::LogInfo, "quiet");
    // An information line may wait in the buffer; without this call the file need not hold it yet.
    m_Log.Flush();
    EXPECT_NE(Contents().find("[app][1]: quiet\n"), std::string::npos);
}

TEST_F(LogFileTest, LinesBeforeOpenAreWrittenOnceItOpens)
{
    m_Log.Write("StringTable", bw::diag::LogWarning, "strings %s", "missing");
    m_Log.Write("core", bw::diag::LogError, "bad debug value");
    // The opening comes 700 ms after the kept lines, yet they are stamped zero and follow the "log
    // created" line in the order they were written.
    g_TestTick = 700;
    m_Log.Open(LogPath().c_str());
    m_Log.Close();
    EXPECT_EQ(Contents(), "[00:00:00:000][log][1]: log created\n"
                          "[00:00:00:000][StringTable][2]: strings missing\n"
                          "[00:00:00:000][core][3]: bad debug value\n");
}

TEST_F(LogFileTest, KeptLinesAreBoundedAndTheDropIsReported)
{
    // The number makes each text different, so the lines aren't folded into a count and each takes
    // a place of its own.
    for (size_t i = 0; i < CLog::MaxKeptLines + 10; ++i)
        m_Log.Write("app", 0, "line %zu", i);
    m_Log.Open(LogPath().c_str());
    m_Log.Close();
    std::string text = Contents();
    // The oldest lines are kept and the latest dropped: 0 to 4095 stay, 4096 to 4105 are the ten
    // reported. These literals rest on MaxKeptLines being 4096.
    EXPECT_NE(text.find("[app][0]: line 4095\n"), std::string::npos);
    EXPECT_EQ(text.find("[app][0]: line 4096\n"), std::string::npos);
    EXPECT_NE(text.find("[log][2]: 10 lines written before the log opened were dropped\n"),
              std::string::npos);
}

TEST_F(LogFileTest, AResetLogIsClosedAndKeepsNothingAndTellsTimeByTheClock)
{
    m_Log.Open(LogPath().c_str());
    m_Log.Reset();
    EXPECT_FALSE(m_Log.IsOpen());
    // Overfills the kept lines, so that the next reset has both lines and a count of dropped ones
    // to forget.
    for (size_t i = 0; i < CLog::MaxKeptLines + 10; ++i)
        m_Log.Write("app", 0, "line %zu", i);
    m_Log.Reset();
    m_Log.Write("app", 1, "kept after the reset");
    // Taken before the log opens again, to show that the writes after the reset didn't reach the
    // old file.
    const std::string created = Contents();
    m_Log.Open(LogPath().c_str());
    g_TestTick = 3000; // no longer the log's tick source
    m_Log.Write("app", 1, "written");
    m_Log.Close();
    const std::string text = Contents();
    EXPECT_EQ(created, "[00:00:00:000][log][1]: log created\n") << "nothing written after the reset";
    EXPECT_EQ(text.find("line "), std::string::npos) << text;
    EXPECT_EQ(text.find("were dropped"), std::string::npos) << text;
    EXPECT_NE(text.find("[app][1]: kept after the reset\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[app][1]: written\n"), std::string::npos) << text;
    // The log opened with the test's tick at 0, so if it still read that tick, the last line would
    // be stamped three seconds.
    EXPECT_EQ(text.find("[00:00:03:000]"), std::string::npos) << text;
}

TEST_F(LogFileTest, WideLinesAreWrittenAsUtf8)
{
    m_Log.Open(LogPath().c_str());
    m_Log.WriteW("app", 1, L"%ls %d %s", L"\u041f\u0440\u0438\u0432\u0435\u0442", 7, "narrow");
    // The first two units after the "a" are a surrogate pair and must become one four-byte UTF-8
    // character. The 0xDC00 after the "b" has no partner and becomes U+FFFD, the bytes EF BF BD.
    const wchar_t pair[] = {L'a', 0xD83D, 0xDE00, L'b', 0xDC00, 0};
    m_Log.WriteW("app", 1, L"%ls", pair);
    m_Log.Close();
    std::string text = Contents();
    EXPECT_NE(text.find("[app][1]: \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 7 narrow\n"),
              std::string::npos);
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // \x80 escape.
    EXPECT_NE(text.find("[app][1]: a\xF0\x9F\x98\x80"
                        "b\xEF\xBF\xBD\n"),
              std::string::npos);
}

TEST_F(LogFileTest, AFileThatCannotBeOpenedLeavesTheLogClosed)
{
    m_Log.Open(bwtest::Wide(m_Dir.File("missing/folder/log.bwlog")).c_str());
    EXPECT_FALSE(m_Log.IsOpen());
    // An error is the level that goes straight to disk on an open log. With no file behind it,
    // this call and the flush just have to return.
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
    // lstat looks at the entry itself. stat would follow a link and report a regular file even if
    // the link were still there.
    ASSERT_EQ(lstat(m_Dir.File("log.bwlog").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
}

TEST_F(LogFileTest, LongLinesAreWrittenWhole)
{
    // Long enough that formatting into a small fixed buffer would cut the text or lose the line's
    // end.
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
    // Widens byte by byte, which is right for a path of plain ASCII characters.
    second.Open(std::wstring(path.begin(), path.end()).c_str());
    return second.IsOpen() ? 1 : 0;
}
// The variable is there for its initializer, which registers the action at start-up under the name
// that RunChild is given below.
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
    // Written after the other process tried to open the file: the earlier lines must still be
    // there and the first log must still be able to add to them.
    first.Write("app", 3, "still here");
    EXPECT_EQ(bwtest::ReadFile(path), "[00:00:00:000][log][1]: log created\n"
                                      "[00:00:00:000][app][3]: first instance\n"
                                      "[00:00:00:000][app][3]: still here\n");
    first.Close();
    bw::diag::CLog third;
    // Closing the first log gives up its hold, so the same path can be opened again.
    third.Open(wide.c_str());
    EXPECT_TRUE(third.IsOpen());
}
} // namespace

namespace
{
uint32_t g_Tick = 0;
uint32_t Tick()
{
    return g_Tick;
}

// The log on a clock of the test's: what the file holds at each moment.
class LogTimingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock is set and handed over before the opening, so the log opens at 0 and a line's
        // elapsed time equals g_Tick.
        g_Tick = 0;
        m_Log.SetTickSource(&Tick);
        m_Log.Open(bwtest::Wide(m_Dir.File("log.bwlog")).c_str());
    }
    // The file as it is on disk, "log created" left out, prefixes cut to
    // "[ms][channel][level]: ".
    std::string OnDisk() const { return OnDisk(m_Dir.File("log.bwlog")); }
    static std::string OnDisk(const std::string& path)
    {
        const std::string text = bwtest::ReadFile(path);
        std::string out;
        // Skips the first line. In an empty file find gives npos, and adding 1 wraps to 0, so the
        // loop finds no line and the result is empty.
        size_t start = text.find('\n') + 1;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        {
            const std::string line = text.substr(start, end - start);
            // In "[00:00:01:500][app][1]: x" the seconds are at 7, the milliseconds at 10 and the
            // channel's bracket at 14, giving "[1500][app][1]: x". Hours and minutes are ignored,
            // so tests must stay below one minute.
            const int s = std::stoi(line.substr(7, 2)), ms = std::stoi(line.substr(10, 3));
            out += "[" + std::to_string(s * 1000 + ms) + "]" + line.substr(14) + "\n";
        }
        return out;
    }
    void At(uint32_t tick, const char* text, int level = bw::diag::LogInfo, const char* channel = "app")
    {
        g_Tick = tick;
        // The text goes in as an argument, so a percent sign in it is not taken for a format.
        m_Log.Write(channel, level, "%s", text);
    }

    bwtest::TempDir m_Dir;
    CLog m_Log;
};

TEST_F(LogTimingTest, OrdinaryLinesReachTheDiskOnceTheOldestWaitedHalfASecond)
{
    At(100, "first");
    At(300, "second");
    EXPECT_EQ(OnDisk(), "");
    // The oldest line dates from 100, so it has waited 499 ms here and becomes due at 600, taking
    // the line from 300 along.
    g_Tick = 599;
    m_Log.Tick();
    EXPECT_EQ(OnDisk(), "") << "not yet due";
    g_Tick = 600;
    m_Log.Tick();
    EXPECT_EQ(OnDisk(), "[100][app][1]: first\n[300][app][1]: second\n");
    // Without a frame, the next line puts the due ones on disk with itself.
    At(700, "third");
    // At 1150 the line from 700 has waited 450 ms and stays in memory; at 1200 it has waited 500,
    // and all three go out together.
    At(1150, "fourth");
    EXPECT_EQ(OnDisk(), "[100][app][1]: first\n[300][app][1]: second\n");
    At(1200, "fifth");
    EXPECT_EQ(OnDisk(), "[100][app][1]: first\n[300][app][1]: second\n[700][app][1]: third\n"
                        "[1150][app][1]: fourth\n[1200][app][1]: fifth\n");
    // An error goes at once, and what waited with it.
    At(1300, "sixth");
    At(1301, "broken", bw::diag::LogError);
    EXPECT_NE(OnDisk().find("[1300][app][1]: sixth\n[1301][app][3]: broken\n"), std::string::npos);
}

TEST_F(LogTimingTest, RepeatedLinesAreFoldedIntoACount)
{
    // The second is counted from the first repeat, not from the line itself: with repeats from 400
    // on, the count of 4 comes at 1400, and the repeat at 1500 starts a new one. A gap of a second
    // since the last repeat, as from 100 to 1100, ends the run instead: its count is written, then
    // the line in full.
    const struct
    {
        const char* what;
        std::vector<std::pair<uint32_t, const char*>> lines; // "" is a frame's Tick
        const char* expected;
    } cases[] = {
        {"a run ended by another line",
         {{0, "same"}, {10, "same"}, {20, "same"}, {30, "same"}, {40, "other"}},
         "[0][app][1]: same\n[40][app][1]: ... repeated 3 times\n[40][app][1]: other\n"},
        {"one repeat",
         {{0, "same"}, {10, "same"}, {20, "other"}},
         "[0][app][1]: same\n[20][app][1]: ... repeated 1 time\n[20][app][1]: other\n"},
        {"a run that lasts: a count each second of it",
         {{0, "same"},
          {400, "same"},
          {900, "same"},
          {1399, "same"},
          {1400, "same"},
          {1500, "same"},
          {1600, "other"}},
         "[0][app][1]: same\n[1400][app][1]: ... repeated 4 times\n[1600][app][1]: ... repeated 1 time\n"
         "[1600][app][1]: other\n"},
        {"the frame gives the count a second after it began",
         {{0, "same"}, {100, "same"}, {1099, ""}, {1100, ""}, {1200, ""}},
         "[0][app][1]: same\n[1100][app][1]: ... repeated 1 time\n"},
        {"after a pause the line is written anew",
         {{0, "same"}, {100, "same"}, {1100, "same"}, {1200, "other"}},
         "[0][app][1]: same\n[1100][app][1]: ... repeated 1 time\n[1100][app][1]: same\n"
         "[1200][app][1]: other\n"},
        {"lines between",
         {{0, "a"}, {10, "b"}, {20, "a"}, {30, "b"}},
         "[0][app][1]: a\n[10][app][1]: b\n[20][app][1]: a\n[30][app][1]: b\n"},
    };
    for (const auto& c : cases)
    {
        bwtest::TempDir dir;
        g_Tick = 0;
        // Moves the fixture's log to a fresh file for each case. The clock goes back to 0 first,
        // so that the case's ticks are its elapsed times.
        m_Log.Open(bwtest::Wide(dir.File("log.bwlog")).c_str());
        for (const auto& line : c.lines)
        {
            g_Tick = line.first;
            if (*line.second)
                m_Log.Write("app", bw::diag::LogInfo, "%s", line.second);
            else
                m_Log.Tick();
        }
        // Frames put the lines on disk, the run not ended: what the log wrote of itself.
        m_Log.Tick();
        // Makes whatever is still buffered old enough for the next Tick to write it out.
        g_Tick += CLog::FlushDelay;
        m_Log.Tick();
        EXPECT_EQ(OnDisk(dir.File("log.bwlog")), c.expected) << c.what;
    }
}

TEST_F(LogTimingTest, TheChannelAndLevelAreThoseOfTheFoldedLine)
{
    // Each of the first four lines differs from the one before in level or channel, so none is
    // folded. The last two match the fourth in everything and are counted.
    At(0, "same");
    At(1, "same", bw::diag::LogWarning);
    At(2, "same", bw::diag::LogWarning, "sound");
    At(3, "same", bw::diag::LogError, "sound");
    At(4, "same", bw::diag::LogError, "sound");
    At(5, "same", bw::diag::LogError, "sound");
    EXPECT_EQ(OnDisk(), "[0][app][1]: same\n[1][app][2]: same\n[2][sound][2]: same\n[3][sound][3]: same\n");
    // An error's count is an error too: on disk at once.
    At(6, "other");
    // The information line "other" ended the run but still waits in the buffer; the count ahead of
    // it is already on disk.
    EXPECT_EQ(OnDisk(), "[0][app][1]: same\n[1][app][2]: same\n[2][sound][2]: same\n[3][sound][3]: same\n"
                        "[6][sound][3]: ... repeated 2 times\n");
}

TEST_F(LogTimingTest, AFlushOrTheEndGivesTheCountAndTheNextLineIsWrittenWhole)
{
    At(0, "same");
    At(1, "same");
    // Ends the run: the count of 1 is written, and the same text at 2 starts afresh instead of
    // being counted. Close does likewise with the repeats at 3 and 4, stamping their count with 4.
    m_Log.Flush();
    At(2, "same");
    At(3, "same");
    At(4, "same");
    m_Log.Close();
    EXPECT_EQ(OnDisk(), "[0][app][1]: same\n[1][app][1]: ... repeated 1 time\n[2][app][1]: same\n"
                        "[4][app][1]: ... repeated 2 times\n");
}

TEST(LogRepeatedText, CountsInGroupsOfThree)
{
    // Covers the singular, used for 1, and both sides of the first comma, 999 and 1000; 1234567
    // needs two commas.
    const std::pair<unsigned long long, const char*> cases[] = {
        {1, "... repeated 1 time"},
        {2, "... repeated 2 times"},
        {999, "... repeated 999 times"},
        {1000, "... repeated 1,000 times"},
        {199999, "... repeated 199,999 times"},
        {1234567, "... repeated 1,234,567 times"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bw::diag::RepeatedText(c.first), c.second) << c.first;
}

TEST_F(LogTimingTest, LinesKeptBeforeTheOpeningAreFoldedToo)
{
    // A log of its own, because SetUp has already opened the fixture's.
    CLog log;
    log.SetTickSource(&Tick);
    // Far more writes than MaxKeptLines, yet none is reported dropped: a run takes up one line and
    // a count, here the first line and 9,999 repeats.
    for (int i = 0; i < 10000; ++i)
        log.Write("lua", bw::diag::LogError, "%s", "the same error");
    log.Write("lua", bw::diag::LogError, "%s", "another");
    bwtest::TempDir dir;
    log.Open(bwtest::Wide(dir.File("log.bwlog")).c_str());
    log.Close();
    EXPECT_EQ(bwtest::ReadFile(dir.File("log.bwlog")),
              "[00:00:00:000][log][1]: log created\n[00:00:00:000][lua][3]: the same error\n"
              "[00:00:00:000][lua][3]: ... repeated 9,999 times\n[00:00:00:000][lua][3]: another\n");
}
} // namespace
