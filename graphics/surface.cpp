/*
 * Manages the device texture of a surface: loading on demand, filling from memory, releasing, and
 * the accounting around it. Methods that need the texture go through LoadIfMissing, which asks the
 * texture manager to load it and then moves the surface to the tail of the shared recency list.
 * ReleaseTexture drops the texture, gives back the counted bytes and unlinks the surface.
 * s_TextureChanges rises when a texture appears, disappears or changes opacity, so that earlier
 * look-ups can be checked against it.
 */
#include "graphics/surface.h"

#include "core/log.h"
#include "core/timemanager.h"
#include "graphics/renderdevice.h"
#include "graphics/texturemanager.h"

#include <cstdlib>
#include <cstring>

namespace bw
{
namespace graphics
{
CSurface* CSurface::s_Head = nullptr;
CSurface* CSurface::s_Tail = nullptr;
uint32_t CSurface::s_TextureChanges = 0;

namespace
{
uint32_t ApplicationTime()
{
    return static_cast<uint32_t>(core::CTimeManager::GetInstance()->GetAppTime());
}

// Bytes of one row of the level as Upload lays it out, and how many rows.
struct RowLayout
{
    size_t rowBytes;
    unsigned rows;
};

RowLayout LayoutOf(uint8_t format, unsigned width, unsigned height)
{
    const size_t bits = FormatBitsPerPixel(format);
    // A row of blocks covers four texel rows, so its bytes are width x 4 x bits / 8. DXT1 at 64 x
    // 64 gives 128 bytes in 16 rows, 2048 in all.
    if (FormatIsBlockCompressed(format))
        return {static_cast<size_t>(width) * bits / 2, height / 4};
    return {static_cast<size_t>(width) * bits / 8, height};
}

// 1 / size when both sizes are powers of two, else 0.
float ExactInverse(unsigned size, unsigned other)
{
    // n & (n - 1) clears the lowest set bit, which leaves 0 for a power of two; 0 itself is
    // excluded. A surface of 256 x 100 gets 0 for both inverses.
    const auto powerOfTwo = [](unsigned n) { return n != 0 && (n & (n - 1)) == 0; };
    return powerOfTwo(size) && powerOfTwo(other) ? 1.0f / static_cast<float>(size) : 0.0f;
}

// Whether a level in this format holds only opaque texels.
bool IsOpaqueLevel(uint8_t format, const uint8_t* data, size_t pixels)
{
    if (format == FormatRGB565)
        return true;
    if (format != FormatARGB8888)
        return false;
    // The AND keeps a bit only if every pixel has it, so a single alpha of 254 makes the top byte
    // 0xFE.
    uint32_t all = 0xFFFFFFFFu;
    for (size_t i = 0; i < pixels; ++i)
    {
        uint32_t pixel;
        std::memcpy(&pixel, data + 4 * i, 4);
        all &= pixel;
    }
    return (all >> 24) == 0xFF;
}
} // namespace

CSurface::CSurface(unsigned width, unsigned height, uint8_t flags)
    : m_Texture(nullptr), m_Pixels(nullptr), m_Width(static_cast<uint16_t>(width)),
      m_Height(static_cast<uint16_t>(height)), m_UseCount(0), m_Flags(flags), m_Format(FormatARGB8888),
      m_Memory(0), m_LastUse(0), m_Path(""), m_InverseWidth(ExactInverse(m_Width, m_Height)),
      m_InverseHeight(ExactInverse(m_Height, m_Width)), m_Next(nullptr), m_Prev(nullptr)
{
}

CSurface::~CSurface()
{
    // ReleaseTexture returns early without a texture, so Unlink is called again to keep a
    // destroyed surface out of the list.
    ReleaseTexture();
    Unlink();
    FreeBuffer();
}

void CSurface::LoadIfMissing()
{
    if (!m_Texture)
    {
        // Upload calls LoadIfMissing as well, so a loader must create the texture before it
        // uploads, or the two would call each other without end.
        core::CTextureManager::Instance()->LoadSurfaceData(this);
        m_Flags &= static_cast<uint8_t>(~SurfaceUnloaded);
    }
    // The list holds the surfaces with a texture; one loaded for the first
    // time at time 0 has the same last use and must still enter it.
    if (m_Texture && (m_LastUse != ApplicationTime() || !IsInRecencyList()))
        Touch();
}

IDirect3DTexture9* CSurface::GetD3DTexture()
{
    LoadIfMissing();
    return m_Texture;
}

bool CSurface::Upload(const void* data, size_t size, unsigned width, unsigned height, uint8_t)
{
    LoadIfMissing();
    const RowLayout layout = LayoutOf(m_Format, m_Width, m_Height);
    if (!m_Texture || width != m_Width || height != m_Height || !data || size < layout.rowBytes * layout.rows)
        return false;
    D3DLOCKED_RECT locked;
    if (CheckResult(m_Texture->LockRect(0, &locked, nullptr, D3DLOCK_NOSYSLOCK | D3DLOCK_DISCARD), "LockRect",
                    diag::LogError))
        return false;
    const uint8_t* source = static_cast<const uint8_t*>(data);
    uint8_t* target = static_cast<uint8_t*>(locked.pBits);
    const size_t pitch = static_cast<size_t>(locked.Pitch);
    // The device may pad its rows; the padding is then stepped over row by row.
    if (pitch == layout.rowBytes)
        std::memcpy(target, source, layout.rowBytes * layout.rows);
    else
        for (unsigned row = 0; row < layout.rows; ++row)
            std::memcpy(target + row * pitch, source + row * layout.rowBytes, layout.rowBytes);
    CheckResult(m_Texture->UnlockRect(0), "UnlockRect", diag::LogError);
    const bool opaque = IsOpaqueLevel(m_Format, source, static_cast<size_t>(m_Width) * m_Height);
    if (opaque != m_Opaque)
    {
        // what was drawn with the surface was blended for the opacity it had
        m_Opaque = opaque;
        ++s_TextureChanges;
    }
    return true;
}

bool CSurface::UploadPixels(const uint32_t* pixels)
{
    return Upload(pixels, static_cast<size_t>(m_Width) * m_Height * 4, m_Width, m_Height, m_Format);
}

bool CSurface::UploadBuffer()
{
    LoadIfMissing();
    if (!m_Texture || !m_Pixels)
        return false;
    return UploadPixels(m_Pixels);
}

void CSurface::CreateBuffer()
{
    // The old copy goes first, so a load that restores from the pixel copy finds none. If calloc
    // fails, m_Pixels is null and UploadBuffer returns false.
    FreeBuffer();
    LoadIfMissing();
    m_Pixels = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(m_Width) * m_Height, 4));
}

void CSurface::FreeBuffer()
{
    std::free(m_Pixels);
    m_Pixels = nullptr;
}

void CSurface::ReleaseTexture()
{
    if (!m_Texture)
        return;
    m_Texture->Release();
    m_Texture = nullptr;
    m_Opaque = false;
    ++s_TextureChanges;
    core::CTextureManager::Instance()->SubtractMemoryUse(m_Memory);
    m_Memory = 0;
    Unlink();
}

void CSurface::Unload()
{
    ReleaseTexture();
    m_Flags |= SurfaceUnloaded;
}

void CSurface::Touch()
{
    m_LastUse = ApplicationTime();
    // Already the most recent: just the time changes.
    if (s_Tail == this)
        return;
    if (IsInRecencyList())
        Unlink();
    m_Prev = s_Tail;
    if (s_Tail)
        s_Tail->m_Next = this;
    s_Tail = this;
    if (!s_Head)
        s_Head = this;
}

void CSurface::Unlink()
{
    if (!IsInRecencyList())
        return;
    if (s_Head == this)
        s_Head = m_Next;
    if (s_Tail == this)
        s_Tail = m_Prev;
    if (m_Prev)
        m_Prev->m_Next = m_Next;
    if (m_Next)
        m_Next->m_Prev = m_Prev;
    // IsInRecencyList reads these links, so stale ones would make the surface look listed. A sole
    // member has no neighbours and is recognised through s_Head, which is null by now.
    m_Next = m_Prev = nullptr;
}

bool CreateD3DTexture(CSurface* surface, bool report)
{
    const unsigned width = surface->m_Width, height = surface->m_Height;
    const uint8_t flags = surface->m_Flags;
    // An old texture is released first, so its bytes are not counted twice. The new one does not
    // enter the recency list here; LoadIfMissing does that at the first use.
    surface->ReleaseTexture();
    const D3DFORMAT format = FormatToD3D(surface->m_Format);
    if (format == D3DFMT_UNKNOWN)
    {
        if (report)
            diag::CLog::GetInstance()->Write("texman", diag::LogError,
                                             "unknown format for windows texture: %d", surface->m_Format);
        surface->m_Memory = 0;
        return false;
    }
    IDirect3DDevice9* device = CRenderDevice::Instance().m_Device;
    if (!device)
        return false;
    // Direct3D 9 does not allow render targets in the managed pool; being in the default pool,
    // they must be released before a device reset.
    const bool renderTarget = (flags & SurfaceRenderTarget) != 0;
    const HRESULT result =
        device->CreateTexture(width, height, 1, renderTarget ? D3DUSAGE_RENDERTARGET : 0, format,
                              renderTarget ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &surface->m_Texture, nullptr);
    // Counted first: making room may unload other surfaces.
    surface->m_Memory = static_cast<uint32_t>(static_cast<uint64_t>(height) *
                                              FormatBitsPerPixel(surface->m_Format) * width / 8);
    // 256 x 256 at 32 bits counts 262144 bytes. The product is formed in 64 bits because large
    // sizes exceed 32 before the division.
    core::CTextureManager::Instance()->AddMemoryUse(surface->m_Memory);
    if (!FAILED(result))
    {
        ++CSurface::s_TextureChanges;
        return true;
    }
    if (report)
        CheckResult(result, "Create texture", diag::LogError);
    // No texture holds the memory: it is not counted, or it would never be
    // given back.
    surface->m_Texture = nullptr;
    core::CTextureManager::Instance()->SubtractMemoryUse(surface->m_Memory);
    surface->m_Memory = 0;
    return false;
}
} // namespace graphics
} // namespace bw
