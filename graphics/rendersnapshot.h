// The record of one frame in detail: every texture and blend change, every
// primitive with its vertices and per-surface counters, written as a text
// report "render_snapshot_at_<local time>" when the frame ends.
#pragma once

#include "graphics/rendervertex.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace bw
{
namespace graphics
{
class CSurface;

class CRenderSnapshot
{
public:
    // A primitive as the frame drew it: the surface of stage 0 (null for
    // none), the blend mode, the primitive type and the vertices in window
    // pixels.
    struct Primitive
    {
        CSurface* surface;
        uint32_t blend;
        unsigned type;
        std::vector<RenderVertex> vertices;
    };

    void OnTextureChange(CSurface* surface);
    void OnBlendChange(uint32_t mode);
    void OnPrimitive(unsigned type, const RenderVertex* vertices, unsigned count);

    // "render_snapshot_at_" and the ctime text of now, colons and blanks as
    // underscores, in folder; false when it cannot be written.
    bool Write(const std::string& folder) const;
    // The report text.
    std::string Report() const;
    const std::vector<Primitive>& GetPrimitives() const { return m_Primitives; }

private:
    struct UsedSurface
    {
        CSurface* surface;
        uint32_t memory;
        unsigned textureChanges = 0;
        unsigned verticesPushed = 0;
        double pixelsRendered = 0;
        double texelsFetched = 0;
    };

    std::vector<UsedSurface> m_Used;
    std::list<std::string> m_Log;
    unsigned m_TextureChanges = 0;
    unsigned m_BlendChanges = 0;
    uint64_t m_VideoMemory = 0;
    unsigned m_Triangles = 0;
    unsigned m_SubOptimalChanges = 0;
    double m_PixelsRasterized = 0;
    double m_TexelsFetched = 0;
    int m_Current = -1;
    uint32_t m_Blend = 0;
    std::vector<Primitive> m_Primitives;
};

// The report's file name for a ctime text ("Wed Jun 30 21:49:08 1993\n").
std::string SnapshotFileName(const char* ctimeText);
} // namespace graphics
} // namespace bw
