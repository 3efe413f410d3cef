/*
 * Checks the path of a font from XML to lookup: ParseFontXml fills a FontSource, BuildFontBlock
 * packs it into a little-endian block, and FontData reads the block back and answers glyph and
 * kerning queries. The parser tests compare metrics, glyphs and log lines, while the layout tests
 * look at the bytes themselves. The FontData tests damage a good block in one respect at a time
 * and expect Read to refuse it. The last tests measure strings with a CFont over a prepared table.
 */
#include "graphics/fontdata.h"
#include "graphics/fontxml.h"

#include "core/littleendian.h"
#include "core/textconvert.h"
#include "tests/core/logcapture.h"
#include "tests/graphics/fontfixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
using bw::graphics::CFont;
using bw::graphics::FontData;
using bw::graphics::FontGlyph;
using bw::graphics::FontSource;
using bwtest::FontSpec;
using bwtest::TestFont;

std::string Xml(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + body;
}

// Uses EXPECT because a gtest ASSERT cannot return from a function that gives back a value. The
// name "font.xml" is the one that the expected log lines start with.
FontSource Parse(const std::string& xml)
{
    FontSource source;
    EXPECT_TRUE(bw::graphics::ParseFontXml(xml.data(), xml.size(), source, "font.xml"));
    return source;
}

// The width and height are the texture size by which glyph rectangles are divided to get texture
// coordinates. The block is gone when this returns, so callers depend on FontData not pointing
// into it.
FontData Build(const std::string& xml, unsigned width = 256, unsigned height = 128)
{
    const std::vector<unsigned char> block = bw::graphics::BuildFontBlock(Parse(xml), width, height);
    FontData data;
    EXPECT_TRUE(data.Read(block.data(), block.size()));
    return data;
}

TEST(FontXmlTest, FontAttributesApplyInDocumentOrder)
{
    struct Case
    {
        const char* attributes;
        int pixHeight, baseline, left, right, top, bottom;
    };
    // Padding is given as left, top, right, bottom. In the first row PixHeight becomes 30 - 2 - 4
    // = 24 and Baseline 24 - 10 = 14. In the third, 0x10 is 16 and 010 is 8, so PixHeight becomes
    // 30 - 8 - 0 = 22. The odd spellings show that attribute names ignore case.
    const Case cases[] = {
        {"Padding=\"1 2 3 4\" PixHeight=\"30\" Baseline=\"10\"", 24, 14, 1, 3, 2, 4},
        // Padding after PixHeight does not reduce it; Baseline before
        // PixHeight counts from 0.
        {"Baseline=\"10\" PixHeight=\"30\" Padding=\"1 2 3 4\"", 30, -10, 1, 3, 2, 4},
        // %i: hexadecimal and octal, missing values stay 0.
        {"pADDING=\"0x10 010\" PIXHEIGHT=\"30\"", 22, 0, 16, 0, 8, 0},
    };
    for (const Case& c : cases)
    {
        const FontSource font = Parse(Xml(std::string("<Font ") + c.attributes + "/>"));
        SCOPED_TRACE(c.attributes);
        EXPECT_EQ(c.pixHeight, font.Metrics.PixHeight);
        EXPECT_EQ(c.baseline, font.Metrics.Baseline);
        EXPECT_EQ(c.left, font.Metrics.Padding.Left);
        EXPECT_EQ(c.right, font.Metrics.Padding.Right);
        EXPECT_EQ(c.top, font.Metrics.Padding.Top);
        EXPECT_EQ(c.bottom, font.Metrics.Padding.Bottom);
    }
    // These three values are taken over as they stand, negative ones included. The lower-case
    // element name is accepted, and the unknown attribute does not make the parse fail.
    const FontSource font = Parse(Xml("<font Space=\"7\" LineGap=\"3\" SymbolGap=\"-1\" Unknown=\"9\"/>"));
    EXPECT_EQ(7, font.Metrics.SpaceWidth);
    EXPECT_EQ(3, font.Metrics.LineSpacing);
    EXPECT_EQ(-1, font.Metrics.SymbolGap);
}

TEST(FontXmlTest, CharsKeepWhatTheyOmitAndLaterCodesReplaceEarlier)
{
    const FontSource font = Parse(Xml("<Font><Char Code=\"A\" Rect=\"10 20 22 39\" Width=\"12.9\"/>"
                                      "<Char Code=\"B\"/>"
                                      "<CHAR code=\"\xC3\xA9\" rect=\"1 2 3 4\"/>"
                                      "<Char Code=\"\xE2\x82\xAC\" Width=\"-1\"/>"
                                      "<Char Code=\"A\" Width=\"5\"/></Font>"));
    // Five Char elements give four glyphs, because the code A appears twice. The byte escapes are
    // UTF-8 for U+00E9 and U+20AC.
    ASSERT_EQ(4u, font.Glyphs.size());
    // B keeps all of the first A but its code.
    const FontGlyph& b = font.Glyphs.at(L'B');
    // The fraction of "12.9" is cut off, not rounded.
    EXPECT_EQ(12, b.Advance);
    EXPECT_EQ(10, b.X);
    EXPECT_EQ(20, b.Y);
    EXPECT_EQ(12, b.Width);  // x2 - x1
    EXPECT_EQ(20, b.Height); // y2 - y1 + 1
    // The second A replaced the first, with the rectangle of the Char before it.
    const FontGlyph& a = font.Glyphs.at(L'A');
    // The width is the second A's own, but it has no Rect. It takes the one last given, "1 2 3 4"
    // on U+00E9, which the Char in between also left out, so X is 1 and not the first A's 10.
    EXPECT_EQ(5, a.Advance);
    EXPECT_EQ(1, a.X);
    const FontGlyph& e = font.Glyphs.at(0xE9);
    // This Char gave a rectangle but no Width, so the advance of 12 is carried over. Its size
    // follows the same uneven rule as above: 3 - 1 = 2 wide and 4 - 2 + 1 = 3 high.
    EXPECT_EQ(12, e.Advance);
    EXPECT_EQ(1, e.X);
    EXPECT_EQ(2, e.Width);
    EXPECT_EQ(3, e.Height);
    // An advance below 0 is held to 0, not wrapped round.
    EXPECT_EQ(0, font.Glyphs.at(0x20AC).Advance);
}

TEST(FontXmlTest, NumbersBeyondTheirRangeSaturate)
{
    const FontSource font =
        Parse(Xml("<Font Padding=\"0 -5 0 -5\" PixHeight=\"99999999999\" Baseline=\"-99999999999\""
                  " Space=\"-99999999999\"><Char Code=\"A\" Width=\"1e14\"/>"
                  "<Char Code=\"B\" Width=\"nan\"/></Font>"));
    // The value is already at the limit when the negative top and bottom padding is subtracted,
    // which would add 10 and overflow. Baseline then subtracts the lowest integer from it and has
    // to stop at the limit too.
    EXPECT_EQ(INT32_MAX, font.Metrics.PixHeight);
    EXPECT_EQ(INT32_MAX, font.Metrics.Baseline);
    EXPECT_EQ(INT32_MIN, font.Metrics.SpaceWidth);
    // An advance is stored in 16 bits, so 1e14 is held to 65535. Something that is not a number
    // becomes 0.
    EXPECT_EQ(0xFFFF, font.Glyphs.at(L'A').Advance);
    EXPECT_EQ(0, font.Glyphs.at(L'B').Advance);
}

// What a font cannot take is told once each, naming the file, the element
// (a Char by its code) and the attribute, with what is used.
TEST(FontXmlTest, ValuesAFontCannotTakeAreToldWithWhatIsUsed)
{
    // Each row pairs a font body with the complete set of lines it must cause. The texts state the
    // value used after the problem, so they also fix the fallback: reading stops at the first bad
    // number, and "1 x 3 4" gives 1 0 0 0.
    const struct
    {
        std::string body;
        std::vector<std::string> lines;
    } cases[] = {
        {"<Font Padding=\"1 x 3 4\" Space=\"wide\" LineGap=\"99999999999\" Color=\"-1\"/>",
         {"Font: attribute \"Padding\" is not a number: \"1 x 3 4\", 1 0 0 0 is used",
          "Font: attribute \"Space\" is not a number: \"wide\", 0 is used",
          "Font: attribute \"LineGap\" is out of range: \"99999999999\", 2147483647 is used",
          "Font: attribute \"Color\" is ignored: \"-1\""}},
        {"<Font Padding=\"1 2 3 4 5\"><Char Code=\"A\" Rect=\"0 0 40000 -2147483649\" Width=\"-1\"/></Font>",
         {"Font: attribute \"Padding\" is ignored: \"5\"",
          "Font/Char[A]: attribute \"Rect\" is out of range: \"0 0 40000 -2147483649\", 0 0 32767 -32768 is "
          "used",
          "Font/Char[A]: attribute \"Width\" is out of range: \"-1\", 0 is used"}},
        {"<Font><Char Code=\"AB\" Width=\"nan\"/><Char Code=\"\" Size=\"3\"/><Glyph/></Font>",
         {"Font/Char[AB]: attribute \"Code\" is more than one character: \"AB\", \"A\" is used",
          "Font/Char[AB]: attribute \"Width\" is not a number: \"nan\", 0 is used",
          "Font/Char: attribute \"Code\" is empty: \"\", code 0 is used",
          "Font/Char: attribute \"Size\" is ignored: \"3\"", "Font/Glyph: is ignored: \"Glyph\""}},
        {"<Font KernPairs=\"AV T ABC\" KernData=\"-1 2 40000 7 8\"><Char Code=\"V\"/><Char "
         "Code=\"V\"/></Font>",
         {"Font/Char[V]: attribute \"Code\" is a duplicate: \"V\", this Char is used",
          "Font: attribute \"KernPairs\" is ignored: \"T\"",
          "Font: attribute \"KernPairs\" is more than a pair: \"ABC\", \"AB\" is used",
          "Font: attribute \"KernData\" is out of range: \"40000\", 32767 is used",
          "Font: attribute \"KernData\" is ignored: \"7\"",
          "Font: attribute \"KernData\" is ignored: \"8\""}},
    };
    for (const auto& c : cases)
    {
        bwtest::LogCapture log;
        // Each body is parsed twice, but the count below allows only one set of lines, so a
        // repeated complaint must be suppressed.
        for (int i = 0; i < 2; ++i)
            Parse(Xml(c.body));
        const std::string text = log.Text();
        size_t count = 0;
        // Counting the prefix finds lines that should not be there, while the HasLine checks find
        // those that are missing or worded differently. Both are needed for an exact match.
        for (size_t at = text.find("[font][2]: "); at != std::string::npos;
             at = text.find("[font][2]: ", at + 1))
            ++count;
        EXPECT_EQ(count, c.lines.size()) << text;
        for (const std::string& line : c.lines)
            EXPECT_TRUE(log.HasLine("font", 2, "font.xml: " + line)) << line << "\n" << text;
    }
    // What the lines say is what the font holds.
    const FontSource font = Parse(Xml(cases[1].body));
    // The right edge of 40000 was held to 32767, and with a left edge of 0 that is also the width.
    EXPECT_EQ(32767, font.Glyphs.at(L'A').Width);
    EXPECT_EQ(0, font.Glyphs.at(L'A').Advance);
    EXPECT_EQ(1, font.Metrics.Padding.Left);
}

TEST(FontXmlTest, BlockHasTheDocumentedLayout)
{
    const std::string xml =
        Xml("<Font Padding=\"1 2 3 4\" PixHeight=\"30\" Baseline=\"10\" Space=\"6\" LineGap=\"2\" "
            "SymbolGap=\"1\" KernPairs=\"AV\" KernData=\"-3\">"
            "<Char Code=\"V\" Rect=\"64 32 76 55\" Width=\"11\"/>"
            "<Char Code=\"A\" Rect=\"0 0 12 23\" Width=\"12\"/></Font>");
    // The texture size of 256 by 128 matters only for the texture coordinates checked further
    // down.
    const std::vector<unsigned char> b = bw::graphics::BuildFontBlock(Parse(xml), 256, 128);
    using bw::core::ReadU16LE;
    using bw::core::ReadU32LE;
    // Newline, space, A, V; one pair.
    ASSERT_EQ(48u + 36u * 4u + 4u, b.size());
    EXPECT_EQ(std::vector<unsigned char>({0x46, 0x4E, 0x54, 0x01}),
              std::vector<unsigned char>(b.begin(), b.begin() + 4));
    // Eleven 32-bit fields follow the four leading bytes and fill the header up to byte 48: total
    // size, height 30 - 2 - 4 = 24, space, line gap, symbol gap, baseline 24 - 10 = 14, padding as
    // left, right, top, bottom, and the glyph count. The padding order here differs from the one
    // in the XML.
    const uint32_t header[] = {static_cast<uint32_t>(b.size()), 24, 6, 2, 1, 14, 1, 3, 2, 4, 4};
    for (size_t i = 0; i < 11; ++i)
        EXPECT_EQ(header[i], ReadU32LE(&b[4 + 4 * i])) << "header field at " << 4 + 4 * i;
    // Glyphs are sorted by code, 10, 32, 65, 86, so V is the fourth record although it comes first
    // in the XML.
    const unsigned char* v = &b[48 + 36 * 3];
    EXPECT_EQ(L'V', ReadU16LE(v));
    EXPECT_EQ(11, ReadU16LE(v + 2));
    EXPECT_EQ(64, ReadU16LE(v + 4));
    EXPECT_EQ(32, ReadU16LE(v + 6));
    EXPECT_EQ(12, ReadU16LE(v + 8));
    EXPECT_EQ(24, ReadU16LE(v + 10));
    // The coordinates are the rectangle over the texture size: 64/256 and 32/128 for the top left,
    // then (64 + 12)/256 and (32 + 24)/128 for the bottom right.
    const float uv[] = {0.25f, 0.25f, 76.0f / 256, 56.0f / 128};
    for (size_t i = 0; i < 4; ++i)
    {
        // The float is stored as its bit pattern in little-endian order, so it is read as an
        // integer and copied over.
        const uint32_t bits = ReadU32LE(v + 12 + 4 * i);
        float value;
        std::memcpy(&value, &bits, 4);
        EXPECT_FLOAT_EQ(uv[i], value);
    }
    // The pair belongs to the second letter of "AV", so V has a pair count of 1. The next field is
    // a byte offset from the start of the block, 48 + 144 = 192, where the pairs begin.
    EXPECT_EQ(1u, ReadU32LE(v + 28));
    EXPECT_EQ(48u + 36u * 4u, ReadU32LE(v + 32));
    // A pair is four bytes, the preceding code and then the amount. The -3 appears as 0xFFFD
    // because it is read here as unsigned.
    EXPECT_EQ(L'A', ReadU16LE(&b[48 + 36 * 4]));
    EXPECT_EQ(0xFFFD, ReadU16LE(&b[48 + 36 * 4 + 2]));
    // The newline and space glyphs come first in code order.
    EXPECT_EQ(10, ReadU16LE(&b[48]));
    EXPECT_EQ(32, ReadU16LE(&b[48 + 36]));
    EXPECT_EQ(6, ReadU16LE(&b[48 + 36 + 2]));
}

TEST(FontXmlTest, SpaceAndNewlineAreGenerated)
{
    // The XML supplies its own glyphs for both codes, and these must lose to the generated ones.
    // The newline is written as a character reference because an XML parser may turn a literal one
    // inside an attribute into a space.
    const FontData data = Build(Xml("<Font Space=\"7\"><Char Code=\" \" Rect=\"5 5 20 20\" Width=\"30\"/>"
                                    "<Char Code=\"&#10;\" Rect=\"5 5 20 20\" Width=\"30\"/></Font>"));
    for (uint16_t code : {uint16_t(32), uint16_t(10)})
    {
        const FontGlyph* glyph = data.FindGlyph(code);
        ASSERT_NE(nullptr, glyph);
        // The space takes its advance from the font's Space attribute, 7, and not from the Char's
        // 30. The newline takes none.
        EXPECT_EQ(code == 32 ? 7 : 0, glyph->Advance);
        EXPECT_EQ(0, glyph->X);
        EXPECT_EQ(0, glyph->Width);
        EXPECT_EQ(0, glyph->Height);
        EXPECT_EQ(0.0f, glyph->U2);
        EXPECT_EQ(0u, glyph->PairCount);
    }
}

TEST(FontXmlTest, KerningEntriesAreCountedAsReadAndStoredOncePerPair)
{
    // Runs of spaces separate: "AV" twice (the later wins), "A" too short
    // (its amount consumed), "AX" for a glyph that does not exist, "TA"
    // without an amount.
    const FontSource source = Parse(Xml("<Font KernPairs=\"  AV A  AX AV   TA\" KernData=\"-1 -9 -5 -3\">"
                                        "<Char Code=\"A\"/><Char Code=\"V\"/><Char Code=\"T\"/></Font>"));
    // Pairs and amounts are matched by position: AV -1, A -9, AX -5, AV -3, and TA with nothing.
    // Only the lone A is dropped, which leaves four entries.
    ASSERT_EQ(4u, source.Kerning.size());
    const std::vector<unsigned char> block = bw::graphics::BuildFontBlock(source, 64, 64);
    // Newline, space, A, T, V; room for all four entries, two stored.
    ASSERT_EQ(48u + 36u * 5 + 4u * 4, block.size());
    // Space is set aside for every entry before duplicates and pairs without a glyph are dropped.
    // The two places left over, 2 * 4 bytes at the end, must be zero.
    EXPECT_EQ(std::vector<unsigned char>(8, 0), std::vector<unsigned char>(block.end() - 8, block.end()));
    FontData data;
    ASSERT_TRUE(data.Read(block.data(), block.size()));
    EXPECT_EQ(-3, data.GetKerning(*data.FindGlyph(L'V'), L'A'));
    EXPECT_EQ(0, data.GetKerning(*data.FindGlyph(L'A'), L'T'));
    EXPECT_EQ(0, data.GetKerning(*data.FindGlyph(L'V'), L'T'));
    const FontGlyph* a = data.FindGlyph(L'A');
    // A pair whose amount is missing is still stored, with 0, so the kerning value alone could not
    // tell it from an absent one. That is why the count and the stored code are checked.
    ASSERT_EQ(1u, a->PairCount);
    EXPECT_EQ(0, data.GetKerning(*a, L'T')); // "TA": T before A, amount missing
    EXPECT_EQ(L'T', data.GetPairs()[a->FirstPair].Previous);
}

TEST(FontXmlTest, KerningIsFoundAfterEachPreviousOfTheGlyphsPairsAndNoOther)
{
    const FontData data = Build(Xml("<Font KernPairs=\"CA FA HA\" KernData=\"-1 -2 -3\"><Char Code=\"A\"/>"
                                    "<Char Code=\"C\"/><Char Code=\"F\"/><Char Code=\"H\"/></Font>"));
    const FontGlyph& a = *data.FindGlyph(L'A');
    // The codes stand before, between and after the stored C, F and H, so a search that settles
    // for the nearest entry would be caught. Code 0 must find nothing either.
    const struct
    {
        wchar_t previous;
        int amount;
    } cases[] = {{L'B', 0}, {L'C', -1}, {L'D', 0}, {L'F', -2}, {L'G', 0}, {L'H', -3}, {L'I', 0}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.amount, data.GetKerning(a, static_cast<uint16_t>(c.previous))) << char(c.previous);
}

TEST(FontXmlTest, MalformedXmlIsRefused)
{
    bwtest::LogCapture log;
    FontSource source;
    // The Char tag is never closed, so the closing Font tag begins inside it.
    const std::string xml = Xml("<Font><Char Code=\"A\"</Font>");
    EXPECT_FALSE(bw::graphics::ParseFontXml(xml.data(), xml.size(), source, "fonts/bad.xml"));
    EXPECT_NE(std::string::npos, log.Text().find("parse error in \"fonts/bad.xml\""));
}

TEST(FontXmlTest, LongAttributeValuesAreRead)
{
    // Far beyond any attribute buffer: 20000 pairs of "AV" with amounts.
    std::string pairs, amounts;
    // Each list grows to 60000 characters before its last entry. That entry is the only one for
    // its pair, so a value cut short anywhere would lose the -4 expected below.
    for (int i = 0; i < 20000; ++i)
    {
        pairs += "AV ";
        amounts += "-2 ";
    }
    pairs += "VA";
    amounts += "-4";
    const FontData data = Build(Xml("<Font KernPairs=\"" + pairs + "\" KernData=\"" + amounts +
                                    "\"><Char Code=\"A\"/><Char Code=\"V\"/></Font>"));
    EXPECT_EQ(-2, data.GetKerning(*data.FindGlyph(L'V'), L'A'));
    EXPECT_EQ(-4, data.GetKerning(*data.FindGlyph(L'A'), L'V'));
}

// A two-glyph block with a pair on each, to be broken.
std::vector<unsigned char> GoodBlock()
{
    // Each pair sits on its second letter: A holds "after B, -2" at byte 192, and B holds "after
    // A, -1" at byte 196. With four glyphs the block is 48 + 144 + 8 = 200 bytes long.
    return bw::graphics::BuildFontBlock(Parse(Xml("<Font KernPairs=\"AB BA\" KernData=\"-1 -2\">"
                                                  "<Char Code=\"A\"/><Char Code=\"B\"/></Font>")),
                                        64, 64);
}

TEST(FontDataTest, BlocksThatDoNotHoldTogetherAreRefused)
{
    // Glyphs: newline (48), space (84), A (120), B (156); pairs from 192.
    typedef std::function<void(std::vector<unsigned char>&)> Damage;
    // Makes a damage function that overwrites one 32-bit field. The inner lambda captures by value
    // because it outlives the call that creates it.
    auto put = [](size_t at, uint32_t value)
    { return [at, value](std::vector<unsigned char>& b) { bw::core::WriteU32LE(&b[at], value); }; };
    struct Case
    {
        const char* what;
        Damage damage;
    };
    // Byte 44 is the glyph count, and bytes 28 and 32 of a glyph are its pair count and pair
    // offset. The wrapping counts are chosen to look small in 32-bit arithmetic: 0x71C71C72 * 36
    // leaves 8, and 0xC0000000 * 4 leaves 0, so a bounds check on the wrapped product would let
    // them through. Writing A over the code of B gives two equal codes, so codes must rise
    // strictly.
    const Case cases[] = {
        {"magic", put(0, 0x02544E46)},
        {"size one less than the length",
         [](std::vector<unsigned char>& b) { bw::core::WriteU32LE(&b[4], b.size() - 1); }},
        {"size one more than the length",
         [](std::vector<unsigned char>& b) { bw::core::WriteU32LE(&b[4], b.size() + 1); }},
        {"shorter than a header",
         [](std::vector<unsigned char>& b)
         {
             // The size field is changed along with the length, so the two agree and only the
             // check for a full 48-byte header can refuse the block.
             b.resize(40);
             bw::core::WriteU32LE(&b[4], 40);
         }},
        {"glyph count past the end", put(44, 5)},
        {"glyph count that wraps", put(44, 0x71C71C72)},
        {"pair offset past the end", put(156 + 32, 400)},
        {"pair offset inside the glyphs", put(156 + 32, 100)},
        {"pair count past the end", put(156 + 28, 3)},
        {"pair count that wraps", put(156 + 28, 0xC0000000)},
        {"codes out of order", [](std::vector<unsigned char>& b) { bw::core::WriteU16LE(&b[156], 'A'); }},
        {"pairs out of order",
         [](std::vector<unsigned char>& b)
         {
             // B now claims both pairs from 192 on. Their preceding codes are B and then A, which
             // is descending within one run.
             bw::core::WriteU32LE(&b[156 + 28], 2);
             bw::core::WriteU32LE(&b[156 + 32], 192);
         }},
        {"two glyphs sharing one run", put(156 + 32, 192)},
        {"runs in the reverse order of their glyphs",
         [](std::vector<unsigned char>& b)
         {
             // Both offsets stay within the pair area, so only the rule that runs follow the order
             // of their glyphs is broken.
             bw::core::WriteU32LE(&b[120 + 32], 196);
             bw::core::WriteU32LE(&b[156 + 32], 192);
         }},
        {"a gap before the first run",
         [](std::vector<unsigned char>& b)
         {
             // A gives up its pair while B keeps the one at 196, so bytes 192 to 195 belong to no
             // glyph.
             bw::core::WriteU32LE(&b[120 + 28], 0);
             bw::core::WriteU32LE(&b[156 + 32], 196);
         }},
    };
    for (const Case& c : cases)
    {
        std::vector<unsigned char> block = GoodBlock();
        // The offsets in the table hold only for this exact layout, so a change in block size
        // stops the test here.
        ASSERT_EQ(200u, block.size());
        FontData data;
        // The same object first reads the intact block. The refused Read afterwards must also
        // clear what it held, so no glyph of the earlier font can still be found.
        ASSERT_TRUE(data.Read(block.data(), block.size()));
        c.damage(block);
        EXPECT_FALSE(data.Read(block.data(), block.size())) << c.what;
        EXPECT_TRUE(data.GetGlyphs().empty()) << c.what;
        EXPECT_EQ(nullptr, data.FindGlyph('A')) << c.what;
    }
}

TEST(FontDataTest, FindGlyphSearchesUnsignedCodes)
{
    // U+00FF and U+0100 stand on either side of the table of low codes.
    const FontData data = Build(Xml("<Font><Char Code=\"\xEF\xBF\xBD\"/><Char Code=\"z\"/>"
                                    "<Char Code=\"\xC3\xBF\"/><Char Code=\"\xC4\x80\"/></Font>"));
    // The codes lie on both sides of 0x8000 and of 0x100. Compared as signed 16-bit values, 0xFFFD
    // would sort before the others and be missed.
    for (uint16_t code : {uint16_t(0xFFFD), uint16_t('z'), uint16_t(0xFF), uint16_t(0x100)})
    {
        const FontGlyph* glyph = data.FindGlyph(code);
        ASSERT_NE(nullptr, glyph) << code;
        EXPECT_EQ(code, glyph->Code);
    }
    // These are direct neighbours of the stored codes and the two ends of the range, where a
    // search that is off by one would give a wrong glyph.
    for (uint16_t code : {uint16_t('y'), uint16_t(0), uint16_t(0xFE), uint16_t(0x101), uint16_t(0xFFFF)})
        EXPECT_EQ(nullptr, data.FindGlyph(code)) << code;
    EXPECT_EQ(nullptr, FontData().FindGlyph('z'));
}

TEST(FontTest, StringWidthSumsAdvancesKerningAndGaps)
{
    FontSpec spec = bwtest::LayoutFontSpec();
    spec.symbolGap = 1;
    TestFont test(spec);
    const CFont& font = test.Font();
    struct Case
    {
        const wchar_t* text;
        int width;
    };
    // With a symbol gap of 1, each character that has a glyph adds its advance and 1, the last one
    // included: "AV" is 12 + 11 - 2 + 2 = 23. "VA" gets no kerning because pairs have a direction.
    // The escape in the fourth row ends before V, which is not a hexadecimal digit.
    const Case cases[] = {
        {L"", 0},
        {L"AV", 12 + 11 - 2 + 2},
        {L"VA", 11 + 12 + 2},
        // A character without a glyph adds nothing but breaks the pair.
        {L"A\x4E00V", 12 + 11 + 2},
        {L"ab", 15 + 15 + 2},
        // One line: a newline adds the symbol gap; a space its advance.
        {L"a\nb", 15 + 1 + 15 + 2},
        {L"a b", 15 + 10 + 15 + 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.width, font.GetStringWidth(c.text)) << "\"" << bw::misc::WideToUtf8(c.text) << "\"";
    // A font without a table measures everything as 0.
    EXPECT_EQ(0, CFont().GetStringWidth(L"ab"));
}

TEST(FontTest, DefaultFontAndMetricsCopiedFromTheTable)
{
    // A font that was never given a table must still answer each getter: no data or texture, an
    // empty name, opaque white and zero padding.
    const CFont blank;
    EXPECT_EQ(nullptr, blank.GetData());
    EXPECT_TRUE(blank.GetName().empty());
    EXPECT_EQ(bw::graphics::Color(255, 255, 255, 255), blank.GetColor());
    EXPECT_EQ(nullptr, blank.GetTexture());
    EXPECT_EQ(0, blank.GetPadding().Top);
    TestFont test(bwtest::LayoutFontSpec());
    const CFont& font = test.Font();
    // The layout values can be read from the font itself, so they must match the table it was made
    // from.
    EXPECT_EQ(20, font.PixHeight);
    EXPECT_EQ(10, font.SpaceWidth);
    EXPECT_EQ(5, font.LineSpacing);
    EXPECT_EQ(14, font.GetBaseline());
    EXPECT_EQ(2, font.GetPadding().Top);
    EXPECT_EQ(2, font.GetPadding().Bottom);
}
} // namespace
