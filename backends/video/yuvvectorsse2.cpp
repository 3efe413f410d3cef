// The vector conversion in SSE2: 8 pixels a group, in order.
#include "backends/video/yuvvector.h"

#if defined(__SSE2__)
#include "backends/video/yuvvectorkernel.h"

#include <emmintrin.h>

namespace
{
// Supplies the shared kernel with its 128-bit operations: bytes are widened to 16-bit lanes, the
// channel arithmetic runs there, and StorePixels narrows the results and merges them into the
// destination through KeepAlpha.
struct Sse2
{
    typedef short W __attribute__((vector_size(16)));
    typedef unsigned short U __attribute__((vector_size(16)));
    static constexpr int Words = 8;

    static W Samples(const unsigned char* p)
    {
        // Loads exactly 8 bytes, so nothing past the group is read.
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        return W(_mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
    }

    // With a single 128-bit lane, Duplicate's unpacks already yield s0 s0 s1 s1 onwards in pixel
    // order.
    static W PairedSamples(const unsigned char* p) { return Samples(p); }

    static void Duplicate(W x, W& first, W& second)
    {
        first = W(_mm_unpacklo_epi16(__m128i(x), __m128i(x)));
        second = W(_mm_unpackhi_epi16(__m128i(x), __m128i(x)));
    }

    static W MulHi(W a, W b) { return W(_mm_mulhi_epi16(__m128i(a), __m128i(b))); }

    // A true comparison is -1 in its lane, so subtracting it adds 1.
    static W AddIfGreater(W x, W a, W b) { return x - W(a > b); }

    static void StorePixels(W blue, W green, W red, uint32_t* out)
    {
        // Packing saturates: a channel of -5 becomes 0, 300 becomes 255.
        const __m128i blueRed = _mm_packus_epi16(__m128i(blue), __m128i(red));
        const __m128i greenNone = _mm_packus_epi16(__m128i(green), _mm_setzero_si128());
        const __m128i bg = _mm_unpacklo_epi8(blueRed, greenNone), r0 = _mm_unpackhi_epi8(blueRed, greenNone);
        KeepAlpha(_mm_unpacklo_epi16(bg, r0), out);
        KeepAlpha(_mm_unpackhi_epi16(bg, r0), out + 4);
    }

    // The top byte of each colour must be zero, since it is ORed with the old one.
    static void KeepAlpha(__m128i colour, uint32_t* out)
    {
        __m128i* target = reinterpret_cast<__m128i*>(out);
        const __m128i alpha = _mm_and_si128(_mm_loadu_si128(target), _mm_set1_epi32(int(0xFF000000u)));
        _mm_storeu_si128(target, _mm_or_si128(colour, alpha));
    }
};
} // namespace

int ConvertYuvGroupsSse2(const YuvPicture& picture, uint32_t* pixels, int stride)
{
    // A width of 21 returns 16.
    return ConvertGroups<Sse2>(picture, pixels, stride);
}
#else
int ConvertYuvGroupsSse2(const YuvPicture&, uint32_t*, int)
{
    return 0;
}
#endif
