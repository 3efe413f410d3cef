// Requests to end the program that come from outside its main loop: a
// termination signal, and the window's close noticed while a script runs.
// The main loop takes each request up; a script that runs while one waits is
// stopped so that the main loop can.
#pragma once

namespace bw
{
namespace platform
{
// SIGTERM and SIGINT request the quit; a second one ends the process at once.
void InstallQuitSignals();

// A quit request (signal-safe).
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
} // namespace platform
} // namespace bw
