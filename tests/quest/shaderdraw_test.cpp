/*
 * Runs a full-screen shader pass on a 64 by 64 frame and reads the pixels back. StartSurface
 * redirects drawing to a capture surface, the images are drawn, and FlushSurface puts the captured
 * picture through the shader onto the back buffer, which Present hands over for counting. The same
 * path is tried with an unusual call order, a target changed midway, a shader that does not
 * compile and a device without pixel shaders.
 */
#include "quest/shaderdraw.h"

#include <gtest/gtest.h>

#include "graphics/renderdevice.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "tests/core/logcapture.h"
#include "tests/quest/questtest.h"

using namespace qe;

namespace
{
// 0.299 * 255 is 76.2, so 76 or 0x4C in each colour channel; for green 0.587 * 255 is 149.7, so
// 150 or 0x96.
const uint32_t kRedGrey = 0xFF4C4C4C;   // 0.299 of 255
const uint32_t kGreenGrey = 0xFF969696; // 0.587 of 255

// Provides a greyscale shader, a broken one and two 16 by 16 images. Positions are centres: red at
// (16, 16) covers pixels 8 to 23 both ways, green at (48, 48) covers 40 to 55, so they never
// overlap.
class ShaderDrawTest : public questtest::DrawTest
{
protected:
    void SetUp() override
    {
        questtest::DrawTest::SetUp();
        questtest::WriteDataFile("shaders/grey.hlsl", bwtest::kGreyscaleShader);
        // The undeclared name colr makes compilation fail on the first line, which is where the
        // logged "1:" comes from.
        questtest::WriteDataFile("shaders/broken.hlsl", "float4 ps_main() : COLOR { return colr; }\n");
        m_Red = questtest::MakeImage("red", "red", qe::FloatVector(16, 16), qe::FloatVector(16, 16));
        m_Green =
            questtest::MakeImage("green", "left_half", qe::FloatVector(48, 48), qe::FloatVector(16, 16));
    }
    // Every pixel near the colour (the shader's arithmetic rounds).
    static bool Near(uint32_t pixel, uint32_t expected)
    {
        // Compares the three colour bytes, each allowed to be off by one; the alpha byte at shift
        // 24 is left out.
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) -
                         static_cast<int>((expected >> shift) & 0xFF)) > 1)
                return false;
        return true;
    }
    unsigned CountNear(const bwtest::Frame& frame, uint32_t colour, int x, int y, int w, int h) const
    {
        unsigned count = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                count += Near(frame.At(i, j), colour);
        return count;
    }

    SceneObjectPtrT m_Red, m_Green;
};
} // namespace

TEST_F(ShaderDrawTest, AGreyscalePassTurnsTheCapturedSceneGrey)
{
    CShaderDraw pass;
    ASSERT_TRUE(pass.IsShadersEnabled());
    ASSERT_TRUE(pass.LoadShader("shaders/grey.hlsl"));
    pass.SetShaderValue("amount", 1.0f);
    // A name the shader does not have must do no harm: the pass below still turns the scene grey.
    pass.SetShaderValue("no_such_constant", 1.0f);
    ASSERT_TRUE(m_Renderer->BeginScene());
    pass.StartSurface(m_Renderer.get());
    EXPECT_TRUE(pass.IsCapturing());
    m_Red->DrawGame(m_Renderer.get());
    m_Green->DrawGame(m_Renderer.get());
    pass.FlushSurface(m_Renderer.get());
    EXPECT_FALSE(pass.IsCapturing());
    bwtest::Frame frame = Present();
    EXPECT_EQ(CountNear(frame, kRedGrey, 8, 8, 16, 16), 256u);
    EXPECT_EQ(CountNear(frame, kGreenGrey, 40, 40, 16, 16), 256u);
    // Besides the two squares of 256 pixels, 4096 - 512 = 3584 pixels must stay exactly black, so
    // the pass adds nothing outside the images.
    EXPECT_EQ(frame.Count(questtest::Black, 0, 0, 64, 64), 64u * 64u - 2 * 256u);

    // Half the amount mixes colour and grey.
    pass.SetShaderValue("amount", 0.5f);
    ASSERT_TRUE(m_Renderer->BeginScene());
    pass.StartSurface(m_Renderer.get());
    m_Red->DrawGame(m_Renderer.get());
    pass.FlushSurface(m_Renderer.get());
    frame = Present();
    // Halfway between red and its grey: (255 + 76) / 2 is 165.5, near 0xA5, and (0 + 76) / 2 is
    // 38, or 0x26.
    EXPECT_TRUE(Near(frame.At(16, 16), 0xFFA52626)) << std::hex << frame.At(16, 16);
}

TEST_F(ShaderDrawTest, TheQuadCoversTheRenderersSize)
{
    CShaderDraw pass;
    pass.StartSurface(m_Renderer.get());
    const bw::graphics::RenderVertex* quad = CShaderDraw::GetQuad();
    // Columns are x, y, u, v for two triangles that share an edge, hence the two repeated corners.
    // Direct3D 9 puts pixel centres on whole coordinates, so the quad is moved by half a pixel,
    // from -0.5 to 64 - 0.5 = 63.5, to map each texel onto one pixel.
    const float corners[CShaderDraw::QuadVertices][4] = {{-0.5f, -0.5f, 0, 0}, {-0.5f, 63.5f, 0, 1},
                                                         {63.5f, -0.5f, 1, 0}, {63.5f, -0.5f, 1, 0},
                                                         {-0.5f, 63.5f, 0, 1}, {63.5f, 63.5f, 1, 1}};
    for (unsigned i = 0; i < CShaderDraw::QuadVertices; ++i)
    {
        EXPECT_EQ(quad[i].x, corners[i][0]) << i;
        EXPECT_EQ(quad[i].y, corners[i][1]) << i;
        EXPECT_EQ(quad[i].u, corners[i][2]) << i;
        EXPECT_EQ(quad[i].v, corners[i][3]) << i;
        EXPECT_EQ(quad[i].diffuse, 0xFFFFFFFFu);
        EXPECT_EQ(quad[i].rhw, 1.0f);
    }
    ASSERT_NE(pass.GetCaptureSurface(), nullptr);
    EXPECT_EQ(pass.GetCaptureSurface()->GetWidth(), 64u);
    EXPECT_EQ(pass.GetCaptureSurface()->GetUseCount(), 1u);
    // Init makes the surface anew at the renderer's size.
    pass.FlushSurface(m_Renderer.get());
    pass.Init(m_Renderer.get());
    ASSERT_NE(pass.GetCaptureSurface(), nullptr);
    EXPECT_EQ(pass.GetCaptureSurface()->GetUseCount(), 1u);
    // Masked because the surface may carry other flags too; it has to be a render target for
    // drawing to be redirected into it.
    EXPECT_EQ(pass.GetCaptureSurface()->GetFlags() & bw::graphics::SurfaceRenderTarget,
              bw::graphics::SurfaceRenderTarget);
}

TEST_F(ShaderDrawTest, ASecondStartDoesNotClearAndAFlushWithoutStartDrawsNothing)
{
    CShaderDraw pass;
    ASSERT_TRUE(pass.LoadShader("shaders/grey.hlsl"));
    pass.SetShaderValue("amount", 1.0f);
    ASSERT_TRUE(m_Renderer->BeginScene());
    // A flush without a start must not draw the quad, and the green image drawn next keeps its
    // exact colour although a shader is loaded.
    pass.FlushSurface(m_Renderer.get()); // idle: nothing
    m_Green->DrawGame(m_Renderer.get());
    bwtest::Frame frame = Present();
    EXPECT_EQ(frame.Count(questtest::Green, 40, 40, 16, 16), 256u);

    ASSERT_TRUE(m_Renderer->BeginScene());
    pass.StartSurface(m_Renderer.get());
    m_Red->DrawGame(m_Renderer.get());
    // Capturing is already on, so this call must keep what is on the surface. If it cleared, the
    // red square would be gone and the count below would be 0.
    pass.StartSurface(m_Renderer.get());
    pass.FlushSurface(m_Renderer.get());
    frame = Present();
    EXPECT_EQ(CountNear(frame, kRedGrey, 8, 8, 16, 16), 256u);
}

TEST_F(ShaderDrawTest, TheTargetComesBackAfterOtherCodeChangedIt)
{
    CShaderDraw pass;
    ASSERT_TRUE(pass.LoadShader("shaders/grey.hlsl"));
    pass.SetShaderValue("amount", 1.0f);
    ASSERT_TRUE(m_Renderer->BeginScene());
    pass.StartSurface(m_Renderer.get());
    // A null target means the back buffer, so the next image misses the capture surface although
    // the pass is still capturing.
    m_Renderer->SetRenderTarget(nullptr);
    m_Red->DrawGame(m_Renderer.get());                    // onto the back buffer, then covered by the pass
    pass.SetTargetShaderSurface(m_Renderer.get(), true);  // does nothing
    pass.SetTargetShaderSurface(m_Renderer.get(), false); // captures again
    m_Green->DrawGame(m_Renderer.get());
    pass.FlushSurface(m_Renderer.get());
    bwtest::Frame frame = Present();
    // The red square never reached the capture surface, which is black there, and the full-screen
    // quad then overwrote it on the back buffer.
    EXPECT_EQ(frame.Count(questtest::Black, 8, 8, 16, 16), 256u);
    EXPECT_EQ(CountNear(frame, kGreenGrey, 40, 40, 16, 16), 256u);
}

TEST_F(ShaderDrawTest, ABrokenShaderCopiesThePictureAsItIs)
{
    // Has to exist before LoadShader so that the compile error lands in its text.
    bwtest::LogCapture log;
    CShaderDraw pass;
    EXPECT_FALSE(pass.LoadShader("shaders/broken.hlsl"));
    EXPECT_NE(log.Text().find("LoadShader failed: 1:"), std::string::npos) << log.Text();
    pass.SetShaderValue("amount", 1.0f);
    ASSERT_TRUE(m_Renderer->BeginScene());
    pass.StartSurface(m_Renderer.get());
    m_Red->DrawGame(m_Renderer.get());
    // With no usable shader the flush still draws the captured picture, so the red is matched
    // exactly here, not within a tolerance.
    pass.FlushSurface(m_Renderer.get());
    bwtest::Frame frame = Present();
    EXPECT_EQ(frame.Count(questtest::Red, 8, 8, 16, 16), 256u);
}

TEST_F(ShaderDrawTest, WithoutPixelShadersDrawingGoesStraightToTheBackBuffer)
{
    bw::graphics::CRenderDevice& device = bw::graphics::CRenderDevice::Instance();
    const DWORD version = device.m_Caps.PixelShaderVersion;
    // The device is shared, so its capability is lowered just while the pass is constructed and
    // then put back. That IsShadersEnabled is still false afterwards shows that the constructor
    // takes the decision and keeps it.
    device.m_Caps.PixelShaderVersion = D3DPS_VERSION(1, 4);
    CShaderDraw pass;
    device.m_Caps.PixelShaderVersion = version;
    EXPECT_FALSE(pass.IsShadersEnabled());
    // Without pixel shaders loading reports success, so a caller does not see the missing support
    // as an error.
    EXPECT_TRUE(pass.LoadShader("shaders/grey.hlsl"));
    pass.Init(m_Renderer.get());
    ASSERT_TRUE(m_Renderer->BeginScene());
    pass.StartSurface(m_Renderer.get());
    EXPECT_FALSE(pass.IsCapturing());
    // Neither Init nor StartSurface made a surface, so the image goes directly to the back buffer
    // and the flush leaves it unchanged.
    EXPECT_EQ(pass.GetCaptureSurface(), nullptr);
    m_Red->DrawGame(m_Renderer.get());
    pass.FlushSurface(m_Renderer.get());
    bwtest::Frame frame = Present();
    EXPECT_EQ(frame.Count(questtest::Red, 8, 8, 16, 16), 256u);
}
