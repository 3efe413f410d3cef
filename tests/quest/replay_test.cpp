// A playthrough of the sample game's level, recorded from the widget
// manager's input and played back into a fresh copy of the level: the same
// objects found, the same inventory and the same last frame.
#include <gtest/gtest.h>

#include "core/messagebox.h"
#include "core/replay.h"
#include "gui/widgetmanager.h"
#include "platform/window/keystate.h"
#include "quest/objectsbox.h"
#include "quest/scenewidget.h"
#include "quest/threadmanager.h"
#include "script/callluafunction.h"
#include "script/declare.h"
#include "tests/gui/guitestsupport.h"
#include "tests/quest/questtest.h"
#include "tests/support/testsupport.h"

#include <sstream>

using namespace qe;
using bw::misc::Vector;

namespace
{
// The quest scripts of the sample level, as far as a playthrough needs them:
// a found object goes into the inventory and leaves the scene, the chest
// opens, areas change the scene. Every wrong click is counted.
const char kScripts[] = "wrong_clicks = 0\n"
                        "modified = false\n"
                        "quest = {}\n"
                        "cursor_lua_widget = {}\n"
                        "function IsClikThread() return false end\n"
                        "function quest.SetModifyFlag(v) modified = v end\n"
                        "function quest.GetModifyFlag() return modified end\n"
                        "function quest.SetClickPos(p) end\n"
                        "function quest.SetScriptObject(o) end\n"
                        "function CreateScript(name, object) _G[name](object) end\n"
                        "function empty_script_function() end\n"
                        "function pre_click_event() end\n"
                        "function post_click_event() end\n"
                        "function wrone_item_click() end\n"
                        "function quest.right_click(p) end\n"
                        "function wrong_click(p) wrong_clicks = wrong_clicks + 1 end\n"
                        "function clear_cursor() end\n"
                        "function cursor_lua_widget.AllowChangeCursor() end\n"
                        "function cursor_lua_widget.SetGameCursor(id) end\n"
                        "function cursor_lua_widget.DropGameCursor() end\n"
                        "function quest.found(o) play.Take(o); quest.SetModifyFlag(true) end\n"
                        "function quest.open_chest(o) play.Open(o, 'open'); quest.SetModifyFlag(true) end\n"
                        "function quest.show_scene(id) play.Show(id); quest.SetModifyFlag(true) end\n";

// The functions that Lua calls are static and have no instance, so they reach the playthrough
// through g_Current. Only one Playthrough may live at a time: the constructor sets the pointer and
// the destructor sets it to null, whichever instance it pointed to.
struct Playthrough;
Playthrough* g_Current = nullptr;

// The window: the scene widget over the whole 1024 x 768 picture, the
// inventory strip of six cells along its bottom.
struct Playthrough
{
    Playthrough() : lua("qe_level", false)
    {
        // Set before any script can run, because Take and Show use it without a check.
        g_Current = this;
        quest.Load();
        level = quest.GetLevelById(ObjectId("sample_level"));
        for (const ScenePtrT& each : level->GetScenes())
            each->UpdateTotalChildList();
        Declare();
        EXPECT_TRUE(lua.Run(kScripts));
        // The thread manager is shared by the whole binary and works on this playthrough's Lua
        // state until the destructor clears it.
        CLuaThreadManager::Instance()->SetLua(lua);

        window = new bw::gui::CBaseWindow();
        window->SetSize(1024, 768);
        scene = new CSceneWidget();
        scene->SetScene(level->GetSceneById(ObjectId("hall")));
        window->AddWidget(scene);
        // The strip takes the bottom of the window, 688 + 80 = 768, and its six cells are 480 / 6
        // = 80 wide.
        inventory = new CObjectsBoxWidget();
        auto xml = bwtest::ParseXml("<w x='0' y='688' width='480' height='80' visible_cells_count='6'/>");
        inventory->Load(xml->GetChild(bw::Identifier("w")), bw::core::CSettingsGroup::GetEmptyGroup());
        box = new CObjectsBox();
        inventory->SetObjectsBox(box.get());
        window->AddWidget(inventory);
        manager.SetMainWindow(window);
        manager.Update();
    }
    ~Playthrough()
    {
        // The destructor's body runs before the members go, so the thread manager is cleared while
        // the Lua state still exists.
        CLuaThreadManager::Instance()->Clear();
        g_Current = nullptr;
    }

    // The new item goes after the last one in the box, or first when the box is empty (last is
    // then null), so the inventory keeps the order of the finds. The object stays a child of its
    // scene and is only flagged as removed, which is why State() can still list it.
    static void Take(CBaseSceneObject* object)
    {
        CObjectsBox& box = *g_Current->box;
        const CBaseSceneObject* last =
            box.EnumObjects() ? box.GetObject(box.EnumObjects() - 1)->Item.get() : nullptr;
        box.InsertObject(object, last);
        object->RaiseObjectFlag(CBaseSceneObject::ObjectFlagRemoved);
    }
    // The type is checked before the cast, so null or an object of another type is left alone. The
    // switch is immediate, without a fade, so the frame drawn afterwards does not depend on the
    // time passed.
    static void Open(CBaseSceneObject* object, const std::string& state)
    {
        // The group's script runs with the group itself.
        if (object && object->GetType() == CBaseSceneObject::GroupType)
            static_cast<CSceneGroup*>(object)->SetCurrent(ObjectId(state.c_str()), false, 0, nullptr);
    }
    static void Show(const std::string& id)
    {
        g_Current->scene->SetScene(g_Current->level->GetSceneById(ObjectId(id.c_str())));
    }

    void Declare()
    {
        // The registration scope stays alive until the function ends and so covers both
        // declarations. The class is declared first because Take and Open receive pointers to it.
        raderero::Registration scope(lua);
        raderero::NamespaceDeclaration& q = raderero::NamespaceDeclaration::Create("qe");
        q.AddClass(raderero::Class<CBaseSceneObject>("CBaseSceneObject"));
        lua.Declare(q);
        raderero::NamespaceDeclaration& play = raderero::NamespaceDeclaration::Create("play");
        play.AddFunction(raderero::Function("Take", &Take))
            .AddFunction(raderero::Function("Open", &Open))
            .AddFunction(raderero::Function("Show", &Show));
        lua.Declare(play);
    }

    // The scene shown, the inventory and the objects' flags, one line each.
    std::string State()
    {
        // The whole state is put into one text so that two runs can be compared with a single ==.
        // It covers the children of both scenes, including the one not shown.
        std::ostringstream out;
        out << "scene " << scene->GetSceneId().c_str() << "\ninventory";
        for (const BoxItem& item : box->GetObjects())
            out << " " << item.Item->GetFullId() << "=" << item.InventState->GetId().c_str();
        // kScripts does not define "__wrong": a test has to define it in this playthrough's Lua
        // state before it calls State().
        out << "\nwrong clicks " << lua.CallLuaFunction<int>("__wrong") << "\n";
        for (const ScenePtrT& s : level->GetScenes())
            for (const SceneObjectPtrT& object : s->GetChilds())
                out << object->GetFullId() << " " << object->GetObjectFlags() << "\n";
        return out.str();
    }

    // Members are destroyed in reverse order, so the Lua state, declared first, goes last, after
    // the widgets, the manager and the quest.
    bw::lua::CLua lua;
    CQuest quest;
    CLevel* level = nullptr;
    bw::gui::CWidgetManager manager;
    boost::intrusive_ptr<bw::gui::CBaseWindow> window;
    SceneWidgetPtrT scene;
    boost::intrusive_ptr<CObjectsBoxWidget> inventory;
    ObjectsBoxPtrT box;
};

class ReplayTest : public questtest::DrawTest
{
protected:
    void SetUp() override
    {
        // The 1024 x 768 picture is drawn into a 256 x 192 frame, so one frame pixel stands for 4
        // x 4 window pixels. The rectangles compared below are in frame pixels, the clicks in
        // window pixels.
        Open(256, 192, 1024, 768);
        // The key state is global, so a button left pressed by another test would otherwise carry
        // over into this one.
        bw::platform::CKeyState::Global().Clear();
        questtest::RemoveQuestFiles();
        questtest::WriteDataFile("properties/quest.xml",
                                 bwtest::ReadFile(bwtest::SourceDir() + "/sample/properties/quest.xml"));
    }
    void TearDown() override
    {
        questtest::RemoveQuestFiles();
        questtest::DrawTest::TearDown();
    }
    bwtest::Frame Draw(Playthrough& play)
    {
        EXPECT_TRUE(m_Renderer->BeginScene());
        play.window->Draw(m_Renderer.get());
        return Present();
    }
    // Pixels that differ between the frames inside the rectangle.
    static unsigned Differing(const bwtest::Frame& a, const bwtest::Frame& b, int x, int y, int w, int h)
    {
        // Each comparison gives 0 or 1, so the sum is the number of differing pixels. The
        // rectangle has to lie inside both frames.
        unsigned count = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                count += a.At(i, j) != b.At(i, j);
        return count;
    }

    bwtest::FakeGuiHost m_Host;
    bw::diag::message::CMessageBoxRecorder m_Boxes;
};
} // namespace

TEST_F(ReplayTest, APlayedBackPlaythroughEndsInTheSameStateAndFrame)
{
    // The recorder and the playback both read this variable as their clock, so the times are the
    // test's own and no real time enters.
    int now = 1000;
    bw::replay::CRecord* record = bw::replay::CRecord::CreateInstance();
    record->SetAppTime([&] { return now; });
    std::unique_ptr<Playthrough> recorded(new Playthrough());
    recorded->lua.Run("function __wrong() return wrong_clicks end");
    const bwtest::Frame first = Draw(*recorded);
    // Recording starts after the playthrough is set up, so the file holds only the input, and the
    // playback can begin from an equally fresh copy.
    record->Start();
    // The hall's finds, a miss, the chest, the way to the garden and its finds.
    const Vector<int> clicks[] = {{238, 588}, {712, 270}, {866, 470}, {600, 60}, {560, 556},
                                  {970, 400}, {770, 430}, {302, 606}, {40, 400}};
    // Each click is a move, a press and a release, 16 ms apart. Nine clicks make 27 messages over
    // 9 * 48 = 432 ms.
    for (const Vector<int>& click : clicks)
    {
        now += 16;
        recorded->manager.ProcessMessage(WM_MOUSEMOVE, 0, MAKELPARAM(click.X, click.Y));
        now += 16;
        recorded->manager.ProcessMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(click.X, click.Y));
        now += 16;
        recorded->manager.ProcessMessage(WM_LBUTTONUP, 0, MAKELPARAM(click.X, click.Y));
        recorded->manager.Update();
    }
    record->Stop();
    bwtest::TempDir dir;
    const std::wstring file = bwtest::Wide(dir.File("playthrough.bwreplay"));
    ASSERT_TRUE(record->SaveEvents(file));
    const std::string state = recorded->State();
    const bwtest::Frame last = Draw(*recorded);
    // The first playthrough has to go before the second is made: its destructor clears g_Current
    // and the shared thread manager, which would cut off a newer instance. Its state and last
    // frame are taken before that.
    recorded.reset();

    // The text is cut at the end of the "wrong clicks" line. The objects' flags after it are not
    // spelled out here; they are compared between the two runs further down. The last click leads
    // back from the garden, so the scene is "hall" again.
    EXPECT_EQ(state.substr(0, state.find("\n", state.find("wrong clicks"))),
              "scene hall\ninventory hall/donut=donut hall/gem_blue=gem_blue hall/gem_pink=gem_pink "
              "garden/gem_yellow=gem_yellow garden/ball=ball\nwrong clicks 1");
    // The five finds show in the first five cells; the sixth stays empty.
    for (int cell = 0; cell < 5; ++cell)
        EXPECT_GT(Differing(first, last, cell * 20 + 4, 176, 12, 12), 0u) << cell;
    // In the frame a cell is 80 / 4 = 20 wide and the strip starts at 688 / 4 = 172, so each 12 x
    // 12 square sits 4 pixels inside its cell. The sixth begins at 5 * 20 + 4 = 104.
    EXPECT_EQ(Differing(first, last, 104, 176, 12, 12), 0u);
    // The donut left the hall.
    EXPECT_GT(Differing(first, last, 50, 142, 10, 10), 0u);

    Playthrough played;
    // The new playthrough has a Lua state of its own, so the function has to be defined again.
    played.lua.Run("function __wrong() return wrong_clicks end");
    bw::replay::CPlayback* playback = bw::replay::CPlayback::CreateInstance();
    playback->SetAppTime([&] { return now; });
    ASSERT_TRUE(playback->LoadEvents(file));
    playback->Start();
    // The recorded 432 ms take 27 ticks of 16 ms. The limit of 40 leaves some room and keeps a
    // playback that never ends from hanging the test.
    for (int tick = 0; tick < 40 && playback->IsPlaying(); ++tick)
    {
        // The clock moves before the step, so the events that have become due by then reach the
        // manager, which is then updated.
        now += 16;
        playback->Step(played.manager);
        played.manager.Update();
    }
    // Tells a playback that reached its end from one stopped by the tick limit.
    EXPECT_FALSE(playback->IsPlaying());
    EXPECT_EQ(played.State(), state);
    const bwtest::Frame replayed = Draw(played);
    EXPECT_EQ(Differing(last, replayed, 0, 0, 256, 192), 0u);
}
