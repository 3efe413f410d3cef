/*
 * Converts between UTF-8 and wide text one code point at a time: a decoder moves a position
 * through the input, and an appender writes the value in the other encoding. The ANSI functions
 * forward to the UTF-8 ones, and Utf8ToAnsi goes to wide text and back, which replaces malformed
 * bytes on the way. Finished conversions pass one length check that empties an overlong result,
 * whereas CutToFit shortens text in place.
 */
#include "core/textconvert.h"

#include "platform/win32/utf8.h"

#include <cstdint>
#include <utility>

namespace bw
{
namespace misc
{
namespace
{
using platform::ReplacementCharacter;

void AppendUtf16(std::wstring& out, char32_t value)
{
    char16_t units[2];
    const int count = platform::ToUtf16(value, units);
    for (int i = 0; i < count; ++i)
        out.push_back(static_cast<wchar_t>(units[i]));
}

// Reads one code point from UTF-16 units; a lone surrogate (or a unit beyond
// 16 bits) gives U+FFFD.
char32_t DecodeUtf16(const std::wstring& text, size_t& pos)
{
    const uint32_t unit = static_cast<uint32_t>(text[pos++]);
    if (unit > 0xFFFF || (unit >= 0xDC00 && unit <= 0xDFFF))
        return ReplacementCharacter;
    if (unit < 0xD800 || unit > 0xDBFF)
        return unit;
    if (pos >= text.size())
        return ReplacementCharacter;
    const uint32_t low = static_cast<uint32_t>(text[pos]);
    // The unit after the lone high surrogate is not consumed, so the next call decodes it by
    // itself: D800 0041 gives U+FFFD, then "A".
    if (low < 0xDC00 || low > 0xDFFF)
        return ReplacementCharacter;
    ++pos;
    // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
    return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
}

void AppendUtf8(std::string& out, char32_t value)
{
    char bytes[4];
    out.append(bytes, PutUtf8(bytes, value));
}

template <class Text> Text WithinConversionBuffer(Text text)
{
    // The terminator takes one unit, so 65534 units pass and 65535 fail.
    if (text.size() >= ConversionBufferUnits)
        text.clear();
    return text;
}

} // namespace

std::wstring Utf8ToWide(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();)
        AppendUtf16(out, platform::DecodeUtf8(text.data(), text.size(), pos));
    return WithinConversionBuffer(std::move(out));
}

std::string WideToUtf8(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();)
        AppendUtf8(out, DecodeUtf16(text, pos));
    return WithinConversionBuffer(std::move(out));
}

std::wstring AnsiToWide(const std::string& text)
{
    return Utf8ToWide(text);
}

std::string WideToAnsi(const std::wstring& text)
{
    return WideToUtf8(text);
}

std::string Utf8ToAnsi(const std::string& text)
{
    if (text.empty())
        return text;
    const std::wstring wide = Utf8ToWide(text);
    return wide.empty() ? std::string() : WideToAnsi(wide);
}

void CutToFit(std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return;
    size_t end = limit;
    // text[end] is the first byte cut off; while it is a continuation byte, the cut would split a
    // sequence. 61 C3 A9 with limit 2 steps back to 1 and keeps only "a".
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
}

void CutToFit(std::wstring& text, size_t limit)
{
    if (text.size() <= limit)
        return;
    size_t end = limit;
    // A high surrogate as the last kept unit would lose its partner to the cut, so it goes too.
    if (end > 0 && text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF)
        --end;
    text.resize(end);
}

char* PutUtf8(char* out, char32_t value)
{
    // The branches write all but the last six bits, which the shared line at the end adds. U+20AC
    // becomes E2, 82, then AC.
    if (value < 0x80)
    {
        *out++ = static_cast<char>(value);
        return out;
    }
    if (value < 0x800)
        *out++ = static_cast<char>(0xC0 | (value >> 6));
    else if (value < 0x10000)
    {
        *out++ = static_cast<char>(0xE0 | (value >> 12));
        *out++ = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    }
    else
    {
        *out++ = static_cast<char>(0xF0 | (value >> 18));
        *out++ = static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    }
    *out++ = static_cast<char>(0x80 | (value & 0x3F));
    return out;
}
} // namespace misc
} // namespace bw
