// What a benchmark binary declares for `make bench` (tools/run-benchmarks.sh):
// its pairs, each BM_X (ours) against BM_X_baseline (the other side), with
// what the baseline is, the figure the two are compared on and the target;
// and whether the binary draws (it is then pinned as the graphics are). A
// declaration stands once, beside its pair; the binary prints them all with
// --bw_describe and writes them into the context of its JSON ("pair BM_X").
//
// A check of a benchmark that does not hold fails through Fail: the
// benchmark stops with the message and the binary exits 1.
#pragma once

#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>

namespace bwbench
{
enum class Baseline
{
    Peer,      // does the same work another way
    LowerBound // does part of the work: ours cannot be cheaper
};

// The figures a pair is compared on: the benchmark thread's CPU time, the
// wall time, or one of its counters by name.
constexpr const char* CpuTime = "cpu_time";
constexpr const char* RealTime = "real_time";

constexpr double NoTarget = 0;

// Registers the pair; the value is only there to run it at start-up.
bool DeclarePair(const char* ours, Baseline baseline, const char* figure, double target);
// The binary draws through the device (software GL threads of its own).
bool DeclareDrawing();

// state stops with the message; the binary's exit code becomes 1.
void Fail(benchmark::State& state, const char* message);

// Google Benchmark's main with --bw_describe; afterRun, when given, runs
// after the benchmarks and before the library shuts down.
int Main(int argc, char** argv, void (*afterRun)() = nullptr);

// One side of a pair run in turn: what comes before its timed part, the
// timed part, and what comes after; before and after may be empty.
struct Side
{
    std::function<void()> before, timed, after;
};

enum class TimedSide
{
    Ours,
    Baseline
};

// The calling thread's CPU time in seconds.
inline double ThreadSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Runs both sides of a pair in turn, one of each an iteration, so that both
// meet the machine at the same moments: on a virtual machine the same work's
// CPU time can change by 2x from one second to the next as the host places
// the cores, which no number of repetitions of the sides apart evens out.
// The library's clock times the side named; the other runs with it stopped.
// Each side's timed part is also counted on the thread's CPU clock, an
// iteration, as "ours_cpu" and "baseline_cpu": the table takes their ratio in
// every repetition of either benchmark.
inline void RunInTurn(benchmark::State& state, TimedSide timed, const Side& ours, const Side& baseline)
{
    const Side& own = timed == TimedSide::Ours ? ours : baseline;
    const Side& other = timed == TimedSide::Ours ? baseline : ours;
    double ownSeconds = 0, otherSeconds = 0;
    for (auto _ : state)
    {
        if (own.before)
        {
            state.PauseTiming();
            own.before();
            state.ResumeTiming();
        }
        const double ownStart = ThreadSeconds();
        own.timed();
        ownSeconds += ThreadSeconds() - ownStart;
        state.PauseTiming();
        if (own.after)
            own.after();
        if (other.before)
            other.before();
        const double otherStart = ThreadSeconds();
        other.timed();
        otherSeconds += ThreadSeconds() - otherStart;
        if (other.after)
            other.after();
        state.ResumeTiming();
    }
    const bool oursTimed = timed == TimedSide::Ours;
    state.counters["ours_cpu"] =
        benchmark::Counter(oursTimed ? ownSeconds : otherSeconds, benchmark::Counter::kAvgIterations);
    state.counters["baseline_cpu"] =
        benchmark::Counter(oursTimed ? otherSeconds : ownSeconds, benchmark::Counter::kAvgIterations);
}
} // namespace bwbench

#define BW_BENCH_PAIR(ours, baseline, figure, target)                                                        \
    [[maybe_unused]] static const bool ours##_declared =                                                     \
        ::bwbench::DeclarePair(#ours, ::bwbench::Baseline::baseline, figure, target)
#define BW_BENCH_DRAWS() [[maybe_unused]] static const bool g_BenchDraws = ::bwbench::DeclareDrawing()
