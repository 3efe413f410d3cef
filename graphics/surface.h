// A surface: one texture page, the device texture of a whole picture file
// (PNG, JPEG, PowerVR) or of a render target, plus an optional copy of its
// pixels in memory. The texture is made on first use and may be released
// (device loss, memory pressure, unloading) and made again from the file or
// from the pixel copy; the copy is kept until it is freed on purpose, so a
// surface whose only content is its copy survives a device loss.
//
// The surfaces that hold a texture form one process-wide recency list, least
// recently used first, from which the texture manager evicts.
#pragma once

#include "backends/d3d9/d3d9.h"
#include "core/liveobject.h"
#include "graphics/surfaceformat.h"

#include <cstddef>
#include <cstdint>

namespace bw
{
namespace graphics
{
// Flags of a surface; 0x10 is the table's "!nearest" marker, which no
// drawing reads.
enum SurfaceFlagBits : uint8_t
{
    SurfaceOnDemand = 2,    // may be unloaded to save memory
    SurfaceUnloaded = 4,    // set by Unload, cleared when loaded again
    SurfaceRenderTarget = 8 // a default-pool render-target texture
};

class CSurface : public misc::CLiveObject
{
public:
    CSurface(unsigned width, unsigned height, uint8_t flags);
    ~CSurface();
    CSurface(const CSurface&) = delete;
    CSurface& operator=(const CSurface&) = delete;

    // The texture, loaded through the texture manager when missing; touches
    // the recency list once per application-time value. Null when loading
    // failed.
    IDirect3DTexture9* GetD3DTexture();
    // The texture as it is, without loading or touching.
    IDirect3DTexture9* PeekTexture() const { return m_Texture; }

    // Copies pixel data in the surface's own format into the texture (loading
    // the surface first when it has none). False for another size, for data
    // shorter than the level, or when the lock fails. `format` is not read.
    bool Upload(const void* data, size_t size, unsigned width, unsigned height, uint8_t format);
    // Upload of width * height 32-bit pixels.
    bool UploadPixels(const uint32_t* pixels);
    // Upload of the pixel copy; false without texture or copy.
    bool UploadBuffer();
    // A new zeroed pixel copy (the surface is loaded first).
    void CreateBuffer();
    void FreeBuffer();
    uint32_t* GetBuffer() const { return m_Pixels; }

    // Releases the texture and its counted memory and leaves the recency
    // list; the pixel copy stays.
    void ReleaseTexture();
    // ReleaseTexture and SurfaceUnloaded.
    void Unload();

    bool IsValid() const { return m_Texture != nullptr; }
    // Every texel of the texture is opaque: the last upload was of a format
    // without alpha, or of 32-bit pixels whose alpha is 255 throughout. False
    // for textures written otherwise (render targets, locked by others).
    bool IsOpaque() const { return m_Opaque; }
    // Counts every texture made or released, or whose opacity changed, of
    // any surface: a texture looked up before is still the surface's, and as
    // opaque, while the count stays.
    static uint32_t TextureChanges() { return s_TextureChanges; }
    unsigned GetWidth() const { return m_Width; }
    unsigned GetHeight() const { return m_Height; }
    // 1 / width and 1 / height when both are powers of two (exact, so that a
    // product with them equals the quotient), else 0.
    float GetInverseWidth() const { return m_InverseWidth; }
    float GetInverseHeight() const { return m_InverseHeight; }
    uint8_t GetFlags() const { return m_Flags; }
    void SetFlags(uint8_t flags) { m_Flags = flags; }
    uint8_t GetFormat() const { return m_Format; }
    void SetFormat(uint8_t format) { m_Format = format; }
    uint32_t GetMemory() const { return m_Memory; }
    unsigned GetUseCount() const { return m_UseCount; }
    void AddUse() { ++m_UseCount; }
    void DropUse()
    {
        if (m_UseCount)
            --m_UseCount;
    }
    // The file of the surface ("" for surfaces made at run time).
    const char* GetPath() const { return m_Path; }
    void SetPath(const char* path) { m_Path = path ? path : ""; }
    // Whether a failure to load the surface has been logged since it last
    // loaded.
    bool IsLoadFailureReported() const { return m_LoadFailureReported; }
    void SetLoadFailureReported(bool reported) { m_LoadFailureReported = reported; }

    // Recency list: least recently used first.
    static CSurface* GetLeastRecent() { return s_Head; }
    static CSurface* GetMostRecent() { return s_Tail; }
    CSurface* GetNextRecent() const { return m_Next; }
    CSurface* GetPrevRecent() const { return m_Prev; }
    bool IsInRecencyList() const { return m_Prev || m_Next || s_Head == this; }

private:
    friend bool CreateD3DTexture(CSurface* surface, bool report);

    void LoadIfMissing();
    void Touch();
    void Unlink();

    IDirect3DTexture9* m_Texture;
    uint32_t* m_Pixels;
    uint16_t m_Width;
    uint16_t m_Height;
    uint16_t m_UseCount;
    uint8_t m_Flags;
    uint8_t m_Format;
    uint32_t m_Memory;
    uint32_t m_LastUse;
    const char* m_Path;
    bool m_LoadFailureReported = false;
    bool m_Opaque = false;
    float m_InverseWidth, m_InverseHeight;
    CSurface* m_Next;
    CSurface* m_Prev;

    static CSurface* s_Head;
    static CSurface* s_Tail;
    static uint32_t s_TextureChanges;
};

// Creates the surface's texture in its format (render targets in the default
// pool, everything else managed) and counts its memory; a failure is logged
// when report is set.
bool CreateD3DTexture(CSurface* surface, bool report = true);
} // namespace graphics
} // namespace bw
