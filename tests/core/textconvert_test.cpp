/*
 * Checks the conversions between UTF-8, UTF-16 held in wchar_t, and "ANSI" text, which here gives
 * the same bytes as UTF-8. Well-formed text must survive both directions, malformed text must turn
 * into U+FFFD instead of failing, and a result too long for the conversion buffer must come back
 * empty.
 */
#include "core/textconvert.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace bw::misc;

// The same text in both forms, with wide holding UTF-16 units even where wchar_t is wider.
struct ConversionCase
{
    const char* utf8;
    std::wstring wide;
};

TEST(TextConversion, Utf8AndUtf16RoundTrip)
{
    const ConversionCase cases[] = {
        {"", L""},
        {"abc", L"abc"},
        {"\xC3\xA9t\xC3\xA9", std::wstring{0x00E9, L't', 0x00E9}},
        {"\xE2\x82\xAC", std::wstring{0x20AC}},
        // Beyond the BMP: one surrogate pair.
        {"\xF0\x9D\x84\x9E", std::wstring{0xD834, 0xDD1E}},
    };
    for (const ConversionCase& c : cases)
    {
        EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << c.utf8;
        EXPECT_EQ(WideToUtf8(c.wide), c.utf8) << c.utf8;
        EXPECT_EQ(AnsiToWide(c.utf8), c.wide) << c.utf8;
        EXPECT_EQ(WideToAnsi(c.wide), c.utf8) << c.utf8;
        EXPECT_EQ(Utf8ToAnsi(c.utf8), c.utf8) << c.utf8;
    }
}

TEST(TextConversion, MalformedInputBecomesReplacementCharacters)
{
    const std::wstring fffd(1, static_cast<wchar_t>(0xFFFD));
    EXPECT_EQ(Utf8ToWide("a\xC3"), L"a" + fffd);
    // No byte here can belong to a valid character, so each gets its own replacement. A sequence
    // that merely breaks off, as E2 82 below, gets a single one.
    EXPECT_EQ(Utf8ToWide("\xC0\xAF"), fffd + fffd);            // overlong '/'
    EXPECT_EQ(Utf8ToWide("\xED\xA0\x80"), fffd + fffd + fffd); // encoded surrogate
    EXPECT_EQ(Utf8ToWide("\xE2\x82x"), fffd + L"x");
    // The literal is split so that the "a" is not read as another hex digit of the escape.
    EXPECT_EQ(WideToUtf8(std::wstring{0xD800, L'a'}), "\xEF\xBF\xBD"
                                                      "a");
    EXPECT_EQ(WideToUtf8(std::wstring{0xDC00}), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf8ToAnsi("\xFF"), "\xEF\xBF\xBD");
}

TEST(TextConversion, ResultsMustFitTheConversionBuffer)
{
    // One unit is left for the ending zero, so the longest result is ConversionBufferUnits - 1;
    // one more gives an empty string, not a shortened one.
    const std::string fits(ConversionBufferUnits - 1, 'a');
    const std::string tooLong(ConversionBufferUnits, 'a');
    EXPECT_EQ(Utf8ToWide(fits).size(), fits.size());
    EXPECT_TRUE(Utf8ToWide(tooLong).empty());
    EXPECT_EQ(WideToUtf8(std::wstring(fits.size(), L'a')).size(), fits.size());
    EXPECT_TRUE(WideToUtf8(std::wstring(tooLong.size(), L'a')).empty());
    // The narrow limit counts bytes: 40000 two-byte characters do not fit.
    EXPECT_TRUE(WideToUtf8(std::wstring(40000, static_cast<wchar_t>(0xE9))).empty());
    EXPECT_TRUE(Utf8ToAnsi(tooLong).empty());
}
} // namespace
