/*
 * Redirects drawing into an off-screen surface and then draws that surface as one textured quad
 * through a pixel shader. StartSurface sets the target and raises m_Capturing, FlushSurface lowers
 * it and does the pass; calls out of that order return early. The surface is made again when the
 * renderer's size changes, and the quad's vertices, one static array shared by the instances, are
 * resized with it. Whether any of this happens is settled by the device's capabilities at
 * construction.
 */
#include "quest/shaderdraw.h"

#include "graphics/renderbatch.h"
#include "graphics/renderdevice.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/texturemanager.h"

namespace qe
{
namespace
{
using bw::graphics::RenderVertex;

const unsigned kPrimitiveTriangleList = 4;

// Two triangles over the whole target: corners by (right, bottom) flags.
struct QuadCorner
{
    bool right, bottom;
};
const QuadCorner kCorners[CShaderDraw::QuadVertices] = {{false, false}, {false, true}, {true, false},
                                                        {true, false},  {false, true}, {true, true}};

RenderVertex* Quad()
{
    static RenderVertex quad[CShaderDraw::QuadVertices];
    return quad;
}

void SizeQuad(unsigned width, unsigned height)
{
    RenderVertex* quad = Quad();
    for (unsigned i = 0; i < CShaderDraw::QuadVertices; ++i)
    {
        const QuadCorner& corner = kCorners[i];
        // Direct3D 9 puts pixel centres on whole coordinates, so the half-pixel shift lines texels
        // up with pixels: a width of 1024 runs from -0.5 to 1023.5 while the texture coordinate
        // runs from 0 to 1.
        quad[i] = RenderVertex{corner.right ? width - 0.5f : -0.5f,
                               corner.bottom ? height - 0.5f : -0.5f,
                               0.0f,
                               1.0f,
                               0xFFFFFFFFu,
                               0u,
                               corner.right ? 1.0f : 0.0f,
                               corner.bottom ? 1.0f : 0.0f};
    }
}

// Sized 1024 by 768 until a surface is made.
const bool kQuadSized = (SizeQuad(1024, 768), true);

IDirect3DDevice9* Device()
{
    return bw::graphics::CRenderDevice::Instance().m_Device;
}

bool DeviceHasShaders()
{
    bw::graphics::CRenderDevice& device = bw::graphics::CRenderDevice::Instance();
    return device.m_Device && device.m_Caps.PixelShaderVersion >= D3DPS_VERSION(2, 0);
}

bw::core::CTextureManager* Textures()
{
    return bw::core::CTextureManager::Instance();
}
} // namespace

// The shader check is made once here, so the render device has to exist by now; a device created
// later leaves the shaders off for this object.
CShaderDraw::CShaderDraw()
    : m_Surface(nullptr), m_Capturing(false), m_ShadersEnabled(DeviceHasShaders()), m_Width(0), m_Height(0)
{
    (void)kQuadSized;
}

CShaderDraw::~CShaderDraw()
{
    DropSurface();
    m_Shader.Release();
}

const RenderVertex* CShaderDraw::GetQuad()
{
    return Quad();
}

void CShaderDraw::DropSurface()
{
    if (m_Surface)
        m_Surface->DropUse();
    m_Surface = nullptr;
    Textures()->PurgeUnusedSurfaces();
}

void CShaderDraw::PrepareSurface(unsigned width, unsigned height)
{
    m_Width = width;
    m_Height = height;
    // The old surface is let go before the new one is requested. If creation fails the size is
    // still stored, but the null surface makes StartSurface try again.
    DropSurface();
    m_Surface = Textures()->CreateRenderTargetSurface(width, height);
    if (m_Surface)
        m_Surface->AddUse();
    SizeQuad(width, height);
}

void CShaderDraw::Init(bw::graphics::CRenderer* renderer)
{
    if (m_ShadersEnabled && renderer)
        PrepareSurface(renderer->GetWidth(), renderer->GetHeight());
}

bool CShaderDraw::LoadShader(const char* path)
{
    return m_Shader.LoadShader(path, "ps_main", "ps_2_0");
}

void CShaderDraw::SetShaderValue(const char* name, float value)
{
    IDirect3DDevice9* device = Device();
    if (!device || !m_Shader.m_Constants)
        return;
    D3DXHANDLE constant = m_Shader.m_Constants->GetConstantByName(nullptr, name);
    // A name that the shader's constant table does not have is passed over silently.
    if (constant)
        m_Shader.m_Constants->SetFloat(device, constant, value);
}

void CShaderDraw::StartSurface(bw::graphics::CRenderer* renderer)
{
    if (!m_ShadersEnabled || m_Capturing)
        return;
    const unsigned width = renderer->GetWidth(), height = renderer->GetHeight();
    if (width != m_Width || height != m_Height || !m_Surface || !m_Surface->GetD3DTexture())
        PrepareSurface(width, height);
    // Without a target the drawing goes to the back buffer as it is.
    if (!m_Surface)
        return;
    renderer->SetRenderTarget(m_Surface);
    // The rectangle is given in unscaled units: 1024 pixels at a scale of 2 make it 512 wide.
    // Filling it with opaque black covers what an earlier capture left.
    const bw::misc::Vector<float>& scale = renderer->GetScale();
    renderer->RenderFilledPoly4(
        bw::misc::Poly4FromRect(bw::misc::Rect<float>(0, 0, width / scale.X, height / scale.Y)),
        bw::graphics::Color(0, 0, 0, 255));
    m_Capturing = true;
}

void CShaderDraw::FlushSurface(bw::graphics::CRenderer* renderer)
{
    if (!m_ShadersEnabled || !m_Capturing)
        return;
    m_Capturing = false;
    bw::graphics::CRenderBatch* batch = renderer->GetBatch();
    // Pending vertices have to reach the capture surface before the target changes; blending is
    // then off so that the quad replaces the back buffer's pixels.
    batch->Flush();
    batch->SetBlendMode(bw::graphics::BlendNone);
    renderer->SetRenderTarget(nullptr);
    batch->SetTexture(0, m_Surface ? m_Surface->GetD3DTexture() : nullptr);
    batch->SetPixelShader(m_Shader.GetDeviceShader());
    batch->AddVertices(kPrimitiveTriangleList, Quad(), QuadVertices);
    batch->SetPixelShader(nullptr);
    batch->Flush();
    batch->SetBlendMode(renderer->GetBlendMode());
}

void CShaderDraw::SetTargetShaderSurface(bw::graphics::CRenderer* renderer, bool flag)
{
    if (m_ShadersEnabled && m_Capturing && !flag)
        renderer->SetRenderTarget(m_Surface);
}
} // namespace qe
