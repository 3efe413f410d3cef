// Scripts as outside input against the engine's script API: any chunk, run
// in a state bound as the engine binds it, must end in results or reported
// errors, never in a crash. What a script reaches without a running
// application is in play (settings groups, timer wrappers, colours, images,
// textures, particle systems, videos, display-mode lists); what writes files
// or reads arbitrary paths (replay files, settings files) is taken away.
// Loops are cut by an instruction budget. The state is bound once and
// restored after each input (tests/fuzz/luasnapshot.h).
#include "bindings/bindings.h"
#include "core/messagebox.h"
#include "script/lua.h"
#include "script/textchunk.h"
#include "tests/fuzz/luasnapshot.h"

#include <cstdint>
#include <cstdlib>

namespace
{
void Budget(lua_State* L, lua_Debug*)
{
    luaL_error(L, "instruction budget spent");
}

bw::lua::CLua* MakeState()
{
    bw::diag::message::Supress(true);
    bw::bindings::InstallScriptApi();
    bw::lua::CLua* lua = new bw::lua::CLua("fuzz", false);
    bw::lua::CLua::BindBW(*lua);
    lua->Run("bw.replay = nil; bw.diag = nil; bw.core.CSettings = nil\n"
             "dofile = nil; loadfile = nil; print = nil; io = nil; os = nil; require = nil; package = nil");
    return lua;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bw::lua::CLua* lua = MakeState();
    static bwfuzz::LuaSnapshot snapshot;
    static bool taken = snapshot.Take(lua->GetState()) || (std::abort(), false);
    (void)taken;
    lua_State* L = lua->GetState();
    lua_sethook(L, &Budget, LUA_MASKCOUNT, 100000);
    if (raderero::LoadTextBuffer(L, reinterpret_cast<const char*>(data), size, "fuzz") == 0)
        lua_pcall(L, 0, 0, 0);
    // Protected: a finalizer's error in the collection is the script's.
    snapshot.Restore(L);
    return 0;
}
