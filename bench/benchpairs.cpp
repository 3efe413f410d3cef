// The declarations of a benchmark binary and the main that prints them.
#include "bench/benchpairs.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace bwbench
{
namespace
{
struct Pair
{
    // The pointers are kept without copying the text, so names and figures must outlive the run,
    // as string literals do.
    const char* ours;
    Baseline baseline;
    const char* figure;
    double target;
};

// Filled by the declarations as the binary starts.
std::vector<Pair>& Pairs()
{
    // Built on the first call, so declarations run by static initialisers in other source files
    // find it ready in whatever order they start.
    static std::vector<Pair> pairs;
    return pairs;
}

bool g_Draws = false;
bool g_Failed = false;

// "peer cpu_time 1.3"; "-" for no target.
std::string Description(const Pair& pair)
{
    char target[32] = "-";
    // NoTarget is 0, so a target of 0 prints as "-"; 1.2 prints as "1.2".
    if (pair.target != NoTarget)
        std::snprintf(target, sizeof target, "%g", pair.target);
    return std::string(pair.baseline == Baseline::Peer ? "peer" : "lower_bound") + " " + pair.figure + " " +
           target;
}
} // namespace

bool DeclarePair(const char* ours, Baseline baseline, const char* figure, double target)
{
    Pairs().push_back(Pair{ours, baseline, figure, target});
    return true;
}

bool DeclareDrawing()
{
    g_Draws = true;
    return true;
}

void Fail(benchmark::State& state, const char* message)
{
    // Kept apart from the state, which is gone by the time Main picks the exit code.
    g_Failed = true;
    state.SkipWithError(message);
}

int Main(int argc, char** argv, void (*afterRun)())
{
    // Takes out the library's own flags and leaves --bw_describe in argv; the loop must find it
    // before ReportUnrecognizedArguments would refuse it.
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--bw_describe") == 0)
        {
            std::printf("draws %s\n", g_Draws ? "yes" : "no");
            for (const Pair& pair : Pairs())
                std::printf("pair %s %s\n", pair.ours, Description(pair).c_str());
            return 0;
        }
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::AddCustomContext("draws", g_Draws ? "yes" : "no");
    // Added before the run, since the reporter writes the context ahead of the first result.
    for (const Pair& pair : Pairs())
        benchmark::AddCustomContext(std::string("pair ") + pair.ours, Description(pair));
    benchmark::RunSpecifiedBenchmarks();
    if (afterRun)
        afterRun();
    benchmark::Shutdown();
    return g_Failed ? 1 : 0;
}
} // namespace bwbench
