// Numbers read from data and numbers narrowed to the engine's 32-bit ints.
#pragma once

#include <cstdint>

namespace bw
{
namespace misc
{
// Numbers of data files, read as atoi does (leading blanks, sign, decimal
// digits; 0 for text that is none) but saturated to the 32-bit range.
int32_t ParseSaturatedInt(const char* text);
// A double as an int, clamped to the 32-bit range; NaN gives 0.
int32_t SaturateToInt(double value);
} // namespace misc
} // namespace bw
