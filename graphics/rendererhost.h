// What the renderer asks of the layers above it: the platform window, the
// application's screen-mode change and the GUI's view transform. The
// application fills it in; without one the device opens its own hidden window.
#pragma once

#include "core/geometry.h"
#include "platform/win32/wintypes.h"

namespace bw
{
namespace graphics
{
class IRendererHost
{
public:
    // The platform window (an SDL window, cast).
    virtual HWND GetWindowHandle() = 0;
    virtual void GetClientSize(unsigned* width, unsigned* height) = 0;
    // The application's stored window size.
    virtual void GetWindowSize(int* width, int* height) = 0;
    virtual bool ChangeScreenMode(bool fullscreen, bool bpp32, int width, int height) = 0;
    // The letterboxed drawing area in window pixels and the scale from source
    // to window pixels (the widget manager's SetViewTransform).
    virtual void SetViewTransform(const misc::Rect<float>& view, const misc::Vector<float>& scale) = 0;

protected:
    virtual ~IRendererHost() = default;
};
} // namespace graphics
} // namespace bw
