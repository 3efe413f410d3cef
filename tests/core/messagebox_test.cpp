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
        std::string path = m_Dir.File("log.bwlog");
        CLog::GetInstance()->Open(std::wstring(path.begin(), path.end()).c_str());
        Supress(false);
    }
    void TearDown() override
    {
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
    CMessageBoxRecorder recorder;
    ShowA("Error", "Cannot load clips");
    ShowA("plain");
    ASSERT_EQ(recorder.Boxes().size(), 2u);
    EXPECT_EQ(recorder.Boxes()[0].caption, "Error");
    EXPECT_EQ(recorder.Boxes()[0].text, "Cannot load clips");
    EXPECT_EQ(recorder.Boxes()[1].caption, "Message");
    EXPECT_EQ(recorder.Boxes()[1].text, "plain");
    std::string log = LogText();
    EXPECT_NE(log.find("][message][1]: caption: Error\nmessage: Cannot load clips\n"), std::string::npos);
    EXPECT_NE(log.find("][message][1]: caption: Message\nmessage: plain\n"), std::string::npos);
}

TEST_F(MessageBoxTest, WideBoxesCarryUtf8Texts)
{
    CMessageBoxRecorder recorder;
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
    Supress(true);
    EXPECT_TRUE(IsSuppressed());
    ShowA("Lua Error", "bad script");
    EXPECT_TRUE(recorder.Boxes().empty());
    EXPECT_NE(LogText().find("caption: Lua Error\nmessage: bad script\n"), std::string::npos);
}

TEST_F(MessageBoxTest, FormattedTextIsCutTo2047Bytes)
{
    CMessageBoxRecorder recorder;
    std::string longText(3000, 'y');
    ShowFormatted("Error", "%s%d", longText.c_str(), 5);
    ShowFormatted("Error", "Total number of sounds exceeded allowed maximum (%i).", 64);
    ASSERT_EQ(recorder.Boxes().size(), 2u);
    EXPECT_EQ(recorder.Boxes()[0].text, std::string(2047, 'y'));
    EXPECT_EQ(recorder.Boxes()[1].text, "Total number of sounds exceeded allowed maximum (64).");
    EXPECT_NE(LogText().find("message: " + std::string(2047, 'y') + "\n"), std::string::npos);
}

TEST_F(MessageBoxTest, HeadlessBoxGoesToStandardErrorAndReturns)
{
    ::testing::internal::CaptureStderr();
    ShowA("Warning", "Cannot initialize audio subsystem.");
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "caption: Warning\nmessage: Cannot initialize audio subsystem.\n");
    EXPECT_NE(LogText().find("caption: Warning\nmessage: Cannot initialize audio subsystem.\n"),
              std::string::npos);
}
std::string g_Shown;

bool ShowingPresenter(const char* caption, const char* text)
{
    g_Shown += std::string(caption) + "|" + text + ";";
    return true;
}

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
    EXPECT_EQ(g_Shown, "Title|shown;");
}
} // namespace
