/*
 * Checks when singletons are made, shared between threads, destroyed and made again. The two exit
 * tests act in a child process, because use after static destruction can only be seen while a
 * process ends; the exit code or the log file carries the result back. The thread test holds the
 * first construction open until all threads have asked. The renewable tests count or write down
 * constructions and destructions in static variables that outlive a single test, so each test
 * first clears them, remembers them or requires that no object is alive.
 */
#include "core/singleton.h"

#include "core/log.h"
#include "core/replay.h"

#include "tests/support/secondprocess.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using bw::core::RenewableLifetime;
using bw::core::Singleton;

// 0 when the call threw "Dead Reference Detected", 1 when it returned, 2 for
// another error.
template <typename Call> int DeadReferenceStatus(Call call)
{
    // Only std::logic_error is caught here; an exception of another kind goes on to the caller.
    try
    {
        call();
        return 1;
    }
    catch (const std::logic_error& error)
    {
        return std::strcmp(error.what(), "Dead Reference Detected") == 0 ? 0 : 2;
    }
}

// Registered before the singletons are made, so it runs after their
// destruction at exit.
void UseReplayAfterExit()
{
    const int playback = DeadReferenceStatus([] { bw::replay::CPlayback::CreateInstance(); });
    const int record = DeadReferenceStatus([] { bw::replay::CRecord::CreateInstance(); });
    // Both results share the exit code as decimal digits: 0 only if both calls threw the expected
    // error, 10 if CPlayback alone could be made, 1 if CRecord alone could. _exit ends the process
    // at once with this code and runs no further exit handlers.
    _exit(playback * 10 + record);
}

void WriteLogAfterExit()
{
    bw::diag::CLog::GetInstance()->Write("test", 3, "after exit");
    std::fflush(nullptr);
}

// In a fresh process, where no singleton exists yet.
int ReplayAfterExitInChild(const std::vector<std::string>&)
{
    std::atexit(&UseReplayAfterExit);
    bw::replay::CPlayback::CreateInstance();
    bw::replay::CRecord::CreateInstance();
    return 0;
}
// Registered while statics are initialised, before main; the name must equal the one given to
// RunChild below.
const bool g_ReplayAfterExit = bwtest::RegisterChildAction("replay-after-exit", &ReplayAfterExitInChild);

int LogAfterExitInChild(const std::vector<std::string>& arguments)
{
    // Must come before the first use of CLog: exit handlers and static destructors run in reverse
    // order, so a log destroyed with the statics would be gone before this handler writes.
    std::atexit(&WriteLogAfterExit);
    bw::diag::CLog::GetInstance()->Open(bwtest::Wide(arguments.at(0)).c_str());
    return 0;
}
const bool g_LogAfterExit = bwtest::RegisterChildAction("log-after-exit", &LogAfterExitInChild);

TEST(SingletonAtExit, ReplayIsRefusedAfterItsDestruction)
{
    EXPECT_EQ(bwtest::RunChild("replay-after-exit"), 0);
}

TEST(SingletonAtExit, TheLogOutlivesStaticDestruction)
{
    bwtest::TempDir dir;
    const std::string path = dir.File("log.bwlog");
    ASSERT_EQ(bwtest::RunChild("log-after-exit", {path}), 0);
    const std::string log = bwtest::ReadFile(path);
    EXPECT_NE(log.find("[test][3]: after exit\n"), std::string::npos) << log;
}

// A singleton whose construction lasts until every thread asked for it.
struct SlowlyMade
{
    static std::atomic<int> asking;
    static std::atomic<int> made;
    static const int Threads = 8;
    SlowlyMade()
    {
        ++made;
        // Each thread counts itself in asking before it calls Instance. The one thread in here
        // therefore waits until the count is 8, and would wait forever if fewer threads were
        // started.
        while (asking.load() < Threads)
            std::this_thread::yield();
        // The others are inside Instance now; give them every chance to
        // make their own.
        for (int i = 0; i < 1000; ++i)
            std::this_thread::yield();
    }
};
std::atomic<int> SlowlyMade::asking{0};
std::atomic<int> SlowlyMade::made{0};

TEST(Singleton, ThreadsAskingAtOnceGetOneObject)
{
    std::vector<SlowlyMade*> got(SlowlyMade::Threads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < SlowlyMade::Threads; ++i)
        threads.emplace_back(
            [&got, i]
            {
                ++SlowlyMade::asking;
                // Each thread writes only its own element and the vector never grows, so no lock
                // is needed; the joins below come before the elements are read.
                got[size_t(i)] = &Singleton<SlowlyMade>::Instance();
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(SlowlyMade::made.load(), 1);
    for (SlowlyMade* object : got)
        EXPECT_EQ(object, got[0]);
}

struct Counted
{
    // alive falls again with each destruction while made only rises, so together they tell a kept
    // object from one made anew.
    static int alive;
    static int made;
    Counted()
    {
        ++alive;
        ++made;
    }
    ~Counted() { --alive; }
};
int Counted::alive = 0;
int Counted::made = 0;

typedef Singleton<Counted, RenewableLifetime> CountedHolder;

TEST(Singleton, ARenewableOneIsMadeAgainAfterItsDestruction)
{
    // Counted from here: a run before this one made some.
    const int madeBefore = Counted::made;
    RenewableLifetime<Counted>::DestroyNow(); // none now: nothing happens
    EXPECT_EQ(Counted::alive, 0);
    Counted* first = &CountedHolder::Instance();
    EXPECT_EQ(first, &CountedHolder::Instance());
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_EQ(Counted::made, madeBefore + 1);
    RenewableLifetime<Counted>::DestroyNow();
    EXPECT_EQ(Counted::alive, 0);
    RenewableLifetime<Counted>::DestroyNow();
    EXPECT_EQ(Counted::alive, 0);
    // The new object may get the old address, so the proof is the count: made goes from madeBefore
    // + 1 to madeBefore + 2.
    CountedHolder::Instance();
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_EQ(Counted::made, madeBefore + 2);
    // Leaves no object behind, as the next test and a repeated run of this one expect alive to be
    // 0.
    RenewableLifetime<Counted>::DestroyNow();
}

// Two renewable kinds that write down their destruction.
std::vector<std::string> g_Destroyed;
struct First
{
    ~First() { g_Destroyed.push_back("first"); }
};
struct Second
{
    ~Second() { g_Destroyed.push_back("second"); }
};

TEST(Singleton, AllRenewableOnesGoAtOnceTheLaterKindFirstAndComeBackOnTheirNextUse)
{
    g_Destroyed.clear();
    Singleton<First, RenewableLifetime>::Instance();
    Singleton<Second, RenewableLifetime>::Instance();
    bw::core::DestroyRenewableSingletons();
    EXPECT_EQ(g_Destroyed, (std::vector<std::string>{"second", "first"}));
    bw::core::DestroyRenewableSingletons(); // none now: nothing happens
    EXPECT_EQ(g_Destroyed.size(), 2u);

    g_Destroyed.clear();
    // Counted is shared with the test before; an object left over from it would make the counts
    // below meaningless.
    ASSERT_EQ(Counted::alive, 0);
    Singleton<First, RenewableLifetime>::Instance();
    CountedHolder::Instance();
    EXPECT_EQ(Counted::alive, 1);
    // Second was not used again since the last destruction, so it adds no entry. Counted writes
    // nothing to g_Destroyed and is checked through alive instead.
    bw::core::DestroyRenewableSingletons();
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_EQ(g_Destroyed, std::vector<std::string>{"first"}) << "only those that exist";
}
} // namespace
