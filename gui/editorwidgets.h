// The editor widget kinds: the transformation gizmo, the timeline and the
// tree.
#pragma once

namespace bw
{
namespace gui
{
// Adds the editor kinds to the widget factory.
void RegisterEditorWidgets();
} // namespace gui
} // namespace bw
