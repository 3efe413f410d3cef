// The parts of the table qe declared in their own files: the inventory, the
// quest widgets and the shader pass.
#pragma once

#include "script/raderero.h"

namespace bw
{
namespace bindings
{
namespace questparts
{
typedef raderero::i::GenericClass* ClassPart;

ClassPart SceneWidgetClass();
ClassPart SceneWidgetHolder();
ClassPart ObjectsBoxWidgetClass();
ClassPart ObjectsBoxWidgetHolder();
ClassPart ObjectsBoxClass();
raderero::NamespaceDeclaration& ObjectsBoxScope();
ClassPart ObjectsBoxHolder();
ClassPart BoxItemClass();
ClassPart AlphaImageWidgetClass();
ClassPart AlphaImageWidgetHolder();
ClassPart ShaderDrawClass();
} // namespace questparts
} // namespace bindings
} // namespace bw
