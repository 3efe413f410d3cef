// Message ids registered by name (RegisterWindowMessage-like): the same name
// gives the same id for the life of the process.
#pragma once

#include "platform/win32/winmessages.h"

#include <string>

namespace bw
{
namespace platform
{
// 0 when the range of registered ids is used up.
UINT RegisterWindowMessage(const std::string& name);
} // namespace platform
} // namespace bw
