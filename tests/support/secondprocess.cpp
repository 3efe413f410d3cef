/*
 * Starts programs with posix_spawn and collects their exit codes by polling waitpid against a
 * deadline. StartChild and RunThisTestAlone both start the running binary again: the first puts a
 * flag in argv[1], which RunChildActionIfAsked looks for in the new process; the second passes a
 * test filter and a mark in the environment, which IsRunAlone reads. The action table belongs to
 * one process and is filled anew in each, so an action must be registered before main asks for it.
 */
#include "tests/support/secondprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace bwtest
{
namespace
{
const char kChildFlag[] = "--bw-child=";
const char kAloneMark[] = "BW_TEST_RUN_ALONE";

// The map is made on the first call, so static initializers in other source files can register
// actions whatever order they run in.
std::map<std::string, ChildAction>& Actions()
{
    static std::map<std::string, ChildAction> actions;
    return actions;
}

// This process's environment without the names unset, the overrides on top,
// as "name=value".
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& overrides,
                                         const std::vector<std::string>& unset)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry)
    {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        // An overridden name is dropped here so that the entry appended below is the one getenv
        // finds. A name both unset and overridden ends up set.
        if (!overrides.count(name) && std::find(unset.begin(), unset.end(), name) == unset.end())
            entries.push_back(text);
    }
    for (const auto& [name, value] : overrides)
        entries.push_back(name + "=" + value);
    return entries;
}

// The pointers lead into the given strings, which must stay alive and unchanged while the array is
// used. The null at the end marks its length for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::string ThisProgram()
{
    char path[4096];
    // readlink writes no terminating null, so the string is built from the length it returns.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}
} // namespace

pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments,
            const SpawnOptions& options)
{
    std::vector<std::string> argv = arguments, envp = EnvironmentWith(options.environment, options.unset);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries out these actions in the order they are added: the folder comes first, so
    // relative output paths are taken from the new folder.
    if (!options.folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
    if (!options.errors.empty())
        posix_spawn_file_actions_addopen(&actions, 2, options.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    if (!options.output.empty())
    {
        posix_spawn_file_actions_addopen(&actions, 1, options.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        // Both streams share one open file and its position, so neither overwrites the other.
        // Coming after the errors file, this wins when both are given.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t pid = 0;
    const int error =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, Pointers(argv).data(), Pointers(envp).data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
    {
        ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(error);
        return 0;
    }
    return pid;
}

bool Exited(pid_t pid, int* exitCode)
{
    int status = 0;
    const pid_t done = pid > 0 ? waitpid(pid, &status, WNOHANG) : -1;
    // 0 means the child still runs. Otherwise a child that returned 3 gives 3, and one killed by
    // SIGKILL (9) gives 128 + 9 = 137.
    if (done == 0 || (done < 0 && errno == EINTR))
        return false;
    *exitCode = done != pid ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

int WaitForExit(pid_t pid, int seconds, const std::function<void()>& meanwhile)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int exitCode = -1;
    for (;;)
    {
        // Looked at before the clock, so a process that has already ended gives its code even with
        // a bound of 0 seconds.
        if (Exited(pid, &exitCode))
            return exitCode;
        if (std::chrono::steady_clock::now() >= end)
            break;
        if (meanwhile)
            meanwhile();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    // Collects the killed child, which would otherwise stay behind as a zombie.
    waitpid(pid, nullptr, 0);
    ADD_FAILURE() << "process " << pid << " did not end within " << seconds << " s: killed";
    return -1;
}

bool RegisterChildAction(const char* name, ChildAction action)
{
    Actions()[name] = action;
    return true;
}

pid_t StartChild(const std::string& action, const std::vector<std::string>& arguments,
                 const SpawnOptions& options)
{
    std::vector<std::string> argv = {ThisProgram(), kChildFlag + action};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return Spawn(argv[0], argv, options);
}

int RunChild(const std::string& action, const std::vector<std::string>& arguments,
             const SpawnOptions& options, int seconds)
{
    return WaitForExit(StartChild(action, arguments, options), seconds);
}

int RunThisTestAlone(const SpawnOptions& alone, int seconds)
{
    // Null outside a running test, so this may be called only from within one.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    SpawnOptions options = alone;
    options.environment[kAloneMark] = "1";
    // This run's shard would leave the one test out of all but one shard.
    for (const char* name :
         {"GTEST_REPEAT", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
        options.unset.push_back(name);
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    const std::string program = ThisProgram();
    return WaitForExit(Spawn(program, {program, filter}, options), seconds);
}

bool IsRunAlone()
{
    return std::getenv(kAloneMark) != nullptr;
}

bool RunChildActionIfAsked(int argc, char** argv, int* exitCode)
{
    if (argc < 2 || std::strncmp(argv[1], kChildFlag, sizeof(kChildFlag) - 1) != 0)
        return false;
    // Skips the 11 characters of the flag: "--bw-child=echo" looks up "echo".
    const auto action = Actions().find(argv[1] + sizeof(kChildFlag) - 1);
    if (action == Actions().end())
    {
        std::fprintf(stderr, "no child action %s\n", argv[1]);
        *exitCode = 127;
        // True although nothing ran, so that main exits with 127 instead of running the tests in
        // the child's place.
        return true;
    }
    *exitCode = action->second(std::vector<std::string>(argv + 2, argv + argc));
    return true;
}
} // namespace bwtest
