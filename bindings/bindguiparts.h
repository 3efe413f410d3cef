// The parts of bw.gui that BindGui adds from files of their own, each into
// the namespace declaration it builds.
#pragma once

namespace raderero
{
class NamespaceDeclaration;
}

namespace bw
{
namespace bindings
{
// Images, labels, buttons, check boxes, radio groups, edits, sliders, scroll
// and progress bars, clips, Flash movies and tool-tip helpers.
void BindGuiSimpleWidgets(raderero::NamespaceDeclaration& ns);
} // namespace bindings
} // namespace bw
