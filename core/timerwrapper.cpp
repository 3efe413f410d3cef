#include "core/timerwrapper.h"

#include "core/log.h"

namespace bw
{
namespace core
{
namespace
{
void LogRefused(const char* what)
{
    diag::CLog::GetInstance()->Write("timer", diag::LogWarning, "%s refused: another object owns it", what);
}
} // namespace

CTimerWrapper::CTimerWrapper(CTimer* timer)
{
    Take(timer);
}

CTimerWrapper::CTimerWrapper(const CTimerWrapper& other)
{
    if (other.m_Timer)
        Take(other.m_Timer->Clone(nullptr));
}

CTimerWrapper::~CTimerWrapper()
{
    if (m_Timer)
        m_Timer->DestroyHeld(&m_Timer);
}

void CTimerWrapper::Take(CTimer* timer)
{
    if (!timer)
        return;
    if (!timer->BindHolder(&m_Timer))
    {
        LogRefused("timer");
        return;
    }
    m_Timer = timer;
}

CGroupTimerWrapper::CGroupTimerWrapper(CGroupTimer* group)
{
    Take(group);
}

CGroupTimerWrapper::CGroupTimerWrapper(const CGroupTimerWrapper& other)
{
    if (other.m_Group)
        Take(other.m_Group->Clone(nullptr));
}

CGroupTimerWrapper::~CGroupTimerWrapper()
{
    if (m_Group)
        m_Group->DestroyHeld(&m_Group);
}

void CGroupTimerWrapper::Take(CGroupTimer* group)
{
    if (!group)
        return;
    if (!group->BindHolder(&m_Group))
    {
        LogRefused("timer group");
        return;
    }
    m_Group = group;
}
} // namespace core
} // namespace bw
