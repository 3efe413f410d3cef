// Texture formats of the device: their memory layout in a locked level and
// the conversion of that layout to 32-bit 0xAARRGGBB pixels for the GPU.
#pragma once

#include "backends/d3d9/d3d9types.h"

#include <cstdint>

struct PixelFormatInfo
{
    D3DFORMAT format;
    // Pixels per block side: 1 for plain formats, 4 for DXT.
    unsigned blockSide;
    unsigned bytesPerBlock;
    // Converts `width` x `height` pixels, rows of blocks `pitch` bytes apart,
    // to rows of 0xAARRGGBB values.
    void (*toArgb)(const uint8_t* source, unsigned pitch, unsigned width, unsigned height, uint32_t* argb);
};

// Null for a format the device does not take as a texture.
const PixelFormatInfo* FindPixelFormat(D3DFORMAT format);

// Bytes of one row of blocks, and of the whole level.
unsigned RowPitch(const PixelFormatInfo& info, unsigned width);
unsigned LevelBytes(const PixelFormatInfo& info, unsigned width, unsigned height);
