// The script namespace bw.gui: widgets, windows, the widget manager, effects and the cursor.
#include "bindings/bindings.h"

#include "script/lua.h"
#include "script/raderero.h"

namespace bw
{
namespace bindings
{
void BindGui(lua::CLua& lua)
{
    using namespace raderero;
    Registration scope(lua);
    NamespaceDeclaration& ns = NamespaceDeclaration::Create("bw.gui");
    lua.Declare(ns);
}
} // namespace bindings
} // namespace bw
