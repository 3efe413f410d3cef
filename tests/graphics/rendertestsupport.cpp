/*
 * Runs a real renderer against a hidden window and reads back what it presented. Open builds the
 * host first and the renderer on top of it; a test then draws with textures from MakeTexture, and
 * Present ends the scene and hands the pixels over as a Frame. Window and frame access go through
 * d3d9seam, whose injected failures outlast a single fixture and are therefore cleared on both
 * sides of a test. TearDown takes things apart in the reverse order.
 */
#include "tests/graphics/rendertestsupport.h"

#include "backends/d3d9/d3d9seam.h"
#include "graphics/renderdevice.h"
#include "graphics/texturemanager.h"

namespace bwtest
{
using namespace bw::graphics;

Frame::Frame(std::vector<uint32_t> pixels, unsigned width, unsigned height)
    : m_Pixels(std::move(pixels)), m_Width(width), m_Height(height)
{
}

uint32_t Frame::At(int x, int y) const
{
    // A coordinate outside the frame reads as 0, so Count may be given a rectangle that hangs over
    // the edge. With alpha 0 that value differs from the 0xFF colours of a frame.
    if (x < 0 || y < 0 || static_cast<unsigned>(x) >= m_Width || static_cast<unsigned>(y) >= m_Height)
        return 0;
    return m_Pixels[static_cast<size_t>(y) * m_Width + static_cast<size_t>(x)];
}

unsigned Frame::Count(uint32_t colour, int x, int y, int w, int h) const
{
    unsigned n = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            n += At(i, j) == colour ? 1 : 0;
    return n;
}

Frame LastFrame()
{
    std::vector<uint32_t> pixels;
    unsigned width = 0, height = 0;
    d3d9seam::ReadLastFrame(CRenderDevice::Instance().m_Device, &pixels, &width, &height);
    return Frame(pixels, width, height);
}

TestHost::TestHost(int width, int height) : m_Window(d3d9seam::CreateHiddenWindow(width, height)) {}

TestHost::~TestHost()
{
    d3d9seam::DestroyHiddenWindow(m_Window);
}

void TestHost::Resize(int width, int height)
{
    d3d9seam::ResizeHiddenWindow(m_Window, width, height);
}

void TestHost::GetClientSize(unsigned* width, unsigned* height)
{
    int w = 0, h = 0;
    d3d9seam::GetWindowSize(m_Window, &w, &h);
    *width = static_cast<unsigned>(w);
    *height = static_cast<unsigned>(h);
}

void TestHost::GetWindowSize(int* width, int* height)
{
    d3d9seam::GetWindowSize(m_Window, width, height);
}

bool TestHost::ChangeScreenMode(bool, bool, int, int)
{
    // The window is left as it is; the request is only counted and reported as granted.
    ++m_ScreenModeChanges;
    return true;
}

void TestHost::SetViewTransform(const bw::misc::Rect<float>& view, const bw::misc::Vector<float>& scale)
{
    m_View = view;
    m_Scale = scale;
}

void RendererTest::Open(int width, int height, int sourceWidth, int sourceHeight)
{
    d3d9seam::ClearFailures();
    // Frames have to be kept before the first one is presented, or LastFrame would have nothing to
    // read.
    d3d9seam::KeepLastFrame(true);
    m_Host.reset(new TestHost(width, height));
    m_Renderer.reset(new CRenderer());
    m_Renderer->SetHost(m_Host.get());
    m_Renderer->SetSourceResolution(sourceWidth, sourceHeight);
    ASSERT_TRUE(
        m_Renderer->InitWindow(false, true, static_cast<unsigned>(width), static_cast<unsigned>(height)));
}

void ForgetTextureInfo()
{
    bw::core::CTextureManager* manager = bw::core::CTextureManager::Instance();
    manager->DestroyTextureInfo();
    manager->SetAllOnDemand(true);
}

void RendererTest::TearDown()
{
    d3d9seam::ClearFailures();
    // Textures go before the purge, so that it can take the surfaces they used. The host goes last
    // because the renderer was given a bare pointer to it.
    m_Textures.clear();
    m_Renderer.reset();
    bw::core::CTextureManager::Instance()->PurgeUnusedSurfaces();
    m_Host.reset();
}

CTexture* RendererTest::MakeTexture(unsigned width, unsigned height, const std::vector<uint32_t>& pixels)
{
    CSurface* surface = bw::core::CTextureManager::Instance()->CreateSurface(width, height);
    EXPECT_NE(surface, nullptr);
    // EXPECT_NE records the failure and carries on, so the null surface still has to be stopped
    // here.
    if (!surface)
        return nullptr;
    EXPECT_TRUE(surface->UploadPixels(pixels.data()));
    // The fixture owns the texture; the returned pointer is good until TearDown.
    m_Textures.emplace_back(new CTexture(surface, 0, 0));
    return m_Textures.back().get();
}

Frame RendererTest::Present()
{
    m_Renderer->EndScene();
    return LastFrame();
}

const char kGreyscaleShader[] = "sampler2D image;\n"
                                "float amount;\n"
                                "float4 ps_main(float2 uv : TEXCOORD0) : COLOR\n"
                                "{\n"
                                "    float4 c = tex2D(image, uv);\n"
                                "    float grey = dot(c.rgb, float3(0.299, 0.587, 0.114));\n"
                                "    return float4(lerp(c.rgb, grey, amount), c.a);\n"
                                "}\n";

std::vector<uint32_t> Solid(unsigned width, unsigned height, uint32_t colour)
{
    return std::vector<uint32_t>(static_cast<size_t>(width) * height, colour);
}
} // namespace bwtest
