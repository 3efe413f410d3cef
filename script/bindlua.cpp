// The script table bw.lua: the Lua states themselves.
#include "script/lua.h"
#include "script/raderero.h"

namespace bw
{
namespace lua
{
void BindLua(CLua& lua)
{
    using namespace raderero;
    Registration scope(lua);
    NamespaceDeclaration& bw = NamespaceDeclaration::Create("bw");
    NamespaceDeclaration& ns = NamespaceDeclaration::Create("lua");
    // Binding runs during the call: the state is not kept.
    ns.AddFunction(Function("BindBW", &CLua::BindBW, Borrows()));
    ns.AddClass(Class<CLua>("CLua")
                    .Constructor<const char*, bool>()
                    .Method("LoadScript", &CLua::LoadScript)
                    .Method("LoadLuaScripts", &CLua::LoadLuaScripts)
                    .Method("Run", Overload<bool(const std::wstring&)>(&CLua::Run))
                    .Method("Run", Overload<bool(const std::string&)>(&CLua::Run))
                    .Method("CheckFileChanges", &CLua::CheckFileChanges)
                    .Method("GetId", &CLua::GetId));
    // A namespace of the class's name: GetLua lands in the class table.
    ns.AddNamespace(NamespaceDeclaration::Create("CLua").AddFunction(Function("GetLua", &CLua::GetLua)));
    bw.AddNamespace(ns);
    lua.Declare(bw);
}
} // namespace lua
} // namespace bw
