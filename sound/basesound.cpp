/*
 * Holds the settings common to sound types and instances and turns timed changes into records that
 * are stepped later. A volume or balance set without time or delay changes at once; otherwise a
 * CFadeRecord stores the difference to make up. Step returns the part that became due since the
 * last step, for the caller to add to its value.
 */
#include "sound/basesound.h"

#include <algorithm>

#include "sound/audiomanager.h"

namespace bw
{
namespace sound
{
namespace
{
core::CTimer* NewTimer(core::CGroupTimer* group)
{
    return group ? group->AttachTimer() : nullptr;
}
} // namespace

CFadeRecord::CFadeRecord(core::CGroupTimer* group)
    : m_Timer(NewTimer(group)), m_Start(0), m_End(0), m_Last(0), m_Delta(0), m_Active(false)
{
    // Start, end and last step lie together in the past, so HasEnded is true at once.
    m_Start = m_End = m_Last = Clock() - 1000.0f;
}

CFadeRecord::CFadeRecord(core::CGroupTimer* group, float delay, float time, float delta)
    : m_Timer(NewTimer(group)), m_Start(0), m_End(0), m_Last(0), m_Delta(delta), m_Active(true)
{
    m_Start = Clock() + delay;
    m_End = m_Start + time;
    m_Last = m_Start;
}

CFadeRecord::CFadeRecord(const CFadeRecord& other)
    : m_Timer(other.m_Timer), m_Start(other.m_Start), m_End(other.m_End), m_Last(other.m_Last),
      m_Delta(other.m_Delta), m_Active(other.m_Active)
{
}

CFadeRecord& CFadeRecord::operator=(const CFadeRecord& other)
{
    if (this == &other)
        return *this;
    m_Timer.CloneFrom(other.m_Timer);
    m_Start = other.m_Start;
    m_End = other.m_End;
    m_Last = other.m_Last;
    m_Delta = other.m_Delta;
    m_Active = other.m_Active;
    return *this;
}

CFadeRecord::~CFadeRecord() = default;

float CFadeRecord::Clock() const
{
    const core::CTimer* timer = m_Timer.Get();
    return timer ? static_cast<float>(timer->GetTime()) : 0.0f;
}

float CFadeRecord::Step()
{
    // From 1000 to 3000 with a delta of -50, a step at 1500 gives -12.5 and the next at 3500 gives
    // -37.5, together -50. A record must not be stepped again once HasEnded is true, because later
    // shares need not be 0.
    const float t = Clock();
    float increment = 0.0f;
    if (m_Active && t >= m_Start)
    {
        if (m_End == m_Start) // the record ends with this step
            increment = m_Delta;
        else
            increment = m_Delta * (std::min(t, m_End) - std::max(m_Last, m_Start)) / (m_End - m_Start);
    }
    m_Last = t;
    return increment;
}

void CFadeRecord::Pause(bool pause)
{
    if (core::CTimer* timer = m_Timer.Get())
        timer->Pause(pause);
}

CBaseSound::CBaseSound(core::CGroupTimer* timerGroup)
    : m_TimerGroup(timerGroup), m_Stopped(false), m_Priority(0), m_RepeatCount(1), m_Volume(100.0f),
      m_Balance(0.0f), m_BalanceFade(timerGroup), m_StopTimer(timerGroup)
{
}

CBaseSound::~CBaseSound() = default;

void CBaseSound::ChangeVolume(float delta, float time, float delay)
{
    if (time == 0.0f && delay == 0.0f)
        m_Volume = ClampVolume(m_Volume + delta);
    else
        m_VolumeFades.emplace_back(m_TimerGroup.Get(), delay, time, delta);
}

void CBaseSound::SetVolume(float volume, float time, float delay)
{
    // Fades add differences, so the target is turned into one: from 80 to 30 gives -50. The old
    // fades must go first, or their remaining shares would add to it.
    m_VolumeFades.clear();
    ChangeVolume(ClampVolume(volume) - m_Volume, time, delay);
}

void CBaseSound::SetPriority(int priority)
{
    if (priority != KeepValue)
        m_Priority = std::max(priority, 0);
}

void CBaseSound::SetRepeatCount(int count)
{
    if (count != KeepValue)
        m_RepeatCount = count < 0 ? -1 : count;
}

void CBaseSound::SetBalance(float balance, float time, float delay)
{
    // Checked before the clamp, which would turn -2 into -1, fully left.
    if (balance == KeepValue)
        return;
    balance = std::max(-1.0f, std::min(1.0f, balance));
    if (time == 0.0f && delay == 0.0f)
        m_Balance = balance;
    else
        m_BalanceFade = CFadeRecord(m_TimerGroup.Get(), delay, time, balance - m_Balance);
}

void CBaseSound::SetSpeed(float) {}

int CBaseSound::GetEffectiveVolume() const
{
    return core::CAudioManager::GetInstance()->GetEffectiveVolume(m_Volume, m_Priority, m_Group);
}
} // namespace sound
} // namespace bw
