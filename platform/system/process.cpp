#include "platform/system/process.h"

#include <cerrno>

#include <sched.h>
#include <signal.h>
#include <unistd.h>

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
} // namespace platform
} // namespace bw
