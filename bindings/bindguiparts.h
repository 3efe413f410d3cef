// The parts of the table bw.gui, one registration function per widget family;
// BindGui calls each on the namespace it declares.
#pragma once

namespace raderero
{
class NamespaceDeclaration;
}

namespace bw
{
namespace bindings
{
// Lists, combo boxes, tables, tabs, transformation, tool bar and script widgets.
void BindGuiCompositeWidgets(raderero::NamespaceDeclaration& gui);
// The time line with its bars, key points, animations and their iterators.
void BindGuiTimeLine(raderero::NamespaceDeclaration& gui);
} // namespace bindings
} // namespace bw
