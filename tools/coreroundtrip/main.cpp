// How long a cache line takes to go from one core to another and back: two
// threads, one on each core, hand a flag to and fro.
//
//   bw_coreroundtrip A B [round trips]
//
// Prints the mean round trip in nanoseconds; exit 1 when a thread cannot be
// put on its core. On a virtual machine the figure may change from one second
// to the next as the host places the cores.
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace
{
alignas(64) std::atomic<int> g_Flag{0};

bool PinTo(int core)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
}

// Hands every 1 back as 0.
void Answer(int core, long trips, bool* pinned)
{
    *pinned = PinTo(core);
    for (long i = 0; i < trips; ++i)
    {
        while (g_Flag.load(std::memory_order_acquire) != 1)
        {
        }
        g_Flag.store(0, std::memory_order_release);
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: bw_coreroundtrip A B [round trips]\n");
        return 2;
    }
    const int first = std::atoi(argv[1]), second = std::atoi(argv[2]);
    const long trips = argc > 3 ? std::atol(argv[3]) : 200000;
    if (!PinTo(first) || trips <= 0)
        return 1;
    bool pinned = false;
    std::thread answer(Answer, second, trips, &pinned);
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < trips; ++i)
    {
        g_Flag.store(1, std::memory_order_release);
        while (g_Flag.load(std::memory_order_acquire) != 0)
        {
        }
    }
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    answer.join();
    if (!pinned)
        return 1;
    std::printf("%.0f\n", took.count() / static_cast<double>(trips));
    return 0;
}
