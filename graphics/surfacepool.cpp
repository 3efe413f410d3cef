/*
 * Owns the surfaces and brings picture files into them. Removing a surface from the list runs its
 * destructor, which also releases the texture and the pixel copy, whereas the release methods keep
 * the surface so that it can be loaded again. A PowerVR file is loaded, its pixel type and size
 * are checked, and then its data goes to Upload; a failure before that is reported and ends the
 * attempt.
 */
#include "graphics/surfacepool.h"

#include "core/log.h"
#include "graphics/imagedecoder.h"
#include "graphics/pvrfile.h"

#include <cstring>
#include <string>

namespace bw
{
namespace graphics
{
CSurface* CSurfacePool::CreateSurface(unsigned width, unsigned height, uint8_t flags)
{
    // Built in its list node, since CSurface cannot be copied. It has no texture yet.
    m_Surfaces.emplace_back(width, height, flags);
    return &m_Surfaces.back();
}

CSurface* CSurfacePool::FindSurfaceByPath(const char* path)
{
    // Run-time surfaces share the path "", so an empty path finds the first of them.
    for (CSurface& surface : m_Surfaces)
        if (std::strcmp(surface.GetPath(), path) == 0)
            return &surface;
    return nullptr;
}

CSurface* CSurfacePool::FindSurfaceByTexture(IDirect3DTexture9* texture)
{
    // The IsValid test keeps a null argument from matching a surface without a texture.
    for (CSurface& surface : m_Surfaces)
        if (surface.IsValid() && surface.PeekTexture() == texture)
            return &surface;
    return nullptr;
}

bool CSurfacePool::RestoreSurface(CSurface* surface, bool report)
{
    // The texture must exist before UploadBuffer, which would otherwise turn to the texture
    // manager to load it. A surface that already has one still gets its copy uploaded again.
    if (!surface->IsValid() && !CreateD3DTexture(surface, report))
    {
        if (report)
            diag::CLog::GetInstance()->Write("texman", diag::LogError, "Can't create surface");
        return false;
    }
    return !surface->GetBuffer() || surface->UploadBuffer();
}

void CSurfacePool::PurgeUnusedSurfaces()
{
    // Pointers to the removed surfaces are invalid afterwards.
    m_Surfaces.remove_if([](const CSurface& surface) { return surface.GetUseCount() == 0; });
}

void CSurfacePool::DestroySurface(CSurface* surface)
{
    m_Surfaces.remove_if([surface](const CSurface& kept)
                         { return &kept == surface && kept.GetUseCount() == 0; });
}

void CSurfacePool::ReleaseAll()
{
    for (CSurface& surface : m_Surfaces)
        surface.ReleaseTexture();
}

void CSurfacePool::ReleaseRenderTargets()
{
    // Default-pool textures have to be released before a Direct3D 9 device can be reset.
    for (CSurface& surface : m_Surfaces)
        if (surface.GetFlags() & SurfaceRenderTarget)
            surface.ReleaseTexture();
}

void CSurfacePool::UnloadOnDemand()
{
    // Unload also sets SurfaceUnloaded, which ReleaseAll does not.
    for (CSurface& surface : m_Surfaces)
        if (surface.GetFlags() & SurfaceOnDemand)
            surface.Unload();
}

namespace
{
// A PowerVR file whose pixels a surface can hold; the others are reported
// (a damaged one by the file itself).
bool LoadPvr(CPvrFile& file, const char* path)
{
    if (!file.Load(path))
    {
        misc::imagelib::ReportIfMissing(path);
        return false;
    }
    if (file.GetFormat() != FormatNone)
        return true;
    misc::imagelib::ReportPicture(path, misc::imagelib::PictureUndecodable,
                                  "PowerVR: pixel type " + std::to_string(file.GetPixelType()) +
                                      " has no surface format");
    return false;
}
} // namespace

bool GetPvrInfo(const char* path, unsigned* width, unsigned* height, uint8_t* format)
{
    CPvrFile file;
    if (!LoadPvr(file, path))
        return false;
    if (width)
        *width = file.GetWidth();
    if (height)
        *height = file.GetHeight();
    if (format)
        *format = file.GetFormat();
    return true;
}

bool MeasurePicture(const char* path, unsigned* width, unsigned* height, uint8_t* format)
{
    *width = *height = 0;
    *format = FormatARGB8888;
    bool measured;
    if (std::strstr(path, ".pvr"))
        measured = GetPvrInfo(path, width, height, format);
    else
    {
        int w = 0, h = 0;
        measured = misc::imagelib::GetImageSize(path, &w, &h);
        if (!measured)
            misc::imagelib::ReportIfMissing(path);
        *width = unsigned(w);
        *height = unsigned(h);
    }
    // GetPvrInfo leaves its outputs alone on failure, so the preset FormatARGB8888 has to be
    // cleared here.
    if (!measured)
        *width = *height = *format = 0;
    return measured;
}

bool PictureFitsSurface(const char* path, unsigned width, unsigned height, const CSurface& surface)
{
    // Smaller pictures are refused as well: 64 x 64 does not fit 128 x 128.
    if (width == surface.GetWidth() && height == surface.GetHeight())
        return true;
    const std::string problem = "does not fit its surface of " + std::to_string(surface.GetWidth()) + "x" +
                                std::to_string(surface.GetHeight());
    misc::imagelib::ReportPicture(path, problem.c_str(),
                                  std::to_string(width) + "x" + std::to_string(height));
    return false;
}

bool LoadPvrIntoSurface(const char* path, CSurface* surface)
{
    if (!path || !*path || !surface)
        return false;
    CPvrFile file;
    if (!LoadPvr(file, path) || !PictureFitsSurface(path, file.GetWidth(), file.GetHeight(), *surface))
        return false;
    // Upload lays the data out by the surface's own format and ignores the one passed, so the
    // surface must already be set to the file's format.
    return surface->Upload(file.GetData(), file.GetDataSize(), file.GetWidth(), file.GetHeight(),
                           file.GetFormat());
}
} // namespace graphics
} // namespace bw
