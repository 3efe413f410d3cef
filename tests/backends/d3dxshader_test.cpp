// The shader compiler's D3DX face: code buffers the real device accepts,
// error texts, and constants set by name through the device.
#include "backends/d3d9/d3d9.h"
#include "backends/d3d9/d3d9seam.h"
#include "backends/hlsl/d3dx9shader.h"
#include "tests/backends/hlslcases.h"
#include "tests/backends/shaderrow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using bwtest::kBlurByHand;
using bwtest::kBlurWithLoop;
using bwtest::kGreyscale;

// Owns what one compile hands out and releases it at the end of its scope. Take a fresh one for
// each Compile call: a second call on the same object would overwrite the pointers while their
// references are still held.
struct Compiled
{
    HRESULT result = E_FAIL;
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    ID3DXConstantTable* constants = nullptr;

    ~Compiled()
    {
        // Success leaves errors null and a failure leaves code and constants null, so the pointers
        // are tested first. constants has another interface type and cannot join the list.
        for (ID3DXBuffer* buffer : {code, errors})
            if (buffer)
                buffer->Release();
        if (constants)
            constants->Release();
    }
    std::string ErrorText() const
    {
        // The text is read up to its NUL, which the buffer holds and counts in its size.
        return errors ? static_cast<const char*>(errors->GetBufferPointer()) : "";
    }
};

// Entry point and profile are fixed here, so source must define ps_main for ps_2_0. A list of
// defines must end in a pair of nulls; without one the compiler gets a null pointer.
void Compile(const std::string& source, Compiled* out, const D3DXMACRO* defines = nullptr)
{
    out->result = D3DXCompileShader(source.data(), static_cast<UINT>(source.size()), defines, nullptr,
                                    "ps_main", "ps_2_0", 0, &out->code, &out->errors, &out->constants);
}

// Gives each test its own windowed device of 8 by 4 pixels. TearDown also runs when an ASSERT
// stops SetUp half way, which is why both members start as null and are tested before their
// release.
class D3DXShaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        d3d9seam::KeepLastFrame(true); // the frames are read back
        m_Direct3D = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(m_Direct3D, nullptr);
        D3DPRESENT_PARAMETERS parameters;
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
        // XYZRHW vertices are already in screen coordinates, so no transform applies to them. They
        // carry one set of texture coordinates for the pixel shader.
        m_Device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1);
        // With blending on, a texel such as 0x80102030 could mix with the black frame instead of
        // showing its own colour, which the alpha test expects.
        m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    }

    void TearDown() override
    {
        if (m_Device)
            m_Device->Release();
        if (m_Direct3D)
            m_Direct3D->Release();
    }

    // The caller owns the texture and must release it, as DrawThrough does.
    IDirect3DTexture9* Texture(const std::vector<uint32_t>& pixels)
    {
        return bwtest::MakeRowTexture(m_Device, pixels);
    }

    // A null shader draws the texture without a pixel shader, so a shader that failed to compile
    // must not be passed on as null.
    std::vector<uint32_t> DrawRow(IDirect3DTexture9* texture, IDirect3DPixelShader9* shader, unsigned width)
    {
        return bwtest::DrawRow(m_Device, texture, shader, width);
    }

    // Compiles the source into a device shader (null on failure, with the
    // test failed) and sets "texel" to texel where the shader has it.
    IDirect3DPixelShader9* MakeShader(const std::string& source, float texel = 0.0f)
    {
        Compiled compiled;
        Compile(source, &compiled);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns a pointer. The test of code below ends the failed case instead.
        EXPECT_EQ(compiled.result, S_OK) << compiled.ErrorText();
        if (!compiled.code)
            return nullptr;
        IDirect3DPixelShader9* shader = nullptr;
        EXPECT_EQ(m_Device->CreatePixelShader(static_cast<const DWORD*>(compiled.code->GetBufferPointer()),
                                              &shader),
                  D3D_OK)
            << d3d9seam::LastShaderError();
        // An effect without texel, such as kInvert, skips this. The value goes to the device and
        // not into the table, so it still holds once compiled releases the table on return.
        if (compiled.constants->GetConstantByName(nullptr, "texel"))
        {
            EXPECT_EQ(compiled.constants->SetFloat(m_Device, "texel", texel), D3D_OK);
        }
        return shader;
    }

    // The row drawn through the shader made of source.
    std::vector<uint32_t> DrawThrough(const std::string& source, const std::vector<uint32_t>& texels)
    {
        IDirect3DTexture9* texture = Texture(texels);
        // One over the width is the distance between two texel centres: eight texels give 0.125,
        // so uv plus texel lands on the centre of the next texel.
        IDirect3DPixelShader9* shader = MakeShader(source, 1.0f / static_cast<float>(texels.size()));
        // After a failed compile the row stays empty, and ExpectSameColours then fails on its
        // size.
        std::vector<uint32_t> row =
            shader ? DrawRow(texture, shader, static_cast<unsigned>(texels.size())) : std::vector<uint32_t>();
        if (shader)
            shader->Release();
        if (texture)
            texture->Release();
        return row;
    }

    IDirect3D9* m_Direct3D = nullptr;
    IDirect3DDevice9* m_Device = nullptr;
};

// Shift 16 gives red, 8 green and 0 blue: Channel(0xFF804020, 16) is 0x80, or 128. The result is
// signed, so differences between channels do not wrap around.
int Channel(uint32_t pixel, int shift)
{
    return static_cast<int>((pixel >> shift) & 0xFF);
}

// Leaves one step for rounding. Alpha is not compared, as the X8R8G8B8 back buffer has none.
void ExpectGrey(uint32_t pixel, int grey)
{
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(Channel(pixel, shift), grey, 1) << std::hex << pixel;
}

// Red, green and blue within 1 of each other.
void ExpectSameColours(const std::vector<uint32_t>& actual, const std::vector<uint32_t>& expected)
{
    // Fatal, because the loop below indexes actual by the size of expected.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(Channel(actual[i], shift), Channel(expected[i], shift), 1)
                << "pixel " << i << ": " << std::hex << actual[i] << " against " << expected[i];
}

// Eight texels fill the whole width of the back buffer. Neighbours differ, so a misplaced tap of
// the blur changes the row.
const std::vector<uint32_t> kRow = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,
                                    0xFF000000, 0xFF804020, 0xFF10C0F0, 0xFF7F7F7F};

// The blur of kRow on the CPU; the sampler wraps around.
std::vector<uint32_t> BlurredRow()
{
    std::vector<uint32_t> blurred;
    const size_t n = kRow.size();
    for (size_t i = 0; i < n; ++i)
    {
        uint32_t pixel = 0xFF000000;
        for (int shift : {0, 8, 16})
        {
            // Adding n before subtracting 1 keeps the unsigned index from going below zero: for i
            // = 0 the left neighbour is (0 + 8 - 1) % 8 = 7. Red of pixel 0 is then 0.25 * 127 +
            // 0.5 * 255 + 0.25 * 0 = 159.25, stored as 159.
            double value = 0.25 * Channel(kRow[(i + n - 1) % n], shift) + 0.5 * Channel(kRow[i], shift) +
                           0.25 * Channel(kRow[(i + 1) % n], shift);
            // The weights add up to 1, so value stays at 255 or below and the rounded channel
            // cannot spill into the next one.
            pixel |= static_cast<uint32_t>(value + 0.5) << shift;
        }
        blurred.push_back(pixel);
    }
    return blurred;
}

TEST(D3DXCompileShader, CodeIsTheBwpsBlockAroundNulTerminatedGlsl)
{
    Compiled compiled;
    Compile(kGreyscale, &compiled);
    ASSERT_EQ(compiled.result, S_OK) << compiled.ErrorText();
    EXPECT_EQ(compiled.errors, nullptr);
    const unsigned char* bytes = static_cast<const unsigned char*>(compiled.code->GetBufferPointer());
    const DWORD size = compiled.code->GetBufferSize();
    // Eight bytes of header and the closing NUL make nine, so a larger size means there is some
    // GLSL. Fatal, as the reads below need those bytes.
    ASSERT_GT(size, 9u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 4), "BWPS");
    // The four bytes after the tag hold 1, low byte first. Joining them by hand keeps the check
    // independent of the host's byte order.
    EXPECT_EQ(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24, 1);
    const char* glsl = reinterpret_cast<const char*>(bytes + 8);
    // Equal lengths show that the last byte is the first NUL after the header.
    EXPECT_EQ(std::strlen(glsl), size - 9u);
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
    EXPECT_EQ(compiled.errors->GetBufferSize(), compiled.ErrorText().size() + 1);
}

TEST(D3DXCompileShader, MacroDefinitionsAreRefused)
{
    const D3DXMACRO defines[] = {{"STRENGTH", "2"}, {nullptr, nullptr}};
    Compiled compiled;
    Compile(kGreyscale, &compiled, defines);
    EXPECT_EQ(compiled.result, E_FAIL);
    EXPECT_EQ(compiled.ErrorText(), "macro definitions are not supported");
    // A list that starts with its terminator defines nothing, so it compiles like a null list.
    const D3DXMACRO none[] = {{nullptr, nullptr}};
    Compiled plain;
    Compile(kGreyscale, &plain, none);
    EXPECT_EQ(plain.result, S_OK);
}

TEST(D3DXCompileShader, OutPointersMayBeNull)
{
    EXPECT_EQ(D3DXCompileShader(kGreyscale, static_cast<UINT>(std::strlen(kGreyscale)), nullptr, nullptr,
                                "ps_main", "ps_2_0", 0, nullptr, nullptr, nullptr),
              S_OK);
    // A source that does not compile gives E_FAIL even with nowhere to put the text; a null source
    // is an argument error and has its own code.
    EXPECT_EQ(D3DXCompileShader("x", 1, nullptr, nullptr, "ps_main", "ps_2_0", 0, nullptr, nullptr, nullptr),
              E_FAIL);
    EXPECT_EQ(
        D3DXCompileShader(nullptr, 0, nullptr, nullptr, "ps_main", "ps_2_0", 0, nullptr, nullptr, nullptr),
        E_INVALIDARG);
}

TEST(D3DXCompileShader, ConstantsAreFoundByName)
{
    Compiled compiled;
    Compile(kGreyscale, &compiled);
    ASSERT_NE(compiled.constants, nullptr);
    D3DXHANDLE amount = compiled.constants->GetConstantByName(nullptr, "amount");
    ASSERT_NE(amount, nullptr);
    // A handle is a string type and reads as the constant's name. That is why SetFloat can be
    // given either the handle or the plain name; the greyscale test uses both.
    EXPECT_STREQ(amount, "amount");
    EXPECT_EQ(compiled.constants->GetConstantByName(nullptr, "image"), nullptr); // a sampler is no constant
    EXPECT_EQ(compiled.constants->GetConstantByName(nullptr, "missing"), nullptr);
    EXPECT_EQ(compiled.constants->GetConstantByName(amount, "amount"), nullptr); // no structures
    EXPECT_EQ(compiled.constants->SetFloat(nullptr, amount, 1.0f), D3DERR_INVALIDCALL);
}

// The translator's tests compare text; here the device must also take the GLSL, which catches
// output that looks right but does not compile. Nothing is drawn.
TEST_F(D3DXShaderTest, EveryAcceptedSnippetMakesADeviceShader)
{
    for (const bwtest::Accepted& c : bwtest::AcceptedHlsl())
    {
        Compiled compiled;
        Compile(c.source, &compiled);
        ASSERT_EQ(compiled.result, S_OK) << c.name << ": " << compiled.ErrorText();
        IDirect3DPixelShader9* shader = nullptr;
        EXPECT_EQ(m_Device->CreatePixelShader(static_cast<const DWORD*>(compiled.code->GetBufferPointer()),
                                              &shader),
                  D3D_OK)
            << c.name << ": " << d3d9seam::LastShaderError();
        if (shader)
            shader->Release();
    }
}

// compiled stays alive for the whole test because its table sets amount between two draws of the
// same shader.
TEST_F(D3DXShaderTest, GreyscaleChangesThePixelsOfARealFrame)
{
    Compiled compiled;
    Compile(kGreyscale, &compiled);
    ASSERT_EQ(compiled.result, S_OK) << compiled.ErrorText();
    IDirect3DPixelShader9* shader = nullptr;
    ASSERT_EQ(
        m_Device->CreatePixelShader(static_cast<const DWORD*>(compiled.code->GetBufferPointer()), &shader),
        D3D_OK)
        << d3d9seam::LastShaderError();
    const std::vector<uint32_t> texels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    IDirect3DTexture9* texture = Texture(texels);

    // A draw without a shader must give back the exact texels first, so that later differences can
    // be put down to the shader.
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
    // Pure red gives 0.299 * 255 = 76.2, green 149.7 and blue 29.1. The weights add up to 1, so
    // white stays 255.
    ExpectGrey(grey[0], 76);
    ExpectGrey(grey[1], 150);
    ExpectGrey(grey[2], 29);
    ExpectGrey(grey[3], 255);

    texture->Release();
    shader->Release();
}
// The hand-written blur is held against the CPU's row and the loop against the hand-written one,
// so a failure of the second check alone points at the loop, the array or the structures.
TEST_F(D3DXShaderTest, ABlurWithALoopOverAWeightArrayDrawsTheSamePixelsAsWrittenOut)
{
    std::vector<uint32_t> byHand = DrawThrough(kBlurByHand, kRow);
    std::vector<uint32_t> withLoop = DrawThrough(kBlurWithLoop, kRow);
    ExpectSameColours(byHand, BlurredRow());
    ExpectSameColours(withLoop, byHand);
}

struct AlphaTest
{
    const char* name;
    const char* body; // as AlphaTestEffect takes it
};

// Texels of alpha below one half are dropped: the frame keeps its black.
TEST_F(D3DXShaderTest, AlphaTestDropsThePixelsBelowHalfAlpha)
{
    // clip drops a pixel when some component is below zero. In the vector case 1 and 0 never are,
    // so the alpha term decides alone.
    const AlphaTest kCases[] = {
        {"clip", "clip(c.a - 0.5);"},
        {"clip of a vector", "clip(float3(1, c.a - 0.5, 0));"},
        {"discard", "if (c.a < 0.5)\n        discard;"},
        {"discard in a helper", "Drop(c.a);"},
    };
    // The last two sit on either side of the limit: 0x80 is 128 / 255 = 0.502 and is kept, 0x7F is
    // 127 / 255 = 0.498 and is dropped.
    const std::vector<uint32_t> texels = {0xFFFF0000, 0x20FFFFFF, 0x80102030, 0x7F00FF00};
    const std::vector<uint32_t> expected = {0xFFFF0000, 0xFF000000, 0xFF102030, 0xFF000000};
    for (const AlphaTest& c : kCases)
    {
        SCOPED_TRACE(c.name);
        ExpectSameColours(DrawThrough(bwtest::AlphaTestEffect(c.body), texels), expected);
    }
}

// The colour input and the output reach the shader through structures as they
// do through parameters and the return value.
TEST_F(D3DXShaderTest, StructuresCarryTheInputsAndTheColour)
{
    std::vector<uint32_t> plain = DrawThrough(bwtest::kInvert, kRow);
    // The values assume a white vertex colour. Texel 0xFF804020 read as bgr is 20, 40, 80, and
    // taken from FF that leaves DF, BF, 7F. The swap makes a mix-up of red and blue visible.
    ExpectSameColours(plain, {0xFFFFFF00, 0xFFFF00FF, 0xFF00FFFF, 0xFF000000, 0xFFFFFFFF, 0xFFDFBF7F,
                              0xFF0F3FEF, 0xFF808080});
    ExpectSameColours(DrawThrough(bwtest::kInvertWithStructures, kRow), plain);
}
} // namespace
