// A named region of a surface with its frames and animation, as an image
// record of the declaration table describes it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/liveobject.h"
#include "graphics/texturedecl.h"

namespace bw
{
namespace graphics
{
class CSurface;

class CTexture : public misc::CLiveObject
{
public:
    CTexture();
    // One whole-surface frame; a size of 0 or less takes the surface's.
    CTexture(CSurface* surface, int width, int height);
    // These frames of the surface, each width by height pixels, not animated.
    CTexture(CSurface* surface, int width, int height, const std::vector<UVRect>& frames);
    CTexture(const CTexture& other);
    CTexture& operator=(const CTexture& other);
    ~CTexture();

    // Moves this texture's use from its surface to another.
    void SetSurface(CSurface* surface);
    CSurface* GetSurface() const { return m_Surface; }
    // Points at a record in the declaration table (not freed), or hands the
    // texture a private one allocated with new[] (freed with it).
    void SetTableRecord(const uint8_t* record);
    void SetPrivateRecord(uint8_t* record);
    // The record, or an all-zero one with an empty id.
    ImageRecord GetInfo() const;
    bool HasRecord() const { return m_Record != nullptr; }

    int GetWidth() const;
    int GetHeight() const;
    // Frame rectangles: frame 0, or all zeros without frames.
    unsigned GetFrameCount() const;
    UVRect GetSurfaceRect() const;
    UVRect GetFrameSurfaceRect(unsigned frame) const;
    bool IsAnimated() const;
    unsigned EnumFrames() const;
    short GetAnimTime() const;
    short GetTimeByFrame(unsigned step) const;
    // The frame shown at ms, or -1 (as unsigned) for none.
    unsigned GetFrameByTime(int ms) const;

    // The surface's pixel copy: a cache of the surface's pixels, so the
    // texture stays const while it is made, filled or dropped.
    void CreateBuffer() const;
    // Fills the pixel copy from the surface's texture; false when the
    // surface has no copy or its format cannot be read back as 32-bit pixels.
    bool LoadBuffer() const;
    bool CommitBits();
    void DropBuffer() const;
    // Whether the surface keeps a pixel copy (false without a surface).
    bool SurfaceIsBuffer() const;
    // Pixel (x, y) of a frame (0xFFFFFFFF or out of range: the first) in the
    // pixel copy; null without copy or outside the frame.
    uint32_t* GetPixelAddress(unsigned x, unsigned y, unsigned frame) const;

private:
    void ReleaseRecord();
    void CopyRecord(const CTexture& other);

    CSurface* m_Surface;
    const uint8_t* m_Record;
    bool m_OwnsRecord;
};

// A record of these frames, not animated (one delay of 0), with an empty id,
// allocated with new[] for SetPrivateRecord.
uint8_t* NewStillRecord(const UVRect* frames, unsigned count, uint16_t width, uint16_t height);
} // namespace graphics
} // namespace bw
