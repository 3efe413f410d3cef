// Keeps the selection shown by an editor's tree widget and the selection of
// the quest nodes it shows in step, either way. A tree node shows the quest
// node whose handle (GetTreeNodeHandle) is its user data, or none for 0.
#pragma once

#include "gui/treewidget.h"

namespace qe
{
// Every node below node, at any depth, each before its subtree. toTree copies
// the quest nodes' selection onto the tree nodes; false copies the tree
// nodes' selection onto the quest nodes. Nothing happens for a null node.
void SincSelection(bw::gui::CTreeWidget::CNode* node, bool toTree);
// The same for the direct children of node that show a scene group only.
void SincGroupSelection(bw::gui::CTreeWidget::CNode* node, bool toTree);
} // namespace qe
