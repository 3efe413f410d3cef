// The options applied to a running application: its window, its renderer's
// proportions and the cursor.
#include "game/options.h"

#include "app/application.h"
#include "app/standaloneapplicationwindows.h"
#include "core/log.h"
#include "core/settings.h"
#include "graphics/renderer.h"
#include "gui/cursor.h"
#include "sound/audiomanager.h"
#include "tests/support/isolation.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using game::CGameOptions;

// Runs the options against a real application. The fixture starts one in a small window; each test
// then builds its options from a short XML of defaults, with a saves folder of its own, and loads
// them. Changes reach the window, the renderer and the cursor when a profile is selected or when
// ApplyOptionsChanges is called, and the tests read the results back from those objects as well as
// from the options. The cursor, the audio manager and the log are reached through global
// instances, so the teardown deals with more than the application itself.
class OptionsOnTheApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.Enter());
        bwtest::WriteFile("game.xml",
                          "<?xml version=\"1.0\"?>\n<settings company=\"Co\" product=\"Prod\"/>\n");
        m_App = new bw::core::CApplication;
        m_App->SetSystemIntegration(&m_Platform);
        m_App->LimitFPS(0);
        // The design size that the active area is later fitted from; the third test's numbers
        // depend on it.
        m_App->GetRenderer()->SetSourceResolution(640, 480);
        ASSERT_TRUE(m_App->Init());
        // No test asks for 320 x 240, so a window found at another size was resized by the options
        // and did not merely start that way.
        ASSERT_TRUE(m_App->ChangeScreenMode(false, true, 320, 240));
    }
    void TearDown() override
    {
        // GoogleTest calls this even after a fatal assertion in SetUp or in the test body.
        m_App->DoShutdown();
        delete m_App;
        bw::core::CAudioManager::DestroyInstance();
        bw::diag::CLog::GetInstance()->Close();
    }

    bwtest::AppFolder m_Dir;
    // The application holds a pointer to this member, which is destroyed only after TearDown has
    // deleted the application.
    bw::core::CStandaloneApplicationWindows m_Platform{false};
    bw::core::CApplication* m_App = nullptr;
};

TEST_F(OptionsOnTheApplicationTest, AProfilesOptionsSetTheWindowTheProportionsAndTheCursor)
{
    const char xml[] = R"(<?xml version="1.0"?><Constants><default_options>
  <option id="custom_cursors" value="false"/>
  <option id="save_proportions" value="false"/>
</default_options></Constants>)";
    bw::core::CSettings settings;
    ASSERT_TRUE(settings.MergeXml(xml, std::strlen(xml), "constants"));
    CGameOptions options(settings.GetChild("Constants"), game::ApplicationDisplayOptions());
    options.SetOptionsFolder(bwtest::Wide(m_Dir.File("saves")));
    options.SetDefaultResolution(640, 480);
    options.Load();
    // Selecting the profile is enough to apply its options: the checks below come before any call
    // to ApplyOptionsChanges.
    options.SelectProfile(L"guid");

    // A window of the design size, proportions and cursors as the defaults say.
    int width = 0, height = 0;
    m_App->GetWindowSize(&width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(m_App->GetRenderer()->GetWidth(), 640u);
    EXPECT_FALSE(m_App->GetRenderer()->GetKeepProportions());
    EXPECT_FALSE(bw::gui::CCursor::Instance()->IsCustomCursorsEnabled());
    EXPECT_FALSE(options.GetProportionsMode());

    options.SetProportionsMode(true);
    options.SetCustomCursors(true);
    // The same screen mode: the application reports no change.
    EXPECT_FALSE(options.ApplyOptionsChanges());
    EXPECT_TRUE(m_App->GetRenderer()->GetKeepProportions());
    EXPECT_TRUE(bw::gui::CCursor::Instance()->IsCustomCursorsEnabled());
    EXPECT_FALSE(options.GetFullScreenMode());

    // Still windowed, but a new size counts as a change of the screen mode, so this time the
    // result is true.
    options.SetDefaultResolution(800, 600);
    EXPECT_TRUE(options.ApplyOptionsChanges());
    m_App->GetWindowSize(&width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(m_App->GetRenderer()->GetHeight(), 600u);
}

TEST_F(OptionsOnTheApplicationTest, FullScreenTakesTheDesktopAndAWindowTheDesignSizeAgain)
{
    const char xml[] = R"(<?xml version="1.0"?><Constants><default_options>
  <option id="full_screen" value="true"/>
</default_options></Constants>)";
    bw::core::CSettings settings;
    ASSERT_TRUE(settings.MergeXml(xml, std::strlen(xml), "constants"));
    CGameOptions options(settings.GetChild("Constants"), game::ApplicationDisplayOptions());
    options.SetOptionsFolder(bwtest::Wide(m_Dir.File("saves")));
    options.SetDefaultResolution(640, 480);
    options.Load();
    options.SelectProfile(L"guid");

    int desktopWidth = 0, desktopHeight = 0;
    m_Platform.GetDesktopSize(&desktopWidth, &desktopHeight);
    // A desktop of zero width would make the comparisons of sizes below meaningless, so the test
    // stops here.
    ASSERT_GT(desktopWidth, 0);
    EXPECT_TRUE(m_App->GetRenderer()->IsFullscreen());
    EXPECT_TRUE(options.GetFullScreenMode());
    EXPECT_EQ(m_App->GetRenderer()->GetWidth(), static_cast<unsigned>(desktopWidth));
    EXPECT_EQ(m_App->GetRenderer()->GetHeight(), static_cast<unsigned>(desktopHeight));

    // The window's size comes from the default resolution set before loading, not from the desktop
    // size used in full screen.
    options.SetFullScreenMode(false);
    EXPECT_TRUE(options.ApplyOptionsChanges());
    EXPECT_FALSE(m_App->GetRenderer()->IsFullscreen());
    EXPECT_FALSE(options.GetFullScreenMode());
    int width = 0, height = 0;
    m_App->GetWindowSize(&width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
}

TEST_F(OptionsOnTheApplicationTest, TheProportionsDecideTheAreaTheGameIsDrawnIn)
{
    const char xml[] = R"(<?xml version="1.0"?><Constants/>)";
    bw::core::CSettings settings;
    ASSERT_TRUE(settings.MergeXml(xml, std::strlen(xml), "constants"));
    CGameOptions options(settings.GetChild("Constants"), game::ApplicationDisplayOptions());
    options.SetOptionsFolder(bwtest::Wide(m_Dir.File("saves")));
    // A window wider than the 640 x 480 the game is made for.
    options.SetDefaultResolution(800, 480);
    options.Load();
    const struct
    {
        bool keep;
        // Kept proportions scale by the smaller of 800/640 and 480/480, which is 1: the area stays
        // 640 wide and is centred at (800 - 640) / 2 = 80. Otherwise it stretches over all 800.
        // The first case comes again last, to show that stretching can be undone.
        float x, width;
    } cases[] = {{true, 80, 640}, {false, 0, 800}, {true, 80, 640}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.keep);
        options.SetProportionsMode(c.keep);
        // The result is left unchecked because it tells only of the screen mode, while the passes
        // differ in their proportions.
        options.ApplyOptionsChanges();
        EXPECT_EQ(options.GetProportionsMode(), c.keep);
        const bw::misc::Rect<float> area = m_App->GetRenderer()->GetActiveRect();
        EXPECT_FLOAT_EQ(area.X, c.x);
        EXPECT_FLOAT_EQ(area.Width, c.width);
        EXPECT_FLOAT_EQ(area.Y, 0);
        EXPECT_FLOAT_EQ(area.Height, 480);
    }
}
} // namespace
