// Listens for changes of the system's default playback device and calls one
// callback (the OpenAL restart) when the default render device changes. The
// notification slots keep the shape of the system's endpoint notifications;
// on this platform they are fed by the default-device watcher's thread.
#pragma once

#include <atomic>
#include <mutex>

#include "core/bwstring.h"
#include "platform/audio/defaultdevicewatcher.h"
#include "platform/win32/wintypes.h"

namespace bw
{
namespace sound
{
enum EDataFlow
{
    eRender = 0,
    eCapture = 1,
    eAll = 2
};

enum ERole
{
    eConsole = 0,
    eMultimedia = 1,
    eCommunications = 2
};

class DeviceChangeNotifier
{
public:
    typedef void (*Callback)();
    typedef String<wchar_t, 124> DeviceId;

    // The process's notifier; the first call starts watching the default
    // device. A watcher that cannot start leaves a notifier that never reports.
    static DeviceChangeNotifier* GetInstance();

    void SetCallback(Callback callback) { m_Callback = callback; }

    HRESULT OnDeviceStateChanged(const wchar_t* deviceId, DWORD newState);
    HRESULT OnDeviceAdded(const wchar_t* deviceId);
    HRESULT OnDeviceRemoved(const wchar_t* deviceId);
    // Called on the notification thread; a null id means no default device.
    // Ids beyond the fixed string's room are cut to it and compared so.
    HRESULT OnDefaultDeviceChanged(EDataFlow flow, ERole role, const wchar_t* deviceId);
    HRESULT OnPropertyValueChanged(const wchar_t* deviceId, const void* key);

    // The output in use went away though the default device kept its name:
    // calls back as a change does.
    void OnOutputLost();

    DeviceId GetLastDefaultDevice();
    bool IsWatching() const { return m_Watcher.IsWatching(); }

    // Watches through the given sources (null: OpenAL's), asking once per
    // interval.
    explicit DeviceChangeNotifier(platform::CDefaultDeviceWatcher::NameSource names = {},
                                  platform::CDefaultDeviceWatcher::ConnectionSource connected = {},
                                  unsigned intervalMs = 1000);
    ~DeviceChangeNotifier();
    DeviceChangeNotifier(const DeviceChangeNotifier&) = delete;
    DeviceChangeNotifier& operator=(const DeviceChangeNotifier&) = delete;

private:
    std::atomic<Callback> m_Callback;
    DeviceId m_LastDefaultDevice;
    // Notifications are handled one at a time.
    std::mutex m_Mutex;
    platform::CDefaultDeviceWatcher m_Watcher;
};
} // namespace sound
} // namespace bw
