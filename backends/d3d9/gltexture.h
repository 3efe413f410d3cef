// Textures of the GL device. A managed texture keeps its pixels in memory in
// their Direct3D layout (that is what a lock returns) and a 32-bit copy on the
// GPU; a render-target texture lives on the GPU only, with a framebuffer to
// draw into. Rows are stored from the top, so texture coordinate v = 0 is the
// top row for uploaded pictures and render targets alike.
#pragma once

#include "backends/d3d9/d3d9.h"
#include "backends/d3d9/glapi.h"
#include "backends/d3d9/glresource.h"
#include "backends/d3d9/pixelformat.h"
#include "platform/win32/comrefcount.h"

#include <cstdint>
#include <vector>

class CGLDevice;
class CGLTexture;

// A render target: the back buffer (own count) or a texture's level 0 (the
// texture's count).
class CGLSurface : public IDirect3DSurface9
{
public:
    explicit CGLSurface(CGLTexture* texture);
    // The back buffer, created with the device's own reference.
    CGLSurface();

    ULONG AddRef() override;
    ULONG Release() override;

    CGLTexture* Texture() const { return m_Texture; }
    ULONG References() const { return m_Count; }

private:
    ~CGLSurface() override = default;
    friend class CGLTexture;

    CGLTexture* m_Texture;
    ULONG m_Count;
};

class CGLTexture : public CComRefCounted<IDirect3DTexture9>, public CGLResource
{
public:
    CGLTexture(CGLDevice* device, UINT width, UINT height, const PixelFormatInfo& format, bool renderTarget);
    // Creates the GL objects; false when the GPU refuses them.
    bool Create();

    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;

    void Orphan() override;
    bool IsDefaultPool() const override { return m_RenderTarget; }

    CGLDevice* Device() const { return m_Device; }
    GLuint Name() const { return m_Name; }
    GLuint Framebuffer() const { return m_Framebuffer; }
    UINT Width() const { return m_Width; }
    UINT Height() const { return m_Height; }
    CGLSurface* Level0() { return &m_Surface; }

private:
    ~CGLTexture() override;
    void DeleteGLObjects();
    void Upload();

    CGLDevice* m_Device;
    UINT m_Width, m_Height;
    const PixelFormatInfo& m_Format;
    bool m_RenderTarget;
    bool m_Locked;
    DWORD m_LockFlags;
    std::vector<uint8_t> m_Bits;
    GLuint m_Name;
    GLuint m_Framebuffer;
    CGLSurface m_Surface;
};
