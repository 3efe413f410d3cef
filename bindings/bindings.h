// The engine's script API: one registration function per script namespace,
// run by CLua::BindBW in this order: core, graphics, misc, (lua), gui,
// sound, replay, diag.
#pragma once

namespace bw
{
namespace lua
{
class CLua;
}

namespace bindings
{
void BindCore(lua::CLua& lua);
void BindGraphics(lua::CLua& lua);
void BindMisc(lua::CLua& lua);
// The table std (std.string, std.wstring, the mathematical functions); run
// by BindMisc before anything else.
void BindStd(lua::CLua& lua);
void BindGui(lua::CLua& lua);
void BindSound(lua::CLua& lua);
void BindReplay(lua::CLua& lua);
void BindDiag(lua::CLua& lua);

// Hands the functions above to CLua::BindBW (the script runtime cannot see
// this layer). The program calls it once before it binds a state.
void InstallScriptApi();
} // namespace bindings
} // namespace bw
