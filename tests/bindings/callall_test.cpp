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

// What the suite must not call here: a modal loop waits for a window that
// nobody closes; states that the suite would make by the thousand (each with
// the whole API bound) leave no script memory to the calls under test. The
// rows of other namespaces run with plausible arguments.
std::string Skipped(const std::string& name)
{
    return NamespaceOf() +
           "return function(row)\n"
           "  if row.name == 'DoModal' or row.owner == 'bw.lua.CLua' or row.name == 'qe.StartLevel' then\n"
           "    return true\n"
           "  end\n"
           "  return namespaceOf(row) ~= '" +
           name +
           "' and 'plausible'\n"
           "end\n";
}

// The state with the whole script API, in a folder of its own.
class CallAllState : public ::testing::Test
{
protected:
    void SetUp() override
    {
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

TEST_P(CallAll, EveryCallableOfTheNamespaceTakesEveryKindOfArgument)
{
    const bwtest::CallAllCounts counts = bwtest::RunCallAll(*m_Lua, Skipped(GetParam()), "return {}");
    std::cout << "calls " << counts.calls << ", exercised " << counts.exercised << ", objects "
              << counts.objects << ", calls out of memory " << counts.outOfMemory << ", reports "
              << m_Lua->reports << "\n";
    EXPECT_GT(counts.exercised, 0);
    EXPECT_GT(counts.objects, 50);
    EXPECT_GT(m_Lua->reports, 0u);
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
