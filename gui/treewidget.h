// A tree of rows, each with an expand box, an icon and a line of text, in a
// scrolled and clipped content area: single, Control and Shift selection,
// expanding and collapsing groups, moving nodes by drag and drop or by call.
// One event handler is asked before selections and moves and may take icon
// and text clicks; the parent hears "selection_changed".
#pragma once

#include "core/liveobject.h"
#include "graphics/image.h"
#include "gui/widget.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bw
{
namespace graphics
{
class CFont;
class CTexture;
} // namespace graphics

namespace gui
{
class CTreeWidget : public CWidget
{
public:
    class CNode;
    // Here CNode is only declared; its body comes after this class. Inline members of the tree can
    // therefore pass node pointers around but not look inside a node.
    typedef boost::intrusive_ptr<CNode> NodePtr;

    enum Events
    {
        EventNodeAdded = 0,
        EventNodeMoved = 1,
        EventNodeRemoved = 2,
        EventCheckNodeParent = 3,
        EventIconClicked = 4,
        EventTextDoubleClick = 5,
        EventOnNodeSelection = 6
    };
    enum DropModes
    {
        DropBefore = 0,
        DropInto = 1,
        DropAfter = 2
    };
    // These are the keys of m_Colors, a separate store from whatever the base class's own SetColor
    // handles.
    enum ColorKeys
    {
        ColorTextNormal = 0,
        ColorTextSelected = 1,
        ColorSelection = 2,
        ColorDragTarget = 3
    };
    // (tree, event, node, second node or null) -> the answer.
    typedef std::function<bool(CTreeWidget*, Events, CNode*, CNode*)> EventHandler;

    CTreeWidget();
    ~CTreeWidget() override;

    void SetSize(float width, float height) override;
    misc::Vector<float> GetPreferredSize() const override;
    bool OnMouseMove(const misc::Vector<int>& point, int modifiers, bool broadcast) override;
    bool OnMouseDown(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                     bool broadcast) override;
    bool OnMouseUp(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
    bool OnDoubleClick(const misc::Vector<int>& point, int modifiers, bool broadcast) override;
    bool OnMouseWheel(const misc::Vector<int>& point, int steps, int modifiers, bool broadcast) override;
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;
    void DoDraw(graphics::CRenderer* renderer) override;

    CNode* AddNode(const graphics::CImage& icon, const std::wstring& text, CNode* parent, int userType,
                   intptr_t userData);
    bool MoveNode(CNode* node, CNode* newParent, CNode* after);
    void RemoveNode(CNode* node);
    void Clear();
    void UpdateNodes();
    void ScrollToNode(const CNode* node);
    void FindNodeByPos(const misc::Vector<int>& point, CNode*& outNode, misc::Rect<float>& outRect) const;
    CNode* FindNodeByUserData(intptr_t value) const;
    CNode* GetFirstNode() const;
    // The vector receives plain pointers that hold no reference, so a caller that keeps the list
    // while nodes may be removed should store NodePtr instead.
    void GetSelectedNodes(std::vector<CNode*>& out) const;
    void ClearSelection();
    void SetScrollValue(bool vertical, float value);
    float GetScrollValue(bool vertical) const;
    // There is one handler slot, so a second call replaces the first handler. An empty function is
    // accepted too, and since calling an empty std::function throws, the slot has to be tested
    // before use.
    void SetEventHandler(const EventHandler& handler) { m_EventHandler = handler; }

    // The look (Load takes it from the template).
    // Font and check texture are held by checked handles.
    void SetFont(misc::CLiveRef<const graphics::CFont> font) { m_Font = font; }
    void SetCheckTexture(misc::CLiveRef<const graphics::CTexture> texture);
    // Only stores the value: nothing is measured or laid out again here.
    void SetIndent(float indent) { m_Indent = indent; }
    void SetDragLineLength(float length) { m_DragLineLength = length; }
    using CWidget::SetColor;
    // On its own this overload would hide the base class's SetColor, which is why the using line
    // stands before it. Setting the same key twice overwrites the earlier colour.
    void SetColor(ColorKeys key, const Color& color) { m_Colors[key] = color; }
    bool IsDragging() const { return m_Dragging; }
    CNode* GetDropTarget() const { return m_DropTarget; }
    DropModes GetDropMode() const { return DropModes(m_DropMode); }

private:
    struct Row;
    // As a template, its body must be visible wherever it is instantiated.
    template <typename Visit> bool WalkRows(Visit visit) const;
    float LineHeight() const;
    float TextWidth(const CNode& node) const;
    misc::Vector<float> CheckSize() const;
    bool TakesDropInto(const CNode& node) const;
    CNode* EffectiveParent(CNode* target) const;
    // The handler is outside code that may change the tree during the call. Hold a NodePtr to the
    // node across it, because IsInTree takes a reference and so needs a node that is still alive.
    bool Ask(Events event, CNode* node, CNode* second);
    // The node is still under this tree's root (a handler may have taken it out).
    bool IsInTree(const CNode& node) const;
    bool DoMoveNode(CNode* node, CNode* newParent, CNode* after);
    // Inside the tree a node is kept alive by one counted link, from its parent's m_FirstChild or
    // its previous sibling's m_NextSibling. Unlinking can drop the last reference, so a node that
    // is to be used afterwards needs a NodePtr held elsewhere.
    static void DetachNode(CNode* node);
    static void InsertNodeAfter(CNode* node, CNode* after);
    // Being static, and with no pointer from node to tree, it cannot notify the parent itself;
    // that is left to the caller.
    static bool ClearSubtreeSelection(CNode* node);
    void SelectRange(CNode* parent, CNode* first, CNode* second);
    void ToggleExpansion(CNode* node);
    void UpdateScrollBars();
    void UpdateDragTarget();
    void DrawNodes(graphics::CRenderer* renderer);
    void NotifySelectionChanged();
    void ForgetUnder(CNode* node);
    float BarWidth(const WidgetPtr& bar) const;
    float BarHeight(const WidgetPtr& bar) const;
    misc::Vector<float> ScrollOffset() const;
    void AddScrollValue(const WidgetPtr& bar, float delta);
    WidgetPtr MakeScrollBar(const core::CSettingsGroup& look, const char* name,
                            const core::CSettingsGroup& templates);

    // Owns the whole tree: the other nodes hang from it through their counted child and sibling
    // links.
    NodePtr m_Root;
    const graphics::CFont* Font() const { return m_Font.Get(); }
    misc::CLiveRef<const graphics::CFont> m_Font;
    misc::CLiveRef<const graphics::CTexture> m_CheckTexture;
    float m_Indent;
    // Reading with operator[] would insert a default colour for a missing key, and does not
    // compile in a const method; use find there.
    std::map<int, Color> m_Colors;
    float m_DragLineLength;
    bool m_Dragging;
    misc::Vector<float> m_DragPos;
    // This pointer, m_DropTarget and m_AnchorNode are uncounted. Each must be reset before its
    // node is destroyed, or it dangles.
    CNode* m_DraggedNode;
    CNode* m_DropTarget;
    // Holds a DropModes value as an int. GetDropMode casts it back unchecked, so only 0 to 2 may
    // be stored.
    int m_DropMode;
    CNode* m_AnchorNode;
    EventHandler m_EventHandler;
    WidgetPtr m_HorizontalScroll;
    WidgetPtr m_VerticalScroll;
};

// Counted links run only downward and forward, while the links to the parent and previous sibling
// are plain pointers, so no reference cycle forms. With children A and B under P, P holds A and A
// holds B.
class CTreeWidget::CNode : public misc::CRefCountedObj
{
public:
    // Each value is a separate bit, so states combine: a selected, expanded group has 1 + 2 + 4 =
    // 7.
    enum Flags
    {
        FlagSelected = 1,
        FlagExpanded = 2,
        FlagGroup = 4
    };

    CNode(const graphics::CImage& icon, const std::wstring& text, int userType, intptr_t userData);
    ~CNode() override;

    graphics::CImage& GetIcon() { return m_Icon; }
    const graphics::CImage& GetIcon() const { return m_Icon; }
    // A node does not know its tree, so this and the other setters change the stored value without
    // telling the widget.
    void SetText(const std::wstring& text) { m_Text = text; }
    const std::wstring& GetText() const { return m_Text; }
    void SetUserData(intptr_t value) { m_UserData = value; }
    intptr_t GetUserData() const { return m_UserData; }
    void SetUserType(int value) { m_UserType = value; }
    int GetUserType() const { return m_UserType; }
    void SetColor(const Color& color) { m_Color = color; }
    const Color& GetColor() const { return m_Color; }
    CNode* GetParent() const { return m_Parent; }
    CNode* GetFirstChild() const { return m_FirstChild.get(); }
    CNode* GetNextSibling() const { return m_NextSibling.get(); }
    CNode* GetPrevSibling() const { return m_PrevSibling; }
    // No field stores the last child, so it has to be reached along the sibling chain, at a cost
    // that grows with the number of children.
    CNode* GetLastChild() const;
    void RaiseFlag(int bits)
    {
        if (!ReadFlag(bits))
            m_Flags |= bits;
    }
    // True if at least one of the given bits is set: with flags 5, asking for 2 gives false, but
    // asking for 2 | 4 gives true.
    bool ReadFlag(int bits) const { return (m_Flags & bits) != 0; }
    // Leaves the other bits alone: clearing 2 from 7 leaves 5.
    void ClearFlag(int bits)
    {
        if (ReadFlag(bits))
            m_Flags &= ~bits;
    }
    // This node or one of its ancestors is the node.
    bool IsUnder(const CNode* ancestor) const;

private:
    // The links have only public getters; the tree relinks nodes through this access, and has to
    // keep all four links consistent.
    friend class CTreeWidget;

    Color m_Color;
    graphics::CImage m_Icon;
    std::wstring m_Text;
    // Wide enough for a pointer: the quest engine keeps its objects here.
    intptr_t m_UserData;
    int m_UserType;
    CNode* m_Parent;
    NodePtr m_FirstChild;
    CNode* m_PrevSibling;
    NodePtr m_NextSibling;
    int m_Flags;
};
} // namespace gui
} // namespace bw
