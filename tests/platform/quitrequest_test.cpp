// Quit requests from outside the main loop: a termination signal waits until
// the main loop takes it up; the window system's close is looked for without
// taking it from the queue. Where the quit signals are installed, a watchdog
// ends a process that outlives the bound of its first request, and a second
// signal ends it at once; both run the end hooks first. The signals are sent
// in fresh processes: this one keeps its own. Every test starts with the
// requests and signals forgotten (tests/support/isolation.h).
#include "platform/system/quitrequest.h"
#include "platform/window/messagepump.h"
#include "tests/support/secondprocess.h"
#include "tests/support/testsupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
using namespace bw::platform;

bool g_Answer = false;
bool Poller()
{
    return g_Answer;
}

TEST(QuitRequestTest, ARequestWaitsUntilTheMainLoopTakesItUp)
{
    EXPECT_FALSE(IsQuitPending());
    RequestQuit();
    RequestQuit();
    EXPECT_TRUE(IsQuitPending());
    EXPECT_TRUE(PollQuit());
    EXPECT_TRUE(TakeQuitRequests());
    EXPECT_FALSE(IsQuitPending());
    EXPECT_FALSE(TakeQuitRequests());
    // Without a request the poller answers.
    SetQuitPoller(&Poller);
    EXPECT_FALSE(PollQuit());
    g_Answer = true;
    EXPECT_TRUE(PollQuit());
    EXPECT_FALSE(TakeQuitRequests()) << "the poller's close is the main loop's to take";
    SetQuitPoller(nullptr);
    g_Answer = false;
}

void CountWake(void* count)
{
    ++*static_cast<std::atomic<int>*>(count);
}

// Once each, whether the quit thread runs or not: a request made by a call is
// told by the call, one made by a signal by the quit thread.
TEST(QuitRequestTest, EveryRequestIsToldToTheListenersOnce)
{
    struct sigaction previous;
    sigaction(SIGTERM, nullptr, &previous);
    InstallQuitSignals();
    std::atomic<int> woken{0};
    AddQuitListener(&CountWake, &woken);
    RequestQuit();
    RequestQuit();
    EXPECT_EQ(woken, 2);
    ASSERT_EQ(raise(SIGTERM), 0);
    for (int i = 0; i < 10000 && woken < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(woken, 3) << "the signal's request";
    RemoveQuitListener(&CountWake, &woken);
    RequestQuit();
    EXPECT_EQ(woken, 3);
    EXPECT_TRUE(TakeQuitRequests());
    sigaction(SIGTERM, &previous, nullptr);
}

// What the child's end hooks saw, a line each, in the file of its first
// argument; written with write(2), which an aborting process may still use.
int g_Record = -1;
void Record(const char* text)
{
    if (write(g_Record, text, std::strlen(text)) < 0)
        std::abort();
}
void RecordEnd(QuitEnd how)
{
    Record(how == QuitEnd::SecondSignal ? "second signal\n"
           : how == QuitEnd::Watchdog   ? "watchdog\n"
                                        : "abort\n");
}
void RecordAgain(QuitEnd)
{
    Record("second hook\n");
}

// Arguments: the record file, the bound in ms, the signal, how often it is
// sent, and what the main thread does then: "spin" (never returns), "return"
// or "abort".
int QuitInChild(const std::vector<std::string>& arguments)
{
    g_Record = open(arguments.at(0).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    SetQuitBound(static_cast<unsigned>(std::atoi(arguments.at(1).c_str())));
    AddQuitEndHook(&RecordEnd);
    AddQuitEndHook(&RecordAgain);
    AddQuitEndHook(&RecordEnd);
    InstallQuitSignals();
    const int signal = std::atoi(arguments.at(2).c_str());
    const int count = std::atoi(arguments.at(3).c_str());
    // Raised on this thread: the handler has run when raise returns.
    for (int i = 0; i < count; ++i)
        raise(signal);
    // After a second signal the process ends without waiting for this thread.
    if (count < 2)
        Record(IsQuitPending() ? "pending\n" : "not pending\n");
    const std::string& then = arguments.at(4);
    if (then == "abort")
        std::abort();
    if (then == "return")
        return 0;
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}
const bool g_Quit = bwtest::RegisterChildAction("quit", &QuitInChild);

TEST(QuitWatchdogTest, EachEndOfTheProcessRunsTheEndHooksFirst)
{
    const struct
    {
        const char* what;
        const char* bound;
        int signal;
        const char* count;
        const char* then;
        int exitCode;
        const char* record;
    } cases[] = {
        {"a main thread that never returns after SIGTERM", "100", SIGTERM, "1", "spin", WatchdogExitCode,
         "pending\nwatchdog\nsecond hook\n"},
        {"a main thread that never returns after SIGINT", "100", SIGINT, "1", "spin", WatchdogExitCode,
         "pending\nwatchdog\nsecond hook\n"},
        {"a second SIGTERM", "60000", SIGTERM, "2", "spin", 128 + SIGTERM, "second signal\nsecond hook\n"},
        {"a second SIGINT", "60000", SIGINT, "2", "spin", 128 + SIGINT, "second signal\nsecond hook\n"},
        {"a process that ends in time", "60000", SIGTERM, "1", "return", 0, "pending\n"},
        {"an abort", "60000", SIGTERM, "0", "abort", 128 + SIGABRT, "not pending\nabort\nsecond hook\n"},
    };
    bwtest::TempDir dir;
    for (const auto& c : cases)
    {
        const std::string record = dir.File("record.txt");
        const int code =
            bwtest::RunChild("quit", {record, c.bound, std::to_string(c.signal), c.count, c.then}, {}, 60);
        EXPECT_EQ(code, c.exitCode) << c.what;
        EXPECT_EQ(bwtest::ReadFile(record), c.record) << c.what;
    }
}

// A forgotten signal leaves the next one a request, not the end of the
// process; the requests waiting are gone.
TEST(QuitRequestTest, AfterForgettingTheNextSignalIsARequestAgain)
{
    struct sigaction previous[2];
    sigaction(SIGTERM, nullptr, &previous[0]);
    sigaction(SIGINT, nullptr, &previous[1]);
    InstallQuitSignals();
    ASSERT_EQ(raise(SIGINT), 0);
    RequestQuit();
    ForgetQuitRequests();
    EXPECT_FALSE(IsQuitPending());
    EXPECT_FALSE(TakeQuitRequests());
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_TRUE(IsQuitPending());
    EXPECT_TRUE(TakeQuitRequests());
    sigaction(SIGTERM, &previous[0], nullptr);
    sigaction(SIGINT, &previous[1], nullptr);
}

SDL_Event WindowEvent(Uint8 kind)
{
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    event.window.windowID = 1;
    return event;
}

TEST(QuitRequestTest, TheWindowSystemsCloseIsSeenAndLeftInTheQueue)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    EXPECT_FALSE(IsCloseWaiting());
    SDL_Event moved = WindowEvent(SDL_WINDOWEVENT_MOVED);
    SDL_PushEvent(&moved);
    EXPECT_FALSE(IsCloseWaiting());
    SDL_Event close = WindowEvent(SDL_WINDOWEVENT_CLOSE);
    SDL_PushEvent(&close);
    EXPECT_TRUE(IsCloseWaiting());
    EXPECT_TRUE(IsCloseWaiting()) << "still queued";
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    EXPECT_FALSE(IsCloseWaiting());
    SDL_Event quit;
    std::memset(&quit, 0, sizeof(quit));
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_TRUE(IsCloseWaiting());
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}
} // namespace
