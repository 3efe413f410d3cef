// Threads, reentrant critical sections, events and sleeping: the engine's thin
// layer over the system's threads.
#pragma once

#include "platform/win32/wintypes.h"

#include <condition_variable>
#include <mutex>

namespace bw
{
namespace core
{
typedef void (*ThreadFunction)(void* argument);

// Starts function(argument) on a new thread; null when it cannot be started.
// The caller owns the handle and ends it with JoinThread or DetachThread.
HANDLE StartThread(ThreadFunction function, void* argument);
// Waits for the thread to end, then frees the handle.
void JoinThread(HANDLE thread);
// Frees the handle; the thread runs on to its end.
void DetachThread(HANDLE thread);

void SleepMs(unsigned ms);

// Restricts the process and the calling thread to the lowest processor of its
// current affinity; false (nothing changed) when that cannot be done.
bool PinToFirstProcessor();

// Reentrant: the owning thread may enter again (each Enter needs a Leave).
class CCriticalSection
{
public:
    CCriticalSection() = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void Enter() { m_Mutex.lock(); }
    void Leave() { m_Mutex.unlock(); }

private:
    std::recursive_mutex m_Mutex;
};

// Enter on construction, Leave on destruction.
class CCriticalSectionLock
{
public:
    explicit CCriticalSectionLock(CCriticalSection& section) : m_Section(section) { m_Section.Enter(); }
    ~CCriticalSectionLock() { m_Section.Leave(); }
    CCriticalSectionLock(const CCriticalSectionLock&) = delete;
    CCriticalSectionLock& operator=(const CCriticalSectionLock&) = delete;

private:
    CCriticalSection& m_Section;
};

// A signal between threads. An auto-reset event lets one waiter through per
// Set and resets itself; a manual-reset one stays set until Reset. Sets made
// while nobody waits count once.
class CEvent
{
public:
    explicit CEvent(bool manualReset = false, bool initiallySet = false);
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    void Set();
    void Reset();
    // Waits without a time-out.
    void Wait();
    // Waits at most timeoutMs milliseconds (0 polls); true when signalled.
    bool Wait(unsigned timeoutMs);

private:
    std::mutex m_Mutex;
    std::condition_variable m_Signal;
    bool m_ManualReset;
    bool m_Set;
};
} // namespace core
} // namespace bw
