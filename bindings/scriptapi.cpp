/*
 * Puts the addresses of the seven Bind functions into one ScriptApi table and hands it to CLua;
 * none is called here.
 */
#include "bindings/bindings.h"

#include "script/lua.h"

namespace bw
{
namespace bindings
{
void InstallScriptApi()
{
    lua::CLua::ScriptApi api;
    api.core = &BindCore;
    api.graphics = &BindGraphics;
    api.misc = &BindMisc;
    api.gui = &BindGui;
    api.sound = &BindSound;
    api.replay = &BindReplay;
    api.diag = &BindDiag;
    lua::CLua::SetScriptApi(api);
}
} // namespace bindings
} // namespace bw
