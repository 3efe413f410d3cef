// Numbers from outside (data files, scripts, saved games) become ints here:
// every conversion, and every sum and product of the sizes, counts and times
// made from them, saturates at the 32-bit range instead of overflowing.
#pragma once

#include <cstdint>

namespace bw
{
namespace misc
{
// Numbers of data files, read as atoi does (leading blanks, sign, decimal
// digits; 0 for text that is none) but saturated to the 32-bit range; with
// clamped, whether the text's number lay beyond it.
int32_t ParseSaturatedInt(const char* text);
int32_t ParseSaturatedInt(const char* text, bool* clamped);
// A double as an int, truncated toward zero and clamped to the 32-bit range;
// NaN gives 0.
int32_t SaturateToInt(double value);
// A wider integer clamped to the 32-bit range.
int32_t ClampToInt(long long value);
int32_t SaturatedAdd(int32_t a, int32_t b);
int32_t SaturatedSub(int32_t a, int32_t b);
int32_t SaturatedMul(int32_t a, int32_t b);
} // namespace misc
} // namespace bw
