// The integer a script's number stands for. Every number of a script that
// becomes an integer comes through here: an integer or enumeration
// parameter, a member written, a Lua function's integer result, and a
// number inside an argument that a call turns into an integer (the
// components of a float vector or rectangle made integer).
//
// The number is truncated toward zero and cut to the integer's width (its low
// bits): 2.9 gives 2 and -2.9 gives -2; as an unsigned short 70000 gives 4464
// and -1 gives 65535; as an int 4294967295 gives -1. A number has an integer
// when its truncation lies within the values of W bits read signed or
// unsigned (-2^(W-1) to 2^W - 1), W the wider of 32 and the integer's width.
// NaN, the infinities and the numbers beyond have none: a parameter does not
// match them (the call reports the mismatch), and a number inside an
// argument ends the call with a report that names it.
#pragma once

#include <limits>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace raderero
{
namespace detail
{
template <class I>
constexpr bool IsScriptInteger =
    std::is_integral<I>::value && !std::is_same<I, bool>::value && sizeof(I) <= 8;

// The truncation's low 64 bits, for a number within -2^31 .. 2^32 - 1.
inline bool TruncatedWithin32(double value, unsigned long long& bits)
{
#if defined(__SSE2__)
    // One instruction; NaN and numbers beyond 64 bits give the lowest
    // 64-bit value, which is out of range too.
    const long long t = _mm_cvttsd_si64(_mm_set_sd(value));
    bits = static_cast<unsigned long long>(t);
    return bits + 2147483648ULL <= 6442450943ULL;
#else
    if (!(value > -2147483649.0 && value < 4294967296.0))
        return false;
    bits = static_cast<unsigned long long>(static_cast<long long>(value));
    return true;
#endif
}

// The same for a number within -2^63 .. 2^64 - 1.
inline bool TruncatedWithin64(double value, unsigned long long& bits)
{
    if (!(value >= -9223372036854775808.0 && value < 18446744073709551616.0))
        return false;
    bits = value < 9223372036854775808.0 ? static_cast<unsigned long long>(static_cast<long long>(value))
                                         : static_cast<unsigned long long>(value);
    return true;
}

// Throws the report of a number inside an argument that has no integer of
// the given width; a float is shown in its shortest form.
[[noreturn]] void RefuseScriptNumber(double value, int bits, bool isFloat);
} // namespace detail

// The integer of type I for value; false, out untouched, when it has none.
template <class I> bool ToScriptInteger(double value, I& out)
{
    static_assert(detail::IsScriptInteger<I>, "an integer type of up to 64 bits");
    unsigned long long bits;
    if (!(sizeof(I) <= 4 ? detail::TruncatedWithin32(value, bits) : detail::TruncatedWithin64(value, bits)))
        return false;
    // The low bits, read as I.
    out = static_cast<I>(static_cast<std::make_unsigned_t<I>>(bits));
    return true;
}

template <class I> bool HasScriptInteger(double value)
{
    I out;
    return ToScriptInteger(value, out);
}

// A number inside an argument: its integer, or a std::range_error naming it,
// which the call reports ("the number 1e+30 has no 32-bit integer value").
// A float is named as the script wrote it.
template <class I, class F> I ScriptIntegerOf(F value)
{
    static_assert(std::is_floating_point<F>::value, "a number");
    I out;
    if (!ToScriptInteger(static_cast<double>(value), out))
        detail::RefuseScriptNumber(value, static_cast<int>(sizeof(I) * 8), sizeof(F) < sizeof(double));
    return out;
}
} // namespace raderero
