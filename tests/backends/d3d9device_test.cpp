// The GL device seen through its Direct3D 9 interface: frames drawn headless
// and read back.
#include "backends/d3d9/d3d9.h"
#include "backends/d3d9/d3d9seam.h"
#include "backends/d3d9/framecapture.h"
#include "tests/support/isolation.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
// Field order and sizes follow kFvf: position with rhw 16 bytes, two colours of 4 bytes, one
// texture coordinate pair of 8, in all 32. Direct3D reads the bytes by that format, so a field
// cannot be moved or added without changing kFvf as well.
struct Vertex
{
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
};
// sizeof(Vertex) is also the stride given to draws and streams; padding would shift the vertices
// after the first.
static_assert(sizeof(Vertex) == 32, "one vertex is 32 bytes");

// XYZRHW marks positions as already transformed: x and y are target pixels, and rhw = 1 leaves
// them undivided.
const DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

// Two triangles covering pixels [x, x + w) x [y, y + h), shifted by half a
// pixel as the engine hands them over.
std::vector<Vertex> Quad(float x, float y, float w, float h, uint32_t colour, float u1 = 0, float v1 = 0,
                         float u2 = 1, float v2 = 1)
{
    // Direct3D 9 has pixel centres at whole coordinates. With x = 10 and w = 8 the edges lie at
    // 9.5 and 17.5, which takes in the centres 10 to 17 and puts texel centres exactly on them.
    const float l = x - 0.5f, t = y - 0.5f, r = x + w - 0.5f, b = y + h - 0.5f;
    // Corners() and the buffer tests pick entries 0, 1, 2 and 5 as the four corners, and
    // kQuadIndices rebuilds this same triangle order; a change here has to be made there too.
    return {{l, t, 0, 1, colour, 0, u1, v1}, {r, t, 0, 1, colour, 0, u2, v1},
            {l, b, 0, 1, colour, 0, u1, v2}, {l, b, 0, 1, colour, 0, u1, v2},
            {r, t, 0, 1, colour, 0, u2, v1}, {r, b, 0, 1, colour, 0, u2, v2}};
}

// A frame read back from the device, top row first, each pixel as 0xAARRGGBB. At() does not check
// its arguments.
class Frame
{
public:
    Frame(std::vector<uint32_t> pixels, unsigned width, unsigned height)
        : m_Pixels(std::move(pixels)), m_Width(width), m_Height(height)
    {
    }
    uint32_t At(unsigned x, unsigned y) const { return m_Pixels[static_cast<size_t>(y) * m_Width + x]; }
    unsigned Width() const { return m_Width; }
    unsigned Height() const { return m_Height; }

private:
    std::vector<uint32_t> m_Pixels;
    unsigned m_Width, m_Height;
};

// Gives each test a fresh 64 x 48 device without a window. The usual path is Begin, Draw, then
// End, which presents and returns the pixels the device kept; a test that resets the device has to
// call Set2DStates again before it draws.
class DeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Seam settings belong to the process, not to a device: a failure still armed would hit
        // the creation below, and keeping frames may have been switched off by another test.
        d3d9seam::ClearFailures();
        d3d9seam::KeepLastFrame(true);
        m_Direct3D = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(m_Direct3D, nullptr);
        D3DPRESENT_PARAMETERS parameters = Parameters(64, 48);
        ASSERT_EQ(m_Direct3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                           &parameters, &m_Device),
                  D3D_OK);
        Set2DStates();
    }

    // Pointers are checked because SetUp may have stopped halfway, and because some tests release
    // the device themselves and set m_Device to null.
    void TearDown() override
    {
        d3d9seam::ClearFailures();
        if (m_Device)
            m_Device->Release();
        if (m_Direct3D)
            m_Direct3D->Release();
    }

    // A size of 0 x 0 asks a windowed device to take its window's size. The immediate interval
    // keeps Present from waiting for the display's refresh.
    static D3DPRESENT_PARAMETERS Parameters(UINT width, UINT height)
    {
        D3DPRESENT_PARAMETERS parameters;
        std::memset(&parameters, 0, sizeof parameters);
        parameters.BackBufferWidth = width;
        parameters.BackBufferHeight = height;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.BackBufferCount = 1;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        parameters.Windowed = TRUE;
        return parameters;
    }

    // The states the engine's batch sends after every creation or reset.
    void Set2DStates()
    {
        // A reset returns the device to its default states, in which blending is off, so this has
        // to follow creation and reset alike.
        m_Device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        SetBlend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        m_Device->SetFVF(kFvf);
        // Colour and alpha are both texture times diffuse. With no texture set, the diffuse colour
        // comes through alone, which the tests with plain quads rely on.
        m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        m_Device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        m_Device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        m_Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        m_Device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        m_Device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        m_Device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        m_Device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        // Linear filtering would blend neighbouring texels if a one-to-one quad were off by a
        // fraction of a pixel, so exact texel comparisons also check the half-pixel placing.
        m_Device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        m_Device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    }

    void SetBlend(DWORD source, DWORD dest)
    {
        m_Device->SetRenderState(D3DRS_DESTBLEND, dest);
        m_Device->SetRenderState(D3DRS_SRCBLEND, source);
    }

    // Makes a one-level texture filled with the pixels, which must number width * height. The
    // managed pool lets it live through a reset. The caller owns the reference returned and
    // releases it.
    IDirect3DTexture9* Texture(unsigned width, unsigned height, const std::vector<uint32_t>& pixels)
    {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(
            m_Device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            D3D_OK);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_NOSYSLOCK | D3DLOCK_DISCARD), D3D_OK);
        // Rows have to be packed without padding, since the copy below moves the whole level in
        // one piece.
        EXPECT_EQ(locked.Pitch, static_cast<INT>(width * 4));
        std::memcpy(locked.pBits, pixels.data(), pixels.size() * 4);
        texture->UnlockRect(0);
        return texture;
    }

    // Takes line lists and triangle lists; vertices left over after the division are not drawn.
    // The vertices come from memory, with no vertex buffer involved.
    void Draw(const std::vector<Vertex>& vertices, D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST)
    {
        const UINT perPrimitive = type == D3DPT_LINELIST ? 2 : 3;
        ASSERT_EQ(m_Device->DrawPrimitiveUP(type, static_cast<UINT>(vertices.size()) / perPrimitive,
                                            vertices.data(), sizeof(Vertex)),
                  D3D_OK);
    }

    // Opens a scene on a target cleared to opaque black unless told otherwise. The clear names no
    // rectangles and so covers the whole target.
    void Begin(D3DCOLOR clear = 0xFF000000)
    {
        ASSERT_EQ(m_Device->BeginScene(), D3D_OK);
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, clear, 0.0f, 0);
    }

    // Ends the scene, presents it and reads it back, which needs KeepLastFrame on. The checks are
    // EXPECTs because a fatal assertion cannot be used in a function that returns a value.
    Frame End()
    {
        m_Device->EndScene();
        EXPECT_EQ(m_Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        std::vector<uint32_t> pixels;
        unsigned width = 0, height = 0;
        EXPECT_TRUE(d3d9seam::ReadLastFrame(m_Device, &pixels, &width, &height));
        return Frame(pixels, width, height);
    }

    // An 8 x 8 render target texture, its level and the back buffer; let go
    // with the scope.
    struct RenderTarget
    {
        IDirect3DTexture9* texture = nullptr;
        IDirect3DSurface9* level = nullptr;
        IDirect3DSurface9* back = nullptr;
        // Pointers may be null when MakeRenderTarget stopped early. What is held here has to go
        // before a reset, which fails while a default-pool texture or a back buffer reference
        // lives.
        ~RenderTarget()
        {
            if (level)
                level->Release();
            if (back)
                back->Release();
            if (texture)
                texture->Release();
        }
    };
    void MakeRenderTarget(RenderTarget& target)
    {
        ASSERT_EQ(m_Device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                          &target.texture, nullptr),
                  D3D_OK);
        // Adds a reference to the back buffer, kept so that DrawIntoTarget can put it back as the
        // target.
        m_Device->GetRenderTarget(0, &target.back);
        target.texture->GetSurfaceLevel(0, &target.level);
    }
    // The target cleared blue, its top two rows drawn red; then the back
    // buffer is the target again.
    void DrawIntoTarget(const RenderTarget& target)
    {
        m_Device->SetRenderTarget(0, target.level);
        m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 0.0f, 0);
        Draw(Quad(0, 0, 8, 2, 0xFFFF0000));
        // Without this, later draws would still go into the texture, and the texture could not
        // properly be sampled while being the target.
        m_Device->SetRenderTarget(0, target.back);
    }

    IDirect3D9* m_Direct3D = nullptr;
    IDirect3DDevice9* m_Device = nullptr;
};

// Texels that all differ, so a flip, shift or swap shows. Red grows by 30 a column, green by 40 a
// row, blue alternates: texel (1, 2) is 0xFF1E50FF. Sizes up to 9 x 7 keep red and green within
// their bytes.
std::vector<uint32_t> Checker(unsigned width, unsigned height)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            pixels[y * width + x] =
                0xFF000000u | (x * 30u) << 16 | (y * 40u) << 8 | ((x + y) % 2 ? 0xFF : 0x10);
    return pixels;
}

int Channel(uint32_t pixel, int shift)
{
    return static_cast<int>((pixel >> shift) & 0xFF);
}

// Channels within 1 of each other (the GPU rounds products of unorm values).
void ExpectNear(uint32_t actual, uint32_t expected)
{
    // Shifts 0, 8 and 16 are blue, green and red; alpha is left out, the back buffer format being
    // X8R8G8B8.
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(Channel(actual, shift), Channel(expected, shift), 1)
            << std::hex << "actual " << actual << " expected " << expected;
}
} // namespace

TEST_F(DeviceTest, TextureDrawnOneToOneAtAnIntegerPositionReproducesItsTexels)
{
    const std::vector<uint32_t> texels = Checker(8, 6);
    IDirect3DTexture9* texture = Texture(8, 6, texels);
    Begin();
    m_Device->SetTexture(0, texture);
    Draw(Quad(10, 20, 8, 6, 0xFFFFFFFF));
    Frame frame = End();
    for (unsigned y = 0; y < 6; ++y)
        for (unsigned x = 0; x < 8; ++x)
            EXPECT_EQ(frame.At(10 + x, 20 + y), texels[y * 8 + x]) << x << "," << y;
    // One pixel to the left, to the right and below the quad must still show the clear colour: it
    // covers x 10 to 17 and y 20 to 25.
    EXPECT_EQ(frame.At(9, 20), 0xFF000000u);
    EXPECT_EQ(frame.At(18, 20), 0xFF000000u);
    EXPECT_EQ(frame.At(10, 26), 0xFF000000u);
    texture->Release();
}

TEST_F(DeviceTest, WithoutATextureAQuadAndALineShowTheDiffuseColour)
{
    Begin();
    Draw(Quad(2, 3, 5, 4, 0xFF3366CC));
    // Both ends lie at y = 29.5, midway between the centres of rows 29 and 30, so either row is
    // accepted below, and the count may differ by one from 30.
    Draw({{10.0f - 0.5f, 30.0f - 0.5f, 0, 1, 0xFF20C040, 0, 0, 0},
          {40.0f - 0.5f, 30.0f - 0.5f, 0, 1, 0xFF20C040, 0, 0, 0}},
         D3DPT_LINELIST);
    Frame frame = End();
    for (unsigned y = 3; y < 7; ++y)
        for (unsigned x = 2; x < 7; ++x)
            EXPECT_EQ(frame.At(x, y), 0xFF3366CCu);
    EXPECT_EQ(frame.At(7, 3), 0xFF000000u);
    // The line lights one row of pixels from x = 10 to 39, in its colour only.
    unsigned lit = 0;
    for (unsigned y = 0; y < frame.Height(); ++y)
        for (unsigned x = 0; x < frame.Width(); ++x)
            if (y < 3 || y >= 7 || x >= 7)
            {
                const uint32_t pixel = frame.At(x, y);
                if (pixel == 0xFF000000u)
                    continue;
                EXPECT_EQ(pixel, 0xFF20C040u);
                EXPECT_TRUE(y == 29 || y == 30) << y;
                ++lit;
            }
    EXPECT_GE(lit, 29u);
    EXPECT_LE(lit, 31u);
}

// Direct3D's top-left rule on a back buffer: a quad whose edges lie on pixel
// centres takes in its top row and left column, and leaves out its bottom row
// and right column; one a thousandth of a pixel below fills the same pixels.
// (The window's rows, stored from the bottom, are checked on the screen in
// tests/app/screenmodes_test.cpp.)
TEST_F(DeviceTest, EdgesOnPixelCentresFillAsTheTopLeftRuleHasThem)
{
    // Puts the second quad's top edge at 20.00098, just below the centre of row 20. That row is
    // still expected to be filled, so the offset has to vanish in the rasterizer's fixed-point
    // coordinates.
    const float snapped = 1.0f / 1024.0f;
    const struct
    {
        float x, y;
    } quads[] = {{2, 10}, {12, 20 + snapped}};
    Begin();
    // Adding a half cancels the shift in Quad(): for x = 2 the edges lie at 2 and 6, right on
    // pixel centres, and columns 2 to 5 are to be filled.
    for (const auto& q : quads)
        Draw(Quad(q.x + 0.5f, q.y + 0.5f, 4, 4, 0xFFFF0000));
    Frame frame = End();
    for (const auto& q : quads)
    {
        const unsigned left = static_cast<unsigned>(q.x), top = static_cast<unsigned>(q.y);
        // Goes one pixel beyond the 4 x 4 square on each side, so a row or column too many is
        // found as well as one too few.
        for (unsigned y = top - 1; y <= top + 4; ++y)
            for (unsigned x = left - 1; x <= left + 4; ++x)
            {
                const bool inside = y >= top && y < top + 4 && x >= left && x < left + 4;
                EXPECT_EQ(frame.At(x, y), inside ? 0xFFFF0000u : 0xFF000000u) << x << "," << y;
            }
    }
}

TEST_F(DeviceTest, BlendModesFollowTheirFormulas)
{
    struct Case
    {
        DWORD source, dest;
        uint32_t expected;
    };
    // Destination (40, 80, 200), source (200, 100, 250) with alpha a = 128/255.
    const Case cases[] = {
        {D3DBLEND_ONE, D3DBLEND_ZERO, 0xFFC864FA},             // none: s
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFF785AE1}, // normal: s*a + d*(1-a)
        {D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0xFF8C82FF},         // additive: s*a + d, saturated
    };
    for (const Case& c : cases)
    {
        Begin(0xFF2850C8);
        SetBlend(c.source, c.dest);
        Draw(Quad(0, 0, 4, 4, 0x80C864FA));
        Frame frame = End();
        // Worked for the normal blend with a = 0.502: red 200 * 0.502 + 40 * 0.498 = 120 (0x78),
        // green 50.2 + 39.8 = 90 (0x5A), blue 125.5 + 99.6 = 225 (0xE1). In the additive case blue
        // would be 325 and stops at 255.
        ExpectNear(frame.At(1, 1), c.expected);
    }
}

TEST_F(DeviceTest, VertexColourModulatesTexels)
{
    IDirect3DTexture9* texture = Texture(2, 1, {0xFFFF8040, 0xFF80FF20});
    Begin();
    m_Device->SetTexture(0, texture);
    // Half grey scales each channel by 128 / 255: 0xFF becomes 0x80, 0x80 becomes 0x40, 0x40
    // becomes 0x20.
    Draw(Quad(0, 0, 2, 1, 0xFF808080));
    Frame frame = End();
    ExpectNear(frame.At(0, 0), 0xFF804020);
    ExpectNear(frame.At(1, 0), 0xFF408010);
    texture->Release();
}

TEST_F(DeviceTest, CoordinatesBeyondTheTextureClampToItsEdges)
{
    IDirect3DTexture9* texture = Texture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    Begin();
    m_Device->SetTexture(0, texture);
    // u and v from -1 to 2 over 6 pixels: the outer pixels repeat the edge texels.
    Draw(Quad(0, 0, 6, 6, 0xFFFFFFFF, -1, -1, 2, 2));
    Frame frame = End();
    // The corner pixels' centres lie at coordinates of -0.75 and 1.75, far enough out for
    // filtering to mix in no neighbour, so the colours are compared exactly.
    EXPECT_EQ(frame.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(frame.At(5, 0), 0xFF00FF00u);
    EXPECT_EQ(frame.At(0, 5), 0xFF0000FFu);
    EXPECT_EQ(frame.At(5, 5), 0xFFFFFFFFu);
    texture->Release();
}

TEST_F(DeviceTest, TextureFormatsDecodeToTheirColours)
{
    struct Case
    {
        D3DFORMAT format;
        std::vector<uint8_t> bits; // a 4x4 level
        uint32_t expected;         // every pixel
    };
    // Builds a 4 x 4 level from the bytes of one texel repeated 16 times. The 16-bit formats are
    // given low byte first; for the DXT formats a single block is the whole level.
    auto repeat = [](std::vector<uint8_t> unit, size_t times)
    {
        std::vector<uint8_t> all;
        for (size_t i = 0; i < times; ++i)
            all.insert(all.end(), unit.begin(), unit.end());
        return all;
    };
    const Case cases[] = {
        {D3DFMT_R5G6B5, repeat({0x1F, 0xF8}, 16), 0xFFFF00FF},   // r=31 g=0 b=31
        {D3DFMT_A4R4G4B4, repeat({0x0F, 0xF0}, 16), 0xFF0000FF}, // a=15 r=0 g=0 b=15
        {D3DFMT_A1R5G5B5, repeat({0xE0, 0x83}, 16), 0xFF00FF00}, // a=1 r=0 g=31 b=0
        // DXT1: colour 0 = pure red, every index 0.
        {D3DFMT_DXT1, {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0}, 0xFFFF0000},
        // DXT5: alpha 255, colour 0 = pure blue.
        {D3DFMT_DXT5, {0xFF, 0x00, 0, 0, 0, 0, 0, 0, 0x1F, 0x00, 0x00, 0x00, 0, 0, 0, 0}, 0xFF0000FF},
    };
    // Source colour replaces the target, so the decoded colour arrives without the clear colour
    // mixed in.
    SetBlend(D3DBLEND_ONE, D3DBLEND_ZERO);
    for (const Case& c : cases)
    {
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(m_Device->CreateTexture(4, 4, 1, 0, c.format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        // Copies the level in one go, which relies on rows, or block rows, without padding.
        std::memcpy(locked.pBits, c.bits.data(), c.bits.size());
        texture->UnlockRect(0);
        Begin();
        m_Device->SetTexture(0, texture);
        Draw(Quad(0, 0, 4, 4, 0xFFFFFFFF));
        // Drops the device's hold on the texture, so that the Release below is the last one.
        m_Device->SetTexture(0, nullptr);
        Frame frame = End();
        EXPECT_EQ(frame.At(1, 2), c.expected) << c.format;
        texture->Release();
    }
}

TEST_F(DeviceTest, ALockForReadingReturnsThePixelsLastWritten)
{
    const std::vector<uint32_t> texels = Checker(3, 2);
    IDirect3DTexture9* texture = Texture(3, 2, texels);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(std::memcmp(locked.pBits, texels.data(), texels.size() * 4), 0);
    // A level can be locked once at a time, whatever the flags; the refused call leaves the first
    // lock in force.
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL); // already locked
    texture->UnlockRect(0);
    texture->Release();
}

TEST_F(DeviceTest, RenderTargetTexturesAreRightSideUp)
{
    RenderTarget target;
    ASSERT_NO_FATAL_FAILURE(MakeRenderTarget(target));
    Begin();
    DrawIntoTarget(target);
    m_Device->SetTexture(0, target.texture);
    Draw(Quad(4, 4, 8, 8, 0xFFFFFFFF));
    m_Device->SetTexture(0, nullptr);
    Frame frame = End();
    // The target was drawn red in its top two rows, so frame rows 4 and 5 are red and 6 to 11
    // blue. OpenGL counts rows from the bottom; a missed flip would put the red in rows 10 and 11.
    EXPECT_EQ(frame.At(6, 4), 0xFFFF0000u);
    EXPECT_EQ(frame.At(6, 5), 0xFFFF0000u);
    EXPECT_EQ(frame.At(6, 6), 0xFF0000FFu);
    EXPECT_EQ(frame.At(6, 11), 0xFF0000FFu);
}

// The fill of a frame, by draw: what each draw wrote (overlaps counted in
// each), into which target, and the whole areas of clears and of the copy of
// the kept frame to the window.
TEST_F(DeviceTest, FillIsCountedByDrawWithClearsAndThePresentedCopy)
{
    RenderTarget target;
    ASSERT_NO_FATAL_FAILURE(MakeRenderTarget(target));
    // Switched on before Begin, so that the clear at the start of the frame is counted too.
    d3d9seam::CountFill(true);
    Begin();
    Draw(Quad(2, 3, 10, 10, 0xFF3366CC));
    Draw(Quad(7, 8, 20, 5, 0x803366CC)); // half over the first
    DrawIntoTarget(target);
    Draw(Quad(60, 40, 10, 10, 0xFFFFFFFF)); // 4 x 8 of it on the 64 x 48 target
    End();
    // Taken as a copy before counting stops; afterwards the seam has no draws to report, as the
    // last check shows.
    const d3d9seam::FrameFill fill = d3d9seam::LastFrameFill();
    d3d9seam::CountFill(false);

    ASSERT_EQ(fill.draws.size(), 4u);
    // 10 * 10 = 100, then 20 * 5 = 100 with the overlap counted again, 8 * 2 = 16 in the texture,
    // and 4 * 8 = 32 for the quad cut off at the corner.
    const uint64_t pixels[] = {100, 100, 16, 32};
    const bool toTexture[] = {false, false, true, false};
    for (size_t i = 0; i < fill.draws.size(); ++i)
    {
        EXPECT_EQ(fill.draws[i].pixels, pixels[i]) << "draw " << i;
        EXPECT_EQ(fill.draws[i].toTexture, toTexture[i]) << "draw " << i;
        EXPECT_EQ(fill.draws[i].vertices, 6u);
    }
    EXPECT_EQ(fill.draws[2].targetWidth, 8u);
    EXPECT_TRUE(fill.draws[1].blended);
    // 100 + 100 + 32; the 16 pixels of the texture are summed apart.
    EXPECT_EQ(fill.DrawnToBackBuffer(), 232u);
    EXPECT_EQ(fill.DrawnToTextures(), 16u);
    EXPECT_EQ(fill.cleared, 64u * 48 + 8 * 8);
    EXPECT_EQ(fill.presented, 64u * 48); // kept frames are copied to the window
    EXPECT_TRUE(d3d9seam::LastFrameFill().draws.empty());
}

namespace
{
// Packs GLSL text as the device takes it in place of bytecode: eight header bytes, the text with
// its closing zero, then zeros up to a whole DWORD. A text of 5 characters makes 8 + 6 = 14 bytes,
// hence 4 DWORDs.
std::vector<DWORD> ShaderCode(const char* glsl)
{
    std::vector<char> bytes = {'B', 'W', 'P', 'S', 1, 0, 0, 0};
    bytes.insert(bytes.end(), glsl, glsl + std::strlen(glsl) + 1);
    std::vector<DWORD> code((bytes.size() + 3) / 4, 0);
    std::memcpy(code.data(), bytes.data(), bytes.size());
    return code;
}

// Fades the modulated texel towards its grey by bw_c[2].x: 0 leaves the colour, 1 gives pure grey.
// The weights add up to 1, so white stays white. The bw_ names are how the device feeds the
// shader.
const char* const kGreyShader = R"(#version 330 core
in vec2 bw_uv;
in vec4 bw_color;
uniform sampler2D bw_tex0;
uniform vec4 bw_c[32];
out vec4 bw_out;
void main()
{
    vec4 texel = texture(bw_tex0, bw_uv) * bw_color;
    float grey = dot(texel.rgb, vec3(0.25, 0.5, 0.25));
    bw_out = vec4(mix(texel.rgb, vec3(grey), bw_c[2].x), texel.a);
}
)";
} // namespace

TEST_F(DeviceTest, APixelShaderReplacesTheStagesAndReadsItsConstants)
{
    IDirect3DTexture9* texture = Texture(1, 1, {0xFFFF8000});
    IDirect3DPixelShader9* shader = nullptr;
    const std::vector<DWORD> code = ShaderCode(kGreyShader);
    ASSERT_EQ(m_Device->CreatePixelShader(code.data(), &shader), D3D_OK);
    const float amount[4] = {1, 0, 0, 0};
    // Register 2 is bw_c[2] in the shader. The constants are set before the shader is, and must
    // still reach it.
    ASSERT_EQ(m_Device->SetPixelShaderConstantF(2, amount, 1), D3D_OK);
    Begin();
    m_Device->SetTexture(0, texture);
    Draw(Quad(0, 0, 2, 2, 0xFFFFFFFF));
    // From here the shader does the colouring; the quad drawn before it went through the texture
    // stages, so one frame shows both ways.
    m_Device->SetPixelShader(shader);
    Draw(Quad(4, 0, 2, 2, 0xFFFFFFFF));
    m_Device->SetPixelShader(nullptr);
    m_Device->SetTexture(0, nullptr);
    Frame frame = End();
    EXPECT_EQ(frame.At(0, 0), 0xFFFF8000u);
    ExpectNear(frame.At(4, 0), 0xFF808080); // 0.25 * 255 + 0.5 * 128 = 128
    // Registers 31 and 32 are asked for, and the shader's array ends at 31; the whole call is
    // refused.
    EXPECT_EQ(m_Device->SetPixelShaderConstantF(31, amount, 2), D3DERR_INVALIDCALL);
    shader->Release();
    texture->Release();
}

// A texture, shader or buffer of another device is refused, and the one set
// before stays: the frame is still drawn with it.
TEST_F(DeviceTest, ObjectsOfAnotherDeviceAreRefusedAndTheHeldOnesStay)
{
    IDirect3DTexture9* texture = Texture(1, 1, {0xFF2040C0});
    IDirect3DDevice9* other = nullptr;
    D3DPRESENT_PARAMETERS parameters = Parameters(16, 16);
    ASSERT_EQ(m_Direct3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &parameters, &other), D3D_OK);
    IDirect3DTexture9* otherTexture = nullptr;
    IDirect3DPixelShader9* otherShader = nullptr;
    IDirect3DVertexBuffer9* otherVertices = nullptr;
    IDirect3DIndexBuffer9* otherIndices = nullptr;
    const std::vector<DWORD> code = ShaderCode(kGreyShader);
    ASSERT_EQ(other->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &otherTexture, nullptr),
              D3D_OK);
    ASSERT_EQ(other->CreatePixelShader(code.data(), &otherShader), D3D_OK);
    ASSERT_EQ(
        other->CreateVertexBuffer(6 * sizeof(Vertex), 0, kFvf, D3DPOOL_MANAGED, &otherVertices, nullptr),
        D3D_OK);
    ASSERT_EQ(other->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &otherIndices, nullptr),
              D3D_OK);
    ASSERT_EQ(m_Device->SetTexture(0, texture), D3D_OK);
    // A refused call must leave the earlier binding alone, for the draw at the end needs the first
    // texture still set.
    EXPECT_EQ(m_Device->SetTexture(0, otherTexture), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_Device->SetPixelShader(otherShader), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_Device->SetStreamSource(0, otherVertices, 0, sizeof(Vertex)), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_Device->SetIndices(otherIndices), D3DERR_INVALIDCALL);
    otherTexture->Release();
    otherShader->Release();
    otherVertices->Release();
    otherIndices->Release();
    // The other device and its objects are gone before the frame is drawn, so a reference wrongly
    // kept from a refused call would show there.
    other->Release();
    // The binding in stage 0 now holds the last reference and keeps the texture alive for the
    // draw.
    texture->Release();
    Begin();
    Draw(Quad(2, 2, 4, 4, 0xFFFFFFFF));
    EXPECT_EQ(End().At(3, 3), 0xFF2040C0u);
}

TEST_F(DeviceTest, ABadShaderIsRefusedWithTheCompilersText)
{
    IDirect3DPixelShader9* shader = nullptr;
    // The header is right and the GLSL is wrong, so the refusal has to come from compiling, and
    // its message should name the undeclared word.
    const std::vector<DWORD> code = ShaderCode("#version 330 core\nvoid main() { undefined_thing; }\n");
    EXPECT_EQ(m_Device->CreatePixelShader(code.data(), &shader), D3DERR_INVALIDCALL);
    EXPECT_EQ(shader, nullptr);
    EXPECT_NE(d3d9seam::LastShaderError().find("undefined_thing"), std::string::npos)
        << d3d9seam::LastShaderError();
    // Here the header itself does not match, so the code is refused as no shader at all.
    const DWORD notShader[4] = {0x12345678, 1, 0, 0};
    EXPECT_EQ(m_Device->CreatePixelShader(notShader, &shader), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, ResetFailsWhileADefaultPoolTextureOrABackBufferReferenceLives)
{
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(m_Device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                      &target, nullptr),
              D3D_OK);
    D3DPRESENT_PARAMETERS parameters = Parameters(64, 48);
    // A default-pool object has to be released before a reset. The failed attempt also leaves the
    // device in the not-reset state until one succeeds.
    EXPECT_EQ(m_Device->Reset(&parameters), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    target->Release();

    IDirect3DSurface9* back = nullptr;
    // GetRenderTarget hands out a counted reference, and holding it blocks the reset just as the
    // texture did.
    m_Device->GetRenderTarget(0, &back);
    EXPECT_EQ(m_Device->Reset(&parameters), D3DERR_INVALIDCALL);
    back->Release();

    EXPECT_EQ(m_Device->Reset(&parameters), D3D_OK);
    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3D_OK);
}

TEST_F(DeviceTest, ABoundRenderTargetKeepsItsTextureAliveUntilUnbound)
{
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(m_Device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                      &target, nullptr),
              D3D_OK);
    m_Device->SetTexture(0, target);
    // Gives up the test's only reference; the stage binding still keeps the texture alive, so the
    // reset goes on failing until SetTexture(0, nullptr) lets go of it.
    target->Release();
    D3DPRESENT_PARAMETERS parameters = Parameters(64, 48);
    EXPECT_EQ(m_Device->Reset(&parameters), D3DERR_INVALIDCALL);
    m_Device->SetTexture(0, nullptr);
    EXPECT_EQ(m_Device->Reset(&parameters), D3D_OK);
}

TEST_F(DeviceTest, AnInjectedLossLastsUntilAResetAndManagedTexturesSurviveIt)
{
    IDirect3DTexture9* texture = Texture(1, 1, {0xFF10A0F0});
    // Two calls report the loss, then the device can be reset but is not yet usable: the third
    // call says so, and Present still fails with the loss.
    d3d9seam::FailNext(d3d9seam::Call::TestCooperativeLevel, D3DERR_DEVICELOST, 2);
    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(m_Device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);

    D3DPRESENT_PARAMETERS parameters = Parameters(32, 16);
    ASSERT_EQ(m_Device->Reset(&parameters), D3D_OK);
    EXPECT_EQ(m_Device->TestCooperativeLevel(), D3D_OK);
    // The reset put the states back to their defaults. The texture is not filled again: its
    // managed copy has to bring the pixels back.
    Set2DStates();
    Begin();
    m_Device->SetTexture(0, texture);
    Draw(Quad(0, 0, 2, 2, 0xFFFFFFFF));
    Frame frame = End();
    EXPECT_EQ(frame.Width(), 32u);
    EXPECT_EQ(frame.Height(), 16u);
    EXPECT_EQ(frame.At(1, 1), 0xFF10A0F0u);
    texture->Release();
}

TEST_F(DeviceTest, ForcedFailuresComeBackOnceEach)
{
    IDirect3DTexture9* texture = nullptr;
    // With no count given the failure applies to one call, so the same creation succeeds right
    // after; a forced failure must leave nothing half made.
    d3d9seam::FailNext(d3d9seam::Call::CreateTexture, D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(m_Device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_OUTOFVIDEOMEMORY);
    ASSERT_EQ(m_Device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3D_OK);
    D3DLOCKED_RECT locked;
    d3d9seam::FailNext(d3d9seam::Call::LockRect, D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    texture->UnlockRect(0);
    texture->Release();

    // Direct3DCreate9 returns a pointer and no HRESULT, so a forced failure shows as null.
    d3d9seam::FailNext(d3d9seam::Call::Direct3DCreate, E_FAIL);
    EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
    IDirect3DQuery9* query = nullptr;
    d3d9seam::FailNext(d3d9seam::Call::CreateQuery, D3DERR_NOTAVAILABLE);
    EXPECT_EQ(m_Device->CreateQuery(D3DQUERYTYPE_EVENT, &query), D3DERR_NOTAVAILABLE);
}

TEST_F(DeviceTest, TheEventQueryReportsTheGpuDone)
{
    IDirect3DQuery9* query = nullptr;
    ASSERT_EQ(m_Device->CreateQuery(D3DQUERYTYPE_EVENT, &query), D3D_OK);
    Begin();
    Draw(Quad(0, 0, 64, 48, 0xFFFFFFFF));
    m_Device->EndScene();
    ASSERT_EQ(query->Issue(D3DISSUE_END), D3D_OK);
    BOOL done = FALSE;
    HRESULT result;
    // S_FALSE means the GPU has not reached the query yet. The flush flag sends the waiting
    // commands off; otherwise this loop might wait for work that was not submitted.
    while ((result = query->GetData(&done, sizeof done, D3DGETDATA_FLUSH)) == S_FALSE)
    {
    }
    EXPECT_EQ(result, D3D_OK);
    EXPECT_EQ(done, TRUE);
    query->Release();
}

TEST_F(DeviceTest, ObjectsOutlivingTheirDeviceCanStillBeReleased)
{
    IDirect3DTexture9* texture = Texture(1, 1, {0xFFFFFFFF});
    m_Device->Release();
    // Set to null so that TearDown does not release the device a second time.
    m_Device = nullptr;
    D3DLOCKED_RECT locked;
    // The texture outlives its device as an object, but its memory can no longer be locked; it can
    // just be released, and the count of 0 shows nobody else held it.
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(DeviceTest, TheCapsReportPixelShaderVersionTwo)
{
    D3DCAPS9 caps;
    ASSERT_EQ(m_Direct3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(D3DSHADER_VERSION_MAJOR(caps.PixelShaderVersion), 2u);
    EXPECT_EQ(D3DSHADER_VERSION_MINOR(caps.PixelShaderVersion), 0u);
}

TEST_F(DeviceTest, AWindowedDeviceOnAWindowTakesItsSize)
{
    HWND window = d3d9seam::CreateHiddenWindow(200, 120);
    ASSERT_NE(window, nullptr);
    // A zero size takes the window's, and creation writes the size chosen back into the
    // parameters.
    D3DPRESENT_PARAMETERS parameters = Parameters(0, 0);
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(m_Direct3D->CreateDevice(0, D3DDEVTYPE_HAL, window, 0, &parameters, &device), D3D_OK);
    EXPECT_EQ(parameters.BackBufferWidth, 200u);
    EXPECT_EQ(parameters.BackBufferHeight, 120u);
    d3d9seam::ResizeHiddenWindow(window, 150, 100);
    // The structure now holds 200 x 120 from the creation. It is filled with zeros again, or the
    // reset would ask for the old size instead of the window's new one.
    parameters = Parameters(0, 0);
    ASSERT_EQ(device->Reset(&parameters), D3D_OK);
    unsigned width = 0, height = 0;
    d3d9seam::GetBackBufferSize(device, &width, &height);
    EXPECT_EQ(width, 150u);
    EXPECT_EQ(height, 100u);
    // The device goes before the window it presents to.
    device->Release();
    d3d9seam::DestroyHiddenWindow(window);
}

TEST_F(DeviceTest, WithoutKeepingNoFrameIsReadBackUnlessCaptured)
{
    d3d9seam::KeepLastFrame(false);
    std::vector<uint32_t> pixels;
    unsigned width = 0, height = 0;
    // First without a capture folder, when no frame can be read back, then with one, when the
    // frame is read for the capture and so is available here too.
    for (bool capture : {false, true})
    {
        bwtest::TempDir folder;
        {
            const bwtest::ScopedEnv captured("BW_CAPTURE_DIR", capture ? folder.Path().c_str() : nullptr);
            Begin(0xFF102030); // the way of the frame is chosen here
            Draw(Quad(0, 0, 4, 4, 0xFFFFFFFF));
            m_Device->EndScene();
            ASSERT_EQ(m_Device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        }
        EXPECT_EQ(d3d9seam::ReadLastFrame(m_Device, &pixels, &width, &height), capture);
    }
    // Pixel (0, 0) lies inside the 4 x 4 quad and (5, 5) outside it. The pixels come from the
    // second pass, the first having read nothing.
    EXPECT_EQ(pixels[0], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[5 * width + 5], 0xFF102030u);
}

TEST_F(DeviceTest, PresentedFramesAreCapturedAsPngWhenAsked)
{
    bwtest::TempDir folder;
    {
        const bwtest::ScopedEnv captured("BW_CAPTURE_DIR", folder.Path().c_str());
        Begin(0xFF102030);
        End();
        Begin(0xFF405060);
        End(); // within the same second: not written
    }
    const std::string png = bwtest::ReadFile(folder.File("frame_00000.png"));
    ASSERT_GE(png.size(), 8u);
    // A PNG file starts with the byte 0x89 followed by these three letters.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_FALSE(std::ifstream(folder.File("frame_00001.png")).good());
}

// A frame is written whole and renamed into place: nothing else is left in
// the folder, and a link standing at the frame's name is replaced, not
// written through.
TEST(FrameCapture, AFrameReplacesWhatStoodAtItsNameAndLeavesNothingElse)
{
    bwtest::TempDir folder;
    bwtest::WriteFile(folder.File("elsewhere"), "keep");
    // The link stands where the frame will go: opening that name for writing would follow it and
    // overwrite "elsewhere", while a rename replaces the link itself.
    ASSERT_EQ(0, symlink(folder.File("elsewhere").c_str(), folder.File("frame_00000.png").c_str()));
    ASSERT_TRUE(WritePng(folder.File("frame_00000.png"), std::vector<uint32_t>(4, 0xFF102030u), 2, 2));
    EXPECT_EQ(bwtest::ReadFile(folder.File("elsewhere")), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(folder.File("frame_00000.png")));
    EXPECT_EQ(bwtest::ReadFile(folder.File("frame_00000.png")).substr(1, 3), "PNG");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared; a
    // leftover temporary file would appear as an extra name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"elsewhere", "frame_00000.png"}));
    // A folder that is not there: false, and no file anywhere.
    EXPECT_FALSE(WritePng(folder.File("gone/frame_00001.png"), std::vector<uint32_t>(4, 0), 2, 2));
}

namespace
{
// Four corners of a quad (left-top, right-top, left-bottom, right-bottom) and
// the two triangles of Quad() over them.
const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};

std::vector<Vertex> Corners(float x, float y, float w, float h, uint32_t colour)
{
    const std::vector<Vertex> six = Quad(x, y, w, h, colour);
    // Entries 3 and 4 of Quad() repeat 2 and 1, so entry 5 is the fourth corner.
    return {six[0], six[1], six[2], six[5]};
}

// Adds a vertex buffer for two quads and an index buffer for one. The second quad uses the same
// indices with base vertex 4. Both buffers are bound in SetUp, and the tests fill the vertices
// through Write.
class BufferTest : public DeviceTest
{
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        ASSERT_EQ(m_Device->CreateVertexBuffer(8 * sizeof(Vertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                               kFvf, D3DPOOL_MANAGED, &m_Vertices, nullptr),
                  D3D_OK);
        ASSERT_EQ(m_Device->CreateIndexBuffer(sizeof kQuadIndices, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                              D3DPOOL_MANAGED, &m_Indices, nullptr),
                  D3D_OK);
        void* memory = nullptr;
        // Offset 0 and size 0 lock the whole buffer.
        ASSERT_EQ(m_Indices->Lock(0, 0, &memory, 0), D3D_OK);
        std::memcpy(memory, kQuadIndices, sizeof kQuadIndices);
        m_Indices->Unlock();
        ASSERT_EQ(m_Device->SetStreamSource(0, m_Vertices, 0, sizeof(Vertex)), D3D_OK);
        ASSERT_EQ(m_Device->SetIndices(m_Indices), D3D_OK);
    }

    void TearDown() override
    {
        if (m_Vertices)
            m_Vertices->Release();
        if (m_Indices)
            m_Indices->Release();
        DeviceTest::TearDown();
    }

    // Copies vertices to the place of firstVertex, counted in vertices, within the 8 the buffer
    // holds. The flags say what happens to earlier contents: discard asks for fresh storage,
    // no-overwrite promises to leave alone what earlier draws still read.
    void Write(UINT firstVertex, const std::vector<Vertex>& vertices, DWORD flags)
    {
        void* memory = nullptr;
        const UINT bytes = static_cast<UINT>(vertices.size() * sizeof(Vertex));
        ASSERT_EQ(m_Vertices->Lock(firstVertex * sizeof(Vertex), bytes, &memory, flags), D3D_OK);
        std::memcpy(memory, vertices.data(), bytes);
        ASSERT_EQ(m_Vertices->Unlock(), D3D_OK);
    }

    IDirect3DVertexBuffer9* m_Vertices = nullptr;
    IDirect3DIndexBuffer9* m_Indices = nullptr;
};

void ExpectSameFrames(const Frame& a, const Frame& b)
{
    // Fatal checks stop at the first difference, so two unlike frames give one message instead of
    // thousands.
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    for (unsigned y = 0; y < a.Height(); ++y)
        for (unsigned x = 0; x < a.Width(); ++x)
            ASSERT_EQ(a.At(x, y), b.At(x, y)) << "at " << x << ", " << y;
}
} // namespace

TEST_F(BufferTest, IndexedQuadsFromABufferDrawWhatTheirTrianglesDraw)
{
    IDirect3DTexture9* texture = Texture(4, 4, Checker(4, 4));
    m_Device->SetTexture(0, texture);
    Begin();
    Draw(Quad(3, 5, 30, 20, 0xC0FFFFFF, 0, 0, 1, 1));
    Draw(Quad(20, 10, 33, 31, 0x80FF8040, 0.25f, 0, 1, 0.75f));
    // The frame drawn straight from memory is the reference. The buffered one has the same
    // vertices in the same triangle order, so the pixels are expected to be equal without
    // tolerance.
    const Frame plain = End();

    const std::vector<Vertex> first = Quad(3, 5, 30, 20, 0xC0FFFFFF, 0, 0, 1, 1);
    const std::vector<Vertex> second = Quad(20, 10, 33, 31, 0x80FF8040, 0.25f, 0, 1, 0.75f);
    Write(0, {first[0], first[1], first[2], first[5]}, D3DLOCK_DISCARD);
    Write(4, {second[0], second[1], second[2], second[5]}, D3DLOCK_NOOVERWRITE);
    Begin();
    ASSERT_EQ(m_Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    // Base vertex 4 is added to the indices, turning 0 to 3 into 4 to 7, the second quad's
    // corners.
    ASSERT_EQ(m_Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 0, 2), D3D_OK);
    ExpectSameFrames(End(), plain);
    m_Device->SetTexture(0, nullptr);
    texture->Release();
}

// Storage given fresh by a discard, or appended to without overwriting, leaves
// what earlier draws of the frame read as it was.
TEST_F(BufferTest, DiscardAndAppendLeaveEarlierDrawsIntact)
{
    // SELECTARG2 takes the diffuse colour alone, so the quads need no texture.
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    m_Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    Begin();
    Write(0, Corners(0, 0, 16, 16, 0xFFFF0000), D3DLOCK_DISCARD);
    ASSERT_EQ(m_Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    // Writes over vertices 0 to 3, which the red draw used in this same frame; if the storage were
    // not fresh, the red quad could come out green and in the wrong place.
    Write(0, Corners(16, 0, 16, 16, 0xFF00FF00), D3DLOCK_DISCARD);
    ASSERT_EQ(m_Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    Write(4, Corners(32, 0, 16, 16, 0xFF0000FF), D3DLOCK_NOOVERWRITE);
    ASSERT_EQ(m_Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 0, 2), D3D_OK);
    ASSERT_EQ(m_Device->DrawPrimitive(D3DPT_LINELIST, 4, 1), D3D_OK); // the blue quad's top edge
    const Frame frame = End();
    EXPECT_EQ(frame.At(8, 8), 0xFFFF0000u);
    EXPECT_EQ(frame.At(24, 8), 0xFF00FF00u);
    EXPECT_EQ(frame.At(40, 8), 0xFF0000FFu);
    // The three quads end at x = 48, so this pixel keeps the clear colour.
    EXPECT_EQ(frame.At(56, 8), 0xFF000000u);
}

TEST_F(BufferTest, DrawsThatWouldReadPastTheirBuffersAreRefused)
{
    Write(0, Corners(0, 0, 8, 8, 0xFFFFFFFF), D3DLOCK_DISCARD);
    Begin();
    struct Case
    {
        const char* what;
        // The lambdas capture nothing and so convert to plain function pointers; the device is
        // handed in as the argument.
        HRESULT (*draw)(IDirect3DDevice9*);
    };
    const Case cases[] = {
        {"indices beyond the last vertex",
         [](IDirect3DDevice9* d) { return d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 5, 0, 4, 0, 2); }},
        {"more indices than the buffer holds",
         [](IDirect3DDevice9* d) { return d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 3, 2); }},
        {"a negative base vertex",
         [](IDirect3DDevice9* d) { return d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, -1, 0, 4, 0, 2); }},
        {"vertices beyond the buffer",
         [](IDirect3DDevice9* d) { return d->DrawPrimitive(D3DPT_TRIANGLELIST, 6, 1); }},
        {"no primitives", [](IDirect3DDevice9* d) { return d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 0); }},
    };
    // The limits are 8 vertices and 6 indices. Base 5 plus index 3 reaches vertex 8, one too far;
    // start index 3 with two triangles needs 9 indices; a triangle from vertex 6 needs vertex 8.
    for (const Case& c : cases)
        EXPECT_EQ(c.draw(m_Device), D3DERR_INVALIDCALL) << c.what;
    void* memory = nullptr;
    ASSERT_EQ(m_Vertices->Lock(0, 0, &memory, D3DLOCK_NOOVERWRITE), D3D_OK);
    EXPECT_EQ(m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL) << "a locked buffer";
    EXPECT_EQ(m_Vertices->Lock(0, 0, &memory, 0), D3DERR_INVALIDCALL) << "a second lock";
    m_Vertices->Unlock();
    EXPECT_EQ(m_Vertices->Lock(8 * sizeof(Vertex), 0, &memory, 0), D3DERR_INVALIDCALL)
        << "a lock past the end";
    // The same draw that was refused during the lock goes through now, so the refusals left the
    // device and the buffer usable.
    EXPECT_EQ(m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    m_Device->SetStreamSource(0, nullptr, 0, 0);
    EXPECT_EQ(m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL) << "no stream";
    End();
}

TEST_F(BufferTest, BuffersOutliveAResetAndTheirDevice)
{
    D3DPRESENT_PARAMETERS parameters = Parameters(64, 48);
    ASSERT_EQ(m_Device->Reset(&parameters), D3D_OK);
    // Reset states again, then the diffuse colour alone, since no texture is set for this frame.
    Set2DStates();
    m_Device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    m_Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    // The reset let go of the stream and the indices.
    Begin();
    EXPECT_EQ(m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
    Write(0, Corners(0, 0, 64, 48, 0xFF204060), D3DLOCK_DISCARD);
    // The buffers themselves lived through the reset, being managed; they have to be bound again
    // before they can be drawn from.
    m_Device->SetStreamSource(0, m_Vertices, 0, sizeof(Vertex));
    m_Device->SetIndices(m_Indices);
    ASSERT_EQ(m_Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
    EXPECT_EQ(End().At(30, 30), 0xFF204060u);
    m_Device->Release();
    // TearDown then skips the device and releases the two buffers after it has gone, which has to
    // work as well.
    m_Device = nullptr;
    void* memory = nullptr;
    EXPECT_EQ(m_Vertices->Lock(0, 0, &memory, 0), D3DERR_INVALIDCALL);
}
