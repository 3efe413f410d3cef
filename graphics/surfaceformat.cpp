/*
 * Answers questions about pixel formats from one constant table, searched row by row. Unknown
 * codes get neutral answers (0 bits, D3DFMT_UNKNOWN, FormatNone), so callers must test for these
 * before they size or create a texture.
 */
#include "graphics/surfaceformat.h"

namespace bw
{
namespace graphics
{
namespace
{
// Pixel types are one byte, so this marks an unused entry.
const uint32_t NoPvrType = 0x100;

struct FormatInfo
{
    uint8_t code;
    unsigned bitsPerPixel;
    D3DFORMAT device;
    uint32_t pvrTypes[2];
};

// Rows with D3DFMT_UNKNOWN still give a size, but CreateD3DTexture refuses them. RGB565 is reached
// from two pixel types, 2 and 19.
const FormatInfo g_Formats[] = {
    {FormatARGB8888, 32, D3DFMT_A8R8G8B8, {5, NoPvrType}},
    {FormatRGBA8888, 32, D3DFMT_UNKNOWN, {18, NoPvrType}},
    {FormatARGB4444, 16, D3DFMT_A4R4G4B4, {0, NoPvrType}},
    {FormatRGBA4444, 16, D3DFMT_UNKNOWN, {16, NoPvrType}},
    {FormatRGB565, 16, D3DFMT_R5G6B5, {2, 19}},
    {FormatARGB1555, 16, D3DFMT_A1R5G5B5, {1, NoPvrType}},
    {FormatRGBA5551, 16, D3DFMT_UNKNOWN, {17, NoPvrType}},
    {FormatPVRTC4, 4, D3DFMT_UNKNOWN, {25, NoPvrType}},
    {FormatPVRTC2, 2, D3DFMT_UNKNOWN, {24, NoPvrType}},
    {FormatETC1, 4, D3DFMT_UNKNOWN, {54, NoPvrType}},
    {FormatDXT1, 4, D3DFMT_DXT1, {32, NoPvrType}},
    {12, 8, D3DFMT_UNKNOWN, {NoPvrType, NoPvrType}},
    {FormatDXT3, 8, D3DFMT_DXT3, {34, NoPvrType}},
    {14, 8, D3DFMT_UNKNOWN, {NoPvrType, NoPvrType}},
    {FormatDXT5, 8, D3DFMT_DXT5, {36, NoPvrType}},
};

const FormatInfo* Find(uint8_t code)
{
    for (const FormatInfo& info : g_Formats)
        if (info.code == code)
            return &info;
    return nullptr;
}
} // namespace

unsigned FormatBitsPerPixel(uint8_t format)
{
    const FormatInfo* info = Find(format);
    return info ? info->bitsPerPixel : 0;
}

D3DFORMAT FormatToD3D(uint8_t format)
{
    const FormatInfo* info = Find(format);
    return info ? info->device : D3DFMT_UNKNOWN;
}

bool FormatIsBlockCompressed(uint8_t format)
{
    // Just the DXT codes, the block formats that have a device format here; PVRTC and ETC1 give
    // false.
    return format == FormatDXT1 || format == FormatDXT3 || format == FormatDXT5;
}

// pixelType must fit in one byte: 0x100 would match the first unused slot and return
// FormatARGB8888.
uint8_t PvrTypeToFormat(uint32_t pixelType)
{
    for (const FormatInfo& info : g_Formats)
        for (uint32_t type : info.pvrTypes)
            if (type == pixelType)
                return info.code;
    return FormatNone;
}
} // namespace graphics
} // namespace bw
