// The vector conversion in AVX2 (this file is built for it): 16 pixels a
// group, the lanes ordered so that the packing into pixels needs no
// crossing of 128-bit halves.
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
} // namespace

int ConvertYuvGroupsAvx2(const YuvPicture& picture, uint32_t* pixels, int stride)
{
    return ConvertGroups<Avx2>(picture, pixels, stride);
}
#else
int ConvertYuvGroupsAvx2(const YuvPicture&, uint32_t*, int)
{
    return 0;
}
#endif
