// The engine's process-wide objects are Loki singleton holders, created on
// their first use; the accessor of a class returns Holder::Instance(). The
// lifetime policy says how long one lives:
//   Loki::NoDestroy        to the end of the process: objects destroyed at
//                          exit may still use it (the default);
//   Loki::DefaultLifetime  destroyed at exit; a use after that throws
//                          std::logic_error "Dead Reference Detected";
//   RenewableLifetime      destroyed at exit, or before by DestroyNow (or
//                          DestroyRenewableSingletons); the next use then
//                          makes a new one.
// The first use may come from any thread: creation happens once, under a lock
// of the holder's own.
#pragma once

#include <loki/Singleton.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace bw
{
namespace core
{
// Loki's threading model for the holders: a lock for creation and an atomic
// instance pointer. The mutex policy is Loki's and goes unused.
template <class Host, class MutexPolicy> class SingletonCreationLock
{
public:
    class Lock
    {
    public:
        Lock() : m_Guard(Mutex()) {}

    private:
        std::lock_guard<std::mutex> m_Guard;
    };

    typedef std::atomic<Host> VolatileType;

private:
    // Never destroyed: a holder may still be used while static objects go.
    static std::mutex& Mutex()
    {
        static std::mutex* mutex = new std::mutex;
        return *mutex;
    }
};

// Destroys every renewable singleton that exists, in the reverse order of
// their kinds' first creation; the next use of each makes it again (tests
// start each from none).
void DestroyRenewableSingletons();
// Adds the DestroyNow of one renewable kind to that list (once per kind).
void AddRenewableSingleton(Loki::atexit_pfn_t destroyNow);

template <class T> class RenewableLifetime
{
public:
    static void ScheduleDestruction(T*, Loki::atexit_pfn_t destroy)
    {
        s_Destroy = destroy;
        static const int registered = (AddRenewableSingleton(&DestroyNow), std::atexit(&DestroyNow));
        (void)registered;
    }
    static void OnDeadReference() {}

    // Destroys the object when one exists.
    static void DestroyNow()
    {
        if (Loki::atexit_pfn_t destroy = s_Destroy)
        {
            s_Destroy = nullptr;
            destroy();
        }
    }

private:
    static inline Loki::atexit_pfn_t s_Destroy = nullptr;
};

template <class T, template <class> class Lifetime = Loki::NoDestroy,
          template <class> class Creation = Loki::CreateUsingNew>
using Singleton = Loki::SingletonHolder<T, Creation, Lifetime, SingletonCreationLock>;
} // namespace core
} // namespace bw
