// Grouping of draws into DrawPrimitiveUP calls, and the state cache.
#include "backends/d3d9/d3d9seam.h"
#include "graphics/renderbatch.h"
#include "graphics/renderdevice.h"
#include "tests/core/logcapture.h"
#include "tests/graphics/rendertestsupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace bw::graphics;

// The values equal Direct3D's D3DPT_TRIANGLELIST and D3DPT_LINELIST.
const unsigned TriangleList = 4, LineList = 2;

// x runs 0, 1, 2 and repeats while y stays 1, so the three corners of each triangle lie on one
// line and cover no area. That suits tests that count draws and vertices and never look at pixels.
std::vector<RenderVertex> Vertices(unsigned count)
{
    std::vector<RenderVertex> vertices(count, RenderVertex{1, 1, 0, 1, 0xFFFFFFFF, 0, 0, 0});
    for (unsigned i = 0; i < count; ++i)
        vertices[i].x = static_cast<float>(i % 3);
    return vertices;
}

class BatchTest : public ::testing::Test
{
protected:
    // The device comes first, then the batch's states, then an open scene, so each test starts
    // ready to add vertices.
    void SetUp() override
    {
        d3d9seam::ClearFailures();
        ASSERT_TRUE(CRenderDevice::Instance().CreateOrReset(nullptr, 32, 32, true));
        ASSERT_TRUE(m_Batch.InitDeviceStates());
        ASSERT_TRUE(m_Batch.BeginScene());
        for (IDirect3DTexture9*& texture : m_Textures)
            ASSERT_EQ(CRenderDevice::Instance().m_Device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8,
                                                                        D3DPOOL_MANAGED, &texture, nullptr),
                      D3D_OK);
        // Taken last, so that draws made during the set-up are not counted by Draws().
        m_Draws = d3d9seam::DrawCallCount();
    }

    // Ends the scene that SetUp or the test left open, which is why a test that calls EndScene
    // itself begins another scene before it returns. The textures go before the device, and are
    // null if SetUp stopped early.
    void TearDown() override
    {
        m_Batch.EndScene();
        for (IDirect3DTexture9* texture : m_Textures)
            if (texture)
                texture->Release();
        CRenderDevice::Instance().Release(false);
    }

    // The seam's counter keeps running from test to test, so the count is taken relative to the
    // start of this one.
    uint64_t Draws() const { return d3d9seam::DrawCallCount() - m_Draws; }

    CRenderBatch m_Batch;
    IDirect3DTexture9* m_Textures[2] = {nullptr, nullptr};
    uint64_t m_Draws = 0;
};
} // namespace

TEST_F(BatchTest, QuadsWithTheSameStatesShareOneDraw)
{
    const std::vector<RenderVertex> quad = Vertices(6);
    m_Batch.SetTexture(0, m_Textures[0]);
    m_Batch.AddVertices(TriangleList, quad.data(), 6);
    // Asking for the texture already in use must not break the run: both quads stay pending, 12
    // vertices in all, until the flush.
    m_Batch.SetTexture(0, m_Textures[0]);
    m_Batch.AddVertices(TriangleList, quad.data(), 6);
    EXPECT_EQ(m_Batch.GetVertexCount(), 12u);
    m_Batch.Flush();
    EXPECT_EQ(Draws(), 1u);
}

TEST_F(BatchTest, AnotherTextureOrALineStartsANewDraw)
{
    const std::vector<RenderVertex> quad = Vertices(6);
    m_Batch.SetTexture(0, m_Textures[0]);
    m_Batch.AddVertices(TriangleList, quad.data(), 6);
    // The first quad has to be drawn with the old texture, so the change costs a draw by the time
    // the second quad is added.
    m_Batch.SetTexture(0, m_Textures[1]);
    m_Batch.AddVertices(TriangleList, quad.data(), 6);
    EXPECT_EQ(Draws(), 1u);
    // A draw call has a single primitive type, so the pending triangles are drawn before the
    // line's 2 vertices are stored.
    m_Batch.AddVertices(LineList, quad.data(), 2);
    EXPECT_EQ(Draws(), 2u);
    EXPECT_EQ(m_Batch.GetVertexCount(), 2u);
    m_Batch.Flush();
    EXPECT_EQ(Draws(), 3u);
    m_Batch.Flush(); // empty: no draw
    EXPECT_EQ(Draws(), 3u);
}

TEST_F(BatchTest, ARunLargerThanTheRoomIsSplitIntoWholePrimitives)
{
    const std::vector<RenderVertex> many = Vertices(7000);
    // The batch holds 6000 vertices, a number that divides evenly by both 3 and 2, so a full batch
    // ends on a whole triangle or line.
    m_Batch.AddVertices(TriangleList, many.data(), 5998);
    m_Batch.AddVertices(TriangleList, many.data(), 6000); // room 2: flush first
    EXPECT_EQ(Draws(), 1u);
    // Filling the batch exactly does not draw it; the 6000 vertices wait for a flush or for more
    // vertices.
    EXPECT_EQ(m_Batch.GetVertexCount(), 6000u);
    m_Batch.Flush();
    // The flush above was draw 2. Of these 7000 vertices the first 6000 go out as draw 3, and 1000
    // stay pending.
    m_Batch.AddVertices(TriangleList, many.data(), 7000);
    EXPECT_EQ(Draws(), 3u);
    EXPECT_EQ(m_Batch.GetVertexCount(), 1000u);
}

TEST_F(BatchTest, ABlendModeOutsideTheTableIsRecordedAsApplied)
{
    // The cast makes a value for which the table has no entry. It must still be recorded as
    // applied, or the state would stay dirty and be applied again and again.
    m_Batch.SetBlendMode(static_cast<BlendModes>(7));
    EXPECT_TRUE(m_Batch.IsStateDirty());
    m_Batch.ApplyStates(false);
    EXPECT_FALSE(m_Batch.IsStateDirty());
    m_Batch.SetBlendMode(static_cast<BlendModes>(7));
    EXPECT_FALSE(m_Batch.IsStateDirty());
}

TEST_F(BatchTest, AfterTheFrameEveryStageTextureIsRequestedNull)
{
    const std::vector<RenderVertex> quad = Vertices(6);
    m_Batch.SetTexture(0, m_Textures[0]);
    m_Batch.AddVertices(TriangleList, quad.data(), 6);
    // EndScene draws the quad and then requests null, but does not send that request: the applied
    // texture stays the old one until BeginScene brings the two into line.
    m_Batch.EndScene();
    EXPECT_EQ(m_Batch.GetRequestedStage(0).texture, nullptr);
    EXPECT_EQ(m_Batch.GetAppliedStage(0).texture, m_Textures[0]);
    ASSERT_TRUE(m_Batch.BeginScene());
    EXPECT_EQ(m_Batch.GetAppliedStage(0).texture, nullptr);
}

TEST_F(BatchTest, StageDefaultsAreSentAtInitialisation)
{
    const CRenderBatch::Stage& stage0 = m_Batch.GetAppliedStage(0);
    const CRenderBatch::Stage& stage1 = m_Batch.GetAppliedStage(1);
    // Stage 0 multiplies texture and vertex colour. Disabling stage 1 ends the chain of texture
    // stages there.
    EXPECT_EQ(stage0.state[D3DTSS_COLOROP], static_cast<uint32_t>(D3DTOP_MODULATE));
    EXPECT_EQ(stage1.state[D3DTSS_COLOROP], static_cast<uint32_t>(D3DTOP_DISABLE));
    // The array also holds an address mode and filters, which Direct3D 9 sets as sampler states,
    // next to the texture stage states. Its indices are therefore not all D3DTSS values.
    EXPECT_EQ(stage0.state[13], static_cast<uint32_t>(D3DTADDRESS_CLAMP));
    EXPECT_EQ(stage0.state[16], static_cast<uint32_t>(D3DTEXF_LINEAR));
    EXPECT_EQ(stage0.state[18], static_cast<uint32_t>(D3DTEXF_NONE));
    EXPECT_EQ(stage0.state[7], 0u); // not a slot in use
}

TEST_F(BatchTest, TheNextFrameIsBuiltWhileTheLastIsDrawnButNoFurther)
{
    IDirect3DDevice9* device = CRenderDevice::Instance().m_Device;
    const std::vector<RenderVertex> quad = Vertices(6);
    // Frame 0 is left in flight by its EndScene. Each later EndScene waits for the frame before
    // it, so the count returns to 1 and does not grow.
    for (int frame = 0; frame < 4; ++frame)
    {
        m_Batch.AddVertices(TriangleList, quad.data(), 6);
        m_Batch.EndScene();
        // Presented, and not waited for until the next frame is presented.
        EXPECT_EQ(d3d9seam::FramesInFlight(device), 1u) << "frame " << frame;
        ASSERT_TRUE(m_Batch.BeginScene());
    }
    // The peak also covers moments inside EndScene, which the check in the loop cannot see: there
    // too no two frames were in flight together.
    EXPECT_EQ(d3d9seam::MostFramesInFlight(device), 1u);
}

TEST_F(BatchTest, AFailedQueryCreationStopsTheWaitForGood)
{
    IDirect3DDevice9* device = CRenderDevice::Instance().m_Device;
    m_Batch.EndScene();
    ASSERT_TRUE(m_Batch.BeginScene());
    // Armed once the scene is open, so that it meets the query EndScene creates for the frame it
    // presents.
    d3d9seam::FailNext(d3d9seam::Call::CreateQuery, D3DERR_NOTAVAILABLE);
    // The frame before still has its query: it is waited for.
    m_Batch.EndScene();
    EXPECT_FALSE(m_Batch.IsWaitingForGpu());
    EXPECT_EQ(d3d9seam::FramesInFlight(device), 1u);
    // One frame is already in flight without a query. As nothing is waited for any more, each
    // round adds one and the count equals the loop variable: 2, 3, 4.
    for (unsigned frame = 2; frame <= 4; ++frame)
    {
        ASSERT_TRUE(m_Batch.BeginScene());
        m_Batch.EndScene();
        EXPECT_EQ(d3d9seam::FramesInFlight(device), frame);
    }
    EXPECT_FALSE(m_Batch.IsWaitingForGpu());
    // Leaves a scene open for the EndScene in TearDown.
    ASSERT_TRUE(m_Batch.BeginScene());
}

namespace
{
using bw::misc::Poly4;
using bw::misc::Rect;
using bw::misc::Vector;

class VertexStreamTest : public bwtest::RendererTest
{
protected:
    // Enough half-transparent sprites to pass the ring's end, turned ones, cut
    // ones (lone triangles), four-triangle quads, lines and fills, so that
    // the order of every triangle shows in the blend.
    void DrawScene(const CTexture* texture)
    {
        ASSERT_TRUE(m_Renderer->BeginScene());
        // The seed restarts at the same value in each call, so scenes drawn through the ring and
        // from memory get the same sprites.
        uint32_t seed = 7;
        auto next = [&seed](uint32_t range)
        {
            // The product wraps at 32 bits, which is well defined for unsigned values. The low 8
            // bits are dropped: the first step gives 7 * 16807 = 117649, shifted to 459, and
            // next(256) returns 203.
            seed *= 16807u;
            return static_cast<float>((seed >> 8) % range);
        };
        // The division gives the number of four-vertex quads that fill the ring once; the 1500
        // more carry the writing past its end.
        const unsigned sprites = CRenderBatch::RingBytes / (4 * sizeof(RenderVertex)) + 1500;
        for (unsigned i = 0; i < sprites; ++i)
        {
            const Color colour(static_cast<uint8_t>(next(256)), static_cast<uint8_t>(next(256)), 255, 0x50);
            m_Renderer->RenderTexture(texture, Rect<float>(next(60), next(60), 3 + next(9), 3 + next(9)),
                                      UVRect{0, 0, 1, 1}, colour);
        }
        m_Renderer->PushMatrix();
        // Turned about (32, 32), the middle of the 64 by 64 frame, so the sprite stays in view.
        m_Renderer->ApplyMatrix(bw::misc::MatrixRotation(0.4f, 32, 32));
        m_Renderer->RenderTexture(texture, Rect<float>(10, 10, 30, 20), UVRect{0, 0, 1, 1},
                                  Color(255, 0, 0, 200));
        m_Renderer->PopMatrix();
        m_Renderer->RenderTexture(
            texture,
            Poly4(Vector<float>(5, 40), Vector<float>(30, 35), Vector<float>(35, 60), Vector<float>(2, 62)),
            UVRect{0, 0, 1, 1}, Color(0, 255, 0, 180));
        // The clip polygon lives between this and PopState, so the line and the fill after it are
        // not cut.
        m_Renderer->PushState();
        m_Renderer->SetClipPoly(Poly4(Vector<float>(20, 20), Vector<float>(50, 25), Vector<float>(45, 50),
                                      Vector<float>(15, 45)));
        for (int i = 0; i < 6; ++i)
            m_Renderer->RenderTexture(texture, Rect<float>(10.0f + 7 * i, 12, 20, 30), UVRect{0, 0, 1, 1},
                                      Color(40, 40, 255, 160));
        m_Renderer->PopState();
        m_Renderer->RenderLine(Vector<float>(0, 63), Vector<float>(63, 0), Color(255, 255, 0, 255));
        m_Renderer->RenderFilledPoly4(bw::misc::Poly4FromRect(Rect<float>(50, 50, 10, 10)),
                                      Color(0, 0, 0, 128));
    }
};
} // namespace

TEST_F(VertexStreamTest, FramesThroughTheRingMatchFramesDrawnFromMemory)
{
    Open(64, 64, 64, 64);
    std::vector<uint32_t> texels(16);
    // Red rises and green falls with i, from 0xFF00FF80 to 0xFFF00F80, so all 16 texels differ and
    // a shifted texture coordinate changes the picture.
    for (unsigned i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000u | (i * 16) << 16 | (255 - i * 16) << 8 | 0x80;
    const CTexture* texture = MakeTexture(4, 4, texels);
    CRenderBatch* batch = m_Renderer->GetBatch();
    ASSERT_TRUE(batch->HasDeviceBuffers());
    // This first scene takes the writing round the ring. The second then starts from the place
    // where the first stopped, and is the one compared.
    DrawScene(texture);
    Present();
    DrawScene(texture); // appended after the wrap of the frame before
    const bwtest::Frame ring = Present();

    bwtest::LogCapture log;
    // Initialising the states again makes the vertex buffer anew. With that creation refused, the
    // batch falls back to drawing from memory, on the same device and with the same texture.
    d3d9seam::FailNext(d3d9seam::Call::CreateVertexBuffer, D3DERR_OUTOFVIDEOMEMORY);
    ASSERT_TRUE(batch->InitDeviceStates());
    EXPECT_FALSE(batch->HasDeviceBuffers());
    // 8876017c is D3DERR_OUTOFVIDEOMEMORY, the error armed above, printed in hexadecimal.
    EXPECT_NE(log.Text().find("Create vertex buffer failed, result: 8876017c"), std::string::npos);
    DrawScene(texture);
    const bwtest::Frame memory = Present();

    ASSERT_EQ(ring.Width(), memory.Width());
    unsigned differing = 0, lit = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            differing += ring.At(x, y) != memory.At(x, y);
            lit += ring.At(x, y) != 0xFF000000u;
        }
    EXPECT_EQ(differing, 0u);
    // Two black frames would match as well, so more than nine tenths of the pixels, over 3686 of
    // 4096, must differ from the opaque black background.
    EXPECT_GT(lit, 64u * 64u * 9 / 10);
}

namespace
{
RenderVertex At(float x, float y, uint32_t colour)
{
    return RenderVertex{x, y, 0, 1, colour, 0, 0, 0};
}

// Triangle lists in every shape the batch pairs into quads, and lone
// triangles, half transparent so that the order of every triangle shows.
std::vector<RenderVertex> MixedTriangles()
{
    const RenderVertex a = At(1, 1, 0x80FF0000), b = At(20, 2, 0x80FF0000), c = At(3, 18, 0x8000FF00),
                       d = At(22, 21, 0x800000FF), e = At(12, 30, 0x80FFFF00), f = At(30, 9, 0x8000FFFF);
    // 27 vertices make nine triangles. The lone one takes vertices 18 to 20, so the last two start
    // at 21: pairs cannot be found by stepping six vertices at a time from the start.
    return {
        a, b, c, c, b, d, // (a b c) (c b d): rectangles, glyphs, particles
        a, b, d, a, d, e, // (a b c) (a c d): filled polygons
        f, a, e, f, c, a, // (a b c) (a d b): quads drawn as four triangles
        b, e, f,          // a lone triangle
        c, d, f, d, e, a, // two triangles that share only a corner
    };
}
} // namespace

TEST_F(BatchTest, PairedTrianglesDrawWhatTheTrianglesDrewUnpaired)
{
    d3d9seam::KeepLastFrame(true); // from the next frame on
    // The request to keep frames takes effect with the next frame, so the one opened by SetUp is
    // ended and a new one begun.
    m_Batch.EndScene();
    ASSERT_TRUE(m_Batch.BeginScene());
    IDirect3DDevice9* device = CRenderDevice::Instance().m_Device;
    const std::vector<RenderVertex> triangles = MixedTriangles();
    ASSERT_TRUE(m_Batch.HasDeviceBuffers());
    m_Batch.AddVertices(TriangleList, triangles.data(), static_cast<unsigned>(triangles.size()));
    m_Batch.EndScene();
    const bwtest::Frame paired = bwtest::LastFrame();

    ASSERT_TRUE(m_Batch.BeginScene());
    // The frame's clear waits for the batch's first draw: made now, before
    // the draw that goes round the batch.
    m_Batch.Clear(Color(0, 0, 0, 255));
    // This bypasses the batch and sends no states of its own, so it draws with those already set
    // on the device. The 27 vertices count as 9 primitives.
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(triangles.size() / 3),
                                      triangles.data(), sizeof(RenderVertex)),
              D3D_OK);
    m_Batch.EndScene();
    const bwtest::Frame unpaired = bwtest::LastFrame();
    d3d9seam::KeepLastFrame(false);
    // Reopens a scene, as TearDown ends one.
    ASSERT_TRUE(m_Batch.BeginScene());

    ASSERT_EQ(paired.Width(), 32u);
    unsigned differing = 0, lit = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            differing += paired.At(x, y) != unpaired.At(x, y);
            lit += paired.At(x, y) != 0xFF000000u;
        }
    EXPECT_EQ(differing, 0u);
    // Guards against a match between two empty frames: more than 300 of the 1024 pixels must be
    // lit.
    EXPECT_GT(lit, 300u);
}

namespace
{
// Frames whose fill the device counts.
class FillTest : public bwtest::RendererTest
{
protected:
    void SetUp() override
    {
        Open(64, 64, 64, 64);
        d3d9seam::KeepLastFrame(true);
        d3d9seam::CountFill(true);
        std::vector<uint32_t> texels(64 * 64);
        // Multiplying by a large odd number scatters the colours, so neighbours differ strongly
        // and a wrong or mixed texel is easy to see. Texel 0 is black; texel 1 takes the top 24
        // bits of 0x9E3779B1 and becomes 0xFF9E3779.
        for (unsigned i = 0; i < texels.size(); ++i)
            texels[i] = 0xFF000000u | (i * 2654435761u >> 8 & 0xFFFFFFu);
        m_Texels = texels;
        m_Picture = MakeTexture(64, 64, texels);
    }
    // The two switches are set through free functions and would outlast this fixture, so they go
    // back off before the base class cleans up.
    void TearDown() override
    {
        d3d9seam::CountFill(false);
        d3d9seam::KeepLastFrame(false);
        bwtest::RendererTest::TearDown();
    }

    // The texel shown at pixel (x, y) by a picture at (left, top), tinted.
    uint32_t Texel(int x, int y, int left, int top, uint32_t tint = 0xFFFFFFFF) const
    {
        // There is no range check: x - left and y - top must both lie in 0 to 63, which callers
        // see to.
        const uint32_t texel = m_Texels[static_cast<size_t>(y - top) * 64 + (x - left)];
        uint32_t pixel = 0xFF000000u;
        for (int shift : {0, 8, 16})
            pixel |= ((texel >> shift & 0xFF) * (tint >> shift & 0xFF) + 127) / 255 << shift;
        return pixel;
    }

    std::vector<uint32_t> m_Texels;
    const CTexture* m_Picture = nullptr;
};

// How the one draw of a frame was made, and what the frame's clear became.
struct FillCase
{
    const char* name;
    float x, y, width, height;
    Color color;
    // texelAlone means that the colour operation is something other than modulate, as a white tint
    // changes nothing.
    bool pointSampled, texelAlone;
    // Pixels filled by the frame's clear: 0 when the picture made it needless, 64 * 64 when it was
    // carried out.
    uint64_t cleared;
};
} // namespace

// A picture shown texel for texel is point sampled, a white one drawn as its
// texels alone, and one that covers the whole frame unblended makes the
// frame's clear needless; the pixels are those the long way shows.
TEST_F(FillTest, APictureDrawsTheWayItsPixelsAllow)
{
    // The clear stays when background can show: past the edge of a moved picture, or through a
    // half transparent one. The stretched picture hangs over the bottom edge but covers the frame,
    // so its clear goes although it is filtered. Filtering and modulation are separate choices, as
    // the tinted and stretched rows show.
    const FillCase cases[] = {
        {"the whole frame, texel for texel", 0, 0, 64, 64, Color(255, 255, 255, 255), true, true, 0},
        {"moved by whole pixels", 8, 5, 64, 64, Color(255, 255, 255, 255), true, true, 64 * 64},
        {"tinted", 0, 0, 64, 64, Color(255, 128, 64, 255), true, false, 0},
        {"half transparent", 0, 0, 64, 64, Color(255, 255, 255, 128), true, false, 64 * 64},
        {"moved by a quarter pixel", 0.25f, 0, 64, 64, Color(255, 255, 255, 255), false, true, 64 * 64},
        {"stretched", 0, 0, 64, 96, Color(255, 255, 255, 255), false, true, 0},
    };
    for (const FillCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_Renderer->BeginScene());
        m_Renderer->RenderTexture(m_Picture, Rect<float>(c.x, c.y, c.width, c.height), UVRect{0, 0, 1, 1},
                                  c.color);
        const bwtest::Frame frame = Present();
        const d3d9seam::FrameFill fill = d3d9seam::LastFrameFill();
        // Stops here unless there is exactly one draw, as the checks below read entry 0.
        ASSERT_EQ(fill.draws.size(), 1u);
        EXPECT_EQ(fill.draws[0].pointSampled, c.pointSampled);
        EXPECT_EQ(fill.draws[0].colorOp == D3DTOP_MODULATE, !c.texelAlone);
        EXPECT_EQ(fill.cleared, c.cleared);
        // Texel() models neither filtering nor blending, so pixels are compared for three cases:
        // the whole frame, the whole-pixel move and the tint.
        if (!c.pointSampled || c.color.Alpha != 255)
            continue;
        const int left = static_cast<int>(c.x), top = static_cast<int>(c.y);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                // For the picture moved to (8, 5), pixel (8, 5) shows texel (0, 0), and pixels
                // left of or above it keep the black of the clear.
                const bool inside = x >= left && y >= top;
                const uint32_t expected = inside ? Texel(x, y, left, top, c.color.ToARGB()) : 0xFF000000u;
                // A tint's products round within a step.
                for (int shift : {0, 8, 16})
                    ASSERT_NEAR(frame.At(x, y) >> shift & 0xFF, expected >> shift & 0xFF,
                                c.texelAlone ? 0 : 1)
                        << x << ", " << y;
            }
    }
}

// A stretched picture and one a quarter pixel off are filtered as before:
// neighbouring texels are mixed, and their frames differ from point sampling.
TEST_F(FillTest, APictureNotShownTexelForTexelIsStillFiltered)
{
    ASSERT_TRUE(m_Renderer->BeginScene());
    m_Renderer->RenderTexture(m_Picture, Rect<float>(0, 0, 64, 96), UVRect{0, 0, 1, 1},
                              Color(255, 255, 255, 255));
    const bwtest::Frame frame = Present();
    unsigned mixed = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            mixed += frame.At(x, y) != Texel(x, y * 2 / 3, 0, 0);
    // More than 2048 of the 4096 pixels must differ from the plain texel; with point sampling
    // nearly all would agree.
    EXPECT_GT(mixed, 64u * 64 / 2);
}

// Quads that join a looked-at one straight in the stream were not looked at:
// the draw of them all is filtered and modulated as asked.
TEST_F(FillTest, QuadsAddedBeyondTheLookKeepTheStatesAsked)
{
    const struct
    {
        const char* name;
        // The count includes the full-frame picture drawn first, so the loop adds 1 quad in the
        // first case and 11 in the second.
        unsigned quads;
    } cases[] = {{"a like quad put straight in", 2}, {"more quads than are looked at", 12}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_Renderer->BeginScene());
        // Alone, this picture would be point sampled, drawn without modulation and spared the
        // clear. The quads that follow must undo all three, because one draw has one set of
        // states.
        m_Renderer->RenderTexture(m_Picture, Rect<float>(0, 0, 64, 64), UVRect{0, 0, 1, 1},
                                  Color(255, 255, 255, 255));
        // These show the 64 by 64 picture on 32 by 48 pixels, so they are not texel for texel and
        // do need the filter.
        for (unsigned q = 1; q < c.quads; ++q)
            m_Renderer->RenderTexture(m_Picture, Rect<float>(0, 0, 32, 48), UVRect{0, 0, 1, 1},
                                      Color(255, 255, 255, 255));
        const bwtest::Frame frame = Present();
        const d3d9seam::FrameFill fill = d3d9seam::LastFrameFill();
        ASSERT_EQ(fill.draws.size(), 1u);
        EXPECT_FALSE(fill.draws[0].pointSampled);
        EXPECT_EQ(fill.draws[0].colorOp, static_cast<unsigned>(D3DTOP_MODULATE));
        EXPECT_EQ(fill.cleared, 64u * 64);
        // Pixel (40, 50) lies outside the 32 by 48 quads, so the first picture shows there. It is
        // placed texel for texel, so even the filtered draw must return the exact texel.
        EXPECT_EQ(frame.At(40, 50), Texel(40, 50, 0, 0));
    }
}
