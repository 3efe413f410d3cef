// The renderer drawing real frames on a hidden window, read back.
#include "backends/d3d9/d3d9seam.h"
#include "graphics/renderbatch.h"
#include "graphics/renderdevice.h"
#include "graphics/renderstatestack.h"
#include "graphics/texturemanager.h"
#include "tests/core/logcapture.h"
#include "tests/graphics/rendertestsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using namespace bw::graphics;
using bw::misc::Poly4;
using bw::misc::Rect;
using bw::misc::Vector;
using bwtest::Frame;

// A place that no draw touched reads back as this value, so the tests compare against it to show
// that nothing spilled over.
const uint32_t kBlack = 0xFF000000;
const Color kWhite(255, 255, 255, 255);

// Builds opaque texels that differ by column in red and by row in green, with blue alternating, so
// a shifted, flipped or wrapped image can't match. Red is x * 29 + 7 and green y * 37 + 3, which
// fit a byte only up to 9 columns and 7 rows; a larger size would carry into the neighbouring
// channel.
std::vector<uint32_t> Checker(unsigned width, unsigned height)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            pixels[y * width + x] =
                0xFF000000u | (x * 29u + 7) << 16 | (y * 37u + 3) << 8 | ((x + y) % 2 ? 0xF0 : 0x20);
    return pixels;
}

// Takes one byte of an ARGB value: shift 0 is blue, 8 green, 16 red and 24 alpha. The result is
// signed, so differences between channels can be negative.
int Channel(uint32_t pixel, int shift)
{
    return static_cast<int>((pixel >> shift) & 0xFF);
}

// Compares blue, green and red one by one and leaves alpha unchecked. The default tolerance of 1
// allows for rounding in the blend or modulate step.
void ExpectNear(uint32_t actual, uint32_t expected, int tolerance = 1)
{
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(Channel(actual, shift), Channel(expected, shift), tolerance)
            << std::hex << "actual " << actual << " expected " << expected;
}

// The last two arguments are a width and a height, not a right and bottom edge: RectPoly(20, 10,
// 2, 4) covers x 20 to 21 and y 10 to 13.
Poly4 RectPoly(float x, float y, float w, float h)
{
    return bw::misc::Poly4FromRect(Rect<float>(x, y, w, h));
}

class DrawTest : public bwtest::RendererTest
{
protected:
    // Window and source are both 64x48, so the scale is 1 and the coordinates in these tests are
    // window pixels. The scene is left open for the test body, which ends its frame with Present.
    // If the scene can't begin, the fatal assertion keeps the body from running.
    void SetUp() override
    {
        Open(64, 48, 64, 48);
        ASSERT_TRUE(m_Renderer->BeginScene());
    }
};
} // namespace

// The comparison is exact: at scale 1 each texel must fall on one pixel, with no filtering between
// neighbours and no change from the white colour.
TEST_F(DrawTest, ATextureDrawnOneToOneReproducesItsTexels)
{
    const std::vector<uint32_t> texels = Checker(8, 6);
    const CTexture* texture = MakeTexture(8, 6, texels);
    m_Renderer->RenderTexture(texture, 10.0f, 20.0f, 0u, kWhite);
    const Frame frame = Present();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(frame.At(10 + x, 20 + y), texels[y * 8 + x]) << x << "," << y;
    // The image covers x 10 to 17 and y 20 to 25, so these are the pixels just left of, right of
    // and below it.
    EXPECT_EQ(frame.At(9, 20), kBlack);
    EXPECT_EQ(frame.At(18, 25), kBlack);
    EXPECT_EQ(frame.At(10, 26), kBlack);
}

// Worked for BlendNormal: red is 200 * 128/255 + 40 * 127/255 = 120 (0x78). For BlendAdditive,
// blue is 125 + 200, which stops at 255.
TEST_F(DrawTest, TheThreeBlendModesFollowTheirFormulas)
{
    struct Case
    {
        BlendModes mode;
        uint32_t expected;
    };
    // Background (40, 80, 200); texel (200, 100, 250) with alpha a = 128/255.
    const Case cases[] = {
        {BlendNone, 0xFFC864FA},     // s
        {BlendNormal, 0xFF785AE1},   // s*a + d*(1 - a)
        {BlendAdditive, 0xFF8C82FF}, // s*a + d, saturated
    };
    const CTexture* texture = MakeTexture(4, 4, bwtest::Solid(4, 4, 0x80C864FA));
    for (size_t i = 0; i < 3; ++i)
    {
        // The cases stand 10 pixels apart and are 4 wide, so each blends with its own background
        // square only.
        const float x = 10.0f * static_cast<float>(i);
        m_Renderer->RenderFilledPoly4(RectPoly(x, 0, 4, 4), Color(40, 80, 200, 255));
        // The mode is set inside a push and pop, so the next case's background is filled under the
        // mode that was in force before.
        m_Renderer->PushState();
        m_Renderer->SetBlendMode(cases[i].mode);
        m_Renderer->RenderTexture(texture, x, 0.0f, 0u, kWhite);
        m_Renderer->PopState();
    }
    const Frame frame = Present();
    for (size_t i = 0; i < 3; ++i)
        ExpectNear(frame.At(static_cast<int>(10 * i) + 1, 1), cases[i].expected);
}

// An opaque draw under BlendNormal is drawn without blending: the frame is
// what blending would have made of it, over a background, in a run of draws
// that go from opaque to translucent and back with one texture.
TEST_F(DrawTest, OpaqueDrawsShowWhatBlendingShows)
{
    struct Case
    {
        bool opaqueTexels; // else one texel of alpha 128
        Color color;
        BlendModes mode;
    };
    // The order matters: neighbouring cases switch between opaque and translucent through the
    // colour, the texture or the mode, so a blend setting left over from the draw before would
    // show in the next one.
    const Case cases[] = {
        {true, kWhite, BlendNormal},   {true, Color(255, 255, 255, 128), BlendNormal},
        {true, kWhite, BlendNormal},   {false, kWhite, BlendNormal},
        {true, kWhite, BlendAdditive}, {true, Color(200, 100, 50, 255), BlendNormal},
    };
    std::vector<uint32_t> texels = Checker(4, 4);
    const CTexture* opaque = MakeTexture(4, 4, texels);
    // Only the texel at (1, 1) becomes translucent. One such texel is enough to need blending for
    // the whole texture, while the other fifteen must still come out unchanged.
    texels[5] = (texels[5] & 0xFFFFFF) | 0x80000000;
    const CTexture* translucent = MakeTexture(4, 4, texels);
    const uint32_t background = 0xFF2850C8;
    m_Renderer->RenderFilledPoly4(RectPoly(0, 0, 64, 48), Color::FromARGB(background));
    for (size_t i = 0; i < 6; ++i)
    {
        m_Renderer->PushState();
        m_Renderer->SetBlendMode(cases[i].mode);
        m_Renderer->RenderTexture(cases[i].opaqueTexels ? opaque : translucent, 8.0f * float(i), 4.0f, 0u,
                                  cases[i].color);
        m_Renderer->PopState();
    }
    // An opaque quad after the run, in a colour of its own, shows that the last sprite's states
    // don't carry over into an untextured draw.
    m_Renderer->RenderFilledPoly4(RectPoly(0, 20, 8, 8), Color(10, 20, 30, 255));
    const Frame frame = Present();
    for (size_t i = 0; i < 6; ++i)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                const Color c = cases[i].color;
                // The array now holds the translucent version, so for the opaque texture the alpha
                // of 255 is put back before computing what to expect.
                const uint32_t texel = texels[y * 4 + x] | (cases[i].opaqueTexels ? 0xFF000000u : 0u);
                // Texel alpha and colour alpha multiply: an opaque texel under a colour of alpha
                // 128 gives 0.502, and 1 comes out only when both are 255.
                const float a = float(texel >> 24) / 255 * float(c.Alpha) / 255;
                uint32_t expected = 0xFF000000u;
                for (int shift : {0, 8, 16})
                {
                    // The colour's channels are picked by the same shifts as the texel's, so red
                    // goes with 16, green with 8 and blue with 0.
                    const int tint = shift == 16 ? c.Red : shift == 8 ? c.Green : c.Blue;
                    const float s = float(Channel(texel, shift)) * float(tint) / 255;
                    const float d = float(Channel(background, shift));
                    const float v =
                        cases[i].mode == BlendAdditive ? std::min(255.0f, s * a + d) : s * a + d * (1 - a);
                    expected |= uint32_t(std::lround(v)) << shift;
                }
                const uint32_t actual = frame.At(8 * int(i) + x, 4 + y);
                // With full alpha and a white colour there is nothing to round, so the texel must
                // come back exactly. The other cases get the tolerance of one step per channel.
                if (a == 1 && cases[i].mode == BlendNormal && c == kWhite)
                    EXPECT_EQ(actual, texel) << "case " << i << " at " << x << "," << y;
                else
                    ExpectNear(actual, expected);
            }
    EXPECT_EQ(frame.Count(0xFF0A141E, 0, 20, 8, 8), 64u);
    // This pixel lies between the sprites, which end at row 7, and the quad, which starts at row
    // 20, so it still shows the background.
    EXPECT_EQ(frame.At(2, 10), background);
}

// Black drawn untextured over the frame's black clear is left out; drawn
// over anything else it darkens as before.
TEST_F(DrawTest, BlackOverTheClearedFrameStaysBlackAndDarkensAnythingElse)
{
    // Neither this translucent fill nor the line below can change a pixel, as all they cover is
    // still the black of the clear.
    m_Renderer->RenderFilledPoly4(RectPoly(0, 0, 64, 48), Color(0, 0, 0, 128));
    m_Renderer->RenderLine(Vector<float>(0, 10), Vector<float>(64, 10), Color(0, 0, 0, 255));
    m_Renderer->RenderFilledPoly4(RectPoly(0, 0, 32, 48), kWhite);
    // On the white left half this leaves 255 * 127/255 = 127 (0x7F) in each channel, and the right
    // half stays black. If it were left out as the earlier fill may be, the left half would stay
    // white.
    m_Renderer->RenderFilledPoly4(RectPoly(0, 0, 64, 48), Color(0, 0, 0, 128));
    // Additive black adds 0 to each channel, so this last fill must leave both halves as they are.
    m_Renderer->SetBlendMode(BlendAdditive);
    m_Renderer->RenderFilledPoly4(RectPoly(0, 0, 64, 48), Color(0, 0, 0, 255));
    const Frame frame = Present();
    EXPECT_EQ(frame.Count(0xFF7F7F7F, 0, 0, 32, 48), 32u * 48u);
    EXPECT_EQ(frame.Count(kBlack, 32, 0, 32, 48), 32u * 48u);
}

// The texture a draw found stays only while it is the surface's: one
// released between two draws of a frame (as eviction releases it) is made
// again from the surface's pixel copy for the second.
TEST_F(DrawTest, ATextureReleasedWithinTheFrameIsMadeAgainForTheNextDraw)
{
    const CTexture* texture = MakeTexture(2, 2, bwtest::Solid(2, 2, 0xFF00FF00));
    CSurface* surface = texture->GetSurface();
    // The pixel copy is filled by hand with the texture's own colour, as it is the source from
    // which the second draw gets its texture.
    surface->CreateBuffer();
    std::fill(surface->GetBuffer(), surface->GetBuffer() + 4, 0xFF00FF00u);
    m_Renderer->RenderTexture(texture, 0.0f, 0.0f, 0u, kWhite);
    // The first sprite has to leave the batch while its texture still exists; otherwise it would
    // not be drawn with the texture released below.
    m_Renderer->GetBatch()->Flush();
    surface->ReleaseTexture();
    m_Renderer->RenderTexture(texture, 10.0f, 0.0f, 0u, kWhite);
    const Frame frame = Present();
    EXPECT_EQ(frame.Count(0xFF00FF00, 0, 0, 2, 2), 4u);
    EXPECT_EQ(frame.Count(0xFF00FF00, 10, 0, 2, 2), 4u);
    // The surface has a texture again after ReleaseTexture, which only the second draw can have
    // made.
    EXPECT_TRUE(surface->IsValid());
}

TEST_F(DrawTest, QuadsAndLinesWithoutTextureShowTheDiffuseColourUnderTheStateColour)
{
    m_Renderer->RenderFilledPoly4(RectPoly(2, 3, 5, 4), Color(0x33, 0x66, 0xCC, 255));
    m_Renderer->PushState();
    m_Renderer->SetColor(Color(255, 128, 255, 255)); // modulates: green halves
    m_Renderer->RenderLine(Vector<float>(10, 30), Vector<float>(40, 30), Color(0x20, 0xC0, 0x40, 255));
    m_Renderer->PopState();
    const Frame frame = Present();
    EXPECT_EQ(frame.Count(0xFF3366CC, 2, 3, 5, 4), 20u);
    EXPECT_EQ(frame.At(7, 3), kBlack);
    const uint32_t line = 0xFF206040; // 0xC0 * 128 / 255 = 96
    // The line runs from x = 10 to x = 40, so about 30 pixels light up. Two rows are counted since
    // it may land on either, and the bounds leave one pixel of play for how its ends are drawn.
    const unsigned lit = frame.Count(line, 0, 29, 64, 2);
    EXPECT_GE(lit, 29u);
    EXPECT_LE(lit, 31u);
    // The whole frame holds no more pixels of this colour than those two rows, so nothing of the
    // line lies elsewhere.
    EXPECT_EQ(frame.Count(line, 0, 0, 64, 48), lit);
}

// Each channel is multiplied by 128/255: 0xFF becomes 0x80, 0x80 becomes 0x40 and 0x40 becomes
// 0x20.
TEST_F(DrawTest, TheVertexColourModulatesTexels)
{
    const CTexture* texture = MakeTexture(2, 1, {0xFFFF8040, 0xFF80FF20});
    m_Renderer->RenderTexture(texture, 0.0f, 0.0f, 0u, Color(128, 128, 128, 255));
    const Frame frame = Present();
    ExpectNear(frame.At(0, 0), 0xFF804020);
    ExpectNear(frame.At(1, 0), 0xFF408010);
}

// Two texels are stretched over 16 pixels, so each spans 8 and has its centre 4 pixels in. Pixels
// outside those centres have only one texel to take from when the address clamps.
TEST_F(DrawTest, AStretchedTextureClampsAtItsEdges)
{
    const CTexture* texture = MakeTexture(2, 1, {0xFFFF0000, 0xFF0000FF});
    m_Renderer->RenderTexture(texture, Rect<float>(0, 0, 16, 2), 0u, kWhite);
    const Frame frame = Present();
    // Wrapping would mix the far texel into the outer pixels.
    EXPECT_EQ(frame.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(frame.At(15, 1), 0xFF0000FFu);
    // The centre of pixel 7 lies 0.4375 of the way from the first texel's centre to the second's,
    // which gives 255 * 0.5625 = 143 (0x8F) red and 112 (0x70) blue. The wide tolerance leaves
    // room for the precision of the filter.
    ExpectNear(frame.At(7, 0), 0xFF8F0070, 16); // between them: mixed
}

TEST_F(DrawTest, NinePatchCellsMeetWithoutSeams)
{
    // 30x30: nine 10x10 cells of their own colours.
    const uint32_t cells[9] = {0xFF100000, 0xFF200000, 0xFF300000, 0xFF400000, 0xFF500000,
                               0xFF600000, 0xFF700000, 0xFF800000, 0xFF900000};
    std::vector<uint32_t> pixels(900);
    // Integer division by 10 turns a texel's position into its cell: (25, 12) is in row 1, column
    // 2, so it takes cells[5].
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            pixels[y * 30 + x] = cells[(y / 10) * 3 + x / 10];
    const CTexture* texture = MakeTexture(30, 30, pixels);
    const Rect<float> box(2, 5, 55, 38);
    m_Renderer->RenderTextureBox(texture, box, 0u, kWhite);
    const Frame frame = Present();
    // Columns: left 10, middle 10, 10, 10, a cut 5, right 10; rows: 10, 10,
    // a cut 8, 10.
    auto column = [](int x) { return x < 10 ? 0 : x >= 45 ? 2 : 1; };
    // The cut cell must show the start of the middle cell at full size, not a squeezed copy;
    // either way no pixel may take a neighbouring cell's colour, which filtering across a cell
    // border would cause.
    auto row = [](int y) { return y < 10 ? 0 : y >= 28 ? 2 : 1; };
    for (int y = 0; y < 38; ++y)
        for (int x = 0; x < 55; ++x)
            ASSERT_EQ(frame.At(2 + x, 5 + y), cells[row(y) * 3 + column(x)]) << x << "," << y;
    // The box covers x 2 to 56 and y 5 to 42, so these two pixels lie directly left and right of
    // it.
    EXPECT_EQ(frame.At(1, 5), kBlack);
    EXPECT_EQ(frame.At(57, 42), kBlack);
}

// At 35 wide the middle takes 15 pixels, a full cell and a cut one, which makes 4 columns with the
// two sides. A box of 25x25 is smaller than the 30x30 image and becomes a single stretched quad of
// 6 vertices.
TEST_F(DrawTest, NinePatchDrawsOneCellEachAndStretchesWhenTooSmall)
{
    const CTexture* texture = MakeTexture(30, 30, bwtest::Solid(30, 30, 0xFFFFFFFF));
    CRenderBatch* batch = m_Renderer->GetBatch();
    m_Renderer->RenderTextureBox(texture, Rect<float>(0, 0, 35, 30), 0u, kWhite);
    EXPECT_EQ(batch->GetVertexCount(), 12u * 6u); // 3 rows of 4 cells, one batch
    // Flushing empties the batch, so the count read after the second box is that box's alone.
    batch->Flush();
    m_Renderer->RenderTextureBox(texture, Rect<float>(0, 0, 25, 25), 0u, kWhite);
    EXPECT_EQ(batch->GetVertexCount(), 6u);
    Present();
}

// Beyond 2^15 cells in a row, or 2^18 in all, a box is not drawn, and says
// so once.
TEST_F(DrawTest, NinePatchBeyondTheCellLimitIsLoggedOnce)
{
    bwtest::LogCapture log;
    const CTexture* texture = MakeTexture(30, 30, bwtest::Solid(30, 30, 0xFFFFFFFF));
    CRenderBatch* batch = m_Renderer->GetBatch();
    // A width of 400000 makes 40000 cells in a row, above 32768. The same box is asked for three
    // times, yet one warning is expected.
    for (int i = 0; i < 3; ++i)
        m_Renderer->RenderTextureBox(texture, Rect<float>(0, 0, 400000, 30), 0u, kWhite);
    // This one has 3 by 40000 cells. Its 120000 in all are within the total, so it is the count
    // along its height that keeps it out.
    m_Renderer->RenderTextureBox(texture, Rect<float>(0, 0, 30, 400000), 0u, kWhite);
    // Here each side has only 2000 cells, but together they make 4000000, far above 262144.
    m_Renderer->RenderTextureBox(texture, Rect<float>(0, 0, 20000, 20000), 0u, kWhite);
    EXPECT_EQ(batch->GetVertexCount(), 0u);
    EXPECT_EQ(
        1u, log.CountLines("renderer", bw::diag::LogWarning,
                           "Box of 400000x30 is not drawn: its cells of 10x10 exceed the limit of 32768 in a "
                           "row or 262144 in all"))
        << log.Text();
    // The warning names the first refused box only; the later ones are skipped in silence, even
    // with another size.
    EXPECT_EQ(std::string::npos, log.Text().find("30x400000")) << log.Text();
    // 500 by 500 cells: drawn.
    m_Renderer->RenderTextureBox(texture, Rect<float>(0, 0, 5000, 5000), 0u, kWhite);
    // Those are 250000 cells, just below 262144, so the refusals before don't stop a later box.
    // Most of it lies outside the window, and one pixel inside is enough to show it.
    EXPECT_EQ(Present().At(20, 20), 0xFFFFFFFFu);
}

TEST_F(DrawTest, RenderRectDrawsFourLinesAndAClippedOneOnlyItsVisibleParts)
{
    CRenderBatch* batch = m_Renderer->GetBatch();
    m_Renderer->RenderRect(Rect<float>(10, 10, 20, 20), Color(255, 255, 0, 255));
    // Four lines of two vertices each, as nothing has been clipped yet.
    EXPECT_EQ(batch->GetVertexCount(), 8u);
    // The clip is set after the yellow outline, which therefore keeps its full length, and applies
    // to the cyan one below.
    m_Renderer->SetClipPoly(RectPoly(0, 0, 20, 48));
    m_Renderer->RenderRect(Rect<float>(10, 35, 20, 10), Color(0, 255, 255, 255));
    const Frame frame = Present();
    // The full outline is about 80 pixels long and the clipped one about 30. The loose lower
    // bounds leave room for how corners and line ends are drawn.
    EXPECT_GT(frame.Count(0xFFFFFF00, 0, 0, 64, 48), 60u);
    // The clipped outline: its right edge (x = 30) is gone, the top and
    // bottom stop at the clip.
    EXPECT_EQ(frame.Count(0xFF00FFFF, 21, 30, 43, 18), 0u);
    EXPECT_GT(frame.Count(0xFF00FFFF, 0, 30, 21, 18), 15u);
}

// The quad spans x -20 to 10 and y 40 to 70. Within the 64x48 window that leaves 10 columns and 8
// rows, hence 80 pixels, and (10, 44) is the first pixel to its right.
TEST_F(DrawTest, AFilledQuadPartlyOutsideIsSqueezedOntoTheWindowEdges)
{
    m_Renderer->RenderFilledPoly4(RectPoly(-20, 40, 30, 30), Color(255, 0, 0, 255));
    const Frame frame = Present();
    EXPECT_EQ(frame.Count(0xFFFF0000, 0, 40, 10, 8), 80u);
    EXPECT_EQ(frame.At(10, 44), kBlack);
}

TEST_F(DrawTest, AFrameIndexAtTheFrameCountDrawsFrameZero)
{
    CSurface* surface = bw::core::CTextureManager::Instance()->CreateSurface(4, 2);
    // Each row is two red texels and two green ones, so the left half is frame 0 and the right
    // half frame 1.
    std::vector<uint32_t> pixels = {0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00,
                                    0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00};
    ASSERT_TRUE(surface->UploadPixels(pixels.data()));
    // The list owns the texture from here on; the test keeps a plain pointer for drawing.
    m_Textures.emplace_back(new CTexture(surface, 2, 2, {UVRect{0, 0, 0.5f, 1}, UVRect{0.5f, 0, 1, 1}}));
    const CTexture* texture = m_Textures.back().get();
    m_Renderer->RenderTexture(texture, 0.0f, 0.0f, 1u, kWhite);
    // With two frames, 1 is the last index, and 2, one past the end, must show red frame 0.
    m_Renderer->RenderTexture(texture, 4.0f, 0.0f, 2u, kWhite);
    const Frame frame = Present();
    EXPECT_EQ(frame.At(0, 0), 0xFF00FF00u);
    EXPECT_EQ(frame.At(4, 0), 0xFFFF0000u);
}

// With a target rectangle, a source of width 0 stands for the whole texture, stretched to 4x4.
// With a position alone the size comes from the source, so nothing is left to draw.
TEST_F(DrawTest, ZeroWidthSourcePixelsDrawTheWholeRegionOrNothing)
{
    const CTexture* texture = MakeTexture(2, 2, bwtest::Solid(2, 2, 0xFF00FF00));
    m_Renderer->RenderTexture(texture, Rect<float>(0, 0, 4, 4), Rect<short>(0, 0, 0, 2), kWhite);
    m_Renderer->RenderTexture(texture, 10.0f, 0.0f, Rect<short>(0, 0, 0, 2), kWhite);
    const Frame frame = Present();
    EXPECT_EQ(frame.Count(0xFF00FF00, 0, 0, 4, 4), 16u);
    // The counted area starts two pixels left of the sprite's position, so a quad spilling to that
    // side would be seen too.
    EXPECT_EQ(frame.Count(0xFF00FF00, 8, 0, 10, 10), 0u);
}

// Three ways to draw nothing: a colour of alpha 0, a null texture, and a state colour of alpha 0,
// which multiplies the white quad's alpha down to 0.
TEST_F(DrawTest, NothingIsDrawnWithATransparentColourOrWithoutTexture)
{
    const CTexture* texture = MakeTexture(2, 2, bwtest::Solid(2, 2, 0xFFFFFFFF));
    m_Renderer->RenderTexture(texture, 0.0f, 0.0f, 0u, Color(255, 255, 255, 0));
    m_Renderer->RenderTexture(nullptr, 0.0f, 0.0f, 0u, kWhite);
    m_Renderer->PushState();
    m_Renderer->SetColor(Color(255, 255, 255, 0));
    m_Renderer->RenderFilledPoly4(RectPoly(0, 0, 64, 48), kWhite);
    m_Renderer->PopState();
    const Frame frame = Present();
    EXPECT_EQ(frame.Count(kBlack, 0, 0, 64, 48), 64u * 48u);
}

// The draw is what asks for the texture. When the format is refused, the failure is logged, the
// sprite is skipped and the surface stays invalid.
TEST_F(DrawTest, ASurfaceWhoseTextureCannotBeMadeDrawsNothing)
{
    bwtest::LogCapture log;
    CSurface* surface = bw::core::CTextureManager::Instance()->GetPool().CreateSurface(4, 4, 0);
    surface->SetFormat(FormatPVRTC4);
    m_Textures.emplace_back(new CTexture(surface, 0, 0));
    m_Renderer->RenderTexture(m_Textures.back().get(), 0.0f, 0.0f, 0u, kWhite);
    const Frame frame = Present();
    EXPECT_EQ(frame.Count(kBlack, 0, 0, 8, 8), 64u);
    EXPECT_NE(log.Text().find("[texman][3]: unknown format for windows texture: 8"), std::string::npos)
        << log.Text();
    EXPECT_FALSE(surface->IsValid());
}

TEST_F(DrawTest, ClipPolygonsFromTheStateStackLimitDrawing)
{
    m_Renderer->PushState();
    m_Renderer->SetClipPoly(RectPoly(8, 8, 16, 16));
    m_Renderer->RenderFilledPoly4(RectPoly(0, 0, 64, 48), Color(255, 255, 255, 255));
    // The first clip has to go before the next is set, since nested clips intersect and the square
    // and the diamond share no area.
    m_Renderer->PopState();
    // A diamond: the square turned by 45 degrees about its centre.
    Poly4 diamond = RectPoly(40, 24, 16, 16);
    diamond.Transform(bw::misc::MatrixRotation(0.7853982f, 48, 32));
    m_Renderer->PushState();
    m_Renderer->SetClipPoly(diamond);
    m_Renderer->RenderFilledPoly4(RectPoly(0, 0, 64, 48), Color(255, 0, 0, 255));
    m_Renderer->PopState();
    const Frame frame = Present();
    // Both counts are 256, the 16x16 of the clip: all of it is filled, and no white lies outside
    // it.
    EXPECT_EQ(frame.Count(0xFFFFFFFF, 0, 0, 64, 48), 256u);
    EXPECT_EQ(frame.Count(0xFFFFFFFF, 8, 8, 16, 16), 256u);
    EXPECT_EQ(frame.At(48, 32), 0xFFFF0000u);
    EXPECT_EQ(frame.At(41, 25), kBlack);      // a corner of the unturned square
    // Half the diamond's diagonal is 8 * 1.414 = 11.3, so its top is at y = 20.7, above the
    // square's top at 24.
    EXPECT_EQ(frame.At(48, 22), 0xFFFF0000u); // the diamond's top reaches above it
}

// Each clip narrows the ones below it on the stack. The 24 squares turn about their shared centre
// (32, 24) from 0 to 1.15 radians, so what remains is close to a circle of radius 20.
TEST_F(DrawTest, ManyNestedRotatedClipsDrawOnlyInsideAllOfThem)
{
    std::vector<Poly4> quads;
    for (int i = 0; i < 24; ++i)
    {
        Poly4 quad = RectPoly(12, 4, 40, 40);
        quad.Transform(bw::misc::MatrixRotation(0.05f * static_cast<float>(i), 32, 24));
        m_Renderer->PushState();
        m_Renderer->SetClipPoly(quad);
    }
    m_Renderer->RenderFilledPoly4(RectPoly(0, 0, 64, 48), Color(0, 255, 0, 255));
    for (int i = 0; i < 24; ++i)
        m_Renderer->PopState();
    // This corner is outside the nested clips, so it shows blue only if the pops have undone all
    // of them.
    m_Renderer->RenderFilledPoly4(RectPoly(60, 44, 4, 4), Color(0, 0, 255, 255)); // no clip left
    const Frame frame = Present();
    EXPECT_EQ(frame.At(32, 24), 0xFF00FF00u);
    // The unturned square's corner lies outside the turned ones.
    EXPECT_EQ(frame.At(13, 5), kBlack);
    EXPECT_EQ(frame.At(62, 46), 0xFF0000FFu);
    // The circle of radius 20 inside all the squares has about 1256 pixels, so more than 900 must
    // be green even with a ragged edge.
    EXPECT_GT(frame.Count(0xFF00FF00, 0, 0, 64, 48), 900u);
}

// A sprite of the same texture, source and colour as the one before goes
// into the batch without its states being asked for again; it still shows
// each change made between the two. The second sprite is drawn at (20, 10)
// over a red square there.
TEST_F(DrawTest, ASpriteLikeTheOneBeforeShowsEveryChangeMadeBetweenThem)
{
    typedef std::function<void(CRenderer&, CSurface&)> Step;
    struct Case
    {
        const char* change;
        // The first step runs before the first sprite and the second between the two, so a case
        // can set up a state and then undo it.
        Step before, between;
        Rect<int> shown; // where the second sprite is
        uint32_t expected;
        unsigned redLeft; // pixels of the red square it leaves
    };
    const Step none = [](CRenderer&, CSurface&) {};
    const uint32_t green = 0xFF00FF00, red = 0xFFFF0000;
    // The second sprite's place follows from the change: a translation by (10, 5) moves (20, 10)
    // to (30, 15) and leaves all 16 red pixels, while a scale of 2 puts it at (40, 20) with 8x8
    // pixels. A clip of width 2 covers half the square and leaves 8.
    const Case cases[] = {
        {"none", none, none, Rect<int>(20, 10, 4, 4), green, 0},
        {"a translation", none,
         [](CRenderer& r, CSurface&) { r.ApplyMatrix(bw::misc::MatrixTranslation(10, 5)); },
         Rect<int>(30, 15, 4, 4), green, 16},
        {"a scale", none, [](CRenderer& r, CSurface&) { r.ApplyMatrix(bw::misc::MatrixScale(2, 2)); },
         Rect<int>(40, 20, 8, 8), green, 16},
        {"a pop of a translation",
         [](CRenderer& r, CSurface&)
         {
             r.PushState();
             r.ApplyMatrix(bw::misc::MatrixTranslation(10, 5));
         },
         [](CRenderer& r, CSurface&) { r.PopState(); }, Rect<int>(20, 10, 4, 4), green, 0},
        {"the state colour", none, [](CRenderer& r, CSurface&) { r.SetColor(Color(128, 128, 128, 255)); },
         Rect<int>(20, 10, 4, 4), 0xFF008000, 0},
        {"a clip", none, [](CRenderer& r, CSurface&) { r.SetClipPoly(RectPoly(20, 10, 2, 4)); },
         Rect<int>(20, 10, 2, 4), green, 8},
        {"a clip both are drawn under",
         [](CRenderer& r, CSurface&) { r.SetClipPoly(RectPoly(0, 0, 22, 48)); }, none,
         Rect<int>(20, 10, 2, 4), green, 8},
        {"an offset", none, [](CRenderer& r, CSurface&) { r.GetStateStack()->PushOffset(10, 5); },
         Rect<int>(30, 15, 4, 4), green, 16},
        {"a pop of an offset", [](CRenderer& r, CSurface&) { r.GetStateStack()->PushOffset(10, 5); },
         [](CRenderer& r, CSurface&) { r.GetStateStack()->PopOffset(); }, Rect<int>(20, 10, 4, 4), green, 0},
        {"the blend mode", none, [](CRenderer& r, CSurface&) { r.SetBlendMode(BlendAdditive); },
         Rect<int>(20, 10, 4, 4), 0xFFFFFF00, 0},
        {"translucent pixels uploaded", none,
         [](CRenderer&, CSurface& page)
         {
             // The texture object stays the same while its texels turn translucent, so a draw that
             // kept the earlier choice of no blending would show plain green. Blended over red it
             // gives 0xFF7F8000.
             const std::vector<uint32_t> pixels = bwtest::Solid(4, 4, 0x8000FF00);
             page.UploadPixels(pixels.data());
         },
         Rect<int>(20, 10, 4, 4), 0xFF7F8000, 0},
        {"a draw without texture", none,
         [](CRenderer& r, CSurface&) { r.RenderFilledPoly4(RectPoly(50, 40, 2, 2), Color(0, 0, 255, 255)); },
         Rect<int>(20, 10, 4, 4), green, 0},
    };
    const Rect<short> source(0, 0, 4, 4);
    // Several cases leave a translation, scale, clip or offset in force. The expected places of
    // the next case hold only if the new scene starts without them.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        // Each case gets its own texture, since one of them replaces the pixels.
        CTexture* texture = MakeTexture(4, 4, bwtest::Solid(4, 4, green));
        // The square is drawn before the case's first step, so no clip or matrix of the case
        // affects it.
        m_Renderer->RenderFilledPoly4(RectPoly(20, 10, 4, 4), Color(255, 0, 0, 255));
        c.before(*m_Renderer, *texture->GetSurface());
        m_Renderer->RenderTexture(texture, 2.0f, 2.0f, source, kWhite);
        c.between(*m_Renderer, *texture->GetSurface());
        m_Renderer->RenderTexture(texture, 20.0f, 10.0f, source, kWhite);
        const Frame frame = Present();
        const Rect<int>& shown = c.shown;
        for (int y = shown.Y; y < shown.Y + shown.Height; ++y)
            for (int x = shown.X; x < shown.X + shown.Width; ++x)
                ExpectNear(frame.At(x, y), c.expected);
        EXPECT_EQ(frame.Count(red, 20, 10, 4, 4), c.redLeft);
        // SetUp opened the scene for the first case only; each Present ends one, so the next must
        // be begun here.
        ASSERT_TRUE(m_Renderer->BeginScene());
    }
}

// The second of two like sprites of a page whose sides are no powers of two
// shows its texels as the first does.
TEST_F(DrawTest, LikeSpritesOfAPageOfOtherSidesShowTheirTexels)
{
    // Sides of 6 and 5 would show an error in the texture coordinates if the second sprite's were
    // worked out as for a power of two. The comparison is exact for both sprites.
    const std::vector<uint32_t> texels = Checker(6, 5);
    const CTexture* texture = MakeTexture(6, 5, texels);
    const int places[] = {2, 20};
    for (int x : places)
        m_Renderer->RenderTexture(texture, static_cast<float>(x), 10.0f, Rect<short>(0, 0, 6, 5), kWhite);
    const Frame frame = Present();
    for (int x : places)
        for (int y = 0; y < 5; ++y)
            for (int u = 0; u < 6; ++u)
                ASSERT_EQ(frame.At(x + u, 10 + y), texels[y * 6 + u]) << x << ": " << u << "," << y;
}

namespace
{
// Has no SetUp of its own, so each test opens windows of the sizes it needs.
class LetterboxTest : public bwtest::RendererTest
{
};

// The application's bars: black filled quads over the margins, in source
// coordinates.
void DrawLetterboxBars(CRenderer& renderer)
{
    // The active rectangle is in window pixels, while the quads are given in source coordinates,
    // so the margins are divided by the scale. In a 100x60 window the margin of 10 at scale 1.25
    // becomes 8, and the bars span -8 to 0 and 64 to 72.
    const Rect<float> active = renderer.GetActiveRect();
    const Vector<float>& scale = renderer.GetScale();
    const Vector<int> source = renderer.GetSourceResolution();
    const float sw = static_cast<float>(source.X), sh = static_cast<float>(source.Y);
    const Color black(0, 0, 0, 255);
    if (active.X > 0)
    {
        const float m = active.X / scale.X;
        renderer.RenderFilledPoly4(RectPoly(-m, 0, m, sh), black);
        renderer.RenderFilledPoly4(RectPoly(sw, 0, m, sh), black);
    }
    else if (active.Y > 0)
    {
        const float m = active.Y / scale.Y;
        renderer.RenderFilledPoly4(RectPoly(0, -m, sw, m), black);
        renderer.RenderFilledPoly4(RectPoly(0, sh, sw, m), black);
    }
}
} // namespace

// The smaller of the two ratios sets the scale: for 100x60 they are 1.5625 and 1.25, so the
// picture is 80x60 with (100 - 80) / 2 = 10 left on each side.
TEST_F(LetterboxTest, BarsAreBlackAtSeveralWindowAspects)
{
    struct Case
    {
        int width, height;
        Rect<float> active;
    };
    // Source 64x48 (4:3).
    const Case cases[] = {
        {128, 48, Rect<float>(32, 0, 64, 48)}, // wider: bars left and right
        {64, 96, Rect<float>(0, 24, 64, 48)},  // taller: bars above and below
        {100, 60, Rect<float>(10, 0, 80, 60)}, // wider, scaled 1.25
        {128, 96, Rect<float>(0, 0, 128, 96)}, // same aspect: no bars
    };
    for (const Case& c : cases)
    {
        Open(c.width, c.height, 64, 48);
        EXPECT_EQ(m_Renderer->GetActiveRect(), c.active) << c.width << "x" << c.height;
        EXPECT_EQ(m_Host->m_View, c.active);
        ASSERT_TRUE(m_Renderer->BeginScene());
        const CTexture* texture = MakeTexture(4, 4, bwtest::Solid(4, 4, 0xFF808080));
        // Drawing that spills over the design area, the last of it additive.
        m_Renderer->RenderFilledPoly4(RectPoly(-100, -100, 300, 300), Color(255, 255, 255, 255));
        // Adding grey to white stays at 255, so the picture remains white while the additive mode
        // is in force up to the bars.
        m_Renderer->SetBlendMode(BlendAdditive);
        m_Renderer->RenderTexture(texture, Rect<float>(-100, -100, 300, 300), 0u, kWhite);
        // The bars need the normal mode: black drawn additively adds nothing and would leave the
        // spilled white in the margins.
        m_Renderer->SetBlendMode(BlendNormal);
        DrawLetterboxBars(*m_Renderer);
        const Frame frame = Present();
        const int ax = static_cast<int>(c.active.X), ay = static_cast<int>(c.active.Y);
        const int aw = static_cast<int>(c.active.Width), ah = static_cast<int>(c.active.Height);
        EXPECT_EQ(frame.Count(0xFFFFFFFF, ax, ay, aw, ah), static_cast<unsigned>(aw * ah)) << c.width;
        EXPECT_EQ(frame.Count(kBlack, 0, 0, c.width, c.height),
                  static_cast<unsigned>(c.width * c.height - aw * ah))
            << c.width << "x" << c.height;
        // Closes this window so that the next case can open another. The framework calls TearDown
        // once more after the test, so it has to bear being called twice.
        TearDown();
    }
}

// A sprite like the one before lands where it would have on its own under
// any window transform: scaled, moved only, or neither.
TEST_F(LetterboxTest, LikeSpritesLandUnderEveryWindowTransform)
{
    struct Case
    {
        int width, height;
        float scale, left, top; // the window transform of the 64x48 source
    };
    const Case cases[] = {
        {64, 48, 1, 0, 0}, {128, 48, 1, 32, 0}, {128, 96, 2, 0, 0}, {100, 60, 1.25f, 10, 0}};
    const uint32_t green = 0xFF00FF00;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        Open(c.width, c.height, 64, 48);
        ASSERT_TRUE(m_Renderer->BeginScene());
        const CTexture* texture = MakeTexture(4, 4, bwtest::Solid(4, 4, green));
        const float places[2][2] = {{2, 2}, {20, 10}};
        for (const auto& place : places)
            m_Renderer->RenderTexture(texture, place[0], place[1], Rect<short>(0, 0, 4, 4), kWhite);
        const Frame frame = Present();
        // At scale 1.25 the side is 5, and the sprite at (2, 2) starts at 10 + 2.5 = 12.5, cut to
        // pixel 12.
        const int side = static_cast<int>(4 * c.scale);
        for (const auto& place : places)
        {
            const int x = static_cast<int>(c.left + place[0] * c.scale),
                      y = static_cast<int>(c.top + place[1] * c.scale);
            EXPECT_EQ(frame.Count(green, x, y, side, side), static_cast<unsigned>(side * side))
                << x << "," << y;
        }
        // The two sprites are the only green in the window, so neither has a copy or a stray edge
        // elsewhere.
        EXPECT_EQ(frame.Count(green, 0, 0, c.width, c.height), static_cast<unsigned>(2 * side * side));
        TearDown();
    }
}

// Keeping the aspect for 1024x768 in 1280x720 takes the smaller ratio, 0.9375; the picture is 960
// wide and (1280 - 960) / 2 = 160 is the left offset. Without it each axis has its own ratio and
// no offset. A zero side gives scale 1 and offset 0 instead of a division by zero.
TEST(AspectMapping, MapsTheSourceOntoTheWindow)
{
    struct Case
    {
        int sw, sh;
        unsigned ww, wh;
        bool keep;
        Vector<float> k, offset;
    };
    const Case cases[] = {
        {1024, 768, 1280, 720, true, {0.9375f, 0.9375f}, {160, 0}},
        {1024, 768, 1280, 720, false, {1.25f, 0.9375f}, {0, 0}},
        {1024, 768, 1024, 1024, true, {1, 1}, {0, 128}},
        {0, 0, 800, 600, true, {1, 1}, {0, 0}},
        {1024, 768, 1024, 768, true, {1, 1}, {0, 0}},
        {1024, 768, 0, 600, true, {1, 1}, {0, 0}},
        {1024, 0, 800, 600, true, {1, 1}, {0, 0}}, // one side 0: nothing to map
    };
    for (const Case& c : cases)
    {
        Vector<float> k, offset;
        CalculateAspect(c.sw, c.sh, c.ww, c.wh, c.keep, &k, &offset);
        EXPECT_EQ(k, c.k) << c.sw << "x" << c.sh << " in " << c.ww << "x" << c.wh;
        EXPECT_EQ(offset, c.offset) << c.sw << "x" << c.sh << " in " << c.ww << "x" << c.wh;
    }
}

// The smaller bound is the lower limit wherever it stands, so Clamp(-1, 10, 0) gives 0 and not 10.
TEST(Clamp, TakesTheBoundsInEitherOrder)
{
    EXPECT_EQ(Clamp(5, 10, 0), 5);
    EXPECT_EQ(Clamp(-1, 10, 0), 0);
    EXPECT_EQ(Clamp(11, 0, 10), 10);
}
