#include "graphics/texturemanager.h"

#include "core/log.h"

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
    }
    // Pictures (PNG, JPEG) come with the image decoders.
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
