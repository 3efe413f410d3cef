// The script namespace bw.core: the engine core (application, timers, settings, managers).
#include "bindings/bindings.h"

#include "script/lua.h"
#include "script/raderero.h"

namespace bw
{
namespace bindings
{
void BindCore(lua::CLua& lua)
{
    using namespace raderero;
    Registration scope(lua);
    NamespaceDeclaration& ns = NamespaceDeclaration::Create("bw.core");
    lua.Declare(ns);
}
} // namespace bindings
} // namespace bw
