// bw.gui.CWindow: the window loaded from the GUI layout, whose handlers a
// script table may take over, and the Super calls that reach the window
// base's own handling from such a handler.
#include "bindings/bindguiparts.h"
#include "bindings/holders.h"

#include "graphics/image.h"
#include "gui/window.h"
#include "script/raderero.h"

namespace bw
{
namespace bindings
{
namespace
{
using gui::CBaseWidget;
using gui::CBaseWindow;
using gui::CWindow;
using misc::Vector;

bool SuperOnChar(CWindow& window, int character, int modifiers, int keyData, bool broadcast)
{
    return window.CBaseWindow::OnChar(character, modifiers, keyData, broadcast);
}
bool SuperOnKeyDown(CWindow& window, int key, int modifiers, int keyData, bool broadcast)
{
    return window.CBaseWindow::OnKeyDown(key, modifiers, keyData, broadcast);
}
bool SuperOnKeyUp(CWindow& window, int key, int modifiers, int keyData, bool broadcast)
{
    return window.CBaseWindow::OnKeyUp(key, modifiers, keyData, broadcast);
}
bool SuperOnMouseMove(CWindow& window, const Vector<int>& point, int modifiers, bool broadcast)
{
    return window.CBaseWindow::OnMouseMove(point, modifiers, broadcast);
}
bool SuperOnMouseDown(CWindow& window, const Vector<int>& point, CBaseWidget::MouseButtons button,
                      int modifiers, bool broadcast)
{
    return window.CBaseWindow::OnMouseDown(point, button, modifiers, broadcast);
}
bool SuperOnMouseUp(CWindow& window, const Vector<int>& point, CBaseWidget::MouseButtons button,
                    int modifiers, bool broadcast)
{
    return window.CBaseWindow::OnMouseUp(point, button, modifiers, broadcast);
}
bool SuperOnDoubleClick(CWindow& window, const Vector<int>& point, int modifiers, bool broadcast)
{
    return window.CBaseWindow::OnDoubleClick(point, modifiers, broadcast);
}
bool SuperOnMouseWheel(CWindow& window, const Vector<int>& point, int steps, int modifiers, bool broadcast)
{
    return window.CBaseWindow::OnMouseWheel(point, steps, modifiers, broadcast);
}
// The window base has no action handling.
void SuperOnChildAction(CWindow& window, const char* action, gui::CWidget* sender)
{
    window.CBaseWindow::OnChildAction(action, sender);
}

raderero::ClassDecl<CWindow> WindowClass()
{
    return raderero::Class<CWindow>("CWindow")
        .Base<CBaseWindow>()
        .Constructor<>()
        .Constructor<const graphics::CImage&, const Identifier&>()
        .Method("SetCanDrag", &CWindow::SetCanDrag)
        .Method("IsCanDrag", &CWindow::IsCanDrag)
        .Method("HideToolTip", &CWindow::HideToolTip)
        .Method("SuperOnChar", &SuperOnChar)
        .Method("SuperOnKeyDown", &SuperOnKeyDown)
        .Method("SuperOnKeyUp", &SuperOnKeyUp)
        .Method("SuperOnMouseMove", &SuperOnMouseMove)
        .Method("SuperOnMouseUp", &SuperOnMouseUp)
        .Method("SuperOnMouseDown", &SuperOnMouseDown)
        .Method("SuperOnDoubleClick", &SuperOnDoubleClick)
        .Method("SuperOnMouseWheel", &SuperOnMouseWheel)
        .Method("SuperOnChildAction", &SuperOnChildAction);
}
} // namespace

void BindGuiWindows(raderero::NamespaceDeclaration& ns)
{
    ns.AddClass(WindowClass()).AddClass(Holder<CWindow>("CWindowPtrT"));
}
} // namespace bindings
} // namespace bw
