/*
 * Checks the thread, critical section and event wrappers by letting two threads meet. Data passes
 * to the second thread as a void pointer to a local of the test, so such a test joins its thread
 * before that local goes.
 */
#include "core/thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
using namespace bw::core;

void StoreSeven(void* argument)
{
    *static_cast<int*>(argument) = 7;
}

TEST(Thread, RunsTheFunctionWithItsArgumentAndJoins)
{
    int value = 0;
    HANDLE thread = StartThread(&StoreSeven, &value);
    ASSERT_NE(thread, nullptr);
    JoinThread(thread);
    EXPECT_EQ(value, 7);
}

TEST(Thread, NoFunctionGivesNoThread)
{
    EXPECT_EQ(StartThread(nullptr, nullptr), nullptr);
    JoinThread(nullptr);
    DetachThread(nullptr);
}

struct Shared
{
    CCriticalSection section;
    CEvent entered;
    std::atomic<bool> inside{false};
};

void EnterAndMark(void* argument)
{
    Shared* shared = static_cast<Shared*>(argument);
    // Set before the section is taken: the test holds the section while it waits for this event,
    // so the other order would deadlock.
    shared->entered.Set();
    CCriticalSectionLock lock(shared->section);
    shared->inside = true;
}

TEST(CriticalSection, IsReentrantAndExcludesOtherThreads)
{
    Shared shared;
    shared.section.Enter();
    shared.section.Enter();
    HANDLE thread = StartThread(&EnterAndMark, &shared);
    ASSERT_NE(thread, nullptr);
    shared.entered.Wait();
    // One Leave for two Enters: the section is still held, so the flag cannot be set yet.
    shared.section.Leave();
    EXPECT_FALSE(shared.inside);
    shared.section.Leave();
    JoinThread(thread);
    EXPECT_TRUE(shared.inside);
}

TEST(Event, AutoResetLetsOneWaitThroughPerSetAndCountsSetsOnce)
{
    CEvent event;
    EXPECT_FALSE(event.Wait(0u));
    // Two sets leave one signal, which the first wait uses up.
    event.Set();
    event.Set();
    EXPECT_TRUE(event.Wait(0u));
    EXPECT_FALSE(event.Wait(0u));
}

TEST(Event, ManualResetStaysSetUntilReset)
{
    CEvent event(true, true);
    EXPECT_TRUE(event.Wait(0u));
    EXPECT_TRUE(event.Wait(0u));
    event.Reset();
    EXPECT_FALSE(event.Wait(0u));
}

struct Handshake
{
    CEvent request;
    CEvent reply;
};

void Answer(void* argument)
{
    Handshake* h = static_cast<Handshake*>(argument);
    // A Set made before this wait is kept, so either thread may come first.
    h->request.Wait();
    h->reply.Set();
}

TEST(Event, WakesAWaiterOnAnotherThread)
{
    Handshake h;
    HANDLE thread = StartThread(&Answer, &h);
    ASSERT_NE(thread, nullptr);
    h.request.Set();
    h.reply.Wait();
    JoinThread(thread);
}
} // namespace
