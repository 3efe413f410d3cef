/*
 * Checks a limiter whose own thread sleeps for one period and then sets a pulse that the frame
 * loop waits for. The sleep function is passed in, so the tests replace real time with a clock
 * they move by hand. A test first waits until the thread has begun its sleep and then moves the
 * clock; the other order would leave the sleep waiting for time that has already passed.
 */
#include "core/framelimiter.h"
#include "platform/system/quitrequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <vector>

namespace
{
using bw::core::CFrameLimiter;

// The pulse thread's clock: a sleep ends only when the test has moved the
// clock past it.
class TestClock
{
public:
    void Sleep(unsigned ms)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Requests.push_back(ms);
        // The end is fixed under the lock before the waiting test is told. An Advance after
        // WaitForSleep therefore counts fully towards this sleep.
        unsigned long long until = m_Now + ms;
        m_Changed.notify_all();
        // Sleepers and the test wait on the same condition variable, so changes wake all of them
        // and each tests its own condition.
        m_Changed.wait(lock, [&] { return m_Released || m_Now >= until; });
    }
    void Advance(unsigned ms)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Now += ms;
        m_Changed.notify_all();
    }
    // Lets every present and future sleep end at once.
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Released = true;
        m_Changed.notify_all();
    }
    // Blocks until the pulse thread has begun its n-th sleep.
    void WaitForSleep(size_t n)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [&] { return m_Requests.size() >= n; });
    }
    unsigned Request(size_t i)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Requests.at(i);
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    unsigned long long m_Now = 0;
    bool m_Released = false;
    std::vector<unsigned> m_Requests;
};

class FrameLimiterTest : public ::testing::Test
{
protected:
    FrameLimiterTest() : m_Limiter([this](unsigned ms) { m_Clock.Sleep(ms); }) {}
    ~FrameLimiterTest() override
    {
        // Nobody moves the clock any more, so a sleep in progress would not end by itself. It is
        // released before the limiter is stopped.
        m_Clock.Release();
        m_Limiter.Stop();
    }
    // One full period: the pulse comes before the next sleep begins.
    void Period(size_t sleepsSoFar, unsigned ms)
    {
        m_Clock.Advance(ms);
        // Once the next sleep has begun, the pulse of this period is surely set, and the test can
        // check it without a race.
        m_Clock.WaitForSleep(sleepsSoFar + 1);
    }

    // Declared before the limiter, whose thread uses it, and so destroyed after it.
    TestClock m_Clock;
    CFrameLimiter m_Limiter;
};

TEST(FrameLimiterPeriod, IsAThousandDividedByTheRate)
{
    const struct
    {
        unsigned fps;
        unsigned period;
    } cases[] = {{60, 16}, {30, 33}, {1000, 1}, {1001, 0}, {0, 0}};
    for (const auto& c : cases)
    {
        CFrameLimiter limiter([](unsigned) {});
        limiter.SetFps(c.fps);
        EXPECT_EQ(limiter.GetPeriod(), c.period) << c.fps;
        EXPECT_EQ(limiter.IsRunning(), c.period != 0) << c.fps;
        limiter.Stop();
    }
}

TEST_F(FrameLimiterTest, PulsesOncePerPeriod)
{
    m_Limiter.SetFps(60);
    m_Clock.WaitForSleep(1);
    EXPECT_EQ(m_Clock.Request(0), 16u);
    EXPECT_FALSE(m_Limiter.TryWaitFrame());
    Period(1, 16);
    EXPECT_TRUE(m_Limiter.TryWaitFrame());
    // A successful wait uses up the pulse, so the second attempt finds none.
    EXPECT_FALSE(m_Limiter.TryWaitFrame());
    Period(2, 16);
    m_Limiter.WaitFrame();
    EXPECT_FALSE(m_Limiter.TryWaitFrame());
}

TEST_F(FrameLimiterTest, MissedPulsesCountOnce)
{
    m_Limiter.SetFps(60);
    m_Clock.WaitForSleep(1);
    Period(1, 16);
    Period(2, 16);
    Period(3, 16);
    m_Limiter.WaitFrame();
    // Three periods passed, but the pulse is a flag and not a counter: one wait clears it, and a
    // slow loop does not catch up.
    EXPECT_FALSE(m_Limiter.TryWaitFrame());
}

TEST_F(FrameLimiterTest, NewRateIsTakenAtTheNextSleepByTheSameThread)
{
    m_Limiter.SetFps(60);
    m_Clock.WaitForSleep(1);
    m_Limiter.SetFps(30);
    EXPECT_TRUE(m_Limiter.IsRunning());
    Period(1, 16);
    // The sleep under way kept its 16 ms; the new period of 1000 / 30 = 33 applies from the second
    // one.
    EXPECT_EQ(m_Clock.Request(1), 33u);
}

TEST_F(FrameLimiterTest, StopEndsThePulsesAndWaitingReturnsAtOnce)
{
    m_Limiter.SetFps(60);
    m_Clock.WaitForSleep(1);
    m_Clock.Release();
    m_Limiter.Stop();
    EXPECT_FALSE(m_Limiter.IsRunning());
    EXPECT_EQ(m_Limiter.GetPeriod(), 0u);
    // Without a running thread no pulse would come, so waiting on a stopped limiter has to return
    // at once.
    m_Limiter.WaitFrame();
    EXPECT_TRUE(m_Limiter.TryWaitFrame());
    m_Limiter.Stop();
    m_Limiter.SetFps(0);
}

// A quit request sets the pulse the loop waits on, though no period has
// passed; and while it waits for the loop, the frame wait returns at once.
TEST_F(FrameLimiterTest, AQuitRequestWakesTheFrameWait)
{
    m_Limiter.SetFps(60);
    m_Clock.WaitForSleep(1);
    EXPECT_FALSE(m_Limiter.TryWaitFrame());
    bw::platform::RequestQuit();
    EXPECT_TRUE(m_Limiter.TryWaitFrame()) << "the request set the pulse";
    // The pulse is used up. This call does not look at the waiting request, but WaitFrame below
    // does.
    EXPECT_FALSE(m_Limiter.TryWaitFrame());
    // Runs on another thread, so a wait that does not return fails the test instead of hanging it.
    std::future<void> waiting = std::async(std::launch::async, [this] { m_Limiter.WaitFrame(); });
    const bool returned = waiting.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "no pulse, but a request waits";
    // Gives the stuck wait a real pulse, since get() would otherwise block for good.
    if (!returned)
        Period(1, 16);
    waiting.get();
    // The request is still there, as neither form of waiting took it.
    EXPECT_TRUE(bw::platform::TakeQuitRequests());
}
} // namespace
