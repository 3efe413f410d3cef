// The fixed-point Y'CbCr conversion: exact pixels from the BT.601 tables.
#include "backends/video/yuvconvert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace
{
// One Y'CbCr triple and the colour it must give as 0xRRGGBB. The top byte is left out, as the
// conversion takes it from the pixel already there.
struct Case
{
    unsigned char y, u, v;
    uint32_t rgb;
};

// Each product truncated toward zero, sums shifted by 13 and clamped.
const Case Cases[] = {
    {235, 128, 128, 0xFEFEFE}, // studio white falls just short of 255
    {16, 128, 128, 0x000000},  {81, 90, 240, 0xFE0000}, {128, 100, 150, 0xA57B49},
    {255, 255, 255, 0xFF7DFF}, {0, 0, 0, 0x008700},
};

// A picture that fills its planes from the origin, with the same shift both ways and rows packed
// without gaps. With a shift of 1 the width should be even, since the chroma stride is width >> 1.
YuvPicture Picture(const unsigned char* y, const unsigned char* cb, const unsigned char* cr, int width,
                   int height, int shift)
{
    return {y, cb, cr, width, width >> shift, shift, shift, 0, 0, width, height};
}

TEST(YuvConvert, TablePixelsAndTheTopByteKept)
{
    for (const Case& c : Cases)
    {
        // Four equal luma samples share one chroma sample, so the addresses of c.u and c.v serve
        // as whole planes.
        unsigned char y[4] = {c.y, c.y, c.y, c.y};
        // Different top bytes show that each pixel keeps its own. The last pixel starts with all
        // bits set, so colour that was merged into the old bits instead of replacing them would
        // show.
        uint32_t pixels[4] = {0xFF000000u, 0x12000000u, 0, 0xFFFFFFFFu};
        ConvertYuvToRgb(Picture(y, &c.u, &c.v, 2, 2, 1), pixels, 2);
        EXPECT_EQ(pixels[0], 0xFF000000u | c.rgb) << int(c.y) << " " << int(c.u) << " " << int(c.v);
        EXPECT_EQ(pixels[1], 0x12000000u | c.rgb);
        EXPECT_EQ(pixels[2], c.rgb);
        EXPECT_EQ(pixels[3], 0xFF000000u | c.rgb);
    }
}

TEST(YuvConvert, ChromaSampleServesTwoByTwoPixels)
{
    // 4 x 2 luma, two chroma samples: left pair grey, right pair red.
    const unsigned char y[8] = {128, 128, 81, 81, 128, 128, 81, 81};
    // The second pair with luma 81 is the table's red, 0xFE0000. Both rows read the same two
    // samples, so a chroma row that advanced with each luma row would read past the arrays.
    const unsigned char cb[2] = {128, 90}, cr[2] = {128, 240};
    std::vector<uint32_t> pixels(8, 0xFF000000u);
    ConvertYuvToRgb(Picture(y, cb, cr, 4, 2, 1), pixels.data(), 4);
    for (int row = 0; row < 2; ++row)
    {
        EXPECT_EQ(pixels[row * 4 + 0], pixels[row * 4 + 1]);
        EXPECT_EQ(pixels[row * 4 + 2], 0xFFFE0000u);
        EXPECT_EQ(pixels[row * 4 + 3], 0xFFFE0000u);
    }
}

TEST(YuvConvert, PictureOriginAndOutputStride)
{
    // 4:4:4 planes of 3 x 2; the picture is the right 2 x 1 of the lower row.
    const unsigned char y[6] = {0, 0, 0, 0, 235, 16};
    const unsigned char c[6] = {128, 128, 128, 128, 128, 128};
    // Origin 1,1 in planes 3 wide picks luma samples 4 and 5, the 235 and the 16. The origin
    // applies to the planes only: output starts at pixels[0].
    YuvPicture picture = {y, c, c, 3, 3, 0, 0, 1, 1, 2, 1};
    uint32_t pixels[3] = {0, 0, 0x77777777u};
    ConvertYuvToRgb(picture, pixels, 3);
    EXPECT_EQ(pixels[0], 0x00FEFEFEu);
    EXPECT_EQ(pixels[1], 0x00000000u);
    // The stride is 3 but the picture 2 wide, so the third pixel must stay as it was.
    EXPECT_EQ(pixels[2], 0x77777777u);
}

TEST(YuvConvert, LumaBecomesOpacity)
{
    const unsigned char y[8] = {0, 16, 17, 125, 234, 235, 255, 200};
    // Luma 16 to 235 is stretched over 0 to 255 and clamped outside: 125 gives 126. Luma 235 must
    // reach 255, where the colour conversion gives 254, so that full white is fully opaque.
    const uint32_t expected[8] = {0, 0, 1, 126, 253, 255, 255, 214};
    std::vector<uint32_t> pixels(8, 0x00ABCDEFu);
    // The chroma pointers are null, so the alpha conversion must not read them.
    YuvPicture alpha = {y, nullptr, nullptr, 8, 0, 1, 1, 0, 0, 8, 1};
    ConvertLumaToAlpha(alpha, pixels.data(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(pixels[i], expected[i] << 24 | 0xABCDEFu) << "luma " << int(y[i]);
}

TEST(YuvConvert, PictureMustFitThePlanes)
{
    // 4:2:0 planes of 32 x 16 luma samples, 16 x 8 chroma.
    const struct
    {
        // A stride may be longer than its plane is wide, or negative for bottom-up rows, but its
        // size must cover the width: a yStride of 16 under 32 samples is refused, and so is a
        // cStride of 8 under 16. Origin plus size must stay inside, so row 1 with height 16 fails,
        // and an empty picture is refused.
        int originX, originY, width, height, yStride, cStride;
        bool fits;
    } cases[] = {
        {0, 0, 32, 16, 32, 16, true},  {2, 2, 30, 14, 48, 24, true},   {0, 0, 33, 16, 48, 24, false},
        {0, 1, 32, 16, 48, 24, false}, {-1, 0, 8, 8, 48, 24, false},   {0, 0, 0, 16, 48, 24, false},
        {0, 0, 32, 16, 16, 16, false}, {0, 0, 32, 16, -32, -16, true}, {0, 0, 32, 16, 32, 8, false},
    };
    for (const auto& c : cases)
    {
        // The plane pointers are null because the check works from the numbers alone.
        YuvPicture picture = {nullptr, nullptr,   nullptr,   c.yStride, c.cStride, 1,
                              1,       c.originX, c.originY, c.width,   c.height};
        EXPECT_EQ(PictureFitsPlanes(picture, 32, 16, 16, 8), c.fits)
            << c.originX << "," << c.originY << " " << c.width << "x" << c.height;
    }
    // Chroma planes too small for the picture's right edge.
    YuvPicture wide = {nullptr, nullptr, nullptr, 32, 16, 1, 1, 0, 0, 32, 16};
    // The last luma column, 31, needs chroma column 31 >> 1 = 15, which is the sixteenth; here
    // there are only 15.
    EXPECT_FALSE(PictureFitsPlanes(wide, 32, 16, 15, 8));
}
} // namespace

namespace
{
// The conversion worked out per pixel in exact integers: each coefficient
// in thousandths, the product truncated toward zero.
int Term(int64_t thousandths, int sample, int zero)
{
    // The product is taken in 64 bits, since 9535988 * 239 is over the range of a 32-bit int.
    // Division drops the fraction toward zero: luma 0 gives -152575.808, which becomes -152575 and
    // not -152576. A form that rounds down would differ from this by one.
    return static_cast<int>(thousandths * (sample - zero) / 1000);
}

int Channel(int sum)
{
    // The sum is in units of 1/8192. The shift rounds a negative sum down, so -4412 becomes -1,
    // and the clamp then makes it 0.
    const int value = sum >> 13;
    return value < 0 ? 0 : value > 255 ? 255 : value;
}

// The coefficients carry a scale of 8192 * 1000, so 9535988 stands for about 1.164. Worked for 81,
// 90, 240: luma is 619839 and the red term 1464392, together 2084231, which shifted by 13 is 254.
// Green comes to 619839 - 745986 + 121735 = -4412 and blue to -8375, and both clamp to 0, giving
// 0xFE0000.
uint32_t Expected(uint32_t old, int y, int u, int v)
{
    const int luma = Term(9535988, y, 16);
    const int red = Channel(luma + Term(13074932, v, 128));
    // The two products are truncated one by one before they are subtracted; adding them first
    // could change the last bit.
    const int green = Channel(luma - Term(6660596, v, 128) - Term(3203572, u, 128));
    const int blue = Channel(luma + Term(16531956, u, 128));
    return (old & 0xFF000000u) | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
}

// Where a picture lies in its planes.
struct Layout
{
    // A shift of 1 means one chroma sample for two luma samples in that direction. Origin and size
    // are counted in luma samples.
    int xShift, yShift, originX, originY, width, height;
    bool bottomUp;
};

// Planes of lumaWidth x lumaHeight samples in a layout, each sample i of
// plane k (0 luma, 1 Cb, 2 Cr) from sample(k, i), and the picture over them;
// bottom-up, the first row in memory is the picture's last.
struct LaidOutPlanes
{
    template <class Sample> LaidOutPlanes(const Layout& l, int lumaWidth, int lumaHeight, Sample sample)
    {
        const int chromaWidth = lumaWidth >> l.xShift, chromaHeight = lumaHeight >> l.yShift;
        planes[0].resize(static_cast<size_t>(lumaWidth) * lumaHeight);
        planes[1].resize(static_cast<size_t>(chromaWidth) * chromaHeight);
        planes[2].resize(planes[1].size());
        // Fills luma, then Cb, then Cr, each from index 0 up. A sample function that draws random
        // numbers depends on this order to give the same planes each run.
        for (int k = 0; k < 3; ++k)
            for (size_t i = 0; i < planes[k].size(); ++i)
                planes[k][i] = static_cast<unsigned char>(sample(k, i));
        // Bottom-up, the picture's row 0 is the last row in memory and the stride is negative. In
        // 48 x 24 planes the pointer starts at 48 * 23 = 1104, and row 23 lands on offset 0.
        auto first = [&l](std::vector<unsigned char>& p, int w, int h)
        { return l.bottomUp ? p.data() + static_cast<size_t>(w) * (h - 1) : p.data(); };
        const int sign = l.bottomUp ? -1 : 1;
        picture = {first(planes[0], lumaWidth, lumaHeight),
                   first(planes[1], chromaWidth, chromaHeight),
                   first(planes[2], chromaWidth, chromaHeight),
                   sign * lumaWidth,
                   sign * chromaWidth,
                   l.xShift,
                   l.yShift,
                   l.originX,
                   l.originY,
                   l.width,
                   l.height};
        // Kept for the test to assert, since googletest's ASSERT macros cannot be used in a
        // constructor. A test must look at it before converting, as a layout that does not fit
        // would read outside the planes.
        fits = PictureFitsPlanes(picture, lumaWidth, lumaHeight, chromaWidth, chromaHeight);
    }

    // The picture points into this object's own vectors, so a copy would go on pointing into the
    // original.
    LaidOutPlanes(const LaidOutPlanes&) = delete;
    LaidOutPlanes& operator=(const LaidOutPlanes&) = delete;

    std::vector<unsigned char> planes[3];
    YuvPicture picture;
    bool fits;
};

const YuvConversionForm Forms[] = {YuvConversionForm::Scalar, YuvConversionForm::Sse2,
                                   YuvConversionForm::Avx2, YuvConversionForm::Avx512};

const char* FormName(YuvConversionForm form)
{
    // Indexed by the enum's value, so the names must stand in the order of the enumerators.
    static const char* const names[] = {"Scalar", "Sse2", "Avx2", "Avx512"};
    return names[static_cast<int>(form)];
}
} // namespace

// A form in test messages (found by argument lookup, so beside the type).
static void PrintTo(YuvConversionForm form, std::ostream* out)
{
    *out << FormName(form);
}

namespace
{
// Each form of the conversion, skipped where the processor lacks it.
class YuvConversionFormTest : public testing::TestWithParam<YuvConversionForm>
{
protected:
    // A skip in SetUp keeps the test body from running, which matters here because an instruction
    // the processor lacks would end the whole test program.
    void SetUp() override
    {
        if (!IsYuvConversionFormSupported(GetParam()))
            GTEST_SKIP() << FormName(GetParam()) << " is not run by this processor";
    }
};

std::string FormTestName(const testing::TestParamInfo<YuvConversionForm>& form)
{
    // Googletest takes only letters, digits and underscores in these names, and they must be
    // unique, so the strings in FormName have to keep to that.
    return FormName(form.param);
}

INSTANTIATE_TEST_SUITE_P(Forms, YuvConversionFormTest, testing::ValuesIn(Forms), FormTestName);

TEST(YuvConvert, TheDefaultFormIsSupported)
{
    // The default is the fastest the processor runs; the scalar form runs
    // everywhere, and SSE2 on every x86-64.
    EXPECT_TRUE(IsYuvConversionFormSupported(YuvConversionForm::Scalar));
#if defined(__x86_64__)
    EXPECT_TRUE(IsYuvConversionFormSupported(YuvConversionForm::Sse2));
#endif
}

TEST_P(YuvConversionFormTest, EverySampleTripleMatchesTheFormula)
{
    // 256 x 256 pictures, luma x in column x and Cb r in row r, one picture
    // per Cr: chroma once per pixel across, then once per two pixels.
    const int size = 256;
    std::vector<unsigned char> y(size * size), cb(size * size), cr(size * size);
    std::vector<uint32_t> pixels(size * size);
    for (int i = 0; i < size * size; ++i)
        y[i] = static_cast<unsigned char>(i % size);
    // Only the horizontal shift changes; there is a chroma row for each luma row in both rounds,
    // so Cb stays equal to the row number.
    for (int shift : {0, 1})
    {
        const int chromaWidth = size >> shift;
        // At shift 1 the chroma rows are 128 samples long and fill only the first half of the
        // buffer.
        for (int i = 0; i < chromaWidth * size; ++i)
            cb[i] = static_cast<unsigned char>(i / chromaWidth);
        int wrong = 0;
        // Each picture covers all pairs of luma and Cb for one Cr, so 256 of them cover all
        // 16777216 triples.
        for (int v = 0; v < 256; ++v)
        {
            std::fill(cr.begin(), cr.end(), static_cast<unsigned char>(v));
            // The shift pushes out all but the low byte of i, so the top byte equals the column
            // and differs between neighbours. A vector form that mixed up its pixels would show
            // here.
            for (int i = 0; i < size * size; ++i)
                pixels[i] = static_cast<uint32_t>(i) << 24;
            const YuvPicture picture = {y.data(), cb.data(), cr.data(), size, chromaWidth, shift,
                                        0,        0,         0,         size, size};
            ConvertYuvToRgb(picture, pixels.data(), size, GetParam());
            // Stops after ten wrong pixels per shift, as a broken form could otherwise print
            // millions of messages.
            for (int i = 0; i < size * size && wrong < 10; ++i)
            {
                const uint32_t expected = Expected(static_cast<uint32_t>(i) << 24, i % size, i / size, v);
                if (pixels[i] != expected)
                {
                    ++wrong;
                    ADD_FAILURE() << "shift " << shift << " y " << i % size << " u " << i / size << " v " << v
                                  << ": " << std::hex << pixels[i] << " instead of " << expected;
                }
            }
        }
    }
}

TEST_P(YuvConversionFormTest, WholeFramesMatchTheScalarForm)
{
    // Planes of noise in each layout, cut at origins and sizes that leave
    // part groups at both ends and rows alone on a chroma row, converted over
    // pixels of noise with a wider stride.
    const Layout layouts[] = {
        {1, 1, 0, 0, 640, 480, false}, {1, 1, 1, 1, 637, 479, false}, {1, 1, 2, 3, 97, 31, true},
        {1, 0, 3, 2, 333, 100, true},  {0, 0, 5, 1, 700, 50, false},  {0, 0, 0, 0, 64, 8, true},
        {1, 1, 0, 0, 96, 2, false},    {1, 1, 6, 0, 7, 5, false},
    };
    // A fixed seed gives the same noise each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (const Layout& l : layouts)
    {
        const LaidOutPlanes planes(l, 720, 484, [&random](int, size_t) { return random(); });
        ASSERT_TRUE(planes.fits);
        const YuvPicture& picture = planes.picture;
        // The five pixels after each row hold noise too and are compared with the rest, so a write
        // past the row's end is caught.
        const int stride = l.width + 5;
        std::vector<uint32_t> expected(static_cast<size_t>(stride) * l.height);
        for (uint32_t& pixel : expected)
            pixel = static_cast<uint32_t>(random());
        // Both buffers start out equal; the top bytes and the gaps between rows are kept by the
        // conversion, so they would differ from the start otherwise.
        std::vector<uint32_t> got = expected;
        ConvertYuvToRgb(picture, expected.data(), stride, YuvConversionForm::Scalar);
        // For the scalar parameter this compares the form with itself; the tests that use Expected
        // are what tie it to the formula.
        ConvertYuvToRgb(picture, got.data(), stride, GetParam());
        const auto differ = std::mismatch(got.begin(), got.end(), expected.begin());
        EXPECT_TRUE(differ.first == got.end())
            << "shifts " << l.xShift << l.yShift << " origin " << l.originX << "," << l.originY << " size "
            << l.width << "x" << l.height << ": first difference at pixel "
            << (differ.first - got.begin()) % stride << " of row " << (differ.first - got.begin()) / stride;
    }
}

TEST_P(YuvConversionFormTest, WidePicturesMatchTheScalarForm)
{
    // Widths about the vector forms' steps of 16, 32 and 64 pixels and past
    // a thousand (where the runs of chroma terms restart), with odd origins
    // and heights, rows alone on a chroma row, bottom-up planes and strides
    // wider than the picture.
    const Layout layouts[] = {
        {1, 1, 0, 0, 32, 3, false},   {1, 1, 1, 1, 63, 4, true},    {1, 1, 0, 1, 64, 5, false},
        {1, 1, 3, 0, 97, 7, true},    {1, 1, 0, 0, 1023, 6, false}, {1, 1, 2, 1, 1024, 5, false},
        {1, 1, 1, 2, 1056, 9, true},  {1, 1, 0, 3, 2080, 4, false}, {1, 1, 5, 0, 2111, 11, true},
        {1, 0, 1, 1, 1088, 3, false}, {1, 0, 0, 0, 2049, 2, true},  {0, 0, 4, 1, 1030, 3, false},
        {1, 1, 7, 5, 2112, 1, false},
    };
    std::mt19937 random(11);
    for (const Layout& l : layouts)
    {
        // Planes large enough for each layout: the farthest right edge is 7 + 2112 = 2119 and the
        // lowest row ends at 2 + 9 = 11. A new layout must stay within 2128 x 16 or the assertion
        // below fails.
        const LaidOutPlanes planes(l, 2128, 16, [&random](int, size_t) { return random(); });
        ASSERT_TRUE(planes.fits);
        const int stride = l.width + 9;
        std::vector<uint32_t> expected(static_cast<size_t>(stride) * l.height);
        for (uint32_t& pixel : expected)
            pixel = static_cast<uint32_t>(random());
        std::vector<uint32_t> got = expected;
        ConvertYuvToRgb(planes.picture, expected.data(), stride, YuvConversionForm::Scalar);
        ConvertYuvToRgb(planes.picture, got.data(), stride, GetParam());
        const auto differ = std::mismatch(got.begin(), got.end(), expected.begin());
        EXPECT_TRUE(differ.first == got.end())
            << "shifts " << l.xShift << l.yShift << " origin " << l.originX << "," << l.originY << " size "
            << l.width << "x" << l.height << ": first difference at pixel "
            << (differ.first - got.begin()) % stride << " of row " << (differ.first - got.begin()) / stride;
    }
}

// Checks against Expected and not against the scalar form, so a mistake shared by all forms in
// finding the chroma sample would still be seen. One layout has four luma columns to a chroma
// sample.
TEST_P(YuvConversionFormTest, OddOriginsAndBottomUpPlanesMatchTheFormula)
{
    const Layout layouts[] = {
        {1, 1, 0, 0, 38, 20, false}, {1, 1, 3, 1, 37, 21, false}, {1, 1, 1, 3, 40, 19, true},
        {1, 0, 5, 2, 33, 20, true},  {0, 0, 2, 1, 41, 22, false}, {2, 1, 3, 1, 30, 20, false},
        {1, 1, 2, 1, 46, 23, true},  {1, 0, 0, 0, 48, 24, false}, {0, 0, 0, 3, 48, 21, true},
    };
    // The multipliers are odd, so each plane runs through all 256 values before repeating and
    // neighbours always differ. Reading one column too far left or right therefore picks up
    // another value.
    auto sample = [](int plane, size_t i)
    {
        const int n = static_cast<int>(i);
        return plane == 0 ? n * 37 % 256 : plane == 1 ? n * 53 % 256 : 255 - n * 29 % 256;
    };
    for (const Layout& l : layouts)
    {
        const LaidOutPlanes planes(l, 48, 24, sample);
        ASSERT_TRUE(planes.fits);
        const YuvPicture& picture = planes.picture;
        const int stride = l.width + 3;
        // Three spare pixels end each row, and each pixel starts with the same top byte, which
        // must still be there after the conversion.
        std::vector<uint32_t> pixels(static_cast<size_t>(stride) * l.height, 0x5A000000u);
        ConvertYuvToRgb(picture, pixels.data(), stride, GetParam());
        for (int row = 0; row < l.height; ++row)
            for (int x = 0; x < stride; ++x)
            {
                const uint32_t got = pixels[static_cast<size_t>(row) * stride + x];
                if (x >= l.width)
                {
                    ASSERT_EQ(got, 0x5A000000u) << "written past the picture";
                    continue;
                }
                // The origin is added before the shift. With origin 3 and a shift of 1, x = 0 is
                // luma column 3 and chroma 1, while x = 1 is column 4 and chroma 2, so the first
                // chroma sample serves one pixel only. Shifting the origin and x apart would give
                // chroma 1 for both.
                const int lumaRow = l.originY + row, chromaRow = lumaRow >> l.yShift;
                const int chromaX = (l.originX + x) >> l.xShift;
                // Bottom-up layouts have a negative stride, so the offset is worked out in a
                // signed type and leads back from the last row in memory.
                const int sampleY =
                    picture.y[static_cast<ptrdiff_t>(picture.yStride) * lumaRow + l.originX + x];
                const int u = picture.cb[static_cast<ptrdiff_t>(picture.cStride) * chromaRow + chromaX];
                const int v = picture.cr[static_cast<ptrdiff_t>(picture.cStride) * chromaRow + chromaX];
                // Ends the test at the first wrong pixel, whose place is then the one to look at.
                ASSERT_EQ(got, Expected(0x5A000000u, sampleY, u, v))
                    << "shifts " << l.xShift << l.yShift << " origin " << l.originX << "," << l.originY
                    << " at " << x << "," << row;
            }
    }
}
} // namespace
