// What a declared sound and a playing one share: priority, repeat count,
// volume, balance, volume group, and the timed changes (volume fades, a
// balance fade, a delayed stop) that run on timers of one timer group (the
// audio manager's "AudioManager" group).
#pragma once

#include <list>

#include "core/bwstring.h"
#include "core/liveobject.h"
#include "core/timemanager.h"
#include "core/timerwrapper.h"

namespace bw
{
namespace sound
{
typedef String<char, 88> SoundId;

// The value that keeps a setting as it is.
const int KeepValue = -2;

// One timed change on a timer of its own: a share of delta between start and
// end (milliseconds on that timer's clock). An idle record changes nothing.
// The timer is tied to the record: removed by anyone (a script may remove
// the group), it leaves the record's clock at 0.
class CFadeRecord
{
public:
    // Idle.
    explicit CFadeRecord(core::CGroupTimer* group);
    // Active: begins `delay` ms from now and lasts `time` ms.
    CFadeRecord(core::CGroupTimer* group, float delay, float time, float delta);
    CFadeRecord(const CFadeRecord& other);
    CFadeRecord& operator=(const CFadeRecord& other);
    ~CFadeRecord();

    bool IsIdle() const { return !m_Active; }
    // The share of delta that became due since the previous step; the whole
    // delta once the clock reaches a change of no duration.
    float Step();
    // After a Step: the clock has reached the end.
    bool HasEnded() const { return m_Last >= m_End; }
    void Pause(bool pause);
    float Clock() const;

private:
    core::CTimerWrapper m_Timer;
    float m_Start;
    float m_End;
    float m_Last;
    float m_Delta;
    bool m_Active;
};

class CBaseSound
{
public:
    explicit CBaseSound(core::CGroupTimer* timerGroup);
    CBaseSound(const CBaseSound& other) = default;
    CBaseSound& operator=(const CBaseSound& other) = default;
    virtual ~CBaseSound();

    // Volumes 0..100, times and delays in milliseconds. With a time or a
    // delay the change is a fade record; otherwise it happens at once.
    virtual void ChangeVolume(float delta, float time, float delay);
    // A fade from the current volume to `volume` (earlier fades dropped).
    virtual void SetVolume(float volume, float time, float delay);
    virtual void SetPriority(int priority);
    virtual void SetRepeatCount(int count);
    // -1 (left) .. 1 (right).
    virtual void SetBalance(float balance, float time, float delay);
    // Speed is kept nowhere and changes nothing.
    virtual void SetSpeed(float speed);

    // Percent 0..100 after the group, global and priority volumes.
    int GetEffectiveVolume() const;

    float GetVolume() const { return m_Volume; }
    float GetBalance() const { return m_Balance; }
    int GetPriority() const { return m_Priority; }
    int GetRepeatCount() const { return m_RepeatCount; }
    const SoundId& GetGroup() const { return m_Group; }
    void SetGroup(const SoundId& group) { m_Group = group; }
    bool IsStopped() const { return m_Stopped; }
    size_t CountVolumeFades() const { return m_VolumeFades.size(); }

protected:
    // Where its timed changes make their timers; a checked handle: a group
    // removed (by a script) leaves them without.
    misc::CLiveRef<core::CGroupTimer> m_TimerGroup;
    bool m_Stopped;
    int m_Priority;
    int m_RepeatCount;
    float m_Volume;
    float m_Balance;
    std::list<CFadeRecord> m_VolumeFades;
    CFadeRecord m_BalanceFade;
    CFadeRecord m_StopTimer;
    SoundId m_Group;
};

// 0..100; a volume that is not a number is 0.
inline float ClampVolume(float volume)
{
    return !(volume > 0.0f) ? 0.0f : volume > 100.0f ? 100.0f : volume;
}
} // namespace sound
} // namespace bw
