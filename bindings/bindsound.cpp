// The script namespace bw.sound: an empty table (the audio manager is reached
// through bw.core).
#include "bindings/bindings.h"

#include "script/lua.h"
#include "script/raderero.h"

namespace bw
{
namespace bindings
{
void BindSound(lua::CLua& lua)
{
    using namespace raderero;
    Registration scope(lua);
    lua.Declare(NamespaceDeclaration::Create("bw.sound"));
}
} // namespace bindings
} // namespace bw
