// Numbers of a game's data: the text of an attribute read by the rule its
// loader follows, held to the range of what it sets, with what was wrong with
// the text and the value taken instead, so that the loader's one report
// (core/datareport.h) says it.
#pragma once

#include "core/datareport.h"

#include <cstdint>
#include <string>

namespace bw
{
namespace diag
{
// How much of the text is the number.
enum class NumberRule
{
    // The number and nothing else, not even a blank; any other text is no
    // number, and the fallback is taken.
    Exact,
    // Blanks may stand before the number, nothing after it; any other text
    // is no number, and the fallback is taken.
    Whole,
    // The number the text begins with, read as far as it goes as atoi and
    // atof read it; blanks may stand around it. Anything else after it makes
    // the text no number, but what was read is taken; the fallback only
    // when nothing could be (no digits, NaN, an infinity spelt out).
    Leading,
};

// What an empty text is.
enum class EmptyText
{
    // 0, held to the range: a settings tree gives an absent attribute as an
    // empty text.
    Zero,
    // No number, and the fallback is taken: the text of an attribute that
    // stands in the data with nothing in it.
    NoNumber,
};

template <typename T> struct NumberRead
{
    T value;             // inside the range, or the fallback
    const char* problem; // null, NotANumber or OutOfRange (clamped to the range)
    std::string used;    // with a problem: the value as the report shows it
};

// base as strtoll's: 10, or 0 for scanf's %i (0x hexadecimal, 0 octal).
NumberRead<long long> ReadDataInt(const char* text, NumberRule rule, long long low, long long high,
                                  long long fallback = 0, int base = 10, EmptyText empty = EmptyText::Zero);
// NaN and the infinities spelt out are no numbers; a number beyond what a
// double holds is beyond the range.
NumberRead<float> ReadDataFloat(const char* text, NumberRule rule, float low, float high, float fallback = 0,
                                EmptyText empty = EmptyText::Zero);
// One number of a list, from text on, by the leading rule with nothing asked
// of what follows it: *end is behind what was read (text itself when it
// holds no number).
NumberRead<float> ReadDataFloatAt(const char* text, const char** end, float low, float high,
                                  float fallback = 0);
// A colour as the signed decimal of its 0xAARRGGBB word, by the leading
// rule (0 when there is no number): the low 32 bits count, so "-1" and
// "4294967295" are both opaque white, and a number beyond -2^31 .. 2^32 - 1
// is out of range. A report shows the signed form the data write.
NumberRead<uint32_t> ReadDataArgb(const char* text, EmptyText empty = EmptyText::Zero);
// Behind the blanks at text: where a list's next number starts, or its end.
const char* SkipBlanks(const char* text);
// A float as the reports show it: nine significant digits, which read back
// as the same float.
std::string DataFloatText(float value);
} // namespace diag
} // namespace bw
