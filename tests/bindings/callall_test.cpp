// Every function, constructor, method and operator of the script API, as
// the state's registrations list them, called by a Lua suite with nil, each
// wrong type and extreme numbers in every argument position, on live
// objects and on objects whose owner let them go, with collections between
// calls: one run per script namespace, whose rows get every probe while the
// rows of the others only make and let go of objects. The script goes on
// through all of it, every refusal is reported, and the sanitizers of the
// debug build see nothing undefined.
#include "bindings/bindings.h"
#include "bindings/bindquest.h"
#include "core/messagebox.h"
#include "gui/widgetfactory.h"
#include "quest/cursor.h"
#include "quest/threadmanager.h"
#include "script/lua.h"
#include "tests/bindings/callall.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

namespace
{
// Counts the reports instead of showing and logging each.
class CountingLua : public bw::lua::CLua
{
public:
    CountingLua() : CLua("main", false) {}
    void ReportError(const char* format, ...) override
    {
        ++reports;
        va_list args;
        va_start(args, format);
        char text[256];
        std::vsnprintf(text, sizeof(text), format, args);
        va_end(args);
        if (std::strstr(text, "not enough memory"))
            ++memoryErrors;
    }
    unsigned reports = 0;
    unsigned memoryErrors = 0;
};

// The script namespaces; "" holds the global functions, "bw" what no
// namespace below it holds.
const char* const Namespaces[] = {"",       "bw",      "bw.core",   "bw.diag", "bw.graphics",
                                  "bw.gui", "bw.misc", "bw.replay", "std",     "qe"};

// namespaceOf(row): the longest of the namespaces that names the row's
// function or class.
std::string NamespaceOf()
{
    std::string list = "local namespaces = {";
    for (const char* name : Namespaces)
        list += std::string("'") + name + "', ";
    return list + "}\n"
                  "local function namespaceOf(row)\n"
                  "  local name = row.kind == 'function' and row.name or row.owner\n"
                  "  local best = ''\n"
                  "  for _, ns in ipairs(namespaces) do\n"
                  "    if #ns > #best and name:sub(1, #ns + 1) == ns .. '.' then best = ns end\n"
                  "  end\n"
                  "  return best\n"
                  "end\n";
}

// What the suite must not call in any state (CallAllMustNotRun). The rows of
// other namespaces run with plausible arguments.
std::string Skipped(const std::string& name)
{
    return NamespaceOf() + "return function(row)\n  if " + bwtest::CallAllMustNotRun +
           " then\n"
           "    return true\n"
           "  end\n"
           "  return namespaceOf(row) ~= '" +
           name +
           "' and 'plausible'\n"
           "end\n";
}

// What no script of this state can reach, and why. The game's states reach
// what the application makes (tests/game/callall_test.cpp).
std::vector<bwtest::ListedRows> NotCallableHere()
{
    const char* const App = "made by the application, which this state has not (the game's states call it)";
    std::vector<bwtest::ListedRows> listed = bwtest::CallAllListedInEveryState();
    const std::vector<bwtest::ListedRows> here = {
        // What only the application makes.
        {"bw.core.CApplication.", App},
        {"bw.core.CAudioManager.", App},
        {"bw.core.CFontManager.", App},
        {"bw.core.CTextureManager.", App},
        {"bw.core.CTimeManager.", App},
        {"bw.core.CTimer.", "timers come from the time manager, which the application makes"},
        {"bw.core.CGroupTimer.", "timer groups come from the time manager, which the application makes"},
        {"bw.graphics.CRenderer.Apply", App},
        {"bw.graphics.CRenderer.BeginScene(", App},
        {"bw.graphics.CRenderer.EndScene(", App},
        {"bw.graphics.CRenderer.Get", App},
        {"bw.graphics.CRenderer.InitWindow(", App},
        {"bw.graphics.CRenderer.Is", App},
        {"bw.graphics.CRenderer.Pop", App},
        {"bw.graphics.CRenderer.Push", App},
        {"bw.graphics.CRenderer.Render", App},
        {"bw.graphics.CRenderer.Set", App},
        {"bw.graphics.CRenderer.UpdateWindowInfo(", App},
        {"bw.graphics.CSurface.",
         "surfaces come from the texture manager's textures, which the application makes"},
        {"bw.graphics.CFont.", "fonts come from the font manager, which the application makes"},
        {"bw.gui.CWidgetManager.", App},
    };
    listed.insert(listed.end(), here.begin(), here.end());
    return listed;
}

// What scripts of this state start from beyond what constructors make.
const std::string Seeds = std::string("local seeds = {}\n") + bwtest::CallAllSeeds + "return seeds\n";

// The state with the whole script API, in a folder of its own.
class CallAllState : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bw::gui::RegisterGuiWidgets();
        bwtest::WriteFile("timeline.xml", bwtest::CallAllTimeLineLayout);
        bw::bindings::InstallScriptApi();
        m_Lua.reset(new CountingLua());
        bw::lua::CLua::BindBW(*m_Lua);
        bw::bindings::BindQE(*m_Lua);
        ASSERT_TRUE(m_Lua->Run("bw.diag.message.Supress(true)"));
    }
    void TearDown() override
    {
        // What the calls changed of the process's singletons goes back.
        EXPECT_TRUE(
            m_Lua->Run("bw.replay.g_Record.Instance().Stop(); bw.replay.g_Playback.Instance().Stop()\n"
                       "bw.diag.message.Supress(false)\n"
                       "bw.gui.g_Cursor.Instance().SetCursor(bw.gui.CCursor.CursorPointer)"));
        qe::CLuaThreadManager::Instance()->Clear();
        m_Lua.reset();
        bw::lua::CLua::SetScriptApi(bw::lua::CLua::ScriptApi());
        // The quest's cursor as a new process finds it (hints, offsets, switches).
        *qe::CCursor::Instance() = qe::CCursor();
    }

    bwtest::WorkingDir m_Dir;
    bw::diag::message::CMessageBoxRecorder m_Boxes;
    std::unique_ptr<CountingLua> m_Lua;
};

class CallAll : public CallAllState, public ::testing::WithParamInterface<const char*>
{
};

// "bw.core" as bw_core, "" as globals.
std::string TestName(const ::testing::TestParamInfo<const char*>& param)
{
    std::string name = *param.param ? param.param : "globals";
    for (char& c : name)
        if (c == '.')
            c = '_';
    return name;
}

// The longest of the namespaces that names the row's function or class.
std::string NamespaceOfRow(const bwtest::CallAllRow& row)
{
    const std::string name = row.kind == "function" ? row.label.substr(0, row.label.find('(')) : row.owner;
    std::string best;
    for (const char* ns : Namespaces)
    {
        const std::string prefix = std::string(ns) + ".";
        if (prefix.size() > best.size() + 1 && name.compare(0, prefix.size(), prefix) == 0)
            best = ns;
    }
    return best;
}

TEST_P(CallAll, EveryCallableOfTheNamespaceIsCalledWithEveryKindOfArgument)
{
    const bwtest::CallAllResult result =
        bwtest::RunCallAll(*m_Lua, Skipped(GetParam()), Seeds, [this] { return double(m_Lua->reports); });
    std::cout << "calls " << result.calls << ", objects " << result.objects << ", calls out of memory "
              << result.outOfMemory << ", reports " << m_Lua->reports << "\n";
    const std::string ns = GetParam();
    bwtest::ExpectEveryRowCalledOrListed(
        result, [&](const bwtest::CallAllRow& row) { return NamespaceOfRow(row) == ns; }, NotCallableHere());
}

INSTANTIATE_TEST_SUITE_P(Namespaces, CallAll, ::testing::ValuesIn(Namespaces), &TestName);

// No row of the registrations falls outside the namespaces above.
TEST_F(CallAllState, EveryRowBelongsToANamespaceOfTheSuite)
{
    bwtest::RegisterCallables(*m_Lua);
    EXPECT_TRUE(m_Lua->Run(NamespaceOf() + "local outside = {}\n"
                                           "for _, row in ipairs(callables()) do\n"
                                           "  local name = row.kind == 'function' and row.name or row.owner\n"
                                           "  if namespaceOf(row) == '' and name:find('%.') then\n"
                                           "    outside[#outside + 1] = name\n"
                                           "  end\n"
                                           "end\n"
                                           "assert(#outside == 0, table.concat(outside, ', '))"));
}
} // namespace
