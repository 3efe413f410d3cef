// Pixel shaders loaded from files through the pack, drawn on the process's
// device, and kept across a full release of the device.
#include "backends/d3d9/d3d9seam.h"
#include "graphics/pixelshader.h"
#include "graphics/renderdevice.h"
#include "tests/backends/shaderrow.h"
#include "tests/core/logcapture.h"
#include "tests/graphics/rendertestsupport.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using bw::graphics::CPixelShader;
using bw::graphics::CRenderDevice;

// The order matches kGreys index by index, one primary per texel and then white, so a mix-up of
// channels would show as a wrong grey.
const std::vector<uint32_t> kTexels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
// Each entry is the weight times 255, rounded: red 0.299 * 255 = 76.2 gives 76, green 149.7 gives
// 150, blue 29.07 gives 29, and white sums to 255.
const int kGreys[] = {76, 150, 29, 255}; // 0.299 R + 0.587 G + 0.114 B

class PixelShaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The failures are armed through free functions, outside this fixture, so one left by
        // another test is dropped before the device is created here.
        d3d9seam::ClearFailures();
        d3d9seam::KeepLastFrame(true); // the frames are read back
        bwtest::WriteFile(m_Dir.File("grey.hlsl"), bwtest::kGreyscaleShader);
        bwtest::WriteFile(m_Dir.File("broken.hlsl"), "float4 ps_main() : COLOR\n{\n    return colr;\n}\n");
        CreateDevice();
    }

    void TearDown() override
    {
        d3d9seam::ClearFailures();
        // Null when CreateDevice stopped early or a test dropped the texture itself. The texture
        // goes before the device that made it.
        if (m_Texture)
            m_Texture->Release();
        CRenderDevice::Instance().Release(false);
    }

    // Also called in the middle of a test to build a second device. It overwrites m_Texture, so
    // the caller must have released the old one first. A failed assertion returns from this method
    // alone and does not stop its caller.
    void CreateDevice()
    {
        ASSERT_TRUE(CRenderDevice::Instance().CreateOrReset(nullptr, 0, 0, false));
        IDirect3DDevice9* device = Device();
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1);
        // With blending off, the pixels read back are the shader's output itself and not a mix
        // with what was in the frame.
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        m_Texture = bwtest::MakeRowTexture(device, kTexels);
        ASSERT_NE(m_Texture, nullptr);
    }

    // Asked for at each use and not stored, because tests release the device and create another.
    // It is null between the two.
    static IDirect3DDevice9* Device() { return CRenderDevice::Instance().m_Device; }

    std::string Path(const char* name) const { return m_Dir.File(name); }

    // The texture drawn 1:1 over the first four pixels, through the shader.
    std::vector<uint32_t> DrawRow(IDirect3DPixelShader9* shader)
    {
        return bwtest::DrawRow(Device(), m_Texture, shader, 4);
    }

    // Needs a loaded shader and a live device. It turns the effect fully on through the shader's
    // constant table, draws the four texels and compares each colour channel with the expected
    // grey.
    void ExpectGreyscalePass(CPixelShader& shader)
    {
        IDirect3DPixelShader9* deviceShader = shader.GetDeviceShader();
        ASSERT_NE(deviceShader, nullptr);
        D3DXHANDLE amount = shader.m_Constants->GetConstantByName(nullptr, "amount");
        // The constant table writes into the device's registers, so the value has to be set on the
        // current device before the draw, and again after the device is replaced.
        ASSERT_EQ(shader.m_Constants->SetFloat(Device(), amount, 1.0f), D3D_OK);
        std::vector<uint32_t> row = DrawRow(deviceShader);
        // Grey means that blue, green and red, at shifts 0, 8 and 16, carry the same value. Alpha
        // is not compared, and a step of 1 is allowed for rounding.
        for (size_t i = 0; i < row.size(); ++i)
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(static_cast<int>((row[i] >> shift) & 0xFF), kGreys[i], 1) << std::hex << row[i];
    }

    bwtest::TempDir m_Dir;
    IDirect3DTexture9* m_Texture = nullptr;
};

TEST_F(PixelShaderTest, AGreyscaleShaderChangesThePixelsOfARealFrame)
{
    CPixelShader shader;
    ASSERT_TRUE(shader.LoadShader(Path("grey.hlsl").c_str(), "ps_main", "ps_2_0"));
    EXPECT_NE(shader.m_Code, nullptr);
    // Drawing without a shader first proves that the plain path returns the texels unchanged, so
    // the greys that follow can come from nothing but the shader.
    EXPECT_EQ(DrawRow(nullptr), kTexels);
    ExpectGreyscalePass(shader);
}

TEST_F(PixelShaderTest, ACompileErrorIsLoggedWithTheCompilersText)
{
    bwtest::LogCapture log;
    CPixelShader shader;
    EXPECT_FALSE(shader.LoadShader(Path("broken.hlsl").c_str(), "ps_main", "ps_2_0"));
    EXPECT_TRUE(log.HasLine("graphics", 3, "LoadShader failed: 3:12: undeclared identifier 'colr'"))
        << log.Text();
    // A failed compile leaves neither code nor constants, so there is nothing from which a device
    // shader could be made.
    EXPECT_EQ(shader.m_Code, nullptr);
    EXPECT_EQ(shader.m_Constants, nullptr);
    EXPECT_EQ(shader.GetDeviceShader(), nullptr);
}

TEST_F(PixelShaderTest, AMissingFileOrDeviceFailsWithoutALogLine)
{
    bwtest::LogCapture log;
    CPixelShader shader;
    EXPECT_FALSE(shader.LoadShader(Path("missing.hlsl").c_str(), "ps_main", "ps_2_0"));
    // The first load had a device and no file; from here there is a file and no device, so each
    // cause of failure is tried alone.
    CRenderDevice::Instance().Release(false);
    EXPECT_FALSE(shader.LoadShader(Path("grey.hlsl").c_str(), "ps_main", "ps_2_0"));
    EXPECT_EQ(log.Text().find("[graphics]"), std::string::npos) << log.Text();
}

TEST_F(PixelShaderTest, ARefusedDeviceShaderKeepsTheCodeButDrawsWithoutIt)
{
    bwtest::LogCapture log;
    // Armed after SetUp has made its device and just before the load, so the refusal meets the
    // shader creation inside LoadShader.
    d3d9seam::FailNext(d3d9seam::Call::CreatePixelShader, D3DERR_INVALIDCALL);
    CPixelShader shader;
    EXPECT_FALSE(shader.LoadShader(Path("grey.hlsl").c_str(), "ps_main", "ps_2_0"));
    EXPECT_TRUE(log.HasLine("graphics", 3, "CreatePixelShader failed")) << log.Text();
    // LoadShader returned false, yet the compile had succeeded: a false result does not mean that
    // the object is empty.
    EXPECT_NE(shader.m_Code, nullptr);
    EXPECT_NE(shader.m_Constants, nullptr);
    EXPECT_EQ(shader.GetDeviceShader(), nullptr);
}

TEST_F(PixelShaderTest, LoadingAgainReleasesTheFirstDeviceShader)
{
    CPixelShader shader;
    ASSERT_TRUE(shader.LoadShader(Path("grey.hlsl").c_str(), "ps_main", "ps_2_0"));
    IDirect3DPixelShader9* first = shader.GetDeviceShader();
    // The extra reference keeps the first device shader alive through the second load. Without it
    // the pointer could dangle and its count could not be read.
    first->AddRef();
    ASSERT_TRUE(shader.LoadShader(Path("grey.hlsl").c_str(), "ps_main", "ps_2_0"));
    EXPECT_EQ(first->Release(), 0u); // ours was the last reference
    ExpectGreyscalePass(shader);
}

// After a change of screen mode the shader draws again on the new device,
// made from the code it kept.
TEST_F(PixelShaderTest, AShaderSurvivesAFullReleaseOfTheDevice)
{
    CPixelShader shader;
    ASSERT_TRUE(shader.LoadShader(Path("grey.hlsl").c_str(), "ps_main", "ps_2_0"));
    IDirect3DPixelShader9* before = shader.GetDeviceShader();
    before->AddRef();
    // A static call that needs no object, yet it must reach this shader and drop the reference it
    // holds. The zero count on the next line proves that it did.
    CPixelShader::ReleaseAllDeviceShaders();
    EXPECT_EQ(before->Release(), 0u);
    m_Texture->Release();
    // Cleared so that TearDown cannot release it a second time if CreateDevice fails before it
    // stores a new texture.
    m_Texture = nullptr;
    CRenderDevice::Instance().Release(false);
    EXPECT_EQ(shader.GetDeviceShader(), nullptr); // no device yet
    EXPECT_NE(shader.m_Code, nullptr);

    CreateDevice();
    ExpectGreyscalePass(shader);
}

TEST_F(PixelShaderTest, ReleasingAfterReleaseAllDeviceShadersReleasesTheRest)
{
    CPixelShader shader;
    ASSERT_TRUE(shader.LoadShader(Path("grey.hlsl").c_str(), "ps_main", "ps_2_0"));
    CPixelShader::ReleaseAllDeviceShaders();
    // The device reference is already gone here, so Release has to cope with that and still free
    // the code and the constants.
    shader.Release();
    EXPECT_EQ(shader.m_Code, nullptr);
    EXPECT_EQ(shader.m_Constants, nullptr);
    // The device is still alive, so null here comes from the discarded code and not from a missing
    // device.
    EXPECT_EQ(shader.GetDeviceShader(), nullptr);
}
class PixelShaderRendererTest : public bwtest::RendererTest
{
};

// The renderer's full release (screen-mode change, shutdown) takes every
// device shader before the device; the next device gets them back.
TEST_F(PixelShaderRendererTest, TheRenderersFullReleaseTakesTheDeviceShadersAndTheyComeBack)
{
    Open(64, 48, 64, 48);
    bwtest::TempDir dir;
    bwtest::WriteFile(dir.File("grey.hlsl"), bwtest::kGreyscaleShader);
    CPixelShader shader;
    ASSERT_TRUE(shader.LoadShader(dir.File("grey.hlsl").c_str(), "ps_main", "ps_2_0"));
    IDirect3DPixelShader9* before = shader.GetDeviceShader();
    ASSERT_NE(before, nullptr);
    // Held across the release so that the count can be read afterwards; zero then means that the
    // renderer's release took the shader's own reference.
    before->AddRef();
    m_Renderer->ReleaseDevice(false);
    EXPECT_EQ(before->Release(), 0u);
    EXPECT_EQ(CRenderDevice::Instance().m_Device, nullptr);
    EXPECT_EQ(shader.GetDeviceShader(), nullptr);
    // The shader is not loaded again: InitGraphics brings a new device, and the code kept from the
    // first load is enough for a new device shader.
    ASSERT_TRUE(m_Renderer->InitGraphics());
    EXPECT_NE(shader.GetDeviceShader(), nullptr);
}
} // namespace
