// Opens the engine's log on a file of a temporary folder for one test and
// reads back what was written.
#pragma once

#include "core/log.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <string>

namespace bwtest
{
class LogCapture
{
public:
    LogCapture()
    {
        const std::string path = m_Dir.File("log.bwlog");
        bw::diag::CLog::GetInstance()->Open(Wide(path).c_str());
    }
    ~LogCapture() { bw::diag::CLog::GetInstance()->Close(); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string Text() const
    {
        bw::diag::CLog::GetInstance()->Flush();
        return ReadFile(m_Dir.File("log.bwlog"));
    }
    // A line ending in "[channel][level]: message".
    bool HasLine(const std::string& channel, int level, const std::string& message) const
    {
        const std::string tail = "[" + channel + "][" + std::to_string(level) + "]: " + message + "\n";
        return Text().find(tail) != std::string::npos;
    }
    size_t CountLines(const std::string& channel, int level, const std::string& message) const
    {
        const std::string tail = "[" + channel + "][" + std::to_string(level) + "]: " + message + "\n";
        const std::string text = Text();
        size_t count = 0;
        for (size_t at = text.find(tail); at != std::string::npos; at = text.find(tail, at + 1))
            ++count;
        return count;
    }

    // Each of lines (after prefix) logged once, with the log where one is not.
    template <class Lines>
    void ExpectEachOnce(const std::string& channel, int level, const std::string& prefix,
                        const Lines& lines) const
    {
        for (const auto& line : lines)
            EXPECT_EQ(CountLines(channel, level, prefix + line), 1u) << line << "\n" << Text();
    }

private:
    TempDir m_Dir;
};
} // namespace bwtest
