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

#include "graphics/renderdevice.h"

#include <algorithm>
#include <cmath>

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
// Off by less than this from a whole texel, linear filtering weighs the
// neighbour below what one step of eight bits shows.
const float TexelSlack = 1.0f / 256;

bool NearlyWhole(float value)
{
    return std::fabs(value - std::nearbyint(value)) < TexelSlack;
}

// The triangle maps texels onto pixels by a whole shift. A vertex at x lies
// at pixel coordinate x + 0.5 (Direct3D's centres are whole), a texel centre
// at u * width = its index + 0.5.
bool MapsOneToOne(const RenderVertex* t, float width, float height)
{
    const float shiftU = t[0].u * width - (t[0].x + 0.5f), shiftV = t[0].v * height - (t[0].y + 0.5f);
    if (!NearlyWhole(shiftU) || !NearlyWhole(shiftV))
        return false;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(t[i].u * width - (t[i].x + 0.5f) - shiftU) >= TexelSlack ||
            std::fabs(t[i].v * height - (t[i].y + 0.5f) - shiftV) >= TexelSlack)
            return false;
    return true;
}

// The corner a triangle of rectangle corners leaves out, by the set of the
// corners it has (numbered 0-3 by right and bottom); -1 for any other set.
const int CornerLeftOut[16] = {-1, -1, -1, -1, -1, -1, -1, 3, -1, -1, -1, 2, -1, 1, 0, -1};

// Two triangles that are the halves of one rectangle, split along a
// diagonal, and the rectangle holds the pixels [0, width) x [0, height).
bool CoversTarget(const RenderVertex* v, float width, float height)
{
    float left = v[0].x, right = v[0].x, top = v[0].y, bottom = v[0].y;
    for (int i = 1; i < 6; ++i)
    {
        left = std::min(left, v[i].x);
        right = std::max(right, v[i].x);
        top = std::min(top, v[i].y);
        bottom = std::max(bottom, v[i].y);
    }
    if (left + 0.5f > 0 || top + 0.5f > 0 || right + 0.5f < width || bottom + 0.5f < height)
        return false;
    int missing[2];
    for (int half = 0; half < 2; ++half)
    {
        unsigned corners = 0;
        for (int i = 0; i < 3; ++i)
        {
            const RenderVertex& c = v[half * 3 + i];
            if ((c.x != left && c.x != right) || (c.y != top && c.y != bottom))
                return false;
            corners |= 1u << ((c.x == right ? 1 : 0) | (c.y == bottom ? 2 : 0));
        }
        missing[half] = CornerLeftOut[corners];
        if (missing[half] < 0)
            return false;
    }
    // Opposite corners left out: the halves meet along one diagonal.
    return missing[0] + missing[1] == 3;
}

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
    look.whiteDiffuse =
        look.whiteDiffuse && std::all_of(v, v + count, [](const RenderVertex& x) { return x.diffuse == ~0u; });
    for (unsigned t = 0; look.oneToOne && t < count; t += 3)
        look.oneToOne = look.textureWidth > 0 && MapsOneToOne(v + t, look.textureWidth, look.textureHeight);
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
                       (state[MagFilterSlot] != D3DTEXF_POINT ||
                        state[MinFilterSlot] != D3DTEXF_POINT);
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
