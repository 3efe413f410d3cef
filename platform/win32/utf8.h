// UTF-8 read one code point at a time, and code points as the UTF-16 units
// that wide text holds. Malformed UTF-8 (a stray or cut sequence, an overlong
// form, a surrogate, a value above U+10FFFF) reads as U+FFFD.
#pragma once

#include <cstddef>

namespace bw
{
namespace platform
{
const char32_t ReplacementCharacter = 0xFFFD;

// Decodes the code point at text[pos] (text is length bytes long); advances
// pos past it, or past the longest malformed prefix, which gives U+FFFD.
inline char32_t DecodeUtf8(const char* text, size_t length, size_t& pos)
{
    const unsigned char lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80)
        return lead;
    // The sequence length and the range of the second byte, which rules out
    // overlong forms, surrogates and values above U+10FFFF.
    int count = 0;
    unsigned char secondMin = 0x80, secondMax = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        count = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        count = 3;
        if (lead == 0xE0)
            secondMin = 0xA0;
        else if (lead == 0xED)
            secondMax = 0x9F;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        count = 4;
        if (lead == 0xF0)
            secondMin = 0x90;
        else if (lead == 0xF4)
            secondMax = 0x8F;
    }
    else
        return ReplacementCharacter;
    char32_t value = lead & (0x7F >> count);
    for (int i = 1; i < count; ++i)
    {
        if (pos >= length)
            return ReplacementCharacter;
        const unsigned char byte = static_cast<unsigned char>(text[pos]);
        const bool allowed = i == 1 ? byte >= secondMin && byte <= secondMax : (byte & 0xC0) == 0x80;
        if (!allowed)
            return ReplacementCharacter;
        value = (value << 6) | (byte & 0x3F);
        ++pos;
    }
    return value;
}

// Writes the one or two UTF-16 units of a code point; returns how many.
inline int ToUtf16(char32_t value, char16_t units[2])
{
    if (value < 0x10000)
    {
        units[0] = static_cast<char16_t>(value);
        return 1;
    }
    value -= 0x10000;
    units[0] = static_cast<char16_t>(0xD800 + (value >> 10));
    units[1] = static_cast<char16_t>(0xDC00 + (value & 0x3FF));
    return 2;
}
} // namespace platform
} // namespace bw
