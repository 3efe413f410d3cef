/*
 * Lays out and draws a time scale inside a scrolled panel. When the bar's offset changes,
 * UpdateDrawerRange turns the new scroll position into a frame range and hands it to the drawer,
 * whose DoDraw narrows it to the window and then draws tick lines and labels. Bar, drawer and
 * thumb read step, scale offset and current frame from one timeline through a plain pointer, so it
 * must exist whenever they are used. Drawer and thumb exist only after Load; until then the sizing
 * and update methods skip them.
 */
#include "gui/timelinescale.h"

#include "core/numbers.h"
#include "core/settings.h"
#include "graphics/font.h"
#include "graphics/renderer.h"
#include "graphics/renderstatestack.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bw
{
namespace gui
{
using misc::Vector;

void CTimeLineWidget::CScaleBarWidget::SetOffset(float x, float y)
{
    CWidget::SetOffset(x, y);
    UpdateDrawerRange();
}

void CTimeLineWidget::CScaleBarWidget::SetSize(float width, float height)
{
    CImageWidget::SetSize(width, height);
    if (m_Drawer)
        m_Drawer->SetSize(width, height);
}

void CTimeLineWidget::CScaleBarWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup&)
{
    const float offset = m_TimeLine->m_ScaleOffset;
    m_Drawer.reset(new CScaleDrawerWidget(m_TimeLine));
    m_Drawer->SetSize(GetSize().X - offset, GetSize().Y);
    // Shifting the drawer by the scale offset puts its own x 0 on frame 0, so DoDraw can place a
    // tick at step * frame.
    m_Drawer->SetOffset(offset, 0);
    AddWidget(m_Drawer);
    m_Thumb.reset(new CThumbWidget(FindTexture(element.GetValue(Identifier("thumb_image")))));
    m_Thumb->SetOffset(offset, 0);
    ShowPart(*m_Thumb, false);
    AddWidget(m_Thumb);
    UpdateDrawerRange();
}

// Reads the current frame on every update, so the thumb follows a change from any source. Frame 12
// at step 5 and offset 20 puts its centre on x 80.
void CTimeLineWidget::CScaleBarWidget::DoUpdate()
{
    if (m_Thumb)
        m_Thumb->SetOffset(m_TimeLine->GetPosByFrame(m_TimeLine->m_CurrentFrame), 0);
}

// With step 5, offset 20, a panel 400 wide at x 0 and a bar 1000 wide scrolled left by 120, a is
// 100 and g is 20, so first is 20 and last is (400 + 20) / 5 + 20 = 104.
void CTimeLineWidget::CScaleBarWidget::UpdateDrawerRange()
{
    if (!m_Drawer || !m_TimeLine->m_ScalePanel)
        return;
    const float s = -GetOffset().X;
    const float p = m_TimeLine->m_ScalePanel->GetOffset().X;
    const float o = m_TimeLine->m_ScaleOffset;
    const float step = m_TimeLine->m_Step;
    const float limit = GetSize().X - p - o;
    const float a = std::max(std::min(0.0f, limit), std::min(std::max(0.0f, limit), s - p - o));
    const float g = std::max(0.0f, std::min(o + p, s));
    float first = a / step;
    // A quotient such as 3.0004 is rounding noise and has to stay 3; ceil alone would make it 4
    // and lose a tick.
    if (std::fabs(first - std::round(first)) > 0.001f)
        first = std::ceil(first);
    else
        first = std::round(first);
    const int last = misc::SaturateToInt((m_TimeLine->m_ScalePanel->GetSize().X + g) / step + first);
    m_Drawer->SetRange(misc::SaturateToInt(first), last);
}

int CTimeLineWidget::GetLabelInterval(int labelWidth) const
{
    // Below one pixel per second the whole part is 0: one label a second.
    const int pixelsPerSecond = std::max(1, misc::SaturateToInt(m_FramesPerSecond * m_Step));
    // At 10 frames a second and step 5 a second is 50 pixels wide, so a 60 pixel label gives 60 /
    // 50 + 1 = 2 seconds, or 20 frames.
    return misc::SaturatedMul(m_FramesPerSecond, labelWidth / pixelsPerSecond + 1);
}

std::string CTimeLineWidget::FormatTimeLabel(float seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", misc::SaturateToInt(seconds / 60),
                  misc::SaturateToInt(seconds) % 60);
    return text;
}

namespace
{
// Narrows the ticks [first, end), `step` apart from x 0, to those that can
// show in the window, or reach into it by `margin` (a label's width): a
// scale as long as its data allows is walked only where it is seen. The
// window's corners are taken back to the scale's coordinates; a transform
// that cannot be undone (flat, or not finite) shows no tick.
void KeepTicksInWindow(graphics::CRenderer* renderer, float step, float margin, int& first, int& end)
{
    const misc::FloatMatrix& m = renderer->GetStateStack()->GetWindowTransform();
    const double det = double(m.m[0]) * m.m[4] - double(m.m[3]) * m.m[1];
    const double corners[4][2] = {{0, 0},
                                  {double(renderer->GetWidth()), 0},
                                  {0, double(renderer->GetHeight())},
                                  {double(renderer->GetWidth()), double(renderer->GetHeight())}};
    double left = HUGE_VAL, right = -HUGE_VAL;
    for (const auto& corner : corners)
    {
        // Only x of the inverse is needed, as ticks are spaced along x. A zero det gives infinity
        // or NaN; std::min and std::max keep their first argument against NaN, so the bounds stay
        // infinite and the test below catches them.
        const double x = (m.m[4] * (corner[0] - m.m[6]) - m.m[3] * (corner[1] - m.m[7])) / det;
        left = std::min(left, x);
        right = std::max(right, x);
    }
    if (!(std::isfinite(left) && std::isfinite(right)))
    {
        end = first;
        return;
    }
    first = std::max(first, misc::SaturateToInt(std::floor((left - margin) / step)));
    // One is added because end is exclusive.
    end = std::min(end, misc::SaturateToInt(std::ceil((right + margin) / step) + 1));
}
} // namespace

void CTimeLineWidget::CScaleDrawerWidget::DoDraw(graphics::CRenderer* renderer)
{
    CWidget::DoDraw(renderer);
    const CTimeLineWidget& t = *m_TimeLine;
    const int width = t.Font() ? t.Font()->GetStringWidth(L"00:00") : 0;
    // The interval is 0 at zero frames per second, and i % interval below needs a divisor of at
    // least 1.
    const int interval = std::max(1, t.GetLabelInterval(width));
    const int wholeStep = std::max(1, misc::SaturateToInt(t.m_Step));
    // Starts a label's width early, since a label centred on a tick before the range can still
    // reach into it. The tick lines themselves begin at m_First.
    int begin = misc::SaturatedAdd(m_First, -(width / wholeStep));
    int end = std::min(t.m_TotalFrames, m_Last);
    KeepTicksInWindow(renderer, t.m_Step, float(width), begin, end);
    const float height = GetSize().Y;
    const Color white(255, 255, 255, 255);
    for (int i = begin; i < end; ++i)
    {
        const float x = t.m_Step * float(i);
        const bool label = i % interval == 0;
        if (i >= m_First)
            renderer->RenderLine(Vector<float>(x, 0), Vector<float>(x, label ? height / 2 : height / 3),
                                 white);
        if (label && t.Font())
        {
            const std::string text = FormatTimeLabel(float(i) / float(t.m_FramesPerSecond));
            const std::wstring wide(text.begin(), text.end());
            const float half = float(t.Font()->GetStringWidth(wide)) / 2;
            renderer->RenderString(t.Font(), wide, x - half, height / 2, -1, -1, 0, white, Color(0, 0, 0, 0));
        }
    }
}
} // namespace gui
} // namespace bw
