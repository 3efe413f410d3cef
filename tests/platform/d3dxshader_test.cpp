// The shader compiler's D3DX face: code buffers the real device accepts,
// error texts, and constants set by name through the device.
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9seam.h"
#include "platform/d3dx/d3dx9shader.h"
#include "tests/platform/hlslcases.h"
#include "tests/platform/shaderrow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Each pixel is blended towards its luma by amount, and alpha passes through. The constant has no
// register in the source, so the tests reach it by its name.
const char kGreyscale[] = "sampler2D image : register(s0);\n"
                          "float amount;\n"
                          "float4 ps_main(float2 uv : TEXCOORD0) : COLOR0\n"
                          "{\n"
                          "    float4 c = tex2D(image, uv);\n"
                          "    float grey = dot(c.rgb, float3(0.299, 0.587, 0.114));\n"
                          "    return float4(lerp(c.rgb, grey, amount), c.a);\n"
                          "}\n";

// Owns what one compilation hands out. Pass it by pointer, since a copy would release the same
// interfaces twice.
struct Compiled
{
    // Starts as a failure, so a value that was never filled in cannot pass for success.
    HRESULT result = E_FAIL;
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    ID3DXConstantTable* constants = nullptr;

    ~Compiled()
    {
        for (ID3DXBuffer* buffer : {code, errors})
            if (buffer)
                buffer->Release();
        if (constants)
            constants->Release();
    }
    // Reads the buffer as a C string, so it relies on the terminating NUL that the failure test
    // below counts. Without a buffer the text is empty, which lets it be streamed into any
    // assertion.
    std::string ErrorText() const { return errors ? static_cast<const char*>(errors->GetBufferPointer()) : ""; }
};

// Give it a fresh Compiled each time: the out pointers are overwritten without releasing what they
// held.
void Compile(const std::string& source, Compiled* out, const D3DXMACRO* defines = nullptr)
{
    // The length leaves out the string's NUL, and the entry point and profile are fixed, so each
    // source passed here needs a ps_main.
    out->result = D3DXCompileShader(source.data(), static_cast<UINT>(source.size()), defines, nullptr, "ps_main",
                                    "ps_2_0", 0, &out->code, &out->errors, &out->constants);
}

class D3DXShaderTest : public ::testing::Test
{
protected:
    // A failed assertion here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        d3d9seam::KeepLastFrame(true); // the frames are read back
        m_Direct3D = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(m_Direct3D, nullptr);
        D3DPRESENT_PARAMETERS parameters;
        // Fields that are not set below, such as the device window and the depth buffer switch,
        // must be zero and not stack garbage.
        std::memset(&parameters, 0, sizeof parameters);
        parameters.BackBufferWidth = 8;
        parameters.BackBufferHeight = 4;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.BackBufferCount = 1;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.Windowed = TRUE;
        ASSERT_EQ(m_Direct3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                           &parameters, &m_Device),
                  D3D_OK);
        // The vertices carry positions already in screen space, so no matrices have to be set
        // before drawing.
        m_Device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1);
        // With blending on, the pixels read back could depend on what the back buffer held before.
        m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    }

    void TearDown() override
    {
        // Either pointer is still null when SetUp stopped early. The device goes before the object
        // that created it.
        if (m_Device)
            m_Device->Release();
        if (m_Direct3D)
            m_Direct3D->Release();
    }

    IDirect3DTexture9* Texture(const std::vector<uint32_t>& pixels)
    {
        return bwtest::MakeRowTexture(m_Device, pixels);
    }

    std::vector<uint32_t> DrawRow(IDirect3DTexture9* texture, IDirect3DPixelShader9* shader, unsigned width)
    {
        return bwtest::DrawRow(m_Device, texture, shader, width);
    }

    IDirect3D9* m_Direct3D = nullptr;
    IDirect3DDevice9* m_Device = nullptr;
};

// In an ARGB pixel, shift 16 gives red, 8 green and 0 blue: 0xFF00FF00 at shift 8 gives 255.
// Returning int keeps differences signed.
int Channel(uint32_t pixel, int shift)
{
    return static_cast<int>((pixel >> shift) & 0xFF);
}

// Alpha is not looked at, and one level of rounding either way is allowed.
void ExpectGrey(uint32_t pixel, int grey)
{
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(Channel(pixel, shift), grey, 1) << std::hex << pixel;
}

TEST(D3DXCompileShader, CodeIsTheBwpsBlockAroundNulTerminatedGlsl)
{
    Compiled compiled;
    Compile(kGreyscale, &compiled);
    ASSERT_EQ(compiled.result, S_OK) << compiled.ErrorText();
    EXPECT_EQ(compiled.errors, nullptr);
    const unsigned char* bytes = static_cast<const unsigned char*>(compiled.code->GetBufferPointer());
    const DWORD size = compiled.code->GetBufferSize();
    // Stops the test on a short buffer, because the reads below need the 8-byte header and size -
    // 9u would wrap around.
    ASSERT_GT(size, 9u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 4), "BWPS");
    // The version is put together byte by byte, lowest first, so the check doesn't depend on the
    // host's byte order.
    EXPECT_EQ(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24, 1);
    const char* glsl = reinterpret_cast<const char*>(bytes + 8);
    // The 9 bytes are the 4 of the tag, 4 of the version and the final NUL. Equality also shows
    // that no NUL comes earlier in the text.
    EXPECT_EQ(std::strlen(glsl), size - 9u);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(std::string(glsl).rfind("#version 330 core\n", 0), 0u);
}

TEST(D3DXCompileShader, AFailureGivesTheErrorTextAndNothingElse)
{
    Compiled compiled;
    Compile("float4 ps_main() : COLOR\n{\n    return colr;\n}\n", &compiled);
    EXPECT_EQ(compiled.result, E_FAIL);
    EXPECT_TRUE(FAILED(compiled.result));
    EXPECT_EQ(compiled.code, nullptr);
    EXPECT_EQ(compiled.constants, nullptr);
    ASSERT_NE(compiled.errors, nullptr);
    EXPECT_EQ(compiled.ErrorText(), "3:12: undeclared identifier 'colr'");
    // The buffer's size counts the terminating NUL.
    EXPECT_EQ(compiled.errors->GetBufferSize(), compiled.ErrorText().size() + 1);
}

TEST(D3DXCompileShader, MacroDefinitionsAreRefused)
{
    const D3DXMACRO defines[] = {{"STRENGTH", "2"}, {nullptr, nullptr}};
    Compiled compiled;
    Compile(kGreyscale, &compiled, defines);
    EXPECT_EQ(compiled.result, E_FAIL);
    EXPECT_EQ(compiled.ErrorText(), "macro definitions are not supported");
    // A list holding just its terminator defines nothing, so it must compile like a null list.
    const D3DXMACRO none[] = {{nullptr, nullptr}};
    Compiled plain;
    Compile(kGreyscale, &plain, none);
    EXPECT_EQ(plain.result, S_OK);
}

TEST(D3DXCompileShader, OutPointersMayBeNull)
{
    // sizeof counts the literal's NUL, which is not part of the source.
    EXPECT_EQ(D3DXCompileShader(kGreyscale, sizeof kGreyscale - 1, nullptr, nullptr, "ps_main", "ps_2_0", 0, nullptr,
                                nullptr, nullptr),
              S_OK);
    EXPECT_EQ(D3DXCompileShader("x", 1, nullptr, nullptr, "ps_main", "ps_2_0", 0, nullptr, nullptr, nullptr), E_FAIL);
    // A null source is a bad argument, told apart from a source that fails to compile.
    EXPECT_EQ(D3DXCompileShader(nullptr, 0, nullptr, nullptr, "ps_main", "ps_2_0", 0, nullptr, nullptr, nullptr),
              E_INVALIDARG);
}

TEST(D3DXCompileShader, ConstantsAreFoundByName)
{
    Compiled compiled;
    Compile(kGreyscale, &compiled);
    ASSERT_NE(compiled.constants, nullptr);
    D3DXHANDLE amount = compiled.constants->GetConstantByName(nullptr, "amount");
    ASSERT_NE(amount, nullptr);
    // The handle reads as the name itself, which fits the later test passing "amount" straight to
    // SetFloat.
    EXPECT_STREQ(amount, "amount");
    EXPECT_EQ(compiled.constants->GetConstantByName(nullptr, "image"), nullptr); // a sampler is no constant
    EXPECT_EQ(compiled.constants->GetConstantByName(nullptr, "missing"), nullptr);
    EXPECT_EQ(compiled.constants->GetConstantByName(amount, "amount"), nullptr); // no structures
    EXPECT_EQ(compiled.constants->SetFloat(nullptr, amount, 1.0f), D3DERR_INVALIDCALL);
}

TEST_F(D3DXShaderTest, EveryAcceptedSnippetMakesADeviceShader)
{
    for (const bwtest::Accepted& c : bwtest::AcceptedHlsl())
    {
        Compiled compiled;
        Compile(c.source, &compiled);
        // Must be an assertion that stops, as the code buffer is used next.
        ASSERT_EQ(compiled.result, S_OK) << c.name << ": " << compiled.ErrorText();
        IDirect3DPixelShader9* shader = nullptr;
        EXPECT_EQ(m_Device->CreatePixelShader(static_cast<const DWORD*>(compiled.code->GetBufferPointer()), &shader),
                  D3D_OK)
            << c.name << ": " << d3d9seam::LastShaderError();
        if (shader)
            shader->Release();
    }
}

TEST_F(D3DXShaderTest, GreyscaleChangesThePixelsOfARealFrame)
{
    Compiled compiled;
    Compile(kGreyscale, &compiled);
    ASSERT_EQ(compiled.result, S_OK) << compiled.ErrorText();
    IDirect3DPixelShader9* shader = nullptr;
    ASSERT_EQ(m_Device->CreatePixelShader(static_cast<const DWORD*>(compiled.code->GetBufferPointer()), &shader),
              D3D_OK)
        << d3d9seam::LastShaderError();
    // Pure red, green and blue each show one luma weight alone, and white shows their sum.
    const std::vector<uint32_t> texels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    IDirect3DTexture9* texture = Texture(texels);

    // Drawing without a shader is the baseline: exact equality, alpha included, shows that the
    // quad and sampling change nothing by themselves.
    std::vector<uint32_t> plain = DrawRow(texture, nullptr, 4);
    EXPECT_EQ(plain, texels);

    // Through the shader with amount 0: the colours as they are.
    D3DXHANDLE amount = compiled.constants->GetConstantByName(nullptr, "amount");
    ASSERT_EQ(compiled.constants->SetFloat(m_Device, amount, 0.0f), D3D_OK);
    std::vector<uint32_t> unchanged = DrawRow(texture, shader, 4);
    for (size_t i = 0; i < texels.size(); ++i)
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(Channel(unchanged[i], shift), Channel(texels[i], shift), 1);

    // amount 1: each pixel becomes its luma, 0.299 R + 0.587 G + 0.114 B.
    ASSERT_EQ(compiled.constants->SetFloat(m_Device, "amount", 1.0f), D3D_OK);
    std::vector<uint32_t> grey = DrawRow(texture, shader, 4);
    // 0.299 * 255 = 76.2, 0.587 * 255 = 149.7 and 0.114 * 255 = 29.1; the weights add up to 1, so
    // white stays 255.
    ExpectGrey(grey[0], 76);
    ExpectGrey(grey[1], 150);
    ExpectGrey(grey[2], 29);
    ExpectGrey(grey[3], 255);

    // The fixture knows only the device, so the test releases these itself, before TearDown.
    texture->Release();
    shader->Release();
}
} // namespace
