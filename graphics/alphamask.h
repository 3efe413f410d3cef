// 1-bit opacity masks of images, run-length encoded, read from
// "properties/texturesalpha.bindump" for pixel-exact hit tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/stringimage.h"

namespace bw
{
namespace graphics
{
class CTexture;

// File layout, little-endian:
//   0  magic "APH" + revision 1 (u32 0x01485041)
//   4  u32 entry count N
//   8  N entries of 112 bytes, sorted by id
//   then the run data the entries point at
// Entry: String<char, 88> id (hash may be 0), u16 width, u16 height,
// u32 run data offset, u32 run data size in bytes, byte uniform, byte
// uniform value, byte order (1 = rows, else columns), byte unused.
// A run is a u16: bit 15 the value (1 opaque), bits 0..14 its length.
namespace masklayout
{
const uint32_t Magic = 0x01485041;
const uint32_t Revision = 1;
const size_t HeaderSize = 8;
const size_t EntrySize = 112;
const size_t EntryWidth = 96, EntryHeight = 98, EntryRunOffset = 100, EntryRunSize = 104, EntryUniform = 108,
             EntryUniformValue = 109, EntryOrder = 110;
const uint8_t OrderRows = 1;
const uint16_t RunOpaque = 0x8000;
const uint16_t RunLength = 0x7FFF;
} // namespace masklayout

// Why a mask file is refused, or null when every entry and its runs lie
// inside it.
const char* CheckAlphaMaskFile(const uint8_t* file, size_t size);

class CTexturesAlpha
{
public:
    // The one holder, loaded from "properties/texturesalpha.bindump" on first use.
    static CTexturesAlpha* Instance();

    CTexturesAlpha();
    ~CTexturesAlpha();
    CTexturesAlpha(const CTexturesAlpha&) = delete;
    CTexturesAlpha& operator=(const CTexturesAlpha&) = delete;

    // Loads a mask file through the pack file system; a missing file leaves
    // the holder empty silently, a bad one is logged.
    bool Load(const char* path);
    bool IsLoaded() const { return m_File != nullptr; }
    // Back to no masks: hit tests then read the textures' pixels.
    void Unload();

    // Whether pixel (x, y) of the image is opaque; false for an unknown id and
    // for coordinates outside the mask.
    bool IsOpaque(const ImageId& id, int x, int y) const;
    // The same for the texture's image id (empty without record).
    bool IsOpaque(const CTexture* texture, int x, int y) const;

private:
    // The entry of the id, or null.
    const uint8_t* FindEntry(const ImageId& id) const;
    bool IsOpaque(const uint8_t* entry, int x, int y) const;

    const uint8_t* m_File;
    uint32_t m_Count;
    // The id last looked up and its entry (null: none): hit tests ask for
    // the same few pictures over and over.
    mutable ImageId m_LastId;
    mutable const uint8_t* m_LastEntry;
};

// Whether pixel (x, y) of the texture's frame at time ms is opaque: through
// the masks when they are loaded, else through the texture's pixel copy
// (made on first need). False without a texture.
bool IsTexturePixelOpaque(const CTexture* texture, int x, int y, int time);
} // namespace graphics
} // namespace bw
