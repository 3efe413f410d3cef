/*
 * Keeps nodes in a linked tree under a hidden root and shows the expanded part of it as rows of
 * equal height. WalkRows defines what a row is; hit testing, scroll ranges and drawing go through
 * it, so they agree. Mouse input becomes selection, expansion and drag-and-drop moves, with the
 * drop target recomputed when the pointer moves or rows shift. Ask calls the event handler, which
 * may change the tree, so nodes are held and looked up again after it. A parent owns its first
 * child and a child its next sibling; links back and upward are plain pointers.
 */
#include "gui/treewidget.h"

#include "core/log.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "graphics/font.h"
#include "graphics/fontdata.h"
#include "graphics/fontmanager.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "graphics/texturemanager.h"
#include "gui/attributes.h"
#include "gui/keycodes.h"
#include "gui/picturewidget.h"
#include "gui/scrollbarseam.h"
#include "gui/widgetfactory.h"

#include <algorithm>

namespace bw
{
namespace gui
{
using misc::Rect;
using misc::Vector;
typedef CTreeWidget::CNode CNode;

namespace
{
const int kVerticalAnchors = CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom;
const int kHorizontalAnchors = CWidget::AnchorLeft | CWidget::AnchorRight | CWidget::AnchorBottom;
const Color kUnset(0, 0, 0, 0);

bool IsSet(const Color& color)
{
    // All zero is the mark for no colour, so opaque black, with alpha 255, still counts as set.
    return color.Red || color.Green || color.Blue || color.Alpha;
}

Vector<float> IconSize(const CNode& node)
{
    return Vector<float>(node.GetIcon().GetTextureSize());
}

// Every node under the node, in pre-order, collapsed parts included.
template <typename Visit> void ForEachUnder(CNode* top, Visit visit)
{
    // Goes without recursion, so a deep tree costs no stack. The visitor may change flags but must
    // not unlink nodes, as the walk goes on from the node's links afterwards. Top itself is not
    // visited.
    CNode* node = top->GetFirstChild();
    while (node)
    {
        visit(node);
        if (node->GetFirstChild())
        {
            node = node->GetFirstChild();
            continue;
        }
        // Climbs to the nearest ancestor with a following sibling and stops at top, so siblings of
        // top are not entered.
        while (node != top && !node->GetNextSibling())
            node = node->GetParent();
        node = node == top ? nullptr : node->GetNextSibling();
    }
}

IScrollBar* Scroll(const WidgetPtr& bar)
{
    // Null for a missing bar as well as for a widget that is no IScrollBar; callers test the
    // result and carry on without the bar.
    return dynamic_cast<IScrollBar*>(bar.get());
}

} // namespace

// --- Nodes ---

CNode::CNode(const graphics::CImage& icon, const std::wstring& text, int userType, intptr_t userData)
    : m_Color(kUnset), m_Icon(icon), m_Text(text), m_UserData(userData), m_UserType(userType),
      m_Parent(nullptr), m_PrevSibling(nullptr), m_Flags(0)
{
}

// Whoever still holds a child or the next sibling keeps a node of no tree:
// its links to this node go with it.
CNode::~CNode()
{
    for (CNode* child = m_FirstChild.get(); child; child = child->m_NextSibling.get())
        child->m_Parent = nullptr;
    if (m_NextSibling)
        m_NextSibling->m_PrevSibling = nullptr;
}

CNode* CNode::GetLastChild() const
{
    CNode* child = m_FirstChild.get();
    while (child && child->m_NextSibling)
        child = child->m_NextSibling.get();
    return child;
}

bool CNode::IsUnder(const CNode* ancestor) const
{
    // Starts with the node itself, so a node is under itself. DoMoveNode and UpdateDragTarget rely
    // on that to refuse a node as its own parent.
    for (const CNode* node = this; node; node = node->m_Parent)
        if (node == ancestor)
            return true;
    return false;
}

// --- The tree ---

CTreeWidget::CTreeWidget()
    : CWidget(Identifier(), 0, BroadcastOnMouseUp), m_Root(new CNode(graphics::CImage(), L"", 0, 0)),
      m_Indent(0), m_DragLineLength(0), m_Dragging(false), m_DraggedNode(nullptr), m_DropTarget(nullptr),
      m_DropMode(DropBefore), m_AnchorNode(nullptr)
{
    // The root is a group so that top-level nodes can be added to it. It is not a row, and
    // EventCheckNodeParent reports it as a null parent.
    m_Root->m_Flags = CNode::FlagGroup;
    for (int key = ColorTextNormal; key <= ColorDragTarget; ++key)
        m_Colors[key] = kUnset;
}

CTreeWidget::~CTreeWidget() = default;

void CTreeWidget::SetCheckTexture(misc::CLiveRef<const graphics::CTexture> texture)
{
    const graphics::CTexture* check = texture.Get();
    // DrawNodes picks frame 0 or 1, so a texture with another frame count is dropped and no check
    // box is drawn.
    m_CheckTexture =
        check && check->GetFrameCount() == 2 ? texture : misc::CLiveRef<const graphics::CTexture>();
}

float CTreeWidget::LineHeight() const
{
    return Font() && Font()->GetData() ? float(Font()->GetData()->GetMetrics().PixHeight) : 0.0f;
}

float CTreeWidget::TextWidth(const CNode& node) const
{
    return Font() ? float(Font()->GetStringWidth(node.m_Text)) : 0.0f;
}

Vector<float> CTreeWidget::CheckSize() const
{
    const graphics::CTexture* check = m_CheckTexture.Get();
    return check ? Vector<float>(float(check->GetWidth()), float(check->GetHeight())) : Vector<float>();
}

float CTreeWidget::BarWidth(const WidgetPtr& bar) const
{
    return bar ? bar->GetSize().X : 0.0f;
}

float CTreeWidget::BarHeight(const WidgetPtr& bar) const
{
    return bar ? bar->GetSize().Y : 0.0f;
}

Vector<float> CTreeWidget::ScrollOffset() const
{
    // Turns row coordinates into widget coordinates: with insets of 4 and a scroll value of 50, a
    // row at 60 appears at 14.
    return Vector<float>(GetInsets().Left - GetScrollValue(false), GetInsets().Top - GetScrollValue(true));
}

// Visits the visible rows in order with (node, depth, row index) until the
// visitor answers false; false then.
template <typename Visit> bool CTreeWidget::WalkRows(Visit visit) const
{
    CNode* root = m_Root.get();
    CNode* node = root->GetFirstChild();
    int depth = 0, row = 0;
    while (node)
    {
        // Row numbers count visited nodes: an expanded A with child B, followed by C, gives A (0,
        // 0), B (1, 1), C (0, 2) as depth and row. Collapsing A makes C row 1.
        if (!visit(node, depth, row++))
            return false;
        if (node->ReadFlag(CNode::FlagExpanded) && node->GetFirstChild())
        {
            node = node->GetFirstChild();
            ++depth;
            continue;
        }
        while (node != root && !node->GetNextSibling())
        {
            node = node->GetParent();
            --depth;
        }
        node = node == root ? nullptr : node->GetNextSibling();
    }
    return true;
}

// The handler may remove or clear the nodes it is told of, let the tree go or
// replace itself: the nodes, the tree and the handler live until it returns.
// Callers look again at what they go on with (IsInTree).
bool CTreeWidget::Ask(Events event, CNode* node, CNode* second)
{
    // Without a handler the answer is yes. Permission questions want that; callers for which yes
    // means the click was consumed test m_EventHandler first.
    if (!m_EventHandler)
        return true;
    const NodePtr heldNode(node), heldSecond(second);
    const WidgetPtr heldTree = HoldForCall<CWidget>(this);
    const EventHandler handler = m_EventHandler;
    return handler(this, event, node, second);
}

bool CTreeWidget::IsInTree(const CNode& node) const
{
    return node.IsUnder(m_Root.get());
}

void CTreeWidget::NotifySelectionChanged()
{
    SendAction("selection_changed");
}

CNode* CTreeWidget::AddNode(const graphics::CImage& icon, const std::wstring& text, CNode* parent,
                            int userType, intptr_t userData)
{
    if (!parent)
        parent = m_Root.get();
    if (!parent->ReadFlag(CNode::FlagGroup) || !parent->IsUnder(m_Root.get()))
        return nullptr;
    NodePtr node(new CNode(icon, text, userType, userData));
    node->m_Parent = parent;
    InsertNodeAfter(node.get(), parent->GetLastChild());
    UpdateScrollBars();
    Ask(EventNodeAdded, node.get(), nullptr);
    // A node its handler took out again is gone when this returns.
    return IsInTree(*node) ? node.get() : nullptr;
}

bool CTreeWidget::MoveNode(CNode* node, CNode* newParent, CNode* after)
{
    if (!node || !IsInTree(*node))
        return false;
    // The handler may take any of the three out: DoMoveNode looks again.
    const NodePtr heldNode(node), heldParent(newParent), heldAfter(after);
    if (!Ask(EventCheckNodeParent, node, newParent == m_Root.get() ? nullptr : newParent))
        return false;
    // Read after the question, because the handler may itself have moved the node.
    CNode* oldParent = node->m_Parent;
    if (!DoMoveNode(node, newParent, after))
        return false;
    UpdateScrollBars();
    Ask(EventNodeMoved, node, oldParent);
    return true;
}

bool CTreeWidget::DoMoveNode(CNode* node, CNode* newParent, CNode* after)
{
    // Refuses the root, a parent that is no group, a neighbour from another parent, and a parent
    // inside the node's own subtree, which would cut a ring loose from the tree.
    if (node == m_Root.get() || !IsInTree(*node) || !newParent || !newParent->ReadFlag(CNode::FlagGroup) ||
        (after && after->m_Parent != newParent) || after == node || newParent->IsUnder(node) ||
        !IsInTree(*newParent))
        return false;
    // The node is already in that place; null on both sides means first child. False keeps
    // EventNodeMoved from being sent for nothing.
    if (node->m_Parent == newParent && after == node->m_PrevSibling)
        return false;
    // DetachNode drops the tree's reference; without this one the node could die before it is
    // inserted again.
    NodePtr hold(node);
    DetachNode(node);
    node->m_Parent = newParent;
    InsertNodeAfter(node, after);
    return true;
}

void CTreeWidget::DetachNode(CNode* node)
{
    CNode* parent = node->m_Parent;
    if (!parent)
        return;
    // Overwriting the link from the previous sibling or parent may release the last reference, so
    // the node is held while its own fields are cleared. Its children stay attached to it.
    NodePtr hold(node);
    NodePtr next = node->m_NextSibling;
    if (node->m_PrevSibling)
        node->m_PrevSibling->m_NextSibling = next;
    else
        parent->m_FirstChild = next;
    if (next)
        next->m_PrevSibling = node->m_PrevSibling;
    node->m_NextSibling.reset();
    node->m_PrevSibling = nullptr;
    node->m_Parent = nullptr;
}

void CTreeWidget::InsertNodeAfter(CNode* node, CNode* after)
{
    CNode* parent = node->m_Parent;
    // The successor is held before the link to it is overwritten, as that link may be what keeps
    // it alive. A null after puts the node at the front.
    NodePtr next = after ? after->m_NextSibling : parent->m_FirstChild;
    node->m_NextSibling = next;
    if (next)
        next->m_PrevSibling = node;
    node->m_PrevSibling = after;
    if (after)
        after->m_NextSibling = node;
    else
        parent->m_FirstChild = node;
}

void CTreeWidget::ForgetUnder(CNode* node)
{
    // These members are plain pointers and do not keep a node alive, so they are cleared before a
    // removed subtree can be destroyed. Losing either end of a drag ends the drag.
    if (m_DraggedNode && m_DraggedNode->IsUnder(node))
    {
        m_DraggedNode = nullptr;
        m_Dragging = false;
    }
    if (m_DropTarget && m_DropTarget->IsUnder(node))
    {
        m_DropTarget = nullptr;
        m_Dragging = false;
    }
    if (m_AnchorNode && m_AnchorNode->IsUnder(node))
        m_AnchorNode = nullptr;
}

void CTreeWidget::RemoveNode(CNode* node)
{
    if (!node || node == m_Root.get() || !node->IsUnder(m_Root.get()))
        return;
    NodePtr hold(node);
    DetachNode(node);
    ForgetUnder(node);
    UpdateScrollBars();
    // Sent after the node is out: the handler gets it with its children but without a parent, and
    // it lives at least until the call returns.
    Ask(EventNodeRemoved, node, nullptr);
}

void CTreeWidget::Clear()
{
    // The old nodes may be destroyed by the next line. One that is held elsewhere loses its parent
    // link in ~CNode, so IsInTree then answers false for it.
    ForgetUnder(m_Root.get());
    m_Root.reset(new CNode(graphics::CImage(), L"", 0, 0));
    m_Root->m_Flags = CNode::FlagGroup;
}

void CTreeWidget::UpdateNodes()
{
    ForEachUnder(m_Root.get(),
                 [](CNode* node)
                 {
                     if (node->ReadFlag(CNode::FlagSelected))
                         for (CNode* up = node->m_Parent; up && !up->ReadFlag(CNode::FlagExpanded);
                              up = up->m_Parent)
                             up->RaiseFlag(CNode::FlagExpanded);
                 });
    UpdateScrollBars();
}

CNode* CTreeWidget::FindNodeByUserData(intptr_t value) const
{
    CNode* found = nullptr;
    ForEachUnder(m_Root.get(),
                 [&](CNode* node)
                 {
                     if (!found && node->m_UserData == value)
                         found = node;
                 });
    return found;
}

CNode* CTreeWidget::GetFirstNode() const
{
    return m_Root->GetFirstChild();
}

void CTreeWidget::GetSelectedNodes(std::vector<CNode*>& out) const
{
    out.clear();
    ForEachUnder(m_Root.get(),
                 [&](CNode* node)
                 {
                     if (node->ReadFlag(CNode::FlagSelected))
                         out.push_back(node);
                 });
}

void CTreeWidget::ClearSelection()
{
    ClearSubtreeSelection(m_Root.get());
}

bool CTreeWidget::ClearSubtreeSelection(CNode* top)
{
    // The top's own flag is left alone, and no action is sent: callers can use the result to
    // decide whether to send selection_changed.
    bool any = false;
    ForEachUnder(top,
                 [&](CNode* node)
                 {
                     any |= node->ReadFlag(CNode::FlagSelected);
                     node->ClearFlag(CNode::FlagSelected);
                 });
    return any;
}

void CTreeWidget::SetScrollValue(bool vertical, float value)
{
    if (IScrollBar* bar = Scroll(vertical ? m_VerticalScroll : m_HorizontalScroll))
        bar->SetValue(value);
}

float CTreeWidget::GetScrollValue(bool vertical) const
{
    IScrollBar* bar = Scroll(vertical ? m_VerticalScroll : m_HorizontalScroll);
    return bar ? bar->GetValue() : 0.0f;
}

void CTreeWidget::AddScrollValue(const WidgetPtr& bar, float delta)
{
    if (IScrollBar* scroll = Scroll(bar))
        scroll->SetValue(scroll->GetValue() + delta);
}

void CTreeWidget::ScrollToNode(const CNode* node)
{
    const float line = LineHeight();
    float x = 0, y = 0;
    int rows = 0;
    const bool missed = WalkRows(
        [&](CNode* row, int depth, int index)
        {
            rows = index + 1;
            if (row != node)
                return true;
            x = float(depth) * m_Indent;
            y = float(index) * line;
            return false;
        });
    // The node is not among the visible rows, for example inside a collapsed branch: scrolls to
    // the end of the list.
    if (missed)
    {
        x = 0;
        y = float(rows) * line;
    }
    SetScrollValue(false, x);
    // Leaves three rows above the node: with lines of 20, row 10 lies at 200 and the value is 140;
    // rows 0 to 3 give 0.
    SetScrollValue(true, std::max(0.0f, y - 3 * line));
}

void CTreeWidget::FindNodeByPos(const Vector<int>& point, CNode*& outNode, Rect<float>& outRect) const
{
    outNode = nullptr;
    outRect = Rect<float>();
    const float line = LineHeight();
    const Vector<float> origin = ScrollOffset();
    const float x = float(point.X), y = float(point.Y);
    WalkRows(
        [&](CNode* node, int depth, int index)
        {
            // Covers the indent, icon and text, so a point to the right of the text hits nothing.
            // The height of line + 1 pairs with the test below, which excludes the top edge: with
            // lines of 20 and no offset, y = 20 belongs to row 0 and not to row 1.
            const Rect<float> row(origin.X + float(depth) * m_Indent, origin.Y + float(index) * line,
                                  m_Indent + IconSize(*node).X + TextWidth(*node), line + 1);
            // Rows go downward, so once a row starts at or below the point none of the later ones
            // can contain it.
            if (y <= row.Y)
                return false;
            if (!row.IsContains(x, y))
                return true;
            outNode = node;
            outRect = row;
            return false;
        });
}

Vector<float> CTreeWidget::GetPreferredSize() const
{
    const Vector<float> h = m_HorizontalScroll ? m_HorizontalScroll->GetPreferredSize() : Vector<float>();
    const Vector<float> v = m_VerticalScroll ? m_VerticalScroll->GetPreferredSize() : Vector<float>();
    return Vector<float>(2 * m_Indent + h.X + v.X, std::max(LineHeight(), h.Y + v.Y));
}

void CTreeWidget::SetSize(float width, float height)
{
    CWidget::SetSize(width, height);
    UpdateScrollBars();
}

void CTreeWidget::UpdateScrollBars()
{
    const float line = LineHeight();
    float width = 0;
    int rows = 0;
    WalkRows(
        [&](CNode* node, int depth, int)
        {
            ++rows;
            width =
                std::max(width, float(depth) * m_Indent + m_Indent + IconSize(*node).X + TextWidth(*node));
            return true;
        });
    const misc::Insets<float>& insets = GetInsets();
    if (IScrollBar* vertical = Scroll(m_VerticalScroll))
    {
        // The extra 1 matches the row rectangles, which are one unit taller than a line.
        vertical->SetMaxValue(line * float(rows) + 1);
        vertical->SetPageSize(GetSize().Y - BarHeight(m_HorizontalScroll) - insets.Top - insets.Bottom);
    }
    if (IScrollBar* horizontal = Scroll(m_HorizontalScroll))
    {
        const float page = GetSize().X - BarWidth(m_VerticalScroll) - insets.Left - insets.Right;
        horizontal->SetMaxValue(m_Indent + width);
        horizontal->SetPageSize(page);
        horizontal->SetButtonValue(page / 2);
    }
    // Rows may have shifted under a resting pointer. During a drag this can reach the event
    // handler, so callers must not assume the tree unchanged afterwards.
    UpdateDragTarget();
}

bool CTreeWidget::TakesDropInto(const CNode& node) const
{
    // The line below an expanded node with children lies between it and its first child, so a drop
    // there goes into the node, not after it.
    return (node.ReadFlag(CNode::FlagGroup) && m_DropMode == DropInto) ||
           (m_DropMode == DropAfter && node.ReadFlag(CNode::FlagExpanded) && node.GetFirstChild());
}

CNode* CTreeWidget::EffectiveParent(CNode* target) const
{
    if (!target)
        return nullptr;
    return TakesDropInto(*target) ? target : target->m_Parent;
}

void CTreeWidget::UpdateDragTarget()
{
    if (!m_Dragging || !m_DraggedNode)
        return;
    // Taken before m_DropTarget and m_DropMode change, since both go into the answer.
    CNode* oldParent = EffectiveParent(m_DropTarget);
    CNode* target = nullptr;
    Rect<float> row;
    FindNodeByPos(Vector<int>(misc::SaturateToInt(m_DragPos.X), misc::SaturateToInt(m_DragPos.Y)), target,
                  row);
    m_DropTarget = target;
    if (!target)
        return;
    // With a line of 20, h is 21: over a group, d below 7 means before, from 7 to below 14 into,
    // and from 14 after. Other nodes split at 10.5.
    const float d = m_DragPos.Y - row.Y, h = LineHeight() + 1;
    if (target->ReadFlag(CNode::FlagGroup))
        m_DropMode = d < h / 3 ? DropBefore : d >= 2 * h / 3 ? DropAfter : DropInto;
    else
        m_DropMode = d < h / 2 ? DropBefore : DropAfter;
    CNode* newParent = EffectiveParent(target);
    CNode* dragged = m_DraggedNode;
    // No target where the move is impossible or would change nothing: into the node's own subtree,
    // onto itself, or beside the neighbour it already has there.
    if (newParent->IsUnder(dragged) || target == dragged ||
        (m_DropMode == DropBefore && target == dragged->GetNextSibling()) ||
        (m_DropMode == DropAfter && target == dragged->GetPrevSibling()))
    {
        m_DropTarget = nullptr;
        return;
    }
    // While an accepted target keeps the same parent, the handler is not asked again. A refusal
    // clears the target, so the next update asks once more.
    if (newParent != oldParent && m_EventHandler &&
        !Ask(EventCheckNodeParent, dragged, newParent == m_Root.get() ? nullptr : newParent))
        m_DropTarget = nullptr;
}

// The parent's children from one end to the other, each unless the handler
// refuses it; the walk ends where the handler took the parent or the
// child out of the tree.
void CTreeWidget::SelectRange(CNode* parent, CNode* first, CNode* second)
{
    const NodePtr heldFirst(first), heldSecond(second);
    ClearSubtreeSelection(parent);
    // The ends must differ, since meeting one of them switches the range on and the other switches
    // it off; with equal ends it would run to the last child. Children A, B, C, D with ends D and
    // B give B, C and D.
    bool inside = false;
    for (NodePtr child(parent->GetFirstChild()); child && child->m_Parent == parent && IsInTree(*parent);
         child = child->GetNextSibling())
    {
        const bool end = child == first || child == second;
        if (end && !inside)
            inside = true;
        else if (end)
            inside = false;
        if ((inside || end) && Ask(EventOnNodeSelection, child.get(), nullptr) && child->m_Parent == parent)
            child->RaiseFlag(CNode::FlagSelected);
    }
}

void CTreeWidget::ToggleExpansion(CNode* node)
{
    if (node->ReadFlag(CNode::FlagExpanded))
    {
        node->ClearFlag(CNode::FlagExpanded);
        // Nodes that are no longer visible must not stay selected. The node itself keeps its
        // state, and updating the scroll bars is left to the caller.
        if (ClearSubtreeSelection(node))
            NotifySelectionChanged();
    }
    else
        node->RaiseFlag(CNode::FlagExpanded);
}

bool CTreeWidget::OnMouseDown(const Vector<int>& point, MouseButtons button, int modifiers, bool broadcast)
{
    if (CWidget::OnMouseDown(point, button, modifiers, broadcast))
        return true;
    if (broadcast)
        return false;
    CNode* node = nullptr;
    Rect<float> row;
    FindNodeByPos(point, node, row);
    if (!node)
    {
        if (ClearSubtreeSelection(m_Root.get()))
            NotifySelectionChanged();
        return false;
    }
    // Held through the handler's answers; a node it took out takes the
    // click with it.
    const NodePtr held(node);
    const float line = LineHeight();
    const Vector<float> box = CheckSize(), icon = IconSize(*node);
    const float x = float(point.X), y = float(point.Y);
    // The check box is centred in the indent column: with an indent of 20 and a box of 12 it
    // starts 4 from the row's left edge.
    if (Rect<float>(row.X + (m_Indent - box.X) / 2, row.Y + (line - box.Y) / 2, box.X, box.Y)
            .IsContains(x, y))
    {
        ToggleExpansion(node);
        UpdateScrollBars();
        return true;
    }
    // Ask answers yes without a handler, which would swallow each click on an icon, hence the
    // first test.
    if (m_EventHandler &&
        Rect<float>(row.X + m_Indent, row.Y + (line - icon.Y) / 2, icon.X, icon.Y).IsContains(x, y) &&
        (Ask(EventIconClicked, node, nullptr) || !IsInTree(*node)))
        return true;
    const NodePtr parent(node->m_Parent);
    // A range needs an anchor among the node's siblings; otherwise Shift falls through to the
    // cases below. The anchor stays, so further Shift clicks stretch from the same node.
    if ((modifiers & ShiftPressed) && m_AnchorNode && m_AnchorNode != node &&
        m_AnchorNode->m_Parent == parent)
    {
        SelectRange(parent.get(), node, m_AnchorNode);
        NotifySelectionChanged();
        return true;
    }
    m_AnchorNode = node;
    if (modifiers & ControlPressed)
    {
        // Taking a node out of the selection asks nobody; adding it needs the handler's consent.
        if (node->ReadFlag(CNode::FlagSelected))
            node->ClearFlag(CNode::FlagSelected);
        else if (Ask(EventOnNodeSelection, node, nullptr) && IsInTree(*node))
            node->RaiseFlag(CNode::FlagSelected);
        NotifySelectionChanged();
        return true;
    }
    ClearSubtreeSelection(m_Root.get());
    // The node must still be in the tree before m_DraggedNode points to it: ForgetUnder clears
    // that pointer on removal, which would already be over.
    if (Ask(EventOnNodeSelection, node, nullptr) && IsInTree(*node))
    {
        node->RaiseFlag(CNode::FlagSelected);
        m_Dragging = true;
        m_DragPos = Vector<float>(point);
        m_DraggedNode = node;
        m_DropTarget = nullptr;
        UpdateDragTarget();
    }
    NotifySelectionChanged();
    return true;
}

bool CTreeWidget::OnMouseMove(const Vector<int>& point, int modifiers, bool broadcast)
{
    if (m_Dragging)
    {
        m_DragPos = Vector<float>(point);
        const float line = LineHeight();
        const float x = float(point.X), y = float(point.Y);
        // Within one line of an edge each move scrolls by one unit. For a width of 200, a bar of
        // 16 and a line of 20 the right zone starts at 164.
        if (x <= line)
            AddScrollValue(m_HorizontalScroll, -1);
        else if (x >= GetSize().X - BarWidth(m_VerticalScroll) - line)
            AddScrollValue(m_HorizontalScroll, 1);
        if (y <= line)
            AddScrollValue(m_VerticalScroll, -1);
        else if (y >= GetSize().Y - BarHeight(m_HorizontalScroll) - line)
            AddScrollValue(m_VerticalScroll, 1);
        // Done after the scrolling, as another row may now be under the pointer.
        UpdateDragTarget();
    }
    return CWidget::OnMouseMove(point, modifiers, broadcast);
}

bool CTreeWidget::OnMouseUp(const Vector<int>& point, MouseButtons button, int modifiers, bool broadcast)
{
    if (CWidget::OnMouseUp(point, button, modifiers, broadcast))
        return true;
    const bool dragging = m_Dragging;
    if (dragging)
    {
        m_DragPos = Vector<float>(point);
        UpdateDragTarget();
    }
    m_Dragging = false;
    // Read after the update, whose handler call may have taken either node out; ForgetUnder has
    // then made the pointer null.
    CNode* target = m_DropTarget;
    CNode* node = m_DraggedNode;
    // The hit pass comes first: a release that the tree only hears on the
    // broadcast pass drops nothing, and leaves no target for a later one.
    m_DropTarget = nullptr;
    if (broadcast || !dragging || !target || !node)
        return false;
    CNode* oldParent = node->m_Parent;
    bool moved = false;
    if (TakesDropInto(*target))
    {
        CNode* last = target->GetLastChild();
        if (last != node)
        {
            // An empty group is opened so that the dropped node is visible; one that has children
            // keeps its state.
            if (!target->GetFirstChild())
                target->RaiseFlag(CNode::FlagExpanded);
            moved = DoMoveNode(node, target, last);
        }
    }
    else
        moved =
            DoMoveNode(node, target->m_Parent, m_DropMode == DropAfter ? target : target->GetPrevSibling());
    if (moved)
    {
        // A moved node arrives unselected, together with what lies under it. ClearSubtreeSelection
        // leaves its top alone, so the node's own flag is cleared separately.
        node->ClearFlag(CNode::FlagSelected);
        ClearSubtreeSelection(node);
        UpdateScrollBars();
        Ask(EventNodeMoved, node, oldParent);
        NotifySelectionChanged();
    }
    return true;
}

bool CTreeWidget::OnDoubleClick(const Vector<int>& point, int modifiers, bool broadcast)
{
    if (CWidget::OnDoubleClick(point, modifiers, broadcast))
        return true;
    CNode* node = nullptr;
    Rect<float> row;
    FindNodeByPos(point, node, row);
    if (!node)
        return false;
    const NodePtr held(node);
    const float line = LineHeight();
    const Vector<float> icon = IconSize(*node);
    const float x = float(point.X), y = float(point.Y);
    if (m_EventHandler)
    {
        if (Rect<float>(row.X + m_Indent, row.Y + (line - icon.Y) / 2, icon.X, icon.Y).IsContains(x, y) &&
            (Ask(EventIconClicked, node, nullptr) || !IsInTree(*node)))
            return true;
        const float textX = row.X + m_Indent + icon.X;
        if (Rect<float>(textX, row.Y, row.X + row.Width - textX, row.Height).IsContains(x, y) &&
            (Ask(EventTextDoubleClick, node, nullptr) || !IsInTree(*node)))
            return true;
    }
    // Reached when neither an icon nor a text click was consumed, so a double click opens or
    // closes the node by default.
    ToggleExpansion(node);
    UpdateScrollBars();
    return true;
}

bool CTreeWidget::OnMouseWheel(const Vector<int>& point, int steps, int modifiers, bool broadcast)
{
    if (CWidget::OnMouseWheel(point, steps, modifiers, broadcast))
        return true;
    if (!m_VerticalScroll)
        return false;
    // The wheel works anywhere over the tree, not just over the bar; the rows move under the
    // pointer, hence the new drop target.
    const bool handled = m_VerticalScroll->OnMouseWheel(point, steps, modifiers, broadcast);
    UpdateDragTarget();
    return handled;
}

WidgetPtr CTreeWidget::MakeScrollBar(const core::CSettingsGroup& look, const char* name,
                                     const core::CSettingsGroup& templates)
{
    WidgetPtr bar(CWidgetFactory::Instance()->CreateObject(Identifier("scroll_widget")));
    if (bar)
        bar->Load(look.GetNamedChild(Identifier(name)), templates);
    return bar;
}

void CTreeWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& look = FindTemplate(templates, "tree_template", element);
    if (const core::CSettingsGroup* insets = look.GetNamedChildRef(Identifier("insets")))
    {
        misc::Insets<float> read;
        ReadFloatAttribute(*insets, "left", read.Left);
        ReadFloatAttribute(*insets, "top", read.Top);
        ReadFloatAttribute(*insets, "right", read.Right);
        ReadFloatAttribute(*insets, "bottom", read.Bottom);
        SetInsets(read);
    }
    // The names stand in the order of the colour keys, which index m_Colors; a new key needs its
    // name at the same place.
    const char* const colors[] = {"color_text_normal", "color_text_selected", "color_selection",
                                  "color_drag_target"};
    for (int key = 0; key < 4; ++key)
        m_Colors[key] = Color::FromString(look.GetValue(Identifier(colors[key])).c_str());
    const std::string& font = look.GetValue(Identifier("font"));
    m_Font = core::CFontManager::Instance()->GetItem(font.c_str());
    if (!Font())
    {
        diag::CLog::GetInstance()->Write("gui", diag::LogError, "tree %s: unknown font \"%s\"",
                                         ElementPath(element).c_str(), font.c_str());
        // Row heights and widths come from the font, so without it no bars or background are
        // built; insets and colours are already set.
        return;
    }
    ReadFloatAttribute(look, "offset", m_Indent);
    ReadFloatAttribute(look, "drag_line_length", m_DragLineLength);
    SetCheckTexture(
        core::CTextureManager::Instance()->GetItem(look.GetValue(Identifier("check_texture")).c_str()));
    m_VerticalScroll = MakeScrollBar(look, "vertical_scroll", templates);
    m_HorizontalScroll = MakeScrollBar(look, "horizontal_scroll", templates);

    const misc::Insets<float>& insets = GetInsets();
    // Depends on the font, the indent and both bars, so these have to be ready by now.
    const Vector<float> preferred = GetPreferredSize();
    const Rect<float> inner(insets.Left, insets.Top, preferred.X - insets.Left - insets.Right,
                            preferred.Y - insets.Top - insets.Bottom);
    const float line = LineHeight();
    const float verticalWidth = BarWidth(m_VerticalScroll), horizontalHeight = BarHeight(m_HorizontalScroll);
    if (m_VerticalScroll)
    {
        m_VerticalScroll->SetOffset(inner.X + inner.Width - verticalWidth, inner.Y);
        // Stops above the horizontal bar, and that one stops short of this bar, so the corner
        // stays free.
        m_VerticalScroll->SetSize(verticalWidth, inner.Height - horizontalHeight);
        m_VerticalScroll->SetAnchors(kVerticalAnchors);
        if (IScrollBar* vertical = Scroll(m_VerticalScroll))
        {
            vertical->SetButtonValue(line);
            vertical->SetWheelFactor(line);
        }
    }
    if (m_HorizontalScroll)
    {
        m_HorizontalScroll->SetOffset(inner.X, inner.Y + inner.Height - horizontalHeight);
        m_HorizontalScroll->SetSize(inner.Width - verticalWidth, horizontalHeight);
        m_HorizontalScroll->SetAnchors(kHorizontalAnchors);
    }
    WidgetPtr background(new CPictureWidget(
        core::CTextureManager::Instance()->GetItem(look.GetValue(Identifier("background")).c_str())));
    background->SetAnchors(AnchorAll);
    background->SetSize(preferred.X, preferred.Y);
    SetSize(preferred.X, preferred.Y);
    AddWidget(background);
    AddWidget(m_VerticalScroll);
    AddWidget(m_HorizontalScroll);
    CWidget::Load(element, templates);
}

void CTreeWidget::DoDraw(graphics::CRenderer* renderer)
{
    CWidget::DoDraw(renderer);
    const misc::Insets<float>& insets = GetInsets();
    renderer->PushState();
    graphics::CRenderStateScope scope(renderer);
    // Set before the scroll offset is applied, as the clip rectangle is in widget coordinates and
    // must not scroll with the rows.
    renderer->SetClipPoly(misc::Poly4FromRect(
        Rect<float>::FromPoints(Vector<float>(insets.Left, insets.Top),
                                Vector<float>(GetSize().X - BarWidth(m_VerticalScroll) - insets.Right,
                                              GetSize().Y - BarHeight(m_HorizontalScroll) - insets.Bottom))));
    const Vector<float> offset = ScrollOffset();
    renderer->ApplyMatrix(misc::MatrixTranslation(offset.X, offset.Y));
    DrawNodes(renderer);
}

void CTreeWidget::DrawNodes(graphics::CRenderer* renderer)
{
    const float line = LineHeight();
    const Vector<float> box = CheckSize();
    const Color white(255, 255, 255, 255);
    WalkRows(
        [&](CNode* node, int depth, int index)
        {
            // Here x is where the icon starts, one indent to the right of the row's rectangle in
            // FindNodeByPos; the check box goes into the column before it.
            const float x = float(depth) * m_Indent + m_Indent, y = float(index) * line;
            const Vector<float> icon = IconSize(*node);
            const float textWidth = TextWidth(*node);
            bool into = false;
            if (m_Dragging && node == m_DropTarget)
            {
                into = TakesDropInto(*node);
                if (!into)
                {
                    const float e = m_DropMode == DropBefore ? 0 : line;
                    renderer->RenderLine(Vector<float>(x + icon.X, y + e),
                                         Vector<float>(x + icon.X + m_DragLineLength, y + e),
                                         m_Colors[ColorDragTarget]);
                }
            }
            const graphics::CTexture* check = m_CheckTexture.Get();
            if (node->ReadFlag(CNode::FlagGroup) && check)
            {
                // Frame 1 marks a closed group that has children; open and empty ones get frame 0.
                const unsigned frame = node->GetFirstChild() && !node->ReadFlag(CNode::FlagExpanded) ? 1 : 0;
                renderer->RenderTexture(check, x - m_Indent + (m_Indent - box.X) / 2, y + (line - box.Y) / 2,
                                        frame, white);
            }
            node->m_Icon.Draw(renderer, x, y + (line - icon.Y) / 2);
            const bool highlighted = into || node->ReadFlag(CNode::FlagSelected);
            if (highlighted)
                renderer->RenderFilledPoly4(misc::Poly4FromRect(Rect<float>(x + icon.X, y, textWidth, line)),
                                            m_Colors[into ? ColorDragTarget : ColorSelection]);
            // A highlight overrides the node's own colour, which in turn overrides the normal one.
            const Color& text = highlighted            ? m_Colors[ColorTextSelected]
                                : IsSet(node->m_Color) ? node->m_Color
                                                       : m_Colors[ColorTextNormal];
            if (Font())
                renderer->RenderString(Font(), node->m_Text, x + icon.X, y, -1, -1, 0, text, kUnset);
            return true;
        });
}
} // namespace gui
} // namespace bw
