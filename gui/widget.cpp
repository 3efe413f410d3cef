#include "gui/widget.h"

#include "core/settings.h"
#include "gui/attributes.h"
#include "gui/basewindow.h"

namespace bw
{
namespace gui
{
namespace
{
using misc::Vector;

// One axis of OnParentResized: the position and length kept to the anchored
// edges of a parent that was oldLength long and is now newLength.
void Reanchor(bool nearEdge, bool farEdge, float oldLength, float newLength, float& position, float& length)
{
    const float farMargin = oldLength - (position + length);
    if (nearEdge && farEdge)
        length = newLength - farMargin - position;
    else if (farEdge)
        position = newLength - farMargin - length;
    else if (!nearEdge && oldLength != 0)
    {
        position *= newLength / oldLength;
        length *= newLength / oldLength;
    }
}
} // namespace

CWidget::CWidget(const Identifier& id, unsigned layer, int broadcastMask)
    : CBaseWidget(id), m_Parent(nullptr), m_Layer(layer), m_BroadcastMask(broadcastMask),
      m_Anchors(AnchorLeft | AnchorTop), m_Focused(false), m_FocusWindow(nullptr)
{
}

CWidget::~CWidget()
{
    if (m_FocusWindow)
        m_FocusWindow->ForgetFocused(this);
}

Vector<float> CWidget::GetAbsPos(bool throughWindows) const
{
    if (!m_Parent)
        return GetOffset();
    return m_Parent->GetAbsPos(throughWindows) + GetOffset();
}

void CWidget::SetChildFocused(CWidget* widget)
{
    if (m_Parent)
        m_Parent->SetChildFocused(widget);
}

// The parent is held while it hears the action: the script it reaches may
// let it go, and its own handling goes on after its parent's.
void CWidget::OnChildAction(const char* action, CWidget* sender)
{
    if (!m_Parent)
        return;
    CBaseWidget& parent = *m_Parent;
    const boost::intrusive_ptr<CBaseWidget> held = HoldForCall(&parent);
    parent.OnChildAction(action, sender);
}

void CWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    CBaseWidget::Load(element, templates);
    ReadUnsignedAttribute(element, "layer", m_Layer);
}

void CWidget::SetParent(CBaseWidget* parent)
{
    m_Parent = parent;
}

void CWidget::DetachFromParent()
{
    m_Parent = nullptr;
}

void CWidget::SetFocused(bool focused)
{
    m_Focused = focused;
}

void CWidget::OnParentResized(float oldWidth, float oldHeight)
{
    if (!m_Parent)
        return;
    const Vector<float>& parent = m_Parent->GetSize();
    Vector<float> offset = GetOffset();
    Vector<float> size = GetSize();
    Reanchor((m_Anchors & AnchorLeft) != 0, (m_Anchors & AnchorRight) != 0, oldWidth, parent.X, offset.X,
             size.X);
    Reanchor((m_Anchors & AnchorTop) != 0, (m_Anchors & AnchorBottom) != 0, oldHeight, parent.Y, offset.Y,
             size.Y);
    if (offset.X != GetOffset().X || offset.Y != GetOffset().Y)
        SetOffset(offset.X, offset.Y);
    if (size.X != GetSize().X || size.Y != GetSize().Y)
        SetSize(size.X, size.Y);
}

void CWidget::SetLayer(unsigned layer)
{
    m_Layer = layer;
    if (m_Parent)
        m_Parent->OnChildLayerChanged(this);
}

void CWidget::SetBroadcastMask(int mask)
{
    m_BroadcastMask = mask;
    if (m_Parent)
        m_Parent->RefreshDescendantsMask();
}

void CWidget::LayInFront(const CWidget& other)
{
    if (m_Parent)
        m_Parent->LayChildWidgetInFront(this, const_cast<CWidget*>(&other));
}

// The widget that loses the focus hears it and may change the tree: the
// children are walked by index, each held.
void ReleaseFocusInSubtree(CWidget& root)
{
    if (root.m_FocusWindow)
        root.m_FocusWindow->SetChildFocused(nullptr);
    for (size_t i = 0; i < root.GetWidgets().size(); ++i)
    {
        const WidgetPtr child = root.GetWidgets()[i];
        ReleaseFocusInSubtree(*child);
    }
}

void CWidget::SendAction(const char* action)
{
    if (!m_Parent)
        return;
    CBaseWidget& parent = *m_Parent;
    const boost::intrusive_ptr<CBaseWidget> heldParent = HoldForCall(&parent);
    const WidgetPtr heldSelf = HoldForCall<CWidget>(this);
    parent.OnChildAction(action, this);
}
} // namespace gui
} // namespace bw
