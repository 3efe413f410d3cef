// The texture manager: owner of the surface pool, loader of surface data and
// keeper of the video-memory budget. (The part the renderer and the surfaces
// need; the declaration-table half comes with the texture table.)
#pragma once

#include "graphics/surfacepool.h"

#include <cstdint>

namespace bw
{
namespace core
{
class CTextureManager
{
public:
    // Beyond the limit the least recently used on-demand surfaces are
    // unloaded until the use is at most the target.
    static constexpr uint32_t MemoryLimit = 134217728;
    static constexpr uint32_t MemoryTarget = 100663296;

    // Created on first use, never destroyed.
    static CTextureManager* Instance();

    graphics::CSurfacePool& GetPool() { return m_Pool; }

    // Gives the surface its texture and its pixels: the pixel copy, else the
    // PowerVR file or the picture of its path.
    void LoadSurfaceData(graphics::CSurface* surface);
    void AddMemoryUse(uint32_t bytes);
    void SubtractMemoryUse(uint32_t bytes);
    uint32_t GetMemoryUse() const { return m_MemoryUse; }

    // Surfaces made at run time, format A8R8G8B8, with their texture; null
    // when it cannot be made (the surface stays in the pool until purged).
    graphics::CSurface* CreateSurface(unsigned width, unsigned height);
    graphics::CSurface* CreateRenderTargetSurface(unsigned width, unsigned height);
    void PurgeUnusedSurfaces() { m_Pool.PurgeUnusedSurfaces(); }
    graphics::CSurface* FindSurfaceByTexture(IDirect3DTexture9* texture)
    {
        return m_Pool.FindSurfaceByTexture(texture);
    }
    void UnloadAllOnDemandSurfaces() { m_Pool.UnloadOnDemand(); }

    // Before a device reset, and on device loss or shutdown.
    void ReleaseRenderTargets() { m_Pool.ReleaseRenderTargets(); }
    void ReleaseAll() { m_Pool.ReleaseAll(); }

private:
    CTextureManager() = default;
    graphics::CSurface* CreateRunTimeSurface(unsigned width, unsigned height, uint8_t flags);

    graphics::CSurfacePool m_Pool;
    uint32_t m_MemoryUse = 0;
};
} // namespace core
} // namespace bw
