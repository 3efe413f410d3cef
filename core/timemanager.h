// The time system: one millisecond clock read once per frame, advancing a tree
// of group timers, each owning plain timers. Every group and timer has a pause
// count and an integer speed factor K (0 freezes, negative runs backwards).
#pragma once

#include "core/bwstring.h"
#include "core/liveobject.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>

namespace bw
{
namespace core
{
class CTimeManager;
class CGroupTimer;

// Milliseconds of a monotonic clock (any origin).
typedef std::function<double()> ClockFunction;
// Names a group timer in the manager's map; empty for anonymous groups.
typedef String<char, 24> TimerGroupId;

// The millisecond clock behind the manager.
class CTimeSource
{
public:
    // Null reads the system's monotonic clock.
    explicit CTimeSource(ClockFunction clock = ClockFunction());
    // Takes the start time and logs the chosen clock.
    void Init();
    // Milliseconds since Init.
    double Elapsed() const;

private:
    ClockFunction m_Clock;
    double m_StartTime;
};

// The global frame time: the manager's current time after its last update, ms.
extern int g_FrameTime;

// Milliseconds since the process's time source started.
float GetTimeMs();

// What a timer and a group timer share: the time and the last frame's step
// in ms, a pause count and the speed factor K.
class CTimerClock
{
public:
    int GetTime() const { return m_Time; }
    int SetTime(int time) { return m_Time = time; }
    int GetFrameDelta() const { return m_FrameDelta; }
    float GetK() const { return static_cast<float>(m_K); }
    void SetK(float k);
    void Pause(bool pause);
    bool IsPaused() const { return m_PauseCount != 0; }

protected:
    CTimerClock() = default;
    // One frame of delta ms at K; a paused clock steps by 0.
    void Step(int delta);
    void CopyClock(const CTimerClock& other) { *this = other; }

    int m_Time = 0;
    int m_FrameDelta = 0;
    uint32_t m_PauseCount = 0;
    int8_t m_K = 1;
};

// A timer or group owned by one object at most, through a pointer of that
// owner's (the holder): the pointer is cleared when the timer goes, whoever
// removes it.
template <class T> class CHeldByOne
{
public:
    // False, with nothing tied, when another holder owns it already.
    bool BindHolder(T** holder)
    {
        if (m_Holder && m_Holder != holder)
            return false;
        m_Holder = holder;
        return true;
    }
    void UnbindHolder(T** holder)
    {
        if (m_Holder == holder)
            m_Holder = nullptr;
    }
    // Unties the holder, then removes the object from its manager.
    void DestroyHeld(T** holder)
    {
        UnbindHolder(holder);
        static_cast<T*>(this)->Destroy();
    }
    bool IsHeld() const { return m_Holder != nullptr; }

protected:
    CHeldByOne() = default;
    CHeldByOne(const CHeldByOne&) = delete;
    CHeldByOne& operator=(const CHeldByOne&) = delete;
    ~CHeldByOne()
    {
        if (m_Holder)
            *m_Holder = nullptr;
    }

private:
    T** m_Holder = nullptr;
};

class CTimer : public CTimerClock, public CHeldByOne<CTimer>, public misc::CLiveObject
{
public:
    CGroupTimer* GetGroup() const { return m_Group; }
    // Removes the timer from its manager; the object is freed.
    void Destroy();
    // A new timer in group (or this timer's group) with the same state.
    CTimer* Clone(CGroupTimer* group);

private:
    friend class CTimeManager;
    friend class CGroupTimer;
    CTimer(CTimeManager* manager, CGroupTimer* group);

    CGroupTimer* m_Group;
    CTimeManager* m_Manager;
};

class CGroupTimer : public CTimerClock, public CHeldByOne<CGroupTimer>, public misc::CLiveObject
{
public:
    const TimerGroupId& GetId() const { return m_Id; }
    uint32_t GetPauseCount() const { return m_PauseCount; }
    CGroupTimer* GetParent() const { return m_Parent; }
    // The first child with this id; null for an empty or unknown id.
    CGroupTimer* GetChildGroupTimer(const TimerGroupId& id) const;
    CGroupTimer* AttachGroupTimer(const TimerGroupId& id);
    CTimer* AttachTimer();
    // The groups and the timers directly in this one.
    const std::set<CGroupTimer*>& GetChildGroups() const { return m_Children; }
    const std::set<CTimer*>& GetTimers() const { return m_Timers; }
    // Removes the group and its whole subtree.
    void Destroy();
    // A copy of the subtree (timers and child groups) under parent (or this
    // group's parent), with an empty id.
    CGroupTimer* Clone(CGroupTimer* parent);

    void Update(int delta);

private:
    friend class CTimeManager;
    CGroupTimer(CTimeManager* manager, const TimerGroupId& id, CGroupTimer* parent);

    TimerGroupId m_Id;
    std::set<CGroupTimer*> m_Children;
    std::set<CTimer*> m_Timers;
    CGroupTimer* m_Parent;
    CTimeManager* m_Manager;
};

class CTimeManager
{
public:
    // The process's manager over the system clock, created on first use.
    static CTimeManager* GetInstance();

    explicit CTimeManager(ClockFunction clock = ClockFunction());
    ~CTimeManager();
    CTimeManager(const CTimeManager&) = delete;
    CTimeManager& operator=(const CTimeManager&) = delete;

    // Once per frame: reads the clock and advances the tree.
    void Update();
    CGroupTimer* AttachGroupTimer(const TimerGroupId& id, CGroupTimer* parent);
    CTimer* AttachTimer(CGroupTimer* group);
    void RemoveGroupTimer(CGroupTimer* group);
    void RemoveTimer(CTimer* timer);
    CGroupTimer* GetTimer(const TimerGroupId& id) const;
    CGroupTimer* GetRootGroup() const { return m_Root; }
    // Whether the timer or group is still alive in this manager: holders of
    // a plain pointer ask before they use it (a removed group takes its
    // timers and child groups with it).
    bool HasTimer(const CTimer* timer) const { return m_AllTimers.count(const_cast<CTimer*>(timer)) != 0; }
    bool HasGroupTimer(const CGroupTimer* group) const
    {
        return m_AllGroups.count(const_cast<CGroupTimer*>(group)) != 0;
    }
    int GetAppTime() const;
    int GetCurrentTime() const { return m_CurrentTime; }
    int GetFrameDelta() const { return m_FrameDelta; }
    // Milliseconds since the time source started.
    double GetSourceElapsed() const;
    // Pauses or resumes the root group; a resume re-bases the clock so that
    // time spent without updates is not counted.
    void Pause(bool pause);
    // The clock read from now on (null: the system's); the time goes on
    // from where it is. Lets a test drive the process's manager.
    void SetClock(ClockFunction clock);

private:
    CTimeSource m_Source;
    std::set<CTimer*> m_AllTimers;
    std::set<CGroupTimer*> m_AllGroups;
    std::map<TimerGroupId, CGroupTimer*, StringLess> m_GroupsById;
    CGroupTimer* m_Root;
    int m_CurrentTime;
    // Kept in double: a float loses whole milliseconds after some hours.
    double m_PauseOffset;
    int m_FrameDelta;
};

// Removes *holder's timer through its manager and clears the holder.
void ReleaseTimerHandle(CTimer** holder);
} // namespace core
} // namespace bw
