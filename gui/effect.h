// Effects: small objects attached to one widget that change it over timer
// time and may draw before and after it; the colour and position changes of
// the GUI; and the window-effect factory that the game fills with named
// creators.
#pragma once

#include "core/color.h"
#include "core/geometry.h"
#include "core/refcounted.h"
#include "core/timerwrapper.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace bw
{
namespace graphics
{
class CRenderer;
}

namespace gui
{
class CBaseWidget;

// One step of a change that starts at start and lasts duration (ms): at or
// after the end runs atEnd; while it runs, between (time since the start,
// duration); before the start nothing. A duration of 0 ends at the start.
template <typename AtEnd, typename Between>
void AdvanceTimed(float now, float start, float duration, AtEnd atEnd, Between between)
{
    if (now >= start + duration)
        atEnd();
    else if (duration != 0 && now >= start)
        between(now - start, duration);
}

// Each channel from + (to - from) x elapsed / duration, truncated toward
// zero and clamped to 0..255.
graphics::Color InterpolateColor(const graphics::Color& from, const graphics::Color& to, float elapsed,
                                 float duration);

class CEffect : public misc::CRefCountedObj
{
public:
    CEffect() : m_Dead(false) {}

    // Virtual operations in their slot order.
    virtual void InitWidget(CBaseWidget& widget);
    virtual void UpdateWidget(CBaseWidget& widget);
    virtual void PreDrawWidget(const CBaseWidget& widget, graphics::CRenderer* renderer);
    virtual void PostDrawWidget(const CBaseWidget& widget, graphics::CRenderer* renderer);

    void SetDead(bool dead) { m_Dead = dead; }
    bool IsDead() const { return m_Dead; }

private:
    bool m_Dead;
};

// The part the two timed changes share: the timer (in the group given, the
// root group for null) and the start time and duration in ms. The timer is
// tied to the effect: once someone removes it (or its group), the change
// runs to its end.
class CTimedEffect : public CEffect
{
protected:
    CTimedEffect(float duration, float delay, core::CGroupTimer* group);
    ~CTimedEffect() override;
    // The start time becomes the timer's time plus the delay.
    void Start();
    // At the end runs atEnd; while running, between (time since the start,
    // duration); in the delay nothing.
    template <typename AtEnd, typename Between> void Advance(AtEnd atEnd, Between between) const
    {
        AdvanceTimed(TimerTime(), m_StartTime, m_Duration, atEnd, between);
    }

private:
    float TimerTime() const;

    float m_StartTime;
    float m_Duration;
    core::CTimerWrapper m_Timer;
};

// Changes the widget's colour linearly to the target.
class CColorChangeEffect : public CTimedEffect
{
public:
    CColorChangeEffect(const graphics::Color& target, float duration, float delay, core::CGroupTimer* group);
    void InitWidget(CBaseWidget& widget) override;
    void UpdateWidget(CBaseWidget& widget) override;

private:
    graphics::Color m_Target;
    graphics::Color m_Start;
};

// Moves the widget's offset linearly to the target.
class CPositionChangeEffect : public CTimedEffect
{
public:
    CPositionChangeEffect(const misc::Vector<float>& target, float duration, float delay,
                          core::CGroupTimer* group);
    void InitWidget(CBaseWidget& widget) override;
    void UpdateWidget(CBaseWidget& widget) override;
    virtual void Finish(CBaseWidget& widget);

private:
    misc::Vector<float> m_Target;
    misc::Vector<float> m_Start;
};

// Named creators of window effects, sorted by name.
class CEffectFactory
{
public:
    typedef std::function<CEffect*()> Creator;
    typedef std::vector<std::pair<std::wstring, Creator>> Table;

    static CEffectFactory* Instance();

    // Adds the name, or replaces its creator.
    void Register(const std::wstring& name, const Creator& creator);
    // The entry of the name, or end.
    Table::const_iterator Find(const std::wstring& name) const;
    Table::const_iterator End() const { return m_Table.end(); }
    // A new effect; null (and a log line) for a name nobody registered.
    CEffect* CreateObject(const std::wstring& name) const;

private:
    Table m_Table;
};

// Registers a creator before the program's main entry runs.
struct CEffectRegistration
{
    CEffectRegistration(const wchar_t* name, const CEffectFactory::Creator& creator)
    {
        CEffectFactory::Instance()->Register(name, creator);
    }
};
} // namespace gui
} // namespace bw
