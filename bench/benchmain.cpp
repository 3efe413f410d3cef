// The main of the benchmark binaries that run nothing after their benchmarks
// (in a library: a binary with a main of its own does not take this one).
#include "bench/benchpairs.h"

int main(int argc, char** argv)
{
    return bwbench::Main(argc, argv);
}
