// Drawing of a particle system: each live particle is a textured, coloured,
// rotated quad of two triangles, transformed by the renderer's matrices and
// clipped by its clip polygon, added to the render batch.
#include <cmath>

#include "graphics/particlesystem.h"
#include "graphics/pixelshader.h"
#include "graphics/renderbatch.h"
#include "graphics/renderer.h"
#include "graphics/renderstatestack.h"
#include "graphics/renderstats.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "graphics/texturemanager.h"

namespace bw
{
namespace graphics
{
namespace
{
const float MinDrawnSize = 0.1f;

// What every particle of one draw shares.
struct QuadSetup
{
    misc::FloatMatrix transform; // source coordinates to window pixels
    float colorFactor[4];        // alpha, red, green, blue: the render state's, / 255
    float halfWidth, halfHeight; // of the frame, scaled
    const CTexture* texture;
    bool animated;
    UVRect still; // the frame of a texture that is not animated
};

uint8_t ParticleColor::*const kChannels[4] = {&ParticleColor::Alpha, &ParticleColor::Red,
                                              &ParticleColor::Green, &ParticleColor::Blue};

// Start to middle over the first half of life, middle to end over the second,
// times the render state's colour; packed 0xAARRGGBB.
uint32_t DrawnColor(const Particle& p, const float (&factor)[4])
{
    const int half = p.Life / 2;
    const bool first = p.Age < half;
    const ParticleColor& from = first ? p.StartColor : p.MidColor;
    const ParticleColor& to = first ? p.MidColor : p.EndColor;
    const float t = float(first ? p.Age : p.Age - half) / float(half);
    uint32_t packed = 0;
    for (int c = 0; c < 4; ++c)
    {
        const float a = float(from.*kChannels[c]), b = float(to.*kChannels[c]);
        const float value = (a + (b - a) * t) * factor[c];
        // An odd life reaches its end a step past the end colour.
        const uint32_t channel = value <= 0 ? 0u : value >= 255 ? 255u : uint32_t(value);
        packed |= channel << (24 - 8 * c);
    }
    return packed;
}

RenderVertex Corner(const QuadSetup& setup, float x, float y, uint32_t color, float u, float v)
{
    RenderVertex vertex;
    setup.transform.TransformPoint(x, y, vertex.x, vertex.y);
    vertex.z = 0;
    vertex.rhw = 1;
    vertex.diffuse = color;
    vertex.specular = 0;
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

// Six vertices: (top-left, top-right, bottom-left), (bottom-left, top-right,
// bottom-right).
void BuildQuad(const QuadSetup& setup, const Particle& p, RenderVertex* out)
{
    const float w = p.Size * setup.halfWidth, h = p.Size * setup.halfHeight;
    // Corner offsets about the particle, rotated by its angle.
    float dx[4] = {-w, w, -w, w}, dy[4] = {-h, -h, h, h};
    if (std::fabs(p.Angle) > 0.01f)
    {
        const float c = std::cos(p.Angle), s = std::sin(p.Angle);
        for (int i = 0; i < 4; ++i)
        {
            const float x = dx[i] * c - dy[i] * s;
            dy[i] = dx[i] * s + dy[i] * c;
            dx[i] = x;
        }
    }
    const UVRect uv = setup.animated
                          ? setup.texture->GetFrameSurfaceRect(setup.texture->GetFrameByTime(p.Age))
                          : setup.still;
    const float us[4] = {uv.u1, uv.u2, uv.u1, uv.u2}, vs[4] = {uv.v1, uv.v1, uv.v2, uv.v2};
    const uint32_t color = DrawnColor(p, setup.colorFactor);
    RenderVertex corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = Corner(setup, p.X + dx[i], p.Y + dy[i], color, us[i], vs[i]);
    const int order[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; ++i)
        out[i] = corners[order[i]];
}
} // namespace

bool CParticleSystem::SetTexture(const ParticleId& name)
{
    const CTexture* texture = core::CTextureManager::Instance()->GetItem(name.c_str());
    if (!texture)
        return false;
    m_Texture = texture;
    m_Declaration.TexId = name;
    return true;
}

void CParticleSystem::Render(CRenderer* renderer) const
{
    const CTexture* texture = m_Texture.Get();
    if (!texture || !renderer)
        return;
    CRenderStateStack* stack = renderer->GetStateStack();
    CRenderBatch* batch = renderer->GetBatch();
    QuadSetup setup;
    setup.transform = stack->GetMatrix() * stack->GetSourceToWindow();

    batch->SetBlendMode((m_Declaration.Flags & particleflags::Additive) ? BlendAdditive : BlendNormal);
    // A surface whose texture cannot be loaded draws nothing.
    IDirect3DTexture9* deviceTexture =
        texture->GetSurface() ? texture->GetSurface()->GetD3DTexture() : nullptr;
    batch->SetTexture(0, deviceTexture);
    CPixelShader* shader = stack->GetShader();
    batch->SetPixelShader(shader ? shader->GetDeviceShader() : nullptr);

    const Color& state = stack->GetColor();
    if (state.Alpha == 0 || !deviceTexture)
        return;
    const int16_t channels[4] = {state.Alpha, state.Red, state.Green, state.Blue};
    for (int c = 0; c < 4; ++c)
        setup.colorFactor[c] = float(channels[c]) / 255;
    setup.halfWidth = float(texture->GetWidth()) * m_ScaleX / 2;
    setup.halfHeight = float(texture->GetHeight()) * m_ScaleY / 2;
    setup.texture = texture;
    setup.animated = texture->IsAnimated();
    setup.still = texture->GetFrameSurfaceRect(0);

    const bool counted = DebugLevel() > 1;
    const float sourcePixels = float(texture->GetWidth()) * float(texture->GetHeight());
    // The renderer always clips.
    RenderVertex vertices[CRenderStateStack::VertexBufferSize];
    for (int i = 0; i < m_LiveCount; ++i)
    {
        const Particle& p = m_Particles[size_t(i)];
        if (!(p.Size >= MinDrawnSize))
            continue;
        if (counted)
        {
            CRenderStats& stats = CRenderStats::Instance();
            stats.AddFillrate(m_Declaration.Id, p.Size * setup.halfWidth * 2 * setup.halfHeight * 2 * p.Size,
                              1);
            stats.AddSourcePixels(m_Declaration.Id, sourcePixels, 1);
        }
        BuildQuad(setup, p, vertices);
        unsigned count = 6;
        stack->ClipVertices(vertices, count, CRenderStateStack::VertexBufferSize);
        if (count >= 3)
            batch->AddVertices(D3DPT_TRIANGLELIST, vertices, count);
    }
}
} // namespace graphics
} // namespace bw
