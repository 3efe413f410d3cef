#include "platform/audio/defaultdevicewatcher.h"

#include "platform/win32/utf8.h"

#include <chrono>
#include <cstring>
#include <system_error>

#include <AL/alc.h>
#include <AL/alext.h>

namespace bw
{
namespace platform
{
namespace
{
std::wstring Utf8ToUtf16(const char* text)
{
    std::wstring out;
    const size_t length = std::strlen(text);
    for (size_t pos = 0; pos < length;)
    {
        char16_t units[2];
        const int count = ToUtf16(DecodeUtf8(text, length, pos), units);
        out.append(units, units + count);
    }
    return out;
}
} // namespace

std::wstring CDefaultDeviceWatcher::QueryOpenALDefaultDevice()
{
    const ALCenum query = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT")
                              ? ALC_DEFAULT_ALL_DEVICES_SPECIFIER
                              : ALC_DEFAULT_DEVICE_SPECIFIER;
    const ALCchar* name = alcGetString(nullptr, query);
    return name ? Utf8ToUtf16(name) : std::wstring();
}

bool CDefaultDeviceWatcher::IsOpenALOutputConnected()
{
    ALCcontext* context = alcGetCurrentContext();
    ALCdevice* device = context ? alcGetContextsDevice(context) : nullptr;
    if (!device || !alcIsExtensionPresent(device, "ALC_EXT_disconnect"))
        return true;
    // Left as it is when the query fails. The device's error state is not
    // read here: it belongs to the code that drives the device.
    ALCint connected = 1;
    alcGetIntegerv(device, ALC_CONNECTED, 1, &connected);
    return connected != 0;
}

CDefaultDeviceWatcher::CDefaultDeviceWatcher(NameSource source, ConnectionSource connected)
    : m_Source(source ? std::move(source) : NameSource(&CDefaultDeviceWatcher::QueryOpenALDefaultDevice)),
      m_Connected(connected ? std::move(connected)
                            : ConnectionSource(&CDefaultDeviceWatcher::IsOpenALOutputConnected)),
      m_IntervalMs(1000), m_LossReported(false), m_Stop(false)
{
}

CDefaultDeviceWatcher::~CDefaultDeviceWatcher()
{
    Stop();
}

bool CDefaultDeviceWatcher::Start(ChangeCallback callback, unsigned intervalMs, LossCallback lost)
{
    if (m_Thread.joinable())
        return false;
    m_Callback = std::move(callback);
    m_Lost = std::move(lost);
    m_IntervalMs = intervalMs;
    m_StartName = m_Last = m_Source();
    m_LossReported = false;
    m_Stop = false;
    try
    {
        m_Thread = std::thread(&CDefaultDeviceWatcher::Run, this);
    }
    catch (const std::system_error&)
    {
        return false;
    }
    return true;
}

void CDefaultDeviceWatcher::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
    }
    m_Wake.notify_all();
    if (m_Thread.joinable())
        m_Thread.join();
}

void CDefaultDeviceWatcher::CheckConnection()
{
    if (m_Connected())
    {
        m_LossReported = false;
        return;
    }
    if (m_LossReported)
        return;
    m_LossReported = true;
    if (m_Lost)
        m_Lost();
}

void CDefaultDeviceWatcher::Run()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        m_Wake.wait_for(lock, std::chrono::milliseconds(m_IntervalMs), [this] { return m_Stop; });
        if (m_Stop)
            return;
        lock.unlock();
        const std::wstring name = m_Source();
        if (name != m_Last)
        {
            m_Last = name;
            if (m_Callback)
                m_Callback(name.c_str());
        }
        else
            CheckConnection();
        lock.lock();
    }
}
} // namespace platform
} // namespace bw
