// The engine-wide text log: one line per message with the time since the log
// was opened, a channel and a level.
//
// Error lines reach the disk at once. Lower lines wait in the stream's buffer
// for at most FlushDelay ms of the tick source: the frame's Tick, or the next
// line, puts them on disk once the oldest of them is due, so that a line
// costs no write of its own and still reaches the file within a second.
//
// A line equal to the one before it (channel, level and text) that comes
// within FoldPeriod ms of it is not written again but counted: "... repeated
// N times" follows, on the line's channel and level, when another line, a
// pause or Flush ends the run, or once FoldPeriod ms have passed since the
// count began (the run then goes on counting).
#pragma once

#include <atomic>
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
    // closed. The process-wide log is also flushed at exit and before the
    // quit handling ends the process.
    void Open(const wchar_t* path);
    bool IsOpen() const { return m_File != nullptr; }

    void Write(const char* channel, int level, const char* format, ...) __attribute__((format(printf, 4, 5)));
    void WriteV(const char* channel, int level, const char* format, va_list args);
    // Wide format (C conventions: %ls for wide strings, %s for narrow ones);
    // the text is stored as UTF-8, a lone surrogate as U+FFFD.
    void WriteW(const char* channel, int level, const wchar_t* format, ...);
    void WriteWV(const char* channel, int level, const wchar_t* format, va_list args);
    // Ends the run of repeats and puts everything on disk.
    void Flush();
    // Once a frame: writes a due repeat count and puts due lines on disk (at
    // most one write, none when nothing waits).
    void Tick();
    // Flush before the process ends, from any thread; false when the log
    // stayed busy for waitMs (a thread that never lets it go), nothing then
    // done.
    bool FlushFinal(unsigned waitMs = 200);
    // A last line, then FlushFinal; from any thread.
    bool WriteFinal(const char* channel, int level, const std::string& text, unsigned waitMs = 200);
    // Puts what is written on disk if the log is free at once; allocates
    // nothing and never waits (the process aborts).
    bool FlushWithoutWaiting();

    // Closes the file (tests; the process otherwise keeps it open to exit).
    void Close();
    // Replaces the tick source (tests drive the prefix's clock, the delay and
    // the folding).
    void SetTickSource(LogTickSource source);
    // The tick source's time now.
    uint32_t GetTick() const;
    // How often Open was called.
    unsigned GetOpenings() const { return m_Openings; }
    // The log as first made (tests start each from it): closed, its kept
    // lines and the count of dropped ones gone, its tick source the clock.
    void Reset();

    // Lines kept while the log is not open: beyond this many, lines are
    // counted and dropped.
    static const size_t MaxKeptLines = 4096;
    static const uint32_t FlushDelay = 500;
    static const uint32_t FoldPeriod = 1000;

private:
    struct KeptLine
    {
        std::string channel;
        int level;
        std::string text;
        unsigned long long repeats;
    };

    void Keep(const char* channel, int level, const std::string& text);
    void WriteKeptLines();
    // The line's own text; false when it repeats the line before (counted).
    bool Admit(const char* channel, size_t channelLength, int level, const char* text, size_t length,
               uint32_t now);
    void WriteWhole(const char* channel, int level, const char* text, size_t length, uint32_t now);
    void WriteRepeats(const char* channel, int level, unsigned long long count, uint32_t now);
    void WriteDueRepeats(uint32_t now);
    void EndRun(uint32_t now);
    void Written(int level, uint32_t now);
    void PutDueLinesOnDisk(uint32_t now);
    void PutOnDisk();
    void ForgetLastLine();

    FILE* m_File;
    std::atomic<unsigned> m_Openings;
    uint32_t m_StartTick;
    LogTickSource m_Tick;
    std::vector<KeptLine> m_Kept;
    size_t m_DroppedLines;
    // Lines below error level not yet on disk, since when.
    bool m_Waiting;
    uint32_t m_WaitingSince;
    // The last line written, when it came last, and how often it came again
    // since its count began.
    bool m_HasLast;
    std::string m_LastChannel;
    int m_LastLevel;
    std::string m_LastText;
    uint32_t m_LastSeen;
    unsigned long long m_Repeats;
    uint32_t m_RepeatsSince;
    // Lines come from the main thread and from worker threads (sound); the
    // final flush may come from the quit handling's thread.
    mutable std::recursive_timed_mutex m_Lock;
};

// "[hh:mm:ss:mmm][channel][level]: " for an elapsed time in milliseconds; the
// hours are not wrapped at 24.
std::string FormatLogPrefix(uint32_t elapsedMs, const char* channel, int level);

// "... repeated 199,999 times": the notice of a folded run (digits in groups
// of three; "time" for one).
std::string RepeatedText(unsigned long long count);

// printf into a std::string.
std::string FormatText(const char* format, va_list args);
} // namespace diag
} // namespace bw
