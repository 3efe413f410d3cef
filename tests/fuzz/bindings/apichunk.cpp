// Scripts as outside input against the engine's script API: any chunk, run
// in a state bound as the engine binds it, must end in results or reported
// errors, never in a crash. What a script reaches without a running
// application is in play (settings groups, timer wrappers, colours, images,
// textures, particle systems, videos, display-mode lists); what writes files
// or reads arbitrary paths (replay files, settings files) is taken away.
// Loops are cut by an instruction budget for the whole input
// (tests/fuzz/luabudget.h). The state is bound once and restored after each
// input (tests/fuzz/luasnapshot.h).
#include "bindings/bindings.h"
#include "core/messagebox.h"
#include "script/lua.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/fuzz/luabudget.h"
#include "tests/fuzz/luasnapshot.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
bw::lua::CLua* MakeState()
{
    bw::diag::message::Supress(true);
    bw::bindings::InstallScriptApi();
    bw::lua::CLua* lua = new bw::lua::CLua("fuzz", false);
    bw::lua::CLua::BindBW(*lua);
    lua->Run("bw.replay = nil; bw.diag = nil; bw.core.CSettings = nil\n"
             "dofile = nil; loadfile = nil; print = nil; io = nil; os = nil; require = nil; package = nil");
    bwfuzz::LuaBudget::Withdraw(lua->GetState());
    return lua;
}

bw::lua::CLua* g_Lua = nullptr;
bwfuzz::LuaSnapshot g_Snapshot;
} // namespace

// The log goes to a file in a scratch folder: kept in memory, its lines
// would look like a leak to libFuzzer at every input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!bwfuzz::EnterScratchFolderWithLog("apichunk"))
        std::abort();
    g_Lua = MakeState();
    if (!g_Snapshot.Take(g_Lua->GetState()))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bwfuzz::InputScope scope;
    lua_State* L = g_Lua->GetState();
    bwfuzz::LuaBudget::Arm(L);
    // As the engine runs a script: loaded as text, called through the host.
    g_Lua->Run(std::string(reinterpret_cast<const char*>(data), size));
    // Protected: a finalizer's error in the collection is the script's.
    g_Snapshot.Restore(L);
    return 0;
}
