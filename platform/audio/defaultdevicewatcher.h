// Tells of changes of the system's default playback device. A thread asks
// OpenAL for the name of the default output device once per interval and,
// when the name differs from the last one seen, calls back on that thread
// with the new name (UTF-16 units; empty when there is no device). A device
// that goes away and keeps its name is told apart: the thread also asks
// whether the output in use is still connected, and calls back once when it
// is not.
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
    // Whether the output in use is still there; the default one asks OpenAL.
    typedef std::function<bool()> ConnectionSource;
    typedef std::function<void()> LossCallback;

    explicit CDefaultDeviceWatcher(NameSource source = NameSource(),
                                   ConnectionSource connected = ConnectionSource());
    ~CDefaultDeviceWatcher();
    CDefaultDeviceWatcher(const CDefaultDeviceWatcher&) = delete;
    CDefaultDeviceWatcher& operator=(const CDefaultDeviceWatcher&) = delete;

    // Takes the current name as the starting point and watches from then on;
    // false when already watching or no thread could be started. lost is
    // called when the output in use is found disconnected, once until it is
    // found connected again (a change of name comes first: its rebuild
    // replaces the output).
    bool Start(ChangeCallback callback, unsigned intervalMs = 1000, LossCallback lost = LossCallback());
    // Ends the thread; a callback that is running finishes first.
    void Stop();
    bool IsWatching() const { return m_Thread.joinable(); }
    // The name taken by the last Start.
    const std::wstring& GetStartName() const { return m_StartName; }

    // OpenAL's name of the default output device as UTF-16 units.
    static std::wstring QueryOpenALDefaultDevice();
    // False when the device of the current OpenAL context reports, through
    // ALC_EXT_disconnect, that it is no longer connected; true without a
    // context or without the extension.
    static bool IsOpenALOutputConnected();

private:
    void Run();
    void CheckConnection();

    NameSource m_Source;
    ConnectionSource m_Connected;
    ChangeCallback m_Callback;
    LossCallback m_Lost;
    unsigned m_IntervalMs;
    std::wstring m_StartName;
    std::wstring m_Last;
    bool m_LossReported;
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Stop;
};
} // namespace platform
} // namespace bw
