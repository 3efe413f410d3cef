// The engine's pixel formats 1..15: bits per pixel, the PowerVR pixel types
// that map to them and, where this platform has one, the device format.
#pragma once

#include "backends/d3d9/d3d9types.h"

#include <cstdint>

namespace bw
{
namespace graphics
{
enum SurfaceFormatCode : uint8_t
{
    FormatNone = 0,
    FormatARGB8888 = 1, // also every decoded PNG or JPEG picture
    FormatRGBA8888 = 2,
    FormatARGB4444 = 3,
    FormatRGBA4444 = 4,
    FormatRGB565 = 5,
    FormatARGB1555 = 6,
    FormatRGBA5551 = 7,
    FormatPVRTC4 = 8,
    FormatPVRTC2 = 9,
    FormatETC1 = 10,
    FormatDXT1 = 11,
    FormatDXT3 = 13,
    FormatDXT5 = 15
};

// Bits per pixel of a code (0 for 0 and unknown codes).
unsigned FormatBitsPerPixel(uint8_t format);
// D3DFMT_UNKNOWN when the format cannot be a texture on this platform.
D3DFORMAT FormatToD3D(uint8_t format);
// Formats stored as 4x4 blocks.
bool FormatIsBlockCompressed(uint8_t format);
// The engine format of a PowerVR pixel type (the low byte of the header's
// flags), FormatNone for types without one.
uint8_t PvrTypeToFormat(uint32_t pixelType);
} // namespace graphics
} // namespace bw
