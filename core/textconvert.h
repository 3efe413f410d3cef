// Conversions between the engine's text forms.
//
// Wide text holds one UTF-16 unit per wchar_t; "ANSI" text is UTF-8.
#pragma once

#include <cstddef>
#include <string>

namespace bw
{
namespace misc
{
// Every conversion result must fit this many units (characters for wide
// text, bytes for narrow text), terminator included; a longer result fails.
const size_t ConversionBufferUnits = 65535;

// A failed conversion gives an empty string. Malformed input (a broken UTF-8
// sequence, a lone surrogate) becomes U+FFFD.
std::wstring AnsiToWide(const std::string& text);
std::wstring Utf8ToWide(const std::string& text);
std::string WideToAnsi(const std::wstring& text);
std::string WideToUtf8(const std::wstring& text);
std::string Utf8ToAnsi(const std::string& text);
// Cuts text to at most limit units without splitting a character (a UTF-8
// sequence, a surrogate pair).
void CutToFit(std::string& text, size_t limit);
void CutToFit(std::wstring& text, size_t limit);
// One code point (at most U+10FFFF, no surrogate) as 1 to 4 bytes of UTF-8
// written from out on; returns the end of what was written.
char* PutUtf8(char* out, char32_t value);
} // namespace misc
} // namespace bw
