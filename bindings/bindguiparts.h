// The parts of the script namespace bw.gui that live in files of their own;
// BindGui adds each to its declaration batch.
#pragma once

namespace raderero
{
class NamespaceDeclaration;
}

namespace bw
{
namespace bindings
{
// CTreeWidget with its pointer type and the scope holding CNode and
// SelectedNodesT (bindguitree.cpp).
void AddTreeApi(raderero::NamespaceDeclaration& ns);
} // namespace bindings
} // namespace bw
