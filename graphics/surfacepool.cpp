#include "graphics/surfacepool.h"

#include "core/log.h"
#include "graphics/imagedecoder.h"
#include "graphics/pvrfile.h"

#include <cstring>

namespace bw
{
namespace graphics
{
CSurface* CSurfacePool::CreateSurface(unsigned width, unsigned height, uint8_t flags)
{
    m_Surfaces.emplace_back(width, height, flags);
    return &m_Surfaces.back();
}

CSurface* CSurfacePool::FindSurfaceByPath(const char* path)
{
    for (CSurface& surface : m_Surfaces)
        if (std::strcmp(surface.GetPath(), path) == 0)
            return &surface;
    return nullptr;
}

CSurface* CSurfacePool::FindSurfaceByTexture(IDirect3DTexture9* texture)
{
    for (CSurface& surface : m_Surfaces)
        if (surface.IsValid() && surface.PeekTexture() == texture)
            return &surface;
    return nullptr;
}

bool CSurfacePool::RestoreSurface(CSurface* surface, bool report)
{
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
    m_Surfaces.remove_if([](const CSurface& surface) { return surface.GetUseCount() == 0; });
}

void CSurfacePool::ReleaseAll()
{
    for (CSurface& surface : m_Surfaces)
        surface.ReleaseTexture();
}

void CSurfacePool::ReleaseRenderTargets()
{
    for (CSurface& surface : m_Surfaces)
        if (surface.GetFlags() & SurfaceRenderTarget)
            surface.ReleaseTexture();
}

void CSurfacePool::UnloadOnDemand()
{
    for (CSurface& surface : m_Surfaces)
        if (surface.GetFlags() & SurfaceOnDemand)
            surface.Unload();
}

bool GetPvrInfo(const char* path, unsigned* width, unsigned* height, uint8_t* format)
{
    CPvrFile file;
    if (!file.Load(path) || file.GetFormat() == FormatNone)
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
        *width = unsigned(w);
        *height = unsigned(h);
    }
    if (!measured)
        *width = *height = *format = 0;
    return measured;
}

bool LoadPvrIntoSurface(const char* path, CSurface* surface)
{
    if (!path || !*path || !surface)
        return false;
    CPvrFile file;
    if (!file.Load(path) || file.GetFormat() == FormatNone)
        return false;
    return surface->Upload(file.GetData(), file.GetDataSize(), file.GetWidth(), file.GetHeight(),
                           file.GetFormat());
}
} // namespace graphics
} // namespace bw
