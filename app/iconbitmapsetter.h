// The taskbar thumbnail of a full-screen window. This desktop has no
// thumbnail service (the window manager's "dwmapi" entry points), so the
// setter takes the road of a system without it: it is attached and asked,
// and does nothing.
#pragma once

#include "platform/win32/winmessages.h"

#include <string>

namespace bw
{
namespace core
{
class CIconBitmapSetter
{
public:
    void Attach(HINSTANCE instance, HWND window, const std::wstring& iconName)
    {
        m_Instance = instance;
        m_Window = window;
        m_IconName = iconName;
    }
    // Without the service the taskbar keeps its own preview.
    void Enable(bool on) { (void)on; }
    void OnSendIconicThumbnail(unsigned width, unsigned height)
    {
        (void)width;
        (void)height;
    }
    bool HasThumbnailService() const { return false; }

private:
    HINSTANCE m_Instance = nullptr;
    HWND m_Window = nullptr;
    std::wstring m_IconName;
};
} // namespace core
} // namespace bw
