// What the GUI asks of the application above it: its settings, its renderer,
// whether it is active, and the platform window's cursor and coordinates. The
// application fills it in; without one these calls do nothing.
#pragma once

#include "core/geometry.h"
#include "core/installed.h"

namespace bw
{
namespace core
{
class CSettingsGroup;
}
namespace graphics
{
class CRenderer;
}

namespace gui
{
class CBaseWindow;

class IGuiHost
{
public:
    // The root of the settings tree, or null.
    virtual const core::CSettingsGroup* GetSettings() = 0;
    virtual graphics::CRenderer* GetRenderer() = 0;
    virtual bool IsActive() = 0;
    virtual void GetCursorPos(misc::Vector<int>* point) = 0;
    virtual void SetCursorPos(const misc::Vector<int>* point) = 0;
    virtual void ScreenToClient(misc::Vector<int>* point) = 0;
    virtual void ClientToScreen(misc::Vector<int>* point) = 0;
    // Shapes: 0 arrow, 1 hand, 2 I-beam, 3 wait.
    virtual void SetCursorType(int shape, bool apply) = 0;
    virtual void ShowSystemCursor(bool show) = 0;
    // The platform's nested message loop of a modal window: it keeps ticking,
    // drawing and dispatching input until EndModalLoop.
    virtual void RunModalLoop() = 0;
    virtual void EndModalLoop() = 0;
    // The innermost child window of the main window, or null.
    virtual CBaseWindow* GetTopWindow() = 0;

protected:
    virtual ~IGuiHost() = default;
};

// GuiHost::Get() is null until the application installs one.
typedef core::Installed<IGuiHost> GuiHost;
} // namespace gui
} // namespace bw
