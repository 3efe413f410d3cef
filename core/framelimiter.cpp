#include "core/framelimiter.h"

#include "platform/system/quitrequest.h"

namespace bw
{
namespace core
{
CFrameLimiter& CFrameLimiter::Global()
{
    // Not destroyed at exit: the loop may still wait on it from a late frame.
    static CFrameLimiter* limiter = new CFrameLimiter();
    return *limiter;
}

CFrameLimiter::CFrameLimiter(SleepFunction sleep)
    : m_Period(0), m_Pulse(new CEvent(false, false)), m_Thread(nullptr),
      m_Sleep(sleep ? sleep : SleepFunction(&SleepMs))
{
    platform::AddQuitListener(&CFrameLimiter::WakeOnQuit, this);
}

CFrameLimiter::~CFrameLimiter()
{
    platform::RemoveQuitListener(&CFrameLimiter::WakeOnQuit, this);
    Stop();
}

void CFrameLimiter::WakeOnQuit(void* self)
{
    static_cast<CFrameLimiter*>(self)->m_Pulse->Set();
}

void CFrameLimiter::SetFps(unsigned fps)
{
    unsigned period = fps ? 1000 / fps : 0;
    m_Period = period;
    if (period == 0)
    {
        // The thread sees the 0 after its current sleep and ends.
        if (m_Thread)
            JoinThread(m_Thread);
        m_Thread = nullptr;
        return;
    }
    if (!m_Thread)
    {
        m_Pulse->Reset();
        m_Thread = StartThread(&CFrameLimiter::PulseLoop, this);
    }
}

void CFrameLimiter::PulseLoop(void* self)
{
    CFrameLimiter* limiter = static_cast<CFrameLimiter*>(self);
    for (unsigned period = limiter->m_Period; period != 0; period = limiter->m_Period)
    {
        limiter->m_Sleep(period);
        limiter->m_Pulse->Set();
    }
}

void CFrameLimiter::WaitFrame()
{
    // Without a pulse thread nothing would ever set the event.
    if (m_Thread && !platform::IsQuitPending())
        m_Pulse->Wait();
}

bool CFrameLimiter::TryWaitFrame()
{
    if (!m_Thread)
        return true;
    return m_Pulse->Wait(0u);
}
} // namespace core
} // namespace bw
