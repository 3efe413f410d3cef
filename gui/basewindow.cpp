/*
 * Adds child windows and a keyboard focus to the widget tree. While a window has a child window,
 * keys and mouse go to that child, level by level; otherwise keys go to the focused widget and
 * then to the base class, and the mouse goes to the base class alone. Drawing and updating also
 * carry on into the child window. A window holds its child by counted pointer, while the parent
 * and focus links are plain pointers that have to be cleared by hand. Scripts may run inside the
 * notifications, so links are set first and tested again afterwards.
 */
#include "gui/basewindow.h"

#include "core/log.h"
#include "gui/guihost.h"
#include "gui/widget.h"

namespace bw
{
namespace gui
{
using misc::Vector;

CBaseWindow::CBaseWindow(const Identifier& id)
    : CBaseWidget(id), m_ModalResult(0), m_ParentWindow(nullptr), m_FocusedWidget(nullptr)
{
}

CBaseWindow::~CBaseWindow()
{
    // A counted widget can outlive the window, so its pointer back is cleared. This is done
    // silently, without SetFocused.
    if (m_FocusedWidget)
    {
        m_FocusedWidget->m_FocusWindow = nullptr;
        m_FocusedWidget->m_Focused = false;
    }
    // The child may have been given to another window since; then its parent link names that one
    // and is left alone.
    if (m_ChildWindow && m_ChildWindow->m_ParentWindow == this)
        m_ChildWindow->m_ParentWindow = nullptr;
}

// Without throughWindows the window is the origin. With it the offsets add up: a child window at
// (10, 5) in a window at (100, 50) gives (110, 55).
Vector<float> CBaseWindow::GetAbsPos(bool throughWindows) const
{
    if (!throughWindows)
        return Vector<float>(0, 0);
    Vector<float> parent = m_ParentWindow ? m_ParentWindow->GetAbsPos(true) : Vector<float>(0, 0);
    return parent + GetOffset();
}

// Climbs from the widget to its top. One hidden, disabled or dead node on the way refuses the
// focus, this window included, and so does a top that is another window or a chain with no window.
bool CBaseWindow::CanFocus(const CWidget& widget) const
{
    for (const CBaseWidget* node = &widget;;)
    {
        if (node->GetFlags() & (FlagHidden | FlagDisabled | FlagDead))
            return false;
        const CWidget* child = dynamic_cast<const CWidget*>(node);
        if (!child)
            return node == this;
        node = child->GetParentWidget();
        if (!node)
            return false;
    }
}

// The focus is stored before anyone hears of it: the notifications run
// scripts that may move it on, or let the widgets or this window go (all
// are held meanwhile). A widget hears it lost the focus only when it heard
// it got it, and hears it got it only while it still has it.
void CBaseWindow::SetChildFocused(CWidget* widget)
{
    // A widget that can't take the focus counts as null, so asking for it clears the present
    // focus.
    CWidget* next = widget && CanFocus(*widget) ? widget : nullptr;
    if (next == m_FocusedWidget)
        return;
    const BaseWindowPtr self = HoldForCall<CBaseWindow>(this);
    const WidgetPtr old = HoldForCall(m_FocusedWidget), held = HoldForCall(next);
    CWidget* previous = m_FocusedWidget;
    if (previous)
        previous->m_FocusWindow = nullptr;
    m_FocusedWidget = next;
    if (next)
    {
        // A widget is the focus of one window at a time.
        if (next->m_FocusWindow && next->m_FocusWindow != this)
            next->m_FocusWindow->m_FocusedWidget = nullptr;
        next->m_FocusWindow = this;
    }
    // Example: the focus goes from A to B, and A's handler moves it to C. The inner call finds B
    // not yet told, skips its loss and tells C; back here the focus is no longer B, so B hears
    // nothing.
    if (previous && previous->m_Focused)
    {
        if (previous->IsLive())
            previous->SetFocused(false);
        else
            previous->m_Focused = false;
    }
    // A widget taken over from another window still has m_Focused set and isn't told again.
    if (next && m_FocusedWidget == next && !next->m_Focused)
        next->SetFocused(true);
}

// Acts on the window at the top of the widget's parents, so it must run while the widget is still
// attached: with the chain cut it returns without doing anything.
void CBaseWindow::ReleaseFocusWithin(const CBaseWidget& widget)
{
    const CBaseWidget* top = &widget;
    while (const CWidget* child = dynamic_cast<const CWidget*>(top))
    {
        top = child->GetParentWidget();
        if (!top)
            return;
    }
    CBaseWindow* window = const_cast<CBaseWindow*>(dynamic_cast<const CBaseWindow*>(top));
    if (!window || !window->m_FocusedWidget)
        return;
    for (const CBaseWidget* node = window->m_FocusedWidget; node;)
    {
        if (node == &widget)
        {
            window->SetChildFocused(nullptr);
            return;
        }
        const CWidget* child = dynamic_cast<const CWidget*>(node);
        node = child ? child->GetParentWidget() : nullptr;
    }
}

// Drops the pointer only; nobody is notified.
void CBaseWindow::ForgetFocused(CWidget* widget)
{
    if (m_FocusedWidget == widget)
        m_FocusedWidget = nullptr;
}

// Needs a child window. One that is disabled or dead gets nothing, yet the input still counts as
// handled, so it doesn't reach the window beneath.
template <typename Call> bool CBaseWindow::ToChildWindow(Call call)
{
    BaseWindowPtr child = m_ChildWindow;
    if (child->IsLive())
        call(*child);
    return true;
}

// The focused widget's result; the subscribers hear the key as well. A focus
// that can no longer take keys (a widget above it hid) goes instead.
template <typename Call> bool CBaseWindow::KeyToFocus(Call call)
{
    if (!m_FocusedWidget)
        return false;
    if (!CanFocus(*m_FocusedWidget))
    {
        SetChildFocused(nullptr);
        return false;
    }
    // The reference stays on this widget even if the call moves the focus.
    CWidget& focused = *m_FocusedWidget;
    const WidgetPtr held = HoldForCall(&focused);
    return call(focused);
}

bool CBaseWindow::OnChar(int character, int modifiers, int keyData, bool broadcast)
{
    if (m_ChildWindow)
        return ToChildWindow([&](CBaseWindow& w) { w.OnChar(character, modifiers, keyData, broadcast); });
    bool result = KeyToFocus([&](CWidget& w) { return w.OnChar(character, modifiers, keyData, broadcast); });
    CBaseWidget::OnChar(character, modifiers, keyData, broadcast);
    return result;
}

bool CBaseWindow::OnKeyDown(int key, int modifiers, int keyData, bool broadcast)
{
    if (m_ChildWindow)
        return ToChildWindow([&](CBaseWindow& w) { w.OnKeyDown(key, modifiers, keyData, broadcast); });
    bool result = KeyToFocus([&](CWidget& w) { return w.OnKeyDown(key, modifiers, keyData, broadcast); });
    CBaseWidget::OnKeyDown(key, modifiers, keyData, broadcast);
    return result;
}

bool CBaseWindow::OnKeyUp(int key, int modifiers, int keyData, bool broadcast)
{
    if (m_ChildWindow)
        return ToChildWindow([&](CBaseWindow& w) { w.OnKeyUp(key, modifiers, keyData, broadcast); });
    bool result = KeyToFocus([&](CWidget& w) { return w.OnKeyUp(key, modifiers, keyData, broadcast); });
    CBaseWidget::OnKeyUp(key, modifiers, keyData, broadcast);
    return result;
}

bool CBaseWindow::OnMouseMove(const Vector<int>& point, int modifiers, bool broadcast)
{
    // The point is in this window's space; each level adapts it to its child's before passing it
    // on.
    if (m_ChildWindow)
        return ToChildWindow([&](CBaseWindow& w) { w.OnMouseMove(w.AdaptPos(point), modifiers, broadcast); });
    return CBaseWidget::OnMouseMove(point, modifiers, broadcast);
}

bool CBaseWindow::OnMouseDown(const Vector<int>& point, MouseButtons button, int modifiers, bool broadcast)
{
    if (m_ChildWindow)
        return ToChildWindow([&](CBaseWindow& w)
                             { w.OnMouseDown(w.AdaptPos(point), button, modifiers, broadcast); });
    return CBaseWidget::OnMouseDown(point, button, modifiers, broadcast);
}

bool CBaseWindow::OnMouseUp(const Vector<int>& point, MouseButtons button, int modifiers, bool broadcast)
{
    if (m_ChildWindow)
        return ToChildWindow([&](CBaseWindow& w)
                             { w.OnMouseUp(w.AdaptPos(point), button, modifiers, broadcast); });
    return CBaseWidget::OnMouseUp(point, button, modifiers, broadcast);
}

bool CBaseWindow::OnDoubleClick(const Vector<int>& point, int modifiers, bool broadcast)
{
    if (m_ChildWindow)
        return ToChildWindow([&](CBaseWindow& w)
                             { w.OnDoubleClick(w.AdaptPos(point), modifiers, broadcast); });
    return CBaseWidget::OnDoubleClick(point, modifiers, broadcast);
}

bool CBaseWindow::OnMouseWheel(const Vector<int>& point, int steps, int modifiers, bool broadcast)
{
    if (m_ChildWindow)
        return ToChildWindow([&](CBaseWindow& w)
                             { w.OnMouseWheel(w.AdaptPos(point), steps, modifiers, broadcast); });
    return CBaseWidget::OnMouseWheel(point, steps, modifiers, broadcast);
}

void CBaseWindow::DoDraw(graphics::CRenderer* renderer)
{
    // Hiding the window leaves out its own content only; the child window is still drawn, after it
    // and so on top.
    if (!HasFlag(FlagHidden))
        CBaseWidget::DoDraw(renderer);
    if (m_ChildWindow)
        BaseWindowPtr(m_ChildWindow)->Draw(renderer);
}

void CBaseWindow::DoUpdate()
{
    // A dead child window whose OnClose refuses stays, is updated below and is asked again at the
    // next update.
    if (m_ChildWindow && m_ChildWindow->HasFlag(FlagDead))
        RemoveChildWindow();
    if (m_ChildWindow)
        BaseWindowPtr(m_ChildWindow)->Update();
}

// Tells whether this window is the given one or below it. If A has child B, B.AddChildWindow(A)
// walks A, B, finds B and is refused; a closed ring would make this loop endless.
bool CBaseWindow::IsInWindowChain(const CBaseWindow& window) const
{
    for (const CBaseWindow* w = &window; w; w = w->m_ChildWindow.get())
        if (w == this)
            return true;
    return false;
}

bool CBaseWindow::RefusesChildWindow(const CBaseWindow& window, const char* caller) const
{
    if (!IsInWindowChain(window))
        return false;
    diag::CLog::GetInstance()->Write("gui", diag::LogError,
                                     "%s: window \"%s\" is not made a child window of \"%s\": it is the "
                                     "window or has it as a child window",
                                     caller, window.GetId().c_str(), GetId().c_str());
    return true;
}

void CBaseWindow::AddChildWindow(const BaseWindowPtr& window)
{
    // The reference may name a pointer that changes below, such as m_ChildWindow itself, so a copy
    // is used.
    const BaseWindowPtr child = window;
    if (!child || RefusesChildWindow(*child, "AddChildWindow"))
        return;
    // A replaced child window loses its parent link but gets no OnClose.
    if (m_ChildWindow && m_ChildWindow->m_ParentWindow == this)
        m_ChildWindow->m_ParentWindow = nullptr;
    m_ChildWindow = child;
    child->m_ParentWindow = this;
    // Called last, so that OnOpen finds both links in place.
    child->OnOpen();
}

void CBaseWindow::RemoveChildWindow()
{
    BaseWindowPtr child = m_ChildWindow;
    if (!child || !child->OnClose())
        return;
    if (child->m_ParentWindow == this)
        child->m_ParentWindow = nullptr;
    // OnClose may have put another window here, which must stay.
    if (m_ChildWindow == child)
        m_ChildWindow.reset();
}

int CBaseWindow::DoModal(const BaseWindowPtr& window)
{
    // Tested before AddChildWindow as well, since that returns nothing: a refused window must not
    // start the modal loop.
    if (!window || RefusesChildWindow(*window, "DoModal"))
        return 0;
    BaseWindowPtr held = window;
    AddChildWindow(held);
    if (IGuiHost* host = GuiHost::Get())
        host->RunModalLoop();
    // The window may already have been removed or replaced during the loop; held keeps it alive so
    // its result can be read.
    if (m_ChildWindow == held)
        RemoveChildWindow();
    return held->m_ModalResult;
}

// To be called on the window given to DoModal, since the result is read from there. It is stored
// before the loop is told to end.
void CBaseWindow::EndModal(int result)
{
    m_ModalResult = result;
    if (IGuiHost* host = GuiHost::Get())
        host->EndModalLoop();
}

void CBaseWindow::OnOpen() {}

// True lets RemoveChildWindow detach the window; false would keep it attached.
bool CBaseWindow::OnClose()
{
    return true;
}
} // namespace gui
} // namespace bw
