// The parts of bw.gui that BindGui adds from files of their own, each into
// the namespace declaration it builds.
#pragma once

#include "gui/basewidget.h"

namespace raderero
{
class NamespaceDeclaration;
}

namespace bw
{
namespace bindings
{
// A mouse button given by a script; one outside the three is refused.
gui::CBaseWidget::MouseButtons MouseButtonOf(gui::CBaseWidget::MouseButtons button);

// CWindow and CWindowPtrT.
void BindGuiWindows(raderero::NamespaceDeclaration& ns);
// Images, labels, buttons, check boxes, radio groups, edits, sliders, scroll
// and progress bars, clips, Flash movies and tool-tip helpers.
void BindGuiSimpleWidgets(raderero::NamespaceDeclaration& ns);
// Lists, combo boxes, tables, tabs, transformation, tool bar and script widgets.
void BindGuiCompositeWidgets(raderero::NamespaceDeclaration& gui);
// The time line with its bars, key points, animations and their iterators.
void BindGuiTimeLine(raderero::NamespaceDeclaration& gui);
// CTreeWidget with its pointer type and the scope holding CNode and
// SelectedNodesT (bindguitree.cpp).
void AddTreeApi(raderero::NamespaceDeclaration& ns);
} // namespace bindings
} // namespace bw
