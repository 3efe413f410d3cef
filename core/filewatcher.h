// Tells its owner which of a set of files changed on disk since it last
// asked: with a watch thread per file that looks every second, or by polling
// when asked. A process-wide switch turns watching off.
#pragma once

#include "core/thread.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace bw
{
namespace misc
{
class CFileWatcher
{
public:
    // The engine and the game watch threaded with 1000 ms.
    CFileWatcher(bool threaded, unsigned pollInterval);
    ~CFileWatcher();
    CFileWatcher(const CFileWatcher&) = delete;
    CFileWatcher& operator=(const CFileWatcher&) = delete;

    // False while watching is disabled, and in poll mode when the file cannot
    // be read (the entry then stays but is never looked at); a watch thread
    // waits for a missing file and reports its creation. A path already
    // watched (compared exactly) gives true. changed is the initial mark.
    bool WatchFile(const std::wstring& path, bool changed);
    bool IsFilesChanged();
    // The changed files' paths in the order they were added.
    std::vector<std::wstring> GetChangedFiles() const;
    void ResetChanges();
    // Stops every watch; without waiting, a threaded watcher keeps its entries
    // (and their marks) until a waiting call frees them.
    void ClearWatches(bool wait);

    static void SetWatchingDisabled(bool disabled);
    static bool IsWatchingDisabled();
    // Period of the watch threads, 1000 ms (tests shorten it).
    static void SetThreadPeriod(unsigned ms);

private:
    typedef std::filesystem::file_time_type Stamp;
    struct Entry
    {
        std::wstring path;
        std::atomic<bool> stop{false};
        std::atomic<bool> changed{false};
        bool readable = false;   // the file could be read when added
        Stamp lastWrite{};       // its last write then; a thread starts from it
                                 // and keeps its own baseline
        uint32_t watchStart = 0; // poll mode, milliseconds
        HANDLE thread = nullptr;
        bw::core::CEvent wake; // ends a thread's sleep early when stopping
    };

    static void WatchThread(void* entry);
    static bool ReadStamp(const std::wstring& path, Stamp& stamp);
    static bool ReadReadableStamp(const std::wstring& path, Stamp& stamp);
    static uint32_t NowMs();
    void Poll();

    std::list<std::unique_ptr<Entry>> m_Entries;
    bool m_Threaded;
    unsigned m_PollInterval;
};
} // namespace misc
} // namespace bw
