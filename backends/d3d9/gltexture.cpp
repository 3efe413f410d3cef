/*
 * Keeps a one-level texture twice: in memory in its Direct3D format, and in GL as GL_RGBA8.
 * LockRect hands out the memory copy and UnlockRect sends the whole level to GL, unless the lock
 * was read-only. A render target has no memory copy and cannot be locked; it has a framebuffer
 * around its GL texture instead. After binding anything here, the device is told to forget its
 * record of that binding.
 */
#include "backends/d3d9/gltexture.h"

#include "backends/d3d9/gldevice.h"
#include "backends/d3d9/seaminternal.h"

// A texture's own surface never uses its count: references go to the texture, so both live and die
// together.
CGLSurface::CGLSurface(CGLTexture* texture) : m_Texture(texture), m_Count(0) {}

// A surface without a texture counts for itself, starting with its creator's reference.
CGLSurface::CGLSurface() : m_Texture(nullptr), m_Count(1) {}

ULONG CGLSurface::AddRef()
{
    if (m_Texture)
        return m_Texture->AddRef();
    return ++m_Count;
}

ULONG CGLSurface::Release()
{
    // This may delete the texture and, as its member, this surface, so nothing here may be touched
    // afterwards.
    if (m_Texture)
        return m_Texture->Release();
    ULONG left = --m_Count;
    if (left == 0)
        delete this;
    return left;
}

CGLTexture::CGLTexture(CGLDevice* device, UINT width, UINT height, const PixelFormatInfo& format,
                       bool renderTarget)
    : m_Device(device), m_Width(width), m_Height(height), m_Format(format), m_RenderTarget(renderTarget),
      m_Locked(false), m_LockFlags(0), m_Name(0), m_Framebuffer(0), m_Surface(this)
{
    if (!renderTarget)
        m_Bits.assign(LevelBytes(format, width, height), 0);
    m_Device->Register(this);
}

CGLTexture::~CGLTexture()
{
    if (m_Device)
    {
        m_Device->Unregister(this);
        DeleteGLObjects();
    }
}

bool CGLTexture::Create()
{
    m_Device->Activate();
    gl.GenTextures(1, &m_Name);
    gl.BindTexture(GL_TEXTURE_2D, m_Name);
    // With only level 0 defined, GL's default maximum level would make the texture incomplete
    // under a mipmapping filter.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Zeroed like the memory copy, so that a texture never shows stale GPU data.
    std::vector<uint32_t> zero(static_cast<size_t>(m_Width) * m_Height, 0);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // This format and type pair reads each pixel as a whole 0xAARRGGBB number: 0xFF102030 gives
    // alpha FF, red 10, green 20, blue 30.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(m_Width), static_cast<GLsizei>(m_Height),
                  0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, zero.data());
    m_Device->ForgetBoundTexture();
    if (!m_RenderTarget)
        return true;
    gl.GenFramebuffers(1, &m_Framebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Name, 0);
    const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    m_Device->ForgetBoundFramebuffer();
    return complete;
}

HRESULT CGLTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    // Only the whole level can be locked, by one lock at a time.
    if (!m_Device || m_RenderTarget || level != 0 || rect || !locked || m_Locked)
        return D3DERR_INVALIDCALL;
    HRESULT forced = d3d9seam::TakeFailure(d3d9seam::Call::LockRect);
    if (FAILED(forced))
        return forced;
    m_Locked = true;
    m_LockFlags = flags;
    locked->Pitch = static_cast<INT>(RowPitch(m_Format, m_Width));
    locked->pBits = m_Bits.data();
    return D3D_OK;
}

HRESULT CGLTexture::UnlockRect(UINT level)
{
    if (!m_Device || level != 0 || !m_Locked)
        return D3DERR_INVALIDCALL;
    m_Locked = false;
    if (!(m_LockFlags & D3DLOCK_READONLY))
        Upload();
    return D3D_OK;
}

HRESULT CGLTexture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface)
{
    if (!m_Device || level != 0 || !surface)
        return D3DERR_INVALIDCALL;
    // The caller's reference is held on the texture and given back by releasing the surface.
    AddRef();
    *surface = &m_Surface;
    return D3D_OK;
}

HRESULT CGLTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (level != 0 || !desc)
        return D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC{m_Format.format, m_RenderTarget ? static_cast<DWORD>(D3DUSAGE_RENDERTARGET) : 0,
                            m_RenderTarget ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, m_Width, m_Height};
    return D3D_OK;
}

void CGLTexture::Orphan()
{
    // Must come before the pointer is cleared, since deleting goes through the device.
    DeleteGLObjects();
    m_Device = nullptr;
}

void CGLTexture::DeleteGLObjects()
{
    m_Device->Activate();
    if (m_Framebuffer)
        gl.DeleteFramebuffers(1, &m_Framebuffer);
    if (m_Name)
        gl.DeleteTextures(1, &m_Name);
    m_Framebuffer = m_Name = 0;
    // GL may hand a deleted name out again, and a remembered binding would then be taken for the
    // new object.
    m_Device->ForgetBoundTexture();
    m_Device->ForgetBoundFramebuffer();
}

void CGLTexture::Upload()
{
    m_Device->Activate();
    const uint8_t* source = m_Bits.data();
    std::vector<uint32_t> converted;
    // Memory already in this format is sent as it is; GL then reads rows of 4 bytes per pixel
    // without gaps, 12 bytes for a width of 3, so the row pitch has to match.
    if (m_Format.format != D3DFMT_A8R8G8B8)
    {
        converted.resize(static_cast<size_t>(m_Width) * m_Height);
        m_Format.toArgb(m_Bits.data(), RowPitch(m_Format, m_Width), m_Width, m_Height, converted.data());
        source = reinterpret_cast<const uint8_t*>(converted.data());
    }
    gl.BindTexture(GL_TEXTURE_2D, m_Name);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(m_Width), static_cast<GLsizei>(m_Height),
                     GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, source);
    m_Device->ForgetBoundTexture();
}
