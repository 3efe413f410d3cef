#include "core/filewatcher.h"

#include "core/fsutils.h"

#include <chrono>

namespace bw
{
namespace misc
{
namespace
{
std::atomic<bool> g_WatchingDisabled{false};
std::atomic<unsigned> g_ThreadPeriod{1000};
} // namespace

CFileWatcher::CFileWatcher(bool threaded, unsigned pollInterval)
    : m_Threaded(threaded), m_PollInterval(pollInterval)
{
}

CFileWatcher::~CFileWatcher()
{
    ClearWatches(true);
}

void CFileWatcher::SetWatchingDisabled(bool disabled)
{
    g_WatchingDisabled = disabled;
}
bool CFileWatcher::IsWatchingDisabled()
{
    return g_WatchingDisabled;
}
void CFileWatcher::SetThreadPeriod(unsigned ms)
{
    g_ThreadPeriod = ms;
}

uint32_t CFileWatcher::NowMs()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The file's last-write time; false when it cannot be read. The path is
// looked up each time, so a file replaced by a new one (as editors save) is
// seen too.
bool CFileWatcher::ReadStamp(const std::wstring& path, Stamp& stamp)
{
    std::error_code error;
    std::filesystem::path file(bw::core::ToSystemPath(path));
    if (!std::filesystem::is_regular_file(file, error))
        return false;
    Stamp now = std::filesystem::last_write_time(file, error);
    if (error)
        return false;
    stamp = now;
    return true;
}

bool CFileWatcher::WatchFile(const std::wstring& path, bool changed)
{
    if (g_WatchingDisabled)
        return false;
    for (const auto& entry : m_Entries)
        if (entry->path == path)
            return true;
    m_Entries.push_back(std::make_unique<Entry>());
    Entry& entry = *m_Entries.back();
    entry.path = path;
    entry.changed = changed;
    // The baseline is the file as it is now, not when a thread gets to run:
    // a save right after this call is a change.
    entry.readable = ReadReadableStamp(path, entry.lastWrite);
    if (m_Threaded)
    {
        entry.thread = bw::core::StartThread(&WatchThread, &entry);
        return true;
    }
    entry.watchStart = NowMs();
    return entry.readable;
}

// A file missing when the watch starts is waited for: its creation counts as
// a change (the Lua host watches scripts that do not exist yet).
void CFileWatcher::WatchThread(void* argument)
{
    Entry& entry = *static_cast<Entry*>(argument);
    Stamp baseline = entry.lastWrite;
    bool present = entry.readable;
    while (!entry.stop)
    {
        entry.wake.Wait(g_ThreadPeriod);
        Stamp now;
        bool exists = ReadReadableStamp(entry.path, now);
        if (!entry.stop && exists && (!present || now != baseline))
        {
            baseline = now;
            entry.changed = true;
        }
        present = exists;
    }
}

bool CFileWatcher::ReadReadableStamp(const std::wstring& path, Stamp& stamp)
{
    return bw::core::CheckFileAccessW(path, 4) == 0 && ReadStamp(path, stamp);
}

void CFileWatcher::Poll()
{
    uint32_t now = NowMs();
    for (const auto& entry : m_Entries)
    {
        if (!entry->readable || entry->changed || now - entry->watchStart < m_PollInterval)
            continue;
        Stamp stamp;
        if (ReadStamp(entry->path, stamp) && stamp != entry->lastWrite)
        {
            entry->lastWrite = stamp;
            entry->changed = true;
        }
    }
}

bool CFileWatcher::IsFilesChanged()
{
    if (!m_Threaded)
        Poll();
    for (const auto& entry : m_Entries)
        if (entry->changed)
            return true;
    return false;
}

std::vector<std::wstring> CFileWatcher::GetChangedFiles() const
{
    std::vector<std::wstring> paths;
    for (const auto& entry : m_Entries)
        if (entry->changed)
            paths.push_back(entry->path);
    return paths;
}

void CFileWatcher::ResetChanges()
{
    for (const auto& entry : m_Entries)
        entry->changed = false;
}

void CFileWatcher::ClearWatches(bool wait)
{
    for (const auto& entry : m_Entries)
    {
        entry->stop = true;
        entry->wake.Set();
    }
    if (!wait && m_Threaded)
        return;
    // An entry is freed only once its thread can no longer touch it.
    for (const auto& entry : m_Entries)
        if (entry->thread)
            bw::core::JoinThread(entry->thread);
    m_Entries.clear();
}
} // namespace misc
} // namespace bw
