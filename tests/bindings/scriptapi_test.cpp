/*
 * Runs small scripts in a state that has the whole script API and looks at their effects from C++.
 * The fixture installs the API, binds it into its state before each test and takes it away
 * afterwards. The tests cover the namespaces, the log and message box calls, and the replay
 * objects.
 */
#include "bindings/bindings.h"

#include "core/messagebox.h"
#include "script/lua.h"
#include "tests/core/logcapture.h"

#include <gtest/gtest.h>

using bw::lua::CLua;

namespace
{
class ScriptApiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The API has to be installed before BindBW, which then fills the state.
        bw::bindings::InstallScriptApi();
        CLua::BindBW(lua);
    }
    // The setting is static in CLua and would outlive the test, so an empty one replaces it.
    void TearDown() override { CLua::SetScriptApi(CLua::ScriptApi()); }

    CLua lua{"main", false};
};
} // namespace

TEST_F(ScriptApiTest, EveryNamespaceIsDeclared)
{
    EXPECT_TRUE(lua.Run(
        "for _, name in ipairs({'core', 'graphics', 'misc', 'lua', 'gui', 'sound', 'replay', 'diag'}) do\n"
        "  assert(type(bw[name]) == 'table', name)\n"
        "end\n"
        "assert(type(bw.misc.anim) == 'table' and type(bw.diag.message) == 'table')"));
}

TEST_F(ScriptApiTest, DiagnosticsLogAndShow)
{
    bwtest::LogCapture log;
    bw::diag::message::CMessageBoxRecorder boxes;
    // The %s must reach the log unchanged, which shows that the text is not used as a format. LogW
    // gets true as its level, which counts as 1.
    EXPECT_TRUE(lua.Run("bw.diag.LogA('script', bw.diag.LogError, '50%s done')\n"
                        "bw.diag.LogW('script', true, 'wide')\n"
                        "bw.diag.message.ShowA('caption', 'text')\n"
                        "bw.diag.message.ShowW('only text')"));
    std::string written = log.Text();
    EXPECT_NE(std::string::npos, written.find("][script][3]: 50%s done"));
    EXPECT_NE(std::string::npos, written.find("][script][1]: wide"));
    // Two boxes in all: the log calls, even the one at error level, open none.
    ASSERT_EQ(2u, boxes.Boxes().size());
    EXPECT_EQ("caption", boxes.Boxes()[0].caption);
    EXPECT_EQ("Message", boxes.Boxes()[1].caption);
    EXPECT_EQ("only text", boxes.Boxes()[1].text);
}

TEST_F(ScriptApiTest, ReplayObjectsAreTheEngines)
{
    EXPECT_TRUE(lua.Run("local record = bw.replay.g_Record.Instance()\n"
                        "assert(__get_typeex(record) == 'bw.replay.CRecord')\n"
                        "assert(record.IsRecording() == false)\n"
                        "assert(bw.replay.g_Playback.Instance().LoadEvents('no/such/file') == false)"));
}
