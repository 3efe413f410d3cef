// Numbers of a table's text, read as the C library reads them (the leading
// number, 0 when there is none), with what is wrong with the text for the
// loader's report (core/datareport.h): null when the text is exactly one
// number (blanks around it allowed), else the problem as the line says it.
#pragma once

#include <cstdint>
#include <string>

namespace bw
{
namespace diag
{
extern const char* const NotAWholeNumber; // "is not a whole number"

struct WholeNumber
{
    int32_t value;       // atoi's, saturated to the 32-bit range
    const char* problem; // null, NotAWholeNumber or OutOfRange
};
WholeNumber ReadWholeNumber(const char* text);

struct Decimal
{
    double value;        // atof's, as it gives it (also NaN and the infinities)
    const char* problem; // null, NotANumber ("nan", "inf" too) or OutOfRange (beyond a float's range)
};
Decimal ReadDecimal(const char* text);
// One float from text on, as strtof (and scanf's "%f") reads it; *end behind
// it, or text when there is none (NotANumber).
Decimal ReadFloatAt(const char* text, const char** end);
// Only blanks (or nothing) from text on.
bool IsBlank(const char* text);

// A colour as the signed decimal of its 0xAARRGGBB word: the low 32 bits
// count, so "-1" and "4294967295" are both opaque white.
struct ArgbNumber
{
    uint32_t value;
    const char* problem; // null, NotAWholeNumber or OutOfRange (beyond -2^31 .. 2^32 - 1)
};
ArgbNumber ReadArgbNumber(const char* text);

// A float as a line shows it: the fewest digits that read back as the same
// float ("0.1", not "0.100000001").
std::string ShownFloat(float value);
} // namespace diag
} // namespace bw
