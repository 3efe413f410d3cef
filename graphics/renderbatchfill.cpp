// What a batch's pixels let its draw leave out. A batch of a few quads (a
// picture, a bar, some objects) is looked at as its vertices are added; what
// is found there changes no pixel and saves the rasteriser work:
// - every vertex opaque white: the texel alone is drawn, not the texel times
//   white;
// - texel centres on pixel centres, unscaled: point sampling reads the one
//   texel that linear filtering weighs 1 and its three neighbours 0;
// - one unblended rectangle over the whole back buffer while the frame's
//   clear still waits: the clear is not made at all.
// A longer batch (sprites, glyphs, particles) is not looked at: looking
// would cost the main thread more than its small pixels cost the rasteriser.
#include "graphics/renderbatch.h"

#include "graphics/fillshape.h"
#include "graphics/renderdevice.h"

namespace bw
{
namespace graphics
{
namespace
{
const unsigned LookedAtVertices = 64;
const unsigned TriangleList = 4;
// The stage slots of the filters (numbered like the texture-stage states).
const unsigned MagFilterSlot = 16, MinFilterSlot = 17;

// Texture times diffuse in either order: the argument that is the texture.
uint32_t TextureArgumentOf(const uint32_t* state, unsigned op, unsigned arg1, unsigned arg2)
{
    if (state[op] != D3DTOP_MODULATE)
        return 0;
    if (state[arg1] == D3DTA_TEXTURE && state[arg2] == D3DTA_DIFFUSE)
        return D3DTOP_SELECTARG1;
    if (state[arg1] == D3DTA_DIFFUSE && state[arg2] == D3DTA_TEXTURE)
        return D3DTOP_SELECTARG2;
    return 0;
}
} // namespace

void CRenderBatch::LookAt(unsigned type, const void* vertices, unsigned count, unsigned fvf, unsigned stride)
{
    Shortcuts& look = m_Shortcuts;
    if (m_Count == 0)
    {
        look = Shortcuts();
        look.known = true;
        D3DSURFACE_DESC desc;
        IDirect3DTexture9* texture = m_Applied[0].texture;
        if (texture && SUCCEEDED(texture->GetLevelDesc(0, &desc)))
        {
            look.textureWidth = static_cast<float>(desc.Width);
            look.textureHeight = static_cast<float>(desc.Height);
        }
    }
    if (!look.known || type != TriangleList || fvf != RenderVertexFVF || stride != sizeof(RenderVertex) ||
        m_Count + count > LookedAtVertices || count % 3 != 0)
    {
        look.known = false;
        return;
    }
    const RenderVertex* v = static_cast<const RenderVertex*>(vertices);
    look.whiteDiffuse = look.whiteDiffuse && IsOpaqueWhite(v, count);
    look.oneToOne = look.oneToOne && look.textureWidth > 0 &&
                    MapsOneToOne(v, count, look.textureWidth, look.textureHeight);
    look.vertices = m_Count + count;
    const CRenderDevice& device = CRenderDevice::Instance();
    look.coversTarget = m_Count == 0 && count == 6 &&
                        CoversTarget(v, static_cast<float>(device.m_BackBufferWidth),
                                     static_cast<float>(device.m_BackBufferHeight));
}

bool CRenderBatch::ShortcutsHold() const
{
    // A quad put straight into the stream was not looked at.
    return m_Shortcuts.known && IsPacked() && m_Count == m_Shortcuts.vertices;
}

void CRenderBatch::DrawAsLookedAt(IDirect3DDevice9* device, const PrimitiveInfo& primitive)
{
    const bool holds = ShortcutsHold();
    // Unblended, without a shader that could discard, the rectangle sets every
    // pixel of the back buffer.
    if (holds && m_Shortcuts.coversTarget && m_AppliedBlend == BlendNone && !m_AppliedShader &&
        !m_AppliedTarget)
        m_ClearPending = false;
    ClearIfPending();
    const uint32_t* state = m_Applied[0].state;
    const bool textured = holds && m_Applied[0].texture;
    const uint32_t colorOp =
        textured && m_Shortcuts.whiteDiffuse
            ? TextureArgumentOf(state, D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2)
            : 0;
    const uint32_t alphaOp =
        textured && m_Shortcuts.whiteDiffuse
            ? TextureArgumentOf(state, D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2)
            : 0;
    const bool point = textured && m_Shortcuts.oneToOne &&
                       (state[MagFilterSlot] != D3DTEXF_POINT || state[MinFilterSlot] != D3DTEXF_POINT);
    if (colorOp)
        device->SetTextureStageState(0, D3DTSS_COLOROP, colorOp);
    if (alphaOp)
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp);
    if (point)
    {
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    }
    Draw(device, primitive);
    // Back to the states the batch holds as applied.
    if (colorOp)
        device->SetTextureStageState(0, D3DTSS_COLOROP, state[D3DTSS_COLOROP]);
    if (alphaOp)
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, state[D3DTSS_ALPHAOP]);
    if (point)
    {
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, state[MagFilterSlot]);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, state[MinFilterSlot]);
    }
}

void CRenderBatch::ClearIfPending()
{
    if (!m_ClearPending)
        return;
    m_ClearPending = false;
    if (IDirect3DDevice9* device = Device())
        device->Clear(0, nullptr, D3DCLEAR_TARGET, Color(0, 0, 0, 255).ToARGB(), 0.0f, 0);
}
} // namespace graphics
} // namespace bw
