/*
 * Runs the delayed tooltip of a picture widget in a window loaded from XML, on a clock the tests
 * move by hand. Advance steps that clock, Move sends a pointer move through both passes and
 * updates the window, and TipShown reads the window's tooltip label. Advance updates the time
 * manager alone, so a test has to update the window before it looks at the tip.
 */
#include "core/settings.h"
#include "core/timemanager.h"
#include "gui/tooltiphelperwidget.h"
#include "gui/window.h"
#include "tests/gui/widgettest.h"

namespace
{
using namespace bwtest;

class ToolTipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Time.reset(new bw::core::CTimeManager([this] { return m_Now; }));
        CToolTipHelperWidget::SetTimeManager(m_Time.get());
        Advance(1000);
        m_Settings =
            ParseXml(R"(<root><GUITemplates><window_template id="w" background="wide" label_template="tip"/>
            <label_template id="tip" font="main"/></GUITemplates>
            <window id="w" window_template="w"><label_widget id="pic" width="50" height="40" x="20" y="10"
              tool_tip_text="ab"/></window></root>)");
        const bw::core::CSettingsGroup& root = m_Settings->GetChild(Identifier("root"));
        m_Window = new CWindow();
        // The picture covers x 20 to 70 and y 10 to 50 of the window, which decides the points the
        // tests move to.
        m_Window->Load(root.GetChild(Identifier("window")), root.GetChild(Identifier("GUITemplates")));
        m_Host.m_TopWindow = m_Window.get();
        m_Picture = m_Window->GetWidget(Identifier("pic"), false);
        m_Helper = boost::dynamic_pointer_cast<CToolTipHelperWidget>(
            m_Picture->GetWidget(Identifier("ToolTipHelperWidget"), false));
    }
    // The setter is static and the manager belongs to this fixture, so the pointer has to be
    // withdrawn before the members are destroyed.
    void TearDown() override { CToolTipHelperWidget::SetTimeManager(nullptr); }
    void Advance(double ms)
    {
        m_Now += ms;
        m_Time->Update();
    }
    // The window routes the move: the hit pass, then the broadcast pass.
    void Move(int x, int y)
    {
        m_Window->OnMouseMove(Vector<int>(x, y), 0, false);
        m_Window->OnMouseMove(Vector<int>(x, y), 0, true);
        m_Window->Update();
    }
    bool TipShown() const { return !m_Window->GetToolTipLabel()->HasFlag(CBaseWidget::FlagHidden); }

    // Declared before the manager, whose callback reads it, so that it outlives the manager.
    double m_Now = 0;
    std::unique_ptr<bw::core::CTimeManager> m_Time;
    std::unique_ptr<bw::core::CSettings> m_Settings;
    WindowPtr m_Window;
    WidgetPtr m_Picture;
    boost::intrusive_ptr<CToolTipHelperWidget> m_Helper;
    FakeGuiHost m_Host;
};

TEST_F(ToolTipTest, TheTipShowsAfterMoreThanHalfASecondUnderTheLastPointer)
{
    ASSERT_TRUE(m_Helper);
    EXPECT_EQ(m_Helper->GetSize(), Vector<float>(50, 40));
    EXPECT_TRUE(m_Helper->HasFlag(CBaseWidget::FlagHidden));
    Move(30, 20);
    Advance(300);
    Move(40, 30); // does not restart the wait
    Advance(200);
    m_Window->Update();
    EXPECT_FALSE(TipShown()); // 500 ms exactly
    Advance(1);
    m_Window->Update();
    ASSERT_TRUE(TipShown());
    // "ab" is 30 wide, centred under (40, 30 + 30).
    EXPECT_EQ(m_Window->GetToolTipLabel()->GetOffset(), Vector<float>(25, 60));
    Move(150, 90);
    EXPECT_FALSE(TipShown());
    EXPECT_FALSE(m_Helper->IsShown());
}

TEST_F(ToolTipTest, LeavingEarlyCancelsAndAResizedParentIsStillCovered)
{
    Move(30, 20);
    Advance(400);
    // 400 ms is short of the wait; the further 400 would pass it if leaving the picture had not
    // cancelled it.
    Move(150, 90);
    Advance(400);
    m_Window->Update();
    EXPECT_FALSE(TipShown());
    m_Picture->SetSize(120, 80);
    EXPECT_EQ(m_Helper->GetSize(), Vector<float>(120, 80));
    // (130, 80) lies in the picture only at its new size, which reaches x 140 and y 90 instead of
    // 70 and 50.
    Move(130, 80);
    Advance(501);
    m_Window->Update();
    EXPECT_TRUE(TipShown());
}

TEST_F(ToolTipTest, AWindowUnderAModalDialogShowsNoTip)
{
    WindowPtr dialog(new CWindow());
    m_Window->AddChildWindow(dialog);
    m_Host.m_TopWindow = dialog.get();
    // The picture gets the move and the update directly. The helper counts as shown once the wait
    // is over, but the label stays hidden because another window is on top.
    m_Picture->OnMouseMove(Vector<int>(5, 5), 0, false);
    Advance(600);
    m_Picture->Update();
    EXPECT_FALSE(TipShown());
    EXPECT_TRUE(m_Helper->IsShown());
}
} // namespace
