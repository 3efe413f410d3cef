// The script namespace bw.graphics: images, textures, surfaces, the renderer, fonts, particles, videos, Flash.
#include "bindings/bindings.h"

#include "script/lua.h"
#include "script/raderero.h"

namespace bw
{
namespace bindings
{
void BindGraphics(lua::CLua& lua)
{
    using namespace raderero;
    Registration scope(lua);
    NamespaceDeclaration& ns = NamespaceDeclaration::Create("bw.graphics");
    lua.Declare(ns);
}
} // namespace bindings
} // namespace bw
