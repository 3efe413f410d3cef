#include "graphics/texturemanager.h"

#include "core/log.h"
#include "graphics/imagedecoder.h"

#include <cstring>

namespace bw
{
namespace core
{
using graphics::CSurface;

CTextureManager* CTextureManager::Instance()
{
    static CTextureManager* s_Instance = new CTextureManager();
    return s_Instance;
}

void CTextureManager::LoadSurfaceData(CSurface* surface)
{
    m_Pool.RestoreSurface(surface);
    if (surface->GetBuffer())
        return;
    const char* path = surface->GetPath();
    if (std::strstr(path, ".pvr"))
    {
        if (!graphics::LoadPvrIntoSurface(path, surface))
            diag::CLog::GetInstance()->Write("texman", diag::LogError,
                                             "Cannot load surface data with pvrimagecontainer: \"%s\"", path);
        return;
    }
    if (!*path)
        return;
    misc::imagelib::CImageBuffer picture;
    if (!misc::imagelib::LoadImage(path, &picture))
    {
        diag::CLog::GetInstance()->Write("texman", diag::LogError,
                                         "Cannot load surface data with imagelib: \"%s\"", path);
        return;
    }
    // The picture's own size is what its buffer holds; a file that no longer
    // matches its declaration is not read past its end.
    const unsigned width = static_cast<unsigned>(picture.m_Width),
                   height = static_cast<unsigned>(picture.m_Height);
    if (!surface->Upload(picture.m_Pixels, static_cast<size_t>(width) * height * 4, width, height,
                         graphics::FormatARGB8888))
        diag::CLog::GetInstance()->Write(
            "texman", diag::LogError,
            "Picture \"%s\" of %u by %u pixels does not fit its surface of %u by %u", path, width, height,
            surface->GetWidth(), surface->GetHeight());
}

void CTextureManager::AddMemoryUse(uint32_t bytes)
{
    m_MemoryUse += bytes;
    if (m_MemoryUse <= MemoryLimit)
        return;
    for (CSurface* surface = CSurface::GetLeastRecent(); surface && m_MemoryUse > MemoryTarget;)
    {
        CSurface* next = surface->GetNextRecent();
        if (surface->GetFlags() & graphics::SurfaceOnDemand)
            surface->Unload();
        surface = next;
    }
}

void CTextureManager::SubtractMemoryUse(uint32_t bytes)
{
    m_MemoryUse -= bytes;
}

CSurface* CTextureManager::CreateRunTimeSurface(unsigned width, unsigned height, uint8_t flags)
{
    CSurface* surface = m_Pool.CreateSurface(width, height, flags);
    surface->SetFormat(graphics::FormatARGB8888);
    return graphics::CreateD3DTexture(surface) ? surface : nullptr;
}

CSurface* CTextureManager::CreateSurface(unsigned width, unsigned height)
{
    return CreateRunTimeSurface(width, height, 0);
}

CSurface* CTextureManager::CreateRenderTargetSurface(unsigned width, unsigned height)
{
    return CreateRunTimeSurface(width, height, graphics::SurfaceRenderTarget);
}
} // namespace core
} // namespace bw
