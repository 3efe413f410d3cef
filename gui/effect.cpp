/*
 * Moves a widget's colour or offset linearly to a target over timer time, and keeps a sorted table
 * that creates effects by name. InitWidget captures the widget's current value and calls Start, so
 * it has to run once before the first UpdateWidget. Each update then goes through Advance, which
 * does nothing during the delay, writes an interpolated value while the change runs, and at the
 * end writes the target itself.
 */
#include "gui/effect.h"

#include "core/log.h"
#include "core/numbers.h"
#include "core/timemanager.h"
#include "gui/basewidget.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bw
{
namespace gui
{
graphics::Color InterpolateColor(const graphics::Color& from, const graphics::Color& to, float elapsed,
                                 float duration)
{
    // From 200 to 100 at 250 of 1000 ms gives -100 * 250 / 1000 + 200 = 175. The duration must not
    // be 0; AdvanceTimed keeps that case away from here.
    auto channel = [&](int16_t a, int16_t b)
    { return misc::SaturateToInt((static_cast<float>(b) - a) * elapsed / duration + a); };
    graphics::Color c(channel(from.Red, to.Red), channel(from.Green, to.Green), channel(from.Blue, to.Blue),
                      channel(from.Alpha, to.Alpha));
    c.Clamp();
    return c;
}

void CEffect::InitWidget(CBaseWidget&) {}

void CEffect::UpdateWidget(CBaseWidget&) {}

void CEffect::PreDrawWidget(const CBaseWidget&, graphics::CRenderer*) {}

void CEffect::PostDrawWidget(const CBaseWidget&, graphics::CRenderer*) {}

// Until Start runs, m_StartTime holds only the delay.
CTimedEffect::CTimedEffect(float duration, float delay, core::CGroupTimer* group)
    : m_StartTime(delay), m_Duration(duration),
      m_Timer(group ? group->AttachTimer() : core::CTimeManager::GetInstance()->AttachTimer(nullptr))
{
}

CTimedEffect::~CTimedEffect() = default;

void CTimedEffect::Start()
{
    // Adds to the delay, so 200 at timer time 1000 becomes 1200; a second call would add the time
    // again.
    if (const core::CTimer* timer = m_Timer.Get())
        m_StartTime += static_cast<float>(timer->GetTime());
}

float CTimedEffect::TimerTime() const
{
    const core::CTimer* timer = m_Timer.Get();
    // Infinity is past any finite end time, so a removed timer sends Advance straight to its end
    // branch.
    return timer ? static_cast<float>(timer->GetTime()) : std::numeric_limits<float>::infinity();
}

CColorChangeEffect::CColorChangeEffect(const graphics::Color& target, float duration, float delay,
                                       core::CGroupTimer* group)
    : CTimedEffect(duration, delay, group), m_Target(target)
{
}

void CColorChangeEffect::InitWidget(CBaseWidget& widget)
{
    m_Start = widget.GetColor();
    Start();
}

void CColorChangeEffect::UpdateWidget(CBaseWidget& widget)
{
    Advance(
        [&]
        {
            widget.SetColor(m_Target);
            SetDead(true);
        },
        [&](float elapsed, float duration)
        { widget.SetColor(InterpolateColor(m_Start, m_Target, elapsed, duration)); });
}

CPositionChangeEffect::CPositionChangeEffect(const misc::Vector<float>& target, float duration, float delay,
                                             core::CGroupTimer* group)
    : CTimedEffect(duration, delay, group), m_Target(target)
{
}

void CPositionChangeEffect::InitWidget(CBaseWidget& widget)
{
    m_Start = widget.GetOffset();
    Start();
}

void CPositionChangeEffect::UpdateWidget(CBaseWidget& widget)
{
    Advance(
        [&]
        {
            // The target is set before Finish, so an override sees the widget already in place.
            widget.SetOffset(m_Target.X, m_Target.Y);
            Finish(widget);
        },
        [&](float elapsed, float duration)
        {
            widget.SetOffset((m_Target.X - m_Start.X) * elapsed / duration + m_Start.X,
                             (m_Target.Y - m_Start.Y) * elapsed / duration + m_Start.Y);
        });
}

// An override that leaves the effect alive is called again on the next update, since the end time
// stays passed.
void CPositionChangeEffect::Finish(CBaseWidget&)
{
    SetDead(true);
}

CEffectFactory* CEffectFactory::Instance()
{
    // Built on the first call, so registrations made during static initialisation find it ready
    // whatever their order.
    static CEffectFactory factory;
    return &factory;
}

void CEffectFactory::Register(const std::wstring& name, const Creator& creator)
{
    // Yields the entry itself or the place where inserting keeps the order that Find's binary
    // search needs. Inserting can invalidate iterators that Find returned earlier.
    auto at = std::lower_bound(m_Table.begin(), m_Table.end(), name,
                               [](const Table::value_type& e, const std::wstring& n) { return e.first < n; });
    if (at != m_Table.end() && at->first == name)
        at->second = creator;
    else
        m_Table.insert(at, Table::value_type(name, creator));
}

CEffectFactory::Table::const_iterator CEffectFactory::Find(const std::wstring& name) const
{
    auto at = std::lower_bound(m_Table.begin(), m_Table.end(), name,
                               [](const Table::value_type& e, const std::wstring& n) { return e.first < n; });
    // The search may stop at the next greater name, so equality is checked too.
    return at != m_Table.end() && at->first == name ? at : m_Table.end();
}

CEffect* CEffectFactory::CreateObject(const std::wstring& name) const
{
    auto at = Find(name);
    if (at == m_Table.end())
    {
        diag::CLog::GetInstance()->WriteW("gui", diag::LogError, L"CEffectFactory: no effect named \"%ls\"",
                                          name.c_str());
        return nullptr;
    }
    return at->second();
}
} // namespace gui
} // namespace bw
