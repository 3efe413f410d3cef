/*
 * Checks how a widget tree keeps itself consistent: child order by layer, removal, parent links,
 * flags, geometry, anchors, broadcast masks, update order and the refusal of loops. The fixture
 * gives each test a fresh root window and event log, and small trees are built under the root or
 * under a widget of the test's own. Some changes, such as a new layer or a dead mark, reach the
 * child list only at the next Update, so the Update calls between expectations are part of what is
 * tested. Child lists are mostly compared as text, front-most child first.
 */
#include "gui/effect.h"
#include "tests/core/logcapture.h"
#include "tests/gui/guitestsupport.h"

#include <cmath>
#include <functional>

namespace
{
using namespace bwtest;

// Writes the child list in its stored order as "id:layer" separated by spaces, so one comparison
// covers membership, order and layers. A parent without children gives an empty string.
std::string Order(const CBaseWidget& parent)
{
    std::string ids;
    for (const WidgetPtr& child : parent.GetWidgets())
        ids += std::string(ids.empty() ? "" : " ") + child->GetId().c_str() + ":" +
               std::to_string(child->GetLayer());
    return ids;
}

class TreeTest : public ::testing::Test
{
protected:
    // Layer 0 leaves the choice to the parent, as the layer test shows. The size of 10 x 10 is
    // what the geometry tests below calculate with.
    WidgetPtr Make(const char* id, unsigned layer = 0)
    {
        return WidgetPtr(new LogWidget(&m_Log, id, 10, 10, layer));
    }

    // Declared before m_Root and so destroyed after it: the widgets in the tree hold a pointer to
    // this log.
    EventLog m_Log;
    boost::intrusive_ptr<CBaseWindow> m_Root{new CBaseWindow(Identifier("root"))};
};

TEST_F(TreeTest, LayersOrderTheChildrenFrontMostFirst)
{
    m_Root->AddWidget(Make("a"));
    m_Root->AddWidget(Make("b"));
    m_Root->AddWidget(Make("c"));
    // Without a layer of its own the first child gets 1 and later ones join the front-most layer;
    // among equals the newest is listed first.
    EXPECT_EQ(Order(*m_Root), "c:1 b:1 a:1");
    m_Root->AddWidget(Make("top", CWidget::LayerAlwaysOnTop));
    m_Root->AddWidget(Make("five", 5));
    // "d" joins layer 5, not the layer of "top": an always-on-top child is passed over when the
    // front-most layer is looked up.
    m_Root->AddWidget(Make("d"));
    EXPECT_EQ(Order(*m_Root), "top:4294967295 d:5 five:5 c:1 b:1 a:1");
    m_Root->AddWidget(m_Root->GetWidgets()[1]); // already a child: nothing
    EXPECT_EQ(m_Root->GetWidgets().size(), 6u);
}

TEST_F(TreeTest, ALayerChangeReordersAtTheNextUpdate)
{
    m_Root->AddWidget(Make("a", 1));
    m_Root->AddWidget(Make("b", 2));
    WidgetPtr a = m_Root->GetWidget(Identifier("a"), false);
    a->SetLayer(3);
    // The new number is visible at once, but the list is sorted only by the Update that follows.
    EXPECT_EQ(Order(*m_Root), "b:2 a:3");
    m_Root->Update();
    EXPECT_EQ(Order(*m_Root), "a:3 b:2");
    // Unlike SetLayer this needs no Update: "a" takes the layer of "b" and is listed ahead of it
    // immediately.
    a->LayInFront(*m_Root->GetWidget(Identifier("b"), false));
    EXPECT_EQ(Order(*m_Root), "a:2 b:2");
}

TEST_F(TreeTest, ADeadChildLeavesAtTheNextUpdate)
{
    WidgetPtr a = Make("a");
    m_Root->AddWidget(a);
    // A window that does not hold the widget reports false, and the widget stays where it is.
    EXPECT_FALSE(CBaseWindow().RemoveWidget(a));
    EXPECT_TRUE(m_Root->RemoveWidget(a));
    // Removal only marks the child. Until the Update it is still listed and still knows its
    // parent, so code that runs in between may meet it.
    EXPECT_EQ(m_Root->GetWidgets().size(), 1u);
    EXPECT_EQ(a->GetParentWidget(), m_Root.get());
    m_Root->Update();
    EXPECT_TRUE(m_Root->GetWidgets().empty());
    EXPECT_EQ(a->GetParentWidget(), nullptr);
}

// Whatever ran before, a child marked dead in any way leaves its parent's
// list at the parent's next Update, from every list it is in.
TEST_F(TreeTest, AChildMarkedDeadAfterUpdatesLeavesAtTheNextOne)
{
    WidgetPtr group = Make("group");
    m_Root->AddWidget(group);
    WidgetPtr a = Make("a"), b = Make("b"), c = Make("c"), d = Make("d");
    group->AddWidget(a);
    group->AddWidget(b);
    m_Root->AddWidget(b); // listed twice: its parent is now the root
    // Two updates with nothing to drop must not lead a later one to overlook the marks set below.
    m_Root->Update();
    m_Root->Update();
    EXPECT_EQ(Order(*group), "b:1 a:1");

    a->AddFlags(CBaseWidget::FlagDead); // marked by its flags
    m_Root->Update();
    EXPECT_EQ(Order(*group), "b:1");
    m_Root->Update();

    // Only the root is asked, yet the list of "group" loses "b" in the same Update, because the
    // mark belongs to the widget and not to one list.
    m_Root->RemoveWidget(b); // leaves both lists
    m_Root->Update();
    EXPECT_TRUE(group->GetWidgets().empty());
    EXPECT_EQ(Order(*m_Root), "group:1");

    // Adding neither refuses a dead widget nor clears its mark: "c" is listed behind the newer "d"
    // until the next Update drops it.
    c->AddFlags(CBaseWidget::FlagDead); // dead before it is added
    m_Root->Update();
    group->AddWidget(c);
    group->AddWidget(d);
    EXPECT_EQ(Order(*group), "d:1 c:1");
    m_Root->Update();
    EXPECT_EQ(Order(*group), "d:1");
}

TEST_F(TreeTest, GetWidgetSearchesDeeperOnlyWhenAsked)
{
    WidgetPtr outer = Make("outer");
    outer->AddWidget(Make("inner"));
    m_Root->AddWidget(outer);
    EXPECT_EQ(m_Root->GetWidget(Identifier("inner"), false), nullptr);
    // An ASSERT, since the next line dereferences the result.
    ASSERT_NE(m_Root->GetWidget(Identifier("inner"), true), nullptr);
    EXPECT_EQ(m_Root->GetWidget(Identifier("inner"), true)->GetParentWidget(), outer.get());
    EXPECT_EQ(m_Root->GetWidget(Identifier("none"), true), nullptr);
}

TEST_F(TreeTest, AChildOutlivingItsParentLosesTheLink)
{
    WidgetPtr child = Make("child");
    {
        // The block holds the only reference to the parent, so the parent is destroyed at the
        // closing brace while the child lives on through its own pointer.
        WidgetPtr parent = Make("parent");
        parent->AddWidget(child);
        EXPECT_EQ(child->GetParentWidget(), parent.get());
    }
    EXPECT_EQ(child->GetParentWidget(), nullptr);
    EXPECT_EQ(child->GetAbsPos(true).X, 0); // no freed parent is read
    // Has no expectation of its own: the call has to return although there is no parent left to
    // pass the action to.
    child->OnChildAction("x", child.get());
}

TEST_F(TreeTest, ManyHoldersDoNotWrapTheCount)
{
    LogWidget* widget = new LogWidget(&m_Log, "held", 1, 1);
    {
        // 300 copies and the temporary pass 255, where a count of eight bits would wrap and let an
        // early release free the widget.
        std::vector<WidgetPtr> holders(300, WidgetPtr(widget));
    }
    // Kept alive past 255 holders (ASan would report the use after a free).
    EXPECT_EQ(widget->GetId(), Identifier("held"));
    EXPECT_TRUE(widget->IsSaturated());
    // A saturated count no longer frees the widget when its holders go, so the test has to delete
    // it by hand.
    delete widget;
}

TEST_F(TreeTest, FlagChangesNotifyHiddenThenDisabled)
{
    struct Notified : CWidget
    {
        Notified() : CWidget(Identifier(), 0, 0) {}
        void OnHiddenChanged(bool hidden) override { calls.push_back(hidden ? "hidden" : "shown"); }
        void OnDisabledChanged(bool disabled) override { calls.push_back(disabled ? "disabled" : "enabled"); }
        EventLog calls;
    };
    boost::intrusive_ptr<Notified> w(new Notified());
    w->AddFlags(CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled);
    // The flag is already set, so nothing changes and no call is recorded.
    w->AddFlags(CBaseWidget::FlagHidden);
    w->RemFlags(CBaseWidget::FlagDisabled | CBaseWidget::FlagClipDraw);
    // One AddFlags with both flags reports hidden before disabled, whatever the order in the
    // expression.
    EXPECT_EQ(w->calls, (EventLog{"hidden", "disabled", "enabled"}));
    EXPECT_EQ(w->GetFlags(), CBaseWidget::FlagHidden);
}

TEST_F(TreeTest, AdaptPosRoundsHalfAwayFromZeroAndUndoesTheRotation)
{
    WidgetPtr w = Make("w");
    w->SetOffset(2.5f, 2.5f);
    // The offset is subtracted before rounding: 5 - 2.5 = 2.5 becomes 3, and 0 - 2.5 = -2.5
    // becomes -3 in the next line.
    EXPECT_EQ(w->AdaptPos(Vector<int>(5, 5)), Vector<int>(3, 3));
    EXPECT_EQ(w->AdaptPos(Vector<int>(0, 0)), Vector<int>(-3, -3));
    w->SetOffset(100, 0);
    w->SetRotation(bw::misc::MatrixRotation(static_cast<float>(M_PI / 2)));
    // A quarter turn takes local (0, 10) to parent (-10, 0), then the offset.
    EXPECT_EQ(w->AdaptPos(Vector<int>(90, 0)), Vector<int>(0, 10));
    bw::misc::Poly4 poly = w->GetPoly();
    // Point 2 is the corner at local (10, 10): the quarter turn takes it to (-10, 10) and the
    // offset to (90, 10). The tolerance is needed because the float angle is not exactly a quarter
    // turn.
    EXPECT_NEAR(poly.Points[2].X, 90, 1e-4);
    EXPECT_NEAR(poly.Points[2].Y, 10, 1e-4);
}

TEST_F(TreeTest, PointsBeyondTheIntegerRangeSaturate)
{
    WidgetPtr w = Make("far");
    w->SetOffset(-7.7e35f, 1e30f);
    // Subtracting the offset gives 7.7e35 and -1e30, both outside int. They must stop at its
    // limits, since converting such a float directly is undefined in C++.
    EXPECT_EQ(w->AdaptPos(Vector<int>(0, 0)), Vector<int>(INT32_MAX, INT32_MIN));
    w->SetSize(1e20f, 5);
    // The point is in the widget's own coordinates, as the huge offset plays no part. The lower
    // edge is exclusive: with height 5, y = 4 is inside and y = 5 is not.
    EXPECT_TRUE(w->IsPointInside(Vector<int>(INT32_MAX - 1, 4)));
    EXPECT_FALSE(w->IsPointInside(Vector<int>(0, 5)));
}

TEST_F(TreeTest, AbsolutePositionsStopAtTheWindowUnlessAskedThrough)
{
    m_Root->SetOffset(100, 50);
    WidgetPtr outer = Make("outer");
    outer->SetOffset(10, 10);
    WidgetPtr inner = Make("inner");
    inner->SetOffset(1, 2);
    outer->AddWidget(inner);
    m_Root->AddWidget(outer);
    // Without the flag the sum ends below the window: 10 + 1 and 10 + 2. With it the window's own
    // offset of (100, 50) is added, giving (111, 62).
    EXPECT_EQ(inner->GetAbsPos(false), Vector<float>(11, 12));
    EXPECT_EQ(inner->GetAbsPos(true), Vector<float>(111, 62));
}

TEST_F(TreeTest, AnchorsKeepMarginsOrScaleWhenTheParentResizes)
{
    // The child starts at x = 10 with width 30 in a parent 100 wide, so its right margin is 60. At
    // a width of 150, keeping only that margin gives x = 150 - 60 - 30 = 60, keeping both gives a
    // width of 150 - 10 - 60 = 80, and scaling gives 10 * 1.5 = 15 and 30 * 1.5 = 45.
    const struct
    {
        int anchors;
        float x, width;
    } cases[] = {
        {CWidget::AnchorLeft | CWidget::AnchorRight, 10, 80}, // both margins kept: 10 and 30 ... grows by 50
        {CWidget::AnchorRight, 60, 30},                       // right margin kept
        {CWidget::AnchorLeft, 10, 30},                        // nothing changes
        {CWidget::AnchorTop, 15, 45},                         // no horizontal anchor: scaled by 1.5
    };
    for (const auto& c : cases)
    {
        WidgetPtr parent = Make("parent");
        parent->SetSize(100, 100);
        WidgetPtr child = Make("child");
        child->SetOffset(10, 20);
        child->SetSize(30, 40);
        child->SetAnchors(c.anchors);
        parent->AddWidget(child);
        // The child must be attached by now, since it is the parent's resize that moves it. Only
        // the width changes, so only X is compared.
        parent->SetSize(150, 100);
        EXPECT_EQ(child->GetOffset().X, c.x) << c.anchors;
        EXPECT_EQ(child->GetSize().X, c.width) << c.anchors;
    }
}

TEST_F(TreeTest, AParentGrowingFromNothingDoesNotScaleByInfinity)
{
    WidgetPtr parent = Make("parent");
    parent->SetSize(0, 0);
    WidgetPtr child = Make("child");
    child->SetOffset(3, 4);
    // No anchors means scaling, and 100 / 0 has no usable factor; the child is expected to keep
    // its offset and size.
    child->SetAnchors(0);
    parent->AddWidget(child);
    parent->SetSize(100, 100);
    EXPECT_EQ(child->GetOffset(), Vector<float>(3, 4));
    EXPECT_EQ(child->GetSize(), Vector<float>(10, 10));
}

TEST_F(TreeTest, BroadcastMaskCoversTheSubtree)
{
    WidgetPtr outer(new LogWidget(&m_Log, "outer", 1, 1, 1, CWidget::BroadcastOnChar));
    outer->AddWidget(WidgetPtr(new LogWidget(&m_Log, "inner", 1, 1, 1, CWidget::BroadcastOnMouseWheel)));
    m_Root->AddWidget(outer);
    // The root's mask gathers both levels below it, while GetBroadcastMask in the next line gives
    // only what "outer" itself asks for.
    EXPECT_EQ(m_Root->GetChildrenBroadcastMask(), CWidget::BroadcastOnChar | CWidget::BroadcastOnMouseWheel);
    EXPECT_EQ(outer->GetBroadcastMask(), CWidget::BroadcastOnChar);
}

// Each step changes the tree below an attached widget; the masks above it
// follow at once.
TEST_F(TreeTest, BroadcastMasksFollowTheTreeAsItChanges)
{
    WidgetPtr outer(new LogWidget(&m_Log, "outer", 1, 1, 1, CWidget::BroadcastOnChar));
    WidgetPtr inner(new LogWidget(&m_Log, "inner", 1, 1, 1, CWidget::BroadcastOnMouseWheel));
    WidgetPtr deep(new LogWidget(&m_Log, "deep", 1, 1, 1, CWidget::BroadcastOnKeyUp));
    const int c = CWidget::BroadcastOnChar, w = CWidget::BroadcastOnMouseWheel, k = CWidget::BroadcastOnKeyUp;
    // The steps build on each other, so their order matters. The expected root value covers
    // everything attached below the root; the outer value leaves out the widget's own
    // BroadcastOnChar, which is why it starts at 0.
    const struct
    {
        const char* step;
        std::function<void()> change;
        int root, outer;
    } steps[] = {
        {"outer attached", [&] { m_Root->AddWidget(outer); }, c, 0},
        {"inner under attached outer", [&] { outer->AddWidget(inner); }, c | w, w},
        {"deep under inner", [&] { inner->AddWidget(deep); }, c | w | k, w | k},
        {"deep marked dead: still there", [&] { deep->AddFlags(CBaseWidget::FlagDead); }, c | w | k, w | k},
        {"deep dropped by the update", [&] { m_Root->Update(); }, c | w, w},
        {"deep back, then every child of outer dropped",
         [&]
         {
             // The dead mark has to go before "deep" is added again, or the next Update would drop
             // it once more. RemoveAllWidgets then works at once: the masks shrink without an
             // Update.
             deep->RemFlags(CBaseWidget::FlagDead);
             inner->AddWidget(deep);
             outer->RemoveAllWidgets();
         },
         c, 0},
        {"outer removed", [&] { m_Root->RemoveWidget(outer), m_Root->Update(); }, 0, 0},
    };
    for (const auto& s : steps)
    {
        s.change();
        EXPECT_EQ(m_Root->GetChildrenBroadcastMask(), s.root) << s.step;
        EXPECT_EQ(outer->DescendantsBroadcastMask(), s.outer) << s.step;
    }
    // "inner" was cut off from "outer" but kept "deep". GetChildrenBroadcastMask includes the
    // widget's own mask, hence w, whereas DescendantsBroadcastMask would give only k.
    EXPECT_EQ(inner->GetChildrenBroadcastMask(), w | k);
}

TEST_F(TreeTest, UpdateStepsEffectsChildrenThenItself)
{
    struct Stepping : CWidget
    {
        Stepping(EventLog* events, const char* id) : CWidget(Identifier(id), 0, 0), log(events) {}
        void DoUpdate() override { log->push_back(std::string(GetId().c_str()) + " update"); }
        EventLog* log;
    };
    struct Counting : CEffect
    {
        explicit Counting(EventLog* events) : log(events) {}
        void InitWidget(CBaseWidget& w) override { log->push_back(std::string("init ") + w.GetId().c_str()); }
        void UpdateWidget(CBaseWidget& w) override
        {
            log->push_back(std::string("effect ") + w.GetId().c_str());
            // The effect ends itself in its first step, so the second Update must neither step it
            // nor find it in the list.
            SetDead(true);
        }
        EventLog* log;
    };
    boost::intrusive_ptr<Stepping> parent(new Stepping(&m_Log, "parent"));
    parent->AddWidget(new Stepping(&m_Log, "one"));
    WidgetPtr disabled(new Stepping(&m_Log, "two"));
    // Disabling skips the widget's own DoUpdate but not its children: "kid" is logged, "two" is
    // not.
    disabled->AddFlags(CBaseWidget::FlagDisabled);
    disabled->AddWidget(new Stepping(&m_Log, "kid"));
    parent->AddWidget(disabled);
    parent->AddEffect(new Counting(&m_Log));
    parent->Update();
    parent->Update();
    // "kid" comes before "one" because "two" was added later and so lies in front: children are
    // stepped in list order, and the parent follows them.
    EXPECT_EQ(m_Log, (EventLog{"init parent", "effect parent", "kid update", "one update", "parent update",
                               "kid update", "one update", "parent update"}));
    EXPECT_TRUE(parent->GetEffects().empty());
}

// A widget that would hold itself and a window that would be its own child
// window are refused where the tree is built, with a line naming both; the
// tree then still updates, searches and places its widgets (a loop would
// overflow the stack in each).
TEST_F(TreeTest, LoopsAreRefusedByTheTreeItself)
{
    LogCapture log;
    FakeGuiHost host;
    int modalRuns = 0;
    // Counts the steps of a modal run; it must stay at 0, as a refused DoModal may not start one.
    host.m_ModalStep = [&](int) { ++modalRuns; };
    const WidgetPtr a = Make("a"), b = Make("b"), c = Make("c"), other = Make("other");
    a->AddWidget(b);
    b->AddWidget(c);
    // c lies in the lists of b and of other; its parent link names only other.
    other->AddWidget(c);
    m_Root->AddWidget(a);
    const BaseWindowPtr one(new CBaseWindow(Identifier("one"))), two(new CBaseWindow(Identifier("two"))),
        three(new CBaseWindow(Identifier("three")));
    one->AddChildWindow(two);
    two->AddChildWindow(three);
    // Builds the expected log line, with the child first and the parent second, as in the calls
    // below.
    const auto widgets = [](const char* child, const char* parent)
    {
        return std::string("AddWidget: \"") + child + "\" is not added to \"" + parent +
               "\": it is the widget or holds it";
    };
    // Takes the name of the call as well, since AddChildWindow and DoModal refuse a loop with the
    // same words.
    const auto windows = [](const char* caller, const char* child, const char* parent)
    {
        return std::string(caller) + ": window \"" + child + "\" is not made a child window of \"" + parent +
               "\": it is the window or has it as a child window";
    };
    const struct
    {
        const char* what;
        // Returns an int so that the result of a refused DoModal, 0, is checked along with the
        // line; the other cases return 0 merely to fit.
        std::function<int()> close;
        std::string line;
    } cases[] = {
        {"a widget into itself",
         [&]
         {
             a->AddWidget(a);
             return 0;
         },
         widgets("a", "a")},
        {"a widget into its child",
         [&]
         {
             b->AddWidget(a);
             return 0;
         },
         widgets("a", "b")},
        {"a widget into its grandchild",
         [&]
         {
             c->AddWidget(a);
             return 0;
         },
         widgets("a", "c")},
        {"through a second parent",
         [&]
         {
             // Going up from "c" by parent links leads to "other" and never meets "b". The loop
             // shows only when the lists below "b" are searched for "c".
             c->AddWidget(b);
             return 0;
         },
         widgets("b", "c")},
        {"a window into itself",
         [&]
         {
             one->AddChildWindow(one);
             return 0;
         },
         windows("AddChildWindow", "one", "one")},
        {"a window into its child window",
         [&]
         {
             two->AddChildWindow(one);
             return 0;
         },
         windows("AddChildWindow", "one", "two")},
        {"a window into its grandchild",
         [&]
         {
             three->AddChildWindow(one);
             return 0;
         },
         windows("AddChildWindow", "one", "three")},
        {"a modal run of itself", [&] { return one->DoModal(one); }, windows("DoModal", "one", "one")},
        {"a modal run of its holder", [&] { return three->DoModal(two); },
         windows("DoModal", "two", "three")},
    };
    for (const auto& loop : cases)
    {
        EXPECT_EQ(loop.close(), 0) << loop.what;
        // The log is not cleared between cases, but each expected line differs from the others, so
        // a count of 1 still means one report per refusal.
        EXPECT_EQ(log.CountLines("gui", 3, loop.line), 1u) << loop.what << "\n" << log.Text();
    }
    EXPECT_EQ(modalRuns, 0);
    // The refused calls must have changed nothing: lists and child windows are as they were built.
    EXPECT_EQ(Order(*a), "b:1");
    EXPECT_EQ(Order(*b), "c:1");
    EXPECT_EQ(Order(*c), "");
    EXPECT_EQ(one->GetChildWindow(), two);
    EXPECT_EQ(two->GetChildWindow(), three);
    EXPECT_EQ(three->GetChildWindow(), nullptr);
    // From here on each call walks the finished tree down or up, so it returns only if no loop got
    // in.
    m_Root->Update();
    one->Update();
    EXPECT_EQ(m_Root->GetWidget(Identifier("none"), true), nullptr);
    EXPECT_EQ(m_Root->GetChildrenBroadcastMask(), 0);
    EXPECT_EQ(c->GetAbsPos(true).X, 0);
    EXPECT_EQ(three->GetAbsPos(true).X, 0);
}
} // namespace
