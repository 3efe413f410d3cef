// The log's cost per ordinary line (clock, prefix, formatting, buffered write,
// its lock) against the C library formatting the same line, prefix included,
// into a buffered file; a line that repeats, folded into a count; and an
// error line, flushed at once, against the same line with fflush. Both
// baselines are lower bounds: they read no clock and take no lock, their time
// stamp is written from constants.
#include "core/log.h"
#include "bench/benchpairs.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{
BW_BENCH_PAIR(BM_LogWrite, LowerBound, bwbench::CpuTime, bwbench::NoTarget);
BW_BENCH_PAIR(BM_LogErrorWrite, LowerBound, bwbench::CpuTime, bwbench::NoTarget);

std::string TempPath(const char* name)
{
    return "/tmp/bw-bench-" + std::to_string(getpid()) + "-" + name;
}

std::wstring Wide(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

void BM_LogWrite(benchmark::State& state)
{
    std::string path = TempPath("log");
    bw::diag::CLog log;
    log.Open(Wide(path).c_str());
    int i = 0;
    for (auto _ : state)
        log.Write("texman", bw::diag::LogInfo, "texture %s loaded in %dms", "gui_button_ok", ++i);
    log.Close();
    unlink(path.c_str());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogWrite);

// The same line again and again: counted, not written.
void BM_LogRepeatedWrite(benchmark::State& state)
{
    std::string path = TempPath("repeated");
    bw::diag::CLog log;
    log.Open(Wide(path).c_str());
    for (auto _ : state)
        log.Write("texman", bw::diag::LogInfo, "texture %s loaded in %dms", "gui_button_ok", 7);
    log.Close();
    unlink(path.c_str());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogRepeatedWrite);

void BM_LogWrite_baseline(benchmark::State& state)
{
    std::string path = TempPath("plain");
    FILE* f = fopen(path.c_str(), "wt");
    int i = 0;
    for (auto _ : state)
        fprintf(f, "[%02i:%02i:%02i:%03i][%s][%i]: texture %s loaded in %dms\n", 0, 0, 1, 250, "texman", 1,
                "gui_button_ok", ++i);
    fclose(f);
    unlink(path.c_str());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogWrite_baseline);

void BM_LogErrorWrite(benchmark::State& state)
{
    std::string path = TempPath("errlog");
    bw::diag::CLog log;
    log.Open(Wide(path).c_str());
    int i = 0;
    for (auto _ : state)
        log.Write("graphics", bw::diag::LogError, "Create texture failed, result: %x", ++i);
    log.Close();
    unlink(path.c_str());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogErrorWrite);

void BM_LogErrorWrite_baseline(benchmark::State& state)
{
    std::string path = TempPath("errplain");
    FILE* f = fopen(path.c_str(), "wt");
    int i = 0;
    for (auto _ : state)
    {
        fprintf(f, "[%02i:%02i:%02i:%03i][%s][%i]: Create texture failed, result: %x\n", 0, 0, 1, 250,
                "graphics", 3, ++i);
        fflush(f);
    }
    fclose(f);
    unlink(path.c_str());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogErrorWrite_baseline);
} // namespace
