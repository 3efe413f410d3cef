/*
 * Loads the sample's own GUI files, builds its main menu and options windows from them and drives
 * both with mouse events. Two settings files are merged into one tree, from which a window takes
 * its element and its templates. Actions reach Lua functions that append them to a string, and the
 * tests read that string back to compare order, sender and count. The script must be running
 * before the mouse events are sent.
 */
#include "core/settings.h"
#include "gui/buttonwidget.h"
#include "gui/checkboxwidget.h"
#include "gui/sliderwidget.h"
#include "gui/widgetmanager.h"
#include "gui/window.h"
#include "script/callluafunction.h"
#include "tests/gui/widgettest.h"

#include <fstream>
#include <sstream>

namespace
{
using namespace bwtest;
using widgettest::SoundRecorder;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, with no error raised here.
std::string ReadSample(const char* file)
{
    std::ifstream in(widgettest::SampleDir() + "/properties/" + file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SampleMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Lua = widgettest::NewScriptState();
        // Entries have the form "action id;" and pile up for the whole test, since read_heard does
        // not empty the string here.
        ASSERT_TRUE(m_Lua->Run("heard = '' function main_menu_action(w, action, sender) "
                               "heard = heard .. action .. ' ' .. sender.GetId() .. ';' end "
                               "function read_heard() return heard end"));
        for (const char* file : {"gui.xml", "guitemplates.xml"})
        {
            const std::string text = ReadSample(file);
            // The file name is passed along with the text, and a failed merge ends the setup
            // before a window is looked up.
            ASSERT_TRUE(m_Settings.MergeXml(text.data(), text.size(), file)) << file;
        }
        m_Menu = new CWindow();
        m_Menu->Load(m_Settings.GetChild(Identifier("gui"))
                         .GetChildByAttribute(Identifier("window"), Identifier("id"), "main_menu"),
                     m_Settings.GetChild(Identifier("GUITemplates")));
    }
    // The moves come before the press so that the button under the pointer is entered first, which
    // the script hears as "overed". The press goes through the hit pass alone, while the move and
    // the release go through both.
    void Click(int x, int y)
    {
        // As the widget manager routes them: the hit pass, then the broadcast pass.
        const Vector<int> p(x, y);
        m_Menu->OnMouseMove(p, 0, false);
        m_Menu->OnMouseMove(p, 0, true);
        m_Menu->OnMouseDown(p, CBaseWidget::LeftButton, 0, false);
        m_Menu->OnMouseUp(p, CBaseWidget::LeftButton, 0, false);
        m_Menu->OnMouseUp(p, CBaseWidget::LeftButton, 0, true);
    }
    std::string Heard() { return m_Lua->CallLuaFunction<std::string>("read_heard"); }

    // Members are destroyed from last to first, so the fixture lets go of the menu before the
    // settings and the script state.
    std::unique_ptr<bw::lua::CLua> m_Lua;
    bw::core::CSettings m_Settings;
    WindowPtr m_Menu;
    FakeGuiHost m_Host;
};

TEST_F(SampleMenuTest, TheMenuIsBuiltFromItsTemplates)
{
    EXPECT_EQ(m_Menu->GetSize(), Vector<float>(1024, 768)); // the whole screen
    EXPECT_FALSE(m_Menu->IsCanDrag());
    const struct
    {
        const char* id;
        const wchar_t* text;
        CButtonWidget::States state;
    } buttons[] = {{"play", L"Play", CButtonWidget::StateNormal},
                   {"options", L"Options", CButtonWidget::StateNormal},
                   {"exit", L"Exit", CButtonWidget::StateNormal}};
    for (const auto& b : buttons)
    {
        auto button = boost::dynamic_pointer_cast<CButtonWidget>(m_Menu->GetWidget(Identifier(b.id), false));
        // The cast gives null both for a missing id and for a widget of another type, so this one
        // check covers both.
        ASSERT_TRUE(button) << b.id;
        EXPECT_EQ(button->GetSize(), Vector<float>(224, 48)) << b.id;
        EXPECT_EQ(button->GetText(), b.text);
        EXPECT_EQ(button->GetButtonState(), b.state);
    }
    for (const char* label : {"title", "player", "level_state", "best_score"})
        EXPECT_TRUE(boost::dynamic_pointer_cast<CLabelWidget>(m_Menu->GetWidget(Identifier(label), false)))
            << label;
}

TEST_F(SampleMenuTest, ClicksReachTheMenusScriptWithTheirSounds)
{
    SoundRecorder sounds;
    boost::intrusive_ptr<CBaseWindow> root(new CBaseWindow());
    root->AddChildWindow(m_Menu);
    Click(510, 230); // play
    Click(510, 295); // options
    Click(420, 360); // exit
    // No action comes from the backdrop itself, but moving there makes the exit button report
    // "lost_over".
    Click(10, 10);   // the backdrop
    // The hit pass reaches the new button before the broadcast pass tells the old one.
    EXPECT_EQ(Heard(), "overed play;pressed play;overed options;lost_over play;pressed options;"
                       "overed exit;lost_over options;pressed exit;lost_over exit;");
    // One "chime" comes before the rest, then a "pickup" and a "click" for the three buttons in
    // turn: 1 + 3 * 2 = 7. The backdrop adds no sound.
    EXPECT_EQ(sounds.m_Played,
              (std::vector<std::string>{"chime", "pickup", "click", "pickup", "click", "pickup", "click"}));
}

class SampleOptionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Lua = widgettest::NewScriptState();
        // Unlike the menu's version, read_heard empties the string, so a call returns just what
        // was heard since the previous one.
        ASSERT_TRUE(m_Lua->Run("heard = '' function options_action(w, action, sender) "
                               "heard = heard .. action .. ' ' .. sender.GetId() .. ';' end "
                               "function read_heard() local h = heard heard = '' return h end"));
        for (const char* file : {"gui.xml", "guitemplates.xml"})
        {
            const std::string text = ReadSample(file);
            ASSERT_TRUE(m_Settings.MergeXml(text.data(), text.size(), file)) << file;
        }
        m_Options = new CWindow();
        m_Root->AddChildWindow(m_Options);
        m_Options->Load(m_Settings.GetChild(Identifier("gui"))
                            .GetChildByAttribute(Identifier("window"), Identifier("id"), "options"),
                        m_Settings.GetChild(Identifier("GUITemplates")));
    }
    // Null when the id is unknown or the widget is not a T. The test asserts on all six ids first
    // and then uses the results unchecked.
    template <class T> boost::intrusive_ptr<T> Get(const char* id)
    {
        return boost::dynamic_pointer_cast<T>(m_Options->GetWidget(Identifier(id), false));
    }
    // Press and release go through both passes, with no move before them, so a control that
    // reacted in both would be heard twice.
    void Press(int x, int y)
    {
        const Vector<int> p(x, y);
        for (bool broadcast : {false, true})
            m_Options->OnMouseDown(p, CBaseWidget::LeftButton, 0, broadcast);
        for (bool broadcast : {false, true})
            m_Options->OnMouseUp(p, CBaseWidget::LeftButton, 0, broadcast);
    }
    std::string Heard() { return m_Lua->CallLuaFunction<std::string>("read_heard"); }

    std::unique_ptr<bw::lua::CLua> m_Lua;
    bw::core::CSettings m_Settings;
    boost::intrusive_ptr<CBaseWindow> m_Root{new CBaseWindow()};
    WindowPtr m_Options;
    FakeGuiHost m_Host;
};

TEST_F(SampleOptionsTest, TheOptionsAreSetByTheMouseAndReachTheScript)
{
    const char* const sliders[] = {"music_volume", "sound_volume", "voice_volume"};
    const char* const boxes[] = {"full_screen", "keep_proportions", "custom_cursors"};
    for (const char* id : sliders)
    {
        auto slider = Get<CSliderWidget>(id);
        ASSERT_TRUE(slider) << id;
        EXPECT_EQ(slider->GetValue(), 1.0f) << id;
        // The bar is 128 x 8 and the thumb 16 wide.
        EXPECT_EQ(slider->GetSize(), Vector<float>(128, 8)) << id;
    }
    for (const char* id : boxes)
        ASSERT_TRUE(Get<CCheckboxWidget>(id)) << id;
    // Throws away what was heard up to now, so that the first row compares against its own action
    // alone.
    Heard();

    // The bars lie 26 apart from y 14; the middle of a bar is value 0.5.
    for (int row = 0; row < 3; ++row)
    {
        // Row 1 is pressed at x 168, y 44, the middle of a bar that starts at x 104, y 40. A thumb
        // 16 wide centred there starts 56 into a travel of 128 - 16 = 112, hence exactly 0.5.
        Press(104 + 64, 14 + 26 * row + 4);
        EXPECT_FLOAT_EQ(Get<CSliderWidget>(sliders[row])->GetValue(), 0.5f) << sliders[row];
        // An exact match: press and release together must give a single action.
        EXPECT_EQ(Heard(), std::string("value_changed ") + sliders[row] + ";");
    }
    // The boxes lie 26 apart from y 84.
    for (int row = 0; row < 3; ++row)
    {
        // Five pixels into the box both ways; the middle row is pressed at 21, 115.
        Press(16 + 5, 84 + 26 * row + 5);
        EXPECT_TRUE(Get<CCheckboxWidget>(boxes[row])->IsChecked()) << boxes[row];
        EXPECT_EQ(Heard(), std::string("check_changed ") + boxes[row] + ";");
    }
}
} // namespace
