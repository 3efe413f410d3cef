// Second processes for tests. A test never forks and goes on running this
// process's code in the child: the process may already run threads (the GL
// driver's, the sound mixer's) whose locks a forked child would find held.
// It starts a program instead: the game, a script, or this test binary again
// running one child action (registered by name) in place of the tests. Every
// wait is bounded.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace bwtest
{
struct SpawnOptions
{
    std::string folder;                             // working folder; empty: this one
    std::string errors;                             // file for standard error; empty: this one's
    std::string output;                             // file for standard output and error; empty: this one's
    std::map<std::string, std::string> environment; // set on top of this one's
    std::vector<std::string> unset;                 // taken out of this one's (environment sets anew)
};

// Starts the program with the arguments (argv[0] is the program); 0 on failure.
pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments,
            const SpawnOptions& options = {});

// Waits until the process ends, at most the seconds given, running meanwhile
// (when given) between looks. Its exit code, or 128 + the signal that ended
// it; a process that outlives the bound is killed, reported as a failure of
// the test, and gives -1.
int WaitForExit(pid_t pid, int seconds = 60, const std::function<void()>& meanwhile = {});

// True once the process has ended, its exit code (as WaitForExit's) stored;
// false while it runs.
bool Exited(pid_t pid, int* exitCode);

// A child action runs in a fresh start of this test binary; its return value
// is the process's exit code.
typedef int (*ChildAction)(const std::vector<std::string>& arguments);

// Registers an action under its name (from a static initializer); true.
bool RegisterChildAction(const char* name, ChildAction action);

// Starts this test binary on the action; 0 on failure.
pid_t StartChild(const std::string& action, const std::vector<std::string>& arguments = {},
                 const SpawnOptions& options = {});
// Starts it and waits for its exit code (as WaitForExit).
int RunChild(const std::string& action, const std::vector<std::string>& arguments = {},
             const SpawnOptions& options = {}, int seconds = 60);

// Runs the current test again, alone, in a fresh start of this binary (a
// test of what holds only in a process where nothing ran before it), in
// one pass and no shard of this run's; its exit code, as RunChild's.
int RunThisTestAlone(const SpawnOptions& options = {}, int seconds = 60);
// True in that fresh start.
bool IsRunAlone();

// In main: when the command line asks for a child action, runs it and stores
// its exit code; false otherwise (the tests run).
bool RunChildActionIfAsked(int argc, char** argv, int* exitCode);
} // namespace bwtest
