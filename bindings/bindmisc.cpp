// The script namespaces bw.misc and bw.misc.anim: math types, strings, clips,
// string tables and services, and the std namespace.
#include "bindings/bindings.h"

#include "script/lua.h"
#include "script/raderero.h"

namespace bw
{
namespace bindings
{
void BindMisc(lua::CLua& lua)
{
    using namespace raderero;
    Registration scope(lua);
    lua.Declare(NamespaceDeclaration::Create("bw.misc"));
    lua.Declare(NamespaceDeclaration::Create("bw.misc.anim"));
}
} // namespace bindings
} // namespace bw
