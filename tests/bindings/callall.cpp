/*
 * Calls the bound script API row by row from a Lua suite and checks that every row in scope either
 * reached the engine or is listed with a reason. The host's list of callables goes to Lua as a
 * table; the suite runs as a coroutine that is resumed until it ends, and its figures are read
 * back by row index. Whether a row was called is decided by the host's own counters, taken before
 * and after the run. Row order is therefore the link between the host's list, the Lua tables and
 * the result, and must not change during a run.
 */
#include "tests/bindings/callall.h"

#include "script/host.h"
#include "script/lua.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <iostream>
#include <vector>

namespace bwtest
{
namespace
{
// Indexed by Callable::kind, so the order has to follow that enumeration. The Lua rows and the
// results both take their kind from here.
const char* const KindNames[] = {"function", "constructor", "method", "operator"};

// Builds the text that the prefixes of the list are matched against. A function's name is already
// complete, as in 'qe.StartLevel', and a constructor goes by its class alone. A method joins both:
// owner 'std.string', name 'rfind' and texts 'char, unsigned' give 'std.string.rfind(char,
// unsigned)'.
std::string LabelOf(const raderero::CHost::Callable& c)
{
    std::string label;
    if (c.kind == raderero::CHost::Callable::Function)
        label = c.name;
    else if (c.kind == raderero::CHost::Callable::Constructor)
        label = c.owner;
    else
        label = c.owner + "." + c.name;
    label += "(" + c.parameterTexts + ")";
    // Placed after the closing bracket, so a prefix matches whether or not the method is const.
    if (c.isConst)
        label += " const";
    return label;
}

// callables(): the host's list as a table of rows.
int PushCallables(lua_State* L)
{
    raderero::CHost* host = raderero::CHost::FromState(L);
    const std::vector<raderero::CHost::Callable> all = host->ListCallables();
    lua_createtable(L, static_cast<int>(all.size()), 0);
    int row = 0;
    for (const raderero::CHost::Callable& c : all)
    {
        lua_createtable(L, 0, 6);
        lua_pushstring(L, KindNames[c.kind]);
        lua_setfield(L, -2, "kind");
        lua_pushstring(L, c.owner.c_str());
        lua_setfield(L, -2, "owner");
        lua_pushstring(L, c.name.c_str());
        lua_setfield(L, -2, "name");
        lua_pushinteger(L, c.parameters);
        lua_setfield(L, -2, "parameters");
        lua_pushstring(L, c.parameterTexts.c_str());
        lua_setfield(L, -2, "texts");
        lua_pushboolean(L, c.isConst);
        lua_setfield(L, -2, "const");
        // Takes the finished row off the stack and stores it from index 1 upwards in the host's
        // order. ReadStats counts on that order.
        lua_rawseti(L, -2, ++row);
    }
    return 1;
}

// A plain C function registered in Lua has no room for the caller's callback, so it is reached
// through this pointer. It is set only while RunCallAll works; reportcount stays registered
// afterwards and then answers 0.
const std::function<double()>* g_Reports = nullptr;
int PushReportCount(lua_State* L)
{
    lua_pushnumber(L, g_Reports ? (*g_Reports)() : 0);
    return 1;
}

// A global that is missing or not a number reads as 0, which is what lua_tonumber gives. The stack
// is left as it was found.
double Global(lua_State* L, const char* name)
{
    lua_getglobal(L, name);
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

std::string Text(lua_State* L, const char* name)
{
    lua_getglobal(L, name);
    // The text is copied before the pop, since Lua may free a string that is no longer on the
    // stack. Numbers pass lua_isstring as well and come back as text.
    const std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return text;
}

bool Done(lua_State* L)
{
    lua_getglobal(L, "done");
    const bool done = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return done;
}

// Expects the table on top of the stack and leaves it there, so calls can follow each other. A
// field that is not there counts as 0.
double Field(lua_State* L, const char* name)
{
    lua_getfield(L, -1, name);
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

// The per-row figures of the table "stats" into the rows.
void ReadStats(lua_State* L, std::vector<CallAllRow>& rows)
{
    lua_getglobal(L, "stats");
    // The condition looks at stats itself: if the suite left no table, the loop does not start and
    // the rows keep their initial figures.
    for (size_t i = 0; i < rows.size() && lua_istable(L, -1); ++i)
    {
        // Lua counts from 1, so rows[0] belongs to stats[1].
        lua_rawgeti(L, -1, static_cast<int>(i + 1));
        if (lua_istable(L, -1))
        {
            CallAllRow& row = rows[i];
            row.attempts = Field(L, "attempts");
            row.returned = Field(L, "returned");
            row.reported = Field(L, "reported");
            row.failed = Field(L, "failed");
            row.memory = Field(L, "memory");
            lua_getfield(L, -1, "lastFailure");
            if (lua_isstring(L, -1))
                row.lastFailure = lua_tostring(L, -1);
            // Pops the field whether or not it was a string; otherwise the next pop would take the
            // wrong value.
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

std::string ReadSuite()
{
    return ReadFile(SourceDir() + "/tests/bindings/data/callall.lua");
}

// Returns void and fills a reference because the fatal ASSERT macros need a void function. When
// one of them fails, the result stays as far as it was filled.
void Run(bw::lua::CLua& lua, const std::string& skip, const std::string& seeds, CallAllResult& result)
{
    lua_State* L = lua.GetState();
    RegisterCallables(lua);
    lua_register(L, "reportcount", &PushReportCount);
    // The host's call counters keep growing over the life of the state, so this snapshot is what
    // the later figures are measured against.
    const std::vector<raderero::CHost::Callable> before = lua.ListCallables();
    const std::string suite = ReadSuite();
    ASSERT_FALSE(suite.empty());
    // Only compiles the suite and leaves it on the stack as a function; lua_setglobal then takes
    // it off and names it callall for the coroutine.
    ASSERT_EQ(0, luaL_loadbuffer(L, suite.data(), suite.size(), "callall.lua"));
    lua_setglobal(L, "callall");
    // Both arguments are spliced in as function bodies, so they must return their value
    // themselves. A body that ends in a Lua comment needs a line break after it, or the comment
    // would swallow the closing 'end'.
    ASSERT_TRUE(lua.Run("done = false\nsuite = coroutine.create(callall)\n"
                        "skip = (function() " +
                        skip + " end)()\nseeds = (function() " + seeds + " end)()\nrows = callables()"));
    // Each resume is a call of the host's: it takes its memory reserve anew.
    ASSERT_TRUE(lua.Run("function resume()\n"
                        "  local ok, a, b, c, d = coroutine.resume(suite, rows, skip, seeds)\n"
                        "  if not ok then suiteerror = debug.traceback(suite, tostring(a)) end\n"
                        "  assert(ok, a)\n"
                        "  if coroutine.status(suite) == 'dead' then\n"
                        "    done, stats, calls, objects, short = true, a, b, c, d\n"
                        "  end\n"
                        "end"));
    // The limit keeps a suite that yields without end from hanging the test. The first resume
    // passes the arguments to the suite; later ones hand them to the yield it is waiting in.
    for (int resumes = 0; resumes < 100000 && !Done(L); ++resumes)
        ASSERT_TRUE(lua.Run("resume()")) << Text(L, "suiteerror");
    // The loop can also end at its limit, and the globals read next are set only when the
    // coroutine has finished.
    ASSERT_TRUE(Done(L));
    result.calls = Global(L, "calls");
    result.objects = Global(L, "objects");
    result.outOfMemory = Global(L, "short");
    const std::vector<raderero::CHost::Callable> after = lua.ListCallables();
    // Before and after are paired by index below, which would be wrong if the run had changed the
    // number of rows.
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < after.size(); ++i)
    {
        CallAllRow row;
        row.label = LabelOf(after[i]);
        row.kind = KindNames[after[i].kind];
        row.owner = after[i].owner;
        // Calls made during this run only: a counter that went from 3 to 10 gives 7.
        row.engineCalls = after[i].calls - before[i].calls;
        result.rows.push_back(row);
    }
    // Comes after the rows are made, because it fills existing rows by index and adds none.
    ReadStats(L, result.rows);
    // The figures are copied out by now. Dropping these globals releases the objects they kept,
    // and the two collections finalise and free them before the caller goes on.
    ASSERT_TRUE(lua.Run("suite, rows, seeds, skip, stats, callall, callall_lookup, done = nil\n"
                        "collectgarbage(); collectgarbage()"));
}

// A text shorter than the prefix does not match. The bracket at the end of a prefix matters:
// 'bw.lua.CLua(' matches the constructor but not 'bw.lua.CLua.Run('.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}
} // namespace

// A timeline is made only from a layout.
const char* const CallAllTimeLineLayout =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<root><templates/><widget id=\"host\">"
    "<time_line_widget id=\"tl\" length=\"10\" frames_per_second=\"10\" step_line=\"5\">"
    "<image_widget id=\"button_close\" width=\"10\" height=\"10\" abs_pos=\"true\"/>"
    "<image_widget id=\"panel_labels\" width=\"50\" height=\"10\" abs_pos=\"true\"/>"
    "<image_widget id=\"panel_main\" x=\"50\" width=\"10\" height=\"10\" abs_pos=\"true\">"
    "<image_widget id=\"panel_scale\" width=\"10\" height=\"20\" abs_pos=\"true\"/>"
    "<image_widget id=\"panel_animations\" width=\"10\" height=\"10\" abs_pos=\"true\"/></image_widget>"
    "<image_widget id=\"panel_animation_bar\" width=\"10\" height=\"12\" abs_pos=\"true\"/>"
    "<named_object name=\"vertical_scroll\"><scroll_widget width=\"8\" height=\"50\"/></named_object>"
    "<named_object name=\"horizontal_scroll\"><scroll_widget width=\"50\" height=\"8\"/></named_object>"
    "</time_line_widget></widget></root>\n";

// Statements to be placed inside a seeds function: they append to a table named seeds but neither
// create nor return it. The layout is looked for in 'timeline.xml', and without it the timeline
// part is skipped. Storing nil at #seeds + 1 changes nothing, so a step that yields no object
// leaves no gap in the list.
const char* const CallAllSeeds =
    "seeds[#seeds + 1] = bw.lua.CLua.GetLua('main')\n"
    "local layout = bw.core.CSettings()\n"
    "if layout.LoadXmlDirect('timeline.xml') then\n"
    "  local root = layout.GetChild('root', false)\n"
    "  local window = bw.gui.CWindow()\n"
    "  window.Load(root.GetChild('widget', false), root.GetChild('templates', false))\n"
    "  local timeline = __cast(window.GetWidget('tl', true), 'bw.gui.CTimeLineWidget')\n"
    "  seeds[#seeds + 1] = window\n"
    "  seeds[#seeds + 1] = timeline\n"
    "  seeds[#seeds + 1] = layout\n"
    "  if timeline then\n"
    "    local bar = timeline.AddAnimationBar('bar', 1)\n"
    "    seeds[#seeds + 1] = bar\n"
    "    seeds[#seeds + 1] = bar and bar.InsertKeyPoint(2, true, 0)\n"
    "    seeds[#seeds + 1] = bar and bar.InsertKeyPoint(6, true, 0)\n"
    "    local animations = bar and bar.GetAnimations()\n"
    "    seeds[#seeds + 1] = animations and not animations.IsEnd() and animations.Get().get() or nil\n"
    "  end\n"
    "end\n"
    "-- A display mode: an element of a list that only the element keeps.\n"
    "seeds[#seeds + 1] = bw.graphics.CRenderer.ResolutionsT(2).front()\n";

// A bare condition over a variable named row, to be put into the skip function. DoModal is matched
// by name whatever its class, and CLua by owner, which covers its constructor and methods. A row
// added here also needs an entry in the list below, or it counts as neither called nor listed.
const char* const CallAllMustNotRun = "row.name == 'DoModal' or row.owner == 'bw.lua.CLua' or "
                                      "row.name == 'qe.StartLevel' or row.name == 'bw.lua.BindBW'";

// Prefixes go as far as needed to pick the rows meant. 'std.string.__eq(const char*' names one
// overload and leaves others to be called, while 'bw.lua.CLua.Run(' takes every overload of that
// name. An entry has to stay true: it fails the check when its row was called after all or when it
// matches no row.
std::vector<ListedRows> CallAllListedInEveryState()
{
    return {
        // Not to run (see CallAllMustNotRun).
        {"bw.lua.CLua(", "must not run here: a state made by the thousand, each with the whole API bound"},
        {"bw.lua.CLua.CheckFileChanges(", "must not run here: the state's own methods"},
        {"bw.lua.CLua.GetId(", "must not run here: the state's own methods"},
        {"bw.lua.CLua.LoadLuaScripts(", "must not run here: the state's own methods"},
        {"bw.lua.CLua.LoadScript(", "must not run here: the state's own methods"},
        {"bw.lua.CLua.Run(", "must not run here: the state's own methods would run the probes in it"},
        {"bw.lua.BindBW(", "must not run here: the whole API bound into this state again"},
        {"bw.gui.CBaseWindow.DoModal(", "must not run here: it waits for a window that nobody closes"},
        {"qe.StartLevel(", "must not run here: it starts a quest of its own"},
        // What no script can choose.
        {"bw.graphics.CRenderer.ResolutionsT.assign(const unknown type&",
         "takes iterators of a class that is not declared: no script holds one"},
        {"bw.graphics.CRenderer.ResolutionsT.insert(const bw.graphics.CRenderer.ResolutionsT.iterator&, "
         "const "
         "unknown type&",
         "takes iterators of a class that is not declared: no script holds one"},
        {"bw.misc.anim.CClipObject.Load(",
         "takes a clip record, a class no script can name, and a path helper no script can make"},
        {"std.string.rfind(char, unsigned)",
         "a one-character string fits rfind(const char*, unsigned) as well: the call is ambiguous"},
        {"std.string.__eq(const char*",
         "the object is the second operand: operators run on their first only"},
        {"std.string.__concat(const char*",
         "the object is the second operand: operators run on their first only"},
        {"std.wstring.__eq(const wchar_t*",
         "the object is the second operand: operators run on their first only"},
        {"std.wstring.__concat(const wchar_t*",
         "the object is the second operand: operators run on their first only"},
    };
}

// Can be used on its own to give a state the list without running the suite. Run registers it
// again, which merely replaces the global.
void RegisterCallables(bw::lua::CLua& lua)
{
    lua_register(lua.GetState(), "callables", &PushCallables);
}

CallAllResult RunCallAll(bw::lua::CLua& lua, const std::string& skip, const std::string& seeds,
                         const std::function<double()>& reports)
{
    CallAllResult result;
    // Holds the address of the caller's function for the length of the run. A failed ASSERT just
    // returns from Run, so the pointer is still reset below and the caller gets a partial result.
    g_Reports = &reports;
    Run(lua, skip, seeds, result);
    g_Reports = nullptr;
    return result;
}

// Sorts each row in scope by the host's count first: a called row must not be listed, and an
// uncalled one must be. With 10 rows, 7 called and 2 of the others listed, the last one is an
// error. Problems are gathered as text so that a single run shows them together.
void ExpectEveryRowCalledOrListed(const CallAllResult& result,
                                  const std::function<bool(const CallAllRow&)>& inScope,
                                  const std::vector<ListedRows>& listed)
{
    size_t scope = 0, called = 0, listedCount = 0, refused = 0, untried = 0;
    std::vector<bool> entryUsed(listed.size(), false);
    std::string uncalled, stale, failed;
    for (const CallAllRow& row : result.rows)
    {
        if (!inScope(row))
            continue;
        ++scope;
        if (row.failed > 0)
            failed += "  " + row.label + ": " + std::to_string(static_cast<long long>(row.failed)) +
                      " calls neither returned nor were reported (" + row.lastFailure + ")\n";
        const ListedRows* entry = nullptr;
        // Stops at the first entry that fits, whose reason is the one shown. Further entries that
        // fit the same row are marked in the pass after this loop.
        for (size_t i = 0; i < listed.size() && !entry; ++i)
            if (StartsWith(row.label, listed[i].prefix))
            {
                entry = &listed[i];
                entryUsed[i] = true;
            }
        // Attempts are the suite's count and may all have been refused before the engine was
        // reached, so they do not make a row called.
        if (row.engineCalls > 0)
        {
            ++called;
            if (entry)
                stale += "  " + row.label + " is listed (" + entry->reason + ") but was called " +
                         std::to_string(row.engineCalls) + " times\n";
            continue;
        }
        // Counts listed and unlisted rows alike, so refused and untried together give the rows not
        // called.
        if (row.attempts > 0)
            ++refused;
        else
            ++untried;
        if (entry)
            ++listedCount;
        else
            uncalled += "  " + row.label +
                        (row.attempts > 0 ? " (tried, refused every time)" : " (never tried)") + "\n";
    }
    // An entry is for rows of another scope when it names any row at all.
    for (size_t i = 0; i < listed.size(); ++i)
        for (const CallAllRow& row : result.rows)
            if (!entryUsed[i] && StartsWith(row.label, listed[i].prefix))
                entryUsed[i] = true;
    // What is still unmarked matches no row even outside the scope, such as an entry left behind
    // after a rename.
    for (size_t i = 0; i < listed.size(); ++i)
        if (!entryUsed[i])
            stale += std::string("  the entry ") + listed[i].prefix + " names no row of this state\n";
    std::cout << "rows " << scope << ": called " << called << ", listed " << listedCount << " (refused "
              << refused << ", never tried " << untried << ")\n";
    // Non-fatal checks, so one kind of problem does not hide the other two.
    EXPECT_TRUE(failed.empty()) << "calls that ended otherwise:\n" << failed;
    EXPECT_TRUE(uncalled.empty()) << "rows neither called nor listed:\n" << uncalled;
    EXPECT_TRUE(stale.empty()) << "entries of the list that do not hold:\n" << stale;
}
} // namespace bwtest
