// The vector conversion in AVX-512 BW (this file is built for it): 32 pixels
// a group, the lanes ordered so that the packing into pixels needs no
// crossing of 128-bit quarters; the top byte of each pixel is never written
// (the stores skip it).
#include "backends/video/yuvvector.h"

#if defined(__AVX512F__) && defined(__AVX512BW__)
#include "backends/video/yuvvectorkernel.h"

#include <immintrin.h>

namespace
{
struct Avx512
{
    typedef short W __attribute__((vector_size(64)));
    typedef unsigned short U __attribute__((vector_size(64)));
    static constexpr int Words = 32;

    static __m512i Widened(const unsigned char* p)
    {
        return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    }

    // Quarter k holds pixels 4k..4k+3 and 16+4k..16+4k+3.
    static W Samples(const unsigned char* p)
    {
        // (The masked forms of the permutes: the plain ones trip a false warning
        // of uninitialised use in GCC 12's headers.)
        return W(_mm512_maskz_permutexvar_epi64(0xFF, _mm512_setr_epi64(0, 4, 1, 5, 2, 6, 3, 7), Widened(p)));
    }

    // Quarter k holds sample pairs k, k+4, k+8, k+12, so that each quarter's
    // duplicated halves come in the order of Samples.
    static W PairedSamples(const unsigned char* p)
    {
        const __m512i order = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
        return W(_mm512_maskz_permutexvar_epi32(0xFFFF, order, Widened(p)));
    }

    static void Duplicate(W x, W& first, W& second)
    {
        first = W(_mm512_unpacklo_epi16(__m512i(x), __m512i(x)));
        second = W(_mm512_unpackhi_epi16(__m512i(x), __m512i(x)));
    }

    static W MulHi(W a, W b) { return W(_mm512_mulhi_epi16(__m512i(a), __m512i(b))); }

    static W AddIfGreater(W x, W a, W b)
    {
        const __m512i v = __m512i(x);
        return W(_mm512_mask_sub_epi16(v, _mm512_cmpgt_epi16_mask(__m512i(a), __m512i(b)), v,
                                       _mm512_set1_epi16(-1)));
    }

    static void StorePixels(W blue, W green, W red, uint32_t* out)
    {
        const __m512i blueRed = _mm512_packus_epi16(__m512i(blue), __m512i(red));
        const __m512i greenNone = _mm512_packus_epi16(__m512i(green), _mm512_setzero_si512());
        const __m512i bg = _mm512_unpacklo_epi8(blueRed, greenNone);
        const __m512i r0 = _mm512_unpackhi_epi8(blueRed, greenNone);
        const __mmask64 colour = 0x7777777777777777ull;
        _mm512_mask_storeu_epi8(out, colour, _mm512_unpacklo_epi16(bg, r0));
        _mm512_mask_storeu_epi8(out + 16, colour, _mm512_unpackhi_epi16(bg, r0));
    }
};
} // namespace

int ConvertYuvGroupsAvx512(const YuvPicture& picture, uint32_t* pixels, int stride)
{
    return ConvertGroups<Avx512>(picture, pixels, stride);
}
#else
int ConvertYuvGroupsAvx512(const YuvPicture&, uint32_t*, int)
{
    return 0;
}
#endif
