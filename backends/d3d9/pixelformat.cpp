/*
 * Converts a texture level from its Direct3D memory layout to tightly packed 0xAARRGGBB rows. A
 * caller finds the format's entry in g_Formats, sizes the level with RowPitch and LevelBytes, and
 * converts it through the entry's toArgb pointer. Plain formats are read by pixel or by row; DXT
 * formats are decoded a block at a time into sixteen texels, then clipped to the level. Nothing is
 * allocated or kept between calls, so argb must have room for width x height values.
 */
#include "backends/d3d9/pixelformat.h"

#include "platform/win32/littleendian.h"

#include <cstring>

namespace
{
using bw::platform::ReadU16LE;
using bw::platform::ReadU32LE;

uint32_t Argb(unsigned a, unsigned r, unsigned g, unsigned b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Multiplying by 17 puts the nibble in both halves of the byte: 8 gives 136 (0x88) and 15 gives
// exactly 255.
unsigned Expand4(unsigned v)
{
    return v * 17;
}

// The top bits are repeated at the bottom so that full intensity stays full: 31 gives 248 | 7 =
// 255, where the shift alone would stop at 248.
unsigned Expand5(unsigned v)
{
    return (v << 3) | (v >> 2);
}

unsigned Expand6(unsigned v)
{
    return (v << 2) | (v >> 4);
}

uint32_t From4444(uint16_t v)
{
    return Argb(Expand4(v >> 12), Expand4((v >> 8) & 15), Expand4((v >> 4) & 15), Expand4(v & 15));
}

uint32_t From565(uint16_t v)
{
    return Argb(255, Expand5(v >> 11), Expand6((v >> 5) & 63), Expand5(v & 31));
}

// The single alpha bit means opaque or transparent: 0xFC00 gives 0xFFFF0000, 0x7C00 gives
// 0x00FF0000.
uint32_t From1555(uint16_t v)
{
    return Argb((v >> 15) ? 255 : 0, Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31));
}

template <uint32_t (*Convert)(uint16_t)>
void Plain16ToArgb(const uint8_t* source, unsigned pitch, unsigned width, unsigned height, uint32_t* argb)
{
    for (unsigned y = 0; y < height; ++y)
    {
        const uint8_t* row = source + static_cast<size_t>(y) * pitch;
        for (unsigned x = 0; x < width; ++x)
            *argb++ = Convert(ReadU16LE(row + 2 * x));
    }
}

void Plain32ToArgb(const uint8_t* source, unsigned pitch, unsigned width, unsigned height, uint32_t* argb)
{
    // Copied row by row because pitch may exceed width * 4, while the output has no padding.
    for (unsigned y = 0; y < height; ++y)
        std::memcpy(argb + static_cast<size_t>(y) * width, source + static_cast<size_t>(y) * pitch,
                    width * 4u);
}

// The colour half of a DXT block: two 565 end points and 2-bit indices.
// `threeColour` allows the DXT1 mode with a transparent fourth entry.
void DecodeColourBlock(const uint8_t* block, bool threeColour, uint32_t out[16])
{
    const uint16_t c0 = ReadU16LE(block), c1 = ReadU16LE(block + 2);
    unsigned r[4], g[4], b[4], a[4] = {255, 255, 255, 255};
    r[0] = Expand5(c0 >> 11), g[0] = Expand6((c0 >> 5) & 63), b[0] = Expand5(c0 & 31);
    r[1] = Expand5(c1 >> 11), g[1] = Expand6((c1 >> 5) & 63), b[1] = Expand5(c1 & 31);
    // The order of the stored 565 values selects the mode, so they are compared before expansion.
    // With red ends 255 and 0, four-colour mode adds 170 and 85; the other mode adds 127 and a
    // transparent black.
    if (c0 > c1 || !threeColour)
    {
        r[2] = (2 * r[0] + r[1]) / 3, g[2] = (2 * g[0] + g[1]) / 3, b[2] = (2 * b[0] + b[1]) / 3;
        r[3] = (r[0] + 2 * r[1]) / 3, g[3] = (g[0] + 2 * g[1]) / 3, b[3] = (b[0] + 2 * b[1]) / 3;
    }
    else
    {
        r[2] = (r[0] + r[1]) / 2, g[2] = (g[0] + g[1]) / 2, b[2] = (b[0] + b[1]) / 2;
        r[3] = g[3] = b[3] = a[3] = 0;
    }
    const uint32_t indices = ReadU32LE(block + 4);
    for (unsigned i = 0; i < 16; ++i)
    {
        const unsigned k = (indices >> (2 * i)) & 3;
        out[i] = Argb(a[k], r[k], g[k], b[k]);
    }
}

void SetAlpha(uint32_t& pixel, unsigned alpha)
{
    pixel = (pixel & 0x00FFFFFFu) | (alpha << 24);
}

void DecodeDxt1(const uint8_t* block, uint32_t out[16])
{
    DecodeColourBlock(block, true, out);
}

// Explicit 4-bit alpha, texel i in bits 4i..4i+3.
void DecodeDxt3(const uint8_t* block, uint32_t out[16])
{
    // Colour follows the eight alpha bytes. Passing false keeps four colours whatever the end
    // point order; the alpha of 255 it leaves is replaced below.
    DecodeColourBlock(block + 8, false, out);
    for (unsigned i = 0; i < 16; ++i)
        SetAlpha(out[i], Expand4((block[i / 2] >> (4 * (i % 2))) & 15));
}

// Two alpha end points and 3-bit indices (48 bits).
void DecodeDxt5(const uint8_t* block, uint32_t out[16])
{
    DecodeColourBlock(block + 8, false, out);
    const unsigned a0 = block[0], a1 = block[1];
    unsigned alpha[8] = {a0, a1};
    // End point order picks the ramp: 255 and 0 give six steps between, from 218 down to 36; 0 and
    // 255 give four, 51 to 204, plus fixed 0 and 255.
    if (a0 > a1)
    {
        for (unsigned k = 1; k < 7; ++k)
            alpha[k + 1] = ((7 - k) * a0 + k * a1) / 7;
    }
    else
    {
        for (unsigned k = 1; k < 5; ++k)
            alpha[k + 1] = ((5 - k) * a0 + k * a1) / 5;
        alpha[6] = 0;
        alpha[7] = 255;
    }
    // Gathered into one integer because an index can straddle bytes: texel 5 uses bits 15 to 17.
    uint64_t bits = 0;
    for (unsigned i = 0; i < 6; ++i)
        bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    for (unsigned i = 0; i < 16; ++i)
        SetAlpha(out[i], alpha[(bits >> (3 * i)) & 7]);
}

template <void (*Decode)(const uint8_t*, uint32_t[16]), unsigned BlockBytes>
void BlocksToArgb(const uint8_t* source, unsigned pitch, unsigned width, unsigned height, uint32_t* argb)
{
    uint32_t texels[16];
    for (unsigned by = 0; by < height; by += 4)
    {
        const uint8_t* row = source + static_cast<size_t>(by / 4) * pitch;
        for (unsigned bx = 0; bx < width; bx += 4)
        {
            Decode(row + (bx / 4) * BlockBytes, texels);
            for (unsigned i = 0; i < 16; ++i)
            {
                const unsigned x = bx + i % 4, y = by + i / 4;
                // Blocks at the right and bottom edges may reach past the level: at width 6 the
                // second block covers x = 4 to 7, and 6 and 7 are dropped.
                if (x < width && y < height)
                    argb[static_cast<size_t>(y) * width + x] = texels[i];
            }
        }
    }
}

// The BlockBytes argument of a DXT entry must equal its bytesPerBlock, or decoding and RowPitch
// would disagree.
const PixelFormatInfo g_Formats[] = {
    {D3DFMT_A8R8G8B8, 1, 4, Plain32ToArgb},
    {D3DFMT_A4R4G4B4, 1, 2, Plain16ToArgb<From4444>},
    {D3DFMT_R5G6B5, 1, 2, Plain16ToArgb<From565>},
    {D3DFMT_A1R5G5B5, 1, 2, Plain16ToArgb<From1555>},
    {D3DFMT_DXT1, 4, 8, BlocksToArgb<DecodeDxt1, 8>},
    {D3DFMT_DXT3, 4, 16, BlocksToArgb<DecodeDxt3, 16>},
    {D3DFMT_DXT5, 4, 16, BlocksToArgb<DecodeDxt5, 16>},
};
} // namespace

const PixelFormatInfo* FindPixelFormat(D3DFORMAT format)
{
    for (const PixelFormatInfo& info : g_Formats)
        if (info.format == format)
            return &info;
    return nullptr;
}

// Rounds up to whole blocks: a DXT1 row 5 pixels wide takes 2 blocks, 16 bytes.
unsigned RowPitch(const PixelFormatInfo& info, unsigned width)
{
    return (width + info.blockSide - 1) / info.blockSide * info.bytesPerBlock;
}

unsigned LevelBytes(const PixelFormatInfo& info, unsigned width, unsigned height)
{
    return RowPitch(info, width) * ((height + info.blockSide - 1) / info.blockSide);
}
