// Creation, loss, reset and release of the device as the renderer drives
// them, with failures forced through the device's seam.
#include "backends/d3d9/d3d9seam.h"
#include "graphics/renderbatch.h"
#include "graphics/renderdevice.h"
#include "graphics/texturemanager.h"
#include "tests/core/logcapture.h"
#include "tests/graphics/rendertestsupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace bw::graphics;
using bw::misc::Rect;
using bwtest::Frame;
using d3d9seam::Call;

const Color kWhite(255, 255, 255, 255);

// The search moves on by one character after a hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class LifecycleTest : public bwtest::RendererTest
{
protected:
    // A renderer whose window is not open yet.
    void Prepare(int width, int height)
    {
        // A failure still queued from before would be spent on this test's calls and shift its
        // counts.
        d3d9seam::ClearFailures();
        m_Host.reset(new bwtest::TestHost(width, height));
        m_Renderer.reset(new CRenderer());
        m_Renderer->SetHost(m_Host.get());
        m_Renderer->SetSourceResolution(width, height);
    }
};
} // namespace

TEST_F(LifecycleTest, AnInjectedLossSkipsFramesThenResetsWithManagedTexturesKept)
{
    Open(64, 48, 64, 48);
    // Four different colours stored row by row: index 2 is the left pixel of the second row, (0,
    // 1), so a swapped or lost texel shows in the final comparison.
    const std::vector<uint32_t> texels = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
    const CTexture* texture = MakeTexture(2, 2, texels);
    CSurface* target = bw::core::CTextureManager::Instance()->CreateRenderTargetSurface(8, 8);
    ASSERT_NE(target, nullptr);
    m_Textures.emplace_back(new CTexture(target, 0, 0));
    const CTexture* targetTexture = m_Textures.back().get();

    // A frame that draws into the render target and then with it, so that the
    // device still holds the render-target texture when the loss comes.
    ASSERT_TRUE(m_Renderer->BeginScene());
    // The target is filled and then unbound before it is drawn from, since a texture cannot be
    // read while it is being rendered to.
    m_Renderer->SetRenderTarget(target);
    m_Renderer->RenderFilledPoly4(bw::misc::Poly4FromRect(Rect<float>(0, 0, 8, 8)), Color(255, 0, 0, 255));
    m_Renderer->SetRenderTarget(nullptr);
    m_Renderer->RenderTexture(texture, 0.0f, 0.0f, 0u, kWhite);
    m_Renderer->RenderTexture(targetTexture, 10.0f, 0.0f, 0u, kWhite);
    Frame frame = Present();
    // The target is drawn at x 10 and is 8 wide, so screen pixel (12, 2) shows its pixel (2, 2),
    // filled red above.
    EXPECT_EQ(frame.At(12, 2), 0xFFFF0000u);
    // Kept only to compare addresses after the reset: the same pointer means that the texture was
    // not made again.
    IDirect3DTexture9* managed = texture->GetSurface()->PeekTexture();

    bwtest::LogCapture log;
    // Two failures are queued and each of the next two BeginScene calls uses one, so the third
    // call gets past the loss.
    d3d9seam::FailNext(Call::TestCooperativeLevel, D3DERR_DEVICELOST, 2);
    EXPECT_FALSE(m_Renderer->BeginScene());
    EXPECT_FALSE(m_Renderer->BeginScene());
    EXPECT_TRUE(m_Renderer->IsDeviceLost());
    // The second look, the same line again, is folded into the log's count.
    const std::string lost = log.Text();
    EXPECT_EQ(Occurrences(lost, "[graphics][0]: Test cooperative level failed, result: 88760868\n"), 1u);
    EXPECT_EQ(Occurrences(lost, "[graphics][0]: ... repeated 1 time\n"), 1u);

    // Now it can be reset: the render target is released first, the managed
    // texture stays as it was.
    ASSERT_TRUE(m_Renderer->BeginScene());
    // 88760869 is D3DERR_DEVICENOTRESET: the device can be used again, but only after a Reset. The
    // line is therefore expected even in a frame that succeeds.
    EXPECT_NE(log.Text().find("[graphics][0]: Test cooperative level failed, result: 88760869"),
              std::string::npos);
    // Direct3D 9 refuses a Reset while a default-pool resource is still held, so the missing
    // failure line shows that the render target was let go, also where it was bound as a texture.
    EXPECT_EQ(log.Text().find("Reset D3D device failed"), std::string::npos) << log.Text();
    EXPECT_FALSE(m_Renderer->IsDeviceLost());
    // Invalid until its next use: drawing with it below makes it valid again, though its old
    // contents are not checked.
    EXPECT_FALSE(target->IsValid());
    EXPECT_EQ(texture->GetSurface()->PeekTexture(), managed);
    m_Renderer->RenderTexture(texture, 0.0f, 0.0f, 0u, kWhite);
    m_Renderer->RenderTexture(targetTexture, 10.0f, 0.0f, 0u, kWhite); // made again on use
    frame = Present();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(frame.At(i % 2, i / 2), texels[i]);
    EXPECT_TRUE(target->IsValid());
}

// The surface's own pixel buffer has to outlive the device, because the texture can only be filled
// again from it once a new device exists.
TEST_F(LifecycleTest, APixelCopyRestoresItsSurfaceAfterAFullRelease)
{
    Open(32, 32, 32, 32);
    CSurface* surface = bw::core::CTextureManager::Instance()->CreateSurface(2, 1);
    ASSERT_NE(surface, nullptr);
    surface->CreateBuffer();
    // Opaque green and blue in ARGB order, so both swapped pixels and swapped channels would fail
    // the checks at the end.
    surface->GetBuffer()[0] = 0xFF00FF00;
    surface->GetBuffer()[1] = 0xFF0000FF;
    ASSERT_TRUE(surface->UploadBuffer());
    m_Textures.emplace_back(new CTexture(surface, 0, 0));

    m_Renderer->ReleaseDevice(false); // a change of screen mode
    EXPECT_EQ(CRenderDevice::Instance().m_Device, nullptr);
    EXPECT_FALSE(surface->IsValid());
    // The texture is gone but the pixels are not; without them the draw below would have nothing
    // to upload.
    ASSERT_NE(surface->GetBuffer(), nullptr);
    ASSERT_TRUE(m_Renderer->InitGraphics());
    ASSERT_TRUE(m_Renderer->BeginScene());
    m_Renderer->RenderTexture(m_Textures.back().get(), 0.0f, 0.0f, 0u, kWhite);
    const Frame frame = Present();
    EXPECT_EQ(frame.At(0, 0), 0xFF00FF00u);
    EXPECT_EQ(frame.At(1, 0), 0xFF0000FFu);
}

TEST_F(LifecycleTest, AFailedCreationIsRetriedEachFrameAndToldOnceUntilItSucceeds)
{
    // Open would need a working device, and here the very first creation has to fail.
    Prepare(32, 32);
    bwtest::LogCapture log;
    // InitWindow uses the first failure and the two BeginScene calls use the others, so the next
    // frame is the first to reach a real creation.
    d3d9seam::FailNext(Call::CreateDevice, D3DERR_NOTAVAILABLE, 3);
    EXPECT_FALSE(m_Renderer->InitWindow(false, true, 32, 32));
    EXPECT_EQ(CRenderDevice::Instance().m_Device, nullptr);
    EXPECT_FALSE(m_Renderer->BeginScene());
    EXPECT_FALSE(m_Renderer->BeginScene());
    // Three attempts failed, yet one line each is expected: a repeated failure stays quiet, so
    // that retrying at every frame does not flood the log.
    EXPECT_EQ(Occurrences(log.Text(), "[graphics][3]: Create D3D device failed, result: 8876086a"), 1u);
    EXPECT_EQ(Occurrences(log.Text(), "CRenderer::InitGraphics called with"), 1u);
    EXPECT_EQ(Occurrences(log.Text(), "CRenderer::InitGraphics calculated aspect"), 1u);
    ASSERT_TRUE(m_Renderer->BeginScene()); // the fourth attempt
    Present();
    // The successful attempt does not repeat the opening lines either; it reports the number of
    // failures instead.
    EXPECT_EQ(Occurrences(log.Text(), "CRenderer::InitGraphics called with"), 1u);
    EXPECT_EQ(
        Occurrences(log.Text(), "[renderer][1]: CRenderer::InitGraphics succeeded after 3 failed attempts"),
        1u);

    // Once it succeeded, the same failure is told again.
    d3d9seam::FailNext(Call::Reset, D3DERR_NOTAVAILABLE, 2);
    // A device exists by now, so InitGraphics goes through Reset. The two failures give one line,
    // the success after them ends the silence, and the single failure that follows gives the
    // second line.
    EXPECT_FALSE(m_Renderer->InitGraphics());
    EXPECT_FALSE(m_Renderer->InitGraphics());
    EXPECT_EQ(Occurrences(log.Text(), "[graphics][3]: Reset D3D device failed, result: 8876086a"), 1u);
    ASSERT_TRUE(m_Renderer->InitGraphics());
    d3d9seam::FailNext(Call::Reset, D3DERR_NOTAVAILABLE, 1);
    EXPECT_FALSE(m_Renderer->InitGraphics());
    EXPECT_EQ(Occurrences(log.Text(), "[graphics][3]: Reset D3D device failed, result: 8876086a"), 2u);
    ASSERT_TRUE(m_Renderer->InitGraphics());
}

TEST_F(LifecycleTest, NoDirect3DIsToldOnceThoughEachFrameTriesAgain)
{
    Prepare(32, 32);
    m_Renderer->ReleaseDevice(false); // the Direct3D object goes too
    bwtest::LogCapture log;
    // InitGraphics and two frames use up the three failures, and the frame after them has to
    // recover without any call from the test.
    d3d9seam::FailNext(Call::Direct3DCreate, D3DERR_NOTAVAILABLE, 3);
    EXPECT_FALSE(m_Renderer->InitGraphics());
    EXPECT_FALSE(m_Renderer->BeginScene());
    EXPECT_FALSE(m_Renderer->BeginScene());
    EXPECT_EQ(Occurrences(log.Text(), "[graphics][3]: Direct3DCreate9 failed, result: 8876086a"), 1u);
    ASSERT_TRUE(m_Renderer->BeginScene());
    Present();
}

TEST_F(LifecycleTest, InitWindowWithTheStoredValuesDoesNothing)
{
    Open(32, 32, 32, 32);
    bwtest::LogCapture log;
    // Searching from this offset leaves out whatever the log held before the call under test.
    const size_t opened = log.Text().size(); // the lines of Open
    EXPECT_TRUE(m_Renderer->InitWindow(false, true, 32, 32));
    EXPECT_EQ(log.Text().find("InitGraphics called", opened), std::string::npos);
    // A width of 48 differs from the stored 32, so this call does go through InitGraphics,
    // although the window itself keeps its client size of 32 by 32.
    EXPECT_TRUE(m_Renderer->InitWindow(false, true, 48, 32));
    EXPECT_NE(log.Text().find(
                  "[renderer][1]: CRenderer::InitGraphics called with m_SourceWidth=32 m_SourceHeight=32 "
                  "m_Width=32 m_Height=32 m_IsFullscreen=0"),
              std::string::npos)
        << log.Text(); // windowed: the window's client size wins
    // Source and window are both 32 by 32, so the picture needs no scaling (factors 1) and no
    // borders (offsets 0).
    EXPECT_NE(log.Text().find(
                  "CRenderer::InitGraphics calculated aspect: m_AspectK.X=1.000000 m_AspectK.Y=1.000000 "
                  "m_AspectOffset.Y=0.000000 m_AspectOffset.X=0.000000"),
              std::string::npos);
}

TEST_F(LifecycleTest, AFailedBeginSceneMakesTheNextFrameResetTheDevice)
{
    Open(32, 32, 32, 32);
    // E_FAIL is not a loss code, yet the device must count as lost afterwards, as that state is
    // what sends the next frame through InitGraphics.
    d3d9seam::FailNext(Call::BeginScene, E_FAIL);
    EXPECT_FALSE(m_Renderer->BeginScene());
    EXPECT_TRUE(m_Renderer->IsDeviceLost());
    // Capturing starts after the failed frame, so the line found below belongs to the recovery.
    bwtest::LogCapture log;
    ASSERT_TRUE(m_Renderer->BeginScene());
    EXPECT_NE(log.Text().find("InitGraphics called"), std::string::npos);
    Present();
}

TEST_F(LifecycleTest, WithoutAnEventQueryTheGpuWaitIsOffForGood)
{
    Open(32, 32, 32, 32);
    bwtest::LogCapture log;
    // A missing query must not cost the frame: BeginScene and Present go on, and only the wait is
    // given up.
    d3d9seam::FailNext(Call::CreateQuery, D3DERR_NOTAVAILABLE);
    ASSERT_TRUE(m_Renderer->BeginScene());
    Present();
    EXPECT_FALSE(m_Renderer->GetBatch()->IsWaitingForGpu());
    EXPECT_NE(log.Text().find("[graphics][2]: Create query failed, result: 8876086a"), std::string::npos);
    // The next frame must not add another failure line, so the count stays at 1.
    ASSERT_TRUE(m_Renderer->BeginScene());
    Present();
    EXPECT_EQ(Occurrences(log.Text(), "Create query failed"), 1u);
}

TEST_F(LifecycleTest, ADisplayChangeIsHandedToTheApplication)
{
    Open(32, 32, 32, 32);
    m_Renderer->SetDisplayChangePending(true);
    m_Renderer->ApplyPendingDisplayChange();
    EXPECT_EQ(m_Host->m_ScreenModeChanges, 1);
    // The first call used up the pending mark, so the second one must not reach the host: the
    // count stays at 1.
    m_Renderer->ApplyPendingDisplayChange();
    EXPECT_EQ(m_Host->m_ScreenModeChanges, 1);
}

// Release(true) gives up the back buffer but keeps the device, so the next CreateOrReset is a
// reset. Release(false) drops the device and the Direct3D object as well, and the call after it
// has to build both again.
TEST_F(LifecycleTest, ReleaseKeepsOrDropsTheDevice)
{
    CRenderDevice& device = CRenderDevice::Instance();
    ASSERT_TRUE(device.CreateOrReset(nullptr, 16, 16, true));
    ASSERT_NE(device.m_BackBuffer, nullptr);
    // The caps must have been filled in by the creation; the macro takes the major number out of
    // the packed version.
    EXPECT_EQ(D3DSHADER_VERSION_MAJOR(device.m_Caps.PixelShaderVersion), 2u);
    device.Release(true);
    EXPECT_EQ(device.m_BackBuffer, nullptr);
    EXPECT_NE(device.m_Device, nullptr);
    ASSERT_TRUE(device.CreateOrReset(nullptr, 16, 16, true)); // a reset
    device.Release(false);
    EXPECT_EQ(device.m_Device, nullptr);
    EXPECT_EQ(device.m_Direct3D, nullptr);
    ASSERT_TRUE(device.CreateOrReset(nullptr, 16, 16, true));
    EXPECT_NE(device.m_Direct3D, nullptr);
    // The instance is shared by the whole process, so the test leaves no device behind in it.
    device.Release(false);
}

// The return value is true for a failure, so callers can write "if (CheckResult(...))" around
// their error path.
TEST(CheckResult, LogsFailuresOnly)
{
    bwtest::LogCapture log;
    EXPECT_FALSE(CheckResult(S_OK, "Nothing", 3));
    // S_FALSE is 1 and still a success code: only negative results count as failures.
    EXPECT_FALSE(CheckResult(S_FALSE, "Nothing", 3));
    // The last argument becomes the number in the second bracket, here [2], and the result is
    // written in hexadecimal without a prefix.
    EXPECT_TRUE(CheckResult(D3DERR_INVALIDCALL, "Something", 2));
    EXPECT_EQ(log.Text().find("Nothing"), std::string::npos);
    EXPECT_NE(log.Text().find("[graphics][2]: Something failed, result: 8876086c"), std::string::npos);
}
