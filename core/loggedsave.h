// A whole-file save (CAtomicFile::Save) whose failure is logged, for callers
// that report it to their own callers only as false.
#pragma once

#include <cstddef>
#include <string>

namespace bw
{
namespace core
{
// On failure logs on channel, at the error level, "Cannot save <what>
// "<path>": <reason>" and returns false.
bool SaveFileLogged(const char* channel, const char* what, const std::string& systemPath, const void* data,
                    size_t size);
} // namespace core
} // namespace bw
