#include "backends/video/yuvconvert.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// One pixel straight from the tables, keeping the top byte of old.
inline uint32_t FormulaPixel(const Tables& t, int y, int u, int v, uint32_t old)
{
    const int luma = LumaTerm(y);
    return (old & 0xFF000000u) | Clamp(luma + t.rv[v]) << 16 | Clamp(luma - t.gv[v] - t.gu[u]) << 8 |
           Clamp(luma + t.bu[u]);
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
#if defined(__x86_64__)
#define BW_AVX2 __attribute__((target("avx2")))

// The sums of the formula in 16-bit lanes. A fixed-point term T is split as
// 8192 * hi + lo with lo >= 0, and (A + B) >> 13 = hi(A) + hi(B) + ((lo(A) +
// lo(B)) >> 13) exactly. A chroma term is kept as the int32 lo + 65536 * hi, so
// that two of them add as two 16-bit halves; the luma term's constant
// -9536 * 16 = 8192 * -19 + 3072 is folded into one chroma term per channel.
struct SplitTables
{
    int32_t red[256];    // by Cr
    int32_t green[256];  // by Cr, -gv
    int32_t greenU[256]; // by Cb, -gu
    int32_t blue[256];   // by Cb

    SplitTables()
    {
        const Tables& t = GetTables();
        for (int i = 0; i < 256; ++i)
        {
            red[i] = Split(t.rv[i], true);
            green[i] = Split(-t.gv[i], true);
            greenU[i] = Split(-t.gu[i], false);
            blue[i] = Split(t.bu[i], true);
        }
    }

    static int32_t Split(int term, bool withLumaConstant)
    {
        const int hi = (term >> 13) - (withLumaConstant ? 19 : 0);
        const int lo = (term & 8191) + (withLumaConstant ? 3072 : 0);
        return static_cast<int32_t>(static_cast<uint32_t>(lo) + (static_cast<uint32_t>(hi) << 16));
    }
};

const SplitTables& GetSplitTables()
{
    static const SplitTables tables;
    return tables;
}

// The chroma terms of one chroma row, one int32 per sample.
struct SplitChromaRow
{
    SplitChromaRow(int firstSample, int count)
        : first(firstSample), red(size_t(count)), green(red.size()), blue(red.size())
    {
    }

    BW_AVX2 void Fill(const unsigned char* cb, const unsigned char* cr)
    {
        const SplitTables& s = GetSplitTables();
        const unsigned char *u = cb + first, *v = cr + first;
        int32_t *r = red.data(), *g = green.data(), *b = blue.data();
        const size_t count = red.size();
        size_t j = 0;
        for (; j + 8 <= count; j += 8)
        {
            const __m256i du = Centred(u + j), dv = Centred(v + j);
            const __m256i absU = _mm256_abs_epi32(du), absV = _mm256_abs_epi32(dv);
            Store(r + j, Packed(Term(dv, absV, 13075, 4456)));
            const __m256i greens = _mm256_add_epi32(Term(dv, absV, 6661, 26477), Term(du, absU, 3204, 28049));
            Store(g + j, Packed(_mm256_sub_epi32(_mm256_setzero_si256(), greens)));
            Store(b + j, Packed(Term(du, absU, 16532, 2884)));
        }
        for (; j < count; ++j)
        {
            r[j] = s.red[v[j]];
            g[j] = s.green[v[j]] + s.greenU[u[j]];
            b[j] = s.blue[u[j]];
        }
    }

    // Eight samples less 128.
    BW_AVX2 static __m256i Centred(const unsigned char* p)
    {
        const __m256i samples = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
        return _mm256_sub_epi32(samples, _mm256_set1_epi32(128));
    }

    // A table's product (n - f) * d truncated toward zero, without the table:
    // n * d - sign(d) * ceil(f * |d|), where f * |d| is never a whole number
    // and its floor is |d| * m >> 16 (m = f * 65536 rounded) for |d| <= 128.
    BW_AVX2 static __m256i Term(__m256i d, __m256i absD, int n, int m)
    {
        const __m256i floor = _mm256_srli_epi32(_mm256_mullo_epi32(absD, _mm256_set1_epi32(m)), 16);
        const __m256i ceiling = _mm256_add_epi32(floor, _mm256_set1_epi32(1));
        return _mm256_sub_epi32(_mm256_mullo_epi32(d, _mm256_set1_epi32(n)), _mm256_sign_epi32(ceiling, d));
    }

    // SplitTables::Split(term, true) for eight terms: lo + 65536 * hi is the
    // term plus 57344 * hi.
    BW_AVX2 static __m256i Packed(__m256i term)
    {
        const __m256i hi = _mm256_srai_epi32(term, 13);
        const __m256i packed =
            _mm256_add_epi32(term, _mm256_sub_epi32(_mm256_slli_epi32(hi, 16), _mm256_slli_epi32(hi, 13)));
        return _mm256_add_epi32(packed, _mm256_set1_epi32(3072 - 19 * 65536));
    }

    BW_AVX2 static void Store(int32_t* terms, __m256i value)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(terms), value);
    }

    int first;
    std::vector<int32_t> red, green, blue;
};

// 16 luma samples as the two halves of their term, the constant left out.
struct LumaHalves
{
    __m256i hi, lo;
};

BW_AVX2 inline LumaHalves SplitLuma(const unsigned char* y)
{
    const __m256i samples = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y)));
    const __m256i factor = _mm256_set1_epi16(9536);
    const __m256i low = _mm256_mullo_epi16(samples, factor), high = _mm256_mulhi_epu16(samples, factor);
    LumaHalves luma;
    luma.hi = _mm256_add_epi16(_mm256_slli_epi16(high, 3), _mm256_srli_epi16(low, 13));
    // The luma term less 9536 * (sample - 16): +1 below 16, -1 above, and a
    // further -1 from 100 and from 183.
    __m256i lo = _mm256_and_si256(low, _mm256_set1_epi16(8191));
    lo = _mm256_sub_epi16(lo, _mm256_cmpgt_epi16(_mm256_set1_epi16(16), samples));
    lo = _mm256_add_epi16(lo, _mm256_cmpgt_epi16(samples, _mm256_set1_epi16(16)));
    lo = _mm256_add_epi16(lo, _mm256_cmpgt_epi16(samples, _mm256_set1_epi16(99)));
    luma.lo = _mm256_add_epi16(lo, _mm256_cmpgt_epi16(samples, _mm256_set1_epi16(182)));
    return luma;
}

// The halves of 16 pixels' chroma terms from 8 samples (each serving two).
BW_AVX2 inline LumaHalves HalfChroma(const int32_t* terms)
{
    const __m256i packed = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(terms));
    const __m256i lows = _mm256_setr_epi8(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13, 0, 1, 0, 1, 4,
                                          5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13);
    const __m256i highs = _mm256_add_epi8(lows, _mm256_set1_epi8(2));
    return {_mm256_shuffle_epi8(packed, highs), _mm256_shuffle_epi8(packed, lows)};
}

// The halves of 16 pixels' chroma terms from 16 samples.
BW_AVX2 inline LumaHalves FullChroma(const int32_t* terms)
{
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(terms));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(terms + 8));
    const __m256i mask = _mm256_set1_epi32(0xFFFF);
    const __m256i lo = _mm256_packus_epi32(_mm256_and_si256(a, mask), _mm256_and_si256(b, mask));
    const __m256i hi = _mm256_packs_epi32(_mm256_srai_epi32(a, 16), _mm256_srai_epi32(b, 16));
    return {_mm256_permute4x64_epi64(hi, 0xD8), _mm256_permute4x64_epi64(lo, 0xD8)};
}

BW_AVX2 inline __m256i Channel(const LumaHalves& luma, const LumaHalves& chroma)
{
    const __m256i carry = _mm256_srli_epi16(_mm256_add_epi16(luma.lo, chroma.lo), 13);
    return _mm256_add_epi16(_mm256_add_epi16(luma.hi, chroma.hi), carry);
}

// 16 channel values of each colour, clamped by the packs, into 16 pixels that
// keep the top byte of out.
BW_AVX2 inline void StorePixels(__m256i red, __m256i green, __m256i blue, uint32_t* out)
{
    const __m256i blueRed = _mm256_packus_epi16(blue, red);
    const __m256i greenNone = _mm256_packus_epi16(green, _mm256_setzero_si256());
    const __m256i bg = _mm256_unpacklo_epi8(blueRed, greenNone),
                  r0 = _mm256_unpackhi_epi8(blueRed, greenNone);
    const __m256i low = _mm256_unpacklo_epi16(bg, r0), high = _mm256_unpackhi_epi16(bg, r0);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    __m256i* target = reinterpret_cast<__m256i*>(out);
    const __m256i first = _mm256_permute2x128_si256(low, high, 0x20);
    const __m256i second = _mm256_permute2x128_si256(low, high, 0x31);
    _mm256_storeu_si256(target, _mm256_or_si256(first, _mm256_and_si256(_mm256_loadu_si256(target), alpha)));
    _mm256_storeu_si256(target + 1,
                        _mm256_or_si256(second, _mm256_and_si256(_mm256_loadu_si256(target + 1), alpha)));
}

template <int Shift> BW_AVX2 inline LumaHalves ChromaHalves(const int32_t* terms)
{
    return Shift == 1 ? HalfChroma(terms) : FullChroma(terms);
}

template <int Shift>
BW_AVX2 void ConvertRowAvx2(const unsigned char* y, const SplitChromaRow& chroma, int width, uint32_t* out)
{
    for (int x = 0; x + 16 <= width; x += 16)
    {
        const LumaHalves luma = SplitLuma(y + x);
        const int j = x >> Shift;
        StorePixels(Channel(luma, ChromaHalves<Shift>(chroma.red.data() + j)),
                    Channel(luma, ChromaHalves<Shift>(chroma.green.data() + j)),
                    Channel(luma, ChromaHalves<Shift>(chroma.blue.data() + j)), out + x);
    }
}

// 4:4:4, or chroma halved across from an even origin: 16 pixels at a time.
bool SuitsAvx2(const YuvPicture& p)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 && (p.xShift == 0 || (p.xShift == 1 && p.originX % 2 == 0));
}

BW_AVX2 void ConvertAvx2(const YuvPicture& p, uint32_t* pixels, int stride)
{
    const Tables& t = GetTables();
    const int first = p.originX >> p.xShift;
    SplitChromaRow chroma(first, ((p.originX + p.width - 1) >> p.xShift) - first + 1);
    int chromaRowFilled = -1;
    const int whole = p.width / 16 * 16;
    for (int row = 0; row < p.height; ++row)
    {
        const int lumaRow = p.originY + row, chromaRow = lumaRow >> p.yShift;
        const unsigned char* cb = Row(p.cb, p.cStride, chromaRow);
        const unsigned char* cr = Row(p.cr, p.cStride, chromaRow);
        if (chromaRow != chromaRowFilled)
        {
            chroma.Fill(cb, cr);
            chromaRowFilled = chromaRow;
        }
        const unsigned char* y = Row(p.y, p.yStride, lumaRow) + p.originX;
        uint32_t* out = pixels + static_cast<ptrdiff_t>(stride) * row;
        if (p.xShift == 1)
            ConvertRowAvx2<1>(y, chroma, whole, out);
        else
            ConvertRowAvx2<0>(y, chroma, whole, out);
        for (int x = whole; x < p.width; ++x)
        {
            const int sample = (p.originX + x) >> p.xShift;
            out[x] = FormulaPixel(t, y[x], cb[sample], cr[sample], out[x]);
        }
    }
}
#else
bool SuitsAvx2(const YuvPicture&)
{
    return false;
}

void ConvertAvx2(const YuvPicture&, uint32_t*, int) {}
#endif
} // namespace

void ConvertYuvToRgb(const YuvPicture& picture, uint32_t* pixels, int stride)
{
    if (SuitsAvx2(picture))
    {
        ConvertAvx2(picture, pixels, stride);
        return;
    }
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
