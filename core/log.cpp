#include "core/log.h"

#include "core/fsutils.h"
#include "core/textutils.h"

#include <cwchar>
#include <ctime>

namespace bw
{
namespace diag
{
namespace
{
uint32_t MonotonicTickMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

// Formats a wide text; grows the buffer since vswprintf reports only failure.
std::wstring FormatWide(const wchar_t* format, va_list args)
{
    std::wstring buffer(256, L'\0');
    for (;;)
    {
        va_list copy;
        va_copy(copy, args);
        int n = vswprintf(&buffer[0], buffer.size(), format, copy);
        va_end(copy);
        if (n >= 0)
        {
            buffer.resize(static_cast<size_t>(n));
            return buffer;
        }
        if (buffer.size() >= (1u << 20))
            return L"(unformattable wide log text)";
        buffer.resize(buffer.size() * 4);
    }
}
} // namespace

std::string FormatText(const char* format, va_list args)
{
    char small[512];
    va_list copy;
    va_copy(copy, args);
    int n = vsnprintf(small, sizeof(small), format, copy);
    va_end(copy);
    if (n < 0)
        return std::string();
    if (static_cast<size_t>(n) < sizeof(small))
        return std::string(small, static_cast<size_t>(n));
    std::string text(static_cast<size_t>(n) + 1, '\0');
    vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<size_t>(n));
    return text;
}

std::string FormatLogPrefix(uint32_t elapsedMs, const char* channel, int level)
{
    uint32_t seconds = elapsedMs / 1000;
    char buffer[96];
    snprintf(buffer, sizeof(buffer), "[%02i:%02i:%02i:%03i]", static_cast<int>(seconds / 3600),
             static_cast<int>((seconds / 60) % 60), static_cast<int>(seconds % 60), static_cast<int>(elapsedMs % 1000));
    std::string prefix(buffer);
    prefix += '[';
    prefix += channel ? channel : "";
    prefix += "][";
    prefix += std::to_string(level);
    prefix += "]: ";
    return prefix;
}

CLog* CLog::GetInstance()
{
    // Never destroyed: lines written by static destructors still find it.
    static CLog* instance = new CLog();
    return instance;
}

CLog::CLog() : m_File(nullptr), m_StartTick(0), m_Tick(&MonotonicTickMs), m_DroppedLines(0)
{
}

CLog::~CLog()
{
    Close();
}

void CLog::SetTickSource(LogTickSource source)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_Tick = source ? source : &MonotonicTickMs;
}

void CLog::Open(const wchar_t* path)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_File)
        fclose(m_File);
    m_StartTick = m_Tick();
    m_File = path ? core::OpenFileW(path, "wt") : nullptr;
    if (!m_File)
        return;
    Write("log", LogInfo, "log created");
    WriteKeptLines();
}

void CLog::Close()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_File)
        fclose(m_File);
    m_File = nullptr;
}

void CLog::WriteKeptLines()
{
    std::vector<KeptLine> kept;
    kept.swap(m_Kept);
    for (const KeptLine& line : kept)
        WriteLine(line.channel.c_str(), line.level, line.text);
    if (m_DroppedLines)
        Write("log", LogWarning, "%zu lines written before the log opened were dropped", m_DroppedLines);
    m_DroppedLines = 0;
    fflush(m_File);
}

void CLog::WritePrefix(const char* channel, int level)
{
    fputs(FormatLogPrefix(m_Tick() - m_StartTick, channel, level).c_str(), m_File);
}

void CLog::WriteLine(const char* channel, int level, const std::string& text)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (!m_File)
    {
        if (m_Kept.size() < MaxKeptLines)
            m_Kept.push_back(KeptLine{channel ? channel : "", level, text});
        else
            ++m_DroppedLines;
        return;
    }
    WritePrefix(channel, level);
    fwrite(text.data(), 1, text.size(), m_File);
    fputc('\n', m_File);
    if (level >= LogError)
        fflush(m_File);
}

void CLog::Write(const char* channel, int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    WriteV(channel, level, format, args);
    va_end(args);
}

void CLog::WriteV(const char* channel, int level, const char* format, va_list args)
{
    WriteLine(channel, level, FormatText(format ? format : "", args));
}

void CLog::WriteW(const char* channel, int level, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    WriteWV(channel, level, format, args);
    va_end(args);
}

void CLog::WriteWV(const char* channel, int level, const wchar_t* format, va_list args)
{
    WriteLine(channel, level, misc::WideToUtf8(FormatWide(format ? format : L"", args)));
}

void CLog::Flush()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_File)
        fflush(m_File);
}
} // namespace diag
} // namespace bw
