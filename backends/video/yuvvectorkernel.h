// The vector form of the conversion, written once over a set V of vector
// operations on 16-bit lanes; each instruction set's file includes this
// with its own V (and its own compiler flags), so everything here has
// internal linkage.
//
// The sum of each channel, luma term plus chroma terms, is a 23-bit value S
// whose channel is S >> 13. Both sides are split as 8192 * high + low:
// luma (high h, low l in [-3, 8129]) per pixel, chroma (high c, low in
// [3, 8195)) per sample, kept as c and the limit t = 8191 - low. Then
// S >> 13 = h + c + (l > t), exactly, in three 16-bit operations a channel.
//
// V gives: W and U (short and unsigned short vectors of V::Words lanes);
// Samples (V::Words bytes widened, in the order StorePixels writes them);
// PairedSamples and Duplicate (V::Words chroma samples that become the
// terms of two groups, each sample serving two pixels); MulHi (signed high
// product); AddIfGreater (x + 1 where a > b); StorePixels (keeps the top
// byte of each pixel).
#pragma once

#include "backends/video/yuvconvert.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
// The chroma terms of one group of pixels, indexed by the constants below.
template <class V> struct GroupTerms
{
    typename V::W term[6];
};

enum TermIndex
{
    RedBase,
    RedLimit,
    GreenBase,
    GreenLimit,
    BlueBase,
    BlueLimit,
    TermCount
};

// The formula's constant vectors, built once per call. A coefficient c is
// kept as n - f (13074.932 as 13075 - 0.068) with f as f * 65536 rounded,
// whose product with any centred sample d floors to that of f itself (f * d
// never comes within 0.004 of a whole number). The luma term's constant
// -9536 * 16, less the 3 that keeps a chroma low part at least 3, is
// 8192 * -19 + 3069, folded into every channel's chroma. (The empty asm hides
// each value, so that the compiler, short of registers, keeps the vectors in
// memory rather than building them again at each use.)
template <class V> struct Constants
{
    using W = typename V::W;

    static W Make(int value)
    {
        W v = W{} + static_cast<short>(value);
        asm("" : "+v"(v));
        return v;
    }

    W zero = Make(0), centre = Make(128);
    W redByCr = Make(13075), redByCrFraction = Make(4456);
    W greenByCr = Make(-6661), greenByCrFraction = Make(26477);
    W greenByCb = Make(-3204), greenByCbFraction = Make(28049);
    W blueByCb = Make(16532), blueByCbFraction = Make(2884);
    W constantHigh = Make(-19), constantLow = Make(3069);
    W lowBits = Make(8191), highestLimit = Make(8188);
    W lumaFactor = Make(149), stepOffset = Make(66), stepFactor = Make(790), lumaZero = Make(16);
};

template <class V> struct Split
{
    typename V::W high, low;
};

// Chroma samples less 128, with what each term needs of them.
template <class V> struct Centred
{
    using W = typename V::W;
    using U = typename V::U;

    Centred(W samples, const Constants<V>& k)
        : d(samples - k.centre), eight(W(U(d) << 3)), positive(W(d > k.zero))
    {
    }

    W d, eight;
    W positive; // -1 where d > 0
};

// n * d as 8192 * high + low, low in [0, 8192): the high product of 8 d and n
// floors n d / 8192, and the low product is 8 (n d mod 8192).
template <class V> Split<V> Product(typename V::W eight, typename V::W n)
{
    using W = typename V::W;
    using U = typename V::U;
    return {V::MulHi(eight, n), W((U(eight) * U(n)) >> 3)};
}

// The table's term (n - f) * d truncated toward zero: n d - floor(f d) - 1 for
// d > 0, n d - floor(f d) otherwise.
template <class V> Split<V> Term(const Centred<V>& c, typename V::W whole, typename V::W fraction)
{
    Split<V> s = Product<V>(c.eight, whole);
    s.low = s.low - V::MulHi(c.d, fraction) + c.positive;
    return s;
}

// Minus the term, for green, from minus n.
template <class V>
Split<V> NegatedTerm(const Centred<V>& c, typename V::W negatedWhole, typename V::W fraction)
{
    Split<V> s = Product<V>(c.eight, negatedWhole);
    s.low = s.low + V::MulHi(c.d, fraction) - c.positive;
    return s;
}

// A channel's chroma sum, constant folded in, as its high part and limit.
template <class V> void Finish(Split<V> sum, const Constants<V>& k, typename V::W& base, typename V::W& limit)
{
    const typename V::W low = sum.low + k.constantLow;
    base = sum.high + (low >> 13) + k.constantHigh;
    limit = k.highestLimit - (low & k.lowBits);
}

template <class V>
__attribute__((always_inline)) inline void ChromaTerms(typename V::W cb, typename V::W cr,
                                                       const Constants<V>& k, GroupTerms<V>& out)
{
    const Centred<V> u(cb, k), v(cr, k);
    Finish<V>(Term(v, k.redByCr, k.redByCrFraction), k, out.term[RedBase], out.term[RedLimit]);
    const Split<V> gv = NegatedTerm(v, k.greenByCr, k.greenByCrFraction);
    const Split<V> gu = NegatedTerm(u, k.greenByCb, k.greenByCbFraction);
    Finish<V>({gv.high + gu.high, gv.low + gu.low}, k, out.term[GreenBase], out.term[GreenLimit]);
    Finish<V>(Term(u, k.blueByCb, k.blueByCbFraction), k, out.term[BlueBase], out.term[BlueLimit]);
}

// The luma term of a group of pixels, split as 8192 * high + low.
template <class V> struct LumaTerms
{
    typename V::W high, low;
};

// The luma term 9536 s less 1 above 16, 2 from 100 and 3 from 183, plus 1
// below 16: 9536 s = 8192 (149 s >> 7) + 64 (149 s mod 128).
template <class V>
__attribute__((always_inline)) inline LumaTerms<V> LumaOf(typename V::W s, const Constants<V>& k)
{
    using W = typename V::W;
    using U = typename V::U;
    const U p = U(s) * U(k.lumaFactor);
    const W steps = V::MulHi(s + k.stepOffset, k.stepFactor);
    return {W(p >> 7), V::AddIfGreater(W((p << 6) & U(k.lowBits)) - steps, k.lumaZero, s)};
}

// One channel from the luma term and the chroma sum's high part and limit.
template <class V>
__attribute__((always_inline)) inline typename V::W Channel(const LumaTerms<V>& luma, typename V::W base,
                                                            typename V::W limit)
{
    return V::AddIfGreater(luma.high + base, luma.low, limit);
}

// One group of pixels from its luma samples and chroma terms.
template <class V>
__attribute__((always_inline)) inline void ConvertGroup(const unsigned char* y, const GroupTerms<V>& terms,
                                                        const Constants<V>& k, uint32_t* out)
{
    const LumaTerms<V> luma = LumaOf(V::Samples(y), k);
    const typename V::W* t = terms.term;
    V::StorePixels(Channel(luma, t[BlueBase], t[BlueLimit]), Channel(luma, t[GreenBase], t[GreenLimit]),
                   Channel(luma, t[RedBase], t[RedLimit]), out);
}

// The luma rows (one or two) that share a chroma row, as far as they convert
// in whole groups.
struct RowSet
{
    const unsigned char* y[2];
    uint32_t* out[2];
    int count;
};

template <class V>
void ConvertFullChroma(const unsigned char* cb, const unsigned char* cr, const RowSet& rows, int groups)
{
    const Constants<V> k;
    for (int g = 0; g < groups; ++g)
    {
        GroupTerms<V> terms;
        ChromaTerms(V::Samples(cb + g * V::Words), V::Samples(cr + g * V::Words), k, terms);
        for (int r = 0; r < rows.count; ++r)
            ConvertGroup(rows.y[r] + g * V::Words, terms, k, rows.out[r] + g * V::Words);
    }
}

// Each chroma sample serves two pixels: one load of samples gives the terms of
// two groups, g and (where pair is set) g + 1.
template <class V>
__attribute__((always_inline)) inline void ConvertGroupPair(const unsigned char* u, const unsigned char* v,
                                                            const RowSet& rows, int g, bool pair,
                                                            const Constants<V>& k)
{
    GroupTerms<V> both, first, second;
    ChromaTerms(V::PairedSamples(u), V::PairedSamples(v), k, both);
    for (int t = 0; t < TermCount; ++t)
        V::Duplicate(both.term[t], first.term[t], second.term[t]);
    for (int r = 0; r < rows.count; ++r)
    {
        ConvertGroup(rows.y[r] + g * V::Words, first, k, rows.out[r] + g * V::Words);
        if (pair)
            ConvertGroup(rows.y[r] + (g + 1) * V::Words, second, k, rows.out[r] + (g + 1) * V::Words);
    }
}

// The groups of halved chroma two at a time, each pair from a load of
// samples; tells the groups converted (all but the last of an odd count).
template <class V> struct GroupPairs
{
    static int Convert(const unsigned char* cb, const unsigned char* cr, const RowSet& rows, int groups,
                       const Constants<V>& k)
    {
        const int step = V::Words / 2;
        int g = 0;
        for (; g + 1 < groups; g += 2)
            ConvertGroupPair(cb + g * step, cr + g * step, rows, g, true, k);
        return g;
    }
};

template <class V, class Pairs>
void ConvertHalfChroma(const unsigned char* cb, const unsigned char* cr, const RowSet& rows, int groups)
{
    const Constants<V> k;
    const int step = V::Words / 2;
    const int g = Pairs::Convert(cb, cr, rows, groups, k);
    if (g < groups)
    {
        // The last of an odd count: its half of the samples, nothing past them.
        alignas(64) unsigned char u[V::Words] = {}, v[V::Words] = {};
        std::memcpy(u, cb + g * step, step);
        std::memcpy(v, cr + g * step, step);
        ConvertGroupPair(u, v, rows, g, false, k);
    }
}

// Pairs converts the groups of halved chroma two at a time (GroupPairs but
// where a form has its own way).
template <class V, class Pairs = GroupPairs<V>>
int ConvertGroups(const YuvPicture& p, uint32_t* pixels, int stride)
{
    const int groups = p.width / V::Words;
    if (groups == 0)
        return 0;
    for (int row = 0; row < p.height;)
    {
        const int chromaRow = (p.originY + row) >> p.yShift;
        RowSet rows = {};
        for (; rows.count < 2 && row < p.height && (p.originY + row) >> p.yShift == chromaRow;
             ++row, ++rows.count)
        {
            rows.y[rows.count] = p.y + static_cast<ptrdiff_t>(p.yStride) * (p.originY + row) + p.originX;
            rows.out[rows.count] = pixels + static_cast<ptrdiff_t>(stride) * row;
        }
        const ptrdiff_t offset = static_cast<ptrdiff_t>(p.cStride) * chromaRow + (p.originX >> p.xShift);
        if (p.xShift == 0)
            ConvertFullChroma<V>(p.cb + offset, p.cr + offset, rows, groups);
        else
            ConvertHalfChroma<V, Pairs>(p.cb + offset, p.cr + offset, rows, groups);
    }
    return groups * V::Words;
}
} // namespace
