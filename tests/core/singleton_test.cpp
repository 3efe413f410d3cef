#include "core/singleton.h"

#include "core/log.h"
#include "core/replay.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using bw::core::RenewableLifetime;
using bw::core::Singleton;

const char* const ChildMark = "BW_SINGLETON_AT_EXIT_CHILD";

// Runs one test of this binary again in a fresh process, where no singleton
// exists yet; its exit status.
int RunInFreshProcess(const char* test, const std::string& argument)
{
    const pid_t child = fork();
    if (child == 0)
    {
        setenv(ChildMark, argument.c_str(), 1);
        const std::string filter = std::string("--gtest_filter=") + test;
        execl("/proc/self/exe", "tests_core", filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

const char* ChildArgument()
{
    return std::getenv(ChildMark);
}

// 0 when the call threw "Dead Reference Detected", 1 when it returned, 2 for
// another error.
template <typename Call> int DeadReferenceStatus(Call call)
{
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
    _exit(playback * 10 + record);
}

void WriteLogAfterExit()
{
    bw::diag::CLog::GetInstance()->Write("test", 3, "after exit");
    std::fflush(nullptr);
}

TEST(SingletonAtExit, ReplayIsRefusedAfterItsDestruction)
{
    if (!ChildArgument())
    {
        EXPECT_EQ(RunInFreshProcess("SingletonAtExit.ReplayIsRefusedAfterItsDestruction", "1"), 0);
        return;
    }
    std::atexit(&UseReplayAfterExit);
    bw::replay::CPlayback::CreateInstance();
    bw::replay::CRecord::CreateInstance();
}

TEST(SingletonAtExit, TheLogOutlivesStaticDestruction)
{
    if (const char* path = ChildArgument())
    {
        std::atexit(&WriteLogAfterExit);
        const std::wstring wide = bwtest::Wide(path);
        bw::diag::CLog::GetInstance()->Open(wide.c_str());
        return;
    }
    bwtest::TempDir dir;
    const std::string path = dir.File("log.bwlog");
    ASSERT_EQ(RunInFreshProcess("SingletonAtExit.TheLogOutlivesStaticDestruction", path), 0);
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
    RenewableLifetime<Counted>::DestroyNow(); // none yet: nothing happens
    EXPECT_EQ(Counted::made, 0);
    Counted* first = &CountedHolder::Instance();
    EXPECT_EQ(first, &CountedHolder::Instance());
    EXPECT_EQ(Counted::alive, 1);
    RenewableLifetime<Counted>::DestroyNow();
    EXPECT_EQ(Counted::alive, 0);
    RenewableLifetime<Counted>::DestroyNow();
    EXPECT_EQ(Counted::alive, 0);
    CountedHolder::Instance();
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_EQ(Counted::made, 2);
    RenewableLifetime<Counted>::DestroyNow();
}
} // namespace
