// The texture manager: turns the declaration table into surfaces (one per
// texture page) and textures (one per image), owns the surface pool, loads
// surface data on first use, keeps the video memory of textures under a
// budget and preloads surfaces over several frames.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/surfacepool.h"
#include "graphics/texture.h"

namespace bw
{
namespace graphics
{
class CTexturesBindump;
}

namespace core
{
class CTextureManager
{
public:
    // Beyond the limit the least recently used on-demand surfaces are
    // unloaded until the use is at most the target.
    static const uint32_t MemoryLimit = 134217728;
    static const uint32_t MemoryTarget = 100663296;

    // Created on first use, never destroyed.
    static CTextureManager* Instance();

    graphics::CSurfacePool& GetPool() { return m_Pool; }

    // Every declared surface marked on demand (and unloaded) when its
    // information is built; true until set.
    void SetAllOnDemand(bool all) { m_AllOnDemand = all; }
    bool IsAllOnDemand() const { return m_AllOnDemand; }
    // Surfaces and textures for the table, which must outlive them; once.
    void CreateTextureInfo(graphics::CTexturesBindump* table);
    // Forgets what CreateTextureInfo built (the textures, and the declared
    // surfaces nothing else uses) and frees the table to load again, so that
    // it may be built anew: a second start in the same process. Nothing may
    // hold its textures any more.
    void DestroyTextureInfo();

    // The texture of a declared image; null for an unknown or empty id and
    // before the texture information is built.
    graphics::CTexture* GetItem(const char* id);
    const graphics::CTexture* GetItem(const char* id) const
    {
        return const_cast<CTextureManager*>(this)->GetItem(id);
    }
    // The texture's image id, or "" without record.
    const char* GetItemId(const graphics::CTexture& texture) const;

    // Gives the surface its texture and its pixels: the pixel copy, else the
    // PowerVR file or the picture of its path.
    void LoadSurfaceData(graphics::CSurface* surface);
    void AddMemoryUse(uint32_t bytes);
    void SubtractMemoryUse(uint32_t bytes);
    uint32_t GetMemoryUse() const { return m_MemoryUse; }

    // Once per tick: loads preloaded surfaces for up to about 10 ms.
    void Update();
    // Preloads the declared surfaces whose files lie under the prefix.
    void PreloadSurfacesByPrefix(const char* prefix);
    void StopSurfacesPreloading();
    bool IsPreloading() const { return !m_Preload.empty(); }
    void UnloadAllOnDemandSurfaces() { m_Pool.UnloadOnDemand(); }

    // Surfaces made at run time, format A8R8G8B8, with their texture; null
    // when it cannot be made (the surface stays in the pool until purged).
    graphics::CSurface* CreateSurface(unsigned width, unsigned height);
    graphics::CSurface* CreateRenderTargetSurface(unsigned width, unsigned height);
    void PurgeUnusedSurfaces() { m_Pool.PurgeUnusedSurfaces(); }
    // A surface made at run time that no texture uses any more.
    void DestroySurface(graphics::CSurface* surface) { m_Pool.DestroySurface(surface); }
    graphics::CSurface* FindSurfaceByTexture(IDirect3DTexture9* texture)
    {
        return m_Pool.FindSurfaceByTexture(texture);
    }

    // Before a device reset, and on device loss or shutdown.
    void ReleaseRenderTargets() { m_Pool.ReleaseRenderTargets(); }
    void ReleaseAll() { m_Pool.ReleaseAll(); }

private:
    CTextureManager() = default;
    graphics::CSurface* CreateRunTimeSurface(unsigned width, unsigned height, uint8_t flags);
    void CreateSurfaces();
    void CreateTextures();

    graphics::CSurfacePool m_Pool;
    uint32_t m_MemoryUse = 0;
    bool m_AllOnDemand = true;
    bool m_Built = false;
    graphics::CTexturesBindump* m_Table = nullptr;
    // One texture per image index record, in index order; never resized.
    std::vector<graphics::CTexture> m_Textures;
    // One surface per surface record, and whether its file came from the
    // language folder.
    std::vector<graphics::CSurface*> m_Surfaces;
    std::vector<bool> m_Localized;
    // Surfaces still to preload, from m_PreloadNext on.
    std::vector<graphics::CSurface*> m_Preload;
    size_t m_PreloadNext = 0;
};
} // namespace core
} // namespace bw
