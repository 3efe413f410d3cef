#include "core/settings.h"
#include "gui/buttonwidget.h"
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
        ASSERT_TRUE(m_Lua->Run("heard = '' function main_menu_action(w, action, sender) "
                               "heard = heard .. action .. ' ' .. sender.GetId() .. ';' end "
                               "function read_heard() return heard end"));
        for (const char* file : {"gui.xml", "guitemplates.xml"})
        {
            const std::string text = ReadSample(file);
            ASSERT_TRUE(m_Settings.MergeXml(text.data(), text.size(), file)) << file;
        }
        m_Menu = new CWindow();
        m_Menu->Load(m_Settings.GetChild(Identifier("gui"))
                         .GetChildByAttribute(Identifier("window"), Identifier("id"), "main_menu"),
                     m_Settings.GetChild(Identifier("GUITemplates")));
    }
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

    std::unique_ptr<bw::lua::CLua> m_Lua;
    bw::core::CSettings m_Settings;
    WindowPtr m_Menu;
    FakeGuiHost m_Host;
};

TEST_F(SampleMenuTest, TheMenuIsBuiltFromItsTemplates)
{
    EXPECT_EQ(m_Menu->GetSize(), Vector<float>(256, 192));
    EXPECT_FALSE(m_Menu->IsCanDrag());
    const struct
    {
        const char* id;
        const wchar_t* text;
        CButtonWidget::States state;
    } buttons[] = {{"new_game", L"New", CButtonWidget::StateNormal},
                   {"options", L"Options", CButtonWidget::StateNormal},
                   {"quit", L"Quit", CButtonWidget::StateDisabled}};
    for (const auto& b : buttons)
    {
        auto button = boost::dynamic_pointer_cast<CButtonWidget>(m_Menu->GetWidget(Identifier(b.id), false));
        ASSERT_TRUE(button) << b.id;
        EXPECT_EQ(button->GetSize(), Vector<float>(64, 64)) << b.id;
        EXPECT_EQ(button->GetText(), b.text);
        EXPECT_EQ(button->GetButtonState(), b.state);
    }
    EXPECT_TRUE(boost::dynamic_pointer_cast<CLabelWidget>(m_Menu->GetWidget(Identifier("title"), false)));
}

TEST_F(SampleMenuTest, ClicksReachTheMenusScriptWithTheirSounds)
{
    SoundRecorder sounds;
    boost::intrusive_ptr<CBaseWindow> root(new CBaseWindow());
    root->AddChildWindow(m_Menu);
    Click(120, 70);  // new_game
    Click(120, 140); // options
    Click(30, 140);  // quit, disabled
    Click(10, 10);   // the backdrop
    // The hit pass reaches the new button before the broadcast pass tells the old one.
    EXPECT_EQ(Heard(), "overed new_game;pressed new_game;overed options;lost_over new_game;pressed options;"
                       "lost_over options;");
    EXPECT_EQ(sounds.m_Played, (std::vector<std::string>{"chime", "pickup", "click", "pickup", "click"}));
}
} // namespace
