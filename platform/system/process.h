// This process and others, and the processors it runs on.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bw
{
namespace platform
{
int CurrentProcessId();
// No process runs with this id (any more); false when one may.
bool IsProcessGone(int pid);
// Keeps every thread of the process on the first processor it may use.
bool PinToFirstProcessor();

// The full path of the running program, or "" when it cannot be read or is
// longer than limit characters.
std::string ProgramPath(size_t limit = 2047);
// The process's current folder ("" when it cannot be read), and a change of it.
std::string CurrentFolder();
bool SetCurrentFolder(const std::string& folder);
// Starts the program (found through PATH) with the arguments and does not
// wait for it; false when it could not be started.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments);

// Runs a command line through "/bin/sh -c" in a process group of its own and
// waits for it, asking stop every few milliseconds: once it answers true the
// group is ended (SIGTERM, SIGKILL 200 ms later) and *stopped is set; the
// quit handling's end of the process ends it too. The wait status as the C
// library's system gives it; -1 when no child started.
int RunShellCommand(const std::string& command, const std::function<bool()>& stop, bool* stopped);
// A shell for RunShellCommand exists.
bool IsShellAvailable();
} // namespace platform
} // namespace bw
