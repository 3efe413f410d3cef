/*
 * Turns formatted messages into prefixed lines of one log file, folding repeats and delaying
 * flushes. WriteV formats into a stack buffer where the line fits; longer, wide, kept and final
 * texts go through WriteWhole. Both paths ask Admit whether the line is new, then Written decides
 * if it goes to disk now or waits for a later line or Tick. While no file is open, lines collect
 * in m_Kept, and Open replays them. The public methods that write, flush or open take the
 * recursive m_Lock, and the private helpers rely on their caller holding it.
 */
#include "core/log.h"

#include "core/fsutils.h"
#include "core/singleton.h"
#include "core/textconvert.h"
#include "platform/system/quitrequest.h"
#include "platform/system/systemfile.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace bw
{
namespace diag
{
namespace
{
// Cut to 32 bits, the tick wraps after about 49.7 days. The log uses only differences of ticks,
// and unsigned subtraction keeps those right across a wrap: 100 - 4294967196 gives 200.
uint32_t MonotonicTickMs()
{
    const auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceBoot).count());
}

// Formats a wide text; grows the buffer since vswprintf reports only failure.
std::wstring FormatWide(const wchar_t* format, va_list args)
{
    std::wstring buffer(256, L'\0');
    // Each round needs a fresh copy, since vswprintf uses up the list it gets. The buffer grows
    // fourfold from 256 to 1048576 characters; a format that fails even then gives the fixed text
    // instead of looping forever.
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

// 3723004 ms splits into 1 h, 2 min, 3 s and 4 ms. Hours take no remainder, so 32 bits of
// milliseconds reach at most 1193.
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
    // A 32-bit value has at most 10 digits. They are gathered lowest first, padded, then copied
    // out backwards: 7 at width 2 is stored as '7', '0' and comes out as 07.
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
    // The first pass reads a copy, so that args is still unread for the second. A result of 511
    // bytes fits with its terminator; 512 or more are formatted again into a buffer of the exact
    // size.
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

std::string RepeatedText(unsigned long long count)
{
    std::string digits = std::to_string(count);
    // Commas go in from the right, so positions further left stay valid: 1234567 becomes 1234,567
    // and then 1,234,567.
    for (size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, 1, ',');
    return "... repeated " + digits + (count == 1 ? " time" : " times");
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

void FlushAtExit()
{
    CLog::GetInstance()->FlushFinal();
}

// The quit handling ends the process past the main loop's own order.
void FlushAtQuitEnd(platform::QuitEnd how)
{
    CLog& log = *CLog::GetInstance();
    switch (how)
    {
    case platform::QuitEnd::SecondSignal:
        log.WriteFinal("app", LogWarning, "a second quit request: the game ends at once");
        break;
    case platform::QuitEnd::Watchdog:
        log.WriteFinal("app", LogError,
                       "the game did not end within " + std::to_string(platform::GetQuitBound()) +
                           " ms of the quit request: it is ended");
        break;
    case platform::QuitEnd::Abort:
        log.FlushWithoutWaiting();
        break;
    }
}
} // namespace

CLog* CLog::GetInstance()
{
    // Never destroyed: lines written by static destructors still find it.
    return &core::Singleton<CLog>::Instance();
}

CLog::CLog()
    : m_File(nullptr), m_Openings(0), m_StartTick(0), m_Tick(&MonotonicTickMs), m_DroppedLines(0),
      m_Waiting(false), m_WaitingSince(0), m_HasLast(false), m_LastLevel(0), m_LastSeen(0), m_Repeats(0),
      m_RepeatsSince(0)
{
}

CLog::~CLog()
{
    Close();
}

void CLog::SetTickSource(LogTickSource source)
{
    std::lock_guard<std::recursive_timed_mutex> lock(m_Lock);
    m_Tick = source ? source : &MonotonicTickMs;
}

uint32_t CLog::GetTick() const
{
    std::lock_guard<std::recursive_timed_mutex> lock(m_Lock);
    return m_Tick();
}

void CLog::Open(const wchar_t* path)
{
    std::lock_guard<std::recursive_timed_mutex> lock(m_Lock);
    static bool endsHooked = false;
    // Both hooks flush the object GetInstance returns, so other CLog objects do not register them,
    // and reopening does not add them twice.
    if (!endsHooked && this == GetInstance())
    {
        endsHooked = true;
        std::atexit(&FlushAtExit);
        platform::AddQuitEndHook(&FlushAtQuitEnd);
    }
    // Closing comes before m_StartTick changes, because a pending repeat count is still written to
    // the old file with the old file's time.
    Close();
    ++m_Openings;
    m_StartTick = m_Tick();
    m_File = path ? OpenOwnedLogFile(path) : nullptr;
    if (!m_File)
        return;
    Write("log", LogInfo, "log created");
    WriteKeptLines();
}

void CLog::Close()
{
    std::lock_guard<std::recursive_timed_mutex> lock(m_Lock);
    if (m_File)
    {
        EndRun(m_Tick());
        fclose(m_File);
    }
    m_File = nullptr;
    m_Waiting = false;
    // Without this, the first line of the next file could be folded into a line that only the
    // previous file holds.
    ForgetLastLine();
}

void CLog::ForgetLastLine()
{
    m_HasLast = false;
    m_Repeats = 0;
}

void CLog::Reset()
{
    std::lock_guard<std::recursive_timed_mutex> lock(m_Lock);
    // Close may still write a repeat count with the current tick source, so the source is replaced
    // after it.
    Close();
    m_Kept.clear();
    m_DroppedLines = 0;
    m_Tick = &MonotonicTickMs;
}

void CLog::WriteKeptLines()
{
    std::vector<KeptLine> kept;
    kept.swap(m_Kept);
    // Kept lines store no time of their own, so they are all prefixed with the time of the replay.
    const uint32_t now = m_Tick();
    for (const KeptLine& line : kept)
    {
        WriteWhole(line.channel.c_str(), line.level, line.text.data(), line.text.size(), now);
        // Keep has already counted these repeats, so the notice is written directly and m_Repeats
        // stays out of it.
        if (line.repeats)
            WriteRepeats(line.channel.c_str(), line.level, line.repeats, now);
    }
    if (m_DroppedLines)
        Write("log", LogWarning, "%zu lines written before the log opened were dropped", m_DroppedLines);
    m_DroppedLines = 0;
    PutOnDisk();
}

// Folds a line only into the last kept one, whatever time lies between them. Such a repeat takes
// no new entry, so it is counted even when MaxKeptLines entries are held; other lines then only
// raise m_DroppedLines.
void CLog::Keep(const char* channel, int level, const std::string& text)
{
    const std::string name = channel ? channel : "";
    if (!m_Kept.empty() && m_Kept.back().level == level && m_Kept.back().channel == name &&
        m_Kept.back().text == text)
        ++m_Kept.back().repeats;
    else if (m_Kept.size() < MaxKeptLines)
        m_Kept.push_back(KeptLine{name, level, text, 0});
    else
        ++m_DroppedLines;
}

bool CLog::Admit(const char* channel, size_t channelLength, int level, const char* text, size_t length,
                 uint32_t now)
{
    if (m_HasLast && level == m_LastLevel && m_LastText.size() == length &&
        m_LastChannel.size() == channelLength && std::memcmp(m_LastText.data(), text, length) == 0 &&
        std::memcmp(m_LastChannel.data(), channel, channelLength) == 0)
    {
        // After a pause the line comes anew: it is written whole.
        const bool anew = now - m_LastSeen >= FoldPeriod;
        // Each repeat moves m_LastSeen, so the pause is measured from the latest arrival: a line
        // coming every 900 ms stays folded however long that lasts.
        m_LastSeen = now;
        if (anew)
        {
            EndRun(now);
            return true;
        }
        // The first repeat starts the count's clock. With a line at 0 ms and repeats at 100, 600
        // and 1100, the last finds 1000 ms passed since 100, so the notice says 3 times and
        // counting restarts with the next repeat.
        if (m_Repeats++ == 0)
            m_RepeatsSince = now;
        else
            WriteDueRepeats(now);
        return false;
    }
    // The old run's notice uses m_LastChannel and m_LastLevel, so it must be written before they
    // are overwritten.
    EndRun(now);
    m_LastSeen = now;
    m_HasLast = true;
    m_LastChannel.assign(channel, channelLength);
    m_LastLevel = level;
    m_LastText.assign(text, length);
    return true;
}

// Leaves the remembered line in place, so further equal lines can start a new count;
// ForgetLastLine is what drops it. With no file, the count is discarded.
void CLog::EndRun(uint32_t now)
{
    if (m_Repeats && m_File)
        WriteRepeats(m_LastChannel.c_str(), m_LastLevel, m_Repeats, now);
    m_Repeats = 0;
}

// A count that began FoldPeriod ago is written; the run goes on.
void CLog::WriteDueRepeats(uint32_t now)
{
    if (m_Repeats && now - m_RepeatsSince >= FoldPeriod)
    {
        WriteRepeats(m_LastChannel.c_str(), m_LastLevel, m_Repeats, now);
        m_Repeats = 0;
    }
}

// Needs an open file. The notice bypasses Admit, so it does not become the last line and the run
// can go on after it.
void CLog::WriteRepeats(const char* channel, int level, unsigned long long count, uint32_t now)
{
    const std::string prefix = FormatLogPrefix(now - m_StartTick, channel, level);
    const std::string text = RepeatedText(count);
    fwrite(prefix.data(), 1, prefix.size(), m_File);
    fwrite(text.data(), 1, text.size(), m_File);
    fputc('\n', m_File);
    Written(level, now);
}

// Errors go to disk at once, other lines once the oldest waiting one is due.
void CLog::Written(int level, uint32_t now)
{
    // Flushing the stream for an error also takes along the lower lines waiting before it.
    if (level >= LogError)
        PutOnDisk();
    else if (!m_Waiting)
    {
        // Later lines do not move this time, which belongs to the oldest waiting one: lines at 0
        // and 400 ms both go out with one at 500.
        m_Waiting = true;
        m_WaitingSince = now;
    }
    else
        PutDueLinesOnDisk(now);
}

void CLog::PutDueLinesOnDisk(uint32_t now)
{
    if (m_Waiting && now - m_WaitingSince >= FlushDelay)
        PutOnDisk();
}

void CLog::PutOnDisk()
{
    fflush(m_File);
    m_Waiting = false;
}

void CLog::WriteWhole(const char* channel, int level, const char* text, size_t length, uint32_t now)
{
    const char* name = channel ? channel : "";
    const size_t nameLength = std::strlen(name);
    if (!Admit(name, nameLength, level, text, length, now))
        return;
    const std::string prefix = FormatLogPrefix(now - m_StartTick, name, level);
    fwrite(prefix.data(), 1, prefix.size(), m_File);
    fwrite(text, 1, length, m_File);
    fputc('\n', m_File);
    Written(level, now);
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
    std::lock_guard<std::recursive_timed_mutex> lock(m_Lock);
    if (!m_File)
    {
        Keep(channel, level, FormatText(format, args));
        return;
    }
    const uint32_t now = m_Tick();
    // One write per line when it fits the stack buffer.
    char line[1024];
    const char* name = channel ? channel : "";
    size_t nameLength = std::strlen(name);
    // A channel under 256 bytes plus PrefixRoom takes at most 303 bytes, so PutPrefix stays within
    // the 1024-byte line.
    if (nameLength < 256)
    {
        char* text = PutPrefix(line, now - m_StartTick, name, nameLength, level);
        size_t room = sizeof(line) - static_cast<size_t>(text - line);
        va_list copy;
        va_copy(copy, args);
        int n = vsnprintf(text, room, format, copy);
        va_end(copy);
        // The text sits right behind the prefix, and the newline takes the place of its
        // terminator. Text that does not fit falls through to FormatText; args is still unread
        // there, because vsnprintf got a copy.
        if (n >= 0 && static_cast<size_t>(n) + 1 < room)
        {
            if (!Admit(name, nameLength, level, text, static_cast<size_t>(n), now))
                return;
            text[n] = '\n';
            fwrite(line, 1, static_cast<size_t>(text - line) + static_cast<size_t>(n) + 1, m_File);
            Written(level, now);
            return;
        }
    }
    const std::string text = FormatText(format, args);
    WriteWhole(name, level, text.data(), text.size(), now);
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
    const std::string text = misc::WideToUtf8(FormatWide(format ? format : L"", args));
    std::lock_guard<std::recursive_timed_mutex> lock(m_Lock);
    if (!m_File)
        Keep(channel, level, text);
    else
        WriteWhole(channel, level, text.data(), text.size(), m_Tick());
}

void CLog::Flush()
{
    std::lock_guard<std::recursive_timed_mutex> lock(m_Lock);
    if (m_File)
    {
        EndRun(m_Tick());
        PutOnDisk();
    }
    // An equal line after a Flush is therefore written whole rather than counted.
    ForgetLastLine();
}

void CLog::Tick()
{
    std::lock_guard<std::recursive_timed_mutex> lock(m_Lock);
    if (!m_File)
        return;
    const uint32_t now = m_Tick();
    WriteDueRepeats(now);
    PutDueLinesOnDisk(now);
}

bool CLog::FlushFinal(unsigned waitMs)
{
    // A thread that already holds the recursive lock gets it again at once, so the wait only
    // concerns other holders.
    std::unique_lock<std::recursive_timed_mutex> lock(m_Lock, std::chrono::milliseconds(waitMs));
    if (!lock.owns_lock())
        return false;
    Flush();
    return true;
}

bool CLog::WriteFinal(const char* channel, int level, const std::string& text, unsigned waitMs)
{
    std::unique_lock<std::recursive_timed_mutex> lock(m_Lock, std::chrono::milliseconds(waitMs));
    if (!lock.owns_lock())
        return false;
    if (m_File)
        WriteWhole(channel, level, text.data(), text.size(), m_Tick());
    else
        Keep(channel, level, text);
    // This thread still holds the lock, so FlushFinal needs no wait to take it again.
    return FlushFinal(0);
}

bool CLog::FlushWithoutWaiting()
{
    if (!m_Lock.try_lock())
        return false;
    // A pending repeat count is left unwritten, since building its notice would allocate strings.
    if (m_File)
        fflush(m_File);
    m_Lock.unlock();
    return true;
}
} // namespace diag
} // namespace bw
