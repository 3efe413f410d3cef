// Timers and timer groups that a script owns: the wrapper removes what it
// holds from the time manager when it goes. What it holds is tied to it
// (CHeldByOne), so a timer removed by anyone else only empties the wrapper.
#pragma once

#include "core/timemanager.h"

#include <type_traits>

namespace bw
{
namespace core
{
// "<what> refused: another object owns it" on the channel "timer".
void LogRefusedTimer(const char* what);

template <class T> class CHeldTimerWrapper
{
public:
    // Takes held over (null: empty); one that another object owns is refused
    // (logged) and the wrapper stays empty.
    explicit CHeldTimerWrapper(T* held = nullptr) { Take(held); }
    // A clone of what other holds: a timer in the same group, a group (deep,
    // with an empty id) under the same parent.
    CHeldTimerWrapper(const CHeldTimerWrapper& other)
    {
        if (other.m_Held)
            Take(other.m_Held->Clone(nullptr));
    }
    CHeldTimerWrapper& operator=(const CHeldTimerWrapper&) = delete;
    ~CHeldTimerWrapper()
    {
        if (m_Held)
            m_Held->DestroyHeld(&m_Held);
    }

    T* Get() { return m_Held; }
    const T* Get() const { return m_Held; }
    // Takes held over (as the constructor does) in place of what it held,
    // which goes.
    void Reset(T* held)
    {
        if (held == m_Held)
            return;
        if (m_Held)
            m_Held->DestroyHeld(&m_Held);
        Take(held);
    }
    // A clone of what other holds (as the copy does), or nothing.
    void CloneFrom(const CHeldTimerWrapper& other)
    {
        Reset(other.m_Held ? other.m_Held->Clone(nullptr) : nullptr);
    }

private:
    void Take(T* held)
    {
        if (held && !held->BindHolder(&m_Held))
            LogRefusedTimer(std::is_same<T, CTimer>::value ? "timer" : "timer group");
        else
            m_Held = held;
    }

    T* m_Held = nullptr;
};

typedef CHeldTimerWrapper<CTimer> CTimerWrapper;
typedef CHeldTimerWrapper<CGroupTimer> CGroupTimerWrapper;
} // namespace core
} // namespace bw
