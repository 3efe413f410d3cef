#include "platform/video/yuvconvert.h"

#include <cstddef>
#include <cstdlib>

namespace
{
struct Tables
{
    int y[256];
    int rv[256];
    int gu[256];
    int gv[256];
    int bu[256];
    unsigned char alpha[256];

    Tables()
    {
        for (int i = 0; i < 256; ++i)
        {
            // Each product truncated toward zero.
            y[i] = static_cast<int>(9535.988 * (i - 16));
            rv[i] = static_cast<int>(13074.932 * (i - 128));
            gu[i] = static_cast<int>(3203.572 * (i - 128));
            gv[i] = static_cast<int>(6660.596 * (i - 128));
            bu[i] = static_cast<int>(16531.956 * (i - 128));
            alpha[i] = static_cast<unsigned char>(i <= 16 ? 0 : i >= 235 ? 255 : 255 * (i - 16) / 219);
        }
    }
};

const Tables& GetTables()
{
    static const Tables tables;
    return tables;
}

inline uint32_t Clamp(int value)
{
    // Arithmetic shift of the fixed-point sum, then 0..255.
    value >>= 13;
    return static_cast<uint32_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

inline const unsigned char* Row(const unsigned char* plane, int stride, int row)
{
    return plane + static_cast<ptrdiff_t>(stride) * row;
}
} // namespace

bool PictureFitsPlanes(const YuvPicture& picture, int lumaWidth, int lumaHeight, int chromaWidth,
                       int chromaHeight)
{
    if (picture.width <= 0 || picture.height <= 0 || picture.originX < 0 || picture.originY < 0)
        return false;
    int right = picture.originX + picture.width, bottom = picture.originY + picture.height;
    return right <= lumaWidth && bottom <= lumaHeight && ((right - 1) >> picture.xShift) < chromaWidth &&
           ((bottom - 1) >> picture.yShift) < chromaHeight && std::abs(picture.yStride) >= lumaWidth &&
           std::abs(picture.cStride) >= chromaWidth;
}

// One pixel from its luma term and the three chroma terms of its sample.
inline uint32_t Pixel(uint32_t old, int luma, int red, int green, int blue)
{
    return (old & 0xFF000000u) | Clamp(luma + red) << 16 | Clamp(luma - green) << 8 | Clamp(luma + blue);
}

// One row: the chroma terms change only with the chroma sample.
void ConvertRow(const Tables& t, const unsigned char* y, const unsigned char* cb, const unsigned char* cr,
                int originX, int xShift, int width, uint32_t* out)
{
    int sample = -1, red = 0, green = 0, blue = 0;
    for (int x = 0; x < width; ++x)
    {
        int chromaX = (originX + x) >> xShift;
        if (chromaX != sample)
        {
            sample = chromaX;
            int u = cb[chromaX], v = cr[chromaX];
            red = t.rv[v];
            green = t.gv[v] + t.gu[u];
            blue = t.bu[u];
        }
        out[x] = Pixel(out[x], t.y[y[x]], red, green, blue);
    }
}

void ConvertYuvToRgb(const YuvPicture& picture, uint32_t* pixels, int stride)
{
    const Tables& t = GetTables();
    const YuvPicture p = picture;
    for (int row = 0; row < p.height; ++row)
    {
        int lumaRow = p.originY + row;
        int chromaRow = lumaRow >> p.yShift;
        ConvertRow(t, Row(p.y, p.yStride, lumaRow) + p.originX, Row(p.cb, p.cStride, chromaRow),
                   Row(p.cr, p.cStride, chromaRow), p.originX, p.xShift, p.width,
                   pixels + static_cast<ptrdiff_t>(stride) * row);
    }
}

void ConvertLumaToAlpha(const YuvPicture& alpha, uint32_t* pixels, int stride)
{
    const Tables& t = GetTables();
    for (int row = 0; row < alpha.height; ++row)
    {
        const unsigned char* y = Row(alpha.y, alpha.yStride, alpha.originY + row) + alpha.originX;
        uint32_t* out = pixels + static_cast<ptrdiff_t>(stride) * row;
        for (int x = 0; x < alpha.width; ++x)
            out[x] = (out[x] & 0x00FFFFFFu) | static_cast<uint32_t>(t.alpha[y[x]]) << 24;
    }
}
