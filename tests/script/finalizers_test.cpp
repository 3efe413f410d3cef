// A finalizer runs protected whichever metatable a script set it on: the
// standard files, LuaFileSystem's objects, the engine's classes, tables
// given through the debug library. A finalizer that raises while the
// collector steps inside a bound call is reported and dropped; the call ends
// with its result.
#include "script/lua.h"
#include "script/raderero.h"

#include "core/messagebox.h"

#include <gtest/gtest.h>

#include <string>

using bw::diag::message::CMessageBoxRecorder;
using bw::lua::CLua;

namespace
{
// Counts its live instances, copies included, so a test can tell whether the engine's clean-up ran
// for the objects that scripts made.
struct Thing
{
    static int alive;
    Thing() { ++alive; }
    Thing(const Thing&) { ++alive; }
    ~Thing() { --alive; }
};
int Thing::alive = 0;

// CollectInside gets no state as an argument, so the fixture's constructor leaves it here and the
// destructor takes it away.
lua_State* g_State = nullptr;

// A full collection while this call's C++ frames are on the stack.
std::string CollectInside(const std::string& text)
{
    // The result is built before the collection, so a heap string is live in this frame while
    // finalizers run. An error that jumped past the frame would lose the result.
    std::string result = text + "!";
    lua_gc(g_State, LUA_GCCOLLECT, 0);
    return result;
}

// GoogleTest builds a new fixture for each test, so metatables changed in one test's state don't
// carry over to the next.
class FinalizerTest : public ::testing::Test
{
protected:
    FinalizerTest() : m_Lua("finalizers", false)
    {
        g_State = m_Lua.GetState();
        raderero::Registration scope(m_Lua);
        raderero::NamespaceDeclaration& ns = raderero::NamespaceDeclaration::Create("t");
        ns.AddClass(raderero::Class<Thing>("Thing").Constructor<>());
        ns.AddFunction(raderero::Function("CollectInside", &CollectInside));
        m_Lua.Declare(ns);
        m_Lua.Run("function Raise() error('in a finalizer') end");
    }
    ~FinalizerTest() override { g_State = nullptr; }

    // The condition must be a Lua expression, since it becomes the argument of assert: false, nil
    // or an error inside it makes the run fail.
    bool Holds(const std::string& condition) { return m_Lua.Run("assert(" + condition + ")"); }

    // Declared before m_Lua, so the recorder is built first and destroyed last, and exists for the
    // whole life of the state.
    CMessageBoxRecorder m_Boxes;
    CLua m_Lua;
};

TEST_F(FinalizerTest, EveryRoadToAFinalizerRunsItProtected)
{
    const struct
    {
        const char* road;
        const char* garbage; // garbage whose finalizer raises
        // Files, directory iterators and Things share a metatable with later objects of their
        // kind, so Raise would stay behind for the next case. The string is empty where the
        // metatable belongs to the garbage alone.
        const char* undo;    // takes the finalizer away again
    } cases[] = {
        {"a file's metatable", "local f = io.tmpfile(); getmetatable(f).__gc = Raise",
         "getmetatable(io.stdout).__gc = nil"},
        {"a file's __index", "local f = io.tmpfile(); getmetatable(f).__index.__gc = Raise",
         "getmetatable(io.stdout).__gc = nil"},
        {"debug.getmetatable", "local f = io.tmpfile(); debug.getmetatable(f).__gc = Raise",
         "debug.getmetatable(io.stdout).__gc = nil"},
        {"the registry", "local f = io.tmpfile(); debug.getregistry()['FILE*'].__gc = Raise",
         "getmetatable(io.stdout).__gc = nil"},
        {"a directory iterator", "local _, d = lfs.dir('.'); getmetatable(d).__gc = Raise",
         "getmetatable(select(2, lfs.dir('.'))).__gc = nil"},
        {"an engine class", "getmetatable(t.Thing()).__gc = Raise", "getmetatable(t.Thing()).__gc = nil"},
        {"the class storage", "__RADERERO_LUAOPERATORCLOSURESSTORAGE['t.Thing'].__gc = Raise; t.Thing()",
         "getmetatable(t.Thing()).__gc = nil"},
        {"debug.setmetatable", "debug.setmetatable(newproxy(), {__gc = Raise})", ""},
        {"a copy's stand-in", "local p = newproxy(); debug.setmetatable(p, {}); getmetatable(p).__gc = Raise",
         ""},
        {"a proxy", "getmetatable(newproxy(true)).__gc = Raise", ""},
    };
    for (const auto& c : cases)
    {
        // The recorder keeps the boxes of earlier cases, so each case counts from here: the third
        // starts at 2 and must reach exactly 3.
        const size_t before = m_Boxes.Boxes().size();
        // The do block ends the scope of the garbage's locals, so the object is unreachable when
        // CollectInside collects on the next line. r is a global because Holds reads it from
        // another chunk.
        ASSERT_TRUE(m_Lua.Run(std::string("do ") + c.garbage +
                              " end\nr = t.CollectInside('a text long enough to live on the heap')"))
            << c.road;
        EXPECT_TRUE(Holds("r == 'a text long enough to live on the heap!'")) << c.road;
        // An assertion that stops the test, since back() below needs at least one box.
        ASSERT_EQ(before + 1, m_Boxes.Boxes().size()) << c.road;
        EXPECT_NE(std::string::npos, m_Boxes.Boxes().back().text.find(":1: in a finalizer")) << c.road;
        // Must come before the next collection: some undo strings create another Thing or
        // directory iterator themselves, which would raise in turn if Raise were still set.
        EXPECT_TRUE(m_Lua.Run(c.undo)) << c.road;
        // Lua 5.1 finalizes a dead userdata in one cycle and frees it in a later one. Two full
        // cycles with no new box show that the finalizer ran once and that the undo took effect.
        m_Lua.Run("collectgarbage(); collectgarbage()");
        EXPECT_EQ(before + 1, m_Boxes.Boxes().size()) << c.road;
        EXPECT_EQ(0, Thing::alive) << c.road << ": the engine's own clean-up runs after the script's";
    }
}

// What scripts see of the guarded metatables behaves as the tables did; what
// would reach the tables themselves, or take an object's clean-up away, is
// refused.
TEST_F(FinalizerTest, TheGuardedMetatablesLookAsBeforeAndTheRoadsAroundThemAreClosed)
{
    // file, thing and f are globals so that the separate chunks run by Holds can use them. f is an
    // ordinary Lua closure with the upvalue u = 5, the control that shows the debug functions
    // still work on a script's own functions.
    ASSERT_TRUE(m_Lua.Run("file = getmetatable(io.stdout); thing = getmetatable(t.Thing())\n"
                          "local u = 5; function f() return u end"));
    // In the refusal checks, select(2, pcall(...)) yields the error text and find returns a
    // position, which counts as true. Had the call succeeded, there would be no such text to find
    // and the condition would fail.
    const char* const holds[] = {
        "file == getmetatable(io.stderr) and file.__index == file and file.write == io.stdout.write",
        "debug.getmetatable(io.stdout) == file and debug.getregistry()['FILE*'] == file",
        "io.type(io.stdout) == 'file' and getmetatable(setmetatable({}, file)) == file",
        "setmetatable({}, file).write == io.stdout.write",
        "thing == __RADERERO_LUAOPERATORCLOSURESSTORAGE['t.Thing'] and thing.__gc == nil",
        "debug.getregistry()[1] == nil and debug.getregistry().x == nil",
        "not pcall(function() debug.getregistry().x = 1 end)",
        "debug.getupvalue(thing.__index, 1) == nil and debug.setupvalue(thing.__index, 1, {}) == nil",
        "debug.getupvalue(f, 1) == 'u' and select(2, debug.getupvalue(f, 1)) == 5",
        "debug.getfenv(t.Thing()) == nil and debug.getfenv(f) == _G",
        "select(2, pcall(debug.setfenv, t.Thing(), {})):find('cannot change environment of given object')",
        "debug.getfenv(debug.setfenv(function() end, {x = 1})).x == 1",
        // A C function's environment is the engine's: a constructor's is the
        // names its objects read.
        "debug.getfenv(getmetatable(t.Thing).__call) == _G and debug.getfenv(print) == _G",
        "select(2, pcall(debug.setfenv, getmetatable(t.Thing).__call, {})):find('cannot change environment "
        "of "
        "given object')",
        "select(2, pcall(debug.setfenv, print, {})):find('cannot change environment of given object')",
        "select(2, pcall(debug.setmetatable, io.stdout, {})):find(\"can't be changed\")",
        "select(2, pcall(debug.setmetatable, t.Thing(), nil)):find(\"can't be changed\")",
        "debug.setmetatable(newproxy(), thing)",
    };
    for (const char* condition : holds)
        EXPECT_TRUE(Holds(condition)) << condition;
    // Refusals must reach the script as nil or as an error that pcall catches. A recorded box
    // means that something was reported outside the script, so its text becomes a failure.
    for (const auto& box : m_Boxes.Boxes())
        ADD_FAILURE() << box.text;
}
} // namespace
