// Y'CbCr to 32-bit pixel conversion in 13-bit fixed point with the ITU-R
// BT.601 studio-range coefficients (1.164, 1.596, 0.391, 0.813, 2.018). A
// pixel is the u32 0xAARRGGBB (bytes B, G, R, A in memory); conversion writes
// the colour bytes and keeps A.
#pragma once

#include <cstdint>

// One decoded picture: plane pointers at the coded frame's top-left sample;
// the picture starts at (originX, originY) of the luma plane. Chroma planes
// are subsampled by 2^xShift across and 2^yShift down. Strides in bytes
// (negative for bottom-up planes).
struct YuvPicture
{
    const unsigned char* y;
    const unsigned char* cb;
    const unsigned char* cr;
    int yStride;
    int cStride;
    int xShift;
    int yShift;
    int originX;
    int originY;
    int width;
    int height;
};

// The picture lies inside luma planes of lumaWidth x lumaHeight samples and
// chroma planes of chromaWidth x chromaHeight, and the strides hold a row.
bool PictureFitsPlanes(const YuvPicture& picture, int lumaWidth, int lumaHeight, int chromaWidth,
                       int chromaHeight);

// Writes picture.width x picture.height pixels, stride pixels per row.
void ConvertYuvToRgb(const YuvPicture& picture, uint32_t* pixels, int stride);

// The forms of the conversion: each writes the same pixels. The one above is
// the fastest that the processor runs.
enum class YuvConversionForm
{
    Scalar,
    Sse2,
    Avx2,
    Avx512
};

bool IsYuvConversionFormSupported(YuvConversionForm form);
YuvConversionForm FastestYuvConversionForm();

// The conversion in the given form, which must be supported.
void ConvertYuvToRgb(const YuvPicture& picture, uint32_t* pixels, int stride, YuvConversionForm form);

// Sets A of each pixel from the luma of the alpha picture: 0 up to luma 16,
// 255 from 235, 255 * (y - 16) / 219 between.
void ConvertLumaToAlpha(const YuvPicture& alpha, uint32_t* pixels, int stride);
