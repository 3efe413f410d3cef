// Scripts as outside input against the tables std and bw.misc: any chunk
// must end in results or reported errors, never in a crash. FormatString
// formats, positions, counts, indices and divisors all come from the input.
// The libraries and functions that reach files outside the scratch folder
// are removed; loops are cut by an instruction budget for the whole input
// (tests/fuzz/luabudget.h). Each input runs with globals of its own, so
// nothing it makes outlives it.
#include "bindings/bindings.h"
#include "core/messagebox.h"
#include "script/lua.h"
#include "script/scriptpool.h"
#include "script/textchunk.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/fuzz/luabudget.h"

#include <cstdint>
#include <string>

namespace
{
bw::lua::CLua* MakeState()
{
    // The log goes to a file: kept in memory, its lines would look like a
    // leak to libFuzzer at every input.
    if (!bwfuzz::EnterScratchFolderWithLog("miscchunk"))
        std::abort();
    bw::diag::message::Supress(true);
    raderero::ScriptPoolSetSize(16u << 20);
    bw::lua::CLua* lua = new bw::lua::CLua("fuzz", false);
    bw::bindings::BindMisc(*lua);
    lua->Run("os, io, lfs, package, require, dofile, loadfile, print = nil\n"
             "for _, name in ipairs({'Compress', 'Uncompress', 'SetCurrentDirectory', 'SetNamedFullAccess',\n"
             "                       'CXmlWriter', 'MessageBox', 'MessageBoxW'}) do bw.misc[name] = nil end");
    bwfuzz::LuaBudget::Withdraw(lua->GetState());
    return lua;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bw::lua::CLua* lua = MakeState();
    const bwfuzz::InputScope scope;
    lua_State* L = lua->GetState();
    bwfuzz::LuaBudget::Arm(L);
    if (raderero::LoadTextBuffer(L, reinterpret_cast<const char*>(data), size, "fuzz") == 0)
    {
        lua_newtable(L); // the input's globals, reading through to the real ones
        lua_newtable(L);
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        lua_setfield(L, -2, "__index");
        lua_setmetatable(L, -2);
        lua_setfenv(L, -2);
        lua_pcall(L, 0, 0, 0);
    }
    lua_settop(L, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}
