// All surfaces of the process, held by value in creation order (addresses
// stay put while a surface is in the pool), and the PowerVR loading of
// surfaces. The texture manager owns the one pool.
#pragma once

#include "graphics/surface.h"

#include <list>

namespace bw
{
namespace graphics
{
class CSurfacePool
{
public:
    CSurface* CreateSurface(unsigned width, unsigned height, uint8_t flags);
    // The first surface with this path, or null.
    CSurface* FindSurfaceByPath(const char* path);
    // The first surface that holds this texture, or null.
    CSurface* FindSurfaceByTexture(IDirect3DTexture9* texture);
    // Makes a missing texture and uploads the pixel copy, if there is one;
    // false, logged when report is set, when either fails.
    bool RestoreSurface(CSurface* surface, bool report = true);
    // Destroys the surfaces no texture uses.
    void PurgeUnusedSurfaces();
    // Destroys this surface, when no texture uses it.
    void DestroySurface(CSurface* surface);
    void ReleaseAll();
    void ReleaseRenderTargets();
    void UnloadOnDemand();

    size_t GetCount() const { return m_Surfaces.size(); }

private:
    std::list<CSurface> m_Surfaces;
};

// Width, height and engine format of a PowerVR file (decompressed when the
// path contains ".pvrlzo"); each out pointer may be null. False when the file
// is missing or damaged or its pixel type has no engine format: each is
// reported once (ReportPicture).
bool GetPvrInfo(const char* path, unsigned* width, unsigned* height, uint8_t* format);
// Loads the file's pixel data into the surface's texture; reported as
// GetPvrInfo does, and when the picture is not the surface's size.
bool LoadPvrIntoSurface(const char* path, CSurface* surface);
// Width, height and engine format of a picture file without decoding it: a
// path containing ".pvr" by its PowerVR header, any other through the image
// decoders (format 1). False, with all three 0, when it cannot be measured,
// which is reported once (ReportPicture).
bool MeasurePicture(const char* path, unsigned* width, unsigned* height, uint8_t* format);
// Whether a picture of width by height fills the surface it is loaded into;
// one that does not is reported once.
bool PictureFitsSurface(const char* path, unsigned width, unsigned height, const CSurface& surface);
} // namespace graphics
} // namespace bw
