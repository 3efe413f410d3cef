/*
 * Tests the scene widget from hit testing to pixels: which object a point reaches, how insets and
 * a matrix map points, how the border and close button are laid out, and which quest scripts a
 * click, a hover or a close runs. The base fixture gives each test a new scene in a widget without
 * a border. The click fixture puts that widget into a window at (100, 50) and sends real mouse
 * messages through the widget manager, comparing the recorded Lua calls as one string. The drawing
 * fixture renders small scenes and counts pixels.
 */
#include "quest/scenewidget.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/messagebox.h"
#include "gui/cursor.h"
#include "gui/widgetfactory.h"
#include "gui/widgetmanager.h"
#include "quest/cursor.h"
#include "quest/threadmanager.h"
#include "tests/core/logcapture.h"
#include "tests/gui/guitestsupport.h"
#include "tests/quest/questtest.h"
#include "tests/quest/scenetest.h"

using namespace qe;
using bw::misc::Vector;

namespace
{
// The parent of a scene widget, keeping the actions it hears.
class ActionWindow : public bw::gui::CBaseWindow
{
public:
    // Keeps the actions in the order they arrive and does not pass them on to the base class.
    void OnChildAction(const char* action, CWidget*) override { m_Actions.push_back(action); }
    std::vector<std::string> m_Actions;
};

// The close button's look: a strip of four red looks 4 x 16 under a caption
// in "main" (lower-case letters 15 x 24).
const char kTemplates[] = "<GUITemplates>"
                          "<button_template id='close' image='red' label_template='caption'/>"
                          "<label_template id='caption' font='main'/>"
                          "<scene_widget_template id='framed' background='' button_template='close'>"
                          "<insets left='10' top='20' right='10' bottom='40'/>"
                          "</scene_widget_template>"
                          "<scene_widget_template id='thin'><insets left='8' top='8' right='8' bottom='8'/>"
                          "</scene_widget_template>"
                          "<scene_widget_template id='boxed' background='ring' button_template='close'>"
                          "<insets left='8' top='8' right='8' bottom='8'/></scene_widget_template>"
                          "<scene_widget_template id='odd'><insets left='x' top='3'/></scene_widget_template>"
                          "</GUITemplates>";

class SceneWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        questtest::LoadMasks();
        m_Templates = bwtest::ParseXml(kTemplates);
        m_Scene.Build();
        // Made without a template, so it has no insets and no matrix: widget points and scene
        // points are the same until a test changes that.
        m_Widget = new CSceneWidget();
        m_Widget->SetScene(m_Scene.hall.get());
    }
    void TearDown() override { questtest::UnloadMasks(); }
    const CSettingsGroup& Templates() const { return m_Templates->GetChild(bw::Identifier("GUITemplates")); }
    // The id of what the scene point hits, "" for nothing.
    std::string HitAt(int x, int y) const
    {
        // HitTest takes scene points; a widget point has to go through ToScenePoint first.
        CBaseSceneObject* hit = m_Widget->HitTest(Vector<int>(x, y));
        return hit ? hit->GetId().c_str() : "";
    }

    scenetest::SceneScripts m_Scene;
    std::unique_ptr<bw::core::CSettings> m_Templates;
    SceneWidgetPtrT m_Widget;
};
} // namespace

// (20, 20) lies in both pictures, so a flag that takes front out uncovers back. A flag on the
// group reaches its states: with chest hidden or disabled, (44, 12) hits nothing although "open"
// itself is unchanged.
TEST_F(SceneWidgetTest, HitsGoFrontToBackAndSkipWhatTakesNoInput)
{
    struct Row
    {
        const char* change;
        int x, y;
        const char* hit;
    };
    // front covers [12, 28), back [16, 32), the chest's open state [36, 52) x
    // [4, 20), the door area (40, 40) to (60, 60).
    const Row rows[] = {
        {"", 20, 20, "front"},
        {"", 30, 30, "back"},
        {"", 44, 12, "open"},
        {"", 50, 50, "door"},
        {"", 5, 60, ""},
        {"front hidden", 20, 20, "back"},
        {"front disabled", 20, 20, "back"},
        {"front removed", 20, 20, "back"},
        {"chest disabled", 44, 12, ""},
        {"chest hidden", 44, 12, ""},
        {"door disabled", 50, 50, ""},
        {"door hidden", 50, 50, "door"}, // areas only skip when disabled
    };
    const std::map<std::string, int> flags = {{"hidden", CBaseSceneObject::ObjectFlagHidden},
                                              {"disabled", CBaseSceneObject::ObjectFlagDisable},
                                              {"removed", CBaseSceneObject::ObjectFlagRemoved}};
    for (const Row& row : rows)
    {
        // Flags raised for one row would carry over into the next, so each row starts from a new
        // scene, which the widget must then be given again.
        m_Scene.Build();
        m_Widget->SetScene(m_Scene.hall.get());
        std::string change(row.change);
        if (!change.empty())
        {
            // "front hidden" splits at the blank into the id "front" and the flag name "hidden". A
            // name the map lacks makes at() throw.
            const std::string id = change.substr(0, change.find(' '));
            const int flag = flags.at(change.substr(change.find(' ') + 1));
            // One lookup finds pictures, the group and the area alike.
            m_Scene.hall->FindObjectById(ObjectId(id.c_str()), true, true)->RaiseObjectFlag(flag);
        }
        EXPECT_EQ(HitAt(row.x, row.y), row.hit) << row.change << " at " << row.x << "," << row.y;
    }
}

// The widget passes far pictures by a far limit each keeps: every way of
// moving or resizing one keeps it, so the picture is hit where it now is.
TEST_F(SceneWidgetTest, APictureMovedResizedOrLoadedIsHitWhereItNowIs)
{
    struct Row
    {
        const char* change;
        std::function<void(CBaseSceneObject&)> apply;
        int x, y;
        const char* hit;
    };
    // Returns a function that parses the element and loads it into the picture. The captured
    // pointer is to a string literal, so it stays valid until the row is applied.
    const auto load = [](const char* xml, bool stateOnly)
    {
        return [xml, stateOnly](CBaseSceneObject& front)
        {
            const std::unique_ptr<bw::core::CSettings> settings = bwtest::ParseXml(xml);
            front.Load(&settings->GetFirstChild(), stateOnly);
        };
    };
    // front is 16 x 16 at (20, 20); (38, 20) and (4, 56) hit nothing.
    const Row rows[] = {
        {"none", [](CBaseSceneObject&) {}, 38, 20, ""},
        {"none", [](CBaseSceneObject&) {}, 4, 56, ""},
        {"resized", [](CBaseSceneObject& front) { front.SetSize(FloatVector(40, 40)); }, 38, 20, "front"},
        {"moved", [](CBaseSceneObject& front) { front.SetPos(FloatVector(8, 52)); }, 4, 56, "front"},
        {"moved", [](CBaseSceneObject& front) { front.SetPos(FloatVector(8, 52)); }, 20, 20, "back"},
        {"loaded",
         load("<object type='image' id='front' offset='20 20' size='40 40' image_id='red'/>", false), 38, 20,
         "front"},
        {"loaded state", load("<object type='image' id='front' offset='8 52' object_flags='32'/>", true), 4,
         56, "front"},
    };
    // At 40 x 40 front covers [0, 40) both ways and so takes in (38, 20). Moved to (8, 52) it
    // covers [0, 16) x [44, 60), which takes in (4, 56) and leaves (20, 20) to back.
    for (const Row& row : rows)
    {
        m_Scene.Build();
        m_Widget->SetScene(m_Scene.hall.get());
        CBaseSceneObject* front = m_Scene.hall->FindObjectById(ObjectId("front"), true, true);
        ASSERT_NE(front, nullptr);
        // The change comes after SetScene, so the hit must follow a picture the widget already
        // shows.
        row.apply(*front);
        EXPECT_EQ(HitAt(row.x, row.y), row.hit) << row.change << " at " << row.x << "," << row.y;
    }
}

TEST_F(SceneWidgetTest, WidgetPointsMapThroughTheOriginAndTheMatrix)
{
    EXPECT_EQ(m_Widget->ToScenePoint(Vector<int>(25, 35)), Vector<int>(25, 35));
    SceneWidgetPtrT framed(new CSceneWidget("odd", true, Templates()));
    // The first value is the left inset and the third the top one: (25, 35) less (20, 30) is (5,
    // 5).
    framed->SetInsets(bw::misc::Insets<float>(20, 0, 30, 0));
    framed->SetScene(m_Scene.hall.get());
    EXPECT_EQ(framed->ToScenePoint(Vector<int>(25, 35)), Vector<int>(5, 5));
    // The scene drawn twice as large: widget (60, 70) is scene (20, 20).
    framed->SetTransformationMatrix(bw::misc::MatrixScale(2, 2));
    // The origin comes off first, then the matrix is undone: (60 - 20) / 2 = 20 and (70 - 30) / 2
    // = 20.
    EXPECT_EQ(framed->ToScenePoint(Vector<int>(60, 70)), Vector<int>(20, 20));
    // Truncated toward zero.
    EXPECT_EQ(framed->ToScenePoint(Vector<int>(19, 29)), Vector<int>(0, 0));
    // A scale of zero has no inverse. What the mapped point is stays open here; what counts is
    // that hitting with it finds nothing.
    framed->SetTransformationMatrix(bw::misc::MatrixScale(0, 0));
    EXPECT_EQ(framed->HitTest(framed->ToScenePoint(Vector<int>(20, 20))), nullptr);
}

TEST_F(SceneWidgetTest, ABorderedSceneGetsItsInsetsAndACentredCloseButton)
{
    SceneWidgetPtrT framed(new CSceneWidget("framed", true, Templates()));
    // This constructor puts the widget on layer 10, whereas one made by the factory and loaded
    // stays on layer 0.
    EXPECT_EQ(framed->GetLayer(), 10u);
    ASSERT_NE(framed->GetCloseButton(), nullptr);
    EXPECT_EQ(framed->GetCloseButton()->GetParentWidget(), framed.get());
    m_Scene.hall->SetSize(FloatVector(800, 600));
    framed->SetScene(m_Scene.hall.get());
    // The insets are added around the scene: 10 + 800 + 10 = 820 and 20 + 600 + 40 = 660.
    EXPECT_EQ(framed->GetSize(), Vector<float>(820, 660));
    EXPECT_EQ(framed->GetSceneOrigin(), FloatVector(10, 20));
    // Without text the button is one look of the strip.
    EXPECT_EQ(framed->GetCloseButton()->GetSize(), Vector<float>(4, 16));
    // Centred across and flush with the bottom edge: (820 - 4) / 2 = 408 and 660 - 16 = 644.
    EXPECT_EQ(framed->GetCloseButton()->GetOffset(), Vector<float>(408, 644));
    // The caption sizes it and it is centred again.
    framed->SetCloseButtonText(L"close");
    EXPECT_EQ(framed->GetCloseButton()->GetText(), L"close");
    // Five letters of 15 make 75, so the button moves to (820 - 75) / 2 = 372.5 and 660 - 24 =
    // 636. The half is kept, not rounded.
    EXPECT_EQ(framed->GetCloseButton()->GetSize(), Vector<float>(75, 24));
    EXPECT_EQ(framed->GetCloseButton()->GetOffset(), Vector<float>(372.5f, 636));
    framed->DisableCloseButton(true);
    EXPECT_TRUE(framed->GetCloseButton()->HasFlag(CWidget::FlagDisabled));
    framed->DisableCloseButton(false);
    EXPECT_FALSE(framed->GetCloseButton()->HasFlag(CWidget::FlagDisabled));

    // A scene of its own window is placed at its offset less the insets.
    m_Scene.hall->SetOffset(FloatVector(100, 50));
    m_Scene.hall->RaiseFlag(CScene::FlagSceneInNewWindow);
    // Giving the same scene again still applies its flags and offset: 100 - 10 = 90 and 50 - 20 =
    // 30.
    framed->SetScene(m_Scene.hall.get());
    EXPECT_EQ(framed->GetOffset(), Vector<float>(90, 30));
    framed->SetScene(nullptr);
    // Without a scene the insets alone remain: 10 + 10 and 20 + 40.
    EXPECT_EQ(framed->GetSize(), Vector<float>(20, 60));
    EXPECT_EQ(framed->GetSceneId(), ObjectId());
}

TEST_F(SceneWidgetTest, TheTextGivenBeforeTheTemplateCaptionsTheButton)
{
    SceneWidgetPtrT framed(new CSceneWidget());
    // There is no button yet. The widget keeps the text and hands it to the button that Load
    // creates, which is then sized for it: two letters of 15 make 30.
    framed->SetCloseButtonText(L"ok");
    auto xml = bwtest::ParseXml("<scene_widget show_border='true' scene_widget_template='framed'/>");
    framed->Load(xml->GetFirstChild(), Templates());
    ASSERT_NE(framed->GetCloseButton(), nullptr);
    EXPECT_EQ(framed->GetCloseButton()->GetText(), L"ok");
    EXPECT_EQ(framed->GetCloseButton()->GetSize(), Vector<float>(30, 24));
    // Loading again replaces the button instead of adding one.
    framed->Load(xml->GetFirstChild(), Templates());
    framed->Update();
    ASSERT_EQ(framed->GetWidgets().size(), 1u);
    // One child is not enough by itself: it must also be the button that GetCloseButton now names.
    EXPECT_EQ(framed->GetWidgets().front().get(), framed->GetCloseButton());
}

TEST_F(SceneWidgetTest, ABadInsetIsLoggedAndReadAsZero)
{
    // The capture must exist before the widget, because the inset is read and logged in the
    // constructor.
    bwtest::LogCapture log;
    SceneWidgetPtrT odd(new CSceneWidget("odd", true, Templates()));
    EXPECT_EQ(odd->GetInsets().Left, 0.0f);
    // The unreadable left value does not stop the others from being read.
    EXPECT_EQ(odd->GetInsets().Top, 3.0f);
    EXPECT_NE(log.Text().find("left"), std::string::npos) << log.Text();
    // An unknown template: no insets, a button all the same.
    SceneWidgetPtrT unknown(new CSceneWidget("nowhere", true, Templates()));
    EXPECT_EQ(unknown->GetInsets().Bottom, 0.0f);
    EXPECT_NE(unknown->GetCloseButton(), nullptr);
}

TEST_F(SceneWidgetTest, TheFactoryFormHasNoBorderUnlessTheElementAsks)
{
    auto xml =
        bwtest::ParseXml("<w><scene_widget id='plain' scene_widget_template='framed'/>"
                         "<scene_widget id='framed' show_border='true' scene_widget_template='framed'/>"
                         "</w>");
    const CSettingsGroup& root = xml->GetChild(bw::Identifier("w"));
    // The two elements are siblings of the same name, so the bordered one is reached from the
    // first.
    for (bool border : {false, true})
    {
        const CSettingsGroup& element = border
                                            ? root.GetChild(bw::Identifier("scene_widget")).GetNextSibling()
                                            : root.GetChild(bw::Identifier("scene_widget"));
        // The factory makes a bare widget known by its base type; border, insets and button come
        // with Load.
        WidgetPtr made(bw::gui::CWidgetFactory::Instance()->CreateObject(bw::Identifier("scene_widget")));
        ASSERT_NE(made, nullptr);
        made->Load(element, Templates());
        CSceneWidget* scene = dynamic_cast<CSceneWidget*>(made.get());
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->IsBorderShown(), border);
        EXPECT_EQ(scene->GetCloseButton() != nullptr, border);
        // Both elements name the template "framed", yet its insets count only when the border is
        // shown.
        EXPECT_EQ(scene->GetInsets().Top, border ? 20.0f : 0.0f);
        EXPECT_EQ(scene->GetLayer(), 0u);
    }
}

TEST_F(SceneWidgetTest, PressingTheCloseButtonClosesTheScene)
{
    // The close hooks run in this state, so it has to exist before the button is pressed.
    scenetest::RecordingLevel lua;
    boost::intrusive_ptr<ActionWindow> window(new ActionWindow());
    SceneWidgetPtrT framed(new CSceneWidget("framed", true, Templates()));
    framed->SetScene(m_Scene.hall.get());
    window->AddWidget(framed);
    // Read after SetScene, which lays the button out. The widget sits at the window's origin, so
    // its points serve as window points, and 2 more each way lands inside the 4 x 16 button.
    const Vector<float> button = framed->GetCloseButton()->GetOffset();
    const Vector<int> on(static_cast<int>(button.X) + 2, static_cast<int>(button.Y) + 2);
    window->OnMouseDown(on, CWidget::LeftButton, 0, false);
    EXPECT_FALSE(framed->IsDead());
    // The release closes the scene, not the press. The window hears the button's own action first
    // and the widget's after it.
    window->OnMouseUp(on, CWidget::LeftButton, 0, false);
    EXPECT_TRUE(framed->IsDead());
    EXPECT_EQ(window->m_Actions, (std::vector<std::string>{"pressed", "close_button_pressed"}));
    EXPECT_EQ(lua.Calls(), "quest._OnCloseScene(widget,false); quest.OnCloseScene(widget,false); "
                           "quest.OnLevelChanged()");
    // Still in the tree: the owner takes it out.
    window->Update();
    EXPECT_EQ(window->GetWidgets().size(), 1u);
}

TEST_F(SceneWidgetTest, ClosingChildScenesByIdClosesEveryMatch)
{
    scenetest::RecordingLevel lua;
    SceneWidgetPtrT parent(new CSceneWidget());
    std::vector<SceneWidgetPtrT> children;
    // Two children show the same scene, so closing by id has more than one match.
    for (CScene* scene : {m_Scene.hall.get(), m_Scene.cellar.get(), m_Scene.hall.get()})
    {
        children.push_back(new CSceneWidget());
        children.back()->SetScene(scene);
        parent->AddWidget(children.back());
    }
    // The second argument is passed on to the close hooks, which is how the two kinds of closing
    // are told apart below.
    parent->CloseChildSceneById(ObjectId("hall"), true);
    EXPECT_TRUE(children[0]->IsDead());
    EXPECT_FALSE(children[1]->IsDead());
    EXPECT_TRUE(children[2]->IsDead());
    EXPECT_EQ(lua.Count("quest.OnCloseScene(widget,true)"), 2u);
    parent->CloseChildScenes();
    EXPECT_TRUE(children[1]->IsDead());
    // Children closed earlier are still in the tree and are not passed over: the hook runs for the
    // three of them, not just for the cellar.
    EXPECT_EQ(lua.Count("quest.OnCloseScene(widget,false)"), 3u);
}

TEST(SceneWidget, WithoutTheLevelStateNothingIsCalledAndItIsLoggedOnce)
{
    // The report is remembered outside this test, so an earlier test could have used it up and
    // left the count at 0.
    questtest::ForgetLevelStateReport();
    bwtest::LogCapture log;
    questtest::LoadMasks();
    scenetest::SceneScripts scene;
    scene.Build();
    SceneWidgetPtrT widget(new CSceneWidget());
    widget->SetScene(scene.hall.get());
    // One press lands on front and one on nothing, so both click paths meet the absent state.
    for (int x : {20, 5})
        widget->OnMouseDown(Vector<int>(x, x), CWidget::LeftButton, 0, false);
    widget->OnMouseMove(Vector<int>(20, 20), 0, false);
    widget->CloseScene(false);
    // Closing marks the widget dead even though no hook could run.
    EXPECT_TRUE(widget->IsDead());
    EXPECT_EQ(log.CountLines("quest", 2, "Lua state \"qe_level\" does not exist: quest scripts are not run"),
              1u)
        << log.Text();
    questtest::UnloadMasks();
}

// ---- The click protocol through the widget manager

namespace
{
class ClickTest : public SceneWidgetTest
{
protected:
    // The order matters: the base makes the widget, the window takes it in, and the recording
    // state comes last, so the record starts out empty. At offset (100, 50) the window point (120,
    // 70) is the scene point (20, 20).
    void SetUp() override
    {
        SceneWidgetTest::SetUp();
        m_Window = new bw::gui::CBaseWindow();
        m_Window->AddWidget(m_Widget);
        m_Widget->SetOffset(100, 50);
        m_Manager.SetMainWindow(m_Window);
        m_Manager.Update();
        m_Lua.reset(new scenetest::RecordingLevel());
    }
    // Sends the press and the release that goes with it; anything but the left press is released
    // as the right button.
    void Click(int x, int y, UINT message = WM_LBUTTONDOWN)
    {
        m_Manager.ProcessMessage(message, 0, MAKELPARAM(x, y));
        m_Manager.ProcessMessage(message == WM_LBUTTONDOWN ? WM_LBUTTONUP : WM_RBUTTONUP, 0,
                                 MAKELPARAM(x, y));
    }

    // Members are destroyed from the last to the first: the recording state goes before the window
    // and the manager, and the host outlives the manager.
    bwtest::FakeGuiHost m_Host;
    bw::gui::CWidgetManager m_Manager;
    boost::intrusive_ptr<bw::gui::CBaseWindow> m_Window;
    std::unique_ptr<scenetest::RecordingLevel> m_Lua;
};
} // namespace

TEST_F(ClickTest, AClickOnAnObjectRunsTheProtocolInOrder)
{
    // This is the quest cursor, not the GUI cursor of the same name. The click has to end its
    // drag.
    CCursor::Instance()->SetIsDrag(true);
    Click(120, 70);
    // Points reach the scripts in window coordinates, not as the scene's (20, 20). Because take
    // sets the modify flag, quest.right_click follows instead of wrong_click; the name has nothing
    // to do with the mouse button, which is the left one here.
    EXPECT_EQ(m_Lua->Calls(), "IsClikThread(); quest.SetModifyFlag(false); quest.SetClickPos((120,70)); "
                              "quest.SetScriptObject(front); CreateScript(__object_script,front); "
                              "pre_click_event(); take(front); wrone_item_click(); post_click_event(); "
                              "quest.GetModifyFlag(); quest.right_click((120,70)); clear_cursor()");
    EXPECT_FALSE(CCursor::Instance()->GetIsDrag());
}

TEST_F(ClickTest, AnObjectThatLeavesTheFlagUnsetGetsAWrongClick)
{
    // back has no click script: the empty function runs, nothing sets the flag.
    Click(130, 80, WM_RBUTTONDOWN);
    // The right button runs the same steps as the left. The hooks pre_click_event and
    // post_click_event belong to an object's own script, so the empty function comes without them.
    EXPECT_EQ(m_Lua->Calls(), "IsClikThread(); quest.SetModifyFlag(false); quest.SetClickPos((130,80)); "
                              "quest.SetScriptObject(back); CreateScript(empty_script_function,back); "
                              "quest.GetModifyFlag(); wrong_click((130,80)); clear_cursor()");
}

TEST_F(ClickTest, AGroupStateRunsTheGroupsScript)
{
    Click(144, 62);
    // The point hits the state "open", which has no script of its own; the click goes to the
    // group, and self is the group as well.
    EXPECT_NE(m_Lua->Calls().find("CreateScript(__object_script,chest); pre_click_event(); take(chest)"),
              std::string::npos)
        << m_Lua->Calls();
}

TEST_F(ClickTest, AClickOnNothingAllowsTheCursorAndIsWrong)
{
    Click(105, 110);
    // Scene (5, 60) hits nothing, so the modify flag is neither reset nor asked for, and no script
    // object is set.
    EXPECT_EQ(m_Lua->Calls(),
              "IsClikThread(); cursor_lua_widget.AllowChangeCursor(); wrong_click((105,110)); "
              "clear_cursor()");
}

TEST_F(ClickTest, WhileTheClickThreadRunsClicksCallNothingMoreButTheInventoryDoes)
{
    m_Lua->Run("clicking = true");
    Click(120, 70);
    Click(105, 110);
    // Each click asks once whether a click thread is running and stops there, whether or not it
    // hit an object.
    EXPECT_EQ(m_Lua->Calls(), "IsClikThread(); IsClikThread()");
    m_Lua->Reset();
    // Reset left clicking true, and the script still runs: the inventory path does not ask for the
    // thread at all. It takes the inventory slot, so use is called and not take.
    m_Widget->RunIventoryClickScript(m_Scene.hall->FindObjectById(ObjectId("front"), false, false));
    EXPECT_EQ(m_Lua->Calls(), "quest.SetScriptObject(front); CreateScript(__object_script,front); "
                              "pre_click_event(); use(front); post_click_event()");
}

TEST_F(ClickTest, AMissingScriptFunctionIsReportedOnceAndNotCalled)
{
    bwtest::LogCapture log;
    // Collects the message boxes, one for each of the two absent functions.
    bw::diag::message::CMessageBoxRecorder boxes;
    m_Lua->Run("wrong_click = nil; clear_cursor = nil");
    Click(105, 110);
    EXPECT_EQ(log.CountLines("lua", 3, "CallLuaFunction: error - can't find function wrong_click."), 1u)
        << log.Text();
    EXPECT_EQ(log.CountLines("lua", 3, "CallLuaFunction: error - can't find function clear_cursor."), 1u);
    EXPECT_EQ(boxes.Boxes().size(), 2u);
    // Every step ran all the same.
    EXPECT_EQ(m_Lua->Calls(), "IsClikThread(); cursor_lua_widget.AllowChangeCursor()");
}

TEST_F(ClickTest, HoverRunsTheEnterAndLeaveHooksAndNamesTheObject)
{
    m_Manager.ProcessMessage(WM_MOUSEMOVE, 0, MAKELPARAM(120, 70));
    m_Manager.ProcessMessage(WM_MOUSEMOVE, 0, MAKELPARAM(121, 71));
    // The second move stays on front and adds nothing, not even a question about the click thread.
    // The cursor widget gets the full id with the scene in it, the hooks the object itself.
    EXPECT_EQ(m_Lua->Calls(), "IsClikThread(); CreateScript(__object_script,front); enter(front); "
                              "cursor_lua_widget.SetGameCursor(hall/front)");
    EXPECT_EQ(m_Scene.level->GetFocusedObject()->GetId(), ObjectId("front"));
    m_Lua->Reset();
    m_Manager.ProcessMessage(WM_MOUSEMOVE, 0, MAKELPARAM(105, 110));
    // Leaving asks for the click thread again, then runs the leave hook before the game cursor is
    // dropped.
    EXPECT_EQ(m_Lua->Calls(), "IsClikThread(); CreateScript(__object_script,front); leave(front); "
                              "cursor_lua_widget.DropGameCursor()");
    EXPECT_EQ(m_Scene.level->GetFocusedObject(), nullptr);

    // The hover again at the GUI cursor's place.
    m_Lua->Reset();
    // The position is in window coordinates, and no mouse message follows: UpdateFocusedObject has
    // to read it from the cursor.
    bw::gui::CCursor::Instance()->SetPosition(Vector<int>(120, 70));
    m_Widget->UpdateFocusedObject();
    EXPECT_EQ(m_Scene.level->GetFocusedObject()->GetId(), ObjectId("front"));
}

// A scene change moves the hover on as a move would: the object left in the
// old scene hears its leave hook and its hint goes; in the new scene the
// object under the pointer is entered, and showing the same scene again
// changes nothing.
TEST_F(ClickTest, ASceneChangeLeavesTheOldObjectAndEntersTheNewOne)
{
    m_Scene.hall->FindObjectById(ObjectId("front"), false, false)->SetHint(L"Front");
    m_Manager.ProcessMessage(WM_MOUSEMOVE, 0, MAKELPARAM(120, 70));
    ASSERT_EQ(CCursor::Instance()->GetHintText(), L"Front");
    m_Lua->Reset();
    // The cellar is empty, so front is left and nothing is entered in its place.
    m_Widget->SetScene(m_Scene.cellar.get());
    EXPECT_EQ(m_Lua->Calls(), "IsClikThread(); CreateScript(__object_script,front); leave(front); "
                              "cursor_lua_widget.DropGameCursor()");
    EXPECT_EQ(m_Scene.level->GetFocusedObject(), nullptr);
    EXPECT_EQ(CCursor::Instance()->GetHintText(), L"");

    m_Lua->Reset();
    m_Widget->SetScene(m_Scene.hall.get());
    // No mouse message was sent in between; the change of scene alone finds the object under the
    // pointer.
    EXPECT_EQ(m_Lua->Calls(), "IsClikThread(); CreateScript(__object_script,front); enter(front); "
                              "cursor_lua_widget.SetGameCursor(hall/front)");
    EXPECT_EQ(CCursor::Instance()->GetHintText(), L"Front");
    m_Lua->Reset();
    m_Widget->SetScene(m_Scene.hall.get());
    // Showing the same scene keeps the focus, so no hook runs a second time.
    EXPECT_EQ(m_Lua->Calls(), "");
    m_Widget->SetScene(nullptr);
    EXPECT_EQ(m_Scene.level->GetFocusedObject(), nullptr);
    EXPECT_EQ(CCursor::Instance()->GetHintText(), L"");
}

// ---- Drawing

namespace
{
class SceneWidgetDrawTest : public questtest::DrawTest
{
protected:
    void SetUp() override
    {
        questtest::DrawTest::SetUp();
        m_Templates = bwtest::ParseXml(kTemplates);
    }
    std::unique_ptr<bw::core::CSettings> m_Templates;
};
} // namespace

TEST_F(SceneWidgetDrawTest, TheSceneIsFilledAndClippedInsideTheBorder)
{
    ScenePtrT scene(new CScene());
    scene->SetSize(FloatVector(32, 32));
    scene->InsertObject(questtest::MakeImage("inside", "red", FloatVector(10, 10), FloatVector(16, 16)),
                        nullptr);
    // This picture spans [22, 38) and the scene ends at 32, so 10 x 10 of it remain.
    scene->InsertObject(questtest::MakeImage("edge", "red", FloatVector(30, 30), FloatVector(16, 16)),
                        nullptr);
    scene->UpdateTotalChildList();
    SceneWidgetPtrT widget(
        new CSceneWidget("thin", true, m_Templates->GetChild(bw::Identifier("GUITemplates"))));
    widget->SetBorderFillColor(static_cast<int>(questtest::Blue));
    widget->SetScene(scene.get());
    // 32 and two insets of 8 make 48.
    ASSERT_EQ(widget->GetSize(), Vector<float>(48, 48));

    ASSERT_TRUE(m_Renderer->BeginScene());
    widget->Draw(m_Renderer.get());
    bwtest::Frame frame = Present();
    // Despite its name the border fill colour goes under the scene; the border itself stays
    // unpainted here.
    EXPECT_EQ(frame.At(4, 4), questtest::Black);   // the border, outside the scene
    EXPECT_EQ(frame.At(36, 12), questtest::Blue);  // the scene's fill
    EXPECT_EQ(frame.At(15, 15), questtest::Red);   // scene (7, 7)
    EXPECT_EQ(frame.At(38, 38), questtest::Red);   // the edge object inside
    EXPECT_EQ(frame.At(42, 42), questtest::Black); // and clipped at the scene's edge
    // With the origin at (8, 8) the pictures appear at [10, 26) and [30, 40) both ways. They do
    // not overlap, so the total is the plain sum, and a single unclipped pixel would raise it.
    EXPECT_EQ(frame.Count(questtest::Red, 0, 0, 64, 64), 16u * 16u + 10u * 10u);
}

TEST_F(SceneWidgetDrawTest, TheMatrixMovesTheSceneBeforeTheOrigin)
{
    ScenePtrT scene(new CScene());
    scene->SetSize(FloatVector(64, 64));
    scene->InsertObject(questtest::MakeImage("dot", "red", FloatVector(8, 8), FloatVector(4, 4)), nullptr);
    scene->UpdateTotalChildList();
    SceneWidgetPtrT widget(new CSceneWidget());
    widget->SetInsets(bw::misc::Insets<float>(4, 0, 2, 0));
    widget->SetScene(scene.get());
    widget->SetTransformationMatrix(bw::misc::MatrixScale(2, 2));
    ASSERT_TRUE(m_Renderer->BeginScene());
    widget->Draw(m_Renderer.get());
    bwtest::Frame frame = Present();
    // Scene [6, 10) doubled to [12, 20), then moved by the origin (4, 2).
    EXPECT_EQ(frame.Count(questtest::Red, 16, 14, 8, 8), 64u);
    // The same count over the whole frame shows that no red was drawn elsewhere.
    EXPECT_EQ(frame.Count(questtest::Red, 0, 0, 64, 64), 64u);
    // The click maps back onto it.
    EXPECT_EQ(widget->HitTest(widget->ToScenePoint(Vector<int>(18, 16)))->GetId(), ObjectId("dot"));
}

TEST_F(SceneWidgetDrawTest, TheBackgroundIsABoxUnderTheSceneAndTheButtonAboveIt)
{
    ScenePtrT scene(new CScene());
    scene->SetSize(FloatVector(32, 32));
    SceneWidgetPtrT widget(
        new CSceneWidget("boxed", true, m_Templates->GetChild(bw::Identifier("GUITemplates"))));
    widget->SetBorderFillColor(static_cast<int>(questtest::Green));
    widget->SetScene(scene.get());
    ASSERT_NE(widget->GetBackground(), nullptr);
    EXPECT_EQ(widget->GetBackground()->GetSize(), Vector<float>(48, 48));
    const int boxFlags = bw::graphics::CImage::FlagBoxImage | bw::graphics::CImage::FlagIntDest;
    // Comparing with the whole mask demands both flags; a test for non-zero would accept either
    // one.
    EXPECT_EQ(widget->GetBackground()->GetImage().GetFlags() & boxFlags, boxFlags);
    // The button, 4 x 16, sits on the bottom edge over the scene.
    ASSERT_EQ(widget->GetCloseButton()->GetOffset(), Vector<float>(22, 32));

    ASSERT_TRUE(m_Renderer->BeginScene());
    widget->Draw(m_Renderer.get());
    bwtest::Frame frame = Present();
    EXPECT_EQ(frame.At(1, 1), questtest::Blue); // the ring's corners
    EXPECT_EQ(frame.At(46, 46), questtest::Blue);
    EXPECT_EQ(frame.At(36, 36), questtest::Green); // the scene's fill
    EXPECT_EQ(frame.At(23, 36), questtest::Red);   // the button over it
    EXPECT_EQ(frame.At(23, 46), questtest::Red);
    // The full 64 pixels show that neither the scene's fill nor the ring covers the button, so it
    // is drawn after both.
    EXPECT_EQ(frame.Count(questtest::Red, 0, 0, 64, 64), 4u * 16u);
}
