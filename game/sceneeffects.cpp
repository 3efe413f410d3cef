#include "game/sceneeffects.h"

#include "core/log.h"
#include "core/settings.h"
#include "game/constants.h"
#include "gui/attributes.h"
#include "gui/basewindow.h"

#include <algorithm>
#include <cmath>

namespace game
{
namespace
{
using bw::core::CSettingsGroup;
using bw::gui::CBaseWidget;

const float kPi = 3.1415f;
// How far above the top of the screen the drop starts and the go-up ends.
const float kOffScreen = 250;

UpDownEffectTimes g_Times;

double Sin(float x)
{
    return std::sin(static_cast<double>(x));
}

double Cos(float x)
{
    return std::cos(static_cast<double>(x));
}

// A time the effects cannot run with becomes 0, and says so.
void KeepNotNegative(float& value, const char* name)
{
    if (value >= 0)
        return;
    bw::diag::CLog::GetInstance()->Write(
        "game", bw::diag::LogWarning, "Constants/up_down_effects: \"%s\" is missing or negative; 0 is used",
        name);
    value = 0;
}

void ReadDropTimes(const CSettingsGroup& upDown)
{
    if (g_Times.dropTime >= 0)
        return;
    bw::gui::ReadFloatAttribute(upDown, "drop_time", g_Times.dropTime);
    bw::gui::ReadFloatAttribute(upDown, "sin_time", g_Times.sinTime);
    bw::gui::ReadFloatAttribute(upDown, "sin_height", g_Times.sinHeight);
    bw::gui::ReadFloatAttribute(upDown, "sin_koef", g_Times.sinKoef);
    KeepNotNegative(g_Times.dropTime, "drop_time");
    KeepNotNegative(g_Times.sinTime, "sin_time");
}

void ReadGoUpTime(const CSettingsGroup& upDown)
{
    if (g_Times.goUpTime >= 0)
        return;
    bw::gui::ReadFloatAttribute(upDown, "go_up_time", g_Times.goUpTime);
    KeepNotNegative(g_Times.goUpTime, "go_up_time");
}
} // namespace

UpDownEffectTimes& GetUpDownEffectTimes()
{
    return g_Times;
}

void ResetUpDownEffectTimes()
{
    g_Times = UpDownEffectTimes();
}

const CSettingsGroup& GetUpDownEffectsSettings()
{
    return GetConstantsSettings().GetChild("up_down_effects");
}

// CDropEffect

CDropEffect::CDropEffect(const CSettingsGroup& upDown) : m_StartTime(0), m_Duration(0)
{
    ReadDropTimes(upDown);
}

void CDropEffect::InitWidget(CBaseWidget& widget)
{
    m_StartTime = EffectNow();
    m_End = widget.GetOffset();
    m_Start = Vec2(m_End.X, -widget.GetSize().Y - kOffScreen);
    widget.AddFlags(CBaseWidget::FlagDisabled);
    m_Duration = std::max(g_Times.dropTime, g_Times.sinTime);
}

void CDropEffect::UpdateWidget(CBaseWidget& widget)
{
    const float now = EffectNow();
    const float start = m_StartTime;
    const float fall = g_Times.dropTime;
    const float k = g_Times.sinKoef * kPi;
    // The wobble's time: 0 at half the fall, 1 at the end of the wobble.
    const float g = (now - start - fall * 0.5f) / (fall * 0.5f + g_Times.sinTime);
    // It ends at a zero crossing of the wobble; without any wobble (no
    // times at all) at once.
    const double wobble = Sin(k * g);
    if (now >= start + m_Duration && (std::isnan(wobble) || std::fabs(wobble) < 0.1))
    {
        // The end may come with the first update after the fall: the
        // window takes input then too.
        widget.SetOffset(m_End.X, m_End.Y);
        widget.RemFlags(CBaseWidget::FlagDisabled);
        SetDead(true);
        return;
    }
    if (now >= start + fall)
        widget.RemFlags(CBaseWidget::FlagDisabled);
    if (fall == 0 || now < start)
        return;
    const float p = std::min((now - start) / fall, 1.0f);
    const double eased = (1 - Cos(p * kPi)) * 0.5;
    const float wobbleTime = std::max(g, -1.0f);
    const double damping = 1 - wobbleTime;
    const double y = Sin(k * wobbleTime) * g_Times.sinHeight * eased * damping * damping +
                     (m_Start.Y - (m_Start.Y - m_End.Y) * eased);
    widget.SetOffset(m_End.X, static_cast<float>(y));
}

// CGoUpEffectImpl

CGoUpEffectImpl::CGoUpEffectImpl(float duration, float startTime)
    : m_StartTime(startTime), m_Duration(duration)
{
}

void CGoUpEffectImpl::InitWidget(CBaseWidget& widget)
{
    m_StartTime = EffectNow() + m_StartTime;
    m_Start = widget.GetOffset();
    m_End = Vec2(m_Start.X, -widget.GetSize().Y - kOffScreen);
    widget.AddFlags(CBaseWidget::FlagDisabled);
}

void CGoUpEffectImpl::UpdateWidget(CBaseWidget& widget)
{
    bw::gui::AdvanceTimed(
        EffectNow(), m_StartTime, m_Duration,
        [&]
        {
            widget.SetOffset(m_End.X, m_End.Y);
            SetDead(true);
        },
        [&](float elapsed, float duration)
        {
            const float p = std::min(elapsed / duration, 1.0f);
            const double y = m_Start.Y - (1 - Cos(p * kPi)) * 0.5 * (m_Start.Y - m_End.Y);
            widget.SetOffset(m_Start.X, static_cast<float>(y));
        });
}

// CGoUpEffect

CGoUpEffect::CGoUpEffect(const CSettingsGroup& upDown)
{
    ReadGoUpTime(upDown);
}

void CGoUpEffect::InitWidget(CBaseWidget& window)
{
    EndSteadyShadows(window);
    window.RemFlags(CBaseWidget::FlagDead);
    if (!ParentWindowOf(window))
        return;
    m_DrawWidget.reset(new CDrawWindowWidget(window));
    m_DrawWidget->AddEffect(new CRemoveWidgetEffect(g_Times.goUpTime));
    m_DrawWidget->AddEffect(new CGoUpEffectImpl(g_Times.goUpTime, 0));
}

// CSimpleSceneEffect

CSimpleSceneEffect::CSimpleSceneEffect(float duration, const Vec2& position, const Vec2& beginScale,
                                       const Vec2& endScale)
    : m_BeginScale(beginScale), m_EndScale(endScale), m_StartTime(0), m_Duration(duration),
      m_Position(position)
{
}

void CSimpleSceneEffect::InitWidget(CBaseWidget& widget)
{
    m_Placement.Save(widget);
    m_StartTime = EffectNow() + m_StartTime;
    const Vec2& size = m_Placement.GetSize();
    if (m_Position.X < -500 && m_Position.Y < -500)
        m_Position = size;
    m_Position = Vec2(m_Position.X - size.X * 0.5f, m_Position.Y - size.Y * 0.5f);
    widget.AddFlags(CBaseWidget::FlagDisabled);
    UpdateWidget(widget);
}

void CSimpleSceneEffect::UpdateWidget(CBaseWidget& widget)
{
    if (m_Placement.Advance(widget, m_BeginScale, m_EndScale, m_StartTime, m_Duration, m_Position))
        SetDead(true);
}

void AddEffectToWidget(CBaseWidget* widget, float time, const Vec2& position, const Vec2& beginScale,
                       const Vec2& endScale)
{
    if (widget)
        widget->AddEffect(new CSimpleSceneEffect(time, position, beginScale, endScale));
}

void AddRemoveEffectToWidget(CBaseWidget* widget, float time)
{
    if (widget)
        widget->AddEffect(new CRemoveWidgetEffect(time));
}
} // namespace game
