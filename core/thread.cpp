/*
 * Builds threads and events on the standard library. A thread handle is a heap-allocated
 * std::thread passed as HANDLE; JoinThread and DetachThread free it, so it must not be used after
 * either. CEvent pairs a flag with a condition variable, and waiters test the flag under the
 * mutex, so a Set made before the Wait still counts.
 */
#include "core/thread.h"

#include "platform/system/process.h"

#include <chrono>
#include <new>
#include <system_error>
#include <thread>

namespace bw
{
namespace core
{
namespace
{
std::thread* ToThread(HANDLE handle)
{
    return static_cast<std::thread*>(handle);
}
} // namespace

HANDLE StartThread(ThreadFunction function, void* argument)
{
    if (!function)
        return nullptr;
    // Failing to get a thread or the memory for its object becomes null instead of an exception.
    try
    {
        return new std::thread(function, argument);
    }
    catch (const std::system_error&)
    {
        return nullptr;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void JoinThread(HANDLE thread)
{
    std::thread* t = ToThread(thread);
    if (!t)
        return;
    if (t->joinable())
        t->join();
    delete t;
}

void DetachThread(HANDLE thread)
{
    std::thread* t = ToThread(thread);
    if (!t)
        return;
    if (t->joinable())
        t->detach();
    delete t;
}

void SleepMs(unsigned ms)
{
    if (ms == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool PinToFirstProcessor()
{
    return platform::PinToFirstProcessor();
}

CEvent::CEvent(bool manualReset, bool initiallySet) : m_ManualReset(manualReset), m_Set(initiallySet) {}

void CEvent::Set()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Set = true;
    }
    // One waiter is enough for an auto-reset event, since the first to wake clears the flag and
    // others would only sleep again.
    if (m_ManualReset)
        m_Signal.notify_all();
    else
        m_Signal.notify_one();
}

void CEvent::Reset()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Set = false;
}

void CEvent::Wait()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // The predicate sends a spurious wake-up back to waiting.
    m_Signal.wait(lock, [this] { return m_Set; });
    if (!m_ManualReset)
        m_Set = false;
}

bool CEvent::Wait(unsigned timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (!m_Signal.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_Set; }))
        return false;
    if (!m_ManualReset)
        m_Set = false;
    return true;
}
} // namespace core
} // namespace bw
