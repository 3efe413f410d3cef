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
} // namespace bwbench

#define BW_BENCH_PAIR(ours, baseline, figure, target)                                                        \
    [[maybe_unused]] static const bool ours##_declared =                                                     \
        ::bwbench::DeclarePair(#ours, ::bwbench::Baseline::baseline, figure, target)
#define BW_BENCH_DRAWS() [[maybe_unused]] static const bool g_BenchDraws = ::bwbench::DeclareDrawing()
