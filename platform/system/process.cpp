#include "platform/system/process.h"

#include <cerrno>

#include <climits>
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
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

bool PinToFirstProcessor()
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof(mask), &mask) != 0)
        return false;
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
} // namespace platform
} // namespace bw
