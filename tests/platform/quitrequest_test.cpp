// Quit requests from outside the main loop: a termination signal waits until
// the main loop takes it up; the window system's close is looked for without
// taking it from the queue.
#include "platform/system/quitrequest.h"
#include "platform/window/messagepump.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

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

TEST(QuitRequestTest, ATerminationSignalIsARequest)
{
    struct sigaction previous[2];
    sigaction(SIGTERM, nullptr, &previous[0]);
    sigaction(SIGINT, nullptr, &previous[1]);
    InstallQuitSignals();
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
