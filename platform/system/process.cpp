/*
 * Small wrappers over POSIX and Linux calls: process id and liveness, processor affinity, program
 * path and current folder, and two ways to start another program. StartProgram leaves its child to
 * run, while RunShellCommand polls its child through Reaped until it ends or the caller's stop
 * answers true. The running command's group id sits in one atomic, so that the end hook registered
 * with the quit handling can kill it from another thread.
 */
#include "platform/system/process.h"

#include "platform/system/quitrequest.h"

#include <atomic>
#include <cerrno>

#include <chrono>
#include <climits>
#include <initializer_list>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bw
{
namespace platform
{
int CurrentProcessId()
{
    return static_cast<int>(getpid());
}

bool IsProcessGone(int pid)
{
    // Signal 0 delivers nothing and only checks the target. Another user's process fails with
    // EPERM and so counts as running.
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

bool PinToFirstProcessor()
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof(mask), &mask) != 0)
        return false;
    // Takes the lowest processor already allowed: with 2 and 3 in the mask, the pin goes to 2.
    for (int cpu = 0; cpu < 32; ++cpu)
    {
        if (!CPU_ISSET(cpu, &mask))
            continue;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        return sched_setaffinity(0, sizeof(one), &one) == 0;
    }
    return false;
}
std::string ProgramPath(size_t limit)
{
    // readlink cuts a long path silently and adds no terminator, so the buffer is larger than the
    // limit: with 2047, a path of 2048 bytes gives length 2048 and is refused rather than returned
    // cut.
    std::vector<char> path(limit + 2);
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || size_t(length) > limit)
        return std::string();
    return std::string(path.data(), size_t(length));
}

std::string CurrentFolder()
{
    char folder[PATH_MAX];
    return getcwd(folder, sizeof(folder)) ? std::string(folder) : std::string();
}

bool SetCurrentFolder(const std::string& folder)
{
    return chdir(folder.c_str()) == 0;
}

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    // Reaped now when it has already ended; otherwise the system does at exit.
    waitpid(pid, nullptr, WNOHANG);
    return true;
}

namespace
{
const char* const Shell = "/bin/sh";
// The process group of the command that runs now, 0 when none.
std::atomic<pid_t> g_RunningGroup{0};

// The process is ended while a command runs: the command goes with it.
void EndRunningCommand(QuitEnd how)
{
    // The zero test matters: kill with group 0 would signal this process's own group.
    if (how != QuitEnd::Abort)
        if (const pid_t group = g_RunningGroup.load())
            kill(-group, SIGKILL);
}

// Waits for the child up to the time given; true once it is reaped.
bool Reaped(pid_t child, int* status, std::chrono::milliseconds within)
{
    const auto until = std::chrono::steady_clock::now() + within;
    for (;;)
    {
        const pid_t done = waitpid(child, status, WNOHANG);
        // An error other than EINTR means there is no child left to wait for, so it ends the wait
        // and leaves status as it was.
        if (done == child || (done < 0 && errno != EINTR))
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        usleep(5000);
    }
}
} // namespace

int RunShellCommand(const std::string& command, const std::function<bool()>& stop, bool* stopped)
{
    *stopped = false;
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The child starts with the signals as a fresh process has them.
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (int signal : {SIGINT, SIGTERM, SIGQUIT, SIGPIPE, SIGCHLD})
        sigaddset(&defaults, signal);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Group 0 makes the child lead a group numbered by its own pid, so kill(-child) also reaches
    // what the shell started.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    char name[] = "sh", option[] = "-c";
    char* argv[] = {name, option, const_cast<char*>(command.c_str()), nullptr};
    pid_t child = 0;
    const int failed = posix_spawn(&child, Shell, nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (failed)
        return -1;
    AddQuitEndHook(&EndRunningCommand);
    g_RunningGroup = child;
    int status = 0;
    // Each pass waits about 10 ms for the child before it asks stop, so a command that ends sooner
    // never has stop called.
    while (!Reaped(child, &status, std::chrono::milliseconds(10)))
    {
        if (!stop())
            continue;
        *stopped = true;
        kill(-child, SIGTERM);
        if (!Reaped(child, &status, std::chrono::milliseconds(200)))
        {
            kill(-child, SIGKILL);
            Reaped(child, &status, std::chrono::milliseconds(1000));
        }
        break;
    }
    // Cleared once the wait is over, since the system may give the number to an unrelated group
    // later.
    g_RunningGroup = 0;
    return status;
}

bool IsShellAvailable()
{
    return access(Shell, X_OK) == 0;
}
} // namespace platform
} // namespace bw
