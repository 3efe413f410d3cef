// The engine-wide text log: one line per message with the time since the log
// was opened, a channel and a level.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace bw
{
namespace diag
{
enum LogLevel
{
    LogTrace = 0,
    LogInfo = 1,
    LogWarning = 2,
    LogError = 3
};

// Millisecond tick source of the prefix (GetTickCount-like, wraps at 2^32).
typedef uint32_t (*LogTickSource)();

class CLog
{
public:
    // The process-wide log, created on first use with no file.
    static CLog* GetInstance();

    CLog();
    ~CLog();
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

    // Truncates and opens the file, writes "log created", then every line that
    // was written before (kept in memory until now). A file that cannot be
    // opened, or that another process holds open as its log, leaves the log
    // closed.
    void Open(const wchar_t* path);
    bool IsOpen() const { return m_File != nullptr; }

    void Write(const char* channel, int level, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void WriteV(const char* channel, int level, const char* format, va_list args);
    // Wide format (C conventions: %ls for wide strings, %s for narrow ones);
    // the text is stored as UTF-8, a lone surrogate as U+FFFD.
    void WriteW(const char* channel, int level, const wchar_t* format, ...);
    void WriteWV(const char* channel, int level, const wchar_t* format, va_list args);
    void Flush();

    // Closes the file (tests; the process otherwise keeps it open to exit).
    void Close();
    // Replaces the tick source (tests drive the prefix's clock).
    void SetTickSource(LogTickSource source);

    // Lines kept while the log is not open: beyond this many, lines are
    // counted and dropped.
    static const size_t MaxKeptLines = 4096;

private:
    struct KeptLine
    {
        std::string channel;
        int level;
        std::string text;
    };

    void WritePrefix(const char* channel, int level);
    void WriteLine(const char* channel, int level, const std::string& text);
    void Keep(const char* channel, int level, const std::string& text);
    void EndLine(int level);
    void WriteKeptLines();

    FILE* m_File;
    uint32_t m_StartTick;
    LogTickSource m_Tick;
    std::vector<KeptLine> m_Kept;
    size_t m_DroppedLines;
    // Lines come from the main thread and from worker threads (sound).
    std::recursive_mutex m_Lock;
};

// "[hh:mm:ss:mmm][channel][level]: " for an elapsed time in milliseconds; the
// hours are not wrapped at 24.
std::string FormatLogPrefix(uint32_t elapsedMs, const char* channel, int level);

// printf into a std::string.
std::string FormatText(const char* format, va_list args);
} // namespace diag
} // namespace bw
