// The binding library against the same operations written on the raw Lua C
// API: each BM_X runs a Lua loop of Calls operations through the library,
// BM_X_baseline the same loop through hand-written C functions (peers: same
// input, same output, checked once when the state is set up). The states are
// set up as the engine's are: protected finalizers and the interrupt hook;
// BM_ScriptLoop measures the hook alone. Both benchmarks of a pair run both
// loops in turn, each timing its own (bwbench::RunInTurn).
#include "bench/benchpairs.h"
#include "script/metaguard.h"
#include "script/raderero.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <list>
#include <new>
#include <vector>

using namespace raderero;

namespace
{
const int Calls = 1000;

struct Counter
{
    int value = 0;
    Counter() = default;
    explicit Counter(int v) : value(v) {}
    int Add(int d) { return value += d; }
};

int Twice(int x)
{
    return 2 * x;
}
int ScaleOne(int x)
{
    return x * 3;
}
float ScaleTwo(float x, float y)
{
    return x * y;
}

// The raw side: a counter living inside its userdata.
const char* const RawCounterName = "RawCounter"; // methods read as values bound to their object
const char* const RawPointName = "RawPoint";     // a field read and written by __index/__newindex

Counter* CheckRaw(lua_State* L)
{
    return static_cast<Counter*>(luaL_checkudata(L, 1, RawCounterName));
}

int RawTwice(lua_State* L)
{
    lua_pushinteger(L, 2 * static_cast<int>(luaL_checknumber(L, 1)));
    return 1;
}

int RawScale(lua_State* L)
{
    if (lua_gettop(L) == 1)
        lua_pushinteger(L, static_cast<int>(luaL_checknumber(L, 1)) * 3);
    else
        lua_pushnumber(L, static_cast<float>(luaL_checknumber(L, 1)) *
                              static_cast<float>(luaL_checknumber(L, 2)));
    return 1;
}

Counter* CheckPoint(lua_State* L)
{
    return static_cast<Counter*>(luaL_checkudata(L, 1, RawPointName));
}

Counter* NewRaw(lua_State* L, const char* name)
{
    void* block = lua_newuserdata(L, sizeof(Counter));
    Counter* c = new (block) Counter(static_cast<int>(luaL_optnumber(L, 1, 0)));
    luaL_getmetatable(L, name);
    lua_setmetatable(L, -2);
    return c;
}

int RawNew(lua_State* L)
{
    NewRaw(L, RawCounterName);
    return 1;
}

int RawNewPoint(lua_State* L)
{
    NewRaw(L, RawPointName);
    return 1;
}

int RawGc(lua_State* L)
{
    CheckRaw(L)->~Counter();
    return 0;
}

// o.Add(1), as the engine's scripts call methods: o.Add is a closure over
// the object (upvalue 1), made at the first read and kept in the object's
// own environment table (a new userdata's environment is the globals).
int RawAdd(lua_State* L)
{
    Counter* c = static_cast<Counter*>(lua_touserdata(L, lua_upvalueindex(1)));
    lua_pushinteger(L, c->Add(static_cast<int>(luaL_checknumber(L, 1))));
    return 1;
}

int RawMethodIndex(lua_State* L)
{
    lua_getfenv(L, 1);
    if (!lua_rawequal(L, -1, LUA_GLOBALSINDEX))
    {
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        if (!lua_isnil(L, -1))
            return 1;
        lua_pop(L, 2);
    }
    else
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfenv(L, 1);
    }
    if (std::strcmp(luaL_checkstring(L, 2), "Add") != 0)
        return 0;
    lua_getfenv(L, 1);
    lua_pushvalue(L, 1);
    lua_pushcclosure(L, &RawAdd, 1);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
    return 1;
}

int RawIndex(lua_State* L)
{
    Counter* c = CheckPoint(L);
    if (std::strcmp(luaL_checkstring(L, 2), "value") != 0)
        return 0;
    lua_pushinteger(L, c->value);
    return 1;
}

int RawNewIndex(lua_State* L)
{
    Counter* c = CheckPoint(L);
    if (std::strcmp(luaL_checkstring(L, 2), "value") == 0)
        c->value = static_cast<int>(luaL_checknumber(L, 3));
    return 0;
}

class Bench
{
public:
    Bench()
    {
        lua_State* L = m_Host.GetState();
        // The libraries as the engine's states open them.
        luaL_openlibs(L);
        InstallProtectedFinalizers(L);
        Registration scope(m_Host);
        NamespaceDeclaration& ns = NamespaceDeclaration::Create("bound");
        ns.AddClass(Class<Counter>("Counter")
                        .Constructor<>()
                        .Constructor<int>()
                        .Method("Add", &Counter::Add)
                        .Member("value", &Counter::value));
        ns.AddNamespace(BindStlList<std::list<int>>("IntList"));
        ns.AddNamespace(BindStlVector<std::vector<int>>("IntVector"));
        ns.AddFunction(Function("Twice", &Twice));
        ns.AddFunction(Function("Scale", &ScaleOne));
        ns.AddFunction(Function("Scale", &ScaleTwo));
        m_Host.Declare(ns);

        luaL_newmetatable(L, RawCounterName);
        lua_pushcfunction(L, &RawGc);
        lua_setfield(L, -2, "__gc");
        lua_pushcfunction(L, &RawMethodIndex);
        lua_setfield(L, -2, "__index");
        lua_pop(L, 1);
        luaL_newmetatable(L, RawPointName);
        lua_pushcfunction(L, &RawIndex);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, &RawNewIndex);
        lua_setfield(L, -2, "__newindex");
        lua_pop(L, 1);
        lua_register(L, "RawTwice", &RawTwice);
        lua_register(L, "RawScale", &RawScale);
        lua_register(L, "RawNew", &RawNew);
        lua_register(L, "RawNewPoint", &RawNewPoint);
        Run("bound.object = bound.Counter(0); rawObject = RawNew(0); rawPoint = RawNewPoint(0)");
        Run("bound.list = bound.IntList(1000); bound.vector = bound.IntVector(1000)");
        // The peers give the same answers.
        if (!Run("local b, r = bound.Counter(1), RawNewPoint(1)\n"
                 "b.value = 5; r.value = 5\n"
                 "assert(b.value == r.value and bound.Counter(1).Add(2) == RawNew(1).Add(2))\n"
                 "assert(bound.Twice(3) == RawTwice(3) and bound.Scale(3) == RawScale(3))\n"
                 "assert(bound.Scale(3, 0.5) == RawScale(3, 0.5))"))
            std::abort();
    }

    // Compiles "function(n) <body> end" once; each Loop call runs it.
    void Prepare(const char* body)
    {
        std::string code = std::string("return function(n) ") + body + " end";
        lua_State* L = m_Host.GetState();
        luaL_loadstring(L, code.c_str());
        lua_call(L, 0, 1);
        m_Loop = luaL_ref(L, LUA_REGISTRYINDEX);
    }

    lua_State* State() { return m_Host.GetState(); }

    __attribute__((noinline)) void Loop()
    {
        lua_State* L = m_Host.GetState();
        lua_rawgeti(L, LUA_REGISTRYINDEX, m_Loop);
        lua_pushinteger(L, Calls);
        if (lua_pcall(L, 1, 0, 0) != 0)
        {
            std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
            lua_pop(L, 1);
        }
    }

private:
    bool Run(const char* code)
    {
        lua_State* L = m_Host.GetState();
        if (luaL_dostring(L, code) == 0)
            return true;
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        return false;
    }

    CHost m_Host;
    int m_Loop = LUA_NOREF;
};

// A pair's two loops: ours through the library, the baseline through the
// raw functions; baselineHook false runs the baseline on a state without
// the interrupt hook (interrupt.h).
struct Loops
{
    const char* ours;
    const char* baseline;
    bool baselineHook = true;
};

// Runs the two loops in turn, each on a state of its own, timing the side
// named.
void RunPair(benchmark::State& state, bwbench::TimedSide timed, const Loops& loops)
{
    Bench ours, baseline;
    if (!loops.baselineHook)
        lua_sethook(baseline.State(), nullptr, 0, 0);
    ours.Prepare(loops.ours);
    baseline.Prepare(loops.baseline);
    bwbench::RunInTurn(state, timed, {nullptr, [&] { ours.Loop(); }, nullptr},
                       {nullptr, [&] { baseline.Loop(); }, nullptr});
    state.SetItemsProcessed(state.iterations() * Calls);
}
} // namespace

// A function of one number (a peer: the same number in, its double out).
const Loops FreeCallLoops{"local f = bound.Twice for i = 1, n do f(i) end",
                          "local f = RawTwice for i = 1, n do f(i) end"};
static void BM_FreeCall(benchmark::State& state)
{
    RunPair(state, bwbench::TimedSide::Ours, FreeCallLoops);
}
static void BM_FreeCall_baseline(benchmark::State& state)
{
    RunPair(state, bwbench::TimedSide::Baseline, FreeCallLoops);
}
// Both sides call the method as the engine's scripts do, o.Add(1): the
// method read as a value bound to its object, then called (a peer).
const Loops MemberCallLoops{"local o = bound.object for i = 1, n do o.Add(1) end",
                            "local o = rawObject for i = 1, n do o.Add(1) end"};
static void BM_MemberCall(benchmark::State& state)
{
    RunPair(state, bwbench::TimedSide::Ours, MemberCallLoops);
}
static void BM_MemberCall_baseline(benchmark::State& state)
{
    RunPair(state, bwbench::TimedSide::Baseline, MemberCallLoops);
}
// A field read and written by name through the object's metatable (peers:
// the same value read, the same value stored).
const Loops PropertyGetLoops{"local o, x = bound.object for i = 1, n do x = o.value end",
                             "local o, x = rawPoint for i = 1, n do x = o.value end"};
static void BM_PropertyGet(benchmark::State& state)
{
    RunPair(state, bwbench::TimedSide::Ours, PropertyGetLoops);
}
static void BM_PropertyGet_baseline(benchmark::State& state)
{
    RunPair(state, bwbench::TimedSide::Baseline, PropertyGetLoops);
}
const Loops PropertySetLoops{"local o = bound.object for i = 1, n do o.value = i end",
                             "local o = rawPoint for i = 1, n do o.value = i end"};
static void BM_PropertySet(benchmark::State& state)
{
    RunPair(state, bwbench::TimedSide::Ours, PropertySetLoops);
}
static void BM_PropertySet_baseline(benchmark::State& state)
{
    RunPair(state, bwbench::TimedSide::Baseline, PropertySetLoops);
}
// A new object from a number (a peer: a userdata holding the counter).
const Loops UserdataCreateLoops{"local C = bound.Counter for i = 1, n do C(i) end",
                                "local C = RawNew for i = 1, n do C(i) end"};
static void BM_UserdataCreate(benchmark::State& state)
{
    RunPair(state, bwbench::TimedSide::Ours, UserdataCreateLoops);
}
static void BM_UserdataCreate_baseline(benchmark::State& state)
{
    RunPair(state, bwbench::TimedSide::Baseline, UserdataCreateLoops);
}
// One name, two overloads chosen by the arguments (a peer: the raw side
// picks by their count and gives the same results).
const Loops OverloadLoops{"local f = bound.Scale for i = 1, n do f(i) f(i, 0.5) end",
                          "local f = RawScale for i = 1, n do f(i) f(i, 0.5) end"};
static void BM_Overload(benchmark::State& state)
{
    RunPair(state, bwbench::TimedSide::Ours, OverloadLoops);
}
static void BM_Overload_baseline(benchmark::State& state)
{
    RunPair(state, bwbench::TimedSide::Baseline, OverloadLoops);
}

// A walk over all 1000 elements, each step checking its position: a list's
// check against a vector's index (the peer: same steps, the same checks of
// a position that holds an index).
const Loops ListWalkLoops{
    "local l = bound.list local it, e = l.begin(), l._end() while not (it == e) do it.inc() end",
    "local v = bound.vector local it, e = v.begin(), v._end() while not (it == e) do it.inc() end"};
static void BM_ListWalk(benchmark::State& state)
{
    RunPair(state, bwbench::TimedSide::Ours, ListWalkLoops);
}
static void BM_ListWalk_baseline(benchmark::State& state)
{
    RunPair(state, bwbench::TimedSide::Baseline, ListWalkLoops);
}

// Plain Lua, no call into the engine: the cost of the interrupt hook that
// every state carries. The baseline runs the same loop on the state with the
// hook taken away (a lower bound: the hook's look every 1000 instructions is
// left out).
const Loops ScriptLoopLoops{"local x = 0 for i = 1, n do x = x + i % 7 end",
                            "local x = 0 for i = 1, n do x = x + i % 7 end", false};
static void BM_ScriptLoop(benchmark::State& state)
{
    RunPair(state, bwbench::TimedSide::Ours, ScriptLoopLoops);
}
static void BM_ScriptLoop_baseline(benchmark::State& state)
{
    RunPair(state, bwbench::TimedSide::Baseline, ScriptLoopLoops);
}

BW_BENCH_PAIR(BM_FreeCall, Peer, bwbench::CpuTime, 1.2);
BW_BENCH_PAIR(BM_MemberCall, Peer, bwbench::CpuTime, 1.2);
BW_BENCH_PAIR(BM_PropertyGet, Peer, bwbench::CpuTime, 1.1);
BW_BENCH_PAIR(BM_PropertySet, Peer, bwbench::CpuTime, 1.1);
BW_BENCH_PAIR(BM_UserdataCreate, Peer, bwbench::CpuTime, 1.25);
BW_BENCH_PAIR(BM_Overload, Peer, bwbench::CpuTime, 1.3);
BW_BENCH_PAIR(BM_ListWalk, Peer, bwbench::CpuTime, bwbench::NoTarget);
BW_BENCH_PAIR(BM_ScriptLoop, LowerBound, bwbench::CpuTime, bwbench::NoTarget);

BENCHMARK(BM_FreeCall);
BENCHMARK(BM_FreeCall_baseline);
BENCHMARK(BM_MemberCall);
BENCHMARK(BM_MemberCall_baseline);
BENCHMARK(BM_PropertyGet);
BENCHMARK(BM_PropertyGet_baseline);
BENCHMARK(BM_PropertySet);
BENCHMARK(BM_PropertySet_baseline);
BENCHMARK(BM_UserdataCreate);
BENCHMARK(BM_UserdataCreate_baseline);
BENCHMARK(BM_Overload);
BENCHMARK(BM_Overload_baseline);
BENCHMARK(BM_ListWalk);
BENCHMARK(BM_ListWalk_baseline);
BENCHMARK(BM_ScriptLoop);
BENCHMARK(BM_ScriptLoop_baseline);
