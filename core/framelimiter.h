// Paces the frame loop: a pulse thread sleeps one frame period and then sets an
// auto-reset event that the loop waits on before each frame. A quit request
// (platform/system/quitrequest.h) sets it too: the loop wakes to take it up.
#pragma once

#include "core/thread.h"

#include <atomic>
#include <functional>
#include <memory>

namespace bw
{
namespace core
{
class CFrameLimiter
{
public:
    // How the pulse thread sleeps (milliseconds); null sleeps for real.
    typedef std::function<void(unsigned)> SleepFunction;

    // The application's limiter.
    static CFrameLimiter& Global();

    explicit CFrameLimiter(SleepFunction sleep = SleepFunction());
    ~CFrameLimiter();
    CFrameLimiter(const CFrameLimiter&) = delete;
    CFrameLimiter& operator=(const CFrameLimiter&) = delete;

    // Period = 1000 / fps ms (integer); 0, or above 1000 fps, switches it off
    // and joins the pulse thread. A new non-zero rate keeps the thread.
    void SetFps(unsigned fps);
    void Stop() { SetFps(0); }
    // Waits for the next pulse or a quit request; returns at once when the
    // limiter is off or a request waits.
    void WaitFrame();
    // Takes a pending pulse without waiting: true when there was one, or when
    // the limiter is off.
    bool TryWaitFrame();

    unsigned GetPeriod() const { return m_Period; }
    bool IsRunning() const { return m_Thread != nullptr; }

private:
    static void PulseLoop(void* self);
    static void WakeOnQuit(void* self);

    std::atomic<unsigned> m_Period;
    // Lives as long as the limiter: a quit request may set it at any time.
    std::unique_ptr<CEvent> m_Pulse;
    HANDLE m_Thread;
    SleepFunction m_Sleep;
};
} // namespace core
} // namespace bw
