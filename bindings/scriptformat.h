// A format text from a script, filled through the engine's bounded wide
// formatter one directive at a time, each with an argument of the type its
// letter reads: a script's format never reads an argument that is not there.
#pragma once

#include <cstddef>
#include <string>

namespace bw
{
namespace bindings
{
// The text (when given) goes to the first %s, the numbers in order to %d and
// %i; whatever is left over gives "" or 0. The result has at most
// capacity - 1 characters.
std::wstring FormatScriptText(const std::wstring& format, const std::wstring* text, const int* numbers,
                              int count, size_t capacity);
} // namespace bindings
} // namespace bw
