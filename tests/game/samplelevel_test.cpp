// The sample's hidden-object level played headless in this process: "main"
// starts it through StartGame and qe.StartLevel in the level's window, the
// player clicks the objects where they are drawn, sees them leave the scene
// for the inventory and struck off the list, reads their hints, opens the
// chest by its lock, and the level ends when the last one is found.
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

using bwtest::kBall;
using bwtest::kBlueGem;
using bwtest::kChest;
using bwtest::kDonut;
using bwtest::kLockDials;
using bwtest::kNothing;
using bwtest::kPinkGem;
using bwtest::kToGarden;
using bwtest::kYellowGem;
using bwtest::Spot;
Spot Cell(int index)
{
    return bwtest::InventoryCell(index);
}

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
    // Pixels of the strike-through line's colour in the row.
    unsigned Striking(const Frame& frame, int x, int y, int width) const
    {
        unsigned count = 0;
        for (int j = y - 2; j <= y + 2; ++j)
            for (int i = x; i < x + width; ++i)
                count += At(frame, i, j) == 0xE0542Cu;
        return count;
    }
    // Opaque white pixels in the rectangle.
    unsigned White(const Frame& frame, int x, int y, int width, int height) const
    {
        unsigned count = 0;
        for (int j = y; j < y + height; ++j)
            for (int i = x; i < x + width; ++i)
                count += At(frame, i, j) == 0xFFFFFFu;
        return count;
    }
    static bool Holds(const char* state, const std::string& condition)
    {
        return bwtest::SamplePlay::Holds(state, condition);
    }
    static bool TopWindowIs(const char* id)
    {
        return Holds("main",
                     std::string("bw.core.g_Application.GetTopWindow().GetId().c_str() == '") + id + "'");
    }
    // The level in its window, as "play" on the menu starts it.
    void StartLevel()
    {
        ASSERT_TRUE(Holds("main", "StartGame(OpenLevelWindow()) == 1"));
        NextFrame();
    }
    // A click, then the frame of the next update.
    void Press(const Spot& spot)
    {
        m_Play.Click(spot);
        NextFrame();
    }
    // A window's opening or closing effect runs its time.
    void Settle() { m_Play.FrameAt(m_Play.time + 300); }
    void OpenLock()
    {
        Press(kChest);
        Settle();
        ASSERT_TRUE(TopWindowIs("chest_lock"));
    }
    void SolveLock()
    {
        for (const Spot& dial : bwtest::kLockDials)
        {
            Press(dial);
            Settle();
        }
    }
    void ExpectNothingReported()
    {
        EXPECT_EQ(Log().find("[lua][3]"), std::string::npos) << Log();
        for (const auto& box : m_Boxes.Boxes())
            ADD_FAILURE() << box.caption << ": " << box.text;
    }

    // The list's first line (the donut's) and the height of a line.
    static const int kListLeft = 20, kListTop = 692, kListRow = 24;

    bw::diag::message::CMessageBoxRecorder m_Boxes;
};

} // namespace

TEST_F(SampleLevelTest, ThePlayerFindsEveryObjectAndTheLevelEnds)
{
    StartLevel();
    // The level's state has the quest's and the mini-games' APIs; "main" has
    // no mini-games.
    EXPECT_TRUE(Holds("qe_level", "qe.CSceneWidget and bminigames and bminigames.CMiniGameWidget"));
    EXPECT_TRUE(Holds("main", "bminigames == nil"));
    EXPECT_TRUE(Holds("qe_level", "quest.scene_id == 'hall' and quest.to_find == 6"));

    const Frame hall = NextFrame();
    ASSERT_EQ(m_Play.Width(), 1024u);
    ASSERT_EQ(m_Play.Height(), 768u);
    // The doorway to the garden is clickable but not outlined: its yellow
    // edges and white corner marks are the editor's.
    EXPECT_NE(At(hall, 926, 226), 0xFFFFFFu);
    EXPECT_NE(At(hall, 965, 226), 0xFFFF00u);

    // The donut leaves the hall for the first cell; nothing else changes.
    Press(kDonut);
    const Frame donutFound = NextFrame();
    EXPECT_TRUE(
        Holds("qe_level", "quest.box.EnumObjects() == 1 and quest.box.FindObjectInBox('hall/donut')"));
    EXPECT_GT(Differing(hall, donutFound, kDonut.x, kDonut.y, 6), 0u);
    EXPECT_GT(Differing(hall, donutFound, Cell(0).x, Cell(0).y, 24), 0u);
    EXPECT_EQ(Differing(hall, donutFound, Cell(1).x, Cell(1).y, 24), 0u);
    EXPECT_EQ(Differing(hall, donutFound, kBlueGem.x, kBlueGem.y, 8), 0u);

    // A click on nothing is a miss; the chest opens its lock and stays shut.
    for (Spot spot : {kBlueGem, kPinkGem, kNothing})
        Press(spot);
    OpenLock();
    EXPECT_TRUE(Holds("qe_level", "quest.misses == 1 and quest.box.EnumObjects() == 3"));
    EXPECT_TRUE(Holds("qe_level", "quest.chest.IsCurrent('closed')"));
    SolveLock();
    EXPECT_TRUE(TopWindowIs("level")) << "the lock's window is gone";
    EXPECT_TRUE(Holds("qe_level", "quest.chest.IsCurrent('open') and quest.misses == 1"));
    Press(kChest);
    const Frame hallEmptied = NextFrame();
    EXPECT_TRUE(
        Holds("qe_level", "quest.box.EnumObjects() == 4 and quest.box.FindObjectInBox('hall/chest')"));
    for (int cell = 0; cell < 4; ++cell)
        EXPECT_GT(Differing(hall, hallEmptied, Cell(cell).x, Cell(cell).y, 24), 0u) << cell;
    EXPECT_EQ(Differing(hall, hallEmptied, Cell(4).x, Cell(4).y, 24), 0u);

    // Through the doorway to the garden and its two finds: the level ends.
    Press(kToGarden);
    EXPECT_TRUE(Holds("qe_level", "quest.scene_id == 'garden'"));
    EXPECT_TRUE(Holds("main", "level_result == nil"));
    Press(kYellowGem);
    Press(kBall);
    const Frame ended = NextFrame();

    EXPECT_TRUE(Holds("qe_level", "quest.done and quest.box.EnumObjects() == 6"));
    EXPECT_TRUE(Holds("main", "level_result.found == 6 and level_result.misses == 1"));
    // The scene stays, dimmed, under the window that says the level is done;
    // the six finds stay in their cells.
    EXPECT_TRUE(TopWindowIs("level_done"));
    EXPECT_GT(Lit(ended, kNothing.x, kNothing.y, 8), 0u);
    for (int cell = 0; cell < 6; ++cell)
        EXPECT_GT(Differing(hall, ended, Cell(cell).x, Cell(cell).y, 24), 0u) << cell;
    ExpectNothingReported();
}

// The list names what to find by its hints, in the bar's left panel; a find
// strikes its line through, and the bar's right panel counts the finds.
// The player leaves the game's window and comes back in the level: the
// level's script hears it, and nothing is reported missing.
TEST_F(SampleLevelTest, LeavingTheWindowInTheLevelIsNoError)
{
    StartLevel();
    m_Play.Activate(false);
    m_Play.Activate(true);
    EXPECT_EQ(Log().find("[lua][3]"), std::string::npos) << Log();
}

TEST_F(SampleLevelTest, TheListStrikesOffEachFindAndTheBarCountsThem)
{
    StartLevel();
    const Frame before = NextFrame();
    EXPECT_TRUE(Holds("qe_level", "quest.Child(quest.window, 'progress', 'bw.gui.CLabelWidget').GetText()"
                                  ".c_str() == '0 of 6 found'"));
    const int donutLine = kListTop + kListRow / 2;
    EXPECT_EQ(Striking(before, kListLeft, donutLine, 60), 0u);
    Press(kDonut);
    const Frame after = NextFrame();
    EXPECT_GT(Striking(after, kListLeft, donutLine, 60), 40u) << "the donut's line is struck through";
    EXPECT_EQ(Striking(after, kListLeft, donutLine + kListRow, 60), 0u) << "the blue gem's is not";
    EXPECT_TRUE(Holds("qe_level", "quest.Child(quest.window, 'progress', 'bw.gui.CLabelWidget').GetText()"
                                  ".c_str() == '1 of 6 found'"));
    EXPECT_GT(Differing(before, after, 776 + 4, 712 + 11, 4), 0u) << "the count changed";
    ExpectNothingReported();
}

// The bar and what lies on it take the clicks that fall there: no misses in
// the scene beneath.
TEST_F(SampleLevelTest, ClicksOnTheBarAreNoMisses)
{
    StartLevel();
    NextFrame();
    for (Spot spot : {Spot{40, 705}, Spot{600, 684}, Spot{800, 750}, Cell(2)})
        Press(spot);
    EXPECT_TRUE(Holds("qe_level", "quest.misses == 0"));
    Press(kNothing);
    EXPECT_TRUE(Holds("qe_level", "quest.misses == 1"));
    ExpectNothingReported();
}

// Over an object the pointer is a hand, on every move, and the object's hint
// stands beside the mouse; over nothing there is neither.
TEST_F(SampleLevelTest, TheHintAndTheHandFollowTheMouseOverObjects)
{
    StartLevel();
    NextFrame();
    const std::string hand = "bw.gui.g_Cursor.Instance().GetCursor() == bw.gui.CCursor.CursorHand";
    m_Play.Move(kBlueGem);
    const Frame over = NextFrame();
    EXPECT_TRUE(Holds("main", hand));
    // The hint "A blue gem" in white, from 10 right of and 10 below the mouse.
    EXPECT_GT(White(over, kBlueGem.x + 10, kBlueGem.y + 10, 90, 20), 20u);
    m_Play.Move({kBlueGem.x + 2, kBlueGem.y + 1});
    const Frame still = NextFrame();
    EXPECT_TRUE(Holds("main", hand)) << "a second move over the same object keeps the hand";
    EXPECT_GT(White(still, kBlueGem.x + 12, kBlueGem.y + 11, 90, 20), 20u);

    m_Play.Move(kNothing);
    const Frame away = NextFrame();
    EXPECT_TRUE(Holds("main", "not (" + hand + ")"));
    EXPECT_EQ(White(away, kBlueGem.x + 10, kBlueGem.y + 10, 90, 20), 0u);
    EXPECT_EQ(White(away, kNothing.x + 10, kNothing.y + 10, 90, 20), 0u);
    ExpectNothingReported();
}

// The hover follows the scene: the garden's first frame shows no hint of the
// hall's doorway the pointer was over, and a move in the garden changes
// nothing there.
TEST_F(SampleLevelTest, TheGardensFirstFrameShowsNoHintOfTheDoorway)
{
    StartLevel();
    NextFrame();
    // "To the garden" ends at the frame's right edge, 10 below the mouse.
    const int hintLeft = 1024 - 160, hintTop = kToGarden.y + 10;
    m_Play.Move(kToGarden);
    const Frame hall = NextFrame();
    ASSERT_GT(White(hall, hintLeft, hintTop, 160, 20), 20u) << "the doorway's hint in the hall";

    m_Play.Click(kToGarden);
    const Frame garden = NextFrame();
    ASSERT_TRUE(Holds("qe_level", "quest.scene_id == 'garden'"));
    EXPECT_EQ(White(garden, hintLeft, hintTop, 160, 20), 0u);
    EXPECT_TRUE(Holds("qe_level", "quest.level.GetFocusedObject() == nil"));
    EXPECT_TRUE(Holds("qe_level", "qe.g_Cursor.Instance().GetHintText().length() == 0"));
    m_Play.Move({kToGarden.x + 1, kToGarden.y + 1});
    const Frame moved = NextFrame();
    EXPECT_EQ(Differing(garden, moved, kToGarden.x, kToGarden.y + 20, 40), 0u);
    ExpectNothingReported();
}

// A click on a cover (a part of the scene lying over an object) finds the
// object where it lies behind, and is a miss elsewhere.
TEST_F(SampleLevelTest, ACoverTakesNoClicks)
{
    StartLevel();
    NextFrame();
    Press({203, 500}); // the table's leg above the donut
    EXPECT_TRUE(Holds("qe_level", "quest.misses == 1 and quest.found_count == 0"));
    Press({200, 588}); // the leg over the donut's ring
    EXPECT_TRUE(Holds("qe_level", "quest.misses == 1 and quest.box.FindObjectInBox('hall/donut')"));
    ExpectNothingReported();
}

// The chest's lock: each dial turns through the gems at a click; "leave"
// goes with the chest shut and the dials as they were; after six turns in
// vain the tutorial line shows; the dials at their marks open the chest.
TEST_F(SampleLevelTest, TheChestOpensOnlyByItsLock)
{
    StartLevel();
    NextFrame();
    OpenLock();
    const Frame shut = NextFrame();
    EXPECT_TRUE(Holds("qe_level", "bminigames.g_MainLua and chest_lock.dials[1] == 4"));
    Press(kLockDials[0]);
    Settle();
    const Frame turned = NextFrame();
    EXPECT_GT(Differing(shut, turned, kLockDials[0].x, kLockDials[0].y, 16), 0u);
    EXPECT_EQ(Differing(shut, turned, kLockDials[1].x, kLockDials[1].y, 16), 0u);
    EXPECT_TRUE(Holds("qe_level", "chest_lock.dials[1] == 1"));

    Press(bwtest::kLockLeave);
    Settle();
    EXPECT_TRUE(TopWindowIs("level"));
    EXPECT_TRUE(Holds("qe_level", "quest.chest.IsCurrent('closed') and quest.misses == 0"));

    OpenLock();
    EXPECT_TRUE(Holds("qe_level", "chest_lock.dials[1] == 1")) << "the dials as they were left";
    const std::string tutorialHidden =
        "math.floor(quest.Child(chest_lock.window, 'tutorial_widget', "
        "'bw.gui.CLabelWidget').GetFlags() / bw.gui.CBaseWidget.FlagHidden) % 2 == 1";
    EXPECT_TRUE(Holds("qe_level", tutorialHidden));
    // Eight turns bring the first dial round to its mark twice; the sixth
    // shows the tutorial line.
    for (int turn = 0; turn < 8; ++turn)
        Press(kLockDials[0]);
    EXPECT_TRUE(Holds("qe_level", "not (" + tutorialHidden + ")"));
    EXPECT_TRUE(TopWindowIs("chest_lock"));
    for (int dial : {1, 2})
    {
        Press(kLockDials[dial]);
        Settle();
    }
    EXPECT_TRUE(TopWindowIs("level"));
    EXPECT_TRUE(Holds("qe_level", "quest.chest.IsCurrent('open') and quest.misses == 0"));
    ExpectNothingReported();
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
