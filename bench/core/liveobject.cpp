// What a checked handle costs at each use: the registry's look-up (its lock
// and a hash probe) among as many live objects as a loaded game has, against
// reading a raw pointer that nothing checks (a lower bound: no check at all).
#include "core/liveobject.h"
#include "bench/benchpairs.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
struct Thing : bw::misc::CLiveObject
{
    int value = 1;
};

BW_BENCH_PAIR(BM_LiveRefGet, LowerBound, bwbench::CpuTime, bwbench::NoTarget);

// Textures, fonts, images and timers of a loaded level, about.
const size_t LiveObjects = 20000;

void BM_LiveRefGet(benchmark::State& state)
{
    std::vector<Thing> things(LiveObjects);
    std::vector<bw::misc::CLiveRef<const Thing>> handles;
    for (const Thing& thing : things)
        handles.emplace_back(&thing);
    size_t i = 0;
    int sum = 0;
    for (auto _ : state)
    {
        const Thing* thing = handles[i++ % handles.size()].Get();
        sum += thing ? thing->value : 0;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LiveRefGet);

void BM_LiveRefGet_baseline(benchmark::State& state)
{
    std::vector<Thing> things(LiveObjects);
    std::vector<const Thing*> pointers;
    for (const Thing& thing : things)
        pointers.push_back(&thing);
    size_t i = 0;
    int sum = 0;
    for (auto _ : state)
    {
        const Thing* thing = pointers[i++ % pointers.size()];
        benchmark::DoNotOptimize(thing);
        sum += thing ? thing->value : 0;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LiveRefGet_baseline);
} // namespace
