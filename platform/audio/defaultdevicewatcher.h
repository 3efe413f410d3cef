// Tells of changes of the system's default playback device. A thread asks
// OpenAL for the name of the default output device once per interval and,
// when the name differs from the last one seen, calls back on that thread
// with the new name (UTF-16 units; empty when there is no device).
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace bw
{
namespace platform
{
class CDefaultDeviceWatcher
{
public:
    // The current default device's name; the default one asks OpenAL.
    typedef std::function<std::wstring()> NameSource;
    typedef std::function<void(const wchar_t* deviceId)> ChangeCallback;

    explicit CDefaultDeviceWatcher(NameSource source = NameSource());
    ~CDefaultDeviceWatcher();
    CDefaultDeviceWatcher(const CDefaultDeviceWatcher&) = delete;
    CDefaultDeviceWatcher& operator=(const CDefaultDeviceWatcher&) = delete;

    // Takes the current name as the starting point and watches from then on;
    // false when already watching or no thread could be started.
    bool Start(ChangeCallback callback, unsigned intervalMs = 1000);
    // Ends the thread; a callback that is running finishes first.
    void Stop();
    bool IsWatching() const { return m_Thread.joinable(); }

    // OpenAL's name of the default output device as UTF-16 units.
    static std::wstring QueryOpenALDefaultDevice();

private:
    void Run();

    NameSource m_Source;
    ChangeCallback m_Callback;
    unsigned m_IntervalMs;
    std::wstring m_Last;
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Stop;
};
} // namespace platform
} // namespace bw
