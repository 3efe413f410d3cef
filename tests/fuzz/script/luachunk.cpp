// Scripts as outside input: any chunk, run against a small bound API (a class
// with a base, operators, members, a container), must end in results or
// reported errors, never in a crash. Loops are cut by an instruction budget;
// memory by the script arena. Chunks load as text, as the engine loads them.
#include "script/raderero.h"
#include "script/scriptpool.h"
#include "script/textchunk.h"

#include <cstdint>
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
    Derived Plus(const Derived& other) const { return Derived(id + other.id); }
    bool Equals(const Derived& other) const { return id == other.id; }
    bool operator==(const Derived& other) const { return Equals(other); }
};
typedef std::list<Derived> ListT;

int Use(const Base& b) { return b.Get(); }
int Edit(Base& b, int v) { return b.id = v; }
Derived Make(int v) { return Derived(v); }

void Budget(lua_State* L, lua_Debug*) { luaL_error(L, "instruction budget spent"); }

CHost* MakeHost()
{
    ScriptPoolSetSize(8u << 20);
    CHost* host = new CHost;
    lua_State* L = host->GetState();
    lua_pushcfunction(L, &luaopen_base);
    lua_call(L, 0, 0);
    lua_pushcfunction(L, &luaopen_string);
    lua_call(L, 0, 0);
    lua_pushcfunction(L, &luaopen_table);
    lua_call(L, 0, 0);
    lua_pushcfunction(L, &luaopen_math);
    lua_call(L, 0, 0);
    InstallTextOnlyLoaders(L);
    for (const char* name : {"dofile", "loadfile", "print"})
    {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    Registration scope(*host);
    NamespaceDeclaration& ns = NamespaceDeclaration::Create("f");
    ns.AddClass(Class<Base>("Base").Method("Get", &Base::Get).Method("Set", &Base::Set).Member("id", &Base::id));
    ns.AddClass(Class<Derived>("Derived")
                    .Base<Base>()
                    .Constructor<int>()
                    .Constructor<const char*>()
                    .Member("name", &Derived::name)
                    .Operator(Op::Add, &Derived::Plus)
                    .Operator(Op::Eq, &Derived::Equals));
    ns.AddNamespace(BindStlList<ListT>("ListT"));
    ns.AddFunction(Function("Use", &Use)).AddFunction(Function("Edit", &Edit)).AddFunction(Function("Make", &Make));
    host->Declare(ns);
    return host;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CHost* host = MakeHost();
    lua_State* L = host->GetState();
    lua_sethook(L, &Budget, LUA_MASKCOUNT, 100000);
    if (LoadTextBuffer(L, reinterpret_cast<const char*>(data), size, "fuzz") == 0)
        lua_pcall(L, 0, 0, 0);
    lua_settop(L, 0);
    // Start every input from a clean heap.
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}
