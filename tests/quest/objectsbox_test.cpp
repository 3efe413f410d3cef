/*
 * Tests an inventory box, which holds an ordered list of objects, and the widget that shows it as
 * a row of cells. An item pairs an object with the state it is shown by, and that state follows
 * changes in the object's group. The widget turns a mouse position into a cell index, keeps the
 * index, and finds the object in the box when asked. It reports to its parent window by named
 * actions. One table test also goes through the shared cursor instance and has to clear it again.
 */
#include "quest/objectsbox.h"

#include <gtest/gtest.h>

#include "gui/widgetfactory.h"
#include "quest/cursor.h"
#include "quest/scenegroup.h"
#include "tests/core/logcapture.h"
#include "tests/gui/guitestsupport.h"
#include "tests/quest/questtest.h"

using namespace qe;
using bw::gui::CWidget;
using bw::misc::Vector;

namespace
{
SceneObjectPtrT Picture(const char* id, const char* texture = "red", FloatVector pos = FloatVector(),
                        FloatVector size = FloatVector(6, 6))
{
    return questtest::MakeImage(id, texture, pos, size);
}

// A group of states named by ids; "-" before an id hides the state.
boost::intrusive_ptr<CSceneGroup> Group(const char* id, std::initializer_list<const char*> states)
{
    boost::intrusive_ptr<CSceneGroup> group(new CSceneGroup());
    group->SetId(ObjectId(id));
    for (const char* state : states)
    {
        const bool hidden = state[0] == '-';
        SceneObjectPtrT child = Picture(hidden ? state + 1 : state);
        if (hidden)
            child->RaiseObjectFlag(CBaseSceneObject::ObjectFlagHidden);
        child->SetParentGroup(group.get());
        // Appends the state: the last child is the one to insert behind, and an empty group has
        // none.
        group->InsertChild(child, group->GetChilds().empty() ? nullptr : group->GetChilds().back().get());
    }
    return group;
}

// Writes the box as "item:state" pairs from front to back, with "-" for an item without a state. A
// plain picture is its own state, so "b:b a:a" stands for two of them.
std::string Ids(const CObjectsBox& box)
{
    std::string ids;
    for (const BoxItem& item : box.GetObjects())
        ids += std::string(ids.empty() ? "" : " ") + item.Item->GetId().c_str() + ":" +
               (item.InventState ? item.InventState->GetId().c_str() : "-");
    return ids;
}

// Null becomes an empty string, so that a lookup that finds nothing can be compared too. Callers
// wrap one side in std::string, because EXPECT_EQ on two char pointers compares addresses and not
// text.
const char* IdOf(const CBaseSceneObject* object)
{
    return object ? object->GetId().c_str() : "";
}
} // namespace

TEST(ObjectsBox, InsertsBehindTheGivenItemOrAtTheFront)
{
    ObjectsBoxPtrT box(new CObjectsBox());
    SceneObjectPtrT a = Picture("a"), b = Picture("b"), c = Picture("c"), d = Picture("d"),
                    stranger = Picture("x");
    box->InsertObject(a, nullptr);
    box->InsertObject(b, nullptr);
    EXPECT_EQ(Ids(*box), "b:b a:a");
    box->InsertObject(c, a.get());
    EXPECT_EQ(Ids(*box), "b:b a:a c:c");
    // An object that is not in the box counts like null, so the new one goes to the front.
    box->InsertObject(d, stranger.get());
    EXPECT_EQ(Ids(*box), "d:d b:b a:a c:c");
    EXPECT_EQ(box->EnumObjects(), 4u);
    EXPECT_EQ(IdOf(box->GetObject(3)->Item.get()), std::string("c"));
    EXPECT_EQ(box->GetObject(4), nullptr);
    box->Clear();
    EXPECT_EQ(box->EnumObjects(), 0u);
    // Just the local pointer is left: the box has let go of both the item and its state, which are
    // the same object here.
    EXPECT_EQ(a->GetRefCount(), 1u);
}

// The inventory prefers "__inv" and falls back on "__cur"; the cursor prefers them the other way
// round. With neither, both take the first state that is not hidden, or the very first if none is
// visible: a hidden "x" before "y" gives "y", but hidden "x" and "y" give "x".
TEST(ObjectsBox, AGroupIsShownByItsMarkedOrFirstState)
{
    struct Row
    {
        std::initializer_list<const char*> states;
        const char* inventory;
        const char* cursor;
    };
    const Row rows[] = {
        {{"x", "__cur", "__inv"}, "__inv", "__cur"},
        {{"x", "__cur"}, "__cur", "__cur"},
        {{"-x", "y", "z"}, "y", "y"},
        {{"-x", "-y"}, "x", "x"},
        {{"__inv", "-__inv"}, "__inv", "__inv"}, // the last "__inv"
    };
    for (const Row& row : rows)
    {
        boost::intrusive_ptr<CSceneGroup> group = Group("g", row.states);
        CBaseSceneObject* state = FindObjectInventCondition(group.get());
        EXPECT_EQ(IdOf(state), std::string(row.inventory));
        CCursor::Instance()->SetCursorObject(group.get());
        EXPECT_EQ(IdOf(CCursor::Instance()->GetShownObject()), std::string(row.cursor));
    }
    // The shared instance outlives this test and would go on holding the last group.
    CCursor::Instance()->ClearCursor(false);
    EXPECT_EQ(FindObjectInventCondition(Group("empty", {}).get()), nullptr);
    SceneObjectPtrT plain = Picture("plain");
    EXPECT_EQ(FindObjectInventCondition(plain.get()), plain.get());
    // The last "__inv" of the duplicated pair is the hidden one.
    boost::intrusive_ptr<CSceneGroup> twice = Group("g", {"__inv", "-__inv"});
    // Both states have the same id, so pointers are compared. A marked state is taken even when it
    // is hidden.
    EXPECT_EQ(FindObjectInventCondition(twice.get()), twice->GetChilds()[1].get());
}

// Both key items refer to one group, so a step made through its full id shows in both. A step
// hides the old state and reveals the next one. At the last state, for a plain picture, or for an
// unknown state id, nothing changes.
TEST(ObjectsBox, StatesAdvanceWithoutWrappingAndFollowTheirId)
{
    ObjectsBoxPtrT box(new CObjectsBox());
    boost::intrusive_ptr<CSceneGroup> key = Group("key", {"rusty", "-clean", "-shiny"});
    SceneObjectPtrT coin = Picture("coin");
    box->InsertObject(key, nullptr);
    box->InsertObject(key, nullptr); // twice: two items
    box->InsertObject(coin, nullptr);
    EXPECT_EQ(Ids(*box), "coin:coin key:rusty key:rusty");
    // Kept as a copy, since later calls may reuse the buffer behind the full id.
    const std::string keyId = key->GetFullId();
    box->SetItemNextState(keyId);
    EXPECT_EQ(Ids(*box), "coin:coin key:clean key:clean");
    EXPECT_FALSE(key->GetChilds()[1]->ReadObjectFlag(CBaseSceneObject::ObjectFlagHidden));
    EXPECT_TRUE(key->GetChilds()[0]->ReadObjectFlag(CBaseSceneObject::ObjectFlagHidden));
    box->SetItemNextState(keyId);
    box->SetItemNextState(keyId); // already the last state
    EXPECT_EQ(Ids(*box), "coin:coin key:shiny key:shiny");
    box->SetItemNextState(coin->GetFullId()); // not a group
    EXPECT_EQ(Ids(*box), "coin:coin key:shiny key:shiny");

    box->SetItemStateById(keyId, ObjectId("rusty"));
    EXPECT_EQ(Ids(*box), "coin:coin key:rusty key:rusty");
    box->SetItemStateById(keyId, ObjectId("gold")); // no such state
    EXPECT_EQ(Ids(*box), "coin:coin key:rusty key:rusty");

    // The full id may be the very buffer that the box reads its items with.
    EXPECT_TRUE(box->FindObjectInBox(key->GetFullId()));
    // Takes out both items that hold the key, not just the first.
    box->RemoveObject(key->GetFullId());
    EXPECT_EQ(Ids(*box), "coin:coin");
    EXPECT_FALSE(box->FindObjectInBox(keyId));
    box->RemoveObject("nothing");
    EXPECT_EQ(box->EnumObjects(), 1u);
}

// ---- The widget

namespace
{
// The parent window of the widget under test. It records the actions sent to it in order, so a
// test can see how many came and which.
class ActionLog : public bw::gui::CBaseWindow
{
public:
    void OnChildAction(const char* action, bw::gui::CWidget*) override { actions.push_back(action); }
    std::vector<std::string> actions;
};

class BoxWidgetTest : public ::testing::Test
{
protected:
    // A 90 x 30 strip of the given cells, in a window, showing a box of n
    // items "i0".. "i<n-1>".
    void Make(const char* cells, int items)
    {
        // Null leaves the attribute out, while "" writes an empty one; the test of cell counts
        // needs the difference.
        const std::string xml = std::string("<w><objects_box_widget width='90' height='30'") +
                                (cells ? std::string(" visible_cells_count='") + cells + "'" : "") + "/></w>";
        m_Xml = bwtest::ParseXml(xml);
        m_Widget.reset(static_cast<CObjectsBoxWidget*>(
            bw::gui::CWidgetFactory::Instance()->CreateObject(bw::Identifier("objects_box_widget"))));
        ASSERT_NE(m_Widget, nullptr);
        m_Widget->Load(m_Xml->GetChild(bw::Identifier("w")).GetChild(bw::Identifier("objects_box_widget")),
                       bw::core::CSettingsGroup::GetEmptyGroup());
        m_Window = new ActionLog();
        m_Window->AddWidget(m_Widget);
        ObjectsBoxPtrT box(new CObjectsBox());
        // Inserting with null puts an item at the front, so counting down leaves "i0" first.
        for (int i = items - 1; i >= 0; --i)
            box->InsertObject(Picture(("i" + std::to_string(i)).c_str()), nullptr);
        // The widget has to take a reference, because the local pointer to the box ends with this
        // function.
        m_Widget->SetObjectsBox(box.get());
    }

    std::unique_ptr<bw::core::CSettings> m_Xml;
    boost::intrusive_ptr<CObjectsBoxWidget> m_Widget;
    boost::intrusive_ptr<ActionLog> m_Window;
};
} // namespace

TEST_F(BoxWidgetTest, CellsAreHitUpToBothEdges)
{
    Make("3", 5);
    ASSERT_EQ(m_Widget->GetCellWidth(), 30.0f);
    ASSERT_EQ(m_Widget->GetCellHeight(), 30.0f);
    struct Row
    {
        int x, y;
        bool handled;
        const char* selected;
    };
    // The index is x / 30, held to the last cell: 29 gives 0, 30 gives 1, and 90 would give 3 but
    // becomes 2. The bottom edge at y = 30 is still inside. The order of the rows matters, as the
    // last two expect the selection left by the row before.
    const Row rows[] = {
        {0, 0, true, "i0"},
        {29, 15, true, "i0"},
        {30, 15, true, "i1"},
        {89, 30, true, "i2"},
        {90, 15, true, "i2"}, // the right edge is the last cell, not a fourth undrawn
                              // one
        {91, 15, false, "i2"},
        {45, 31, false, "i2"}, // beyond: nothing changes
    };
    for (const Row& row : rows)
    {
        m_Window->actions.clear();
        EXPECT_EQ(m_Widget->OnMouseDown(Vector<int>(row.x, row.y), CWidget::LeftButton, 0, false),
                  row.handled)
            << row.x << "," << row.y;
        EXPECT_EQ(IdOf(m_Widget->GetSelectedObject()), std::string(row.selected)) << row.x << "," << row.y;
        EXPECT_EQ(m_Window->actions.size(), row.handled ? 1u : 0u);
    }
    // 40 / 30 is cell 1. Moving sets the hovered index, which is separate from the selected one.
    EXPECT_TRUE(m_Widget->OnMouseMove(Vector<int>(40, 3), 0, false));
    EXPECT_EQ(IdOf(m_Widget->GetOverObject()), std::string("i1"));
    EXPECT_EQ(m_Window->actions.back(), "mouse_over");
}

TEST_F(BoxWidgetTest, ACellPastTheLastItemSelectsNothingButStillTells)
{
    Make("3", 2);
    // 75 / 30 is cell 2, but the box ends at item 1, so the index becomes -1 and the window is
    // told all the same.
    m_Widget->OnMouseDown(Vector<int>(75, 10), CWidget::RightButton, 0, false);
    EXPECT_EQ(m_Widget->GetSelectedIndex(), -1);
    EXPECT_EQ(m_Widget->GetSelectedObject(), nullptr);
    EXPECT_EQ(m_Window->actions, (std::vector<std::string>{"object_selected"}));

    // Indices are looked up again: removing the item leaves nothing there.
    m_Widget->OnMouseDown(Vector<int>(40, 10), CWidget::LeftButton, 0, false);
    EXPECT_EQ(IdOf(m_Widget->GetSelectedObject()), std::string("i1"));
    m_Widget->GetObjectsBox()->RemoveObject("i1");
    // The widget keeps the index and not the object, so it still says 1 while the box has nothing
    // there.
    EXPECT_EQ(m_Widget->GetSelectedIndex(), 1);
    EXPECT_EQ(m_Widget->GetSelectedObject(), nullptr);

    m_Widget->SetObjectsBox(nullptr);
    m_Widget->OnMouseMove(Vector<int>(5, 5), 0, false);
    // Without a box there is no cell to hover over, but the action is still sent.
    EXPECT_EQ(m_Widget->GetOverIndex(), -1);
    EXPECT_EQ(m_Window->actions.back(), "mouse_over");
}

TEST_F(BoxWidgetTest, TheWidgetKeepsItsBoxAlive)
{
    Make("3", 2);
    // Make's own reference is gone: only the widget holds the box now.
    ASSERT_EQ(m_Widget->GetObjectsBox()->GetRefCount(), 1u);
    m_Widget->OnMouseDown(Vector<int>(10, 10), CWidget::LeftButton, 0, false);
    EXPECT_EQ(IdOf(m_Widget->GetSelectedObject()), std::string("i0"));
}

TEST_F(BoxWidgetTest, ACellCountBelowOneIsLoggedAndGivesOneCell)
{
    for (const char* cells : {"0", "", "-2"})
    {
        // Stands before Make, which loads the widget, so that the message written during loading
        // is caught.
        bwtest::LogCapture log;
        Make(cells, 3);
        EXPECT_EQ(m_Widget->GetVisibleCellsCount(), 1) << cells;
        EXPECT_EQ(m_Widget->GetCellWidth(), 90.0f);
        EXPECT_NE(log.Text().find("visible_cells_count"), std::string::npos) << log.Text();
        // The one cell is 90 wide, so x = 80 still falls on the first item.
        m_Widget->OnMouseDown(Vector<int>(80, 10), CWidget::LeftButton, 0, false);
        EXPECT_EQ(IdOf(m_Widget->GetSelectedObject()), std::string("i0"));
    }
    bwtest::LogCapture log;
    // A missing attribute also means one cell, but it is not logged.
    Make(nullptr, 3);
    EXPECT_EQ(m_Widget->GetVisibleCellsCount(), 1);
    EXPECT_EQ(log.Text().find("visible_cells_count"), std::string::npos);
    Make("x", 3);
    EXPECT_EQ(m_Widget->GetVisibleCellsCount(), 1);
}

// ---- Drawn

namespace
{
class BoxDrawTest : public questtest::DrawTest
{
protected:
    bwtest::Frame Draw(CObjectsBoxWidget& widget)
    {
        EXPECT_TRUE(m_Renderer->BeginScene());
        widget.Draw(m_Renderer.get());
        return Present();
    }
};
} // namespace

TEST_F(BoxDrawTest, TheFirstItemsShowTheirStatesInTheirCells)
{
    auto xml =
        bwtest::ParseXml("<w><objects_box_widget width='48' height='16' visible_cells_count='3'/></w>");
    boost::intrusive_ptr<CObjectsBoxWidget> widget(new CObjectsBoxWidget());
    widget->Load(xml->GetChild(bw::Identifier("w")).GetChild(bw::Identifier("objects_box_widget")),
                 bw::core::CSettingsGroup::GetEmptyGroup());
    ObjectsBoxPtrT box(new CObjectsBox());
    widget->SetObjectsBox(box.get());

    // A lamp that shows a green "__inv" state in the inventory, red in the
    // scene; objects anywhere in their scenes are drawn centred in a cell.
    boost::intrusive_ptr<CSceneGroup> lamp(new CSceneGroup());
    lamp->SetId(ObjectId("lamp"));
    SceneObjectPtrT lit = Picture("lit", "red", FloatVector(300, 200));
    // (-40, 7) lies outside the frame, so the green state could not be seen if its scene position
    // were used. It is hidden as well, and must be drawn all the same.
    SceneObjectPtrT shown =
        questtest::MakeImage("__inv", "left_half", FloatVector(-40, 7), FloatVector(6, 6));
    shown->RaiseObjectFlag(CBaseSceneObject::ObjectFlagHidden);
    for (const SceneObjectPtrT& state : {lit, shown})
    {
        state->SetParentGroup(lamp.get());
        lamp->InsertChild(state, lamp->GetChilds().empty() ? nullptr : lamp->GetChilds().back().get());
    }
    for (int i = 3; i >= 0; --i)
        box->InsertObject(Picture(("i" + std::to_string(i)).c_str(), "red", FloatVector(i * 10.0f, 50)),
                          nullptr);
    box->InsertObject(lamp, box->GetObject(0)->Item.get());
    // i0, lamp, i1 | i2, i3
    bwtest::Frame frame = Draw(*widget);
    // Cell i is 16 wide: its item centred one unit right of (8 + 16 i, 8).
    EXPECT_EQ(frame.Count(questtest::Red, 6, 5, 6, 6), 36u);
    EXPECT_EQ(frame.Count(questtest::Green, 22, 5, 6, 6), 36u);
    EXPECT_EQ(frame.Count(questtest::Red, 38, 5, 6, 6), 36u);
    EXPECT_EQ(frame.Count(questtest::Red, 0, 0, 64, 64), 72u); // the fourth and fifth are not drawn
    EXPECT_EQ(frame.Count(questtest::Green, 0, 0, 64, 64), 36u);

    // Scrolled on: the first item taken out, the fourth comes in.
    box->RemoveObject("i0");
    frame = Draw(*widget);
    // The lamp has moved up to the first cell, and i1 and i2 behind it give 2 * 36 = 72 red
    // pixels.
    EXPECT_EQ(frame.Count(questtest::Green, 6, 5, 6, 6), 36u);
    EXPECT_EQ(frame.Count(questtest::Red, 0, 0, 64, 64), 72u);
    // The widget ends at x = 48, so i3 must not appear in a fourth cell.
    EXPECT_EQ(frame.Count(questtest::Red, 48, 0, 16, 16), 0u);
    widget->SetObjectsBox(nullptr);
    frame = Draw(*widget);
    EXPECT_EQ(frame.Count(questtest::Black, 0, 0, 64, 64), 64u * 64u);
}
