// The fixed-point Y'CbCr conversion: exact pixels from the BT.601 tables.
#include "platform/video/yuvconvert.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// One row of the colour table: a Y, Cb, Cr triple and the RGB it must give. The top byte of rgb is
// zero, so a test can OR in the byte it expects to be kept.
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

// Wraps whole planes with no origin offset. The chroma stride is width >> shift, which drops a
// remainder, so with shift 1 the width must be even; the callers pass 2 and 4.
YuvPicture Picture(const unsigned char* y, const unsigned char* cb, const unsigned char* cr, int width,
                   int height, int shift)
{
    return {y, cb, cr, width, width >> shift, shift, shift, 0, 0, width, height};
}

TEST(YuvConvert, TablePixelsAndTheTopByteKept)
{
    for (const Case& c : Cases)
    {
        unsigned char y[4] = {c.y, c.y, c.y, c.y};
        // Four different top bytes show that the conversion keeps what was there instead of
        // writing a fixed opacity.
        uint32_t pixels[4] = {0xFF000000u, 0x12000000u, 0, 0xFFFFFFFFu};
        // With shift 1 a 2 x 2 picture needs a single chroma sample, so the addresses of c.u and
        // c.v serve as whole planes.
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
    const unsigned char cb[2] = {128, 90}, cr[2] = {128, 240};
    std::vector<uint32_t> pixels(8, 0xFF000000u);
    ConvertYuvToRgb(Picture(y, cb, cr, 4, 2, 1), pixels.data(), 4);
    for (int row = 0; row < 2; ++row)
    {
        EXPECT_EQ(pixels[row * 4 + 0], pixels[row * 4 + 1]);
        // 81, 90, 240 is the red row of the table above, here under the top byte 0xFF.
        EXPECT_EQ(pixels[row * 4 + 2], 0xFFFE0000u);
        EXPECT_EQ(pixels[row * 4 + 3], 0xFFFE0000u);
    }
}

TEST(YuvConvert, PictureOriginAndOutputStride)
{
    // 4:4:4 planes of 3 x 2; the picture is the right 2 x 1 of the lower row.
    const unsigned char y[6] = {0, 0, 0, 0, 235, 16};
    const unsigned char c[6] = {128, 128, 128, 128, 128, 128};
    // Origin (1, 1) with stride 3 starts reading at y[1 * 3 + 1], which is 235, and then takes 16.
    YuvPicture picture = {y, c, c, 3, 3, 0, 0, 1, 1, 2, 1};
    uint32_t pixels[3] = {0, 0, 0x77777777u};
    ConvertYuvToRgb(picture, pixels, 3);
    EXPECT_EQ(pixels[0], 0x00FEFEFEu);
    EXPECT_EQ(pixels[1], 0x00000000u);
    // The picture is two pixels wide in a row of three, so the last pixel must stay untouched.
    EXPECT_EQ(pixels[2], 0x77777777u);
}

TEST(YuvConvert, LumaBecomesOpacity)
{
    const unsigned char y[8] = {0, 16, 17, 125, 234, 235, 255, 200};
    // Luma 16 to 235 is stretched to 0 to 255, cut down and clamped: 200 gives 184 * 255 / 219 =
    // 214.2, so 214.
    const uint32_t expected[8] = {0, 0, 1, 126, 253, 255, 255, 214};
    std::vector<uint32_t> pixels(8, 0x00ABCDEFu);
    // The chroma planes are null because only luma feeds the alpha.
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
        // Fitting exactly is allowed, as 2 + 30 = 32 shows, while 1 + 16 = 17 rows is one too
        // many. A negative stride counts by its size.
        int originX, originY, width, height, yStride, cStride;
        bool fits;
    } cases[] = {
        {0, 0, 32, 16, 32, 16, true},  {2, 2, 30, 14, 48, 24, true},   {0, 0, 33, 16, 48, 24, false},
        {0, 1, 32, 16, 48, 24, false}, {-1, 0, 8, 8, 48, 24, false},   {0, 0, 0, 16, 48, 24, false},
        {0, 0, 32, 16, 16, 16, false}, {0, 0, 32, 16, -32, -16, true}, {0, 0, 32, 16, 32, 8, false},
    };
    for (const auto& c : cases)
    {
        YuvPicture picture = {nullptr, nullptr,   nullptr,   c.yStride, c.cStride, 1,
                              1,       c.originX, c.originY, c.width,   c.height};
        EXPECT_EQ(PictureFitsPlanes(picture, 32, 16, 16, 8), c.fits)
            << c.originX << "," << c.originY << " " << c.width << "x" << c.height;
    }
    // Chroma planes too small for the picture's right edge.
    YuvPicture wide = {nullptr, nullptr, nullptr, 32, 16, 1, 1, 0, 0, 32, 16};
    // A width of 32 needs 32 >> 1 = 16 chroma samples, one more than the 15 given.
    EXPECT_FALSE(PictureFitsPlanes(wide, 32, 16, 15, 8));
}
} // namespace
