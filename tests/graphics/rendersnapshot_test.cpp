// The frame report written when the batch's snapshot is armed.
#include "graphics/renderbatch.h"
#include "graphics/rendersnapshot.h"
#include "graphics/texturemanager.h"
#include "tests/core/logcapture.h"
#include "tests/graphics/rendertestsupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
using namespace bw::graphics;

// Returns bare names without the folder, in no fixed order, so callers join them to the folder
// again and first check that there is just one. A folder that doesn't exist makes the iterator
// throw.
std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// Leaves opening the window to the tests, which arm the snapshot before the scene begins so that
// the frame is recorded from its first draw.
class SnapshotTest : public bwtest::RendererTest
{
};
// Black over the untouched clear changes no pixel and is left out of a frame;
// an armed frame still lists it.
TEST_F(SnapshotTest, BlackOverTheClearIsListedInAnArmedFrame)
{
    Open(32, 32, 32, 32);
    bwtest::TempDir folder;
    m_Renderer->GetBatch()->ArmSnapshot(folder.Path());
    ASSERT_TRUE(m_Renderer->BeginScene());
    m_Renderer->RenderFilledPoly4(bw::misc::Poly4FromRect(bw::misc::Rect<float>(0, 0, 8, 8)),
                                  Color(0, 0, 0, 128));
    Present();
    const std::vector<std::string> files = FilesIn(folder.Path());
    ASSERT_EQ(files.size(), 1u);
    const std::string report = bwtest::ReadFile(folder.File(files[0]));
    // The quad's vertices are looked up by their colour, with each channel padded to three places.
    EXPECT_NE(report.find("a=128 r=  0 g=  0 b=  0"), std::string::npos) << report;
}
} // namespace

TEST(SnapshotName, TakesTheLocalTimeWithUnderscores)
{
    // Spaces and colons both become underscores, and the line break at the end of the time text is
    // dropped.
    EXPECT_EQ(SnapshotFileName("Wed Jun 30 21:49:08 1993\n"), "render_snapshot_at_Wed_Jun_30_21_49_08_1993");
}

TEST(SnapshotName, AReportThatCannotBeWrittenIsLogged)
{
    bwtest::TempDir dir;
    bwtest::LogCapture log;
    // The folder is never created inside the temporary one, so opening the report there fails.
    const std::string folder = dir.File("no such folder");
    EXPECT_FALSE(CRenderSnapshot().Write(folder));
    // The text is matched only up to the file name's prefix, since the time after it changes with
    // each run.
    EXPECT_NE(
        log.Text().find("[renderer][3]: Cannot save render snapshot \"" + folder + "/render_snapshot_at_"),
        std::string::npos)
        << log.Text();
}

// The sprites go a, b, a: with the zero texture at the start that makes 4 texture changes, and the
// return to a is the one that better ordering would save. Two textures of 16 texels at 4 bytes
// give 128 bytes, and three sprites of 16 pixels give 48.
TEST_F(SnapshotTest, AnArmedFrameIsWrittenAsAReport)
{
    Open(32, 32, 32, 32);
    const CTexture* a = MakeTexture(4, 4, bwtest::Solid(4, 4, 0xFFFFFFFF));
    const CTexture* b = MakeTexture(8, 2, bwtest::Solid(16, 1, 0xFFFFFFFF));
    bwtest::TempDir folder;
    m_Renderer->GetBatch()->ArmSnapshot(folder.Path());
    ASSERT_TRUE(m_Renderer->BeginScene());
    m_Renderer->RenderTexture(a, 0.0f, 0.0f, 0u, Color(255, 0, 0, 128));
    m_Renderer->RenderTexture(b, 0.0f, 10.0f, 0u, Color(255, 255, 255, 255));
    m_Renderer->RenderTexture(a, 10.0f, 0.0f, 0u, Color(255, 255, 255, 255));
    Present();
    // Arming lasts for one frame: once the report is written, the batch is no longer armed.
    EXPECT_FALSE(m_Renderer->GetBatch()->IsSnapshotArmed());
    const std::vector<std::string> files = FilesIn(folder.Path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].rfind("render_snapshot_at_", 0), 0u);
    const std::string report = bwtest::ReadFile(folder.File(files[0]));
    for (const char* line :
         {"General statistics:\n", "Total video memory used to draw this frame: 128 bytes\n",
          "Total texture state changes occurs: 4\n", "Total triangles drawn: 6\n",
          "Total sub-optimal texture changes (non-batching): 1\n", "Total pixels rasterized: 48\n",
          "texture change: #1(0x0): zero texture\n", "texture change: #2(4x4): \n",
          "texture change: #3(8x2): \n", "blend mode change: BlendNormal\n",
          "push a TriangleList with 6 vertices:\n",
          "    >x=  -0.5 y=  -0.5 u=0.00 v=0.00 a=128 r=255 g=  0 b=  0\n",
          "  2,    4,    4,      64,  2,     12,     32,     32,     128,    2.00, \n",
          "End of render log.\n"})
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
}

// The record of the frame stays after its report, primitive by primitive:
// surface, blend mode and the vertices as drawn.
TEST_F(SnapshotTest, TheLastRecordedFrameListsItsPrimitives)
{
    Open(32, 32, 32, 32);
    const CTexture* a = MakeTexture(4, 4, bwtest::Solid(4, 4, 0xFFFFFFFF));
    const CTexture* b = MakeTexture(8, 2, bwtest::Solid(16, 1, 0x80FFFFFF));
    bwtest::TempDir folder;
    CRenderBatch* batch = m_Renderer->GetBatch();
    // Until a frame has been recorded there is no snapshot to return.
    EXPECT_EQ(batch->GetLastSnapshot(), nullptr);
    batch->ArmSnapshot(folder.Path());
    ASSERT_TRUE(m_Renderer->BeginScene());
    m_Renderer->RenderTexture(a, 0.0f, 0.0f, 0u, Color(255, 255, 255, 255));
    m_Renderer->RenderTexture(b, 3.0f, 10.0f, 0u, Color(255, 255, 255, 255));
    Present();
    ASSERT_NE(batch->GetLastSnapshot(), nullptr);
    const std::vector<CRenderSnapshot::Primitive>& primitives = batch->GetLastSnapshot()->GetPrimitives();
    // The size is asserted before the entries are read by index, as a shorter list would be read
    // past its end.
    ASSERT_EQ(primitives.size(), 2u);
    EXPECT_EQ(primitives[0].surface, a->GetSurface());
    // White texels under a white colour are opaque, so the record shows the sprite drawn without
    // blending, while the second texture's alpha of 128 keeps BlendNormal.
    EXPECT_EQ(primitives[0].blend, static_cast<uint32_t>(BlendNone));
    EXPECT_EQ(primitives[1].surface, b->GetSurface());
    EXPECT_EQ(primitives[1].blend, static_cast<uint32_t>(BlendNormal));
    for (const CRenderSnapshot::Primitive& primitive : primitives)
    {
        EXPECT_EQ(primitive.type, 4u);
        EXPECT_EQ(primitive.vertices.size(), 6u);
    }
    // Vertices are recorded with the half pixel already taken off: (3, 10) becomes (2.5, 9.5), and
    // the right edge is 3 + 8 - 0.5 = 10.5.
    EXPECT_EQ(primitives[1].vertices[0].x, 2.5f);
    EXPECT_EQ(primitives[1].vertices[0].y, 9.5f);
    EXPECT_EQ(primitives[1].vertices[5].x, 10.5f);
}
