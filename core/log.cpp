#include "core/log.h"

#include "core/fsutils.h"
#include "core/singleton.h"
#include "core/textconvert.h"
#include "platform/system/systemfile.h"

#include <chrono>
#include <cstring>
#include <cwchar>

namespace bw
{
namespace diag
{
namespace
{
uint32_t MonotonicTickMs()
{
    const auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceBoot).count());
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

// The prefix is "[%02i:%02i:%02i:%03i][%s][%i]: " of hours, minutes, seconds,
// milliseconds, channel and level; this many bytes hold all of it but the
// channel.
const size_t PrefixRoom = 48;

struct Elapsed
{
    explicit Elapsed(uint32_t ms)
        : hours(static_cast<int>(ms / 3600000)), minutes(static_cast<int>((ms / 60000) % 60)),
          seconds(static_cast<int>((ms / 1000) % 60)), milliseconds(static_cast<int>(ms % 1000))
    {
    }
    int hours, minutes, seconds, milliseconds;
};

// Decimal digits of value, at least width of them; returns the end.
char* PutNumber(char* out, unsigned value, int width)
{
    char digits[12];
    int n = 0;
    do
    {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    while (n < width)
        digits[n++] = '0';
    while (n)
        *out++ = digits[--n];
    return out;
}

// The prefix; out has room for PrefixRoom bytes plus the channel's length.
// Returns the end.
char* PutPrefix(char* out, uint32_t elapsedMs, const char* channel, size_t channelLength, int level)
{
    Elapsed t(elapsedMs);
    *out++ = '[';
    out = PutNumber(out, static_cast<unsigned>(t.hours), 2);
    *out++ = ':';
    out = PutNumber(out, static_cast<unsigned>(t.minutes), 2);
    *out++ = ':';
    out = PutNumber(out, static_cast<unsigned>(t.seconds), 2);
    *out++ = ':';
    out = PutNumber(out, static_cast<unsigned>(t.milliseconds), 3);
    *out++ = ']';
    *out++ = '[';
    std::memcpy(out, channel, channelLength);
    out += channelLength;
    *out++ = ']';
    *out++ = '[';
    if (level < 0)
    {
        *out++ = '-';
        out = PutNumber(out, 0u - static_cast<unsigned>(level), 1);
    }
    else
        out = PutNumber(out, static_cast<unsigned>(level), 1);
    *out++ = ']';
    *out++ = ':';
    *out++ = ' ';
    return out;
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
    const char* name = channel ? channel : "";
    const size_t length = std::strlen(name);
    std::string prefix(PrefixRoom + length, '\0');
    const char* end = PutPrefix(&prefix[0], elapsedMs, name, length, level);
    prefix.resize(static_cast<size_t>(end - prefix.data()));
    return prefix;
}

namespace
{
// Opens the log truncated, unless another process holds it open as its log
// (a second start of the game writes to the same file): then null, so that
// the running instance's log is not cut short under it.
FILE* OpenOwnedLogFile(const wchar_t* path)
{
    platform::CSystemFile file;
    if (!file.OpenForWriting(core::ToSystemPath(std::wstring(path))) || !file.TryLockExclusive() ||
        !file.Truncate())
        return nullptr;
    return file.ReleaseToStream("w");
}
} // namespace

CLog* CLog::GetInstance()
{
    // Never destroyed: lines written by static destructors still find it.
    return &core::Singleton<CLog>::Instance();
}

CLog::CLog() : m_File(nullptr), m_StartTick(0), m_Tick(&MonotonicTickMs), m_DroppedLines(0) {}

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
    m_File = path ? OpenOwnedLogFile(path) : nullptr;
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
    const std::string prefix = FormatLogPrefix(m_Tick() - m_StartTick, channel, level);
    fwrite(prefix.data(), 1, prefix.size(), m_File);
}

void CLog::Keep(const char* channel, int level, const std::string& text)
{
    if (m_Kept.size() < MaxKeptLines)
        m_Kept.push_back(KeptLine{channel ? channel : "", level, text});
    else
        ++m_DroppedLines;
}

void CLog::EndLine(int level)
{
    fputc('\n', m_File);
    if (level >= LogError)
        fflush(m_File);
}

void CLog::WriteLine(const char* channel, int level, const std::string& text)
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (!m_File)
    {
        Keep(channel, level, text);
        return;
    }
    WritePrefix(channel, level);
    fwrite(text.data(), 1, text.size(), m_File);
    EndLine(level);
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
    if (!format)
        format = "";
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (!m_File)
    {
        Keep(channel, level, FormatText(format, args));
        return;
    }
    // One write per line when it fits the stack buffer.
    char line[1024];
    const char* name = channel ? channel : "";
    size_t nameLength = std::strlen(name);
    if (nameLength < 256)
    {
        char* text = PutPrefix(line, m_Tick() - m_StartTick, name, nameLength, level);
        size_t room = sizeof(line) - static_cast<size_t>(text - line);
        va_list copy;
        va_copy(copy, args);
        int n = vsnprintf(text, room, format, copy);
        va_end(copy);
        if (n >= 0 && static_cast<size_t>(n) + 1 < room)
        {
            text[n] = '\n';
            fwrite(line, 1, static_cast<size_t>(text - line) + static_cast<size_t>(n) + 1, m_File);
            if (level >= LogError)
                fflush(m_File);
            return;
        }
    }
    WritePrefix(channel, level);
    vfprintf(m_File, format, args);
    EndLine(level);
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
