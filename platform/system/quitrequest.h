// Requests to end the program that come from outside its main loop: a
// termination signal, and the window's close noticed while a script runs.
// The main loop takes each request up; a script that runs while one waits is
// stopped so that the main loop can.
//
// Where the program installs the quit signals, the first request (or
// ArmQuitWatchdog) also arms a watchdog on a thread of its own: a process
// that still runs GetQuitBound() ms later, whatever its main thread does, is
// ended with WatchdogExitCode after the end hooks ran. A second signal runs
// them and ends the process at once, by that signal.
#pragma once

namespace bw
{
namespace platform
{
// SIGTERM and SIGINT request the quit, a second one ends the process; SIGABRT
// runs the end hooks before the process aborts. Starts the quit thread.
void InstallQuitSignals();

// A quit request.
void RequestQuit();
// Whether a request waits for the main loop to take it up.
bool IsQuitPending();
// The main loop takes the waiting requests up; true when there were any.
bool TakeQuitRequests();

// Asks the window system whether a close of the window waits in its queue
// (left there for the main loop); installed by the application, null: none.
typedef bool (*QuitPoller)();
void SetQuitPoller(QuitPoller poller);
// A request is pending, or the poller sees a close waiting.
bool PollQuit();

// The program has begun to end without a request (the window's close, the
// application stopped): the watchdog counts from the first of these or of
// the requests.
void ArmQuitWatchdog();
const unsigned DefaultQuitBound = 3000; // ms
unsigned GetQuitBound();
void SetQuitBound(unsigned ms);
const int WatchdogExitCode = 124;

// How the process is ended outside the main loop's own order.
enum class QuitEnd
{
    SecondSignal,
    Watchdog,
    // On the aborting thread: the hook may neither allocate nor wait.
    Abort
};
// Filled in by higher floors (the log is flushed, a script's stack written).
// Run in the order added, on the thread that ends the process, which the
// main thread may hold up no longer than a hook waits for it. A hook added
// again is ignored; at most MaxQuitEndHooks.
typedef void (*QuitEndHook)(QuitEnd how);
void AddQuitEndHook(QuitEndHook hook);
const int MaxQuitEndHooks = 8;

// Told of every request, on the thread that made it (the quit thread for a
// signal): a wait of the main loop wakes. Must not block.
typedef void (*QuitListener)(void* context);
void AddQuitListener(QuitListener listener, void* context);
void RemoveQuitListener(QuitListener listener, void* context);
// The process forgets its requests and the signals it has had, so that the
// next signal asks again (tests start again from nothing).
void ForgetQuitRequests();
} // namespace platform
} // namespace bw
