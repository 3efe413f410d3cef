#include "platform/video/yuvconvert.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace
{
struct Tables
{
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

namespace
{
// The loops below are built twice, for AVX2 and for any x86-64, the better
// one chosen when the program loads.
#if defined(__x86_64__)
#define BW_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define BW_VECTOR_CLONES
#endif

// The chroma terms of count samples, each stored for the 2^Shift pixels it
// serves.
template <int Shift>
inline void ExpandChroma(const Tables& t, const unsigned char* cb, const unsigned char* cr, int count,
                         int* __restrict red, int* __restrict green, int* __restrict blue)
{
    for (int j = 0; j < count; ++j)
    {
        const int u = cb[j], v = cr[j];
        const int r = t.rv[v], g = t.gv[v] + t.gu[u], b = t.bu[u];
        for (int k = 0; k < 1 << Shift; ++k)
        {
            red[(j << Shift) + k] = r;
            green[(j << Shift) + k] = g;
            blue[(j << Shift) + k] = b;
        }
    }
}

BW_VECTOR_CLONES void ExpandFullChroma(const Tables& t, const unsigned char* cb, const unsigned char* cr,
                                       int count, int* red, int* green, int* blue)
{
    ExpandChroma<0>(t, cb, cr, count, red, green, blue);
}

BW_VECTOR_CLONES void ExpandHalfChroma(const Tables& t, const unsigned char* cb, const unsigned char* cr,
                                       int count, int* red, int* green, int* blue)
{
    ExpandChroma<1>(t, cb, cr, count, red, green, blue);
}

// The chroma terms of one picture row, per pixel of the samples that the row
// touches: rows that share a chroma row (4:2:0) look them up once. Pixel x of
// the picture is at x + phase.
class ChromaTerms
{
public:
    ChromaTerms(int originX, int width, int xShift)
        : m_First(originX >> xShift), m_Count(((originX + width - 1) >> xShift) - m_First + 1),
          m_Phase(originX - (m_First << xShift)), m_Shift(xShift), m_Red(size_t(m_Count) << xShift),
          m_Green(m_Red.size()), m_Blue(m_Red.size())
    {
    }

    void Fill(const Tables& t, const unsigned char* cb, const unsigned char* cr)
    {
        cb += m_First;
        cr += m_First;
        if (m_Shift == 0)
            ExpandFullChroma(t, cb, cr, m_Count, m_Red.data(), m_Green.data(), m_Blue.data());
        else if (m_Shift == 1)
            ExpandHalfChroma(t, cb, cr, m_Count, m_Red.data(), m_Green.data(), m_Blue.data());
        else
            for (size_t x = 0; x < m_Red.size(); ++x)
            {
                const int u = cb[x >> m_Shift], v = cr[x >> m_Shift];
                m_Red[x] = t.rv[v];
                m_Green[x] = t.gv[v] + t.gu[u];
                m_Blue[x] = t.bu[u];
            }
    }

    const int* Red(int x) const { return &m_Red[size_t(x + m_Phase)]; }
    const int* Green(int x) const { return &m_Green[size_t(x + m_Phase)]; }
    const int* Blue(int x) const { return &m_Blue[size_t(x + m_Phase)]; }

    int row = -1;

private:
    int m_First, m_Count, m_Phase, m_Shift;
    std::vector<int> m_Red, m_Green, m_Blue;
};

inline uint32_t Clamp(int value)
{
    // Arithmetic shift of the fixed-point sum, then 0..255.
    value >>= 13;
    return static_cast<uint32_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// The luma term 9535.988 * (sample - 16) truncated toward zero, worked out
// without a lookup so that a row of them vectorises: for k = sample - 16 > 0
// it is 9536 * k less 0.012 * k rounded up (1 for k up to 83, 2 up to 166, 3
// up to 239); for k < 0 (down to -16) it is 9536 * k + 1.
inline int LumaTerm(int sample)
{
    const int k = sample - 16;
    return 9536 * k + (k < 0) - (k > 0) - (k >= 84) - (k >= 167);
}

// Luma terms a chunk at a time, worked out first; the pixels then come from the
// terms in a pass without lookups, which vectorises.
const int ChunkPixels = 256;

void WritePixels(const int* luma, const int* red, const int* green, const int* blue, int count, uint32_t* out)
{
    for (int i = 0; i < count; ++i)
        out[i] = (out[i] & 0xFF000000u) | Clamp(luma[i] + red[i]) << 16 | Clamp(luma[i] - green[i]) << 8 |
                 Clamp(luma[i] + blue[i]);
}

BW_VECTOR_CLONES void ConvertRow(const unsigned char* y, const ChromaTerms& chroma, int width, uint32_t* out)
{
    int luma[ChunkPixels];
    for (int x = 0; x < width; x += ChunkPixels)
    {
        const int count = std::min(ChunkPixels, width - x);
        for (int i = 0; i < count; ++i)
            luma[i] = LumaTerm(y[x + i]);
        WritePixels(luma, chroma.Red(x), chroma.Green(x), chroma.Blue(x), count, out + x);
    }
}
} // namespace

void ConvertYuvToRgb(const YuvPicture& picture, uint32_t* pixels, int stride)
{
    const Tables& t = GetTables();
    const YuvPicture p = picture;
    ChromaTerms chroma(p.originX, p.width, p.xShift);
    for (int row = 0; row < p.height; ++row)
    {
        const int lumaRow = p.originY + row;
        const int chromaRow = lumaRow >> p.yShift;
        if (chromaRow != chroma.row)
        {
            chroma.Fill(t, Row(p.cb, p.cStride, chromaRow), Row(p.cr, p.cStride, chromaRow));
            chroma.row = chromaRow;
        }
        ConvertRow(Row(p.y, p.yStride, lumaRow) + p.originX, chroma, p.width,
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
