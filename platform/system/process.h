// This process and others, and the processors it runs on.
#pragma once

namespace bw
{
namespace platform
{
int CurrentProcessId();
// No process runs with this id (any more); false when one may.
bool IsProcessGone(int pid);
// Keeps every thread of the process on the first processor it may use.
bool PinToFirstProcessor();
} // namespace platform
} // namespace bw
