// Scripts as outside input: any chunk, run by the engine's Lua host with the
// whole bound script API, must end in results or reported errors, never in a
// crash. The state is bound once; after each input it is restored to the
// snapshot taken before the first (tests/fuzz/luasnapshot.h), so that a
// finding replays alone.
// Loops are cut by an instruction budget for the whole input
// (tests/fuzz/luabudget.h); memory by the script arena.
//
// Beside the engine's API, a namespace "f" declares what the API does not
// use yet: a class with a base, constructors, operators, members, a list.
// Taken away: whatever reaches the process or the disk outside the scratch
// folder ("os" but its clock, "io", "lfs", "debug", loading files and C
// libraries), and "__cast_unsafe", which trusts the script by design;
// "print" prints nothing.
#include "bindings/bindings.h"
#include "core/messagebox.h"
#include "script/lua.h"
#include "script/raderero.h"
#include "script/scriptpool.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/fuzz/luabudget.h"
#include "tests/fuzz/luasnapshot.h"

#include <cstdint>
#include <cstdlib>
#include <list>
#include <string>

using namespace raderero;

namespace
{
struct Base
{
    int id = 0;
    virtual ~Base() = default;
    int Get() const { return id; }
    void Set(int v) { id = v; }
};
struct Derived : Base
{
    std::string name;
    Derived() = default;
    explicit Derived(int v) { id = v; }
    Derived(const char* text) : name(text) {}
    // Wraps as the script's integers do, whatever ids a script set.
    Derived Plus(const Derived& other) const
    {
        return Derived(static_cast<int>(static_cast<unsigned>(id) + static_cast<unsigned>(other.id)));
    }
    bool Equals(const Derived& other) const { return id == other.id; }
    bool operator==(const Derived& other) const { return Equals(other); }
};
typedef std::list<Derived> ListT;

int Use(const Base& b)
{
    return b.Get();
}
int Edit(Base& b, int v)
{
    return b.id = v;
}
Derived Make(int v)
{
    return Derived(v);
}

void DeclareExtras(bw::lua::CLua& lua)
{
    Registration scope(lua);
    NamespaceDeclaration& ns = NamespaceDeclaration::Create("f");
    ns.AddClass(
        Class<Base>("Base").Method("Get", &Base::Get).Method("Set", &Base::Set).Member("id", &Base::id));
    ns.AddClass(Class<Derived>("Derived")
                    .Base<Base>()
                    .Constructor<int>()
                    .Constructor<const char*>()
                    .Member("name", &Derived::name)
                    .Operator(Op::Add, &Derived::Plus)
                    .Operator(Op::Eq, &Derived::Equals));
    ns.AddNamespace(BindStlList<ListT>("ListT"));
    ns.AddFunction(Function("Use", &Use))
        .AddFunction(Function("Edit", &Edit))
        .AddFunction(Function("Make", &Make));
    lua.Declare(ns);
}

const char* const Withdrawn =
    "io, lfs, debug, package, require, dofile, loadfile, __cast_unsafe = nil\n"
    "os = {clock = os.clock, time = os.time, date = os.date, difftime = os.difftime}\n"
    "print = function() end\n";

bw::lua::CLua* g_Lua = nullptr;
bwfuzz::LuaSnapshot g_Snapshot;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!bwfuzz::EnterScratchFolderWithLog("luachunk"))
        std::abort();
    bw::diag::message::Supress(true);
    ScriptPoolSetSize(8u << 20);
    bw::bindings::InstallScriptApi();
    g_Lua = new bw::lua::CLua("fuzz", false);
    bw::lua::CLua::BindBW(*g_Lua);
    DeclareExtras(*g_Lua);
    if (!g_Lua->Run(Withdrawn))
        std::abort();
    bwfuzz::LuaBudget::Withdraw(g_Lua->GetState());
    if (!g_Snapshot.Take(g_Lua->GetState()))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bwfuzz::InputScope scope;
    bwfuzz::LuaBudget::Arm(g_Lua->GetState());
    g_Lua->Run(std::string(reinterpret_cast<const char*>(data), size));
    g_Snapshot.Restore(g_Lua->GetState());
    return 0;
}
