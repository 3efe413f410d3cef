// The tree widget from scripts: trees built, walked, changed and selected,
// their events carried into Lua handlers, and what goes wrong reported.
#include "bindings/bindquest.h"
#include "graphics/texture.h"
#include "gui/basewindow.h"
#include "gui/cursor.h"
#include "gui/treewidget.h"
#include "tests/bindings/boundlua.h"
#include "tests/core/logcapture.h"
#include "tests/graphics/fontfixture.h"

#include <memory>

namespace
{
using bw::gui::CTreeWidget;
typedef CTreeWidget::CNode Node;

// File-level because Expose takes plain functions, which cannot reach the fixture's members. SetUp
// fills both pointers and TearDown empties them, so they are null outside a running test of this
// fixture.
boost::intrusive_ptr<CTreeWidget> g_Tree;
bw::gui::BaseWindowPtr g_TreeWindow;

// Hands the script the raw pointer while g_Tree keeps its count, so the tree outlives whatever the
// script does with it until TearDown.
CTreeWidget* LaidOutTree()
{
    return g_Tree.get();
}
bw::gui::CBaseWindow* TreeWindow()
{
    return g_TreeWindow.get();
}
const bw::graphics::CTexture* IconTexture()
{
    // Static, so the address given to a script's CImage stays valid however long that image lives.
    // The 8 by 8 size fixes the icon area that the drag test clicks: with an indent of 10 it
    // covers x 10..18.
    static const bw::graphics::CTexture icon(nullptr, 8, 8);
    return &icon;
}

// A tree in a window, laid out in the layout font: rows 20 apart, indent 10,
// no expand box and no icon, so a top-level row of two letters spans x 0..40.
class TreeApiTest : public bwtest::BoundApiTest
{
protected:
    // Builds the tree natively, then exposes it to scripts as test.Tree(), and last runs the Lua
    // helpers, which all the tests below rely on. Assertions on coordinates depend on the font,
    // the indent and the 200 by 200 size set here.
    void SetUp() override
    {
        g_TreeWindow = new bw::gui::CBaseWindow("main");
        g_Tree = new CTreeWidget();
        // The tree gets the address of a font that belongs to m_Font, so the fixture's font has to
        // outlive the tree's use of it.
        g_Tree->SetFont(&m_Font.Font());
        g_Tree->SetIndent(10);
        g_Tree->SetSize(200, 200);
        g_TreeWindow->AddWidget(g_Tree);
        Expose("Tree", &LaidOutTree);
        Expose("Window", &TreeWindow);
        Expose("IconTexture", &IconTexture);
        // These globals stay in the main Lua state for the whole test, so a later RunLua can use
        // them. text turns a node's text into a Lua string that compares with a literal. texts
        // starts at the given node, follows GetNextSibling and joins with spaces, giving 'a b' for
        // two rows and '' for nil; it does not go down into children.
        ASSERT_TRUE(RunLua("g = bw.gui; T = g.CTreeWidget; N = T.CNode\n"
                           "icon = bw.graphics.CImage(nil)\n"
                           "function text(s) return tostring(s) end\n"
                           "function texts(first)\n"
                           "  local out, n = {}, first\n"
                           "  while n do out[#out + 1] = text(n.GetText()); n = n.GetNextSibling() end\n"
                           "  return table.concat(out, ' ')\n"
                           "end"));
    }
    // Drops both references while m_Font still exists, since members are destroyed after TearDown.
    // Without this the globals would carry a tree with a pointer to a dead font into the next
    // test.
    void TearDown() override
    {
        g_TreeWindow.reset();
        g_Tree.reset();
    }
    // Runs code that must report exactly one error and go on; gives its text.
    std::string ReportOf(const std::string& code)
    {
        // The count before the run is also the index of the first new message box: with two errors
        // reported so far, the new one is Boxes()[2]. This holds as long as each counted error has
        // one box.
        size_t before = ErrorCount();
        // Run is expected to succeed although an error is reported, because a failing bound call
        // does not make the run itself fail. Tests use this to read globals afterwards that the
        // same code set.
        EXPECT_TRUE(lua.Run(code)) << code;
        EXPECT_EQ(before + 1, ErrorCount()) << code << "\n" << LastError();
        // When nothing was reported there is no box at that index, so an empty string is returned
        // and the caller's comparison fails instead of reading past the end.
        return ErrorCount() > before ? boxes.Boxes()[before].text : std::string();
    }

    // Constructed before SetUp and destroyed after TearDown, which covers the time in which g_Tree
    // points at its font.
    bwtest::TestFont m_Font{bwtest::LayoutFontSpec()};
};

TEST_F(TreeApiTest, TheTreeItsNodesAndTheirConstants)
{
    // The numbers are pinned because handlers receive the event as a plain number and scripts may
    // compare with literals. The new tree is in no window, so its values are the defaults: no
    // nodes, an empty id and a broadcast mask equal to BroadcastOnMouseUp.
    EXPECT_TRUE(RunLua("assert(g.CTreeWidgetPtrT and T.SelectedNodesT and N)\n"
                       "for _, k in ipairs{'iterator', 'const_iterator', 'reverse_iterator',\n"
                       "                   'const_reverse_iterator'} do assert(T.SelectedNodesT[k], k) end\n"
                       "assert(T.CNodePtrT == nil and g.CNodePtrT == nil)\n"
                       "local events = {EventNodeAdded = 0, EventNodeMoved = 1, EventNodeRemoved = 2,\n"
                       "  EventCheckNodeParent = 3, EventIconClicked = 4, EventTextDoubleClick = 5,\n"
                       "  EventOnNodeSelection = 6}\n"
                       "for n, v in pairs(events) do assert(T[n] == v, n) end\n"
                       "assert(N.FlagSelected == 1 and N.FlagExpanded == 2 and N.FlagGroup == 4)\n"
                       "assert(T.BroadcastOnMouseUp == 64, 'the widget constants come with the base')\n"
                       "local t = T()\n"
                       "assert(t.GetFirstNode() == nil and text(t.GetId()) == '')\n"
                       "assert(t.GetBroadcastMask() == 64 and t.GetLayer() == 0)\n"
                       "assert(not pcall(N), 'scripts make nodes through their tree only')"));
}

// The third argument of MoveNode is the sibling to stand after, and nil means first: moving a2
// under a with nil turns 'a1 a2' into 'a2 a1'. The top-level nodes hang under a root node with
// empty text and the group flag, reached here through a.GetParent().
TEST_F(TreeApiTest, ScriptsBuildWalkMoveAndRemoveNodes)
{
    // Both b and a1 carry user data 8, and the search returns a1, because a's children are visited
    // before a's next sibling b. Later, root is set to nil before collecting, since a script
    // variable would keep the root alive and b.GetParent() could still find it. The short AddNode
    // form takes type and data without a parent, so 'b' gets type 3 and data 8.
    EXPECT_TRUE(RunLua(
        "local t = T()\n"
        "local a = t.AddNode(icon, 'a', nil, 0, 7)\n"
        "local b = t.AddNode(icon, 'b', 3, 8)\n"
        "assert(texts(t.GetFirstNode()) == 'a b', 'nil parent and the short form both append at top')\n"
        "assert(a.GetUserData() == 7 and a.GetUserType() == 0 and b.GetUserType() == 3)\n"
        "assert(t.AddNode(icon, 'x', a, 0, 0) == nil, 'only a group takes children')\n"
        "a.RaiseFlag(N.FlagGroup)\n"
        "local a1 = t.AddNode(icon, 'a1', a, 0, 8)\n"
        "local a2 = t.AddNode(icon, 'a2', a, 0, 9)\n"
        "assert(texts(a.GetFirstChild()) == 'a1 a2' and a2.GetPrevSibling().GetUserData() == 8)\n"
        "local root = a.GetParent()\n"
        "assert(root and text(root.GetText()) == '' and root.ReadFlag(N.FlagGroup))\n"
        "assert(root.GetParent() == nil and a1.GetParent().GetUserData() == 7)\n"
        "-- found depth-first, collapsed groups included, the first of equals\n"
        "assert(t.FindNodeByUserData(8).GetText() == a1.GetText())\n"
        "assert(t.FindNodeByUserData(9) and t.FindNodeByUserData(99) == nil)\n"
        "-- moves: refused under itself, into its own subtree, under no group, to where it is\n"
        "assert(not t.MoveNode(a, a, nil) and not t.MoveNode(a, a1, nil))\n"
        "assert(not t.MoveNode(a1, b, nil) and not t.MoveNode(a2, a, a1))\n"
        "assert(not t.MoveNode(a2, a, b), 'after must be a child of the new parent')\n"
        "assert(t.MoveNode(a2, a, nil) and texts(a.GetFirstChild()) == 'a2 a1')\n"
        "assert(t.MoveNode(a1, root, a) and texts(t.GetFirstNode()) == 'a a1 b')\n"
        "assert(texts(a.GetFirstChild()) == 'a2')\n"
        "-- a node a script keeps outlives its removal, without links\n"
        "t.RemoveNode(a)\n"
        "collectgarbage(); collectgarbage()\n"
        "assert(texts(t.GetFirstNode()) == 'a1 b' and a.GetParent() == nil)\n"
        "assert(text(a.GetFirstChild().GetText()) == 'a2', 'the removed node keeps its subtree')\n"
        "t.RemoveNode(root); assert(texts(t.GetFirstNode()) == 'a1 b', 'the root stays')\n"
        "t.Clear(); root = nil; collectgarbage(); collectgarbage()\n"
        "assert(t.GetFirstNode() == nil and b.GetParent() == nil, 'a parent gone is no parent')\n"
        "assert(t.AddNode(icon, 'c', 0, 0) and texts(t.GetFirstNode()) == 'c')\n"
        "assert(t.AddNode(icon, 'z', b, 0, 0) == nil, 'a node of no tree is no parent')\n"
        "-- a tree that has no scroll bars reads 0 and ignores a new value\n"
        "t.ScrollToNode(t.GetFirstNode()); t.SetScrollValue(true, 24)\n"
        "assert(t.GetScrollValue(true) == 0 and t.GetScrollValue(false) == 0)"));
}

// RaiseFlag and ClearFlag take masks, and ReadFlag is true when any bit of its mask is set.
// Traced: raise 1 gives 1; raise 3 changes nothing as bit 1 is already set; raise 6 gives 7; clear
// 3 leaves 4; clear 6 leaves 0.
TEST_F(TreeApiTest, NodeTextsColoursUserDataAndFlags)
{
    // User data is a 32-bit int, so Lua numbers are truncated toward zero and wrapped: 2.9 gives
    // 2, -2.9 gives -2, and 2^32 - 1 gives -1. A boolean counts as 1 or 0, and nil as text gives
    // an empty text.
    EXPECT_TRUE(RunLua("local t = T()\n"
                       "local n = t.AddNode(icon, 'été', 0, 0)\n"
                       "assert(text(n.GetText()) == 'été')\n"
                       "n.SetText('ok'); n.SetText(nil); assert(text(n.GetText()) == '')\n"
                       "local c = n.GetColor()\n"
                       "assert(c.Red == 0 and c.Green == 0 and c.Blue == 0 and c.Alpha == 0)\n"
                       "n.SetColor(bw.graphics.Color(10, 20, 30, 40))\n"
                       "assert(n.GetColor() == bw.graphics.Color(10, 20, 30, 40))\n"
                       "n.SetUserType(-5); assert(n.GetUserType() == -5)\n"
                       "n.SetUserData(2.9); assert(n.GetUserData() == 2)\n"
                       "n.SetUserData(-2.9); assert(n.GetUserData() == -2)\n"
                       "n.SetUserData(true); assert(n.GetUserData() == 1)\n"
                       "n.SetUserData(2^32 - 1); assert(n.GetUserData() == -1, 'cut to 32 bits')\n"
                       "-- raised only when none is set, cleared when any is\n"
                       "n.RaiseFlag(N.FlagSelected); n.RaiseFlag(3)\n"
                       "assert(n.ReadFlag(1) and not n.ReadFlag(2) and not n.ReadFlag(0))\n"
                       "n.RaiseFlag(6); assert(n.ReadFlag(2) and n.ReadFlag(4) and n.ReadFlag(6))\n"
                       "n.ClearFlag(3); assert(not n.ReadFlag(3) and n.ReadFlag(4))\n"
                       "n.ClearFlag(6); assert(not n.ReadFlag(7))\n"
                       "assert(n.GetIcon().GetTexture() == nil)"));
    // Lua itself would turn the string '12' into a number in arithmetic, but the binding does not
    // accept it for an int parameter and reports a mismatch.
    EXPECT_NE(std::string::npos,
              ReportOf("local n = T().AddNode(icon, 'a', 0, 0); n.SetUserData('12')")
                  .find("Can't match method to call 'bw.gui.CTreeWidget.CNode.SetUserData', candidates are:\n"
                        "SetUserData(int)\n"))
        << LastError();
    // A number with no integer matches no int parameter; the node keeps its data.
    for (const char* number : {"1e12", "-2^31 - 1", "2^32", "0/0", "1/0", "-1/0"})
    {
        // Position 0 means that the report begins with this text. The limits are tight: 2^32 is
        // refused although 2^32 - 1 is accepted above, and -2^31 - 1 lies one below the smallest
        // int. The variable n is global on purpose, so that the next run can look at the same
        // node.
        EXPECT_EQ(0u,
                  ReportOf(std::string("n = T().AddNode(icon, 'a', 0, 0); n.SetUserData(7); n.SetUserData(") +
                           number + ")")
                      .find("Can't match method to call 'bw.gui.CTreeWidget.CNode.SetUserData', candidates "
                            "are:\nSetUserData(int)\nParameters are:\n* number\n"))
            << number;
        // The value 7 was set before the refused call, so reading it back shows that the mismatch
        // was found before anything was stored.
        EXPECT_TRUE(RunLua("assert(n.GetUserData() == 7)")) << number;
    }
}

// Each log entry is event:node:second. For event 3, the question before a move, second is the new
// parent, and nil stands for the top level. For event 1, sent after the move, second is the old
// parent, so '1:b:' with empty text means that b came from the root. The last entry, 3:a:a, shows
// that the handler is asked even about moving a node under itself.
TEST_F(TreeApiTest, EventsReachTheLuaHandlerInOrder)
{
    // With answer unset the handler returns true, so moves are allowed until the script assigns
    // it. In the last part other reaches 4: one for adding y, two for moving z (event 3 asks,
    // event 1 tells) and one for adding w. Swap returns false for the add of z, yet z is in the
    // tree and can be moved, so the answer to an add is not a veto.
    EXPECT_TRUE(
        RunLua("seen = {}\n"
               "ui = {tree = {}}\n"
               "function ui.tree.OnEvent(tree, event, node, second)\n"
               "  seen[#seen + 1] = event .. ':' .. text(node.GetText()) .. ':' ..\n"
               "    (second and text(second.GetText()) or 'nil')\n"
               "  assert(tree.GetFirstNode() ~= nil, 'the tree comes first')\n"
               "  return answer == nil or answer\n"
               "end\n"
               "t = T(); t.SetEventHandler(bw.lua.CLua.GetLua('main'), 'ui.tree.OnEvent')\n"
               "a = t.AddNode(icon, 'a', 0, 0); a.RaiseFlag(N.FlagGroup)\n"
               "b = t.AddNode(icon, 'b', a, 0, 0)\n"
               "assert(t.MoveNode(b, a.GetParent(), a), 'to the top, after a')\n"
               "assert(t.MoveNode(b, a, nil))\n"
               "t.RemoveNode(b)\n"
               "answer = false; assert(not t.MoveNode(a, a, nil))\n"
               "assert(table.concat(seen, ' ') ==\n"
               "  '0:a:nil 0:b:nil 3:b:nil 1:b:a 3:b:a 1:b: 2:b:nil 3:a:a', table.concat(seen, ' '))"));
    // Answers: booleans as they are, numbers truncated toward zero.
    EXPECT_TRUE(RunLua("answers = {}\n"
                       "for _, r in ipairs{{0, false}, {0.9, false}, {-0.5, false}, {1, true}, {-1, true},\n"
                       "                   {2, true}, {true, true}, {false, false}} do\n"
                       "  answer = r[1]\n"
                       "  local moved = t.MoveNode(t.AddNode(icon, 'x', 0, 0), a, nil)\n"
                       "  assert(moved == r[2], tostring(r[1]))\n"
                       "end"));
    // A second handler replaces the first, also from inside the first.
    EXPECT_TRUE(RunLua(
        "other = 0; function Other() other = other + 1; return true end\n"
        "local count = #seen\n"
        "t.SetEventHandler(bw.lua.CLua.GetLua('main'), 'Other')\n"
        "t.AddNode(icon, 'y', 0, 0)\n"
        "assert(other == 1 and #seen == count)\n"
        "function Swap(tree) tree.SetEventHandler(bw.lua.CLua.GetLua('main'), 'Other'); return false end\n"
        "t.SetEventHandler(bw.lua.CLua.GetLua('main'), 'Swap')\n"
        "-- the add runs Swap, which hands the move over to Other\n"
        "assert(t.MoveNode(t.AddNode(icon, 'z', 0, 0), a, nil) and other == 3, 'asked and told')\n"
        "t.AddNode(icon, 'w', 0, 0); assert(other == 4)"));
}

TEST_F(TreeApiTest, AHandlerThatFailsIsReportedAndTheTreeGoesOn)
{
    // The names are global because the runs below keep working on the same tree. No handler is
    // installed yet, so the setup itself reports nothing.
    const std::string setup = "t = T(); g1 = t.AddNode(icon, 'g', 0, 0); g1.RaiseFlag(N.FlagGroup)\n"
                              "n = t.AddNode(icon, 'n', 0, 0)\n";
    // ReportOf demands exactly one error for each piece of code. That works with MoveNode because
    // a failed handler answers false to the question, the move stops there, and no second event
    // follows to fail again.
    ASSERT_TRUE(RunLua(setup));
    // A missing function: reported with its name on every event, never called,
    // and the answer is false.
    EXPECT_EQ("CallLuaFunction: error - can't find function Missing.",
              ReportOf("t.SetEventHandler(bw.lua.CLua.GetLua('main'), 'Missing')\n"
                       "moved = t.MoveNode(n, g1, nil)"));
    // The refused node is still linked in the tree: its parent is there and has a first child.
    EXPECT_TRUE(RunLua("assert(moved == false and n.GetParent().GetFirstChild() ~= nil)"));
    // Here a.b is the number 5, so the dotted path cannot be followed to c. The report gives the
    // whole path as it was installed, not the part that failed.
    EXPECT_EQ("CallLuaFunction: error - can't find function a.b.c.",
              ReportOf("a = {b = 5}; t.SetEventHandler(bw.lua.CLua.GetLua('main'), 'a.b.c')\n"
                       "t.MoveNode(n, g1, nil)"));
    // A nil name is taken as an empty one, hence the gap before the full stop in the message.
    // Installing it does not remove the handler: the event is still sent and the lookup fails.
    EXPECT_EQ("CallLuaFunction: error - can't find function .",
              ReportOf("t.SetEventHandler(bw.lua.CLua.GetLua('main'), nil); t.MoveNode(n, g1, nil)"));
    // A handler that raises: its text, unchanged.
    std::string raised = ReportOf("function Raise() error('no %s here') end\n"
                                  "t.SetEventHandler(bw.lua.CLua.GetLua('main'), 'Raise')\n"
                                  "moved = t.MoveNode(n, g1, nil)");
    // The percent sign checks that the error text is not used as a format string on its way to the
    // report. Only a part is searched for, since Lua's error puts the position in front of the
    // message.
    EXPECT_NE(std::string::npos, raised.find("no %s here")) << raised;
    // A handler that answers nothing: the conversion report, false.
    EXPECT_EQ("CallLuaFunction: return value can't be converted to desired type.",
              ReportOf("function Mute() end\n"
                       "t.SetEventHandler(bw.lua.CLua.GetLua('main'), 'Mute')\n"
                       "moved = t.MoveNode(n, g1, nil)"));
    // The string 'yes' would be true in a Lua condition, but it does not convert to the boolean
    // answer. The single event of an add is enough to cause the report.
    EXPECT_EQ("CallLuaFunction: return value can't be converted to desired type.",
              ReportOf("function Wordy() return 'yes' end\n"
                       "t.SetEventHandler(bw.lua.CLua.GetLua('main'), 'Wordy'); t.AddNode(icon, 'w', 0, 0)"));
    // Both n and w stand at the top level: the failed answers kept n from moving but did not keep
    // w from being added.
    EXPECT_TRUE(RunLua("assert(moved == false and texts(t.GetFirstNode()) == 'g n w')"));
}

TEST_F(TreeApiTest, AHandlerOutlivesItsLuaState)
{
    // Declared outside the inner block so that it captures what is logged after the second Lua
    // state is destroyed.
    bwtest::LogCapture log;
    {
        // A second state, known by the name 'other', lives only to the end of this block. The tree
        // belongs to the fixture and lives on with a handler whose state is gone.
        bw::lua::CLua other("other", false);
        // The new state needs its own bindings before Install can call SetEventHandler or look up
        // its own state through GetLua.
        bw::lua::CLua::BindBW(other);
        ASSERT_TRUE(other.Run("function Refuse() return false end"));
        ASSERT_TRUE(
            other.Run("function Install(t) t.SetEventHandler(bw.lua.CLua.GetLua('other'), 'Refuse') end"));
        // The handler is installed from inside the other state, while the next script drives the
        // same tree from the main state. The refused move proves that the event crosses from one
        // state to the other.
        other.CallLuaFunction<void>("Install", g_Tree.get());
        ASSERT_TRUE(RunLua("a = test.Tree().AddNode(icon, 'aa', 0, 0); a.RaiseFlag(N.FlagGroup)\n"
                           "b = test.Tree().AddNode(icon, 'bb', 0, 0)\n"
                           "assert(not test.Tree().MoveNode(b, a, nil), 'the handler refuses')"));
    }
    // The state is gone: the tree behaves as without a handler, and says so once.
    EXPECT_TRUE(RunLua("assert(test.Tree().MoveNode(b, a, nil) and text(b.GetParent().GetText()) == 'aa')\n"
                       "assert(test.Tree().MoveNode(b, a.GetParent(), a))"));
    // The last move put b back at the top level right after a, so b is the second row and the
    // sibling of the first node.
    Node* b = g_Tree->GetFirstNode()->GetNextSibling();
    // y 26 lies in the second row, which starts at 20. The click would ask the handler about the
    // selection; with its state gone, the node is selected as if no handler were set.
    EXPECT_TRUE(
        g_Tree->OnMouseDown(bw::misc::Vector<int>(20, 24 + 2), bw::gui::CBaseWidget::LeftButton, 0, false));
    EXPECT_TRUE(b->ReadFlag(Node::FlagSelected));
    // Two moves and a click came after the state was destroyed, yet one line is expected, so the
    // message must not be repeated for each event.
    EXPECT_EQ(1u, log.CountLines("lua", 2, "tree event handler Refuse: its Lua state is gone")) << log.Text();
}

// The handler refuses only EventOnNodeSelection, and only while allow is false; other events get
// true. A refused click still returns true from OnMouseDown, so the return value does not tell
// whether a node was selected.
TEST_F(TreeApiTest, ClicksAskTheHandlerBeforeTheySelect)
{
    // y 2 falls in the row of aa and y 26 in the row of bb. The log ends '6aa 6bb': one question
    // for each press, and none for the release.
    EXPECT_TRUE(
        RunLua("asked = {}\n"
               "function Select(tree, event, node) asked[#asked + 1] = event .. text(node.GetText())\n"
               "  return event ~= T.EventOnNodeSelection or allow end\n"
               "t = test.Tree(); t.SetEventHandler(bw.lua.CLua.GetLua('main'), 'Select')\n"
               "aa = t.AddNode(icon, 'aa', 0, 0); bb = t.AddNode(icon, 'bb', 0, 0)\n"
               "local left = g.CBaseWidget.LeftButton\n"
               "allow = false\n"
               "assert(t.OnMouseDown(bw.misc.IntVector(20, 2), left, 0, false))\n"
               "assert(not aa.ReadFlag(N.FlagSelected), 'refused')\n"
               "allow = true\n"
               "t.OnMouseDown(bw.misc.IntVector(20, 26), left, 0, false)\n"
               "t.OnMouseUp(bw.misc.IntVector(20, 26), left, 0, false)\n"
               "assert(bb.ReadFlag(N.FlagSelected) and not aa.ReadFlag(N.FlagSelected))\n"
               "assert(table.concat(asked, ' ') == '0aa 0bb 6aa 6bb', table.concat(asked, ' '))"));
    // The hit test from a script: the node and its row.
    EXPECT_TRUE(RunLua("local r = bw.misc.FloatRect(0, 0, 0, 0)\n"
                       "local n = t.FindNodeByPos(bw.misc.FloatVector(5, 30), r)\n"
                       "assert(text(n.GetText()) == 'bb')\n"
                       "assert(r.X == 0 and r.Y == 20 and r.Width == 40 and r.Height == 21)\n"
                       "assert(t.FindNodeByPos(bw.misc.FloatVector(5, 90), r) == nil and r.Width == 0)"));
    // Far away but whole pixels: no node. A coordinate with no pixel refuses
    // the call, naming it, and leaves the rectangle as it was.
    EXPECT_TRUE(
        RunLua("local r = bw.misc.FloatRect(1, 2, 3, 4)\n"
               "assert(t.FindNodeByPos(bw.misc.FloatVector(5, 2^31 - 128), r) == nil and r.Width == 0)\n"
               "assert(t.FindNodeByPos(bw.misc.FloatVector(-2^31, 5), r) == nil and r.Width == 0)"));
    // These coordinates have no 32-bit integer value, unlike the two accepted just above: -2^31 is
    // the smallest int, and 2^31 - 128 is the largest float below 2^31, as floats of that size are
    // 128 apart. A miss sets the rectangle's width to 0, while a refusal must not touch the
    // rectangle.
    const struct
    {
        // Lua source text rather than a number, so that "0/0" and "1/0" produce nan and infinity
        // inside the script.
        const char* x;
        const char* y;
        // How the message prints the value. It is a float shown with up to eight significant
        // digits, so 2^32, which is 4294967296, appears as 4.2949673e+09.
        const char* shown;
    } refused[] = {{"1e30", "0", "1e+30"}, {"5", "-1e30", "-1e+30"}, {"0/0", "5", "nan"},
                   {"5", "1/0", "inf"},    {"-1/0", "5", "-inf"},    {"5", "2^32", "4.2949673e+09"}};
    for (const auto& c : refused)
    {
        // Both r and found are global so that the check after the report can see them. The
        // rectangle starts as 1, 2, 3, 4, which makes any write to it visible.
        const std::string report = ReportOf(std::string("r = bw.misc.FloatRect(1, 2, 3, 4)\n"
                                                        "found = t.FindNodeByPos(bw.misc.FloatVector(") +
                                            c.x + ", " + c.y + "), r)");
        // The whole text is compared, including the line break at its end. When y is the bad
        // coordinate the report names y's value, so both coordinates are checked.
        EXPECT_EQ("FindNodeByPos: C++ exception: the number " + std::string(c.shown) +
                      " has no 32-bit integer value\n",
                  report)
            << c.x << ", " << c.y;
        EXPECT_TRUE(RunLua("assert(found == nil and r == bw.misc.FloatRect(1, 2, 3, 4))"))
            << c.x << ", " << c.y;
    }
}

// An entry in answers overrides the handler's reply for that event. Without one it returns true,
// except for icon clicks and double clicks, where false means not handled and leaves the tree to
// its own behaviour. The handler is installed after the nodes are added, so the log has no add
// events.
TEST_F(TreeApiTest, IconClicksDoubleClicksAndDropsReachTheHandler)
{
    using bw::misc::Vector;
    const auto left = bw::gui::CBaseWidget::LeftButton;
    // Rows of an 8 by 8 icon at x 10..18 and two letters of text at 18..48.
    ASSERT_TRUE(RunLua("seen = {}; answers = {}\n"
                       "function OnTree(tree, event, node, second)\n"
                       "  seen[#seen + 1] = event .. text(node.GetText()) .. (second and ':' .. "
                       "text(second.GetText()) or '')\n"
                       "  if answers[event] ~= nil then return answers[event] end\n"
                       "  return event ~= T.EventIconClicked and event ~= T.EventTextDoubleClick\n"
                       "end\n"
                       "local t, image = test.Tree(), bw.graphics.CImage(test.IconTexture())\n"
                       "gg = t.AddNode(image, 'gg', 0, 0); gg.RaiseFlag(N.FlagGroup)\n"
                       "aa = t.AddNode(image, 'aa', 0, 0); bb = t.AddNode(image, 'bb', 0, 0)\n"
                       "t.SetEventHandler(bw.lua.CLua.GetLua('main'), 'OnTree')\n"
                       "answers[T.EventIconClicked] = true; answers[T.EventTextDoubleClick] = true"));
    // A handled icon click selects nothing; a handled double click leaves the group as it is.
    EXPECT_TRUE(g_Tree->OnMouseDown(Vector<int>(14, 10), left, 0, false));
    // x 30 is in the text area and y 10 in the first row, gg. The reply is still true here, so the
    // group must stay collapsed.
    EXPECT_TRUE(g_Tree->OnDoubleClick(Vector<int>(30, 10), 0, false));
    EXPECT_TRUE(RunLua("assert(not gg.ReadFlag(N.FlagSelected) and not gg.ReadFlag(N.FlagExpanded))\n"
                       "answers[T.EventTextDoubleClick] = false"));
    // The same double click, now answered with false: the tree expands gg itself, even though it
    // has no children yet.
    EXPECT_TRUE(g_Tree->OnDoubleClick(Vector<int>(30, 10), 0, false));
    EXPECT_TRUE(RunLua("assert(gg.ReadFlag(N.FlagExpanded), 'not handled: the tree expands it')"));
    // bb dragged into the middle of gg's row: asked on the way, moved on release.
    EXPECT_TRUE(g_Tree->OnMouseDown(Vector<int>(30, 50), left, 0, false));
    // y 10 is the middle of gg's row, which means a drop into the group rather than beside it. The
    // handler is asked with gg as the new parent.
    g_Tree->OnMouseMove(Vector<int>(30, 10), 0, false);
    // The release performs the accepted move without asking again: the log has a single 3bb:gg
    // followed by 1bb:, whose empty second text is the root that bb left.
    g_Tree->OnMouseUp(Vector<int>(30, 10), left, 0, false);
    // aa may not go there: the drag shows no place, and the release (asking again) moves nothing.
    EXPECT_TRUE(RunLua("answers[T.EventCheckNodeParent] = false"));
    // The same point now hits aa. gg is expanded and holds bb, so the rows are gg, bb, aa, and y
    // 50 falls in the third one.
    EXPECT_TRUE(g_Tree->OnMouseDown(Vector<int>(30, 50), left, 0, false));
    g_Tree->OnMouseMove(Vector<int>(30, 10), 0, false);
    g_Tree->OnMouseUp(Vector<int>(30, 10), left, 0, false);
    // The parent of aa has no parent itself, so it is the root and aa did not move. The two
    // entries 3aa:gg are the question during the drag and the one on release.
    EXPECT_TRUE(
        RunLua("assert(bb.GetParent().GetText() == gg.GetText() and aa.GetParent().GetParent() == nil)\n"
               "assert(table.concat(seen, ' ') == '4gg 5gg 5gg 6bb 3bb:gg 1bb: 6aa 3aa:gg 3aa:gg',\n"
               "       table.concat(seen, ' '))"));
}

// GetSelectedNodes replaces the contents of the list: the two entries pushed first are gone and
// the size is 2, not 4. The order is that of the tree, so a1 comes before b although b was flagged
// first.
TEST_F(TreeApiTest, SelectedNodesAreCollectedAndKept)
{
    // A nil entry is allowed in the list. The iterator calls are spelled _end() because end is a
    // reserved word in Lua. After a is removed, set to nil and collected, a1 lives on through sel
    // and has no parent any more. ClearSelection works through the tree's own nodes, so the flag
    // of b, which has left the tree, stays set.
    EXPECT_TRUE(RunLua(
        "t = T()\n"
        "a = t.AddNode(icon, 'a', 0, 1); a.RaiseFlag(N.FlagGroup)\n"
        "a1 = t.AddNode(icon, 'a1', a, 0, 2); b = t.AddNode(icon, 'b', 0, 3)\n"
        "sel = T.SelectedNodesT(); sel.push_back(b); sel.push_back(nil)\n"
        "assert(sel.size() == 2 and sel.at(1) == nil and sel.at(0).GetUserData() == 3)\n"
        "b.RaiseFlag(N.FlagSelected); a1.RaiseFlag(N.FlagSelected)\n"
        "t.GetSelectedNodes(sel)\n"
        "assert(sel.size() == 2, 'only the selected, collapsed parents included')\n"
        "assert(sel.at(0).GetUserData() == 2 and sel.at(1).GetUserData() == 3)\n"
        "local it, seen = sel.begin(), {}\n"
        "while not (it == sel._end()) do seen[#seen + 1] = text(it.value.GetText()); it.inc() end\n"
        "assert(table.concat(seen, ' ') == 'a1 b')\n"
        "assert(text(sel.rbegin().value.GetText()) == 'b' and (sel.begin() + 1).value.GetUserData() == 3)\n"
        "assert(sel.begin() < sel._end() and (sel._end() - 2) == sel.begin())\n"
        "t.UpdateNodes(); assert(a.ReadFlag(N.FlagExpanded), 'selected nodes are shown')\n"
        "-- the selection keeps its nodes: removed from the tree, still there\n"
        "t.RemoveNode(a); t.Clear(); a = nil; a1 = nil; b = nil\n"
        "collectgarbage(); collectgarbage()\n"
        "assert(text(sel.at(0).GetText()) == 'a1' and sel.at(0).GetParent() == nil)\n"
        "t.ClearSelection(); assert(sel.at(1).ReadFlag(N.FlagSelected), 'a node of no tree')"));
    // Iterators move within their vector only.
    EXPECT_NE(std::string::npos, ReportOf("local x = sel.begin() + 3").find("C++ exception")) << LastError();
    // The list holds two nodes, so positions 0 to 2 are valid, with 2 being the end. One step
    // before the beginning raises an error, as does begin() + 3 above.
    EXPECT_NE(std::string::npos, ReportOf("local x = sel.begin() - 1").find("C++ exception")) << LastError();
    // The list held the last script references to the removed nodes, so clearing it and collecting
    // lets them go; this must pass without an error.
    EXPECT_TRUE(RunLua("sel.clear(); collectgarbage(); collectgarbage()"));
}

TEST_F(TreeApiTest, ScriptMadeTreesLiveAsLongAsAnyoneCountsThem)
{
    // After t is nil the window's reference is what keeps the tree. The fixture's tree is in the
    // same window and was given no id either, so finding 'kept' under '' also shows that the
    // widget added later is found first. Casting a window to a tree gives nil instead of an error.
    EXPECT_TRUE(RunLua("local t = T(); t.AddNode(icon, 'kept', 0, 0)\n"
                       "test.Window().AddWidget(t); t = nil\n"
                       "collectgarbage(); collectgarbage()\n"
                       "local w = test.Window().GetWidget('')\n"
                       "local tree = __cast(w.get(), 'bw.gui.CTreeWidget')\n"
                       "assert(text(tree.GetFirstNode().GetText()) == 'kept')\n"
                       "local p = g.CTreeWidgetPtrT(T()); assert(p.GetFirstNode() == nil)\n"
                       "assert(__cast(test.Window(), 'bw.gui.CTreeWidget') == nil)"));
}

TEST_F(TreeApiTest, TheTreeStandsWhereAWidgetIsTakenAndCastsBackDown)
{
    // The first part differs from the Clear case in the building test: here the tree is merely let
    // go, and the held node n still has its root as parent. After that a tree is passed to
    // AddWidget and RemoveWidget as a widget, with a cast turning the found widget back into a
    // tree.
    EXPECT_TRUE(RunLua("-- a node a script holds keeps its tree and the tree's root\n"
                       "local t = T(); local n = t.AddNode(icon, 'n', 0, 0); t = nil\n"
                       "collectgarbage(); collectgarbage()\n"
                       "assert(n.GetParent() and n.GetParent().ReadFlag(N.FlagGroup))\n"
                       "local w = g.CWidget('plain', 0, 0)\n"
                       "assert(__cast(w, 'bw.gui.CTreeWidget') == nil, 'a plain widget is no tree')\n"
                       "local tree = T(); tree.AddNode(icon, 'x', 0, 0)\n"
                       "test.Window().AddWidget(tree)\n"
                       "local back = __cast(test.Window().GetWidget('').get(), 'bw.gui.CTreeWidget')\n"
                       "assert(text(back.GetFirstNode().GetText()) == 'x')\n"
                       "assert(test.Window().RemoveWidget(back))\n"
                       "-- a const tree gives const nodes, which change nothing\n"
                       "__const(tree)\n"
                       "assert(text(tree.GetFirstNode().GetText()) == 'x')"));
    // Constness passes from the tree to the nodes it returns. Reading the text works above, while
    // SetText finds no match; the report marks the method as const and lists the one candidate.
    EXPECT_NE(
        std::string::npos,
        ReportOf("local t = T(); t.AddNode(icon, 'x', 0, 0); __const(t); t.GetFirstNode().SetText('y')")
            .find("Can't match method to call 'bw.gui.CTreeWidget.CNode.SetText const', candidates are:\n"
                  "SetText(const std.wstring&)\n"))
        << LastError();
}

TEST_F(TreeApiTest, MismatchesNameTheTreesTypes)
{
    // The whole report is compared, so a change to a bound signature, to the order of the
    // overloads or to a type's script name has to be matched here. The parameter list shows what
    // the script passed, not what was expected.
    EXPECT_EQ("Can't match method to call 'bw.gui.CTreeWidget.AddNode', candidates are:\n"
              "AddNode(const bw.graphics.CImage&, const std.wstring&, bw.gui.CTreeWidget.CNode*, int, int)\n"
              "AddNode(const bw.graphics.CImage&, const std.wstring&, int, int)\n"
              "Parameters are:\n* string\nCaused by: no one can be used.\n",
              ReportOf("T().AddNode('x')"));
    EXPECT_EQ("Can't match method to call 'bw.gui.CTreeWidget.SetEventHandler', candidates are:\n"
              "SetEventHandler(bw.lua.CLua&, const char*)\n"
              "Parameters are:\n* string\nCaused by: no one can be used.\n",
              ReportOf("T().SetEventHandler('OnTree')"));
    // nil is refused for a reference parameter and is described by its Lua type, as it belongs to
    // no bound class.
    EXPECT_EQ("Can't match method to call 'bw.gui.CTreeWidget.GetSelectedNodes', candidates are:\n"
              "GetSelectedNodes(bw.gui.CTreeWidget.SelectedNodesT&)\n"
              "Parameters are:\n* lua type: nil\nCaused by: no one can be used.\n",
              ReportOf("T().GetSelectedNodes(nil)"));
    // The argument given has the right type; the call fails because the rectangle, which receives
    // the row found, is left out.
    EXPECT_EQ("Can't match method to call 'bw.gui.CTreeWidget.FindNodeByPos', candidates are:\n"
              "FindNodeByPos(const bw.misc.FloatVector&, bw.misc.FloatRect&)\n"
              "Parameters are:\n* custom class: bw.misc.FloatVector\nCaused by: no one can be used.\n",
              ReportOf("T().FindNodeByPos(bw.misc.FloatVector(1, 2))"));
    // A tree is not a node, so the list refuses it. Just the start of the report is compared, up
    // to the push_back candidate that takes a node pointer.
    std::string element = ReportOf("T.SelectedNodesT().push_back(T())");
    EXPECT_EQ(0u, element.find("Can't match method to call 'bw.gui.CTreeWidget.SelectedNodesT.push_back', "
                               "candidates are:\npush_back(bw.gui.CTreeWidget.CNode*)\n"))
        << element;
    // A const node is no parent to add under.
    std::string constParent = ReportOf("local t = T(); local a = t.AddNode(icon, 'a', 0, 0)\n"
                                       "__const(a); t.AddNode(icon, 'b', a, 0, 0)");
    // a is no group either, but that alone would give nil without a report, as the building test
    // shows. The error here comes from the const argument, before the tree looks at the parent.
    EXPECT_NE(std::string::npos, constParent.find("* custom class: const bw.gui.CTreeWidget.CNode"))
        << constParent;
}

// The node list sizes nothing beyond the state's container limit.
TEST_F(TreeApiTest, CountsForTheNodeListAreBounded)
{
    // Covers each way in which a script can pass a count: reserve, constructor, resize, assign and
    // insert. 4294967295 is the largest unsigned 32-bit value, and -1 must end in the same report
    // rather than pass as a small number.
    for (const char* call : {"T.SelectedNodesT().reserve(4294967295)", "T.SelectedNodesT(4294967295)",
                             "T.SelectedNodesT().resize(-1)", "T.SelectedNodesT().assign(4294967295, nil)",
                             "local s = T.SelectedNodesT(); s.insert(s.begin(), 4294967295, nil)"})
    {
        const std::string report = ReportOf(call);
        // The search text stops before the number, so the limit can change without touching this
        // test.
        EXPECT_NE(std::string::npos, report.find("C++ exception: a container of a script holds at most "))
            << call << ": " << report;
    }
    // An ordinary request still goes through. Capacity may exceed 100, as a vector is free to
    // reserve more than was asked for.
    EXPECT_TRUE(RunLua("local s = T.SelectedNodesT(); s.reserve(100); assert(s.capacity() >= 100)"));
}

TEST_F(TreeApiTest, TheCursorKindFollowsACustomCursor)
{
    // Even a nil custom cursor switches the kind to CursorCustom, so GetCursor no longer returns
    // the hand that was set before.
    EXPECT_TRUE(RunLua("local c = g.g_Cursor.Instance()\n"
                       "c.SetCursor(g.CCursor.CursorHand); assert(c.GetCursor() == 1)\n"
                       "c.SetCustomCursor(nil); assert(c.GetCursor() == g.CCursor.CursorCustom)"));
    // The cursor is a singleton that outlives the test, so its kind is put back for whatever runs
    // next. EXPECT_TRUE above does not leave the function on failure, so this line runs in that
    // case too.
    bw::gui::CCursor::Instance()->SetCursor(bw::gui::CCursor::CursorPointer);
}

TEST_F(TreeApiTest, QuestSelectionsFollowTreesThatScriptsBuild)
{
    // The fixture's setup script uses just the bw bindings; the qe table used below has to be
    // bound before the script runs.
    bw::bindings::BindQE(lua);
    // Each node's user data is the int handle of a quest object, and that is how the sync pairs
    // them; the scene node has 0. With false the selection goes from tree to quest, which also
    // clears key, raised by hand. With true it goes back: the group version updates nd but leaves
    // nk selected and ny unselected, and the full version then corrects both, so 'key' alone
    // remains. The local variables hold the quest objects throughout, since the nodes store plain
    // numbers.
    EXPECT_TRUE(RunLua(
        "local S = qe.CBaseSceneObject.FlagSelected\n"
        "local t = T()\n"
        "local door, knob, key = qe.CSceneGroup(), qe.CImageObject(), qe.CImageObject()\n"
        "local scene = t.AddNode(icon, 'scene', 0, 0); scene.RaiseFlag(N.FlagGroup)\n"
        "local nd = t.AddNode(icon, 'door', scene, 0, qe.TreeNodeToInt(door)); nd.RaiseFlag(N.FlagGroup)\n"
        "local nk = t.AddNode(icon, 'knob', nd, 0, qe.TreeNodeToInt(knob))\n"
        "local ny = t.AddNode(icon, 'key', scene, 0, qe.TreeNodeToInt(key))\n"
        "-- the tree's selection reaches the quest at any depth\n"
        "nd.RaiseFlag(N.FlagSelected); nk.RaiseFlag(N.FlagSelected); key.RaiseFlag(S)\n"
        "qe.SincSelection(t.GetFirstNode(), false)\n"
        "assert(door.ReadFlag(S) and knob.ReadFlag(S) and not key.ReadFlag(S))\n"
        "-- groups only, back into the tree\n"
        "door.ClearFlag(S); knob.ClearFlag(S); key.RaiseFlag(S)\n"
        "qe.SincGroupSelection(scene, true)\n"
        "assert(not nd.ReadFlag(N.FlagSelected) and nk.ReadFlag(N.FlagSelected))\n"
        "assert(not ny.ReadFlag(N.FlagSelected))\n"
        "qe.SincSelection(scene, true)\n"
        "local sel = T.SelectedNodesT(); t.GetSelectedNodes(sel)\n"
        "assert(sel.size() == 1 and text(sel.at(0).GetText()) == 'key')\n"
        "-- found again by the quest node's handle\n"
        "assert(text(t.FindNodeByUserData(qe.TreeNodeToInt(knob)).GetText()) == 'knob')"));
}
} // namespace
