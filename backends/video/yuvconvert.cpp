/*
 * Converts planar Y'CbCr pictures to 32-bit pixels, either a pixel at a time from lookup tables or
 * with a vector form for the bulk of the columns and the tables for the edges. VectorForms links
 * each vector form to its function and its processor test, and the selection functions search it.
 * The vector forms and the tables have to give identical pixels, since both can work on one row.
 */
#include "backends/video/yuvconvert.h"

#include "backends/video/yuvvector.h"

#include <cstddef>
#include <cstdlib>

namespace
{
// Contributions of each sample value scaled by 2^13, which Clamp() shifts out again. Luma 235
// gives 2088381, and with both chroma samples at 128 (which add 0) each colour channel becomes
// 2088381 >> 13 = 254.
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
            // Luma 126 gives 255 * 110 / 219 = 128.
            alpha[i] = static_cast<unsigned char>(i <= 16 ? 0 : i >= 235 ? 255 : 255 * (i - 16) / 219);
        }
    }
};

const Tables& GetTables()
{
    // Built on first use; C++ guarantees a single initialisation even when several threads arrive
    // together.
    static const Tables tables;
    return tables;
}

inline const unsigned char* Row(const unsigned char* plane, int stride, int row)
{
    return plane + static_cast<ptrdiff_t>(stride) * row;
}

inline uint32_t Clamp(int value)
{
    // Arithmetic shift of the fixed-point sum, then 0..255.
    value >>= 13;
    return static_cast<uint32_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// One pixel straight from the tables, keeping the top byte of old.
inline uint32_t FormulaPixel(const Tables& t, int y, int u, int v, uint32_t old)
{
    const int luma = t.y[y];
    return (old & 0xFF000000u) | Clamp(luma + t.rv[v]) << 16 | Clamp(luma - t.gv[v] - t.gu[u]) << 8 |
           Clamp(luma + t.bu[u]);
}

// Columns [first, last) of the picture, a pixel at a time.
void ConvertColumns(const YuvPicture& p, int first, int last, uint32_t* pixels, int stride)
{
    const Tables& t = GetTables();
    for (int row = 0; row < p.height; ++row)
    {
        const int lumaRow = p.originY + row, chromaRow = lumaRow >> p.yShift;
        const unsigned char* y = Row(p.y, p.yStride, lumaRow);
        const unsigned char* cb = Row(p.cb, p.cStride, chromaRow);
        const unsigned char* cr = Row(p.cr, p.cStride, chromaRow);
        uint32_t* out = pixels + static_cast<ptrdiff_t>(stride) * row;
        for (int x = first; x < last; ++x)
        {
            // The origin is added before the shift: from originX 3 with halved chroma, column 0
            // uses chroma sample 1 and columns 1 and 2 use sample 2.
            const int lumaX = p.originX + x, chromaX = lumaX >> p.xShift;
            out[x] = FormulaPixel(t, y[lumaX], cb[chromaX], cr[chromaX], out[x]);
        }
    }
}

#if defined(__x86_64__)
#define BW_CPU_SUPPORTS(name) __builtin_cpu_supports(name)
#else
#define BW_CPU_SUPPORTS(name) false
#endif

// Fastest first, as FastestYuvConversionForm() takes the first supported entry. Scalar has no
// entry, so a search that finds nothing means the table path.
const struct
{
    YuvConversionForm form;
    int (*convert)(const YuvPicture&, uint32_t*, int);
    bool (*supported)();
} VectorForms[] = {
    {YuvConversionForm::Avx512, ConvertYuvGroupsAvx512,
     []() -> bool { return BW_CPU_SUPPORTS("avx512f") && BW_CPU_SUPPORTS("avx512bw"); }},
    {YuvConversionForm::Avx2, ConvertYuvGroupsAvx2, []() -> bool { return BW_CPU_SUPPORTS("avx2"); }},
    {YuvConversionForm::Sse2, ConvertYuvGroupsSse2, []() -> bool { return BW_CPU_SUPPORTS("sse2"); }},
};

} // namespace

bool PictureFitsPlanes(const YuvPicture& picture, int lumaWidth, int lumaHeight, int chromaWidth,
                       int chromaHeight)
{
    if (picture.width <= 0 || picture.height <= 0 || picture.originX < 0 || picture.originY < 0)
        return false;
    int right = picture.originX + picture.width, bottom = picture.originY + picture.height;
    // The last column is right - 1: origin 3 and width 5 end at luma 7, which with halved chroma
    // needs sample 3 and so a chromaWidth of at least 4. Strides are compared by size, as
    // bottom-up planes have negative ones.
    return right <= lumaWidth && bottom <= lumaHeight && ((right - 1) >> picture.xShift) < chromaWidth &&
           ((bottom - 1) >> picture.yShift) < chromaHeight && std::abs(picture.yStride) >= lumaWidth &&
           std::abs(picture.cStride) >= chromaWidth;
}

bool IsYuvConversionFormSupported(YuvConversionForm form)
{
    for (const auto& v : VectorForms)
        if (v.form == form)
            return v.supported();
    return true;
}

YuvConversionForm FastestYuvConversionForm()
{
    static const YuvConversionForm fastest = []
    {
        for (const auto& v : VectorForms)
            if (v.supported())
                return v.form;
        return YuvConversionForm::Scalar;
    }();
    return fastest;
}

void ConvertYuvToRgb(const YuvPicture& picture, uint32_t* pixels, int stride)
{
    ConvertYuvToRgb(picture, pixels, stride, FastestYuvConversionForm());
}

void ConvertYuvToRgb(const YuvPicture& picture, uint32_t* pixels, int stride, YuvConversionForm form)
{
    int (*convert)(const YuvPicture&, uint32_t*, int) = nullptr;
    for (const auto& v : VectorForms)
        if (v.form == form)
            convert = v.convert;
    if (!convert || picture.xShift > 1)
    {
        ConvertColumns(picture, 0, picture.width, pixels, stride);
        return;
    }
    // Chroma halved across from an odd origin: the first column alone, so
    // that the vector form starts on a sample's first pixel.
    const int head = picture.xShift == 1 ? picture.originX % 2 : 0;
    YuvPicture rest = picture;
    rest.originX += head;
    rest.width -= head;
    // From originX 3 and width 100, head is 1 and rest covers 99 columns from luma 4. If convert
    // handles 96 of them, done is 97 and the tables fill column 0 and columns 97 to 99. A width of
    // 1 leaves rest empty, so convert is not called.
    const int done = head + (rest.width > 0 ? convert(rest, pixels + head, stride) : 0);
    ConvertColumns(picture, 0, head, pixels, stride);
    ConvertColumns(picture, done, picture.width, pixels, stride);
}

void ConvertLumaToAlpha(const YuvPicture& alpha, uint32_t* pixels, int stride)
{
    const Tables& t = GetTables();
    for (int row = 0; row < alpha.height; ++row)
    {
        // The chroma pointers are not read here, so the alpha picture needs just a luma plane.
        const unsigned char* y = Row(alpha.y, alpha.yStride, alpha.originY + row) + alpha.originX;
        uint32_t* out = pixels + static_cast<ptrdiff_t>(stride) * row;
        for (int x = 0; x < alpha.width; ++x)
            out[x] = (out[x] & 0x00FFFFFFu) | static_cast<uint32_t>(t.alpha[y[x]]) << 24;
    }
}
