// The sample's hidden-object level played headless in this process: "main"
// starts it through StartGame and qe.StartLevel, the player clicks the
// objects where they are drawn, sees them leave the scene for the inventory
// strip, and the level ends when the last one is found.
#include "core/messagebox.h"
#include "game/app.h"
#include "graphics/renderer.h"
#include "script/lua.h"
#include "tests/game/gameinprocess.h"
#include "tests/game/samplespots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
typedef std::vector<uint32_t> Frame;

class SampleLevelTest : public bwtest::GameInProcessTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GameInProcessTest::SetUp());
        ASSERT_TRUE(m_Play.StartApp());
    }

    // One tick and frame, 16 ms on; the frame is read back.
    Frame NextFrame()
    {
        m_Play.FrameAt(m_Play.time + 16);
        return m_Play.Pixels();
    }
    uint32_t At(const Frame& frame, int x, int y) const
    {
        return frame.empty() ? 0 : frame[size_t(y) * m_Play.Width() + size_t(x)] & 0xFFFFFF;
    }
    // Pixels that differ between the frames in the square of side 2r around (x, y).
    unsigned Differing(const Frame& a, const Frame& b, int x, int y, int r) const
    {
        unsigned count = 0;
        for (int j = y - r; j < y + r; ++j)
            for (int i = x - r; i < x + r; ++i)
                count += At(a, i, j) != At(b, i, j);
        return count;
    }
    unsigned Lit(const Frame& frame, int x, int y, int r) const
    {
        unsigned count = 0;
        for (int j = y - r; j < y + r; ++j)
            for (int i = x - r; i < x + r; ++i)
                count += At(frame, i, j) != 0;
        return count;
    }
    void Click(int x, int y) { m_Play.Click({x, y}); }
    static bool Holds(const char* state, const std::string& condition)
    {
        return bwtest::SamplePlay::Holds(state, condition);
    }

    bw::diag::message::CMessageBoxRecorder m_Boxes;
};

using bwtest::kBall;
using bwtest::kBlueGem;
using bwtest::kChest;
using bwtest::kDonut;
using bwtest::kNothing;
using bwtest::kPinkGem;
using bwtest::kToGarden;
using bwtest::kYellowGem;
using bwtest::Spot;
Spot Cell(int index)
{
    return bwtest::InventoryCell(index);
}
} // namespace

TEST_F(SampleLevelTest, ThePlayerFindsEveryObjectAndTheLevelEnds)
{
    ASSERT_TRUE(Holds("main", "StartGame() == 1"));
    // The level's state has the quest's and the mini-games' APIs; "main" has
    // no mini-games.
    EXPECT_TRUE(Holds("qe_level", "qe.CSceneWidget and bminigames and bminigames.CMiniGameWidget"));
    EXPECT_TRUE(Holds("main", "bminigames == nil"));
    EXPECT_TRUE(Holds("qe_level", "quest.scene_id == 'hall' and quest.to_find == 6"));

    const Frame hall = NextFrame();
    ASSERT_EQ(m_Play.Width(), 1024u);
    ASSERT_EQ(m_Play.Height(), 768u);
    for (Spot spot : {kDonut, kBlueGem, kPinkGem, kChest})
        EXPECT_GT(Lit(hall, spot.x, spot.y, 8), 0u) << spot.x << "," << spot.y;
    // The doorway to the garden is clickable but not outlined: its yellow
    // edges and white corner marks are the editor's.
    EXPECT_NE(At(hall, 930, 300), 0xFFFFFFu);
    EXPECT_NE(At(hall, 970, 300), 0xFFFF00u);

    // The donut leaves the hall for the first cell; nothing else changes.
    Click(kDonut.x, kDonut.y);
    const Frame donutFound = NextFrame();
    EXPECT_TRUE(
        Holds("qe_level", "quest.box.EnumObjects() == 1 and quest.box.FindObjectInBox('hall/donut')"));
    EXPECT_GT(Differing(hall, donutFound, kDonut.x, kDonut.y, 8), 0u);
    EXPECT_GT(Differing(hall, donutFound, Cell(0).x, Cell(0).y, 24), 0u);
    EXPECT_EQ(Differing(hall, donutFound, Cell(1).x, Cell(1).y, 24), 0u);
    EXPECT_EQ(Differing(hall, donutFound, kBlueGem.x, kBlueGem.y, 8), 0u);

    // A click on nothing is a miss; the chest opens at the first click and is
    // taken at the second.
    for (Spot spot : {kBlueGem, kPinkGem, kNothing, kChest})
    {
        Click(spot.x, spot.y);
        NextFrame();
    }
    EXPECT_TRUE(Holds("qe_level", "quest.misses == 1 and quest.box.EnumObjects() == 3"));
    EXPECT_TRUE(Holds("qe_level",
                      "__cast(quest.level.GetSceneById('hall').FindObjectById('chest', false, false), "
                      "'qe.CSceneGroup').IsCurrent('open')"));
    Click(kChest.x, kChest.y);
    const Frame hallEmptied = NextFrame();
    EXPECT_TRUE(
        Holds("qe_level", "quest.box.EnumObjects() == 4 and quest.box.FindObjectInBox('hall/chest')"));
    for (int cell = 0; cell < 4; ++cell)
        EXPECT_GT(Differing(hall, hallEmptied, Cell(cell).x, Cell(cell).y, 24), 0u) << cell;
    EXPECT_EQ(Differing(hall, hallEmptied, Cell(4).x, Cell(4).y, 24), 0u);

    // Through the doorway to the garden and its two finds: the level ends.
    Click(kToGarden.x, kToGarden.y);
    NextFrame();
    EXPECT_TRUE(Holds("qe_level", "quest.scene_id == 'garden'"));
    EXPECT_TRUE(Holds("main", "level_result == nil"));
    Click(kYellowGem.x, kYellowGem.y);
    NextFrame();
    Click(kBall.x, kBall.y);
    const Frame ended = NextFrame();

    EXPECT_TRUE(Holds("qe_level", "quest.done and quest.box.EnumObjects() == 6"));
    EXPECT_TRUE(Holds("main", "level_result.found == 6 and level_result.misses == 1"));
    // The scene is gone; the six finds stay in their cells.
    EXPECT_EQ(Lit(ended, kNothing.x, kNothing.y, 8), 0u);
    EXPECT_EQ(Lit(ended, kBall.x, kBall.y, 8), 0u);
    for (int cell = 0; cell < 6; ++cell)
        EXPECT_GT(Lit(ended, Cell(cell).x, Cell(cell).y, 24), 0u) << cell;
    // Nothing on the way was reported.
    for (const auto& box : m_Boxes.Boxes())
        ADD_FAILURE() << box.caption << ": " << box.text;
}

TEST_F(SampleLevelTest, AScriptDrawsThroughTheShaderPassOfTheApplicationsRenderer)
{
    std::filesystem::create_directories(m_Folder.Game("shaders"));
    bwtest::WriteFile(m_Folder.Game("shaders/grey.hlsl"),
                      "sampler2D image;\n"
                      "float amount;\n"
                      "float4 ps_main(float2 uv : TEXCOORD0) : COLOR\n"
                      "{\n"
                      "    float4 c = tex2D(image, uv);\n"
                      "    float grey = dot(c.rgb, float3(0.299, 0.587, 0.114));\n"
                      "    return float4(lerp(c.rgb, grey, amount), c.a);\n"
                      "}\n");
    bw::lua::CLua* main = bw::lua::CLua::GetLua("main");
    ASSERT_TRUE(
        main->Run("pass = qe.CShaderDraw()\n"
                  "pass.Init()\n"
                  "assert(pass.IsShadersEnabled() and pass.LoadShader('shaders/grey.hlsl'))\n"
                  "gem = qe.CImageObject(); gem.SetTextureId('gem_green')\n"
                  "gem.SetPos(bw.misc.FloatVector(100, 100)); gem.SetSize(bw.misc.FloatVector(64, 64))\n"
                  "renderer = bw.core.g_Application.GetRenderer()"));
    // The gem as drawn through the pass, at an amount of grey.
    auto frameAt = [&](const char* amount)
    {
        bw::graphics::CRenderer* renderer = m_Play.App().GetRenderer();
        EXPECT_TRUE(renderer->BeginScene());
        EXPECT_TRUE(
            main->Run(std::string("pass.SetShaderValue('amount', ") + amount +
                      ")\n"
                      "pass.StartSurface(renderer); gem.DrawGame(renderer); pass.FlushSurface(renderer)"));
        renderer->EndScene();
        EXPECT_TRUE(m_Play.ReadFrame());
        return At(m_Play.Pixels(), 100, 100);
    };
    const uint32_t coloured = frameAt("0"), grey = frameAt("1");
    const int r = (coloured >> 16) & 0xFF, g = (coloured >> 8) & 0xFF, b = coloured & 0xFF;
    ASSERT_GT(g, r + 40) << std::hex << coloured;
    const int expected = int(0.299 * r + 0.587 * g + 0.114 * b + 0.5);
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(int((grey >> shift) & 0xFF), expected, 2) << std::hex << grey;
    for (const auto& box : m_Boxes.Boxes())
        ADD_FAILURE() << box.caption << ": " << box.text;
}
