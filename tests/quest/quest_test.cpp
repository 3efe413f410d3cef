/*
 * Builds small scenes, levels and quests in memory and checks how their object lists, parent
 * links, lookups, focus handling and drawing behave. Room() supplies the scene that most of the
 * list and focus tests start from. The focus tests run on a fixture that hands a recording Lua
 * state to the shared thread manager, so script hooks can be compared as text, while the hint is
 * read from the shared cursor. The drawing tests open a frame with BeginScene, let a scene draw
 * itself, and count or sample the pixels that Present returns.
 */
#include "quest/quest.h"

#include <gtest/gtest.h>

#include "core/messagebox.h"
#include "quest/cursor.h"
#include "quest/threadmanager.h"
#include "tests/core/logcapture.h"
#include "tests/graphics/rendertestsupport.h"
#include "tests/quest/questtest.h"

using namespace qe;
using questtest::MakeImage;

namespace
{
const int Removed = CBaseSceneObject::ObjectFlagRemoved;
const int Hidden = CBaseSceneObject::ObjectFlagHidden;

// A 16 by 16 image at the default position, for tests in which just the id and the place in a list
// matter.
SceneObjectPtrT Object(const char* id)
{
    return MakeImage(id, "red", FloatVector(), FloatVector(16, 16));
}

// Joins the ids in list order, so that order and duplicates are compared in one string: a list of
// b, a, a gives "b,a,a", and an empty list gives an empty string.
template <class List> std::string Ids(const List& list)
{
    std::string ids;
    for (const SceneObjectPtrT& object : list)
        ids += std::string(ids.empty() ? "" : ",") + object->GetId().c_str();
    return ids;
}

// Passing the child inserted last as the predecessor of the next keeps the states in the order of
// the argument: {"c1", "c2"} reads back as c1,c2.
boost::intrusive_ptr<CSceneGroup> Group(const char* id, std::initializer_list<const char*> states)
{
    boost::intrusive_ptr<CSceneGroup> group(new CSceneGroup());
    group->SetId(ObjectId(id));
    const CBaseSceneObject* previous = nullptr;
    for (const char* state : states)
    {
        SceneObjectPtrT child = Object(state);
        child->SetParentGroup(group.get());
        group->InsertChild(child, previous);
        // The raw pointer outlives the local smart pointer because the group's own list holds the
        // child.
        previous = child.get();
    }
    return group;
}

// A scene "room" of o1 and the group g of c1 and c2, with the area "door".
ScenePtrT Room()
{
    ScenePtrT scene(new CScene());
    scene->SetId(ObjectId("room"));
    // A null predecessor puts an object at the front, so the group goes in first and o1 second to
    // get the order o1,g.
    scene->InsertObject(Group("g", {"c1", "c2"}), nullptr);
    scene->InsertObject(Object("o1"), nullptr);
    SceneObjectPtrT door(new CArea());
    door->SetId(ObjectId("door"));
    scene->InsertArea(door, nullptr);
    // Has to follow the insertions: it builds the flattened list, here o1,c1,c2, from the objects
    // present at this moment.
    scene->UpdateTotalChildList();
    return scene;
}
} // namespace

// The second argument of InsertObject names the entry that the new object goes behind; null stands
// for the front of the list.
TEST(Scene, InsertBehindOrAtTheFront)
{
    ScenePtrT scene(new CScene());
    SceneObjectPtrT a = Object("a"), b = Object("b");
    scene->InsertObject(b, nullptr);
    scene->InsertObject(a, nullptr);
    EXPECT_EQ(Ids(scene->GetObjects()), "a,b");
    scene->InsertObject(Object("x"), nullptr);
    EXPECT_EQ(Ids(scene->GetObjects()), "x,a,b");
    scene->InsertObject(Object("y"), b.get());
    EXPECT_EQ(Ids(scene->GetObjects()), "x,a,b,y");
    SceneObjectPtrT stranger = Object("s");
    // The stranger was not put into this scene, so z lands at the front as if no predecessor had
    // been given, and the insertion is not refused.
    scene->InsertObject(Object("z"), stranger.get());
    EXPECT_EQ(Ids(scene->GetObjects()), "z,x,a,b,y");
    EXPECT_EQ(a->GetParentScene(), scene.get());
}

TEST(Scene, RemovingTakesEveryEntryAndTheParentLink)
{
    ScenePtrT scene(new CScene());
    SceneObjectPtrT a = Object("a");
    scene->InsertObject(a, nullptr);
    // Inserting a behind itself makes a second entry for the same object; one RemoveObject call
    // then has to take out both.
    scene->InsertObject(a, a.get());
    scene->InsertObject(Object("b"), nullptr);
    EXPECT_EQ(Ids(scene->GetObjects()), "b,a,a");
    scene->RemoveObject(a.get());
    EXPECT_EQ(Ids(scene->GetObjects()), "b");
    EXPECT_EQ(a->GetParentScene(), nullptr);
    // Removing an object that has already left must change nothing. The count of 1 shows that just
    // the local pointer holds it, so the removals gave back one reference per entry, no more and
    // no fewer.
    scene->RemoveObject(a.get());
    EXPECT_EQ(a->GetRefCount(), 1u);
}

// The parent link does not keep the scene alive, so a dying scene has to clear it in the objects
// that others still hold. GetFullId takes its "room/" prefix from that link and would otherwise
// follow it to a destroyed scene.
TEST(Scene, ObjectsOutlivingTheirSceneForgetIt)
{
    SceneObjectPtrT kept = Object("kept");
    {
        ScenePtrT scene = Room();
        scene->InsertObject(kept, nullptr);
        EXPECT_EQ(kept->GetFullId(), "room/kept");
    }
    EXPECT_EQ(kept->GetParentScene(), nullptr);
    EXPECT_EQ(kept->GetFullId(), "kept");
}

TEST(Scene, TotalChildListReplacesGroupsByTheirStates)
{
    ScenePtrT scene = Room();
    EXPECT_EQ(Ids(scene->GetObjects()), "o1,g");
    EXPECT_EQ(Ids(scene->GetChilds()), "o1,c1,c2");
    EXPECT_EQ(scene->EnumChilds(), 3u);
    // The last child is the state c2, which was inserted into the group and not into the scene,
    // yet it names the scene as its parent as well.
    EXPECT_EQ(scene->GetChilds().back()->GetParentScene(), scene.get());
}

// The first flag of FindObjectById lets the search enter groups, the second lets it return objects
// flagged as removed. Areas are found with neither.
TEST(Scene, FindingObjects)
{
    ScenePtrT scene = Room();
    EXPECT_EQ(scene->FindObjectById(ObjectId("c1"), false, false), nullptr);
    CBaseSceneObject* c1 = scene->FindObjectById(ObjectId("c1"), true, false);
    ASSERT_NE(c1, nullptr);
    EXPECT_EQ(c1->GetParentGroup()->GetId().CompareChars("g"), 0);
    ASSERT_NE(scene->FindObjectById(ObjectId("door"), false, false), nullptr);
    CBaseSceneObject* o1 = scene->FindObjectById(ObjectId("o1"), false, false);
    o1->RaiseObjectFlag(Removed);
    EXPECT_EQ(scene->FindObjectById(ObjectId("o1"), false, false), nullptr);
    EXPECT_EQ(scene->FindObjectById(ObjectId("o1"), false, true), o1);
    // IsContentObject still answers for an object flagged as removed, but covers the scene's own
    // entries alone, so the state c1 gives null.
    EXPECT_EQ(scene->IsContentObject(ObjectId("o1")), o1);
    EXPECT_EQ(scene->IsContentObject(ObjectId("c1")), nullptr);
    EXPECT_NE(scene->IsContentArea(ObjectId("door")), nullptr);
}

TEST(Scene, CloneCopiesAreasAndObjects)
{
    ScenePtrT scene = Room();
    ScenePtrT copy(scene->Clone());
    EXPECT_EQ(copy->EnumAreas(), scene->EnumAreas());
    EXPECT_EQ(Ids(copy->GetChilds()), "o1,c1,c2");
    for (const SceneObjectPtrT& object : copy->GetObjects())
        EXPECT_EQ(object->GetParentScene(), copy.get());
    EXPECT_EQ(copy->GetAreas().front()->GetParentScene(), copy.get());
    // Checks the state c2 inside the cloned group: the links must be moved to the copy below the
    // top level too, or the states would still point at the source scene.
    EXPECT_EQ(copy->GetChilds().back()->GetParentScene(), copy.get());
    EXPECT_NE(copy->GetObjects().front().get(), scene->GetObjects().front().get());
}

// RaiseFlag adds to what SetFlags stored and ClearFlag takes out its own flag, which leaves just
// the second one.
TEST(Scene, FlagsAndIndicesOfScripts)
{
    CScene scene;
    scene.SetFlags(CScene::FlagMainScene);
    scene.RaiseFlag(CScene::FlagSceneInNewWindow);
    EXPECT_TRUE(scene.ReadFlag(3));
    scene.ClearFlag(CScene::FlagMainScene);
    EXPECT_EQ(scene.GetFlags(), CScene::FlagSceneInNewWindow);
    CLevel level;
    // Index 2 names no script of a level: the write is dropped, slot 0 stays empty, and reading
    // index 2 gives an empty text.
    level.SetLuaScript("x", 2);
    EXPECT_EQ(level.GetLuaScript(2), "");
    EXPECT_EQ(level.GetLuaScript(0), "");
    level.SetLuaScript("run()", CLevel::ScriptStart);
    EXPECT_EQ(level.GetLuaScript(1), "run()");
}

// Both scenes hold an o1. The one in the scene that stands last is taken and the first scene keeps
// its own, so a single call does not clear an id from the level.
TEST(Level, RemoveObjectTakesTheLastMatchOfTheLevel)
{
    LevelPtrT level(new CLevel());
    ScenePtrT first = Room(), second = Room();
    second->SetId(ObjectId("hall"));
    level->InsertScene(first, nullptr);
    level->InsertScene(second, first.get());
    EXPECT_EQ(second->GetParentLevel(), level.get());
    level->RemoveObject(ObjectId("o1"));
    EXPECT_EQ(Ids(first->GetObjects()), "o1,g");
    EXPECT_EQ(Ids(second->GetObjects()), "g");
    // There is no call to UpdateTotalChildList before this line: the removal itself brings the
    // flattened list up to date.
    EXPECT_EQ(Ids(second->GetChilds()), "c1,c2");
    level->RemoveObject(ObjectId("c1")); // states are not searched
    EXPECT_EQ(Ids(first->GetChilds()), "o1,c1,c2");
}

// An unknown object in a known scene is answered with a silent null, whereas an unknown scene also
// shows a message box. The recorder collects the boxes so that their number and text can be
// compared.
TEST(Level, FindObjectInAnUnknownSceneShowsTheError)
{
    bw::diag::message::CMessageBoxRecorder boxes;
    LevelPtrT level(new CLevel());
    level->InsertScene(Room(), nullptr);
    EXPECT_NE(level->FindObjectById(ObjectId("room"), ObjectId("c2"), true, false), nullptr);
    EXPECT_EQ(level->FindObjectById(ObjectId("room"), ObjectId("none"), true, false), nullptr);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(level->FindObjectById(ObjectId("cellar"), ObjectId("o1"), true, false), nullptr);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Error");
    EXPECT_EQ(boxes.Boxes()[0].text, "Scene \"cellar\" not found on level");
}

TEST(Level, CloneGivesEveryScenesCopyTheNewLevel)
{
    LevelPtrT level(new CLevel());
    level->SetId(ObjectId("one"));
    level->InsertScene(Room(), nullptr);
    LevelPtrT copy(level->Clone());
    ASSERT_EQ(copy->EnumScenes(), 1u);
    EXPECT_EQ(copy->GetScenes().front()->GetParentLevel(), copy.get());
    EXPECT_NE(copy->GetScenes().front().get(), level->GetScenes().front().get());
    EXPECT_EQ(copy->GetId(), level->GetId());
}

// The lookup returns the quest's own level object, not a copy, and null for an unknown id. The
// version text is compared in full, so changing a part of it means changing this test too.
TEST(Quest, LevelsByIdAndVersion)
{
    CQuest quest;
    LevelPtrT a(new CLevel()), b(new CLevel());
    a->SetId(ObjectId("a"));
    b->SetId(ObjectId("b"));
    quest.InsertLevel(a, nullptr);
    quest.InsertLevel(b, a.get());
    EXPECT_EQ(quest.GetLevelById(ObjectId("b")), b.get());
    EXPECT_EQ(quest.GetLevelById(ObjectId("c")), nullptr);
    quest.RemoveLevel(a.get());
    EXPECT_EQ(quest.EnumLevels(), 1u);
    EXPECT_EQ(GetQuestEngineVersion(), L"Brimwell Framework Quest Engine 1.0.0:10001 (branches)");
}

// ---- Focus, hint and the script hooks

class LevelHooksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Lua.reset(new questtest::LevelLua());
        // The recorded functions leave their names and arguments in the Lua table __calls. Calls()
        // returns them as one text with "; " between calls.
        m_Lua->Record("cursor_lua_widget.SetGameCursor cursor_lua_widget.DropGameCursor CreateScript "
                      "quest.SetScriptObject");
        m_Lua->Run("function IsClikThread() return false end");
        CLuaThreadManager::Instance()->SetLua(m_Lua->Lua());
        m_Level = new CLevel();
        m_Scene = Room();
        m_Level->InsertScene(m_Scene, nullptr);
        CCursor::Instance()->ClearCursor(true);
    }
    // Both singletons outlive the fixture. They are cleared here, while m_Lua still exists, so
    // that a later test does not meet this fixture's state or hint.
    void TearDown() override
    {
        CLuaThreadManager::Instance()->Clear();
        CCursor::Instance()->ClearCursor(true);
    }
    // Searches group states and removed objects too. The result is not owned and belongs to the
    // room now in m_Scene, so it must be fetched again after that room is replaced.
    CBaseSceneObject* Find(const char* id) { return m_Scene->FindObjectById(ObjectId(id), true, true); }

    // Declared first and therefore destroyed last: the level and the scene are released while the
    // Lua state still exists.
    std::unique_ptr<questtest::LevelLua> m_Lua;
    LevelPtrT m_Level;
    ScenePtrT m_Scene;
};

TEST_F(LevelHooksTest, FocusRunsTheHoverScriptsAndSetsTheHint)
{
    CBaseSceneObject* o1 = Find("o1");
    CBaseSceneObject* c1 = Find("c1");
    o1->SetHint(L"A key");
    o1->SetLuaScript("x = 1", CBaseSceneObject::ScriptMouseEnter);
    o1->SetLuaScript("x = 2", CBaseSceneObject::ScriptMouseLeave);
    c1->GetParentGroup()->SetHint(L"A door");
    m_Level->UpdateFocusedObject(o1);
    EXPECT_EQ(m_Level->GetFocusedObject(), o1);
    EXPECT_EQ(CCursor::Instance()->GetHintText(), L"A key");
    EXPECT_EQ(m_Lua->Calls(), "CreateScript(__object_script,nil); cursor_lua_widget.SetGameCursor(room/o1)");
    // Emptying the table limits the next comparison to calls made from here on.
    m_Lua->Run("__calls = {}");
    // Focusing the object that already has the focus must run nothing, or repeated updates would
    // start its enter script again and again.
    m_Level->UpdateFocusedObject(o1);
    EXPECT_EQ(m_Lua->Calls(), "");
    m_Level->UpdateFocusedObject(c1);
    EXPECT_EQ(CCursor::Instance()->GetHintText(), L"A door");
    // The CreateScript call is the leave script of o1, since c1 has no script. For a state, the
    // cursor hook receives the group, room/g, and the hint also comes from the group.
    EXPECT_EQ(m_Lua->Calls(), "CreateScript(__object_script,nil); cursor_lua_widget.SetGameCursor(room/g)");
    m_Lua->Run("__calls = {}");
    m_Level->UpdateFocusedObject(nullptr);
    EXPECT_EQ(m_Lua->Calls(), "cursor_lua_widget.DropGameCursor()");
    EXPECT_EQ(CCursor::Instance()->GetHintText(), L"");
    // UpdateHint reaches the cursor while its object has the focus: without a focus the hint stays
    // empty, and once o1 is focused again a new text shows at once.
    o1->SetHint(L"Changed");
    m_Level->UpdateHint(o1);
    EXPECT_EQ(CCursor::Instance()->GetHintText(), L"");
    m_Level->UpdateFocusedObject(o1);
    o1->SetHint(L"Changed again");
    m_Level->UpdateHint(o1);
    EXPECT_EQ(CCursor::Instance()->GetHintText(), L"Changed again");
}

// Whatever route takes the focused state out of the level, focus and hint must go with it. Unlike
// UpdateFocusedObject(nullptr), this happens without a DropGameCursor call.
TEST_F(LevelHooksTest, FocusGoesWithTheObjectHoweverItLeaves)
{
    // The lambdas see c1 and m_Scene by reference, so assigning both anew in each round makes the
    // table, built once, act on the current room.
    CBaseSceneObject* c1 = Find("c1");
    const struct
    {
        const char* name;
        std::function<void()> remove;
    } ways[] = {
        {"RemoveObject by id", [&] { m_Level->RemoveObject(ObjectId("g")); }},
        {"scene RemoveObject", [&] { m_Scene->RemoveObject(c1->GetParentGroup()); }},
        {"group RemoveChild", [&] { c1->GetParentGroup()->RemoveChild(*c1); }},
        {"RemoveScene", [&] { m_Level->RemoveScene(m_Scene.get()); }},
        {"ClearObjectsList", [&] { m_Level->ClearObjectsList(); }},
    };
    for (const auto& way : ways)
    {
        m_Scene = Room();
        m_Level->ClearObjectsList();
        m_Level->InsertScene(m_Scene, nullptr);
        c1 = Find("c1");
        c1->SetHint(L"hint");
        // The extra reference keeps c1 alive, so the test proves that the focus is dropped when
        // the object leaves and not merely when it is destroyed.
        SceneObjectPtrT keep(c1);
        m_Level->UpdateFocusedObject(c1);
        ASSERT_EQ(m_Level->GetFocusedObject(), c1) << way.name;
        m_Lua->Run("__calls = {}");
        way.remove();
        EXPECT_EQ(m_Level->GetFocusedObject(), nullptr) << way.name;
        EXPECT_EQ(CCursor::Instance()->GetHintText(), L"") << way.name;
        EXPECT_EQ(m_Lua->Calls(), "") << way.name << ": no hook runs";
    }
    // Another object leaving keeps the focus.
    m_Scene = Room();
    m_Level->ClearObjectsList();
    m_Level->InsertScene(m_Scene, nullptr);
    m_Level->UpdateFocusedObject(Find("c1"));
    m_Scene->RemoveObject(Find("o1"));
    EXPECT_EQ(m_Level->GetFocusedObject(), Find("c1"));
}

TEST_F(LevelHooksTest, LevelAndSceneScriptsRunAsFunctionsOfTheQuestTable)
{
    m_Lua->Run("quest = {}");
    // Without a script text, the run must not even define its function in the quest table.
    m_Level->RunLevelScript();
    EXPECT_FALSE(m_Lua->Lua().IsLuaNameDefined("quest.runlevelscript"));
    m_Level->SetLuaScript("ran = 'level'", CLevel::ScriptLevel);
    // Appends to what the level script left, so "level+start" proves that both ran and in which
    // order.
    m_Level->SetLuaScript("ran = ran .. '+start'", CLevel::ScriptStart);
    m_Level->RunLevelScript();
    m_Level->RunStartLevelScript();
    m_Scene->SetScript("seen = _current_scene ~= nil");
    m_Scene->RunSceneScript();
    m_Lua->Run("function __result() return ran .. ',' .. tostring(seen) end");
    EXPECT_EQ(m_Lua->Lua().CallLuaFunction<std::string>("__result"), "level+start,false");
}

// Runs without the fixture, so the thread manager has no level state. The level script and both
// focus changes then do nothing with Lua and share one log line, while the focus itself is still
// tracked.
TEST(LevelHooks, WithoutTheLevelStateNothingRunsAndItIsLoggedOnce)
{
    // The report is made once and then remembered, so it must be forgotten first; otherwise the
    // count would depend on the tests that ran earlier.
    questtest::ForgetLevelStateReport();
    bwtest::LogCapture log;
    ScenePtrT scene = Room();
    LevelPtrT level(new CLevel());
    level->InsertScene(scene, nullptr);
    level->SetLuaScript("x = 1", CLevel::ScriptLevel);
    level->RunLevelScript();
    CBaseSceneObject* o1 = scene->FindObjectById(ObjectId("o1"), false, false);
    o1->SetHint(L"hint");
    level->UpdateFocusedObject(o1);
    level->UpdateFocusedObject(nullptr);
    EXPECT_EQ(log.CountLines("quest", 2, "Lua state \"qe_level\" does not exist: quest scripts are not run"),
              1u);
    EXPECT_EQ(level->GetFocusedObject(), nullptr);
}

typedef questtest::DrawTest SceneDrawTest;

TEST_F(SceneDrawTest, GameViewDrawsFrontMostLastAndSkipsRemovedAndHidden)
{
    ScenePtrT scene(new CScene());
    auto back = MakeImage("back", "ring", FloatVector(32, 32), FloatVector(64, 64));
    auto front = MakeImage("front", "red", FloatVector(32, 32), FloatVector(16, 16));
    auto hidden = MakeImage("hidden", "red", FloatVector(8, 8), FloatVector(16, 16));
    auto removed = MakeImage("removed", "red", FloatVector(56, 56), FloatVector(16, 16));
    hidden->RaiseObjectFlag(Hidden);
    removed->RaiseObjectFlag(Removed);
    removed->SetTransparency(1);
    // Each insertion goes to the front, so the list ends up as front, hidden, removed, back.
    // Drawing runs from its end to its start, which puts front over back.
    for (const SceneObjectPtrT& object :
         {SceneObjectPtrT(back), SceneObjectPtrT(removed), SceneObjectPtrT(hidden), SceneObjectPtrT(front)})
        scene->InsertObject(object, nullptr);
    ASSERT_TRUE(m_Renderer->BeginScene());
    scene->DrawGame(m_Renderer.get());
    bwtest::Frame frame = Present();
    // An image is placed by its centre: 16 by 16 at (32, 32) covers 24 to 40 on both axes, which
    // is 256 pixels. The same count over the full 64 by 64 shows that the other two red images
    // drew nothing.
    EXPECT_EQ(frame.Count(questtest::Red, 24, 24, 16, 16), 256u);
    EXPECT_EQ(frame.Count(questtest::Red, 0, 0, 64, 64), 256u);
    // A hidden object that is fading is still drawn.
    hidden->SetTransparency(0.5f);
    ASSERT_TRUE(m_Renderer->BeginScene());
    scene->DrawGame(m_Renderer.get());
    frame = Present();
    // At half transparency the pixel is a mix of red and what lies beneath, so one sample is
    // compared where a count of pure red would find nothing.
    EXPECT_EQ(frame.At(4, 4), 0xFF7F0080u);
    EXPECT_EQ(frame.Count(questtest::Red, 48, 48, 16, 16), 0u);
}

// The level decides whether its scenes draw their areas, so the scene has to be inserted into one.
// A new level shows them.
TEST_F(SceneDrawTest, AreasAreDrawnWhenTheLevelShowsThem)
{
    LevelPtrT level(new CLevel());
    ScenePtrT scene(new CScene());
    level->InsertScene(scene, nullptr);
    boost::intrusive_ptr<CArea> area(new CArea());
    area->InsertPoint(new CAreaPoint(FloatVector(10, 10)), nullptr);
    scene->InsertArea(area, nullptr);
    ASSERT_TRUE(m_Renderer->BeginScene());
    scene->DrawGame(m_Renderer.get());
    EXPECT_EQ(Present().At(10, 10), 0xFFFFFFFFu);
    level->SetShowChildSceneAreas(false);
    ASSERT_TRUE(m_Renderer->BeginScene());
    scene->DrawGame(m_Renderer.get());
    EXPECT_EQ(Present().At(10, 10), questtest::Black);
}

TEST_F(SceneDrawTest, EditorViewFramesTheSceneAndPlacesTheAreasAtTheirPoints)
{
    ScenePtrT scene(new CScene());
    scene->SetSize(FloatVector(40, 30));
    scene->SetOffset(FloatVector(10, 10));
    boost::intrusive_ptr<CArea> area(new CArea());
    area->InsertPoint(new CAreaPoint(FloatVector(20, 20)), nullptr);
    scene->InsertArea(area, nullptr);
    auto hidden = MakeImage("hidden", "red", FloatVector(40, 30), FloatVector(8, 8));
    // This is a flag of the set raised by RaiseFlag, not the Hidden object flag that the game view
    // test raises by RaiseObjectFlag.
    hidden->RaiseFlag(CBaseSceneObject::FlagInvisible);
    scene->InsertObject(hidden, nullptr);
    scene->InsertObject(MakeImage("shown", "red", FloatVector(5, 5), FloatVector(8, 8)), nullptr);
    scene->UpdateTotalChildList();
    ASSERT_TRUE(m_Renderer->BeginScene());
    scene->DrawInEditor(m_Renderer.get());
    const bwtest::Frame frame = Present();
    const uint32_t white = 0xFFFFFFFFu;
    // The frame's top edge from (10, 10) to (50, 10), one row of it.
    EXPECT_EQ(frame.Count(white, 14, 8, 32, 4), 32u);
    // The area's vertex square around its point, moved by the offset.
    EXPECT_EQ(frame.At(30, 30), white);
    // The objects in the offset scene; the invisible one is left out.
    EXPECT_EQ(frame.Count(questtest::Red, 11, 11, 8, 8), 64u);
    EXPECT_EQ(frame.Count(questtest::Red, 46, 36, 8, 8), 0u);
}
