/*
 * Reads a clock once per Update and sends the elapsed whole milliseconds down a tree: each group
 * scales the step by its K and hands the result to its timers and child groups. The manager owns
 * the whole tree; attaching creates and registers a node, removing unregisters and frees it. Its
 * current time is the clock's reading less m_PauseOffset, so a resume or a change of clock only
 * has to move that offset.
 */
#include "core/timemanager.h"

#include "core/log.h"
#include "core/singleton.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

namespace bw
{
namespace core
{
int g_FrameTime = 0;

namespace
{
// Before the first update the clock sits this far ahead of the manager's time.
const double InitialPauseOffsetMs = 20.0;

double MonotonicMs()
{
    const auto sinceBoot = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(sinceBoot).count();
}

// The speed factor is a signed byte; values beyond it are clamped, not wrapped.
int8_t ToK(float value, int8_t previous)
{
    // Converting NaN or an out-of-range value to an integer is undefined, so both are dealt with
    // in floating point before the cast. 2.9 gives 2, 200 gives 127.
    if (std::isnan(value))
        return previous;
    double k = std::trunc(static_cast<double>(value));
    if (k < std::numeric_limits<int8_t>::min())
        return std::numeric_limits<int8_t>::min();
    if (k > std::numeric_limits<int8_t>::max())
        return std::numeric_limits<int8_t>::max();
    return static_cast<int8_t>(k);
}

// Pause counts saturate instead of wrapping back to "running".
void ChangePauseCount(uint32_t& count, bool pause)
{
    if (pause)
    {
        if (count != std::numeric_limits<uint32_t>::max())
            ++count;
    }
    else if (count != 0)
        --count;
}

int Trunc(double value)
{
    return static_cast<int>(std::trunc(value));
}
} // namespace

CTimeSource::CTimeSource(ClockFunction clock)
    : m_Clock(clock ? clock : ClockFunction(&MonotonicMs)), m_StartTime(0)
{
}

void CTimeSource::Init()
{
    m_StartTime = m_Clock();
    diag::CLog::GetInstance()->Write("core", diag::LogInfo, "Time system choose multimedia timer");
}

double CTimeSource::Elapsed() const
{
    return m_Clock() - m_StartTime;
}

float GetTimeMs()
{
    return static_cast<float>(CTimeManager::GetInstance()->GetSourceElapsed());
}

// CTimerClock

void CTimerClock::SetK(float k)
{
    m_K = ToK(k, m_K);
}

void CTimerClock::Pause(bool pause)
{
    ChangePauseCount(m_PauseCount, pause);
}

void CTimerClock::Step(int delta)
{
    // The zero step matters as much as the unchanged time: a paused group passes it down, which
    // stops its subtree without touching the pause counts there.
    if (m_PauseCount != 0)
    {
        m_FrameDelta = 0;
        return;
    }
    // Factors multiply along the tree: a 16 ms frame in a group with K 2 steps it by 32, and a
    // timer in it with K -1 by -32.
    m_FrameDelta = m_K * delta;
    m_Time += m_FrameDelta;
}

// CTimer

CTimer::CTimer(CTimeManager* manager, CGroupTimer* group) : m_Group(group), m_Manager(manager) {}

void CTimer::Destroy()
{
    m_Manager->RemoveTimer(this);
}

CTimer* CTimer::Clone(CGroupTimer* group)
{
    CTimer* copy = m_Manager->AttachTimer(group ? group : m_Group);
    // Copies time, last step, pause count and K, but not the holder, so the clone starts unheld.
    copy->CopyClock(*this);
    return copy;
}

// CGroupTimer

CGroupTimer::CGroupTimer(CTimeManager* manager, const TimerGroupId& id, CGroupTimer* parent)
    : m_Id(id), m_Parent(parent), m_Manager(manager)
{
}

CGroupTimer* CGroupTimer::GetChildGroupTimer(const TimerGroupId& id) const
{
    if (id.empty())
        return nullptr;
    for (CGroupTimer* child : m_Children)
        if (child->m_Id == id)
            return child;
    return nullptr;
}

CGroupTimer* CGroupTimer::AttachGroupTimer(const TimerGroupId& id)
{
    return m_Manager->AttachGroupTimer(id, this);
}

CTimer* CGroupTimer::AttachTimer()
{
    return m_Manager->AttachTimer(this);
}

void CGroupTimer::Destroy()
{
    m_Manager->RemoveGroupTimer(this);
}

CGroupTimer* CGroupTimer::Clone(CGroupTimer* parent)
{
    // Taken first: the copy may land among this group's own children.
    std::vector<CTimer*> timers(m_Timers.begin(), m_Timers.end());
    std::vector<CGroupTimer*> children(m_Children.begin(), m_Children.end());
    // The empty id keeps the clone out of the id map, where the original's entry stays. Cloning
    // the root, which has no parent, puts the copy under the root itself.
    CGroupTimer* copy = m_Manager->AttachGroupTimer(TimerGroupId(), parent ? parent : m_Parent);
    for (CTimer* timer : timers)
        timer->Clone(copy);
    for (CGroupTimer* child : children)
        child->Clone(copy);
    copy->CopyClock(*this);
    return copy;
}

void CGroupTimer::Update(int delta)
{
    // The group steps first because its fresh m_FrameDelta is what the timers and children
    // receive.
    Step(delta);
    for (CTimer* timer : m_Timers)
        timer->Step(m_FrameDelta);
    for (CGroupTimer* child : m_Children)
        child->Update(m_FrameDelta);
}

// CTimeManager

CTimeManager* CTimeManager::GetInstance()
{
    // Lives to the process's end: objects destroyed at exit still release timers.
    return &Singleton<CTimeManager>::Instance();
}

CTimeManager::CTimeManager(ClockFunction clock)
    : m_Source(clock), m_Root(nullptr), m_CurrentTime(0), m_PauseOffset(InitialPauseOffsetMs), m_FrameDelta(0)
{
    m_Source.Init();
    // m_Root must still be null here: AttachGroupTimer falls back to it as parent, and this call
    // makes the one group that has none.
    m_Root = AttachGroupTimer(TimerGroupId(), nullptr);
    // Starts where the first update's reading begins, so no frame delta is
    // negative.
    m_CurrentTime = Trunc(m_Source.Elapsed() - m_PauseOffset);
}

CTimeManager::~CTimeManager()
{
    // Freeing a timer or group writes null through its holder, so a holder still bound must
    // outlive this.
    for (CTimer* timer : m_AllTimers)
        delete timer;
    for (CGroupTimer* group : m_AllGroups)
        delete group;
}

double CTimeManager::GetSourceElapsed() const
{
    return m_Source.Elapsed();
}

void CTimeManager::Update()
{
    double t = m_Source.Elapsed() - m_PauseOffset;
    int previous = m_CurrentTime;
    m_CurrentTime = Trunc(t);
    g_FrameTime = m_CurrentTime;
    // Subtracting the truncated previous time carries the fraction into later frames: after 100, a
    // reading of 116.7 steps by 16, and then 133.2 steps by 17.
    m_Root->Update(Trunc(t - previous));
    // This is the step after the root's pause and K, so it is 0 while the root is paused although
    // m_CurrentTime goes on.
    m_FrameDelta = m_Root->GetFrameDelta();
}

CGroupTimer* CTimeManager::AttachGroupTimer(const TimerGroupId& id, CGroupTimer* parent)
{
    if (!parent)
        parent = m_Root;
    CGroupTimer* group = new CGroupTimer(this, id, parent);
    m_AllGroups.insert(group);
    // A repeated id makes the map name the newer group; the older one stays in the tree but
    // GetTimer no longer finds it.
    if (!id.empty())
        m_GroupsById[id] = group;
    if (parent)
        parent->m_Children.insert(group);
    return group;
}

CTimer* CTimeManager::AttachTimer(CGroupTimer* group)
{
    if (!group)
        group = m_Root;
    CTimer* timer = new CTimer(this, group);
    m_AllTimers.insert(timer);
    group->m_Timers.insert(timer);
    return timer;
}

void CTimeManager::RemoveTimer(CTimer* timer)
{
    // The lookup compares addresses only, so a null or unregistered pointer is ignored without
    // being read.
    auto it = m_AllTimers.find(timer);
    if (it == m_AllTimers.end())
        return;
    if (m_AllGroups.count(timer->m_Group))
        timer->m_Group->m_Timers.erase(timer);
    m_AllTimers.erase(it);
    delete timer;
}

void CTimeManager::RemoveGroupTimer(CGroupTimer* group)
{
    // The root stays: every attach without a parent lands there.
    if (group == m_Root || !m_AllGroups.count(group))
        return;
    if (!group->m_Id.empty())
    {
        // Only when the entry still names this group, not a newer one.
        auto entry = m_GroupsById.find(group->m_Id);
        if (entry != m_GroupsById.end() && entry->second == group)
            m_GroupsById.erase(entry);
    }
    if (m_AllGroups.count(group->m_Parent))
        group->m_Parent->m_Children.erase(group);
    // The loops here run over copies because each removal erases the node from this group's own
    // sets.
    std::vector<CTimer*> timers(group->m_Timers.begin(), group->m_Timers.end());
    for (CTimer* timer : timers)
        RemoveTimer(timer);
    std::vector<CGroupTimer*> children(group->m_Children.begin(), group->m_Children.end());
    for (CGroupTimer* child : children)
        RemoveGroupTimer(child);
    m_AllGroups.erase(group);
    delete group;
}

CGroupTimer* CTimeManager::GetTimer(const TimerGroupId& id) const
{
    if (id.empty())
        return nullptr;
    auto it = m_GroupsById.find(id);
    return it == m_GroupsById.end() ? nullptr : it->second;
}

int CTimeManager::GetAppTime() const
{
    return m_Root->GetTime();
}

void CTimeManager::SetClock(ClockFunction clock)
{
    m_Source = CTimeSource(clock);
    m_Source.Init();
    // Chosen so that the next reading continues from m_CurrentTime: at time 5000 with a clock just
    // started at 0, the offset becomes -5000.
    m_PauseOffset = m_Source.Elapsed() - m_CurrentTime;
}

void CTimeManager::Pause(bool pause)
{
    bool wasPaused = m_Root->IsPaused();
    m_Root->Pause(pause);
    // Pauses nest, so only the call that lifts the last one re-bases the clock.
    if (!wasPaused || m_Root->IsPaused())
        return;
    double elapsed = m_Source.Elapsed();
    // Adds the time since the last Update to the offset. With current time 1000, offset 20 and a
    // resume at 6020, the offset becomes 5020 and the time stays 1000.
    m_PauseOffset = (elapsed - (m_CurrentTime + m_PauseOffset)) + m_PauseOffset;
    m_CurrentTime = Trunc(elapsed - m_PauseOffset);
}

void ReleaseTimerHandle(CTimer** holder)
{
    // The pointer is cleared below as well because only a timer tied with BindHolder clears it by
    // itself; a second call then does nothing.
    if (!holder || !*holder)
        return;
    (*holder)->Destroy();
    *holder = nullptr;
}
} // namespace core
} // namespace bw
