// Text drawn into real frames on a hidden window and read back.
#include "graphics/textrender.h"

#include "backends/d3d9/d3d9seam.h"
#include "graphics/renderstatestack.h"
#include "tests/core/logcapture.h"
#include "tests/graphics/fontfixture.h"
#include "tests/graphics/rendertestsupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
using namespace bw::graphics;
using bw::misc::Rect;
using bwtest::Frame;

const uint32_t kBlack = 0xFF000000;
const Color kNone(0, 0, 0, 0);
const Color kWhite(255, 255, 255, 255);
// Glyph cells are opaque over rows [GlyphTop, GlyphBottom) and all but the
// last column, so that glyphs show as blocks with a dark column between
// them and the underline and strikethrough rows below them stay clear.
const int GlyphTop = 2, GlyphBottom = 16;

// The layout font (letters 15 wide, lines 25 apart, cells 24 high, Baseline
// 14: underline at 22 below the line top, strikethrough at 18) on a 512 x 32
// picture of its cells.
class TextRenderTest : public bwtest::RendererTest
{
protected:
    void SetUp() override
    {
        Open(256, 128, 256, 128);
        const bwtest::FontSpec spec = bwtest::LayoutFontSpec();
        std::vector<uint32_t> pixels(512 * 32, 0);
        for (size_t i = 0; i < spec.glyphs.size(); ++i)
            for (int y = GlyphTop; y < GlyphBottom; ++y)
                for (int x = 0; x < spec.glyphs[i].advance - 1; ++x)
                    pixels[y * 512 + i * 16 + x] = 0xFFFFFFFF;
        m_Font.reset(new bwtest::TestFont(spec, 512, 32));
        m_Font->Font().SetTexture(MakeTexture(512, 32, pixels));
        ASSERT_TRUE(m_Renderer->BeginScene());
    }

    bool Draw(const std::wstring& text, const Rect<int>& box, unsigned flags, const Color& colour,
              const Color& back = kNone, int selStart = -1, int selEnd = -1, const Color& selected = kNone,
              const Color& selection = kNone)
    {
        return m_Renderer->RenderText(&m_Font->Font(), text, box, flags, 0, colour, back, selected, selection,
                                      selStart, selEnd);
    }
    // A glyph block of the line whose top is y, starting at x.
    static bool IsGlyph(const Frame& frame, int x, int y, uint32_t colour)
    {
        return frame.Count(colour, x, y + GlyphTop, 14, GlyphBottom - GlyphTop) ==
                   14u * (GlyphBottom - GlyphTop) &&
               frame.At(x + 14, y + GlyphTop) != colour && frame.At(x, y + GlyphTop - 1) != colour;
    }

    bwtest::LogCapture m_Log;
    std::unique_ptr<bwtest::TestFont> m_Font;
};

TEST_F(TextRenderTest, ALineOfTextLandsAtItsPlaceInItsColour)
{
    // Text colour x state colour x font colour, per channel / 255.
    m_Font->Font().SetColor(Color(255, 128, 255, 255));
    m_Renderer->PushState();
    m_Renderer->SetColor(Color(255, 255, 128, 255));
    EXPECT_TRUE(Draw(L"ab", Rect<int>(10, 20, 200, 100), 0, Color(200, 100, 255, 255)));
    m_Renderer->PopState();
    const Frame frame = Present();
    const uint32_t colour = 0xFFC83280; // (200, 100 * 128 / 255, 255 * 128 / 255)
    EXPECT_TRUE(IsGlyph(frame, 10, 20, colour));
    EXPECT_TRUE(IsGlyph(frame, 25, 20, colour));
    EXPECT_EQ(14u * 2 * (GlyphBottom - GlyphTop), frame.Count(colour, 0, 0, 256, 128));
    EXPECT_EQ(kBlack, frame.At(24, 25));
}

TEST_F(TextRenderTest, CellsStartThePaddingLeftOfThePen)
{
    // Cells 3 pixels wider on the left, lit only in the pen's column.
    bwtest::FontSpec spec = bwtest::LayoutFontSpec();
    spec.padLeft = 3;
    std::vector<uint32_t> pixels(512 * 32, 0);
    for (size_t i = 0; i < spec.glyphs.size(); ++i)
        for (int y = 0; y < 24; ++y)
            pixels[y * 512 + i * 16 + 3] = 0xFFFFFFFF;
    bwtest::TestFont font(spec, 512, 32);
    font.Font().SetTexture(MakeTexture(512, 32, pixels));
    EXPECT_TRUE(m_Renderer->RenderText(&font.Font(), L"ab", Rect<int>(40, 30, 100, 100), 0, 0, kWhite, kNone,
                                       kNone, kNone, -1, -1));
    const Frame frame = Present();
    EXPECT_EQ(24u, frame.Count(0xFFFFFFFF, 40, 30, 1, 24));
    EXPECT_EQ(24u, frame.Count(0xFFFFFFFF, 55, 30, 1, 24));
    EXPECT_EQ(48u, frame.Count(0xFFFFFFFF, 0, 0, 256, 128));
}

TEST_F(TextRenderTest, WrappedAlignedAndJustifiedLinesInTheirBox)
{
    const Color white = kWhite;
    // Two words of 60 in a box 100 wide: one a line, each centred.
    EXPECT_TRUE(Draw(L"abcd efgh", Rect<int>(0, 0, 100, 60), TextFlagWordWrap | TextAlignCenterH, white));
    // Right and bottom of a box 256 wide and 128 high.
    EXPECT_TRUE(Draw(L"ab", Rect<int>(0, 0, 256, 128), TextAlignRight | TextAlignBottom, white));
    // Justified: the spaces of "ab cd ef" (110 wide) grow to 45 in 200.
    EXPECT_TRUE(Draw(L"ab cd ef", Rect<int>(0, 50, 200, 25), TextAlignJustify, white));
    const Frame frame = Present();
    const uint32_t w = 0xFFFFFFFF;
    for (int x : {20, 35, 50, 65})
    {
        EXPECT_TRUE(IsGlyph(frame, x, 0, w)) << x;
        EXPECT_TRUE(IsGlyph(frame, x, 25, w)) << x;
    }
    EXPECT_TRUE(IsGlyph(frame, 256 - 30, 128 - 25, w));
    EXPECT_TRUE(IsGlyph(frame, 256 - 15, 128 - 25, w));
    for (int x : {0, 15, 85, 100, 170, 185})
        EXPECT_TRUE(IsGlyph(frame, x, 50, w)) << x;
    EXPECT_EQ(0u, frame.Count(w, 30, 50 + GlyphTop, 55, 14));
}

TEST_F(TextRenderTest, SelectionBackgroundAndLinesLieUnderTheirGlyphs)
{
    const Color blue(0, 0, 255, 255), yellow(255, 255, 0, 255), grey(60, 60, 60, 255), red(255, 0, 0, 255);
    // Line 1: "ab", line 2: "cd", selected from b to c.
    EXPECT_TRUE(Draw(L"ab\ncd", Rect<int>(30, 10, 200, 100), 0, red, grey, 1, 3, yellow, blue));
    EXPECT_TRUE(
        Draw(L"ab\ncd", Rect<int>(100, 60, 200, 100), TextFlagUnderline | TextFlagStrikethrough, red));
    const Frame frame = Present();
    EXPECT_TRUE(IsGlyph(frame, 30, 10, 0xFFFF0000));
    EXPECT_TRUE(IsGlyph(frame, 45, 10, 0xFFFFFF00));
    EXPECT_TRUE(IsGlyph(frame, 30, 35, 0xFFFFFF00));
    EXPECT_TRUE(IsGlyph(frame, 45, 35, 0xFFFF0000));
    // Selection from b to the newline on line 1 (advance 0), c on line 2,
    // over the whole cell height; the line background elsewhere.
    EXPECT_EQ(0xFF0000FFu, frame.At(59, 11));
    EXPECT_EQ(0xFF0000FFu, frame.At(45, 33));
    EXPECT_EQ(0xFF3C3C3Cu, frame.At(44, 11));
    EXPECT_EQ(0xFF0000FFu, frame.At(44, 36));
    EXPECT_EQ(0xFF3C3C3Cu, frame.At(59, 36));
    EXPECT_EQ(kBlack, frame.At(60, 11));
    EXPECT_EQ(kBlack, frame.At(29, 11));
    // Underline at top + Baseline + 8 and strikethrough at top + Baseline +
    // Baseline / 3, each as long as its line (30), in the text colour.
    for (int top : {60, 85})
    {
        for (int row : {top + 22, top + 18})
        {
            const unsigned lit = frame.Count(0xFFFF0000, 0, row - 1, 256, 3);
            EXPECT_GE(lit, 29u) << row;
            EXPECT_LE(lit, 31u) << row;
            EXPECT_EQ(0u, frame.Count(0xFFFF0000, 132, row - 1, 124, 3)) << row;
        }
    }
}

TEST_F(TextRenderTest, ABoxLeftOfTheScreenKeepsEveryOffset)
{
    const Color grey(60, 60, 60, 255), red(255, 0, 0, 255);
    EXPECT_TRUE(Draw(L"abc", Rect<int>(-10, 10, 200, 100), TextFlagUnderline, red, grey));
    const Frame frame = Present();
    EXPECT_TRUE(IsGlyph(frame, 5, 10, 0xFFFF0000));
    EXPECT_TRUE(IsGlyph(frame, 20, 10, 0xFFFF0000));
    // Background and underline end with the text at -10 + 45.
    EXPECT_EQ(0xFF3C3C3Cu, frame.At(34, 30));
    EXPECT_EQ(kBlack, frame.At(35, 30));
    const unsigned lit = frame.Count(0xFFFF0000, 0, 10 + 21, 256, 3);
    EXPECT_GE(lit, 34u);
    EXPECT_LE(lit, 36u);
}

TEST_F(TextRenderTest, GlyphsUnderAMoveAndAClipAreMovedAndCutAtTheClip)
{
    // Moved by (30, 10); the clip keeps window columns 30 to 62: the first
    // cell whole, the second cut through its block, the third beyond it.
    m_Renderer->PushState();
    m_Renderer->ApplyMatrix(bw::misc::MatrixTranslation(30, 10));
    m_Renderer->SetClipPoly(bw::misc::Poly4FromRect(Rect<float>(0, 0, 32, 100)));
    EXPECT_TRUE(Draw(L"abc", Rect<int>(10, 20, 200, 100), 0, kWhite));
    m_Renderer->PopState();
    const Frame frame = Present();
    EXPECT_TRUE(IsGlyph(frame, 40, 30, 0xFFFFFFFF));
    EXPECT_EQ(7u * (GlyphBottom - GlyphTop), frame.Count(0xFFFFFFFF, 55, 30 + GlyphTop, 20, 20));
    EXPECT_EQ(kBlack, frame.At(62, 30 + GlyphTop));
    EXPECT_EQ((14u + 7u) * (GlyphBottom - GlyphTop), frame.Count(0xFFFFFFFF, 0, 0, 256, 128));
}

TEST_F(TextRenderTest, RenderStringCentresOnItsPoint)
{
    EXPECT_TRUE(
        m_Renderer->RenderString(&m_Font->Font(), std::wstring(L"ab"), 100, 50, 0, 0, 0, kWhite, kNone));
    const Frame frame = Present();
    // Box (-400, -450, 1000, 1000): "ab" 30 wide, one line of 25, centred.
    EXPECT_TRUE(IsGlyph(frame, 85, 37, 0xFFFFFFFF));
    EXPECT_TRUE(IsGlyph(frame, 100, 37, 0xFFFFFFFF));
}

TEST_F(TextRenderTest, AFontWithoutTextureDrawsBackgroundsButNoGlyphs)
{
    m_Font->Font().SetTexture(nullptr);
    EXPECT_TRUE(Draw(L"ab", Rect<int>(10, 10, 100, 100), 0, kWhite, Color(60, 60, 60, 255)));
    EXPECT_FALSE(Draw(L"ab", Rect<int>(10, 10, 100, 100), 0x0060, kWhite));
    const Frame frame = Present();
    EXPECT_EQ(30u * 24, frame.Count(0xFF3C3C3C, 0, 0, 256, 128));
}

TEST_F(TextRenderTest, OneTextIsOneDrawAndTextLongerThanEveryBufferDraws)
{
    EXPECT_TRUE(Draw(L"abc abc", Rect<int>(0, 0, 256, 128), 0, kWhite));
    const uint64_t before = d3d9seam::DrawCallCount();
    Present();
    EXPECT_EQ(1u, d3d9seam::DrawCallCount() - before);

    // 200,000 characters: past the glyph list's reservation and many times
    // the batch's buffer; lines below the window are drawn too (nothing clips
    // them), all in the right places.
    ASSERT_TRUE(m_Renderer->BeginScene());
    std::wstring text;
    for (int i = 0; i < 40000; ++i)
        text += L"abcd ";
    EXPECT_TRUE(Draw(text, Rect<int>(0, 0, 256, 128), TextFlagWordWrap, kWhite));
    const Frame frame = Present();
    // "abcd abcd abcd " fits 256 (3 words, 200 with the spaces): 15 a line.
    for (int line = 0; line < 5; ++line)
        for (int x : {0, 15, 30, 45, 70, 140, 185})
            EXPECT_TRUE(IsGlyph(frame, x, line * 25, 0xFFFFFFFF)) << line << " " << x;
    EXPECT_EQ(0u, frame.Count(0xFFFFFFFF, 200, 0, 56, 128));
}
} // namespace
