// Every function, constructor, method and operator of the script API, as
// the state's registrations list them, called by a Lua suite with nil, each
// wrong type and extreme numbers in every argument position, on live
// objects and on objects whose owner let them go, with collections between
// calls: the script goes on through all of it, and the sanitizers of the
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
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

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

// What the suite must not call here: a modal loop waits for a window that
// nobody closes; states that the suite would make by the thousand (each with
// the whole API bound) leave no script memory to the calls under test.
const char* const Skipped =
    "return function(row)\n"
    "  return row.name == 'DoModal' or row.owner == 'bw.lua.CLua' or row.name == 'qe.StartLevel'\n"
    "end\n";
} // namespace

TEST(CallAll, EveryCallableTakesEveryKindOfArgument)
{
    bwtest::TempDir dir;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(chdir(dir.Path().c_str()), 0);
    bw::diag::message::CMessageBoxRecorder boxes;
    {
        bw::bindings::InstallScriptApi();
        CountingLua lua;
        bw::lua::CLua::BindBW(lua);
        bw::bindings::BindQE(lua);
        ASSERT_TRUE(lua.Run("bw.diag.message.Supress(true)"));
        const bwtest::CallAllCounts counts = bwtest::RunCallAll(lua, Skipped, "return {}");
        std::cout << "calls " << counts.calls << ", objects " << counts.objects << ", calls out of memory "
                  << counts.outOfMemory << ", reports " << lua.reports << "\n";
        // What the calls changed of the process's singletons goes back.
        EXPECT_TRUE(lua.Run("bw.replay.g_Record.Instance().Stop(); bw.replay.g_Playback.Instance().Stop()\n"
                            "bw.diag.message.Supress(false)\n"
                            "bw.gui.g_Cursor.Instance().SetCursor(bw.gui.CCursor.CursorPointer)"));
        EXPECT_GT(counts.calls, 10000);
        EXPECT_GT(counts.objects, 50);
        EXPECT_GT(lua.reports, 1000u);
        qe::CLuaThreadManager::Instance()->Clear();
        bw::lua::CLua::SetScriptApi(bw::lua::CLua::ScriptApi());
    }
    ASSERT_EQ(chdir(cwd), 0);
}
