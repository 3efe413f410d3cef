/*
 * Times how long the pointer stays over the helper and has the host's top window show or hide the
 * text. Moves inside set m_HoverStart, DoUpdate compares it with the clock, and a broadcast move
 * outside resets it together with m_Shown. Zero in m_HoverStart means that no wait is running.
 */
#include "gui/tooltiphelperwidget.h"

#include "core/numbers.h"
#include "core/timemanager.h"
#include "gui/guihost.h"
#include "gui/window.h"

namespace bw
{
namespace gui
{
using misc::Vector;

namespace
{
// Returns a reference to the static, so SetTimeManager can assign through the call; while it is
// null, Now falls back to the process's instance.
core::CTimeManager*& TimeManager()
{
    static core::CTimeManager* manager = nullptr;
    return manager;
}

unsigned Now()
{
    core::CTimeManager* manager = TimeManager() ? TimeManager() : core::CTimeManager::GetInstance();
    return unsigned(manager->GetCurrentTime());
}

CWindow* TopWindow()
{
    IGuiHost* host = GuiHost::Get();
    return host ? dynamic_cast<CWindow*>(host->GetTopWindow()) : nullptr;
}

// The nearest window above the widget.
CBaseWidget* WindowOf(const CWidget& widget)
{
    CBaseWidget* parent = widget.GetParentWidget();
    while (CWidget* inner = dynamic_cast<CWidget*>(parent))
        parent = inner->GetParentWidget();
    return parent;
}
} // namespace

void CToolTipHelperWidget::SetTimeManager(core::CTimeManager* manager)
{
    TimeManager() = manager;
}

CToolTipHelperWidget::CToolTipHelperWidget()
    : CWidget(Identifier("ToolTipHelperWidget"), 0, BroadcastOnMouseMove), m_HoverStart(0), m_Shown(false),
      m_PointerX(0), m_PointerY(0)
{
    SetFlags(FlagHidden);
}

CToolTipHelperWidget::~CToolTipHelperWidget() = default;

void CToolTipHelperWidget::SetText(const std::wstring& text)
{
    m_Text = text;
}

void CToolTipHelperWidget::SetParent(CBaseWidget* parent)
{
    CWidget::SetParent(parent);
    SetAnchors(AnchorLeft | AnchorRight | AnchorTop | AnchorBottom);
}

bool CToolTipHelperWidget::OnMouseMove(const Vector<int>& point, int modifiers, bool broadcast)
{
    CWidget::OnMouseMove(point, modifiers, broadcast);
    const Vector<float>& size = GetSize();
    const bool inside = point.X >= 0 && point.Y >= 0 && point.X < size.X && point.Y < size.Y;
    if (broadcast)
    {
        if (inside)
            return false;
        if (m_Shown)
        {
            if (CWindow* window = TopWindow())
                window->HideToolTip();
            m_Shown = false;
        }
        m_HoverStart = 0;
        return false;
    }
    if (inside)
    {
        // Further moves inside leave the start alone: the wait counts from entry, and they just
        // update where the text will appear.
        if (m_HoverStart == 0)
            m_HoverStart = Now();
        m_PointerX = point.X;
        m_PointerY = point.Y;
    }
    return false;
}

void CToolTipHelperWidget::DoUpdate()
{
    CWidget::DoUpdate();
    // Unsigned subtraction survives a wrap of the clock: from 0xFFFFFF00 to 0x100 gives 512, which
    // is over 500.
    if (m_HoverStart == 0 || m_Shown || Now() - m_HoverStart <= WaitMs)
        return;
    CWindow* top = TopWindow();
    if (top && WindowOf(*this) == top)
    {
        const Vector<float> at = GetAbsPos(false);
        top->ShowToolTip(
            Vector<int>(misc::SaturateToInt(m_PointerX + at.X),
                        misc::SaturatedAdd(misc::SaturateToInt(m_PointerY + at.Y), BelowPointer)),
            m_Text.c_str());
    }
    // Also done when another window is on top and nothing was shown: m_Shown then blocks a new
    // attempt until the pointer leaves.
    m_HoverStart = 0;
    m_Shown = true;
}
} // namespace gui
} // namespace bw
