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
    if (m_FocusedWidget)
        m_FocusedWidget->m_FocusWindow = nullptr;
    if (m_ChildWindow && m_ChildWindow->m_ParentWindow == this)
        m_ChildWindow->m_ParentWindow = nullptr;
}

Vector<float> CBaseWindow::GetAbsPos(bool throughWindows) const
{
    if (!throughWindows)
        return Vector<float>(0, 0);
    Vector<float> parent = m_ParentWindow ? m_ParentWindow->GetAbsPos(true) : Vector<float>(0, 0);
    return parent + GetOffset();
}

void CBaseWindow::SetChildFocused(CWidget* widget)
{
    if (widget == m_FocusedWidget)
        return;
    if (m_FocusedWidget)
    {
        m_FocusedWidget->m_FocusWindow = nullptr;
        if (m_FocusedWidget->IsLive())
            m_FocusedWidget->SetFocused(false);
    }
    if (widget && widget->IsLive())
        widget->SetFocused(true);
    m_FocusedWidget = widget;
    if (widget)
    {
        // A widget is the focus of one window at a time.
        if (widget->m_FocusWindow && widget->m_FocusWindow != this)
            widget->m_FocusWindow->m_FocusedWidget = nullptr;
        widget->m_FocusWindow = this;
    }
}

void CBaseWindow::ForgetFocused(CWidget* widget)
{
    if (m_FocusedWidget == widget)
        m_FocusedWidget = nullptr;
}

template <typename Call> bool CBaseWindow::ToChildWindow(Call call)
{
    BaseWindowPtr child = m_ChildWindow;
    if (child->IsLive())
        call(*child);
    return true;
}

// The focused widget's result; the subscribers hear the key as well.
template <typename Call> bool CBaseWindow::KeyToFocus(Call call)
{
    return m_FocusedWidget && m_FocusedWidget->IsLive() && call(*m_FocusedWidget);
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
    if (!HasFlag(FlagHidden))
        CBaseWidget::DoDraw(renderer);
    if (m_ChildWindow)
        BaseWindowPtr(m_ChildWindow)->Draw(renderer);
}

void CBaseWindow::DoUpdate()
{
    if (m_ChildWindow && m_ChildWindow->HasFlag(FlagDead))
        RemoveChildWindow();
    if (m_ChildWindow)
        BaseWindowPtr(m_ChildWindow)->Update();
}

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
    const BaseWindowPtr child = window;
    if (!child || RefusesChildWindow(*child, "AddChildWindow"))
        return;
    if (m_ChildWindow && m_ChildWindow->m_ParentWindow == this)
        m_ChildWindow->m_ParentWindow = nullptr;
    m_ChildWindow = child;
    child->m_ParentWindow = this;
    child->OnOpen();
}

void CBaseWindow::RemoveChildWindow()
{
    BaseWindowPtr child = m_ChildWindow;
    if (!child || !child->OnClose())
        return;
    if (child->m_ParentWindow == this)
        child->m_ParentWindow = nullptr;
    if (m_ChildWindow == child)
        m_ChildWindow.reset();
}

int CBaseWindow::DoModal(const BaseWindowPtr& window)
{
    if (!window || RefusesChildWindow(*window, "DoModal"))
        return 0;
    BaseWindowPtr held = window;
    AddChildWindow(held);
    if (IGuiHost* host = GuiHost::Get())
        host->RunModalLoop();
    if (m_ChildWindow == held)
        RemoveChildWindow();
    return held->m_ModalResult;
}

void CBaseWindow::EndModal(int result)
{
    m_ModalResult = result;
    if (IGuiHost* host = GuiHost::Get())
        host->EndModalLoop();
}

void CBaseWindow::OnOpen() {}

bool CBaseWindow::OnClose()
{
    return true;
}
} // namespace gui
} // namespace bw
