// Numbers from outside (data files, scripts, saved games) become ints here:
// every conversion, and every sum and product of the sizes, counts and times
// made from them, saturates at the integer's range instead of overflowing.
// The templates work for any signed integer up to 64 bits (the coordinates
// of the geometry types, short and int); the 32-bit names are their int
// forms.
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

namespace bw
{
namespace misc
{
// Numbers of data files, read as atoi does (leading blanks, sign, decimal
// digits; 0 for text that is none) but saturated to the 32-bit range; with
// clamped, whether the text's number lay beyond it.
int32_t ParseSaturatedInt(const char* text);
int32_t ParseSaturatedInt(const char* text, bool* clamped);

// A wider integer clamped to the range of I.
template <class I> constexpr I ClampTo(long long value)
{
    static_assert(std::is_integral<I>::value && std::is_signed<I>::value, "a signed integer type");
    if (value < static_cast<long long>(std::numeric_limits<I>::min()))
        return std::numeric_limits<I>::min();
    if (value > static_cast<long long>(std::numeric_limits<I>::max()))
        return std::numeric_limits<I>::max();
    return static_cast<I>(value);
}

// A floating-point value as an I, truncated toward zero and clamped to I's
// range; NaN gives 0.
template <class I> I SaturateTo(double value)
{
    static_assert(std::is_integral<I>::value && std::is_signed<I>::value, "a signed integer type");
    // Both limits are exact in a double but for the largest 64-bit one,
    // which rounds up to 2^63: beyond the range either way.
    if (value != value)
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<I>::min()))
        return std::numeric_limits<I>::min();
    if (value >= static_cast<double>(std::numeric_limits<I>::max()))
        return std::numeric_limits<I>::max();
    return static_cast<I>(value);
}

// a + b, a - b and a * b of integers of up to 64 bits, exact and then
// clamped to the range of I.
template <class I> I SaturatedSum(long long a, long long b)
{
    long long sum;
    if (__builtin_add_overflow(a, b, &sum))
        return a < 0 ? std::numeric_limits<I>::min() : std::numeric_limits<I>::max();
    return ClampTo<I>(sum);
}
template <class I> I SaturatedDifference(long long a, long long b)
{
    long long difference;
    if (__builtin_sub_overflow(a, b, &difference))
        return a < 0 ? std::numeric_limits<I>::min() : std::numeric_limits<I>::max();
    return ClampTo<I>(difference);
}
template <class I> I SaturatedProduct(long long a, long long b)
{
    long long product;
    if (__builtin_mul_overflow(a, b, &product))
        return (a < 0) != (b < 0) ? std::numeric_limits<I>::min() : std::numeric_limits<I>::max();
    return ClampTo<I>(product);
}

inline int32_t SaturateToInt(double value)
{
    return SaturateTo<int32_t>(value);
}
inline int32_t ClampToInt(long long value)
{
    return ClampTo<int32_t>(value);
}
inline int32_t SaturatedAdd(int32_t a, int32_t b)
{
    return SaturatedSum<int32_t>(a, b);
}
inline int32_t SaturatedSub(int32_t a, int32_t b)
{
    return SaturatedDifference<int32_t>(a, b);
}
inline int32_t SaturatedMul(int32_t a, int32_t b)
{
    return SaturatedProduct<int32_t>(a, b);
}
} // namespace misc
} // namespace bw
