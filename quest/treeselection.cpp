#include "quest/treeselection.h"

#include "core/log.h"
#include "quest/sceneobject.h"

#include <limits>

namespace qe
{
namespace
{
typedef bw::gui::CTreeWidget::CNode Node;

// The living quest node that the tree node shows; null for none. User data
// that is no handle of a living node is logged and shows nothing.
CTreeNode* ShownNode(const Node& node, const char* operation)
{
    const intptr_t value = node.GetUserData();
    if (value == 0)
        return nullptr;
    CTreeNode* shown = nullptr;
    if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
        shown = FindTreeNodeByHandle(static_cast<int>(value));
    if (!shown)
        bw::diag::CLog::GetInstance()->Write("quest", bw::diag::LogWarning,
                                             "%s: user data %lld of a tree node names no quest node",
                                             operation, static_cast<long long>(value));
    return shown;
}

void Sync(Node& node, CTreeNode& shown, bool toTree)
{
    if (!toTree)
        shown.SetSelected(node.ReadFlag(Node::FlagSelected));
    else if (shown.IsSelected())
        node.RaiseFlag(Node::FlagSelected);
    else
        node.ClearFlag(Node::FlagSelected);
}

bool ShowsGroup(const CTreeNode& shown)
{
    const CBaseSceneObject* object = dynamic_cast<const CBaseSceneObject*>(&shown);
    return object && object->GetType() == CBaseSceneObject::GroupType;
}

// The node after node in depth-first order, each node before its subtree,
// never leaving the subtree of top; null at its end.
Node* NextBelow(Node* node, const Node* top)
{
    if (node->GetFirstChild())
        return node->GetFirstChild();
    for (; node != top; node = node->GetParent())
        if (node->GetNextSibling())
            return node->GetNextSibling();
    return nullptr;
}
} // namespace

void SincSelection(Node* node, bool toTree)
{
    if (!node)
        return;
    for (Node* child = node->GetFirstChild(); child; child = NextBelow(child, node))
        if (CTreeNode* shown = ShownNode(*child, "SincSelection"))
            Sync(*child, *shown, toTree);
}

void SincGroupSelection(Node* node, bool toTree)
{
    if (!node)
        return;
    for (Node* child = node->GetFirstChild(); child; child = child->GetNextSibling())
    {
        CTreeNode* shown = ShownNode(*child, "SincGroupSelection");
        if (shown && ShowsGroup(*shown))
            Sync(*child, *shown, toTree);
    }
}
} // namespace qe
