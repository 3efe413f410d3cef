// Saves killed mid-write, as a crash leaves them: in a second process, the
// temporary of each target is opened and written, and the process ends
// without committing.
#pragma once

#include <string>
#include <vector>

namespace bwtest
{
void KillSavesMidWrite(const std::vector<std::string>& targets);
} // namespace bwtest
