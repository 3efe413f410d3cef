/*
 * Shows a toolbar over a background image and lets the user drag it by any spot where no child
 * takes the press. A press stores the grabbed point, and moves and the release shift the toolbar
 * through DragTo while m_Dragging is set.
 */
#include "gui/toolbarwidget.h"

#include "core/settings.h"
#include "gui/attributes.h"

namespace bw
{
namespace gui
{
using misc::Vector;

CToolbarWidget::CToolbarWidget()
    : CWidget(Identifier(), 0, BroadcastOnMouseMove | BroadcastOnMouseUp), m_Draggable(true),
      m_Dragging(false)
{
}

CToolbarWidget::~CToolbarWidget() = default;

void CToolbarWidget::DragTo(const Vector<int>& point)
{
    if (!m_Dragging)
        return;
    const Vector<float>& offset = GetOffset();
    // Points are relative to the toolbar, so the difference is what is still to go: grabbed at 10
    // and now at 15, it moves by 5, after which the pointer is at 10 again.
    SetOffset(offset.X + point.X - m_Grab.X, offset.Y + point.Y - m_Grab.Y);
}

bool CToolbarWidget::OnMouseDown(const Vector<int>& point, MouseButtons button, int modifiers, bool broadcast)
{
    if (CWidget::OnMouseDown(point, button, modifiers, broadcast))
        return true;
    if (!m_Draggable)
        return false;
    m_Dragging = true;
    m_Grab = Vector<float>(point);
    return true;
}

bool CToolbarWidget::OnMouseMove(const Vector<int>& point, int modifiers, bool broadcast)
{
    DragTo(point);
    return CWidget::OnMouseMove(point, modifiers, broadcast);
}

bool CToolbarWidget::OnMouseUp(const Vector<int>& point, MouseButtons button, int modifiers, bool broadcast)
{
    // Has to come before the flag is cleared, as DragTo does nothing without it.
    DragTo(point);
    m_Dragging = false;
    return CWidget::OnMouseUp(point, button, modifiers, broadcast);
}

void CToolbarWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    // Takes out the image of an earlier Load, so repeated loads do not pile up backgrounds.
    if (m_BackImage)
        RemoveWidget(m_BackImage);
    // Without the value the current setting stays; any text other than "true" turns dragging off.
    if (element.IsValue("draggable"))
        m_Draggable = element.GetValue("draggable") == "true";
    m_BackImage.reset(new CImageWidget(String<char, 88>(element.GetValue("back_image").c_str())));
    m_BackImage->GetImage().SetFlags(graphics::CImage::FlagBoxImage);
    m_BackImage->SetOffset(0, 0);
    m_BackImage->SetAnchors(AnchorLeft | AnchorRight | AnchorTop | AnchorBottom);
    SetSize(m_BackImage->GetSize().X, m_BackImage->GetSize().Y);
    AddWidget(m_BackImage);
    CWidget::Load(element, templates);
}
} // namespace gui
} // namespace bw
