// The vector conversion in AVX2 (this file is built for it): 16 pixels a
// group, the lanes ordered so that the packing into pixels needs no
// crossing of 128-bit halves; halved chroma across goes 32 pixels at a time.
#include "backends/video/yuvvector.h"

#if defined(__AVX2__)
#include "backends/video/yuvvectorkernel.h"

#include <immintrin.h>

namespace
{
struct Avx2
{
    typedef short W __attribute__((vector_size(32)));
    typedef unsigned short U __attribute__((vector_size(32)));
    static constexpr int Words = 16;

    static __m256i Widened(const unsigned char* p)
    {
        return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }

    // Pixels 0-3 and 8-11 in the low half, 4-7 and 12-15 in the high half.
    static W Samples(const unsigned char* p) { return W(_mm256_permute4x64_epi64(Widened(p), 0xD8)); }

    // Sample pairs 0, 2, 4, 6 in the low half and 1, 3, 5, 7 in the high half,
    // so that each half's duplicated quarters come in the order of Samples.
    static W PairedSamples(const unsigned char* p)
    {
        return W(_mm256_permutevar8x32_epi32(Widened(p), _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7)));
    }

    static void Duplicate(W x, W& first, W& second)
    {
        first = W(_mm256_unpacklo_epi16(__m256i(x), __m256i(x)));
        second = W(_mm256_unpackhi_epi16(__m256i(x), __m256i(x)));
    }

    static W MulHi(W a, W b) { return W(_mm256_mulhi_epi16(__m256i(a), __m256i(b))); }

    static W AddIfGreater(W x, W a, W b) { return x - W(a > b); }

    static void StorePixels(W blue, W green, W red, uint32_t* out)
    {
        const __m256i blueRed = _mm256_packus_epi16(__m256i(blue), __m256i(red));
        const __m256i greenNone = _mm256_packus_epi16(__m256i(green), _mm256_setzero_si256());
        const __m256i bg = _mm256_unpacklo_epi8(blueRed, greenNone);
        const __m256i r0 = _mm256_unpackhi_epi8(blueRed, greenNone);
        KeepAlpha(_mm256_unpacklo_epi16(bg, r0), out);
        KeepAlpha(_mm256_unpackhi_epi16(bg, r0), out + 8);
    }

    static void KeepAlpha(__m256i colour, uint32_t* out)
    {
        __m256i* target = reinterpret_cast<__m256i*>(out);
        const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u));
        _mm256_storeu_si256(target, _mm256_blendv_epi8(colour, _mm256_loadu_si256(target), alpha));
    }
};
// Two groups (32 pixels) of halved chroma with the terms of each sample used
// once for its even and once for its odd pixel, not duplicated: a vector of
// the even pixels and one of the odd, whose low lanes hold pixels 0-3, 8-11,
// 16-19 and 24-27 and whose high lanes the others, so that the samples of a
// lane are those of its pixels and the packing into pixels crosses no lane.
struct EvenOddPairs
{
    using W = Avx2::W;

    static __m256i Bytes(int a0, int a1, int a2, int a3, int b0, int b1, int b2, int b3)
    {
        return _mm256_setr_epi32(a0, a1, a2, a3, b0, b1, b2, b3);
    }

    // Sample pairs 0, 2, 4, 6 in the low lanes and 1, 3, 5, 7 in the high.
    static W Samples(const unsigned char* p)
    {
        const __m256i both =
            _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        return W(_mm256_shuffle_epi8(both, Bytes(int(0x80018000), int(0x80058004), int(0x80098008),
                                                 int(0x800D800C), int(0x80038002), int(0x80078006),
                                                 int(0x800B800A), int(0x800F800E))));
    }

    // The luma terms of 32 pixels: the even ones and the odd ones.
    struct RowLuma
    {
        LumaTerms<Avx2> even, odd;
    };

    static RowLuma LumaOfRow(const unsigned char* y, const Constants<Avx2>& k)
    {
        const __m256i quads =
            _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(y)),
                                        _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
        return {LumaOf(W(_mm256_shuffle_epi8(quads, EvenBytes())), k),
                LumaOf(W(_mm256_shuffle_epi8(quads, OddBytes())), k)};
    }

    static void StoreRow(const RowLuma& luma, const GroupTerms<Avx2>& terms, uint32_t* out)
    {
        const LumaTerms<Avx2>&even = luma.even, &odd = luma.odd;
        const W* t = terms.term;
        const __m256i blue =
            Packed(Channel(even, t[BlueBase], t[BlueLimit]), Channel(odd, t[BlueBase], t[BlueLimit]));
        const __m256i green =
            Packed(Channel(even, t[GreenBase], t[GreenLimit]), Channel(odd, t[GreenBase], t[GreenLimit]));
        const __m256i red = _mm256_packus_epi16(__m256i(Channel(even, t[RedBase], t[RedLimit])),
                                                __m256i(Channel(odd, t[RedBase], t[RedLimit])));
        // Blue and green in the lanes' pixel order, red beside a zero byte.
        const __m256i bgLow = _mm256_unpacklo_epi8(blue, green), bgHigh = _mm256_unpackhi_epi8(blue, green);
        const __m256i rLow = _mm256_shuffle_epi8(red, Bytes(int(0x80088000), int(0x80098001), int(0x800A8002),
                                                            int(0x800B8003), int(0x80088000), int(0x80098001),
                                                            int(0x800A8002), int(0x800B8003)));
        const __m256i rHigh = _mm256_shuffle_epi8(
            red, Bytes(int(0x800C8004), int(0x800D8005), int(0x800E8006), int(0x800F8007), int(0x800C8004),
                       int(0x800D8005), int(0x800E8006), int(0x800F8007)));
        Avx2::KeepAlpha(_mm256_unpacklo_epi16(bgLow, rLow), out);
        Avx2::KeepAlpha(_mm256_unpackhi_epi16(bgLow, rLow), out + 8);
        Avx2::KeepAlpha(_mm256_unpacklo_epi16(bgHigh, rHigh), out + 16);
        Avx2::KeepAlpha(_mm256_unpackhi_epi16(bgHigh, rHigh), out + 24);
    }

    // A row of count pairs, the luma of each pair worked out before the
    // previous one is stored.
    static void ConvertRow(const unsigned char* y, const GroupTerms<Avx2>* terms, int count,
                           const Constants<Avx2>& k, uint32_t* out)
    {
        RowLuma luma = LumaOfRow(y, k);
        for (int i = 0; i + 1 < count; ++i)
        {
            const RowLuma next = LumaOfRow(y + 32 * (i + 1), k);
            StoreRow(luma, terms[i], out + 32 * i);
            luma = next;
        }
        StoreRow(luma, terms[count - 1], out + 32 * (count - 1));
    }

    static __m256i EvenBytes()
    {
        return Bytes(int(0x80028000), int(0x80068004), int(0x800A8008), int(0x800E800C), int(0x80028000),
                     int(0x80068004), int(0x800A8008), int(0x800E800C));
    }

    static __m256i OddBytes()
    {
        return Bytes(int(0x80038001), int(0x80078005), int(0x800B8009), int(0x800F800D), int(0x80038001),
                     int(0x80078005), int(0x800B8009), int(0x800F800D));
    }

    // A channel of the even and the odd pixels as bytes in the lanes' pixel
    // order: even 0, odd 0, even 1, odd 1 and so on.
    static __m256i Packed(W even, W odd)
    {
        const __m256i both = _mm256_packus_epi16(__m256i(even), __m256i(odd));
        return _mm256_shuffle_epi8(both, Bytes(0x09010800, 0x0B030A02, 0x0D050C04, 0x0F070E06, 0x09010800,
                                               0x0B030A02, 0x0D050C04, 0x0F070E06));
    }

    // The terms of a run of pairs first, then the rows from them: each pass
    // is a chain of its own, short enough that successive pairs overlap.
    static int Convert(const unsigned char* cb, const unsigned char* cr, const RowSet& rows, int groups,
                       const Constants<Avx2>& k)
    {
        constexpr int Run = 32;
        GroupTerms<Avx2> terms[Run];
        const int pairs = groups / 2;
        for (int first = 0; first < pairs; first += Run)
        {
            const int count = pairs - first < Run ? pairs - first : Run;
            for (int i = 0; i < count; ++i)
                ChromaTerms(Samples(cb + 16 * (first + i)), Samples(cr + 16 * (first + i)), k, terms[i]);
            for (int r = 0; r < rows.count; ++r)
                ConvertRow(rows.y[r] + 32 * first, terms, count, k, rows.out[r] + 32 * first);
        }
        return 2 * pairs;
    }
};
} // namespace

int ConvertYuvGroupsAvx2(const YuvPicture& picture, uint32_t* pixels, int stride)
{
    return ConvertGroups<Avx2, EvenOddPairs>(picture, pixels, stride);
}
#else
int ConvertYuvGroupsAvx2(const YuvPicture&, uint32_t*, int)
{
    return 0;
}
#endif
