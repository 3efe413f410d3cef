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

void ConvertYuvToRgb(const YuvPicture& picture, uint32_t* pixels, int stride)
{
    const Tables& t = GetTables();
    for (int row = 0; row < picture.height; ++row)
    {
        int lumaRow = picture.originY + row;
        int chromaRow = lumaRow >> picture.yShift;
        const unsigned char* y = Row(picture.y, picture.yStride, lumaRow);
        const unsigned char* cb = Row(picture.cb, picture.cStride, chromaRow);
        const unsigned char* cr = Row(picture.cr, picture.cStride, chromaRow);
        uint32_t* out = pixels + static_cast<ptrdiff_t>(stride) * row;
        for (int x = 0; x < picture.width; ++x)
        {
            int lumaX = picture.originX + x;
            int chromaX = lumaX >> picture.xShift;
            int luma = t.y[y[lumaX]];
            int u = cb[chromaX], v = cr[chromaX];
            uint32_t blue = Clamp(luma + t.bu[u]);
            uint32_t green = Clamp(luma - t.gv[v] - t.gu[u]);
            uint32_t red = Clamp(luma + t.rv[v]);
            out[x] = (out[x] & 0xFF000000u) | red << 16 | green << 8 | blue;
        }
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
