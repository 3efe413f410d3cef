// Grouping of draws into DrawPrimitiveUP calls, and the state cache.
#include "graphics/renderbatch.h"
#include "graphics/renderdevice.h"
#include "platform/d3d9/d3d9seam.h"
#include "tests/graphics/rendertestsupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace bw::graphics;

const unsigned TriangleList = 4, LineList = 2;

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
        m_Draws = d3d9seam::DrawCallCount();
    }

    void TearDown() override
    {
        m_Batch.EndScene();
        for (IDirect3DTexture9* texture : m_Textures)
            if (texture)
                texture->Release();
        CRenderDevice::Instance().Release(false);
    }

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
    m_Batch.SetTexture(0, m_Textures[1]);
    m_Batch.AddVertices(TriangleList, quad.data(), 6);
    EXPECT_EQ(Draws(), 1u);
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
    m_Batch.AddVertices(TriangleList, many.data(), 5998);
    m_Batch.AddVertices(TriangleList, many.data(), 6000); // room 2: flush first
    EXPECT_EQ(Draws(), 1u);
    EXPECT_EQ(m_Batch.GetVertexCount(), 6000u);
    m_Batch.Flush();
    m_Batch.AddVertices(TriangleList, many.data(), 7000);
    EXPECT_EQ(Draws(), 3u);
    EXPECT_EQ(m_Batch.GetVertexCount(), 1000u);
}

TEST_F(BatchTest, ABlendModeOutsideTheTableIsRecordedAsApplied)
{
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
    EXPECT_EQ(stage0.state[D3DTSS_COLOROP], static_cast<uint32_t>(D3DTOP_MODULATE));
    EXPECT_EQ(stage1.state[D3DTSS_COLOROP], static_cast<uint32_t>(D3DTOP_DISABLE));
    EXPECT_EQ(stage0.state[13], static_cast<uint32_t>(D3DTADDRESS_CLAMP));
    EXPECT_EQ(stage0.state[16], static_cast<uint32_t>(D3DTEXF_LINEAR));
    EXPECT_EQ(stage0.state[18], static_cast<uint32_t>(D3DTEXF_NONE));
    EXPECT_EQ(stage0.state[7], 0u); // not a slot in use
}

TEST_F(BatchTest, TheNextFrameIsBuiltWhileTheLastIsDrawnButNoFurther)
{
    IDirect3DDevice9* device = CRenderDevice::Instance().m_Device;
    const std::vector<RenderVertex> quad = Vertices(6);
    for (int frame = 0; frame < 4; ++frame)
    {
        m_Batch.AddVertices(TriangleList, quad.data(), 6);
        m_Batch.EndScene();
        // Presented, and not waited for until the next frame is presented.
        EXPECT_EQ(d3d9seam::FramesInFlight(device), 1u) << "frame " << frame;
        ASSERT_TRUE(m_Batch.BeginScene());
    }
    EXPECT_EQ(d3d9seam::MostFramesInFlight(device), 1u);
}

TEST_F(BatchTest, AFailedQueryCreationStopsTheWaitForGood)
{
    IDirect3DDevice9* device = CRenderDevice::Instance().m_Device;
    m_Batch.EndScene();
    ASSERT_TRUE(m_Batch.BeginScene());
    d3d9seam::FailNext(d3d9seam::Call::CreateQuery, D3DERR_NOTAVAILABLE);
    // The frame before still has its query: it is waited for.
    m_Batch.EndScene();
    EXPECT_FALSE(m_Batch.IsWaitingForGpu());
    EXPECT_EQ(d3d9seam::FramesInFlight(device), 1u);
    for (unsigned frame = 2; frame <= 4; ++frame)
    {
        ASSERT_TRUE(m_Batch.BeginScene());
        m_Batch.EndScene();
        EXPECT_EQ(d3d9seam::FramesInFlight(device), frame);
    }
    EXPECT_FALSE(m_Batch.IsWaitingForGpu());
    ASSERT_TRUE(m_Batch.BeginScene());
}
