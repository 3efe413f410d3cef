// Timers and timer groups that a script owns: the wrapper removes what it
// holds from the time manager when it goes. What it holds is tied to it
// (CTimer::BindHolder), so a timer removed by anyone else only empties the
// wrapper.
#pragma once

#include "core/timemanager.h"

namespace bw
{
namespace core
{
class CTimerWrapper
{
public:
    // Takes timer over (null: empty); a timer that another object owns is
    // refused (logged) and the wrapper stays empty.
    explicit CTimerWrapper(CTimer* timer = nullptr);
    // A new timer cloned from the one other holds, in that timer's group.
    CTimerWrapper(const CTimerWrapper& other);
    CTimerWrapper& operator=(const CTimerWrapper&) = delete;
    ~CTimerWrapper();

    CTimer* Get() { return m_Timer; }
    const CTimer* Get() const { return m_Timer; }

private:
    void Take(CTimer* timer);

    CTimer* m_Timer = nullptr;
};

class CGroupTimerWrapper
{
public:
    explicit CGroupTimerWrapper(CGroupTimer* group = nullptr);
    // A deep copy of the group other holds, under that group's parent.
    CGroupTimerWrapper(const CGroupTimerWrapper& other);
    CGroupTimerWrapper& operator=(const CGroupTimerWrapper&) = delete;
    ~CGroupTimerWrapper();

    CGroupTimer* Get() { return m_Group; }
    const CGroupTimer* Get() const { return m_Group; }

private:
    void Take(CGroupTimer* group);

    CGroupTimer* m_Group = nullptr;
};
} // namespace core
} // namespace bw
