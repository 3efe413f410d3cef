/*
 * Checks what the cursor shows for the object it carries, which hint text it holds, and where both
 * land on screen. The first tests need no renderer and read the state back through getters. The
 * drawing tests register a fake mouse pointer, move it by hand, draw one frame and count pixels of
 * an exact colour in a rectangle. That registration is global, so the drawing fixture sets it up
 * before a test and takes it back afterwards.
 */
#include "quest/cursor.h"

#include <gtest/gtest.h>

#include "graphics/font.h"
#include "graphics/fontmanager.h"
#include "quest/scenegroup.h"
#include "tests/graphics/rendertestsupport.h"
#include "tests/quest/questtest.h"

using namespace qe;
using bw::misc::Vector;
using questtest::MakeImage;

namespace
{
// A test writes m_Pos to place the mouse, and reads it back to see what ChangeCursorPos stored.
// The renderer is not owned.
class FakePointer : public IMousePointer
{
public:
    explicit FakePointer(CRenderer* renderer) : m_Renderer(renderer) {}
    Vector<int> GetClientPos() override { return m_Pos; }
    void SetClientPos(const Vector<int>& pos) override { m_Pos = pos; }
    CRenderer* GetRenderer() override { return m_Renderer; }

    Vector<int> m_Pos;
    CRenderer* m_Renderer;
};

// The states stand in the order of the list, so that a test can name one by its index.
boost::intrusive_ptr<CSceneGroup> Item(std::initializer_list<const char*> states)
{
    boost::intrusive_ptr<CSceneGroup> group(new CSceneGroup());
    const CBaseSceneObject* previous = nullptr;
    for (const char* id : states)
    {
        SceneObjectPtrT state = MakeImage(id, "red", FloatVector(), FloatVector(16, 16));
        state->SetParentGroup(group.get());
        group->InsertChild(state, previous);
        previous = state.get();
    }
    return group;
}

class CursorTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Cursor = new CCursor(); }
    boost::intrusive_ptr<CCursor> m_Cursor;
};
} // namespace

// The state "__cur" wins wherever it stands, then "__inv", then the first state that is not
// hidden: with "a" hidden, "a" and "b" give "b".
TEST_F(CursorTest, AGroupIsShownByItsCursorState)
{
    const struct
    {
        std::initializer_list<const char*> states;
        int hidden; // index of a hidden state, or -1
        const char* shown;
    } cases[] = {
        {{"a", "__inv", "__cur"}, -1, "__cur"},
        {{"__cur", "a", "__inv"}, -1, "__cur"},
        {{"a", "__inv"}, -1, "__inv"},
        {{"a", "b"}, 0, "b"},
        {{"a", "b"}, -1, "a"},
    };
    for (const auto& c : cases)
    {
        auto group = Item(c.states);
        for (size_t i = 0; i < group->GetChilds().size(); ++i)
            if (int(i) == c.hidden)
                group->GetChilds()[i]->RaiseObjectFlag(CBaseSceneObject::ObjectFlagHidden);
        m_Cursor->SetCursorObject(group.get());
        EXPECT_EQ(m_Cursor->GetCursorObject(), group.get());
        ASSERT_NE(m_Cursor->GetShownObject(), nullptr);
        EXPECT_EQ(m_Cursor->GetShownObject()->GetId().CompareChars(c.shown), 0) << c.shown;
    }
    // Both hidden: the first state.
    auto group = Item({"a", "b"});
    for (const SceneObjectPtrT& state : group->GetChilds())
        state->RaiseObjectFlag(CBaseSceneObject::ObjectFlagHidden);
    m_Cursor->SetCursorObject(group.get());
    EXPECT_EQ(m_Cursor->GetShownObject()->GetId().CompareChars("a"), 0);
    // A group without states keeps what was shown.
    boost::intrusive_ptr<CSceneGroup> empty(new CSceneGroup());
    // The shown object is still "a" from the group above, so this check relies on that step.
    m_Cursor->SetCursorObject(empty.get());
    EXPECT_EQ(m_Cursor->GetShownObject()->GetId().CompareChars("a"), 0);
    auto plain = MakeImage("plain", "red", FloatVector(), FloatVector(16, 16));
    m_Cursor->SetCursorObject(plain.get());
    EXPECT_EQ(m_Cursor->GetShownObject(), plain.get());
}

// With the object hint switched on, picking up an object fixes the text set before it: "door"
// stays although "window" is set later. The order of these calls is what is tested.
TEST_F(CursorTest, TheCarriedObjectsHintWinsUntilTheCursorIsCleared)
{
    m_Cursor->SetHintText(L"door");
    EXPECT_EQ(m_Cursor->GetHintText(), L"door");
    m_Cursor->ShowCursorObjectHint(true);
    auto key = MakeImage("key", "red", FloatVector(), FloatVector(16, 16));
    m_Cursor->SetCursorObject(key.get());
    m_Cursor->SetHintText(L"window");
    EXPECT_EQ(m_Cursor->GetHintText(), L"door");
    m_Cursor->SetShowHints(false);
    m_Cursor->SetDisableHints(true);
    // Even with false, the object hint switch makes this drop the text and reset both hint
    // switches, which were set to the opposite values just before.
    m_Cursor->ClearCursor(false);
    EXPECT_EQ(m_Cursor->GetCursorObject(), nullptr);
    EXPECT_EQ(m_Cursor->GetHintText(), L"");
    EXPECT_TRUE(m_Cursor->GetShowHints());
    EXPECT_FALSE(m_Cursor->GetDisableHints());
    // Without the switch, clearing keeps the hint and both hint switches.
    m_Cursor->ShowCursorObjectHint(false);
    m_Cursor->SetHintText(L"chest");
    m_Cursor->SetShowHints(false);
    m_Cursor->ClearCursor(false);
    EXPECT_EQ(m_Cursor->GetHintText(), L"chest");
    EXPECT_FALSE(m_Cursor->GetShowHints());
    m_Cursor->ClearCursor(true);
    EXPECT_EQ(m_Cursor->GetHintText(), L"");
    EXPECT_EQ(m_Cursor->GetCursorObjectScale(), FloatVector(1, 1));
}

// The local pointer ends with the inner block, so the cursor must hold a reference of its own.
TEST_F(CursorTest, TheCarriedObjectOutlivesItsScene)
{
    {
        auto key = MakeImage("key", "red", FloatVector(), FloatVector(16, 16));
        m_Cursor->SetCursorObject(key.get());
    }
    ASSERT_NE(m_Cursor->GetCursorObject(), nullptr);
    EXPECT_EQ(m_Cursor->GetCursorObject()->GetId().CompareChars("key"), 0);
    // Null clears the shown object too, unlike an empty group, which leaves it in place.
    m_Cursor->SetCursorObject(nullptr);
    EXPECT_EQ(m_Cursor->GetCursorObject(), nullptr);
    EXPECT_EQ(m_Cursor->GetShownObject(), nullptr);
}

class CursorDrawTest : public bwtest::RendererTest
{
protected:
    void SetUp() override
    {
        Open(256, 128, 256, 128);
        m_Pointer.reset(new FakePointer(m_Renderer.get()));
        MousePointer::Set(m_Pointer.get());
        m_Cursor = new CCursor();
        m_Cursor->SetWorkAreaSize(FloatVector(256, 128));
    }
    // The pointer is unregistered before the fixture's members go, or the global registration
    // would be left pointing at a destroyed object.
    void TearDown() override
    {
        MousePointer::Set(nullptr);
        RendererTest::TearDown();
    }
    bwtest::Frame Draw()
    {
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(m_Renderer->BeginScene());
        m_Cursor->Draw(m_Renderer.get());
        return Present();
    }

    std::unique_ptr<FakePointer> m_Pointer;
    boost::intrusive_ptr<CCursor> m_Cursor;
};

// The scene position (500, 500) plays no part: the picture is centred on the mouse plus the
// offset, and keeps its proportions. 200 x 40 becomes 100 x 20, from x 60 to 160 and y 50 to 70.
TEST_F(CursorDrawTest, TheObjectFitsASquareOfTheObjectWidth)
{
    auto wide = MakeImage("wide", "red", FloatVector(500, 500), FloatVector(200, 40));
    wide->SetColor(Color(0, 0, 0, 0)); // the cursor draws without the object's colour
    m_Cursor->SetCursorObject(wide.get());
    m_Pointer->m_Pos = Vector<int>(100, 60);
    m_Cursor->SetObjectOffset(FloatVector(10, 0));
    bwtest::Frame frame = Draw();
    // Half size: 100 x 20 around (110, 60).
    EXPECT_EQ(frame.Count(questtest::Red, 60, 50, 100, 20), 2000u);
    EXPECT_EQ(frame.Count(questtest::Red, 0, 0, 256, 128), 2000u);
    // Outside the drawing area the mouse stands on its edge.
    m_Pointer->m_Pos = Vector<int>(-500, 60);
    m_Cursor->SetObjectOffset(FloatVector(0, 0));
    frame = Draw();
    // The mouse counts as x = 0, so the picture spans -50 to 50 and its right half is seen: 50 x
    // 20 = 1000.
    EXPECT_EQ(frame.Count(questtest::Red, 0, 50, 50, 20), 1000u);
    EXPECT_EQ(frame.Count(questtest::Red, 0, 0, 256, 128), 1000u);
}

TEST_F(CursorDrawTest, AnObjectWithoutExtentIsNotDrawn)
{
    // One zero side is enough to draw nothing, even with a height of 50.
    auto flat = MakeImage("flat", "red", FloatVector(), FloatVector(0, 50));
    m_Cursor->SetCursorObject(flat.get());
    m_Pointer->m_Pos = Vector<int>(100, 60);
    const bwtest::Frame frame = Draw();
    EXPECT_EQ(frame.Count(questtest::Black, 0, 0, 256, 128), 256u * 128u);
}

TEST_F(CursorDrawTest, TheHintStaysInsideTheWorkArea)
{
    m_Cursor->SetHintFont(ObjectId("main"));
    m_Cursor->SetHintText(L"abcd");
    const bw::graphics::CFont* font = bw::core::CFontManager::Instance()->GetItem("main");
    ASSERT_NE(font, nullptr);
    const int width = font->GetStringWidth(L"abcd");
    // The text has to be wider than the 26 pixels between x = 230 and the right edge, or it would
    // not need to move there.
    ASSERT_GT(width, 40);
    const uint32_t white = 0xFFFFFFFFu;
    m_Pointer->m_Pos = Vector<int>(20, 30);
    bwtest::Frame frame = Draw();
    EXPECT_EQ(frame.Count(white, 0, 0, 30, 128), 0u);
    // Glyphs do not fill their box, hence a count above zero and not an exact one.
    EXPECT_GT(frame.Count(white, 30, 40, width, 24), 0u);
    // Near the right edge the hint moves left to end at the edge.
    m_Pointer->m_Pos = Vector<int>(230, 30);
    frame = Draw();
    const int left = 256 - width;
    EXPECT_EQ(frame.Count(white, 0, 0, left, 128), 0u);
    EXPECT_GT(frame.Count(white, left, 40, 16, 24), 0u);
    // Hints off, disabled, or without a font: nothing.
    m_Cursor->SetDisableHints(true);
    EXPECT_EQ(Draw().Count(white, 0, 0, 256, 128), 0u);
    // Hints are allowed again first, so that the font alone accounts for the next empty frame.
    m_Cursor->SetDisableHints(false);
    m_Cursor->SetHintFont(ObjectId("nofont"));
    EXPECT_EQ(Draw().Count(white, 0, 0, 256, 128), 0u);
}

TEST_F(CursorDrawTest, ChangeCursorPosMapsGameToWindowPixels)
{
    // Half the window's 256 x 128, so positions double: (64, 32) becomes (128, 64).
    m_Renderer->SetSourceResolution(128, 64);
    ChangeCursorPos(64, 32);
    EXPECT_EQ(m_Pointer->m_Pos, Vector<int>(128, 64));
    ChangeCursorPos(0, 0);
    EXPECT_EQ(m_Pointer->m_Pos, Vector<int>(0, 0));
    MousePointer::Set(nullptr);
    // Without a registered pointer nothing is stored; otherwise this would give (20, 20).
    ChangeCursorPos(10, 10);
    EXPECT_EQ(m_Pointer->m_Pos, Vector<int>(0, 0));
}
