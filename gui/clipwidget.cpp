/*
 * Wraps an animation clip as a widget: Load fetches the clip and takes over its view size, SetSize
 * hands the widget's size on to it, and the update and draw callbacks advance and render it.
 */
#include "gui/clipwidget.h"

#include "core/settings.h"
#include "graphics/renderer.h"

namespace bw
{
namespace gui
{
using misc::Vector;

CClipWidget::CClipWidget(const String<char, 88>& id, unsigned layer, int broadcastMask)
    : CWidget(Identifier(id.c_str()), layer, broadcastMask)
{
}

CClipWidget::~CClipWidget() = default;

void CClipWidget::SetSize(float width, float height)
{
    CWidget::SetSize(width, height);
    // Reads the size back from the base class, so clip and widget agree.
    m_Clip.SetSize(GetSize());
}

Vector<float> CClipWidget::GetPreferredSize() const
{
    return m_Clip.GetViewSize();
}

void CClipWidget::SetParent(CBaseWidget* parent)
{
    m_Clip.Stop();
    m_Clip.Play();
    CWidget::SetParent(parent);
}

void CClipWidget::DoUpdate()
{
    m_Clip.Update();
}

void CClipWidget::DoDraw(graphics::CRenderer* renderer)
{
    const Vector<float>& drawn = m_Clip.GetSize();
    // Moves the origin by half the clip's size: a 200 by 100 clip is drawn around (100, 50).
    renderer->ApplyMatrix(misc::FloatMatrix(1, 0, 0, 0, 1, 0, drawn.X * 0.5f, drawn.Y * 0.5f, 1));
    m_Clip.Draw(renderer);
}

void CClipWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    const std::string& name = element.GetValue("clip");
    if (!name.empty())
        m_Clip.Load(misc::anim::ClipId(name.c_str()), true);
    const Vector<float> preferred = GetPreferredSize();
    SetSize(preferred.X, preferred.Y);
    CWidget::Load(element, templates);
}
} // namespace gui
} // namespace bw
