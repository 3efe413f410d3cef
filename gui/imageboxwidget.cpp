/*
 * Draws a textured frame across the widget and then narrows the renderer's clip polygon to the
 * area inside the insets. The constructor and SetSize both give the frame a rectangle at the
 * origin with the widget's size, so the two stay in step. The mouse handlers return true without
 * looking at their arguments.
 */
#include "gui/imageboxwidget.h"

#include "core/settings.h"
#include "graphics/renderer.h"
#include "gui/attributes.h"

namespace bw
{
namespace gui
{
using misc::Vector;

CImageBoxWidget::CImageBoxWidget() : CImageBoxWidget(String<char, 88>(), Identifier(), 0, 0) {}

CImageBoxWidget::CImageBoxWidget(const String<char, 88>& texture, const Identifier& id, unsigned layer,
                                 int broadcastMask)
    : CWidget(id, layer, broadcastMask), m_Frame(texture)
{
    m_Frame.SetFlags(graphics::CImage::FlagBoxImage);
    CBaseWidget::SetSize(m_Frame.GetRect().Width, m_Frame.GetRect().Height);
    m_Frame.SetRect(misc::Rect<float>(0, 0, GetSize().X, GetSize().Y));
}

CImageBoxWidget::~CImageBoxWidget() = default;

void CImageBoxWidget::SetSize(float width, float height)
{
    CBaseWidget::SetSize(width, height);
    m_Frame.SetRect(misc::Rect<float>(0, 0, GetSize().X, GetSize().Y));
}

bool CImageBoxWidget::OnMouseMove(const Vector<int>&, int, bool)
{
    return true;
}

bool CImageBoxWidget::OnMouseDown(const Vector<int>&, MouseButtons, int, bool)
{
    SendAction("on_mouse_down");
    return true;
}

bool CImageBoxWidget::OnMouseWheel(const Vector<int>&, int, int, bool)
{
    return true;
}

void CImageBoxWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& look = FindTemplate(templates, "imagebox_template", element);
    SetInsets(ReadInsets(look.GetNamedChild("insets")));
    m_Frame.SetTexture(String<char, 88>(element.GetValue("frame_image").c_str()), true);
    m_Frame.SetFlags(graphics::CImage::FlagBoxImage);
    // A size of 0 on an axis counts as not given and is taken from the frame: a widget of 200 by 0
    // with a frame of 64 by 32 becomes 200 by 32.
    const float width = GetSize().X != 0 ? GetSize().X : m_Frame.GetRect().Width;
    const float height = GetSize().Y != 0 ? GetSize().Y : m_Frame.GetRect().Height;
    SetSize(width, height);
    CWidget::Load(element, templates);
}

void CImageBoxWidget::DoDraw(graphics::CRenderer* renderer)
{
    CBaseWidget::DoDraw(renderer);
    m_Frame.Draw(renderer);
    const misc::Insets<float>& in = GetInsets();
    // The insets are taken off the far edges here: a width of 100 with 8 left and 8 right clips
    // from x = 8 to x = 92.
    const float right = GetSize().X - in.Right, bottom = GetSize().Y - in.Bottom;
    renderer->SetClipPoly(misc::Poly4(Vector<float>(in.Left, in.Top), Vector<float>(right, in.Top),
                                      Vector<float>(right, bottom), Vector<float>(in.Left, bottom)));
}

void CImageBoxWidget::DoUpdate() {}
} // namespace gui
} // namespace bw
