/*
 * Each reader converts with the C library, then judges the text separately, so a value comes back
 * even when there is a problem. Problems are shared constant pointers, with null meaning none.
 * Text that is not exactly one number takes precedence over a range problem, except in
 * ReadFloatAt, which leaves what follows the number to its caller.
 */
#include "core/datanumbers.h"

#include "core/datareport.h"
#include "core/numbers.h"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace bw
{
namespace diag
{
// ReadArgbNumber compares this pointer by address, so ReadWholeNumber must return this very
// constant.
const char* const NotAWholeNumber = "is not a whole number";

namespace
{
const char* SkipBlanks(const char* p)
{
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;
    return p;
}
} // namespace

WholeNumber ReadWholeNumber(const char* text)
{
    bool clamped = false;
    const int32_t value = misc::ParseSaturatedInt(text, &clamped);
    // This second conversion only finds where the number ends: "12abc" stops at 'a' and is
    // reported.
    char* end = nullptr;
    (void)std::strtoll(text, &end, 10);
    if (end == text || *SkipBlanks(end))
        return WholeNumber{value, NotAWholeNumber};
    return WholeNumber{value, clamped ? OutOfRange : nullptr};
}

namespace
{
// What a converted number is: "nan" and "inf" are spelt out, an overflow is
// beyond the range.
const char* ProblemOf(double value, bool overflow)
{
    // "inf" gives infinity without an overflow, so it is not a number; "1e999" overflows and is
    // out of range, as is "1e39", finite as a double but above FLT_MAX.
    if (std::isnan(value) || (std::isinf(value) && !overflow))
        return NotANumber;
    return overflow || std::fabs(value) > FLT_MAX ? OutOfRange : nullptr;
}
} // namespace

bool IsBlank(const char* text)
{
    return *SkipBlanks(text) == 0;
}

Decimal ReadDecimal(const char* text)
{
    char* end = nullptr;
    // strtod leaves errno alone on success, so an old ERANGE would make "inf" pass for an
    // overflow.
    errno = 0;
    const double value = std::strtod(text, &end);
    // Underflow may set ERANGE too; requiring infinity keeps tiny numbers from being reported.
    const char* problem = ProblemOf(value, errno == ERANGE && std::isinf(value));
    return Decimal{value, end == text || !IsBlank(end) ? NotANumber : problem};
}

Decimal ReadFloatAt(const char* text, const char** end)
{
    char* after = nullptr;
    errno = 0;
    const float value = std::strtof(text, &after);
    *end = after;
    if (after == text)
        return Decimal{0, NotANumber};
    return Decimal{value, ProblemOf(value, errno == ERANGE && std::isinf(value))};
}

ArgbNumber ReadArgbNumber(const char* text)
{
    const long long value = std::strtoll(text, nullptr, 10);
    const WholeNumber whole = ReadWholeNumber(text);
    // Only the syntax verdict of ReadWholeNumber counts here, because its range ends at 2147483647
    // while 4294967295 is valid.
    const char* problem = whole.problem == NotAWholeNumber                   ? whole.problem
                          : value < INT32_MIN || value > int64_t(UINT32_MAX) ? OutOfRange
                                                                             : nullptr;
    return ArgbNumber{static_cast<uint32_t>(value), problem};
}

std::string ShownFloat(float value)
{
    char text[32];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    // to_chars writes no terminator, so the end pointer sets the length.
    return std::string(text, end.ptr);
}
} // namespace diag
} // namespace bw
