/*
 * Counts quit requests and enforces an end to the process when the main loop does not follow them.
 * Requests come from RequestQuit or from the signal handler, which only touches atomics and posts
 * a semaphore while the quit thread runs. That thread then tells the listeners, ends the process
 * on a second signal, and runs the watchdog's countdown. End hooks live in a fixed table read
 * without a lock, so that they can run from a signal handler too, whereas listeners are kept under
 * a mutex.
 */
#include "platform/system/quitrequest.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <initializer_list>
#include <mutex>
#include <semaphore.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace bw
{
namespace platform
{
namespace
{
std::atomic<unsigned> g_Requests{0};
// A request is pending while this differs from g_Requests. Taking requests copies the count
// instead of zeroing it, so one that arrives meanwhile stays pending.
std::atomic<unsigned> g_Taken{0};
std::atomic<unsigned> g_Signals{0};
// Requests made by a signal, which the quit thread tells the listeners of (a
// handler cannot); never reset, so that forgetting tells nobody.
std::atomic<unsigned> g_SignalRequests{0};
// The second signal, which ends the process.
std::atomic<int> g_EndingSignal{0};
std::atomic<bool> g_Armed{false};
std::atomic<unsigned> g_Bound{DefaultQuitBound};
QuitPoller g_Poller = nullptr;

// The quit thread sleeps on this; a signal handler may post it.
sem_t g_Wake;
std::atomic<bool> g_ThreadRunning{false};

std::atomic<QuitEndHook> g_Hooks[MaxQuitEndHooks];
std::atomic<int> g_HookCount{0};

struct Listeners
{
    std::mutex mutex;
    std::vector<std::pair<QuitListener, void*>> list;
};
// Never destroyed: a request at exit still finds it.
Listeners& TheListeners()
{
    static Listeners* listeners = new Listeners;
    return *listeners;
}

void TellListeners()
{
    Listeners& listeners = TheListeners();
    // The mutex is held during the calls, so a listener must not add or remove listeners itself.
    std::lock_guard<std::mutex> lock(listeners.mutex);
    for (const auto& listener : listeners.list)
        listener.first(listener.second);
}

void WakeQuitThread()
{
    if (g_ThreadRunning)
        sem_post(&g_Wake);
}

void RunEndHooks(QuitEnd how)
{
    const int count = g_HookCount.load();
    for (int i = 0; i < count; ++i)
        if (QuitEndHook hook = g_Hooks[i].load())
            hook(how);
}

[[noreturn]] void EndBySignal(int signal)
{
    RunEndHooks(QuitEnd::SecondSignal);
    // With the default action restored, the raised signal ends the process and its parent sees a
    // death by that signal. The _exit is reached only if raise returns, for example with 143 for
    // SIGTERM (15).
    std::signal(signal, SIG_DFL);
    raise(signal);
    _exit(128 + signal);
}

void OnQuitSignal(int signal)
{
    // The old count is 0 only for the first signal, so each later one is stored as the ending
    // signal.
    if (g_Signals.fetch_add(1) == 0)
    {
        g_Requests.fetch_add(1);
        g_SignalRequests.fetch_add(1);
        g_Armed = true;
    }
    else
        g_EndingSignal = signal;
    if (g_ThreadRunning)
        sem_post(&g_Wake);
    else if (g_EndingSignal)
    {
        // No quit thread can act here. The signal is blocked while its handler runs, so the raised
        // one takes effect when the handler returns.
        std::signal(signal, SIG_DFL);
        raise(signal);
    }
}

void OnAbort(int)
{
    RunEndHooks(QuitEnd::Abort);
}

// Splits the time into the whole seconds and the rest that sem_clockwait expects: 2.5 s becomes 2
// and 500000000 ns.
timespec MonotonicTime(std::chrono::steady_clock::time_point when)
{
    const auto since = when.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    timespec t;
    t.tv_sec = static_cast<time_t>(seconds.count());
    t.tv_nsec =
        static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count());
    return t;
}

// Sleeps until woken; once armed, until the bound has passed.
void QuitThread()
{
    using Clock = std::chrono::steady_clock;
    bool counting = false;
    Clock::time_point deadline;
    unsigned told = 0;
    for (;;)
    {
        if (counting)
        {
            const timespec until = MonotonicTime(deadline);
            // The result is not needed: a post, a timeout and an interruption all lead through the
            // same checks below.
            sem_clockwait(&g_Wake, CLOCK_MONOTONIC, &until);
        }
        else
            sem_wait(&g_Wake);
        if (const int signal = g_EndingSignal.load())
            EndBySignal(signal);
        const unsigned requests = g_SignalRequests.load();
        if (requests != told)
        {
            told = requests;
            TellListeners();
        }
        // Disarmed again (tests start again from nothing).
        if (!g_Armed)
            counting = false;
        // The deadline is set once per arming. With a bound of 3000 ms, arming at 10 s ends the
        // process at 13 s even if another request comes at 12 s, and a bound changed in between
        // has no effect on it.
        if (g_Armed && !counting)
        {
            counting = true;
            deadline = Clock::now() + std::chrono::milliseconds(g_Bound.load());
        }
        if (counting && Clock::now() >= deadline)
        {
            RunEndHooks(QuitEnd::Watchdog);
            // _exit skips exit handlers and static destructors, which could wait on a main thread
            // that is stuck.
            _exit(WatchdogExitCode);
        }
    }
}
} // namespace

void InstallQuitSignals()
{
    // Further calls start no second thread but do set the signal handlers again.
    if (!g_ThreadRunning.exchange(true))
    {
        sem_init(&g_Wake, 0, 0);
        std::thread(&QuitThread).detach();
    }
    // No SA_RESTART: a wait for a child process returns to look at the request.
    struct sigaction action = {};
    action.sa_handler = &OnQuitSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT})
        sigaction(signal, &action, nullptr);
    struct sigaction abortAction = {};
    abortAction.sa_handler = &OnAbort;
    // The handler is dropped on entry, so an abort inside a hook does not run the hooks again.
    abortAction.sa_flags = SA_RESETHAND;
    sigemptyset(&abortAction.sa_mask);
    sigaction(SIGABRT, &abortAction, nullptr);
}

void RequestQuit()
{
    // Counted before the listeners are told, so that a main loop they wake already finds the
    // request pending.
    g_Requests.fetch_add(1);
    g_Armed = true;
    TellListeners();
    WakeQuitThread();
}

bool IsQuitPending()
{
    return g_Requests.load() != g_Taken.load();
}

bool TakeQuitRequests()
{
    const unsigned requests = g_Requests.load();
    // With 3 requests and 1 taken, the exchange stores 3 and returns 1, which differs, so the
    // answer is true. A second call gets 3 back and answers false.
    return g_Taken.exchange(requests) != requests;
}

void SetQuitPoller(QuitPoller poller)
{
    g_Poller = poller;
}

bool PollQuit()
{
    // The poller is not asked when a request is already pending.
    return IsQuitPending() || (g_Poller && g_Poller());
}

void ArmQuitWatchdog()
{
    if (!g_Armed.exchange(true))
        WakeQuitThread();
}

unsigned GetQuitBound()
{
    return g_Bound.load();
}

void SetQuitBound(unsigned ms)
{
    g_Bound = ms;
}

void AddQuitEndHook(QuitEndHook hook)
{
    static std::mutex adding;
    std::lock_guard<std::mutex> lock(adding);
    const int count = g_HookCount.load();
    for (int i = 0; i < count; ++i)
        if (g_Hooks[i].load() == hook)
            return;
    if (count == MaxQuitEndHooks)
        return;
    // The slot is filled before the count grows, because RunEndHooks may read the table at this
    // moment without the lock.
    g_Hooks[count] = hook;
    g_HookCount = count + 1;
}

void AddQuitListener(QuitListener listener, void* context)
{
    Listeners& listeners = TheListeners();
    std::lock_guard<std::mutex> lock(listeners.mutex);
    listeners.list.emplace_back(listener, context);
}

void RemoveQuitListener(QuitListener listener, void* context)
{
    Listeners& listeners = TheListeners();
    std::lock_guard<std::mutex> lock(listeners.mutex);
    // Removes one matching pair only: a listener added twice with the same context needs two
    // removals.
    for (auto it = listeners.list.begin(); it != listeners.list.end(); ++it)
        if (it->first == listener && it->second == context)
        {
            listeners.list.erase(it);
            return;
        }
}

void ForgetQuitRequests()
{
    g_Requests.store(0);
    g_Taken.store(0);
    g_Signals.store(0);
    g_EndingSignal.store(0);
    g_Armed.store(false);
    // The woken thread sees the watchdog disarmed and drops its countdown. Still asleep, it could
    // carry the old deadline over into the next arming.
    WakeQuitThread();
}
} // namespace platform
} // namespace bw
