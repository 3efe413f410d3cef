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

// A coefficient of the formula as n - f: 13074.932 is 13075 - 0.068, and f is
// kept as f * 65536 rounded, whose product with any centred sample d floors
// to that of f itself (f * d never comes within 0.004 of a whole number).
struct Coefficient
{
    short whole, fraction;
};

constexpr Coefficient RedByCr = {13075, 4456};
constexpr Coefficient GreenByCr = {6661, 26477};
constexpr Coefficient GreenByCb = {3204, 28049};
constexpr Coefficient BlueByCb = {16532, 2884};

// The luma term's constant -9536 * 16, less the 3 that keeps a chroma low
// part at least 3, as 8192 * -19 + 3069: folded into every channel's chroma.
constexpr short ConstantHigh = -19;
constexpr short ConstantLow = 3069;

// A constant vector. The empty asm hides its value, so that the compiler, short
// of registers, keeps it in memory rather than building it again at each use.
template <class V> typename V::W Splat(int value)
{
    typename V::W v = typename V::W{} + static_cast<short>(value);
    asm("" : "+v"(v));
    return v;
}

template <class V> struct Split
{
    typename V::W high, low;
};

// Chroma samples less 128, with what each term needs of them.
template <class V> struct Centred
{
    using W = typename V::W;
    using U = typename V::U;

    explicit Centred(W samples)
        : d(samples - 128), eight(W(U(d) << 3)), positive(W(d > 0))
    {
    }

    W d, eight;
    W positive; // -1 where d > 0
};

// n * d as 8192 * high + low, low in [0, 8192): the high product of 8 d and n
// floors n d / 8192, and the low product is 8 (n d mod 8192).
template <class V> Split<V> Product(typename V::W eight, short n)
{
    using W = typename V::W;
    using U = typename V::U;
    return {V::MulHi(eight, Splat<V>(n)), W((U(eight) * static_cast<unsigned short>(n)) >> 3)};
}

// The table's term (n - f) * d truncated toward zero: n d - floor(f d) - 1 for
// d > 0, n d - floor(f d) otherwise.
template <class V> Split<V> Term(const Centred<V>& c, Coefficient k)
{
    Split<V> s = Product<V>(c.eight, k.whole);
    s.low = s.low - V::MulHi(c.d, Splat<V>(k.fraction)) + c.positive;
    return s;
}

// Minus the term, for green.
template <class V> Split<V> NegatedTerm(const Centred<V>& c, Coefficient k)
{
    Split<V> s = Product<V>(c.eight, static_cast<short>(-k.whole));
    s.low = s.low + V::MulHi(c.d, Splat<V>(k.fraction)) - c.positive;
    return s;
}

// A channel's chroma sum, constant folded in, as its high part and limit.
template <class V> void Finish(Split<V> sum, typename V::W& base, typename V::W& limit)
{
    const typename V::W low = sum.low + ConstantLow;
    base = sum.high + (low >> 13) + ConstantHigh;
    limit = 8188 - (low & 8191);
}

template <class V> __attribute__((always_inline)) inline void ChromaTerms(typename V::W cb, typename V::W cr, GroupTerms<V>& out)
{
    const Centred<V> u(cb), v(cr);
    Finish<V>(Term(v, RedByCr), out.term[RedBase], out.term[RedLimit]);
    const Split<V> gv = NegatedTerm(v, GreenByCr), gu = NegatedTerm(u, GreenByCb);
    Finish<V>({gv.high + gu.high, gv.low + gu.low}, out.term[GreenBase], out.term[GreenLimit]);
    Finish<V>(Term(u, BlueByCb), out.term[BlueBase], out.term[BlueLimit]);
}

// Keeping the top byte of each pixel reads the output: its lines are asked for
// this many pixels ahead, so that the reads do not wait on memory.
const int PrefetchPixels = 512;

// One group of pixels from its luma samples and chroma terms.
template <class V>
__attribute__((always_inline)) inline void ConvertGroup(const unsigned char* y, const GroupTerms<V>& terms,
                                                        uint32_t* out)
{
    using W = typename V::W;
    using U = typename V::U;
    // The luma term 9536 s less 1 above 16, 2 from 100 and 3 from 183, plus 1
    // below 16: 9536 s = 8192 (149 s >> 7) + 64 (149 s mod 128).
    const W s = V::Samples(y);
    const U p = U(s) * static_cast<unsigned short>(149);
    const W high = W(p >> 7);
    const W steps = V::MulHi(s + 66, Splat<V>(790));
    const W low = V::AddIfGreater(W((p << 6) & 8191) - steps, Splat<V>(16), s);
    const W* t = terms.term;
    for (int line = 0; line < V::Words; line += 16)
        __builtin_prefetch(out + line + PrefetchPixels, 1);
    V::StorePixels(V::AddIfGreater(high + t[BlueBase], low, t[BlueLimit]),
                   V::AddIfGreater(high + t[GreenBase], low, t[GreenLimit]),
                   V::AddIfGreater(high + t[RedBase], low, t[RedLimit]), out);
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
    for (int g = 0; g < groups; ++g)
    {
        GroupTerms<V> terms;
        ChromaTerms(V::Samples(cb + g * V::Words), V::Samples(cr + g * V::Words), terms);
        for (int r = 0; r < rows.count; ++r)
            ConvertGroup(rows.y[r] + g * V::Words, terms, rows.out[r] + g * V::Words);
    }
}

// Each chroma sample serves two pixels: one load of samples gives the terms of
// two groups.
template <class V>
void ConvertHalfChroma(const unsigned char* cb, const unsigned char* cr, const RowSet& rows, int groups)
{
    const int step = V::Words / 2;
    for (int g = 0; g < groups; g += 2)
    {
        const unsigned char *u = cb + g * step, *v = cr + g * step;
        // The last of an odd count: its half of the samples, nothing past them.
        alignas(64) unsigned char lastU[V::Words] = {}, lastV[V::Words] = {};
        const bool pair = g + 1 < groups;
        if (!pair)
        {
            std::memcpy(lastU, u, step);
            std::memcpy(lastV, v, step);
            u = lastU;
            v = lastV;
        }
        GroupTerms<V> both, first, second;
        ChromaTerms(V::PairedSamples(u), V::PairedSamples(v), both);
        for (int k = 0; k < TermCount; ++k)
            V::Duplicate(both.term[k], first.term[k], second.term[k]);
        for (int r = 0; r < rows.count; ++r)
        {
            ConvertGroup(rows.y[r] + g * V::Words, first, rows.out[r] + g * V::Words);
            if (pair)
                ConvertGroup(rows.y[r] + (g + 1) * V::Words, second, rows.out[r] + (g + 1) * V::Words);
        }
    }
}

template <class V> int ConvertGroups(const YuvPicture& p, uint32_t* pixels, int stride)
{
    const int groups = p.width / V::Words;
    if (groups == 0)
        return 0;
    for (int row = 0; row < p.height;)
    {
        const int chromaRow = (p.originY + row) >> p.yShift;
        RowSet rows = {};
        for (; rows.count < 2 && row < p.height && (p.originY + row) >> p.yShift == chromaRow; ++row, ++rows.count)
        {
            rows.y[rows.count] = p.y + static_cast<ptrdiff_t>(p.yStride) * (p.originY + row) + p.originX;
            rows.out[rows.count] = pixels + static_cast<ptrdiff_t>(stride) * row;
        }
        const ptrdiff_t offset = static_cast<ptrdiff_t>(p.cStride) * chromaRow + (p.originX >> p.xShift);
        if (p.xShift == 0)
            ConvertFullChroma<V>(p.cb + offset, p.cr + offset, rows, groups);
        else
            ConvertHalfChroma<V>(p.cb + offset, p.cr + offset, rows, groups);
    }
    return groups * V::Words;
}
} // namespace
