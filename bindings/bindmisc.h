// The parts of the misc registration (bindmisc.cpp), one file each.
#pragma once

#include "script/raderero.h"

namespace bw
{
namespace bindings
{
namespace misc
{
// The global functions FormatString, T_ and _T, in a batch with the empty name.
raderero::NamespaceDeclaration& TextFunctions();
// The nine fixed-capacity string classes StringA24 ... StringW124.
void AddFixedStrings(raderero::NamespaceDeclaration& bw);
// Vectors, rectangles, Poly4, FloatMatrix, Location and BoolFloatPair.
void AddGeometryClasses(raderero::NamespaceDeclaration& misc);
// The free geometry and matrix functions.
void AddGeometryFunctions(raderero::NamespaceDeclaration& misc);
// The table anim: clips and clip objects.
raderero::NamespaceDeclaration& AnimNamespace();
} // namespace misc
} // namespace bindings
} // namespace bw
