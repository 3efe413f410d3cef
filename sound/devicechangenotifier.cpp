#include "sound/devicechangenotifier.h"

#include "core/singleton.h"

namespace bw
{
namespace sound
{
DeviceChangeNotifier* DeviceChangeNotifier::GetInstance()
{
    // Destroyed at exit, which stops the watching.
    return &core::Singleton<DeviceChangeNotifier, Loki::DefaultLifetime>::Instance();
}

DeviceChangeNotifier::DeviceChangeNotifier(platform::CDefaultDeviceWatcher::NameSource names,
                                           platform::CDefaultDeviceWatcher::ConnectionSource connected,
                                           unsigned intervalMs)
    : m_Callback(nullptr), m_Watcher(std::move(names), std::move(connected))
{
    // The watcher reports every default device as a render device for all
    // roles, the way the system reports one change once per role. The
    // device it starts from is the last one seen, so that losing it is a
    // change; notifications wait until it is stored.
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Watcher.Start(
        [this](const wchar_t* deviceId)
        {
            OnDefaultDeviceChanged(eRender, eConsole, deviceId);
            OnDefaultDeviceChanged(eRender, eMultimedia, deviceId);
        },
        intervalMs, [this] { OnOutputLost(); });
    m_LastDefaultDevice = DeviceId(m_Watcher.GetStartName().c_str());
}

DeviceChangeNotifier::~DeviceChangeNotifier()
{
    m_Watcher.Stop();
}

HRESULT DeviceChangeNotifier::OnDeviceStateChanged(const wchar_t*, DWORD)
{
    return S_OK;
}

HRESULT DeviceChangeNotifier::OnDeviceAdded(const wchar_t*)
{
    return S_OK;
}

HRESULT DeviceChangeNotifier::OnDeviceRemoved(const wchar_t*)
{
    return S_OK;
}

HRESULT DeviceChangeNotifier::OnPropertyValueChanged(const wchar_t*, const void*)
{
    return S_OK;
}

HRESULT DeviceChangeNotifier::OnDefaultDeviceChanged(EDataFlow flow, ERole, const wchar_t* deviceId)
{
    // Cut to the fixed string's room (empty for null).
    const DeviceId id(deviceId);
    if (flow != eRender)
        return S_OK;
    Callback callback = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (id == m_LastDefaultDevice)
            return S_OK;
        m_LastDefaultDevice = id;
        callback = m_Callback.load();
    }
    if (callback)
        callback();
    return S_OK;
}

void DeviceChangeNotifier::OnOutputLost()
{
    if (Callback callback = m_Callback.load())
        callback();
}

DeviceChangeNotifier::DeviceId DeviceChangeNotifier::GetLastDefaultDevice()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_LastDefaultDevice;
}
} // namespace sound
} // namespace bw
