// The parts of the script namespace bw.gui kept in files of their own; BindGui
// appends each to the namespace in its place of the declaration order.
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
gui::CBaseWidget::MouseButtons MouseButtonOf(int button);

// CWindow and CWindowPtrT.
void BindGuiWindows(raderero::NamespaceDeclaration& ns);
} // namespace bindings
} // namespace bw
