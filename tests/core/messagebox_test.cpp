/*
 * Checks what becomes of a message box's caption and text: the log entry, the recorder used by
 * tests, the installed presenter, the fallback to standard error, and the folding of repeats into
 * a count. Suppression, the presenter and the log are global state, so the fixture opens a log in
 * a temporary folder before a test and puts all three back after it. The tests read the log file
 * while it is still open, which works because a box flushes its entry. The repeat tests add a
 * clock that moves when the test sets it, which makes both the folding and the logged times exact.
 */
#include "core/messagebox.h"

#include "core/log.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace bw::diag::message;
using bw::diag::CLog;

class MessageBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The path is widened one byte at a time, which gives the right name as long as the
        // temporary path is ASCII.
        std::string path = m_Dir.File("log.bwlog");
        CLog::GetInstance()->Open(std::wstring(path.begin(), path.end()).c_str());
        Supress(false);
    }
    void TearDown() override
    {
        // A presenter left installed would take the boxes of a later test that expects them on
        // standard error.
        SetPresenter(nullptr);
        Supress(false);
        CLog::GetInstance()->Close();
    }
    // Read without closing: the box must have flushed its entry.
    std::string LogText() const { return bwtest::ReadFile(m_Dir.File("log.bwlog")); }

    bwtest::TempDir m_Dir;
};

TEST_F(MessageBoxTest, ShowsTheBoxAfterLoggingItsTwoLineEntry)
{
    // While the recorder exists the boxes land in its list, so nothing is shown and nothing waits
    // for a user.
    CMessageBoxRecorder recorder;
    ShowA("Error", "Cannot load clips");
    ShowA("plain");
    ASSERT_EQ(recorder.Boxes().size(), 2u);
    EXPECT_EQ(recorder.Boxes()[0].caption, "Error");
    EXPECT_EQ(recorder.Boxes()[0].text, "Cannot load clips");
    // A box given one argument takes it as the text, and its caption becomes "Message".
    EXPECT_EQ(recorder.Boxes()[1].caption, "Message");
    EXPECT_EQ(recorder.Boxes()[1].text, "plain");
    std::string log = LogText();
    // The search starts after the time stamp, whose value depends on the clock here. The newline
    // in the entry splits it over two lines of the log.
    EXPECT_NE(log.find("][message][1]: caption: Error\nmessage: Cannot load clips\n"), std::string::npos);
    EXPECT_NE(log.find("][message][1]: caption: Message\nmessage: plain\n"), std::string::npos);
}

TEST_F(MessageBoxTest, WideBoxesCarryUtf8Texts)
{
    CMessageBoxRecorder recorder;
    // Six Cyrillic letters become twelve bytes of UTF-8, two for each: U+041E, the first, is D0
    // 9E. Recorder and log must both hold these bytes.
    ShowW(L"\u041e\u0448\u0438\u0431\u043a\u0430", L"text");
    ShowW(L"only");
    ASSERT_EQ(recorder.Boxes().size(), 2u);
    EXPECT_EQ(recorder.Boxes()[0].caption, "\xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0");
    EXPECT_EQ(recorder.Boxes()[1].caption, "Message");
    EXPECT_NE(LogText().find("caption: \xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0\nmessage: text\n"),
              std::string::npos);
}

TEST_F(MessageBoxTest, SuppressedBoxStillLogsAndFlushes)
{
    CMessageBoxRecorder recorder;
    // Suppression holds back the display alone; the entry must still reach the file, and without
    // the log being closed.
    Supress(true);
    EXPECT_TRUE(IsSuppressed());
    ShowA("Lua Error", "bad script");
    EXPECT_TRUE(recorder.Boxes().empty());
    EXPECT_NE(LogText().find("caption: Lua Error\nmessage: bad script\n"), std::string::npos);
}

TEST_F(MessageBoxTest, FormattedTextIsCutTo2047Bytes)
{
    CMessageBoxRecorder recorder;
    // The format yields 3001 characters, 3000 times y and the 5. The cut keeps the first 2047, so
    // the 5 is lost, in the box and in the log alike.
    std::string longText(3000, 'y');
    ShowFormatted("Error", "%s%d", longText.c_str(), 5);
    // A short text after the long one must come out whole, with nothing left over from the cut
    // one.
    ShowFormatted("Error", "Total number of sounds exceeded allowed maximum (%i).", 64);
    ASSERT_EQ(recorder.Boxes().size(), 2u);
    EXPECT_EQ(recorder.Boxes()[0].text, std::string(2047, 'y'));
    EXPECT_EQ(recorder.Boxes()[1].text, "Total number of sounds exceeded allowed maximum (64).");
    EXPECT_NE(LogText().find("message: " + std::string(2047, 'y') + "\n"), std::string::npos);
}

TEST_F(MessageBoxTest, HeadlessBoxGoesToStandardErrorAndReturns)
{
    ::testing::internal::CaptureStderr();
    // Neither a recorder nor a presenter is present here, so the text goes to standard error in
    // the form the log uses, less the prefix. The call has to come back by itself, as nobody could
    // close a box.
    ShowA("Warning", "Cannot initialize audio subsystem.");
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "caption: Warning\nmessage: Cannot initialize audio subsystem.\n");
    EXPECT_NE(LogText().find("caption: Warning\nmessage: Cannot initialize audio subsystem.\n"),
              std::string::npos);
}
// The presenters are plain functions with no object to write to, so the boxes shown are gathered
// in this global; a test clears it before use.
std::string g_Shown;

bool ShowingPresenter(const char* caption, const char* text)
{
    g_Shown += std::string(caption) + "|" + text + ";";
    return true;
}

// The false result reports that nothing was shown, and that sends the box on to standard error.
bool RefusingPresenter(const char*, const char*)
{
    return false;
}

// The application installs the desktop's box; the core only calls what it is
// given, and falls back to standard error when that shows nothing.
TEST_F(MessageBoxTest, TheInstalledPresenterShowsTheBoxOrHandsItToStandardError)
{
    g_Shown.clear();
    SetPresenter(ShowingPresenter);
    ::testing::internal::CaptureStderr();
    ShowA("Title", "shown");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(g_Shown, "Title|shown;");

    SetPresenter(RefusingPresenter);
    ::testing::internal::CaptureStderr();
    ShowA("Title", "refused");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "caption: Title\nmessage: refused\n");
    // The text is unchanged, so the second presenter replaced the first and was not added to it.
    EXPECT_EQ(g_Shown, "Title|shown;");
}

// Time in milliseconds as the log sees it; it moves only when a test assigns it.
uint32_t g_Tick = 0;
uint32_t LogClock()
{
    return g_Tick;
}

// Boxes that repeat, as a headless player sees them on standard error and a
// designer in the log; on the log's clock.
class RepeatedBoxTest : public MessageBoxTest
{
protected:
    void SetUp() override
    {
        // The clock is in place before the base class opens the log, so the first line is stamped
        // with tick 0 too.
        g_Tick = 0;
        CLog::GetInstance()->SetTickSource(&LogClock);
        MessageBoxTest::SetUp();
    }
    void TearDown() override
    {
        // The log is closed while its clock is still set; the clock is taken away after that.
        MessageBoxTest::TearDown();
        CLog::GetInstance()->SetTickSource(nullptr);
    }
    // The log's lines after "log created", prefixes cut to "[ms]".
    std::string Logged() const
    {
        const std::string text = LogText();
        std::string out;
        // Skips the first line, the one about the log's creation.
        size_t start = text.find('\n') + 1;
        // Takes only lines ended by a newline; a tail without one is left out.
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        {
            const std::string line = text.substr(start, end - start);
            // Characters 7 and 8 are the seconds and 10 to 12 the milliseconds, so 01 and 500 give
            // "[1500]". Minutes are not read, so the ticks of a case must stay below 60000. A line
            // without a stamp, such as "message: boom", continues an entry and is copied as it is.
            if (line.size() > 14 && line[0] == '[')
                out += "[" +
                       std::to_string(std::stoi(line.substr(7, 2)) * 1000 + std::stoi(line.substr(10, 3))) +
                       "]" + line.substr(14) + "\n";
            else
                out += line + "\n";
        }
        return out;
    }
};

TEST_F(RepeatedBoxTest, ABoxThatRepeatsIsShownOnceAndCounted)
{
    // In the lasting run the first box shows at 0 and the repeats at 500, 1000, 1499 and 1500 are
    // counted. The count comes out at 1500, one second after the first repeat, and the later
    // frames add nothing since no repeat is pending. With a first repeat at 10, the frame at 1009
    // is too early and the one at 1010 prints. A gap of 1000 with no repeat between ends the run,
    // so the box is shown in full again.
    const struct
    {
        const char* what;
        std::vector<std::pair<uint32_t, const char*>> boxes; // "" is a frame's Tick
        const char* shown;
        const char* logged;
    } cases[] = {
        {"a run ended by another box",
         {{0, "boom"}, {10, "boom"}, {20, "boom"}, {30, "other"}},
         "caption: Lua Error\nmessage: boom\ncaption: Lua Error\nmessage: ... repeated 2 times\n"
         "caption: Lua Error\nmessage: other\n",
         "[0][message][1]: caption: Lua Error\nmessage: boom\n[30][message][1]: ... repeated 2 times\n"
         "[30][message][1]: caption: Lua Error\nmessage: other\n"},
        {"a run that lasts: a count each second of it",
         {{0, "boom"}, {500, "boom"}, {1000, "boom"}, {1499, "boom"}, {1500, "boom"}, {1600, ""}, {2500, ""}},
         "caption: Lua Error\nmessage: boom\ncaption: Lua Error\nmessage: ... repeated 4 times\n",
         "[0][message][1]: caption: Lua Error\nmessage: boom\n[1500][message][1]: ... repeated 4 times\n"},
        {"the frame gives the count",
         {{0, "boom"}, {10, "boom"}, {1009, ""}, {1010, ""}},
         "caption: Lua Error\nmessage: boom\ncaption: Lua Error\nmessage: ... repeated 1 time\n",
         "[0][message][1]: caption: Lua Error\nmessage: boom\n[1010][message][1]: ... repeated 1 time\n"},
        {"after a pause the box is shown anew",
         {{0, "boom"}, {1000, "boom"}},
         "caption: Lua Error\nmessage: boom\ncaption: Lua Error\nmessage: boom\n",
         "[0][message][1]: caption: Lua Error\nmessage: boom\n"
         "[1000][message][1]: caption: Lua Error\nmessage: boom\n"},
    };
    for (const auto& c : cases)
    {
        // A fresh log: a box never folds into one of an earlier log.
        bwtest::TempDir dir;
        g_Tick = 0;
        CLog::GetInstance()->Open(bwtest::Wide(dir.File("log.bwlog")).c_str());
        ::testing::internal::CaptureStderr();
        for (const auto& box : c.boxes)
        {
            // The clock moves before the call, because both the folding and the stamp read it.
            g_Tick = box.first;
            if (*box.second)
                ShowA("Lua Error", box.second);
            else
                bw::diag::message::Tick();
        }
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.shown) << c.what;
        // Logged() reads the fixture's own path, so the log of this case is copied there first.
        bwtest::WriteFile(m_Dir.File("log.bwlog"), bwtest::ReadFile(dir.File("log.bwlog")));
        EXPECT_EQ(Logged(), c.logged) << c.what;
    }
}

// Tests see every box: what they check is each report.
TEST_F(RepeatedBoxTest, ARecorderSeesEveryBox)
{
    CMessageBoxRecorder recorder;
    ShowA("Error", "again");
    // Same caption, text and tick as the box before it: without a recorder this one would only be
    // counted.
    ShowA("Error", "again");
    EXPECT_EQ(recorder.Boxes().size(), 2u);
}
} // namespace
