/*
 * Checks a CTreeWidget through mouse calls, direct calls and the events it sends to its handler.
 * The fixture takes the row height from its font, so points can be worked out per row. Its handler
 * notes each event, gives an answer a test can override, and on demand removes nodes in the middle
 * of the call, while the owner widget records the actions sent. A press selects and opens a drag,
 * moves pick a drop target, and a release on the hit pass performs the drop. The last tests load a
 * tree with an unknown font and compare drawn pixels.
 */
#include "gui/treewidget.h"

#include "graphics/texture.h"
#include "gui/keycodes.h"
#include "tests/core/logcapture.h"
#include "tests/graphics/fontfixture.h"
#include "tests/graphics/rendertestsupport.h"
#include "tests/gui/guitestsupport.h"

#include <cstdint>

namespace
{
using namespace bwtest;
using bw::graphics::CImage;
using bw::graphics::CTexture;
typedef CTreeWidget::CNode Node;

struct ActionLog : CWidget
{
    ActionLog() : CWidget(Identifier("owner"), 0, 0) {}
    void OnChildAction(const char* action, CWidget*) override { m_Actions.push_back(action); }
    std::vector<std::string> m_Actions;
};

// Rows of the layout font, indent 10, an expand box of 8 by 8; texts of two
// letters are 30 wide, so a top-level row spans x 0..40.
class TreeWidgetTest : public ::testing::Test
{
protected:
    // The check texture has no surface, just two frames of 8 by 8 cut from its left and right
    // halves. The row height is read from the font's metrics, and the points in the tests are
    // computed from it.
    TreeWidgetTest()
        : m_Font(LayoutFontSpec()),
          m_Check(nullptr, 8, 8, {bw::graphics::UVRect{0, 0, 0.5f, 1}, bw::graphics::UVRect{0.5f, 0, 1, 1}}),
          m_Owner(new ActionLog()), m_Tree(new CTreeWidget())
    {
        m_Owner->AddWidget(m_Tree);
        m_Tree->SetFont(&m_Font.Font());
        m_Tree->SetIndent(10);
        m_Tree->SetCheckTexture(&m_Check);
        m_Tree->SetSize(200, 200);
        m_Line = m_Font.Font().GetData()->GetMetrics().PixHeight;
        m_Tree->SetEventHandler(
            [this](CTreeWidget*, CTreeWidget::Events event, Node* node, Node* second)
            {
                // The event is noted before anything is undone, and the answer is given last, so a
                // handler that has just removed nodes still answers the query.
                m_Events.push_back(Event{event, node, second});
                if (m_Armed && event == m_Undo.event)
                    Undo(node, second);
                // By default queries are accepted and clicks are not consumed.
                if (m_Answers.count(event))
                    return m_Answers[event];
                return event != CTreeWidget::EventIconClicked && event != CTreeWidget::EventTextDoubleClick;
            });
    }
    // The tree holds the node, so the returned pointer is good while the node stays there or a
    // test keeps its own reference. The group flag is raised after AddNode, so the handler hears
    // of the new node without it.
    Node* Add(const wchar_t* text, Node* parent = nullptr, bool group = false)
    {
        Node* node = m_Tree->AddNode(CImage(), text, parent, 0, 0);
        EXPECT_NE(node, nullptr);
        if (node && group)
            node->RaiseFlag(Node::FlagGroup);
        return node;
    }
    // A point inside row k at x, dy pixels below the row's top.
    Vector<int> At(int x, int row, int dy = 2) const { return Vector<int>(x, row * m_Line + dy); }
    bool Press(const Vector<int>& p, int modifiers = 0)
    {
        return m_Tree->OnMouseDown(p, CBaseWidget::LeftButton, modifiers, false);
    }
    // Lists one level only, without descending, and puts a space after each text: three top-level
    // nodes give "bb cc aa ".
    std::wstring Order(Node* parent = nullptr) const
    {
        std::wstring texts;
        for (Node* n = parent ? parent->GetFirstChild() : m_Tree->GetFirstNode(); n; n = n->GetNextSibling())
            texts += n->GetText() + L" ";
        return texts;
    }
    std::vector<std::wstring> Selected() const
    {
        std::vector<Node*> nodes;
        m_Tree->GetSelectedNodes(nodes);
        std::vector<std::wstring> texts;
        for (Node* n : nodes)
            texts.push_back(n->GetText());
        return texts;
    }

    // What a handler does to the tree while it answers an event: takes out
    // the node it is told of, or the second one, or clears the tree.
    enum class Takes
    {
        Itself,
        Second,
        Everything
    };
    struct Undoing
    {
        CTreeWidget::Events event;
        Takes takes;
    };
    // The next time the event is asked, the handler undoes.
    void Arm() { m_Armed = true; }
    // Disarms before it touches the tree, since removing a node raises an event of its own and the
    // handler is then entered again from here.
    void Undo(Node* node, Node* second)
    {
        m_Armed = false;
        m_Fired = true;
        if (m_Undo.takes == Takes::Everything)
            m_Tree->Clear();
        else
            m_Tree->RemoveNode(m_Undo.takes == Takes::Itself ? node : second);
    }
    Node* Find(const wchar_t* text) const
    {
        Node* found = nullptr;
        Walk(m_Tree->GetFirstNode(), [&](Node* n) { found = !found && n->GetText() == text ? n : found; });
        return found;
    }
    // visit may change a node but must not remove it: its children and its next sibling are read
    // afterwards.
    template <typename Visit> static void Walk(Node* first, Visit visit)
    {
        for (Node* n = first; n; n = n->GetNextSibling())
        {
            visit(n);
            Walk(n->GetFirstChild(), visit);
        }
    }
    // Every node in pre-order, then the selected ones, then the drag.
    std::string State() const
    {
        std::string rows, selected;
        Walk(m_Tree->GetFirstNode(),
             [&](Node* n)
             {
                 const std::string text(n->GetText().begin(), n->GetText().end());
                 rows += text + " ";
                 if (n->ReadFlag(Node::FlagSelected))
                     selected += text + " ";
             });
        return rows + "| " + selected + "| " + (m_Tree->IsDragging() ? "dragging" : "idle");
    }

    // The pointers do not keep the nodes alive, so they must not be followed once a node may be
    // gone.
    struct Event
    {
        CTreeWidget::Events event;
        Node* node;
        Node* second;
    };
    TestFont m_Font;
    CTexture m_Check;
    boost::intrusive_ptr<ActionLog> m_Owner;
    boost::intrusive_ptr<CTreeWidget> m_Tree;
    int m_Line = 0;
    std::vector<Event> m_Events;
    std::map<int, bool> m_Answers;
    Undoing m_Undo{};
    bool m_Armed = false, m_Fired = false;
};

// A row takes y from just below its top edge down to and including its bottom edge, but x from the
// left edge up to, not including, the right one: 10 of indent and 30 of text make 39 the last x
// that hits.
TEST_F(TreeWidgetTest, RowsAreHitByTheirHalfOpenRectangles)
{
    Node* a = Add(L"aa");
    Node* b = Add(L"bb");
    const struct
    {
        Vector<int> point;
        Node* node;
    } cases[] = {
        {Vector<int>(5, 0), nullptr},    // the first row's top edge
        {Vector<int>(5, m_Line), a},     // the boundary between rows: the upper one
        {Vector<int>(5, m_Line + 1), b}, //
        {Vector<int>(39, 1), a},         // the last pixel of the text
        {Vector<int>(40, 1), nullptr},   // right of the text
        {Vector<int>(5, 2 * m_Line + 1), nullptr},
    };
    for (const auto& c : cases)
    {
        Node* found = nullptr;
        // Starts out non-empty, so the check on a miss proves that FindNodeByPos empties it.
        bw::misc::Rect<float> rect(1, 1, 1, 1);
        m_Tree->FindNodeByPos(c.point, found, rect);
        EXPECT_EQ(found, c.node) << c.point.X << "," << c.point.Y;
        if (!found)
        {
            EXPECT_EQ(rect, bw::misc::Rect<float>());
        }
    }
}

TEST_F(TreeWidgetTest, ClicksSelectTogglesAndRanges)
{
    Add(L"aa");
    Add(L"bb");
    Add(L"cc");
    Add(L"dd");
    EXPECT_TRUE(Press(At(20, 1)));
    EXPECT_EQ(Selected(), std::vector<std::wstring>{L"bb"});
    EXPECT_TRUE(m_Tree->IsDragging());
    // Ends the drag the press began; a release without a drop leaves the selection alone.
    m_Tree->OnMouseUp(At(20, 1), CBaseWidget::LeftButton, 0, true);
    EXPECT_TRUE(Press(At(20, 3), ShiftPressed));
    EXPECT_EQ(Selected(), (std::vector<std::wstring>{L"bb", L"cc", L"dd"}));
    EXPECT_TRUE(Press(At(20, 2), ControlPressed));
    EXPECT_EQ(Selected(), (std::vector<std::wstring>{L"bb", L"dd"}));
    // The anchor moved to cc: a Shift range now runs from there.
    EXPECT_TRUE(Press(At(20, 0), ShiftPressed));
    EXPECT_EQ(Selected(), (std::vector<std::wstring>{L"aa", L"bb", L"cc"}));
    // x 60 is right of the text, so no row is hit: the press is not handled but still clears the
    // selection.
    EXPECT_FALSE(Press(At(60, 0)));
    EXPECT_TRUE(Selected().empty());
    // Five presses changed the selection: the click, two Shift ranges, the Control toggle and the
    // miss. The release in between sent nothing.
    EXPECT_EQ(m_Owner->m_Actions, std::vector<std::string>(5, "selection_changed"));
    // Nothing selected: a miss tells nobody.
    EXPECT_FALSE(Press(At(60, 0)));
    EXPECT_EQ(m_Owner->m_Actions.size(), 5u);
}

TEST_F(TreeWidgetTest, ARefusedSelectionStillNotifiesAndStartsNoDrag)
{
    Add(L"aa");
    m_Answers[CTreeWidget::EventOnNodeSelection] = false;
    // The press counts as handled although the handler refuses the node. The owner is told anyway,
    // and no drag opens for a node that was not selected.
    EXPECT_TRUE(Press(At(20, 0)));
    EXPECT_TRUE(Selected().empty());
    EXPECT_FALSE(m_Tree->IsDragging());
    EXPECT_EQ(m_Owner->m_Actions, std::vector<std::string>{"selection_changed"});
}

TEST_F(TreeWidgetTest, TheExpandBoxTogglesAndCollapsingDeselects)
{
    Node* leaf = Add(L"aa");
    // The box takes x 0..8 and is centred in the row, hence the middle height. A leaf has its flag
    // toggled too, and the press does not select it.
    EXPECT_TRUE(Press(At(4, 0, m_Line / 2)));
    EXPECT_TRUE(leaf->ReadFlag(Node::FlagExpanded));
    EXPECT_FALSE(leaf->ReadFlag(Node::FlagSelected));
    Node* group = Add(L"gg", nullptr, true);
    Add(L"cc", group);
    EXPECT_TRUE(Press(At(4, 1, m_Line / 2)));
    ASSERT_TRUE(group->ReadFlag(Node::FlagExpanded));
    EXPECT_TRUE(Press(At(30, 2)));
    EXPECT_EQ(Selected(), std::vector<std::wstring>{L"cc"});
    m_Owner->m_Actions.clear();
    // A double click on the text folds the group, since the handler does not consume it. The
    // selected child goes out of view and loses its selection, which the owner hears of once.
    EXPECT_TRUE(m_Tree->OnDoubleClick(At(25, 1), 0, false));
    EXPECT_FALSE(group->ReadFlag(Node::FlagExpanded));
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(m_Owner->m_Actions, std::vector<std::string>{"selection_changed"});
    // A consumed double click on the text leaves the expansion.
    m_Answers[CTreeWidget::EventTextDoubleClick] = true;
    // With the event consumed, the call still returns true but the group is not opened again.
    EXPECT_TRUE(m_Tree->OnDoubleClick(At(25, 1), 0, false));
    EXPECT_FALSE(group->ReadFlag(Node::FlagExpanded));
}

TEST_F(TreeWidgetTest, DraggingANodeDropsItAfterAnother)
{
    Node* a = Add(L"aa");
    Add(L"bb");
    Node* c = Add(L"cc");
    EXPECT_TRUE(Press(At(20, 0)));
    // m_Line - 2 is close to the bottom of the row, where the drop goes after the node.
    m_Tree->OnMouseMove(At(20, 2, m_Line - 2), 0, false);
    EXPECT_EQ(m_Tree->GetDropTarget(), c);
    EXPECT_EQ(m_Tree->GetDropMode(), CTreeWidget::DropAfter);
    m_Events.clear();
    EXPECT_TRUE(m_Tree->OnMouseUp(At(20, 2, m_Line - 2), CBaseWidget::LeftButton, 0, false));
    EXPECT_EQ(Order(), L"bb cc aa ");
    EXPECT_FALSE(a->ReadFlag(Node::FlagSelected));
    ASSERT_EQ(m_Events.size(), 1u);
    EXPECT_EQ(m_Events[0].event, CTreeWidget::EventNodeMoved);
    EXPECT_EQ(m_Events[0].second, a->GetParent()); // the root for a top-level node
    EXPECT_EQ(m_Owner->m_Actions.back(), "selection_changed");
    EXPECT_FALSE(m_Tree->OnMouseUp(At(20, 2), CBaseWidget::LeftButton, 0, true));
}

TEST_F(TreeWidgetTest, DropsThatChangeNothingAreNeverOffered)
{
    Add(L"aa");
    Node* b = Add(L"bb");
    Add(L"cc");
    Node* group = Add(L"gg", nullptr, true);
    Add(L"hh", group);
    group->RaiseFlag(Node::FlagExpanded);
    EXPECT_TRUE(Press(At(20, 1)));
    // A dy of 0 stands for m_Line - 2, close to the row's bottom, which means after the node,
    // while 2 means before it. After aa and before cc is where bb already is.
    const struct
    {
        int row, dy;
    } nothing[] = {{1, 2}, {0, 0}, {2, 2}}; // itself, after its previous sibling, before its next one
    for (const auto& n : nothing)
    {
        m_Tree->OnMouseMove(At(20, n.row, n.dy ? n.dy : m_Line - 2), 0, false);
        EXPECT_EQ(m_Tree->GetDropTarget(), nullptr) << n.row;
    }
    (void)b;
}

TEST_F(TreeWidgetTest, DroppingIntoAGroupAppendsAndExpandsIt)
{
    Node* a = Add(L"aa");
    Node* empty = Add(L"ee", nullptr, true);
    EXPECT_TRUE(Press(At(20, 0)));
    // The middle of a group's row means into it, unlike the upper and lower parts. The handler is
    // asked about the new parent during the move, before the release.
    m_Tree->OnMouseMove(At(20, 1, m_Line / 2), 0, false);
    EXPECT_EQ(m_Tree->GetDropTarget(), empty);
    EXPECT_EQ(m_Tree->GetDropMode(), CTreeWidget::DropInto);
    ASSERT_FALSE(m_Events.empty());
    EXPECT_EQ(m_Events.back().event, CTreeWidget::EventCheckNodeParent);
    EXPECT_EQ(m_Events.back().second, empty);
    EXPECT_TRUE(m_Tree->OnMouseUp(At(20, 1, m_Line / 2), CBaseWidget::LeftButton, 0, false));
    EXPECT_EQ(a->GetParent(), empty);
    EXPECT_EQ(empty->GetFirstChild(), a);
    EXPECT_TRUE(empty->ReadFlag(Node::FlagExpanded));
}

TEST_F(TreeWidgetTest, TheHandlerCanRefuseANewParent)
{
    Node* group = Add(L"gg", nullptr, true);
    Add(L"hh", group);
    Add(L"aa");
    group->RaiseFlag(Node::FlagExpanded);
    // Dropping after aa would take hh out of gg, so the handler is asked, and its refusal leaves
    // no target. The release then has nothing to do and returns false.
    m_Answers[CTreeWidget::EventCheckNodeParent] = false;
    EXPECT_TRUE(Press(At(30, 1)));
    m_Tree->OnMouseMove(At(20, 2, m_Line - 2), 0, false); // to the top level
    EXPECT_EQ(m_Tree->GetDropTarget(), nullptr);
    EXPECT_EQ(m_Events.back().event, CTreeWidget::EventCheckNodeParent);
    EXPECT_EQ(m_Events.back().second, nullptr); // the root is given as none
    EXPECT_FALSE(m_Tree->OnMouseUp(At(20, 2, m_Line - 2), CBaseWidget::LeftButton, 0, false));
    EXPECT_EQ(Order(group), L"hh ");
}

TEST_F(TreeWidgetTest, AReleaseHeardOnlyOnTheBroadcastPassMovesNothingLater)
{
    Add(L"aa");
    Add(L"bb");
    EXPECT_TRUE(Press(At(20, 0)));
    m_Tree->OnMouseMove(At(20, 1, m_Line - 2), 0, false);
    // This target would still be there for a later release if the broadcast pass did not end the
    // drag.
    ASSERT_NE(m_Tree->GetDropTarget(), nullptr);
    // Released over a child that took the hit pass: only the broadcast pass
    // reaches the tree, with the pointer still on a row.
    EXPECT_FALSE(m_Tree->OnMouseUp(At(20, 1, m_Line - 2), CBaseWidget::LeftButton, 0, true));
    EXPECT_FALSE(m_Tree->IsDragging());
    // A later release over the tree, after a press elsewhere.
    m_Tree->OnMouseUp(At(20, 1, m_Line - 2), CBaseWidget::LeftButton, 0, false);
    EXPECT_EQ(Order(), L"aa bb ");
}

TEST_F(TreeWidgetTest, MovesByCallAndTheirRefusals)
{
    Node* group = Add(L"gg", nullptr, true);
    Node* a = Add(L"aa", group);
    Node* b = Add(L"bb", group);
    Node* c = Add(L"cc");
    // A null last argument means the front of the new parent, so cc comes before aa.
    EXPECT_TRUE(m_Tree->MoveNode(c, group, nullptr));
    EXPECT_EQ(Order(group), L"cc aa bb ");
    EXPECT_EQ(m_Events.back().event, CTreeWidget::EventNodeMoved);
    EXPECT_FALSE(m_Tree->MoveNode(c, group, nullptr)); // nothing would change
    EXPECT_FALSE(m_Tree->MoveNode(a, b, nullptr));     // b is no group
    EXPECT_FALSE(m_Tree->MoveNode(group, group, a));   // into itself
    Node* inner = Add(L"ii", group, true);
    EXPECT_FALSE(m_Tree->MoveNode(group, inner, nullptr)); // into its own subtree
    EXPECT_FALSE(m_Tree->MoveNode(a, group, a));
    EXPECT_EQ(m_Tree->AddNode(CImage(), L"no", a, 0, 0), nullptr);
    EXPECT_EQ(Order(group), L"cc aa bb ii ");
}

TEST_F(TreeWidgetTest, RemovingTheDraggedNodeEndsTheDrag)
{
    Node* a = Add(L"aa");
    Add(L"bb");
    EXPECT_TRUE(Press(At(20, 0)));
    m_Tree->OnMouseMove(At(20, 1, m_Line - 2), 0, false);
    // Without this reference the removal could free the node, and the checks on it below would
    // read freed memory.
    boost::intrusive_ptr<Node> kept(a);
    m_Tree->RemoveNode(a);
    EXPECT_EQ(m_Events.back().event, CTreeWidget::EventNodeRemoved);
    EXPECT_FALSE(m_Tree->IsDragging());
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_FALSE(m_Tree->OnMouseUp(At(20, 0), CBaseWidget::LeftButton, 0, false));
    EXPECT_EQ(Order(), L"bb ");
    m_Tree->RemoveNode(a); // no longer in the tree
    m_Tree->Clear();
    EXPECT_EQ(m_Tree->GetFirstNode(), nullptr);
}

TEST_F(TreeWidgetTest, SelectionSearchesAndExpansionReachHiddenNodes)
{
    Node* group = Add(L"gg", nullptr, true);
    Node* inner = Add(L"ii", group, true);
    int object = 0;
    const intptr_t pointer = reinterpret_cast<intptr_t>(&object);
    Node* deep = m_Tree->AddNode(CImage(), L"dd", inner, 3, pointer);
    // The flag is raised directly, on a node inside two closed groups, so no click and no visible
    // row is involved.
    deep->RaiseFlag(Node::FlagSelected);
    EXPECT_EQ(Selected(), std::vector<std::wstring>{L"dd"});
    EXPECT_EQ(m_Tree->FindNodeByUserData(pointer), deep);
    EXPECT_EQ(reinterpret_cast<int*>(deep->GetUserData()), &object);
    EXPECT_EQ(m_Tree->FindNodeByUserData(pointer + 1), nullptr);
    // Afterwards the groups above the selected node are open, which gives dd row 2, below gg and
    // ii. Its rectangle starts at x 20, two levels of indent.
    m_Tree->UpdateNodes();
    EXPECT_TRUE(group->ReadFlag(Node::FlagExpanded));
    EXPECT_TRUE(inner->ReadFlag(Node::FlagExpanded));
    Node* found = nullptr;
    bw::misc::Rect<float> rect;
    m_Tree->FindNodeByPos(At(25, 2), found, rect);
    EXPECT_EQ(found, deep);
    EXPECT_EQ(rect.X, 20);
    m_Tree->ClearSelection();
    EXPECT_TRUE(Selected().empty());
}

TEST_F(TreeWidgetTest, NodesHeldBeyondTheirParentLoseTheirLinksToIt)
{
    Node* group = Add(L"gg", nullptr, true);
    Add(L"aa", group);
    // Keeps bb alive past the removal of its group. cc, its next sibling, lives on with it, while
    // the links back to the group and to aa have to be cut, since those nodes are gone.
    boost::intrusive_ptr<Node> kept(Add(L"bb", group));
    Add(L"cc", group);
    m_Tree->RemoveNode(group);
    m_Tree->Clear();
    // The group and its first child are gone; the kept node and the one after it live on.
    EXPECT_EQ(nullptr, kept->GetParent());
    EXPECT_EQ(nullptr, kept->GetPrevSibling());
    ASSERT_NE(nullptr, kept->GetNextSibling());
    EXPECT_EQ(L"cc", kept->GetNextSibling()->GetText());
    EXPECT_EQ(nullptr, kept->GetNextSibling()->GetParent());
    EXPECT_EQ(nullptr, m_Tree->AddNode(CImage(), L"x", kept.get(), 0, 0));
}

// A handler that takes out the node it is asked about (or the second one,
// or everything) while the tree is in the middle of a click, a drag, an add
// or a move: the tree goes on without it, touching nothing freed. The tree
// is aa bb cc and the expanded group gg holding hh, each with an 8 x 8
// icon at x 10..18 of its row; the text starts at 18.
TEST_F(TreeWidgetTest, AHandlerThatTakesOutItsNodeLeavesNothingFreedBehind)
{
    typedef CTreeWidget T;
    // A step runs later, inside the loop, and returns the text its outcome starts with. Nodes are
    // looked up by name when it runs, because the tree is rebuilt for each case and pointers taken
    // here would be of no use.
    typedef std::function<std::string()> Step;
    const auto said = [](bool answer) { return std::string(answer ? "true " : "false "); };
    // Half the row height hits the icon when x is 13 and the text when x is 20 or 25.
    const auto press = [this, said](int x, int row, int modifiers = 0)
    { return [=]() { return said(Press(At(x, row, m_Line / 2), modifiers)); }; };
    const auto doubleClick = [this, said](int x, int row)
    { return [=]() { return said(m_Tree->OnDoubleClick(At(x, row, m_Line / 2), 0, false)); }; };
    // A press and release on a row leaves it selected, the anchor of a range.
    const auto anchor = [this](int row)
    {
        return [=]()
        {
            Press(At(20, row));
            m_Tree->OnMouseUp(At(20, row), CBaseWidget::LeftButton, 0, false);
            return std::string();
        };
    };
    // Does one half of the drag per call: false presses aa and moves it over the middle of gg,
    // true releases there. The undo is armed between the two, so it is met by the drop.
    const auto toGroup = [this, said](bool release)
    {
        return [=]()
        {
            const Vector<int> into = At(20, 3, m_Line / 2);
            if (!release)
            {
                Press(At(20, 0));
                m_Tree->OnMouseMove(into, 0, false);
                return std::string();
            }
            return said(m_Tree->OnMouseUp(into, CBaseWidget::LeftButton, 0, false));
        };
    };
    // AddNode returns null if the handler has taken the new node out again, so the answer shows
    // whether the caller gets a node that is still in the tree.
    const auto add = [this](const wchar_t* parent)
    {
        return [=]()
        {
            return std::string(
                m_Tree->AddNode(CImage(), L"new", parent ? Find(parent) : nullptr, 0, 0) ? "node " : "none ");
        };
    };
    const auto move = [this, said](const wchar_t* after) {
        return [=]()
        { return said(m_Tree->MoveNode(Find(L"cc"), Find(L"gg"), after ? Find(after) : nullptr)); };
    };
    // A removal while a move is still being asked about makes it return false. Once the move has
    // been made and is only being told, the answer is true although the node is gone. Taking gg
    // out takes hh with it, hence the outcomes that end at cc. In the Shift range from aa, the
    // first node asked about is aa itself; it goes, and the rest of the range is not selected.
    const struct
    {
        const char* what;
        Undoing undo;
        Step before, act;
        const char* outcome; // the answer, every node, the selected ones, the drag
    } cases[] = {
        {"a plain click",
         {T::EventOnNodeSelection, Takes::Itself},
         nullptr,
         press(20, 1),
         "true aa cc gg hh | | idle"},
        {"a plain click, clearing",
         {T::EventOnNodeSelection, Takes::Everything},
         nullptr,
         press(20, 1),
         "true | | idle"},
        {"a Control click",
         {T::EventOnNodeSelection, Takes::Itself},
         nullptr,
         press(20, 1, ControlPressed),
         "true aa cc gg hh | | idle"},
        {"a Shift range, at its first node",
         {T::EventOnNodeSelection, Takes::Itself},
         anchor(0),
         press(20, 2, ShiftPressed),
         "true bb cc gg hh | | idle"},
        {"a Shift range, clearing",
         {T::EventOnNodeSelection, Takes::Everything},
         anchor(2),
         press(20, 0, ShiftPressed),
         "true | | idle"},
        {"an icon click",
         {T::EventIconClicked, Takes::Itself},
         nullptr,
         press(13, 1),
         "true aa cc gg hh | | idle"},
        {"a double click on the text",
         {T::EventTextDoubleClick, Takes::Itself},
         nullptr,
         doubleClick(25, 3),
         "true aa bb cc | | idle"},
        {"a double click on the icon, clearing",
         {T::EventIconClicked, Takes::Everything},
         nullptr,
         doubleClick(13, 3),
         "true | | idle"},
        {"an added node",
         {T::EventNodeAdded, Takes::Itself},
         nullptr,
         add(L"gg"),
         "none aa bb cc gg hh | | idle"},
        {"an added node, clearing",
         {T::EventNodeAdded, Takes::Everything},
         nullptr,
         add(nullptr),
         "none | | idle"},
        {"a move asked of its node",
         {T::EventCheckNodeParent, Takes::Itself},
         nullptr,
         move(nullptr),
         "false aa bb gg hh | | idle"},
        {"a move asked of its new parent",
         {T::EventCheckNodeParent, Takes::Second},
         nullptr,
         move(L"hh"),
         "false aa bb cc | | idle"},
        {"a move asked, clearing",
         {T::EventCheckNodeParent, Takes::Everything},
         nullptr,
         move(nullptr),
         "false | | idle"},
        {"a move told",
         {T::EventNodeMoved, Takes::Itself},
         nullptr,
         move(nullptr),
         "true aa bb gg hh | | idle"},
        {"a drag asked of its new parent",
         {T::EventCheckNodeParent, Takes::Itself},
         [this]()
         {
             Press(At(20, 0));
             return std::string();
         },
         [this]()
         {
             m_Tree->OnMouseMove(At(20, 3, m_Line / 2), 0, false);
             return std::string(m_Tree->IsDragging() ? "dragging " : "dropped ");
         },
         "dropped bb cc gg hh | | idle"},
        {"a drop told",
         {T::EventNodeMoved, Takes::Itself},
         toGroup(false),
         toGroup(true),
         "true bb cc gg hh | | idle"},
    };
    for (const auto& c : cases)
    {
        // Each case starts from the same five nodes, whatever the handler took out before.
        m_Tree->Clear();
        for (const wchar_t* text : {L"aa", L"bb", L"cc", L"gg"})
            m_Tree->AddNode(CImage(&m_Check), text, nullptr, 0, 0);
        Node* group = Find(L"gg");
        // Both flags go up before hh is added, because a node that is no group takes no child.
        // Expanded, the group gives hh row 4.
        group->RaiseFlag(Node::FlagGroup | Node::FlagExpanded);
        m_Tree->AddNode(CImage(&m_Check), L"hh", group, 0, 0);
        m_Undo = c.undo;
        m_Fired = false;
        if (c.before)
            c.before();
        // Armed only after the preparation, whose presses ask about selections too and would use
        // up the undo.
        Arm();
        const std::string answer = c.act();
        // If the event had not come, the undo would have had no part in the outcome compared next.
        EXPECT_TRUE(m_Fired) << c.what;
        EXPECT_EQ(answer + State(), c.outcome) << c.what;
    }
    m_Armed = false;
}

TEST(TreeWidgetLoading, AnUnknownFontIsLoggedAndTheTreeStaysUsable)
{
    // Has to exist before Load, so that the message about the font is caught.
    LogCapture log;
    auto settings = ParseXml("<root><templates><tree_template id=\"t\" font=\"missing\"/></templates>"
                             "<tree_widget tree_template=\"t\"/></root>");
    const auto& root = settings->GetChild(Identifier("root"));
    boost::intrusive_ptr<CTreeWidget> tree(new CTreeWidget());
    tree->Load(root.GetChild(Identifier("tree_widget")), root.GetChild(Identifier("templates")));
    EXPECT_NE(log.Text().find("unknown font \"missing\""), std::string::npos);
    // Without the font the tree still accepts nodes, a size and a scroll request; a press at (1,
    // 1) finds no row and the wheel has nothing to scroll.
    Node* node = tree->AddNode(CImage(), L"x", nullptr, 0, 0);
    tree->SetSize(100, 100);
    tree->ScrollToNode(node);
    EXPECT_FALSE(tree->OnMouseWheel(Vector<int>(1, 1), 1, 0, false));
    EXPECT_FALSE(tree->OnMouseDown(Vector<int>(1, 1), CBaseWidget::LeftButton, 0, false));
    EXPECT_EQ(tree->GetScrollValue(true), 0);
}
} // namespace

namespace
{
class TreeWidgetFrameTest : public RendererTest
{
};

// The box of a collapsed group shows its second frame, a selected row is
// filled in the selection colour, all inside the content area.
TEST_F(TreeWidgetFrameTest, RowsDrawTheirBoxesAndSelections)
{
    Open(100, 80, 100, 80);
    std::vector<uint32_t> pixels(16 * 8, 0xFF00FF00u); // frame 0 green, frame 1 yellow
    // Columns 8 to 15 are the right half, the one the second UV rectangle below picks out.
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 8; x < 16; ++x)
            pixels[y * 16 + x] = 0xFFFFFF00u;
    CTexture* strip = MakeTexture(16, 8, pixels);
    CTexture check(strip->GetSurface(), 8, 8,
                   {bw::graphics::UVRect{0, 0, 0.5f, 1}, bw::graphics::UVRect{0.5f, 0, 1, 1}});
    TestFont font(LayoutFontSpec());
    const int line = font.Font().GetData()->GetMetrics().PixHeight;

    boost::intrusive_ptr<CBaseWindow> window(new CBaseWindow());
    window->SetSize(100, 80);
    boost::intrusive_ptr<CTreeWidget> tree(new CTreeWidget());
    window->AddWidget(tree);
    tree->SetFont(&font.Font());
    tree->SetIndent(10);
    tree->SetCheckTexture(&check);
    tree->SetColor(CTreeWidget::ColorSelection, Color(255, 0, 0, 255));
    tree->SetSize(100, 80);
    // Spaces give a row its text width without drawing glyphs, so a sampled pixel shows the fill
    // or the background.
    Node* selected = tree->AddNode(CImage(), L"  ", nullptr, 0, 0);
    selected->RaiseFlag(Node::FlagSelected);
    Node* group = tree->AddNode(CImage(), L"  ", nullptr, 0, 0);
    group->RaiseFlag(Node::FlagGroup);
    // Neither group is expanded: this one differs from the one above in having no children, which
    // alone makes it show frame 0.
    Node* open = tree->AddNode(CImage(), L"  ", nullptr, 0, 0);
    open->RaiseFlag(Node::FlagGroup);
    tree->AddNode(CImage(), L"  ", group, 0, 0);

    ASSERT_TRUE(m_Renderer->BeginScene());
    window->Draw(m_Renderer.get());
    const Frame frame = Present();
    // The space above the centred box. In a row 16 high it would be 4, so adding another 4 samples
    // the middle of the box.
    const int box = (line - 8) / 2;
    EXPECT_EQ(frame.At(12, line / 2), 0xFFFF0000u);          // the selected row's text area
    // This row is the selected one, so the pixel also shows that the fill does not reach into the
    // column of the box.
    EXPECT_EQ(frame.At(5, line / 2), 0xFF000000u);           // a leaf has no box
    EXPECT_EQ(frame.At(4, line + box + 4), 0xFFFFFF00u);     // collapsed with children: frame 1
    EXPECT_EQ(frame.At(4, 2 * line + box + 4), 0xFF00FF00u); // no children: frame 0
    EXPECT_EQ(frame.At(12, line + line / 2), 0xFF000000u);   // not selected
}
} // namespace
