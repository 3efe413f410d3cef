#include "platform/system/quitrequest.h"

#include <atomic>
#include <csignal>
#include <initializer_list>

namespace bw
{
namespace platform
{
namespace
{
std::atomic<unsigned> g_Requests{0};
std::atomic<unsigned> g_Taken{0};
std::atomic<unsigned> g_Signals{0};
QuitPoller g_Poller = nullptr;

void OnQuitSignal(int signal)
{
    // The first one asks; the next one is not waited for.
    if (g_Signals.fetch_add(1) > 0)
    {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    g_Requests.fetch_add(1);
}
} // namespace

void InstallQuitSignals()
{
    struct sigaction action = {};
    action.sa_handler = &OnQuitSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT})
        sigaction(signal, &action, nullptr);
}

void RequestQuit()
{
    g_Requests.fetch_add(1);
}

bool IsQuitPending()
{
    return g_Requests.load() != g_Taken.load();
}

bool TakeQuitRequests()
{
    const unsigned requests = g_Requests.load();
    return g_Taken.exchange(requests) != requests;
}

void SetQuitPoller(QuitPoller poller)
{
    g_Poller = poller;
}

bool PollQuit()
{
    return IsQuitPending() || (g_Poller && g_Poller());
}
} // namespace platform
} // namespace bw
