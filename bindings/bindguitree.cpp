// The tree widget in bw.gui: CTreeWidget, its nodes and their selection, and
// the handler that carries the tree's events into a Lua function.
#include "bindings/bindguiparts.h"
#include "bindings/holders.h"

#include "core/log.h"
#include "graphics/image.h"
#include "gui/treewidget.h"
#include "script/integers.h"
#include "script/lua.h"
#include "script/raderero.h"
#include "script/statelink.h"
#include "script/stlcontainer.h"

#include <memory>
#include <string>
#include <vector>

namespace bw
{
namespace lua
{
namespace
{
typedef gui::CTreeWidget Tree;
typedef Tree::CNode Node;

// Calls the global Lua function of its name in its host with (tree, event,
// node, second node) and answers what it returns. The host is not owned: when
// it goes away the handler forgets it and answers as a tree without handler.
class LuaTreeEventHandler
{
public:
    LuaTreeEventHandler(CLua& host, const char* name)
        : m_Link(std::make_shared<Link>()), m_Name(name ? name : "")
    {
        m_Link->state.Reset(&host);
    }

    // The function may replace this handler: the call keeps what it needs.
    bool operator()(Tree* tree, Tree::Events event, Node* node, Node* second) const
    {
        const std::shared_ptr<Link> link = m_Link;
        const std::string name = m_Name;
        CLua* host = link->state.Get();
        if (!host)
            return WithoutHost(*link, name, event);
        return host->CallLuaFunction<bool>(name.c_str(), tree, static_cast<int>(event), node, second);
    }

private:
    // The host as long as it lives; shared by the copies of one handler.
    struct Link
    {
        CStateLink state;
        bool told = false;
    };

    // Selections and moves go ahead, clicks are left to the tree.
    static bool WithoutHost(Link& link, const std::string& name, Tree::Events event)
    {
        if (!link.told)
        {
            link.told = true;
            diag::CLog::GetInstance()->Write("lua", diag::LogWarning,
                                             "tree event handler %s: its Lua state is gone", name.c_str());
        }
        return event == Tree::EventCheckNodeParent || event == Tree::EventOnNodeSelection;
    }

    std::shared_ptr<Link> m_Link;
    std::string m_Name;
};
} // namespace
} // namespace lua

namespace bindings
{
namespace
{
using gui::CTreeWidget;
using raderero::ClassDecl;
typedef CTreeWidget::CNode Node;
// Counted: a node a script keeps from a selection outlives its removal.
typedef std::vector<CTreeWidget::NodePtr> SelectedNodesT;

void SetEventHandler(CTreeWidget& tree, lua::CLua& host, const char* name)
{
    tree.SetEventHandler(lua::LuaTreeEventHandler(host, name));
}
Node* AddNodeUnder(CTreeWidget& tree, const graphics::CImage& icon, const std::wstring& text, Node* parent,
                   int userType, int userData)
{
    return tree.AddNode(icon, text, parent, userType, userData);
}
Node* AddTopNode(CTreeWidget& tree, const graphics::CImage& icon, const std::wstring& text, int userType,
                 int userData)
{
    return tree.AddNode(icon, text, nullptr, userType, userData);
}
bool MoveNode(CTreeWidget& tree, Node& node, Node* newParent, Node* after)
{
    return tree.MoveNode(&node, newParent, after);
}
void RemoveNode(CTreeWidget& tree, Node& node)
{
    tree.RemoveNode(&node);
}
void ScrollToNode(CTreeWidget& tree, const Node& node)
{
    tree.ScrollToNode(&node);
}
// The node at a position (nil for none); its row rectangle goes into rect.
Node* FindNodeByPos(CTreeWidget& tree, const misc::Vector<float>& position, misc::Rect<float>& rect)
{
    Node* node = nullptr;
    // The position in whole pixels: a coordinate with none refuses the call.
    const misc::Vector<int> pixel(raderero::ScriptIntegerOf<int>(position.X),
                                  raderero::ScriptIntegerOf<int>(position.Y));
    tree.FindNodeByPos(pixel, node, rect);
    return node;
}
Node* FindNodeByUserData(CTreeWidget& tree, int value)
{
    return tree.FindNodeByUserData(value);
}
Node* FirstNode(CTreeWidget& tree)
{
    return tree.GetFirstNode();
}
const Node* ConstFirstNode(const CTreeWidget& tree)
{
    return tree.GetFirstNode();
}
void GetSelectedNodes(CTreeWidget& tree, SelectedNodesT& out)
{
    std::vector<Node*> found;
    tree.GetSelectedNodes(found);
    out.clear();
    out.insert(out.end(), found.begin(), found.end());
}

ClassDecl<CTreeWidget> TreeClass()
{
    typedef CTreeWidget T;
    return WidgetKind<T>("CTreeWidget")
        .Constructor<>()
        .Constant("EventNodeAdded", T::EventNodeAdded)
        .Constant("EventNodeMoved", T::EventNodeMoved)
        .Constant("EventNodeRemoved", T::EventNodeRemoved)
        .Constant("EventCheckNodeParent", T::EventCheckNodeParent)
        .Constant("EventIconClicked", T::EventIconClicked)
        .Constant("EventTextDoubleClick", T::EventTextDoubleClick)
        .Constant("EventOnNodeSelection", T::EventOnNodeSelection)
        // The handler reaches its state through a link that forgets a state that goes.
        .Method("SetEventHandler", &SetEventHandler, raderero::KeepsSafely())
        .Method("AddNode", &AddNodeUnder)
        .Method("AddNode", &AddTopNode)
        .Method("MoveNode", &MoveNode)
        .Method("RemoveNode", &RemoveNode)
        .Method("UpdateNodes", &T::UpdateNodes)
        .Method("Clear", &T::Clear)
        .Method("ScrollToNode", &ScrollToNode)
        .Method("FindNodeByPos", &FindNodeByPos)
        .Method("FindNodeByUserData", &FindNodeByUserData)
        .Method("GetFirstNode", &FirstNode)
        .Method("GetFirstNode", &ConstFirstNode)
        .Method("GetSelectedNodes", &GetSelectedNodes)
        .Method("ClearSelection", &T::ClearSelection)
        .Method("SetScrollValue", &T::SetScrollValue)
        .Method("GetScrollValue", &ConstMember<&T::GetScrollValue>::Writable);
}

// The node's links, as a node a script may change or as a const one.
template <Node* (Node::*F)() const> Node* Link(Node& node)
{
    return (node.*F)();
}
template <Node* (Node::*F)() const> const Node* ConstLink(const Node& node)
{
    return (node.*F)();
}
graphics::CImage& Icon(Node& node)
{
    return node.GetIcon();
}
const graphics::CImage& ConstIcon(const Node& node)
{
    return node.GetIcon();
}
void SetUserData(Node& node, int value)
{
    node.SetUserData(value);
}
int GetUserData(const Node& node)
{
    return static_cast<int>(node.GetUserData());
}
void RaiseFlag(Node& node, int bits)
{
    node.RaiseFlag(bits);
}
bool ReadFlag(Node& node, int bits)
{
    return node.ReadFlag(bits);
}
void ClearFlag(Node& node, int bits)
{
    node.ClearFlag(bits);
}

ClassDecl<Node> NodeClass()
{
    return raderero::Class<Node>("CNode")
        .Constant("FlagSelected", Node::FlagSelected)
        .Constant("FlagExpanded", Node::FlagExpanded)
        .Constant("FlagGroup", Node::FlagGroup)
        .Method("GetIcon", &ConstIcon)
        .Method("GetIcon", &Icon)
        .Method("SetText", &Node::SetText)
        .Method("GetText", &Node::GetText)
        .Method("SetUserData", &SetUserData)
        .Method("GetUserData", &GetUserData)
        .Method("SetUserType", &Node::SetUserType)
        .Method("GetUserType", &Node::GetUserType)
        .Method("SetColor", &Node::SetColor)
        .Method("GetColor", &Node::GetColor)
        .Method("GetParent", &Link<&Node::GetParent>)
        .Method("GetParent", &ConstLink<&Node::GetParent>)
        .Method("GetFirstChild", &Link<&Node::GetFirstChild>)
        .Method("GetFirstChild", &ConstLink<&Node::GetFirstChild>)
        .Method("GetNextSibling", &Link<&Node::GetNextSibling>)
        .Method("GetNextSibling", &ConstLink<&Node::GetNextSibling>)
        .Method("GetPrevSibling", &Link<&Node::GetPrevSibling>)
        .Method("GetPrevSibling", &ConstLink<&Node::GetPrevSibling>)
        .Method("RaiseFlag", &RaiseFlag)
        .Method("ReadFlag", &ReadFlag)
        .Method("ClearFlag", &ClearFlag);
}
} // namespace

void AddTreeApi(raderero::NamespaceDeclaration& ns)
{
    using raderero::NamespaceDeclaration;
    NamespaceDeclaration& scope = NamespaceDeclaration::Create("CTreeWidget");
    scope.AddClass(NodeClass()).AddNamespace(raderero::BindStlVector<SelectedNodesT>("SelectedNodesT"));
    ns.AddClass(TreeClass()).AddClass(Holder<CTreeWidget>("CTreeWidgetPtrT")).AddNamespace(scope);
}
} // namespace bindings
} // namespace bw
