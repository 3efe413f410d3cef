#include "graphics/textrender.h"

#include "core/textconvert.h"
#include "tests/core/logcapture.h"
#include "tests/graphics/fontfixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{
using bw::graphics::CTextRender;
using bw::misc::Rect;
using bw::misc::Vector;
using namespace bw::graphics;

// The layout font: letters 15 wide, space 10, A 12, V 11 with AV -2; lines
// 25 apart, cells 24 high, PixHeight 20.
class TextLayoutTest : public ::testing::Test
{
protected:
    // Where character index lands (x, y of the box's corner plus the pen).
    Vector<int> Pos(const std::wstring& text, unsigned flags, const Rect<int>& box, unsigned index)
    {
        Rect<int> out;
        EXPECT_TRUE(m_Render.CalcCharPos(&m_Test.Font(), text.c_str(), &box, flags, 0, index, &out))
            << bw::misc::WideToUtf8(text) << " index " << index;
        return Vector<int>(out.X, out.Y);
    }
    Vector<int> Size(const std::wstring& text, unsigned flags, const Rect<int>& box)
    {
        Vector<int> size(-1, -1);
        EXPECT_TRUE(m_Render.CalcTextSize(&m_Test.Font(), text.c_str(), &box, flags, 0, &size));
        return size;
    }
    struct Hit
    {
        int index;
        bool left, upper;
    };
    Hit HitAt(const std::wstring& text, int x, int y, bool exact, unsigned flags = 0)
    {
        const Rect<int> box(300, 200, 400, 300);
        const Vector<int> point(x, y);
        Hit hit = {-2, false, false};
        EXPECT_TRUE(m_Render.HitTest(&m_Test.Font(), text.c_str(), &box, flags, 0, &point, exact, &hit.index,
                                     &hit.left, &hit.upper));
        return hit;
    }

    bwtest::LogCapture m_Log;
    bwtest::TestFont m_Test{bwtest::LayoutFontSpec()};
    CTextRender m_Render;
};

TEST_F(TextLayoutTest, FlagsAreValidatedBeforeAnything)
{
    struct Case
    {
        unsigned flags;
        const char* warning; // null: accepted
    };
    const Case cases[] = {
        {0, nullptr},
        {0x0060, "Invalid horizontal text alignment"},
        {TextAlignJustify | TextAlignRight, "Invalid horizontal text alignment"},
        {0x0300, "Invalid vertical text alignment"},
        {0x000C, "Invalid text wrapping flags"},
        {TextFlagWordWrap | TextFlagNoWrap, "Invalid text wrapping flags"},
        // Measuring clears the alignment first, but not the wrapping check.
        {TextFlagMeasure | 0x0060 | 0x0300, nullptr},
        {TextFlagMeasure | TextFlagWordWrap, nullptr},
        {TextFlagMeasure | TextFlagWordWrap | TextFlagReserved4, "Invalid text wrapping flags"},
    };
    const Rect<int> box(0, 0, 100, 100);
    for (const Case& c : cases)
    {
        const size_t before = c.warning ? m_Log.CountLines("graphics", 2, c.warning) : 0;
        Rect<int> out;
        const bool accepted = m_Render.CalcCharPos(&m_Test.Font(), L"a", &box, c.flags, 0, 0, &out);
        EXPECT_EQ(c.warning == nullptr, accepted) << std::hex << c.flags;
        if (c.warning)
        {
            EXPECT_EQ(before + 1, m_Log.CountLines("graphics", 2, c.warning)) << std::hex << c.flags;
        }
    }
    Rect<int> out;
    Vector<int> size;
    EXPECT_FALSE(m_Render.CalcCharPos(&m_Test.Font(), nullptr, &box, 0, 0, 0, &out));
    EXPECT_FALSE(m_Render.CalcTextSize(&m_Test.Font(), nullptr, &box, 0, 0, &size));
    // The second refusal, the same line again, is folded into the log's count.
    EXPECT_EQ(1u, m_Log.CountLines("graphics", 3, "CTextRender::RenderText - invalid string pointer"));
    EXPECT_TRUE(m_Log.HasLine("graphics", 3, "... repeated 1 time"));
}

TEST_F(TextLayoutTest, GlyphsFollowAdvancesAndKerning)
{
    const Rect<int> box(100, 50, 200, 100);
    Rect<int> out;
    ASSERT_TRUE(m_Render.CalcCharPos(&m_Test.Font(), L"AVa", &box, 0, 0, 0, &out));
    EXPECT_EQ(Rect<int>(100, 50, 12, 20), out);
    EXPECT_EQ(Vector<int>(110, 50), Pos(L"AVa", 0, box, 1));
    EXPECT_EQ(Vector<int>(121, 50), Pos(L"AVa", 0, box, 2));
    // A negative box keeps the same offsets.
    EXPECT_EQ(Vector<int>(-90, -30), Pos(L"AVa", 0, Rect<int>(-100, -30, 200, 100), 1));
}

TEST_F(TextLayoutTest, LinesAlignInTheBox)
{
    struct Case
    {
        unsigned flags;
        Vector<int> first; // of "ab", 30 wide, one line of 25
    };
    const Case cases[] = {
        {0, {10, 20}},
        {TextAlignLeft | TextAlignTop, {10, 20}},
        {TextAlignCenterH, {10 + 85, 20}},
        {TextAlignRight, {10 + 170, 20}},
        {TextAlignJustify, {10, 20}},
        {TextAlignCenterV, {10, 20 + 37}},
        {TextAlignBottom, {10, 20 + 75}},
        {TextAlignRight | TextAlignBottom, {180, 95}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.first, Pos(L"ab", c.flags, Rect<int>(10, 20, 200, 100), 0)) << std::hex << c.flags;
    // A text wider or higher than the box starts at its corner.
    EXPECT_EQ(Vector<int>(10, 20),
              Pos(L"ab", TextAlignRight | TextAlignBottom, Rect<int>(10, 20, 20, 10), 0));
    // A text ending in a newline is centred as one line taller.
    EXPECT_EQ(Vector<int>(10, 20 + 25), Pos(L"ab\n", TextAlignCenterV, Rect<int>(10, 20, 200, 100), 0));
    EXPECT_EQ(Vector<int>(10, 20 + 25), Pos(L"ab\ncd", TextAlignCenterV, Rect<int>(10, 20, 200, 100), 0));
    EXPECT_EQ(Vector<int>(10, 20 + 50 + 25), Pos(L"ab\ncd", TextAlignBottom, Rect<int>(10, 20, 200, 100), 3));
}

TEST_F(TextLayoutTest, WordWrapBreaksAtTheLastSpaceBeforeTheWidth)
{
    const Rect<int> box(0, 0, 100, 200);
    const unsigned wrap = TextFlagWordWrap;
    // Two words of 60: the first line holds the first word and the space.
    EXPECT_EQ(Vector<int>(60, 0), Pos(L"abcd efgh", wrap, box, 4));
    EXPECT_EQ(Vector<int>(0, 25), Pos(L"abcd efgh", wrap, box, 5));
    EXPECT_EQ(Vector<int>(45, 25), Pos(L"abcd efgh", wrap, box, 8));
    // Centred by the width without the space.
    EXPECT_EQ(Vector<int>(20, 0), Pos(L"abcd efgh", wrap | TextAlignCenterH, box, 0));
    EXPECT_EQ(Vector<int>(20, 25), Pos(L"abcd efgh", wrap | TextAlignCenterH, box, 5));
    // One word wider than the box keeps the character that reached the
    // width; a line exactly as wide as the box breaks too.
    EXPECT_EQ(Vector<int>(90, 0), Pos(L"abcdefgh", wrap, box, 6));
    EXPECT_EQ(Vector<int>(0, 25), Pos(L"abcdefgh", wrap, box, 7));
    EXPECT_EQ(Vector<int>(0, 25), Pos(L"abcdefgh", wrap, Rect<int>(0, 0, 105, 200), 7));
    EXPECT_EQ(Vector<int>(105, 0), Pos(L"abcdefgh", wrap, Rect<int>(0, 0, 106, 200), 7));
    // Without the flag nothing wraps; a newline always breaks.
    EXPECT_EQ(Vector<int>(70, 0), Pos(L"abcd efgh", 0, box, 5));
    EXPECT_EQ(Vector<int>(0, 25), Pos(L"ab\ncd", 0, box, 3));
}

TEST_F(TextLayoutTest, JustifiedLinesStretchTheirSpaces)
{
    const Rect<int> box(0, 0, 200, 100);
    // 110 wide, three words: each space gets (200 - 110) / 2.
    EXPECT_EQ(Vector<int>(85, 0), Pos(L"ab cd ef", TextAlignJustify, box, 3));
    EXPECT_EQ(Vector<int>(170, 0), Pos(L"ab cd ef", TextAlignJustify, box, 6));
    EXPECT_EQ(Vector<int>(185, 0), Pos(L"ab cd ef", TextAlignJustify, box, 7));
    // One inner space: not stretched.
    EXPECT_EQ(Vector<int>(40, 0), Pos(L"ab cd", TextAlignJustify, box, 3));
    // Wider than the box: no gap.
    EXPECT_EQ(Vector<int>(40, 0), Pos(L"ab cd ef", TextAlignJustify, Rect<int>(0, 0, 50, 100), 3));
    // A trailing space counts as a word gap too: (200 - 120) / 3.
    EXPECT_EQ(Vector<int>(66, 0), Pos(L"ab cd ef ", TextAlignJustify, box, 3));
    EXPECT_EQ(Vector<int>(132, 0), Pos(L"ab cd ef ", TextAlignJustify, box, 6));
    // Each line of a wrapped text is justified on its own.
    const Rect<int> narrow(0, 0, 120, 100);
    // "ab c de " is 95 wide with its three spaces: each gets (120 - 95) / 2.
    EXPECT_EQ(Vector<int>(89, 0), Pos(L"ab c de fgh", TextAlignJustify | TextFlagWordWrap, narrow, 5));
    EXPECT_EQ(Vector<int>(15, 25), Pos(L"ab c de fgh", TextAlignJustify | TextFlagWordWrap, narrow, 9));
}

TEST_F(TextLayoutTest, CharPosOfEmptyTextsEndsAndMissingGlyphs)
{
    const Rect<int> box(7, 9, 100, 100);
    Rect<int> out(1, 1, 1, 1);
    EXPECT_TRUE(m_Render.CalcCharPos(&m_Test.Font(), L"", &box, 0, 0, 0, &out));
    EXPECT_EQ(Rect<int>(7, 9, 0, 0), out);
    EXPECT_FALSE(m_Render.CalcCharPos(&m_Test.Font(), L"ab", &box, 0, 0, 2, &out));
    EXPECT_TRUE(m_Render.CalcCharPos(&m_Test.Font(), L"abcd", &box, 0, 2, 1, &out));
    EXPECT_FALSE(m_Render.CalcCharPos(&m_Test.Font(), L"abcd", &box, 0, 2, 2, &out));
    // No glyph: the next placed character, or the last before it.
    EXPECT_EQ(Vector<int>(7 + 15, 9), Pos(L"a\x4E00"
                                          L"b",
                                          0, box, 1));
    EXPECT_EQ(Vector<int>(7 + 15, 9), Pos(L"ab\x4E00", 0, box, 2));
    // A newline is placed where the line ends, with no width.
    ASSERT_TRUE(m_Render.CalcCharPos(&m_Test.Font(), L"a\nb", &box, 0, 0, 1, &out));
    EXPECT_EQ(Rect<int>(7 + 15, 9, 0, 20), out);
}

TEST_F(TextLayoutTest, TextSizeIsTheUnwrappedTextAtTheTopLeft)
{
    const Rect<int> box(50, 50, 100, 100);
    EXPECT_EQ(Vector<int>(0, 0), Size(L"", 0, box));
    EXPECT_EQ(Vector<int>(30, 24), Size(L"ab", 0, box));
    EXPECT_EQ(Vector<int>(60, 25 + 24), Size(L"ab\nabcd", 0, box));
    EXPECT_EQ(Vector<int>(130, 24), Size(L"abcd efgh", TextAlignCenterH | TextFlagWordWrap, box));
    EXPECT_EQ(Vector<int>(130, 24), Size(L"abcd efgh", TextAlignBottom | TextAlignJustify, box));
}

TEST_F(TextLayoutTest, HitTestFindsTheCharacterUnderThePoint)
{
    struct Case
    {
        const wchar_t* text;
        int x, y;
        bool exact;
        Hit hit;
    };
    const Case cases[] = {
        {L"abc", 20, 10, true, {1, true, true}},
        {L"abc", 29, 20, true, {1, false, false}},
        {L"abc", 15, 24, true, {0, false, false}}, // edges belong to the first cell
        {L"abc", 100, 10, true, {-1, false, false}},
        {L"abc", 20, 30, true, {-1, false, false}},
        // Not exact: the nearest centre on the line that holds the point.
        {L"abc", 100, 10, false, {2, false, true}},
        {L"abc", 20, 30, false, {-1, false, false}},
        {L"ab\ncd", 100, 40, false, {4, false, false}},
        {L"ab\ncd", -5, 40, false, {3, true, false}},
        // Only the line that holds the point counts, whichever line it is.
        {L"ab\ncd\nef", 17, 55, true, {7, true, true}},
        {L"ab\ncd\nef", 300, 30, false, {5, false, true}},
        {L"ab\ncd\nef", 17, 80, false, {-1, false, false}},
    };
    for (const Case& c : cases)
    {
        const Hit hit = HitAt(c.text, c.x, c.y, c.exact);
        SCOPED_TRACE(bw::misc::WideToUtf8(c.text) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(c.hit.index, hit.index);
        if (c.hit.index >= 0)
        {
            EXPECT_EQ(c.hit.left, hit.left);
            EXPECT_EQ(c.hit.upper, hit.upper);
        }
    }
    // Alignment moves the cells the hits are tested against.
    EXPECT_EQ(0, HitAt(L"ab", 400 - 30 + 2, 5, true, TextAlignRight).index);
}

TEST_F(TextLayoutTest, BoxesBeyondAnyScreenAndCountsBeyondTheTextStayInRange)
{
    // A box is held within the pen's range of 2^24 either way.
    EXPECT_EQ(Vector<int>(0, 0), Pos(L"ab", TextAlignRight, Rect<int>(0, 0, INT32_MIN, 10), 0));
    EXPECT_EQ(Vector<int>((1 << 24) - 30, 0), Pos(L"ab", TextAlignRight, Rect<int>(0, 0, INT32_MAX, 10), 0));
    EXPECT_EQ(Vector<int>(-(1 << 24), (1 << 24) + (1 << 24) - 25),
              Pos(L"ab", TextAlignBottom, Rect<int>(INT32_MIN, INT32_MAX, 10, INT32_MAX), 0));
    // A count beyond the text stops at its end.
    Vector<int> size;
    const Rect<int> box(0, 0, 100, 100);
    ASSERT_TRUE(m_Render.CalcTextSize(&m_Test.Font(), L"ab", &box, 0, 0xFFFFFFFFu, &size));
    EXPECT_EQ(Vector<int>(30, 24), size);
    ASSERT_TRUE(m_Render.CalcTextSize(&m_Test.Font(), L"ab", &box, 0, 1, &size));
    EXPECT_EQ(Vector<int>(15, 24), size);
}

TEST_F(TextLayoutTest, TextLongerThanAnyBufferLaysOut)
{
    // 40,000 words "abcd ": 20 characters a line in a box 300 wide.
    std::wstring text;
    for (int i = 0; i < 40000; ++i)
        text += L"abcd ";
    const Rect<int> box(0, 0, 300, 100);
    EXPECT_EQ(Vector<int>(270, 9999 * 25), Pos(text, TextFlagWordWrap, box, 199999));
    EXPECT_EQ(Vector<int>(40000 * 70, 24), Size(text, 0, box));
    EXPECT_EQ(400 * 5 + 3, HitAt(text, 400 * 70 + 50, 5, true).index);
    EXPECT_EQ(39999 * 5 + 3, HitAt(text, 39999 * 70 + 50, 5, true).index);
}
} // namespace

TEST(TextLayoutLimitsTest, FontNumbersBeyondAnyScreenSaturateThePen)
{
    bwtest::FontSpec spec = bwtest::LayoutFontSpec();
    spec.symbolGap = INT32_MAX;
    spec.lineGap = INT32_MAX;
    bwtest::TestFont test(spec);
    CTextRender render;
    const Rect<int> box(0, 0, 100, 100);
    Vector<int> size;
    ASSERT_TRUE(render.CalcTextSize(&test.Font(), L"ab\nab", &box, 0, 0, &size));
    EXPECT_EQ(Vector<int>(1 << 24, (1 << 24) + 24), size);
    Rect<int> out;
    ASSERT_TRUE(render.CalcCharPos(&test.Font(), L"ab\nab", &box, 0, 0, 4, &out));
    EXPECT_EQ(Vector<int>(1 << 24, 1 << 24), Vector<int>(out.X, out.Y));
    EXPECT_EQ(INT32_MAX, test.Font().GetStringWidth(L"abab"));
}
