// The parts of bw.gui that BindGui adds from files of their own, each into
// the namespace declaration it builds.
#pragma once

#include "gui/widget.h"
#include "script/raderero.h"

#include <cstddef>

namespace bw
{
namespace bindings
{
// Every widget class is a CWidget to scripts.
template <class W> raderero::ClassDecl<W> WidgetKind(const char* name)
{
    return raderero::Class<W>(name).template Base<gui::CWidget>();
}

// A mouse button given by a script; one outside the three is refused.
gui::CBaseWidget::MouseButtons MouseButtonOf(gui::CBaseWidget::MouseButtons button);

// CWindow and CWindowPtrT.
void BindGuiWindows(raderero::NamespaceDeclaration& ns);

// A widget kind of bw.gui by its script name, with what adds it: its class,
// followed by its pointer type and its scope where it has them.
struct GuiKind
{
    const char* name;
    void (*add)(raderero::NamespaceDeclaration& ns);
};
// Adds the kind of that name to ns from the kinds of one file; false when the
// file binds no such kind.
bool AddGuiKind(raderero::NamespaceDeclaration& ns, const GuiKind* kinds, size_t count, const char* name);

// Each adds the kind of that name bound in its file; false for another name.
// Images, labels, buttons, check boxes, radio groups, edits, sliders, scroll
// and progress bars, clips, Flash movies and tool-tip helpers.
bool AddSimpleWidget(raderero::NamespaceDeclaration& ns, const char* name);
// Lists, combo boxes, tables, tabs, transformation, tool bar and script widgets.
bool AddCompositeWidget(raderero::NamespaceDeclaration& ns, const char* name);
// The time line with its bars, key points, animations and their iterators.
void BindGuiTimeLine(raderero::NamespaceDeclaration& gui);
// CTreeWidget with its pointer type and the scope holding CNode and
// SelectedNodesT (bindguitree.cpp).
void AddTreeApi(raderero::NamespaceDeclaration& ns);
} // namespace bindings
} // namespace bw
