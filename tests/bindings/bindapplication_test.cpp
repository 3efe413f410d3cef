/*
 * Runs scripts against a real application object and checks from both sides that they reach the
 * same parts. The fixture makes a private game folder, starts the application there and then binds
 * the API. Chunks go through bw.core.g_Application, and the tests read the outcome back through
 * m_App. Shutdown runs the other way round: state, application, log, then the old working folder.
 */
#include "tests/bindings/boundlua.h"

#include "app/application.h"
#include "core/log.h"
#include "core/settings.h"
#include "gui/basewindow.h"
#include "gui/widgetmanager.h"
#include "tests/support/isolation.h"
#include "tests/support/testsupport.h"

#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// An application object made in a folder of its own (its game.xml, its
// per-user folder), before the script API is bound.
class ApplicationApiTest : public ::testing::Test
{
protected:
    // The order matters: the application reads game.xml from the current folder, so the folder
    // change and the file come before it. The state comes last because binding picks up the
    // application that exists at that moment.
    void SetUp() override
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        // Kept so that TearDown can leave the test folder again; the working folder belongs to the
        // whole process and would otherwise carry over into later tests.
        m_OldCwd = cwd;
        mkdir(m_Dir.File("game").c_str(), 0755);
        ASSERT_EQ(chdir(m_Dir.File("game").c_str()), 0);
        // The debug value of 1 is the level the first test expects to read back as DebugCheats.
        bwtest::WriteFile(
            m_Dir.File("game/game.xml"),
            "<?xml version=\"1.0\"?>\n<settings company=\"Co\" product=\"Prod\" debug=\"1\"/>\n");
        m_App.reset(new bw::core::CApplication());
        m_App->GetAudioManager(); // a machine without sound reports it once, here
        m_Lua.reset(new bwtest::BoundLua());
    }
    // The state goes first, while the objects its handles refer to still exist. DoShutdown then
    // needs the application alive, so it comes before the reset.
    void TearDown() override
    {
        m_Lua.reset();
        m_App->DoShutdown();
        m_App.reset();
        // The log is a singleton that outlives the application, so it is closed by hand before the
        // test folder goes with m_Dir.
        bw::diag::CLog::GetInstance()->Close();
        ASSERT_EQ(chdir(m_OldCwd.c_str()), 0);
    }

    // Declared first because m_DataHome is built from it. Members are destroyed in reverse order,
    // so the folder is also the last of them to go.
    bwtest::TempDir m_Dir;
    bwtest::ScopedEnv m_DataHome{"XDG_DATA_HOME", m_Dir.File("data").c_str()};
    std::string m_OldCwd;
    std::unique_ptr<bw::core::CApplication> m_App;
    std::unique_ptr<bwtest::BoundLua> m_Lua;
};
} // namespace

TEST_F(ApplicationApiTest, TheApplicationAndItsPartsReachScripts)
{
    EXPECT_TRUE(m_Lua->RunLua(
        "local app = bw.core.g_Application\n"
        "assert(__get_typeex(app) == 'bw.core.CApplication')\n"
        "assert(app.GetDebugLevel() == bw.core.CApplication.DebugCheats)\n"
        "assert(__get_typeex(app.GetSettings()) == 'bw.core.CSettings')\n"
        "assert(__get_typeex(app.GetResourceDeclarations()) == 'bw.core.CResourceDeclarations')\n"
        "assert(__get_typeex(app.GetTimeManager()) == 'bw.core.CTimeManager')\n"
        "assert(__get_typeex(app.GetRenderer()) == 'bw.graphics.CRenderer')\n"
        "assert(__get_typeex(app.GetAudioManager()) == 'bw.core.CAudioManager')\n"
        "assert(__get_typeex(app.GetTextureManager()) == 'bw.core.CTextureManager')\n"
        "-- The largest unsigned arrives unchanged.\n"
        "app.SetDebugLevel(4294967295)\n"
        "assert(app.GetDebugLevel() == 4294967295)\n"
        "app.SetDebugLevel(2.9)\n"
        "assert(app.GetDebugLevel() == 2)"));
    EXPECT_EQ(2u, m_App->GetDebugLevel());
    // The settings the script reaches are the application's own.
    EXPECT_TRUE(m_Lua->RunLua("bw.core.g_Application.GetSettings().AddValue('from_script', 'yes')"));
    EXPECT_TRUE(m_App->GetSettings()->IsValue("from_script"));
}

// The windows are held by locals that end with the first chunk. After Update and two collections
// both are still found, so the application keeps the main window and, through it, its child.
TEST_F(ApplicationApiTest, ScriptWindowsBecomeTheApplicationsWindows)
{
    EXPECT_TRUE(m_Lua->RunLua("local app = bw.core.g_Application\n"
                              "local menu = bw.gui.CBaseWindow('menu')\n"
                              "menu.AddChildWindow(bw.gui.CBaseWindow('dialog'))\n"
                              "app.SetMainWindow(menu)\n"
                              "assert(app.GetWidgetManager().GetKeyboardState() == 0, 'no key is held')"));
    m_App->GetWidgetManager()->Update();
    EXPECT_TRUE(m_Lua->RunLua("collectgarbage(); collectgarbage()\n"
                              "local app = bw.core.g_Application\n"
                              "assert(app.GetMainWindow().GetId().c_str() == 'menu')\n"
                              "assert(app.GetTopWindow().GetId().c_str() == 'dialog')"));
    // Ends the test if there is no main window, as the next line dereferences it.
    ASSERT_TRUE(m_App->GetWidgetManager()->GetMainWindow());
    EXPECT_STREQ("menu", m_App->GetWidgetManager()->GetMainWindow()->GetId().c_str());
}

// The candidates as the script API gives them: sizes unsigned, the font
// id in a const and a non-const form, a settings child by value.
TEST_F(ApplicationApiTest, MismatchReportsNameTheParameterTypes)
{
    // Each call passes arguments that fit no overload, so the report lists the candidates with
    // their parameter types.
    const bwtest::CandidatesCase cases[] = {
        {"bw.core.g_Application.ChangeScreenMode(1)", "ChangeScreenMode(bool, bool, unsigned, unsigned)\n"},
        {"bw.core.g_Application.GetFontManager().GetItemId(1)",
         "GetItemId(const bw.graphics.CFont&)\nGetItemId(const bw.graphics.CFont&) const\n"},
        {"bw.core.CSettingsGroup('g').AddChild(1)",
         "AddChild(bw.core.SettingsGroupPtrT, const bw.StringA88&)\n"},
    };
    bwtest::ExpectCandidates(m_Lua->lua, cases);
    // Sizes beyond an int are the largest int, never negative.
    EXPECT_TRUE(
        m_Lua->RunLua("assert(bw.core.g_Application.ChangeScreenMode(false, true, -1, 4294967295) ~= nil)"));
}
