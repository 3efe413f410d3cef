#include "platform/audio/defaultdevicewatcher.h"

#include <chrono>
#include <system_error>

#include <AL/alc.h>
#include <AL/alext.h>

namespace bw
{
namespace platform
{
namespace
{
// UTF-8 to UTF-16 units; a malformed byte becomes U+FFFD.
std::wstring Utf8ToUtf16(const char* text)
{
    std::wstring out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p)
    {
        unsigned code = *p;
        int extra = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : 0;
        if (code >= 0x80 && code < 0xC0)
            extra = -1;
        ++p;
        if (extra > 0)
        {
            code &= 0x3F >> extra;
            for (int i = 0; i < extra; ++i, ++p)
            {
                if ((*p & 0xC0) != 0x80)
                {
                    extra = -1;
                    break;
                }
                code = (code << 6) | (*p & 0x3F);
            }
        }
        if (extra < 0 || code > 0x10FFFF)
            code = 0xFFFD;
        if (code >= 0x10000)
        {
            code -= 0x10000;
            out.push_back(static_cast<wchar_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (code & 0x3FF)));
        }
        else
            out.push_back(static_cast<wchar_t>(code));
    }
    return out;
}
} // namespace

std::wstring CDefaultDeviceWatcher::QueryOpenALDefaultDevice()
{
    const ALCenum query = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") ? ALC_DEFAULT_ALL_DEVICES_SPECIFIER
                                                                                   : ALC_DEFAULT_DEVICE_SPECIFIER;
    const ALCchar* name = alcGetString(nullptr, query);
    return name ? Utf8ToUtf16(name) : std::wstring();
}

CDefaultDeviceWatcher::CDefaultDeviceWatcher(NameSource source)
    : m_Source(source ? std::move(source) : NameSource(&CDefaultDeviceWatcher::QueryOpenALDefaultDevice)),
      m_IntervalMs(1000), m_Stop(false)
{
}

CDefaultDeviceWatcher::~CDefaultDeviceWatcher()
{
    Stop();
}

bool CDefaultDeviceWatcher::Start(ChangeCallback callback, unsigned intervalMs)
{
    if (m_Thread.joinable())
        return false;
    m_Callback = std::move(callback);
    m_IntervalMs = intervalMs;
    m_Last = m_Source();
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
        lock.lock();
    }
}
} // namespace platform
} // namespace bw
