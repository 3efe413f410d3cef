// The qe table as the quest scripts see it: each case is a Lua chunk whose
// asserts must hold, plus the reports the engine made on the way.
#include "bindings/bindquest.h"

#include "anim/clip.h"
#include "anim/clipobject.h"
#include "anim/clipsloader.h"
#include "bindings/bindings.h"
#include "core/geometry.h"
#include "core/messagebox.h"
#include "graphics/image.h"
#include "gui/treewidget.h"
#include "quest/clipobject.h"
#include "quest/cursor.h"
#include "quest/quest.h"
#include "quest/threadmanager.h"
#include "script/lua.h"
#include "script/raderero.h"
#include "tests/bindings/boundlua.h"
#include "tests/core/logcapture.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include <string>
#include <utility>
#include <vector>

using bw::lua::CLua;

namespace
{
// Texts reach Lua as strings, or as objects of their script class once it is
// declared: T() reads both.
const char* Prelude = "function T(v) if type(v) == 'userdata' then return v.c_str() end return v end\n"
                      "function V(x, y) return bw.misc.FloatVector(x, y) end\n";

// Gives each test a Lua state of its own with the qe table bound. Expect() runs a chunk that must
// cause no report, and Reported() runs one and returns its reports in order. The engine's
// singletons are shared by all tests, so a test that changes one puts it back.
class BindQuestTest : public ::testing::Test
{
protected:
    // The script API is installed first and the state bound after it; TearDown() takes the API
    // away again.
    void SetUp() override
    {
        bw::bindings::InstallScriptApi();
        Bind(lua);
    }
    // Static and given its state, so that the sample level test can prepare a second one the same
    // way. The vector class is declared before the qe table, and the prelude comes last because
    // its V() builds such vectors. It returns void, as ASSERT_TRUE demands of the function it
    // stands in.
    static void Bind(CLua& state)
    {
        CLua::BindBW(state);
        DeclareVectorWhenMissing(state);
        bw::bindings::BindQE(state);
        ASSERT_TRUE(state.Run(Prelude));
    }
    // Puts an empty API back, so that nothing installed here carries over to other tests in the
    // same process.
    void TearDown() override { CLua::SetScriptApi(CLua::ScriptApi()); }

    // The engine's own vector class, or a stand-in of its shape where the
    // math bindings are not registered.
    static void DeclareVectorWhenMissing(CLua& lua)
    {
        using namespace raderero;
        typedef bw::misc::Vector<float> FloatVector;
        // A class that the state already knows is left alone, so the tests use the real binding
        // wherever there is one.
        if (IsClassDeclared(lua, KeyOf<FloatVector>()))
            return;
        Registration scope(lua);
        NamespaceDeclaration& ns = NamespaceDeclaration::Create("bw.misc");
        ns.AddClass(Class<FloatVector>("FloatVector")
                        .Constructor<float, float>()
                        .Member("X", &FloatVector::X)
                        .Member("Y", &FloatVector::Y));
        // The class becomes known to the state here, not while it is being described above.
        lua.Declare(ns);
    }

    // The GUI's tree node class, or a stand-in with the node methods that
    // editor scripts use where the GUI bindings do not declare it.
    static void DeclareTreeNodeWhenMissing(CLua& lua)
    {
        using namespace raderero;
        typedef bw::gui::CTreeWidget::CNode Node;
        if (IsClassDeclared(lua, KeyOf<Node>()))
            return;
        Registration scope(lua);
        NamespaceDeclaration& ns = NamespaceDeclaration::Create("bw.gui.CTreeWidget");
        ns.AddClass(Class<Node>("CNode")
                        .Method("SetUserData", &Node::SetUserData)
                        .Method("GetUserData", &Node::GetUserData)
                        .Method("RaiseFlag", &Node::RaiseFlag)
                        .Method("ReadFlag", &Node::ReadFlag)
                        .Method("ClearFlag", &Node::ClearFlag));
        lua.Declare(ns);
    }

    void Expect(const std::string& code) { bwtest::ExpectQuiet(lua, code); }
    // A refused call is reported and the chunk goes on behind it, with nil as the call's result.
    // That is why one chunk can collect several reports here and still set globals that a later
    // Expect() checks.
    std::vector<std::string> Reported(const std::string& code)
    {
        return bwtest::ReportedBy(lua, code, "Lua Error");
    }
    // Turns the recorded boxes into text for a failing assertion's output.
    static std::string Reports(const bw::diag::message::CMessageBoxRecorder& boxes)
    {
        return bwtest::ReportLines(boxes);
    }

    CLua lua{"qe_test", false};
};
} // namespace

TEST_F(BindQuestTest, TheTableHoldsClassesScopesConstantsAndSingletons)
{
    // The numbers of the constants are pinned because scripts may hold them as plain numbers. Both
    // cursor values lead to one object, so a flag set through a shows through b. It is set back at
    // the end, as the cursor outlives this test.
    Expect("for _, owner in ipairs({{'CScene', 'ObjectIteratorT'}, {'CLevel', 'SceneIteratorT'},\n"
           "    {'CQuest', 'LevelIteratorT'}, {'CArea', 'PointIteratorT'}, {'CSceneGroup', "
           "'GroupChildIteratorT'}, {'CObjectsBox', 'ObjectsListIteratorT'}}) do\n"
           "  local cls = qe[owner[1]]\n"
           "  assert(cls[owner[2]] ~= nil and cls['Const' .. owner[2]] ~= nil, owner[1])\n"
           "end\n"
           "assert(__get_typeex(qe.CScene()) == 'qe.CScene owned')\n"
           "assert(__get_typeex(qe.CScene().GetObjects()) == 'qe.CScene.ObjectIteratorT owned')\n"
           "local constants = {\n"
           "  {qe.CScene, 'FlagMainScene', 1}, {qe.CScene, 'FlagSceneInNewWindow', 2},\n"
           "  {qe.CLevel, 'ScriptLevel', 0}, {qe.CLevel, 'ScriptStart', 1}, {qe.CLevel, 'ScriptCount', 2},\n"
           "  {qe.CBaseSceneObject, 'FlagSelected', 1}, {qe.CBaseSceneObject, 'FlagExpanded', 8},\n"
           "  {qe.CBaseSceneObject, 'ScriptInventoryClick', 3}, {qe.CBaseSceneObject, 'ScriptCount', 4},\n"
           "  {qe.CBaseSceneObject, 'ObjectFlagHidden', 2}, {qe.CBaseSceneObject, 'ObjectFlagSavePos', 32},\n"
           "  {qe.CBaseSceneObject, 'ObjectCanAlwaysTake', 16}, {qe.CBaseSceneObject, 'GroupType', 2},\n"
           "  {qe.CImageObject, 'ObjectType', 1}}\n"
           "for _, c in ipairs(constants) do assert(c[1][c[2]] == c[3], c[2]) end\n"
           "assert(qe.misc.FindChildClipById ~= nil and qe.misc.InitLeaveAreaEffectS15 ~= nil)\n"
           "-- one cursor behind two script values; a new cursor is not it\n"
           "local a, b = qe.g_Cursor.Instance(), qe.g_Cursor.Instance()\n"
           "a.SetIsDrag(true); assert(b.GetIsDrag() == true)\n"
           "assert(qe.CCursor().GetIsDrag() == false)\n"
           "b.SetIsDrag(false)\n"
           "assert(__get_typeex(qe.g_EffectsList.Instance()) == 'qe.CEffectsList')\n"
           "assert(qe.g_LuaThreadManager.Instance().GetElapsedTime() == 0)\n"
           "assert(qe.g_QuestData.Instance().CreateLevel('none') == nil)");
}

TEST_F(BindQuestTest, SingletonsOutliveTheScriptValuesThatDropThem)
{
    // Rounds 1 and 3 set the flag to false and round 2 to true, so false must remain at the end.
    // Each round drops its script value and collects, which must not take the singleton along.
    Expect("for round = 1, 3 do\n"
           "  local cursor = qe.g_Cursor.Instance()\n"
           "  cursor.SetIsDrag(round == 2)\n"
           "  cursor = nil; collectgarbage(); collectgarbage()\n"
           "end\n"
           "assert(qe.g_Cursor.Instance().GetIsDrag() == false)\n"
           "qe.g_EffectsList.Instance(); qe.g_QuestData.Instance(); collectgarbage()\n"
           "qe.g_EffectsList.Instance().Update()");
    // At least one count is left, held by something other than the script values that were
    // collected.
    EXPECT_GE(qe::CCursor::Instance()->GetRefCount(), 1u);
}

TEST_F(BindQuestTest, ClassesWithoutConstructorsRefuseToBeBuilt)
{
    // The calls go through pcall, so a refusal comes back as false with an error value instead of
    // ending the loop.
    Expect(
        "for _, name in ipairs({'CTreeNode', 'CBaseSceneObject', 'CSceneObject', 'CObject', 'CQuestData',\n"
        "    'CLuaThreadManager'}) do\n"
        "  local ok, made = pcall(qe[name])\n"
        "  assert(not ok and made ~= nil, name)\n"
        "end");
}

TEST_F(BindQuestTest, TheTreeIsBuiltWalkedAndChanged)
{
    // The second argument of an insertion names the element to go behind, and nil puts the new one
    // in front. So a, then b with nil, give b a; c behind a gives b a c. States count from 1:
    // number 2 is 'shut', whose X is 2 * 10 = 20, and the group takes its position from it. An id
    // inside a group is found only when the second argument of FindObjectById is true.
    Expect("local level = qe.CLevel()\n"
           "local function scene(id) local s = qe.CScene(); s.SetId(id); return s end\n"
           "local a, b, c = scene('a'), scene('b'), scene('c')\n"
           "level.InsertScene(a, nil); level.InsertScene(b, nil); level.InsertScene(qe.CScenePtrT(c), a)\n"
           "local order = ''\n"
           "local it = level.GetScenes()\n"
           "while not it.IsEnd() do order = order .. T(it.Get().get().GetId()); it.Next() end\n"
           "assert(order == 'bac', order)\n"
           "assert(level.EnumScenes() == 3 and c.GetParentLevel() ~= nil)\n"
           "assert(T(level.GetSceneById('c').GetId()) == 'c' and level.GetSceneById('x') == nil)\n"
           "level.RemoveScene(b)\n"
           "assert(level.EnumScenes() == 2)\n"
           "-- objects, groups and their states\n"
           "local group = qe.CSceneGroup(); group.SetId('chest')\n"
           "local last\n"
           "for i, id in ipairs({'open', 'shut', '__cur'}) do\n"
           "  local o = qe.CImageObject(); o.SetId(id); o.SetPos(V(i * 10, 0)); group.InsertChild(o, last); "
           "last = o\n"
           "end\n"
           "local lamp = qe.CImageObject(); lamp.SetId('lamp')\n"
           "a.InsertObject(group, nil); a.InsertObject(lamp, group)\n"
           "a.UpdateTotalChildList()\n"
           "assert(a.EnumObjects() == 2 and a.EnumChilds() == 4)\n"
           "assert(a.FindObjectById('open', false, false) == nil)\n"
           "assert(T(a.FindObjectById('open', true, false).GetId()) == 'open')\n"
           "assert(T(lamp.GetFullId()) == 'a/lamp' and T(qe.CImageObject().GetFullId()) == '')\n"
           "group.SetCurrentByNumber(2)\n"
           "assert(group.IsCurrent('shut') and not group.IsCurrent('open'))\n"
           "assert(T(group.GetFirstVisibleState()) == 'shut')\n"
           "assert(group.GetPos().X == 20)\n"
           "-- a const walk hands out read-only holders\n"
           "local walk = group.GetChilds()\n"
           "assert(__get_typeex(walk) == 'qe.CSceneGroup.GroupChildIteratorT owned')\n"
           "assert(T(walk.Get().get().GetId()) == 'open')\n"
           "assert(T(qe.FindObjectInventCondition(group).GetId()) == '__cur')\n"
           "assert(qe.FindObjectInventCondition(lamp) ~= nil)\n"
           "assert(qe.FindObjectInventCondition(qe.CSceneGroup()) == nil)");
}

TEST_F(BindQuestTest, ObjectsAnswerThroughTheirOwnClass)
{
    // Covers calls made through base classes. A picture keeps its position, while a group ignores
    // SetPos and stays at 0. Script slot 4 equals ScriptCount and so lies outside the range:
    // writing to it is dropped and reading it gives an empty text. The clone's type may be
    // reported as the base or as the picture, and both are accepted.
    Expect("local image = qe.CImageObject()\n"
           "image.SetPos(V(3, 4)); image.SetSize(V(10, 20))\n"
           "-- the base's method runs the picture's override\n"
           "assert(image.GetPos().X == 3 and image.GetSize().Y == 20)\n"
           "local area = qe.CArea()\n"
           "for _, p in ipairs({{0, 10}, {10, 10}, {10, 0}, {0, 0}}) do "
           "area.InsertPoint(qe.CAreaPoint(V(p[1], p[2])), nil) end\n"
           "assert(area.IsContains(V(4, 5)) and not area.IsContains(V(30, 30)))\n"
           "assert(area.GetPos().X == 5 and area.GetSize().X == 0)\n"
           "local group = qe.CSceneGroup(); group.SetPos(V(9, 9))\n"
           "assert(group.GetPos().X == 0 and group.GetType() == qe.CBaseSceneObject.GroupType)\n"
           "image.SetLuaScript('click()', qe.CBaseSceneObject.ScriptInventoryClick)\n"
           "assert(T(image.GetLuaScript(3)) == 'click()' and T(image.GetLuaScript(4)) == '')\n"
           "image.SetLuaScript('lost', 4)\n"
           "assert(image.HasScript())\n"
           "image.RaiseObjectFlag(qe.CBaseSceneObject.ObjectFlagHidden)\n"
           "assert(image.ReadObjectFlag(2) and image.GetObjectFlags() == 2)\n"
           "local scene = qe.CScene(); scene.SetFlags(1)\n"
           "scene.RaiseFlag(3); assert(scene.GetFlags() == 1)\n"
           "scene.ClearFlag(3); assert(scene.GetFlags() == 0)\n"
           "image.SetSound('bell'); assert(T(image.GetSound()) == '')\n"
           "image.SetId('second')\n"
           "assert(T(image.GetSourceId()) == '')\n"
           "local clone = image.Clone()\n"
           "assert(__get_typeex(clone) == 'qe.CBaseSceneObject owned' or __get_typeex(clone) == "
           "'qe.CImageObject owned',"
           " __get_typeex(clone))\n"
           "assert(T(clone.GetId()) == 'second')");
}

TEST_F(BindQuestTest, ScriptObjectsLiveAsLongAsAnyoneCountsThem)
{
    // One level goes in through a holder and one as a plain object, and both must outlive the
    // block's locals. The copied quest shares its levels, whereas a cloned level gets scenes of
    // its own, hence the comparison of the two scenes called 's'. The quest is global, so that it
    // survives until the last line lets it go.
    Expect("quest = qe.CQuest()\n"
           "do\n"
           "  local level = qe.CLevel(); level.SetId('kept')\n"
           "  quest.InsertLevel(qe.CLevelPtrT(level), nil)\n"
           "  local other = qe.CLevel(); other.SetId('passed plain')\n"
           "  quest.InsertLevel(other, nil)\n"
           "end\n"
           "for i = 1, 4 do collectgarbage() end\n"
           "assert(quest.EnumLevels() == 2)\n"
           "assert(T(quest.GetLevelById('kept').GetId()) == 'kept')\n"
           "assert(T(quest.GetLevelById('passed plain').GetId()) == 'passed plain')\n"
           "-- a copy shares the levels; clones and dropped scenes go with the collector\n"
           "local copy = qe.CQuest(quest)\n"
           "assert(copy.EnumLevels() == 2)\n"
           "local level = quest.GetLevelById('kept')\n"
           "local s = qe.CScene(); s.SetId('s'); level.InsertScene(s, nil)\n"
           "local twin = level.Clone()\n"
           "assert(__get_typeex(twin) == 'qe.CLevel owned' and twin.EnumScenes() == 1)\n"
           "assert(twin.GetSceneById('s') ~= level.GetSceneById('s'))\n"
           "local orphan = level.GetSceneById('s').Clone()\n"
           "twin, orphan, copy = nil, nil, nil\n"
           "for i = 1, 4 do collectgarbage() end\n"
           "quest = nil");
}

TEST_F(BindQuestTest, HoldersStandForTheirObjectsAndKeepThemselves)
{
    // RemoveScene takes its scene by reference, so a holder may stand in for it, but an empty
    // holder has nothing to refer to. That one call is reported and skipped; the lines behind it
    // still run, and the global done proves it.
    std::vector<std::string> reports =
        Reported("level, scene = qe.CLevel(), qe.CScene()\n"
                 "local group = qe.CSceneGroup(); group.SetId('g')\n"
                 "-- a derived holder where a base holder is expected\n"
                 "groupHolder = qe.CSceneGroupPtrT(group)\n"
                 "scene.InsertObject(groupHolder, nil)\n"
                 "assert(__get_typeex(groupHolder) == 'qe.CSceneGroupPtrT owned')\n"
                 "assert(scene.EnumObjects() == 1 and T(groupHolder.get().GetId()) == 'g')\n"
                 "-- a holder where its object is expected, by reference\n"
                 "level.InsertScene(scene, nil)\n"
                 "level.RemoveScene(qe.CScenePtrT(scene))\n"
                 "assert(level.EnumScenes() == 0)\n"
                 "-- an empty holder has no object to give\n"
                 "level.RemoveScene(qe.CScenePtrT(nil))\n"
                 "assert(qe.CScenePtrT(nil).get() == nil)\n"
                 "local a, b = qe.CScenePtrT(scene), qe.CScenePtrT(nil)\n"
                 "a.swap(b)\n"
                 "assert(a.get() == nil and b.get() ~= nil)\n"
                 "done = true");
    ASSERT_EQ(1u, reports.size());
    // The report names the holder's class rather than the scene's, because it is the holder that
    // was passed.
    EXPECT_EQ("PM::ExtractParam: error - the object of a qe.CScenePtrT is null.\n", reports[0]);
    // Drops the globals and collects, so that the releases happen inside this check and any report
    // they cause fails the test.
    Expect("assert(done)\n"
           "groupHolder, scene, level = nil, nil, nil\n"
           "for i = 1, 4 do collectgarbage() end");
}

TEST_F(BindQuestTest, LinksNeverOutliveWhatTheyName)
{
    // The focused picture has no other owner, so it lives through the collections by the focus
    // alone. A parent link is accepted just when the container already holds the child, and nil is
    // accepted as well. The two strangers, a scene the new level does not hold and a picture
    // outside the group, give the two reports.
    std::vector<std::string> reports =
        Reported("level = qe.CLevel()\n"
                 "-- the focus holds its object, wherever it came from\n"
                 "level.UpdateFocusedObject(qe.CImageObject())\n"
                 "for i = 1, 4 do collectgarbage() end\n"
                 "assert(level.GetFocusedObject() ~= nil and level.GetFocusedObject().GetType() == 1)\n"
                 "level.UpdateFocusedObject(nil)\n"
                 "assert(level.GetFocusedObject() == nil)\n"
                 "-- parent links only to the container that holds the child\n"
                 "local scene, stray = qe.CScene(), qe.CScene()\n"
                 "level.InsertScene(scene, nil)\n"
                 "stray.SetParentLevel(qe.CLevel())\n"
                 "scene.SetParentLevel(nil); scene.SetParentLevel(level)\n"
                 "assert(stray.GetParentLevel() == nil and scene.GetParentLevel() ~= nil)\n"
                 "local group, state = qe.CSceneGroup(), qe.CImageObject()\n"
                 "group.InsertChild(state, nil)\n"
                 "qe.CImageObject().SetParentGroup(group)\n"
                 "state.SetParentGroup(group)\n"
                 "assert(state.GetParentGroup() ~= nil)\n"
                 "for i = 1, 4 do collectgarbage() end");
    ASSERT_EQ(2u, reports.size());
    // The reports come in the order of the calls, so the stray scene's is first. The text before
    // the first colon is the method as the script called it.
    EXPECT_EQ("SetParentLevel: C++ exception: SetParentLevel: the level does not hold the scene\n",
              reports[0]);
    EXPECT_EQ("SetParentGroup: C++ exception: SetParentGroup: the group does not hold the object\n",
              reports[1]);
}

TEST_F(BindQuestTest, EmptyHoldersAreNotInserted)
{
    // Set up before the chunk runs, since the refusals go to the log and not to a message box.
    bwtest::LogCapture log;
    // Both nil and an empty holder are tried. To the script these are ordinary calls, so Expect()
    // must see no report, while the counts show that nothing went in.
    Expect("local level, scene, group = qe.CLevel(), qe.CScene(), qe.CSceneGroup()\n"
           "level.InsertScene(qe.CScenePtrT(nil), nil)\n"
           "scene.InsertObject(nil, nil); scene.InsertArea(qe.CBaseSceneObjectPtrT(nil), nil)\n"
           "group.InsertChild(nil, nil)\n"
           "local quest = qe.CQuest(); quest.InsertLevel(nil, nil)\n"
           "local area = qe.CArea(); area.InsertPoint(nil, nil)\n"
           "assert(level.EnumScenes() == 0 and scene.EnumObjects() == 0 and scene.EnumAreas() == 0)\n"
           "assert(group.EnumChilds() == 0 and quest.EnumLevels() == 0 and area.EnumPoints() == 0)");
    // Each operation must log under its own name. A shared line without the name would not tell
    // which of the insertions was refused.
    for (const char* operation : {"CLevel::InsertScene", "CScene::InsertObject", "CScene::InsertArea",
                                  "CSceneGroup::InsertChild", "CQuest::InsertLevel", "CArea::InsertPoint"})
        EXPECT_NE(std::string::npos, log.Text().find(std::string("][quest][2]: ") + operation +
                                                     ": an empty holder is not added"))
            << operation << "\n"
            << log.Text();
}

TEST_F(BindQuestTest, WalksReportWhatTheyCannotReach)
{
    // The first walk steps over both objects and stands at the end. The second stands on b when b
    // is removed; b itself still lives through its local, so the check is about leaving the
    // container and not about being freed. The last walk is over a scene nobody else holds, so the
    // walk must keep it.
    std::vector<std::string> reports =
        Reported("local scene = qe.CScene()\n"
                 "local a, b = qe.CImageObject(), qe.CImageObject()\n"
                 "scene.InsertObject(a, nil); scene.InsertObject(b, a)\n"
                 "local it = scene.GetObjects()\n"
                 "it.Next(); it.Next()\n"
                 "atEnd = it.IsEnd(); past = it.Get()\n"
                 "local walk = scene.GetObjects(); walk.Next()\n"
                 "scene.RemoveObject(b)\n"
                 "gone = walk.Get()\n"
                 "-- the walk keeps its scene\n"
                 "kept = qe.CScene().GetObjects(); collectgarbage(); collectgarbage()\n"
                 "keptEnd = kept.IsEnd()");
    ASSERT_EQ(2u, reports.size());
    // Two different reasons with two different texts: a walk that ran out, and a walk whose
    // element was taken away under it.
    EXPECT_EQ("Get: C++ exception: the iterator is at the end\n", reports[0]);
    EXPECT_EQ("Get: C++ exception: the iterator's element left its container\n", reports[1]);
    // The results were stored in globals because the locals of the first chunk are gone by now.
    // Each refused Get() must have given nil.
    Expect("assert(atEnd == true and past == nil and gone == nil and keptEnd == true)");
}

TEST_F(BindQuestTest, MismatchesNameEveryCandidateWithItsTypes)
{
    // One call each with a wrong holder, a wrong enum value and too few arguments of the wrong
    // type. All three must be reported, so none may stop the chunk.
    std::vector<std::string> reports = Reported("local level = qe.CLevel()\n"
                                                "level.InsertScene(5, nil)\n"
                                                "qe.CImageObject().RaiseFlag('x')\n"
                                                "qe.CScene().FindObjectById(1)");
    ASSERT_EQ(3u, reports.size());
    // Compared whole, to fix the layout of the report: the method, the candidates with their
    // types, what was passed, then the cause.
    EXPECT_EQ("Can't match method to call 'qe.CLevel.InsertScene', candidates are:\n"
              "InsertScene(qe.CScenePtrT, qe.CScene*)\n"
              "Parameters are:\n"
              "* number\n"
              "* lua type: nil\n"
              "Caused by: no one can be used.\n",
              reports[0]);
    EXPECT_NE(std::string::npos, reports[1].find("RaiseFlag(enum qe::CBaseSceneObject::Flags)\n"))
        << reports[1];
    // Just the end of the signature is searched for, which leaves open how the first parameter's
    // type is written.
    EXPECT_NE(std::string::npos, reports[2].find("&, bool, bool) const\nParameters are:\n* number\n"))
        << reports[2];
    // Without parameters: empty parentheses; a const method says so after them.
    // A holder taken by value is named as its class.
    reports = Reported("qe.CEffectsList().AddEffect(1)");
    ASSERT_EQ(1u, reports.size());
    // The type stands without "const" or "&", in contrast to the parameters that are taken by
    // reference.
    EXPECT_NE(std::string::npos, reports[0].find("candidates are:\nAddEffect(qe.CBaseEffectPtrT)\n"))
        << reports[0];
    reports = Reported("qe.CScene().EnumObjects(5)");
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ("Can't match method to call 'qe.CScene.EnumObjects', candidates are:\n"
              "EnumObjects() const\n"
              "Parameters are:\n"
              "* number\n"
              "Caused by: no one can be used.\n",
              reports[0]);
}

TEST_F(BindQuestTest, ResultsAreReferencesOrCopiesAsTheirKindSays)
{
    // GetId() gives a const reference, so id reads 'second' after the object is renamed;
    // GetSourceId() gives an owned copy. The last lines show the price of a conversion: V(1, 1)
    // passed to RemovePoint becomes a new point for that call. It is not the point in the area,
    // though it has the same position, so the count stays at 1.
    Expect(
        "local image = qe.CImageObject(); image.SetId('first')\n"
        "-- an identifier read by reference follows the object; a source id is a copy\n"
        "local id, source = image.GetId(), image.GetSourceId()\n"
        "image.SetId('second')\n"
        "assert(T(id) == 'second' and T(source) == '')\n"
        "assert(__get_typeex(id) == 'bw.StringA88 const' and __get_typeex(source) == 'bw.StringA88 owned')\n"
        "image.SetLuaScript('click()', 0)\n"
        "assert(__get_typeex(image.GetLuaScript(0)) == 'std.string const')\n"
        "-- a copied quest shares its levels\n"
        "local quest, level = qe.CQuest(), qe.CLevel(); level.SetId('x'); quest.InsertLevel(level, nil)\n"
        "local copy = qe.CQuest(quest)\n"
        "quest.GetLevelById('x').SetId('renamed')\n"
        "assert(T(copy.GetLevelById('renamed').GetId()) == 'renamed')\n"
        "-- SetPos of a picture is the drawable one; a group's or area's does nothing\n"
        "local clip = qe.CClipObject(); clip.SetPos(V(3, 4)); assert(clip.GetPos().X == 3)\n"
        "-- a clip object answers its bases' methods and stands for them\n"
        "clip.SetId('clip'); assert(T(clip.GetId()) == 'clip' and clip.GetSourceSize().X == 0)\n"
        "assert(qe.TreeNodeToInt(clip) ~= 0 and qe.FindObjectInventCondition(clip) ~= nil)\n"
        "local area = qe.CArea(); __cast(area, 'qe.CBaseSceneObject').SetPos(V(3, 4))\n"
        "assert(area.GetPos().X == 0)\n"
        "-- a vector stands for a point, built for the call only\n"
        "area.InsertPoint(qe.CAreaPoint(V(1, 1)), nil)\n"
        "area.RemovePoint(V(1, 1))\n"
        "assert(area.EnumPoints() == 1)");
    const struct
    {
        // A chunk with exactly one call that must be refused; whatever stands before it has to be
        // accepted.
        const char* call;
        // A part of the expected report, chosen to show the reason for the refusal and not the
        // whole text.
        const char* report;
    } refused[] = {
        // Text of a const reference: only its const methods.
        {"local o = qe.CImageObject(); o.SetLuaScript('x', 0); o.GetLuaScript(0).clear()",
         "Can't match method to call 'std.string.clear const'"},
        // An output vector must be modifiable.
        {"qe.CArea().GetNearestPointOnBorder(V(0, 0), __const(V(0, 0)))",
         "GetNearestPointOnBorder(const bw.misc.FloatVector&, bw.misc.FloatVector&)\nParameters are:\n"
         "* custom class: bw.misc.FloatVector\n* custom class: const bw.misc.FloatVector\n"},
        // A number is no name.
        {"qe.g_QuestData.Instance().CreateLevel(5)",
         "CreateLevel(const char*) const\nParameters are:\n* number\n"},
        // A holder is never built from what is itself built: a vector is no point holder.
        {"qe.CArea().InsertPoint(V(1, 1), nil)", "InsertPoint(qe.CAreaPointPtrT, qe.CAreaPoint*)\nParameters "
                                                 "are:\n* custom class: bw.misc.FloatVector\n"},
        // A level is copied only when asked to.
        {"qe.CQuest().InsertLevel(qe.CQuest(), nil)", "* custom class: qe.CQuest\n"},
    };
    for (const auto& row : refused)
    {
        const std::vector<std::string> reports = Reported(row.call);
        // Exactly one report per row: none would mean that the call was accepted, two that the
        // preparation failed as well.
        ASSERT_EQ(1u, reports.size()) << row.call;
        EXPECT_NE(std::string::npos, reports[0].find(row.report)) << reports[0];
    }
}

TEST_F(BindQuestTest, ConstObjectsReachConstMethodsAndConstWalks)
{
    // Making the scene const changes what the same calls find: GetObjects() now gives the const
    // walk and SetFlags() finds no match. Undoing it at the end lets the last line check that the
    // flags are still 0, so the refused call had no effect.
    std::vector<std::string> reports =
        Reported("local scene = qe.CScene(); scene.InsertObject(qe.CImageObject(), nil)\n"
                 "assert(__get_typeex(scene.GetObjects()) == 'qe.CScene.ObjectIteratorT owned')\n"
                 "__const(scene)\n"
                 "assert(__get_typeex(scene.GetObjects()) == 'qe.CScene.ConstObjectIteratorT owned')\n"
                 "assert(scene.EnumObjects() == 1 and scene.GetObjects().Get().get() ~= nil)\n"
                 "scene.SetFlags(3)\n"
                 "__const(scene, false); assert(scene.GetFlags() == 0)");
    ASSERT_EQ(1u, reports.size());
    // The method is named with "const" behind it, because that is how it was looked up, and the
    // candidate without "const" shows why it did not fit.
    EXPECT_EQ("Can't match method to call 'qe.CScene.SetFlags const', candidates are:\n"
              "SetFlags(int)\n"
              "Parameters are:\n"
              "* number\n"
              "Caused by: no one can be used.\n",
              reports[0]);
}

TEST_F(BindQuestTest, TreeNodeHandlesNameLivingNodesOnly)
{
    // A handle is the node's number: asking twice gives the same one, and turning it back gives
    // the same node. Zero and nil stand for each other without a report, while -77 names nothing
    // and is reported. The global handle keeps the number but not the level.
    std::vector<std::string> reports =
        Reported("level = qe.CLevel()\n"
                 "local h = qe.TreeNodeToInt(level)\n"
                 "assert(h ~= 0 and qe.TreeNodeToInt(level) == h)\n"
                 "assert(qe.TreeNodeToInt(qe.IntToIntTreeNode(h)) == h)\n"
                 "assert(qe.TreeNodeToInt(nil) == 0 and qe.IntToIntTreeNode(0) == nil)\n"
                 "handle = h\n"
                 "stray = qe.IntToIntTreeNode(-77)");
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ("qe.IntToIntTreeNode: C++ exception: IntToIntTreeNode: -77 is no tree node's handle\n",
              reports[0]);
    // Once the level is gone its handle names nothing.
    reports = Reported("level = nil; for i = 1, 4 do collectgarbage() end\n"
                       "gone = qe.IntToIntTreeNode(handle)");
    // The handle was good a moment ago. The report shows that it is checked against living nodes
    // at the time of the call, so a kept number never leads to a freed level.
    ASSERT_EQ(1u, reports.size());
    Expect("assert(stray == nil and gone == nil)");
}

TEST_F(BindQuestTest, SelectionSyncsCarryTheSelectionEitherWay)
{
    typedef bw::gui::CTreeWidget::CNode Node;
    // Must come before the nodes are handed to Lua further down, as their class has to be known to
    // the state by then.
    DeclareTreeNodeWhenMissing(lua);
    // scene > door (group) > open; scene > key
    bw::gui::CTreeWidget tree;
    // Keeps the nodes in the order in which they are added: scene, door, open, key. The log check
    // near the end counts on key being the last.
    std::vector<std::pair<std::string, Node*>> nodes;
    // The name serves as the node's text, as the key in the script's table and as the word to look
    // for in the tree's selection.
    auto add = [&](const char* name, Node* parent)
    {
        // Widens the name character by character, which holds for the plain ASCII names used here.
        Node* node =
            tree.AddNode(bw::graphics::CImage(), std::wstring(name, name + strlen(name)), parent, 0, 0);
        node->RaiseFlag(Node::FlagGroup);
        nodes.emplace_back(name, node);
        return node;
    };
    Node* scene = add("scene", nullptr);
    // The inner call runs first, since its result is the parent for the outer one.
    add("open", add("door", scene));
    add("key", scene);
    // The name may arrive as a string object and not as a Lua string. T() makes it a plain string,
    // without which nodes.door would not find its entry.
    ASSERT_TRUE(lua.Run("nodes = {}\nfunction Keep(name, node) nodes[T(name)] = node end"));
    for (const auto& named : nodes)
        lua.CallLuaFunction<void>("Keep", named.first, named.second);
    // Reads the selection from the tree itself instead of asking the script, with a space behind
    // each name: one selected node gives "open ", none an empty text.
    auto treeSelection = [&]
    {
        std::vector<Node*> selected;
        tree.GetSelectedNodes(selected);
        std::wstring texts;
        for (const Node* node : selected)
            texts += node->GetText() + L" ";
        return texts;
    };

    // With false the selection goes from the tree to the quest, with true the other way. The first
    // sync selects door and open and takes the flag from key. The group sync then moves the door's
    // state alone: its node is cleared, open's node stays selected although the quest object is
    // not, and key's node does not follow yet.
    Expect("S = qe.CBaseSceneObject.FlagSelected\n"
           "door, open, key = qe.CSceneGroup(), qe.CImageObject(), qe.CImageObject()\n"
           "nodes.door.SetUserData(qe.TreeNodeToInt(door))\n"
           "nodes.open.SetUserData(qe.TreeNodeToInt(open))\n"
           "nodes.key.SetUserData(qe.TreeNodeToInt(key))\n"
           "-- the tree's selection reaches the quest at any depth\n"
           "nodes.door.RaiseFlag(1); nodes.open.RaiseFlag(1); key.RaiseFlag(S)\n"
           "qe.SincSelection(nodes.scene, false)\n"
           "assert(door.ReadFlag(S) and open.ReadFlag(S) and not key.ReadFlag(S))\n"
           "-- groups only: the door's node follows, the others stay\n"
           "door.ClearFlag(S); open.ClearFlag(S); key.RaiseFlag(S)\n"
           "qe.SincGroupSelection(nodes.scene, true)\n"
           "assert(not nodes.door.ReadFlag(1) and nodes.open.ReadFlag(1) and not nodes.key.ReadFlag(1))");
    EXPECT_EQ(L"open ", treeSelection());
    // The full sync now catches up with what the group sync left: open's node is cleared and key's
    // is selected. A nil node is accepted in both functions and in both directions.
    Expect("qe.SincSelection(nodes.scene, true)\n"
           "qe.SincSelection(nil, true); qe.SincGroupSelection(nil, false)");
    EXPECT_EQ(L"key ", treeSelection());

    // A node whose quest node is gone is logged and keeps its selection.
    bwtest::LogCapture log;
    // The picture is freed while its node still carries the handle. The sync has no quest state to
    // copy, so it must leave the node's flag and its user data as they are.
    Expect("gone = qe.TreeNodeToInt(key); key = nil; for i = 1, 4 do collectgarbage() end\n"
           "qe.SincSelection(nodes.scene, true)\n"
           "assert(nodes.key.ReadFlag(1) and nodes.key.GetUserData() == gone)");
    EXPECT_EQ(L"key ", treeSelection());
    // Counted and not just searched for: one dead handle makes one line, and the nodes with living
    // ones make none. The handle in the text is read back from key's node, the last one added.
    EXPECT_EQ(1u, log.CountLines("quest", 2,
                                 "SincSelection: user data " +
                                     std::to_string(nodes.back().second->GetUserData()) +
                                     " of a tree node names no quest node"))
        << log.Text();
    // The table holds nodes of a tree that is a local of this test, while the Lua state belongs to
    // the fixture and lives longer. The script values have to go before the tree does.
    ASSERT_TRUE(lua.Run("nodes = nil; collectgarbage(); collectgarbage()"));
}

TEST_F(BindQuestTest, TextFunctions)
{
    // Trimming takes spaces and leaves tabs, and each dollar sign becomes an S. StringFormat cuts
    // its result at 1023 characters. Arguments go to the place of their kind: with 1 and 2 for
    // '%s:%d:%d:%d' the text stays empty, the first two numbers are filled in and the third is 0,
    // which gives ':1:2:0'.
    Expect("assert(T(qe.PrepareProfileName('  A$b  ')) == 'ASb')\n"
           "assert(T(qe.PrepareProfileName('   ')) == '' and T(qe.PrepareProfileName('$')) == 'S')\n"
           "assert(T(qe.PrepareProfileName('\\tx\\t')) == '\\tx\\t')\n"
           "assert(T(qe.ReplaceDollarByS(' $$1 ')) == ' SS1 ')\n"
           "assert(T(qe.StringFormat('%s!', 'Hi')) == 'Hi!')\n"
           "assert(T(qe.StringFormat('%d/%d', 3, 10)) == '3/10')\n"
           "assert(T(qe.StringFormat('%i%%', 50, 0)) == '50%')\n"
           "assert(#T(qe.StringFormat(string.rep('x', 1500), '')) == 1023)\n"
           "-- a format that asks for more than it is given reads nothing that is not there\n"
           "assert(T(qe.StringFormat('%s%s%d', 'a')) == 'a0')\n"
           "assert(T(qe.StringFormat('%s:%d:%d:%d', 1, 2)) == ':1:2:0')");
}

TEST_F(BindQuestTest, ClipFunctionsWithoutAClip)
{
    // Without a clip each function answers with a neutral value of its own kind, 0, nil or false,
    // and makes no report.
    Expect("assert(qe.GetClipTime(nil) == 0)\n"
           "assert(qe.Clip_GetObjectById(nil, 'x') == nil)\n"
           "assert(qe.OnClose(nil) == false)");
}

TEST_F(BindQuestTest, NearestPointPairsHoldTheirPoint)
{
    // The area has points at X 0 and 100. From (50, 50) nothing is near, so the pair is false and
    // nil, and moving its point is reported. Close to the first point the pair gives that point;
    // at (50, 2), by the line between the two, first is true. Assigning a vector to near.second
    // moves the area's own point, as p shows, and the pair still holds the point after the area
    // and p have let it go.
    std::vector<std::string> reports =
        Reported("area = qe.CArea()\n"
                 "local p = qe.CAreaPoint(V(0, 0)); area.InsertPoint(p, nil)\n"
                 "area.InsertPoint(qe.CAreaPoint(V(100, 0)), p)\n"
                 "far = area.GetNearestPoint(V(50, 50))\n"
                 "assert(__get_typeex(far) == 'qe.BoolAreaPointPair owned')\n"
                 "assert(far.first == false and far.second == nil)\n"
                 "far.second = V(1, 1)\n"
                 "near = area.GetNearestPoint(V(1, 1))\n"
                 "assert(near.first == false and near.second.GetPos().X == 0)\n"
                 "edge = area.GetNearestPoint(V(50, 2))\n"
                 "assert(edge.first == true)\n"
                 "near.second = V(5, 6)\n"
                 "assert(p.GetPos().X == 5 and p.GetPos().Y == 6)\n"
                 "area.RemovePoint(p); p = nil; for i = 1, 4 do collectgarbage() end\n"
                 "assert(near.second.GetPos().Y == 6)");
    ASSERT_EQ(1u, reports.size());
    EXPECT_NE(std::string::npos, reports[0].find("the pair names no point to move")) << reports[0];
    // This pair is a plain one: both members can be set, and the number 1 is turned into true on
    // the way in.
    Expect("local pair = qe.BoolStringPair(); pair.first = 1; pair.second = 'text'\n"
           "assert(pair.first == true and T(pair.second) == 'text')");
}

TEST_F(BindQuestTest, EffectsRunUntilTheyAreDone)
{
    // The list takes a plain effect as well as a holder of a derived one. After the first Update()
    // the picture must show the value the running effect gives it. Clear() ends that, so the
    // second effect starts on a list without the first, and 0.5 can be set by hand before it.
    Expect("local list = qe.CEffectsList()\n"
           "local image = qe.CImageObject()\n"
           "list.AddEffect(qe.CBaseEffect())\n"
           "list.AddEffect(qe.CAlphaEffectPtrT(qe.CAlphaEffect(image, true, true, 1000, nil)))\n"
           "list.Update()\n"
           "assert(image.GetTransparency() == 1)\n"
           "list.Clear(); list.Update()\n"
           "local quick = qe.CAlphaEffect(image, false, false, 0.05, nil)\n"
           "image.SetTransparency(0.5)\n"
           "list.AddEffect(quick); list.Update()\n"
           "assert(image.GetTransparency() == 0.5)");
}

TEST_F(BindQuestTest, DrawingWithoutARendererIsRefused)
{
    // Two calls in one chunk, for a scene and for a picture: the first refusal must not keep the
    // second call from running.
    std::vector<std::string> reports = Reported("qe.CScene().DrawGame(nil); qe.CImageObject().Draw(nil)");
    ASSERT_EQ(2u, reports.size());
    EXPECT_EQ("DrawGame: C++ exception: a drawing method needs a renderer, not nil\n", reports[0]);
    EXPECT_EQ("Draw: C++ exception: a drawing method needs a renderer, not nil\n", reports[1]);
    // Drawing changes nothing: a read-only scene or object draws too.
    reports = Reported("local scene = __const(qe.CScene())\n"
                       "scene.Draw(nil); scene.DrawGame(nil); scene.DrawInEditor(nil)\n"
                       "local image = __const(qe.CImageObject())\n"
                       "image.DrawGame(nil); image.DoDrawForEditor(nil)\n"
                       "qe.CScene().DrawGame(1)");
    // Three calls on the scene and two on the picture fail for want of a renderer, which means
    // that each was found on a const object. The sixth passes a number and fails earlier, when no
    // method matches.
    ASSERT_EQ(6u, reports.size());
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NE(std::string::npos, reports[i].find(": C++ exception: a drawing method needs a renderer"))
            << reports[i];
    // The "const" at the end of the candidate is the point: it is what lets read-only scenes reach
    // the method.
    EXPECT_NE(std::string::npos, reports[5].find("candidates are:\nDrawGame(bw.graphics.CRenderer*) const\n"))
        << reports[5];
}

TEST_F(BindQuestTest, TheThreadManagerStepsAStateAndForgetsItWhenItCloses)
{
    // The same object that the script gets from qe.g_LuaThreadManager.Instance(), so the steps
    // below can be driven from C++.
    qe::CLuaThreadManager& manager = *qe::CLuaThreadManager::Instance();
    // The second state is made by the script and held by the global threads alone; the manager
    // does not keep it alive. It has no qe table and needs none, as the manager calls nothing
    // there but ManageThreads.
    Expect("local manager = qe.g_LuaThreadManager.Instance()\n"
           "manager.SetTimer(nil)\n"
           "assert(manager.GetElapsedTime() == 0)\n"
           "threads = bw.lua.CLua('qe_threads', false)\n"
           "assert(threads.Run('steps = 0; function ManageThreads() steps = steps + 1 end'))\n"
           "manager.SetLua(threads)");
    // Ends the test on failure, because the lines below go through this pointer.
    ASSERT_NE(nullptr, manager.GetLua());
    manager.ManageThreads();
    manager.ManageThreads();
    lua_State* L = manager.GetLua()->GetState();
    lua_getglobal(L, "steps");
    EXPECT_EQ(2, lua_tonumber(L, -1));
    // Takes the value off again, so that the state's stack is as it was before the reading.
    lua_pop(L, 1);
    // The script lets its state go: the manager forgets it and steps nothing.
    Expect("threads = nil; for i = 1, 4 do collectgarbage() end");
    // The collector has destroyed the state, and the manager must have noticed without being told.
    // The call after this one then has no state to step and must simply return.
    EXPECT_EQ(nullptr, manager.GetLua());
    manager.ManageThreads();
    // The manager outlives this test, so it is emptied for those that follow.
    Expect("qe.g_LuaThreadManager.Instance().Clear()");
}

TEST_F(BindQuestTest, TheSampleLevelRunsItsScriptsInTheLevelState)
{
    const std::string sample = bwtest::ReadFile(bwtest::SourceDir() + "/sample/properties/quest.xml");
    // The sample was read before this directory takes over, and is then written under a relative
    // path inside it. The script's Load() is given no path, so the file has to lie where the
    // loader looks for it.
    bwtest::WorkingDir dir;
    std::filesystem::create_directories("properties");
    bwtest::WriteFile("properties/quest.xml", sample);
    {
        // A block of its own, so that the level state is closed while the directory is still there
        // and before the fixture is torn down.
        CLua level("qe_level", false);
        Bind(level);
        bw::diag::message::CMessageBoxRecorder boxes;
        // The game functions that the sample's scripts call are replaced by ones that note their
        // name and argument. The quest table and cursor_lua_widget must exist before the scripts
        // run. The casts show both sides: the chest is a group, and the same cast on the donut
        // gives nil and no report.
        EXPECT_TRUE(
            level.Run("calls = {}\n"
                      "local function note(text) calls[#calls + 1] = text end\n"
                      "quest = {}\n"
                      "function quest.start_level(id) note('start ' .. id) end\n"
                      "function quest.show_scene(id) note('show ' .. id) end\n"
                      "function quest.enter_scene(scene) note('enter ' .. T(scene.GetId())) end\n"
                      "cursor_lua_widget = {SetGameCursor = function(id) note('cursor ' .. T(id)) end,\n"
                      "                     DropGameCursor = function() note('drop') end}\n"
                      "function IsClikThread() return false end\n"
                      "local data = qe.g_QuestData.Instance()\n"
                      "data.Load()\n"
                      "local lv = data.CreateLevel('sample_level')\n"
                      "assert(lv.EnumScenes() == 2)\n"
                      "lv.RunLevelScript(); lv.RunStartLevelScript()\n"
                      "local hall = lv.GetSceneById('hall')\n"
                      "hall.RunSceneScript()\n"
                      "local donut = hall.FindObjectById('donut', false, false)\n"
                      "lv.UpdateFocusedObject(donut)\n"
                      "assert(lv.GetFocusedObject() ~= nil and T(lv.GetFocusedObject().GetId()) == 'donut')\n"
                      "assert(T(qe.g_Cursor.Instance().GetHintText()) == 'A donut')\n"
                      "lv.UpdateFocusedObject(nil)\n"
                      "local chest = hall.FindObjectById('chest', false, false)\n"
                      "assert(chest.GetType() == qe.CBaseSceneObject.GroupType)\n"
                      "assert(__cast(chest, 'qe.CSceneGroup').IsCurrent('closed'))\n"
                      "assert(__cast(donut, 'qe.CSceneGroup') == nil)\n"
                      "assert(hall.FindObjectById('to_garden', false, false).IsContains(V(970, 400)))\n"
                      "result = table.concat(calls, ', ')"))
            << Reports(boxes);
        lua_State* L = level.GetState();
        lua_getglobal(L, "result");
        // The order proves the flow: the level's scripts come first, then the scene's, then the
        // cursor for the focused donut, and the drop when the focus is taken away. The cursor
        // function gets the full id with the scene in front, hall/donut.
        EXPECT_STREQ("start sample_level, show hall, enter hall, cursor hall/donut, drop",
                     lua_tostring(L, -1));
        lua_pop(L, 1);
    }
}

namespace
{
// Owns nothing: it names a local of the clip test, which sets it before the script runs and clears
// it at its end.
qe::CClipObject* g_EffectClip = nullptr;
// Gives scripts the clip by reference, so what the effect functions change can be read in C++
// afterwards. The pointer must be set, as there is no check.
bw::misc::anim::CClip& EffectClip()
{
    return g_EffectClip->GetClip();
}
} // namespace

TEST_F(BindQuestTest, ClipFunctionsOnTheSampleClips)
{
    using namespace raderero;
    namespace anim = bw::misc::anim;
    const std::string clips = bwtest::ReadFile(bwtest::SourceDir() + "/sample/properties/clips.xml");
    bwtest::WorkingDir dir;
    std::filesystem::create_directories("properties");
    bwtest::WriteFile("properties/clips.xml", clips);
    // Has to succeed before any clip id is set, since SetClipId() looks for its clip among those
    // loaded.
    ASSERT_TRUE(anim::CClipsLoader::GetInstance()->Load());
    qe::CClipObject effect;
    effect.SetClipId(qe::ObjectId("gem_spin"));
    g_EffectClip = &effect;
    {
        // The clip classes of the animation bindings, or stand-ins of them.
        Registration scope(lua);
        NamespaceDeclaration& ns = NamespaceDeclaration::Create("bw.misc.anim");
        if (!IsClassDeclared(lua, KeyOf<anim::CClip>()))
            ns.AddClass(Class<anim::CClip>("CClip"));
        if (!IsClassDeclared(lua, KeyOf<anim::CClipObject>()))
            ns.AddClass(Class<anim::CClipObject>("CClipObject"));
        ns.AddFunction(Function("EffectClip", &EffectClip));
        lua.Declare(ns);
    }
    // Searching by id stays within one clip: 'gem' is missing in the outer clip and found once its
    // nested clip is asked. The replacing functions answer false when the id is missing or names
    // the wrong kind of object. The last call is given a group without a visible state and must
    // leave alone what the call before it has fitted.
    Expect("local object = qe.CClipObject(); object.SetClipId('loading')\n"
           "local clip = object.GetClip()\n"
           "assert(qe.Clip_GetObjectById(clip, 'ball') ~= nil)\n"
           "assert(qe.Clip_GetObjectById(clip, 'gem') == nil) -- inside a nested clip\n"
           "local nested = qe.misc.FindChildClipById(clip, 'spinner_left')\n"
           "assert(nested ~= nil and qe.misc.FindChildClipById(clip, 'ball') == nil)\n"
           "assert(qe.Clip_GetObjectById(nested, 'gem') ~= nil)\n"
           "assert(qe.GetClipTime(nested) == -1) -- it only loops\n"
           "assert(qe.misc.ReplaceImageInClip(clip, 'ball', 'donut'))\n"
           "assert(not qe.misc.ReplaceImageInClip(clip, 'label', 'donut')) -- a text, not an image\n"
           "assert(qe.misc.ReplaceTextInClip(clip, 'label', 'Ready'))\n"
           "assert(not qe.misc.ReplaceTextInClip(clip, 'nothing', 'Ready'))\n"
           "local image = qe.CImageObject(); image.SetPos(V(100, 100)); image.SetSize(V(20, 40))\n"
           "qe.misc.InitObjectEffectS14(bw.misc.anim.EffectClip(), image, V(5, 0))\n"
           "local empty = qe.CSceneGroup()\n"
           "qe.misc.InitLeaveAreaEffectS15(bw.misc.anim.EffectClip(), empty) -- no visible state: no change");
    const anim::CClip& fitted = effect.GetClip();
    // The picture's position (100, 100) plus the offset (5, 0) that the script passed.
    EXPECT_EQ(bw::misc::Vector<float>(105, 100), fitted.GetPos());
    ASSERT_EQ(1u, fitted.GetObjects().size());
    anim::CClipObject& part = *fitted.GetObjects()[0];
    // The picture is 20 x 40, so its corners lie 10 and 20 away from the middle on each side. The
    // clip's position carries the place, and the polygon just the size.
    const bw::misc::Poly4 expected(bw::misc::Vector<float>(-10, -20), bw::misc::Vector<float>(10, -20),
                                   bw::misc::Vector<float>(10, 20), bw::misc::Vector<float>(-10, 20));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(expected.Points[i], part.GetState().Poly.Points[i]) << i;
        // The key point at time 0 must be fitted as well as the live state; otherwise the two
        // would disagree as soon as the clip takes its shape from the key point.
        EXPECT_EQ(expected.Points[i], part.GetKeyPointByTime(0)->Poly.Points[i]) << i;
    }
    // The clip object is a local and ends with this test, so the pointer must not keep its
    // address.
    g_EffectClip = nullptr;
}

TEST_F(BindQuestTest, CallsWithNothingToWorkOnGoOn)
{
    bwtest::LogCapture log;
    bw::diag::message::CMessageBoxRecorder boxes;
    // One long chunk of calls with nil, unknown ids or empty containers. Its value lies in
    // reaching the last line: done is set just when no call on the way has ended the chunk.
    EXPECT_TRUE(lua.Run(
        "local img = qe.CImageObject(); img.Load(nil, false); img.Load(nil, true)\n"
        "local lv = qe.CLevel(); lv.Load(nil, false)\n"
        "local g = qe.CSceneGroup(); g.Load(nil, false); g.SetCurrent('x', true, 100, nil); "
        "g.SetCurrentByNumber(-5)\n"
        "g.GetStateById('none'); g.GetFirstVisibleState()\n"
        "local a = qe.CArea(); a.GetNearestPoint(V(0,0)); local out = V(0,0); "
        "a.GetNearestPointOnBorder(V(1,1), out)\n"
        "a.GetNearestIntersect(V(0,0), V(1,1), V(2,2), out); a.RemovePoint(nil); a.IsContains(V(0,0))\n"
        "local s = qe.CScene(); s.RemoveObject(img); s.RemoveArea(img); s.FindObjectById('', true, true); "
        "s.IsContentObject('x')\n"
        "s.RunSceneScript(); s.SetScript('x'); s.RunSceneScript(); s.Clone(); s.UpdateTotalChildList(); "
        "s.Update()\n"
        "lv.RemoveObject('nothing'); lv.FindObjectById('s', 'o', true, true); lv.UpdateHint(nil); "
        "lv.RunLevelScript()\n"
        "lv.SetLuaScript('x', 1); lv.RunStartLevelScript(); lv.Clone(); lv.UpdateLinks(); "
        "lv.ClearObjectsList()\n"
        "local q = qe.CQuest(); q.RemoveLevel(lv); q.GetLevelById('x')\n"
        "local c = qe.CCursor(); c.SetCursorObject(g); c.SetCursorObject(nil); c.ClearCursor(true); "
        "c.SetHintText('x', false)\n"
        "c.SetPreObject('nope'); c.SetHintFont('nope')\n"
        "local clip = qe.CClipObject(); clip.SetClipId('nope'); clip.Play(); clip.Update(); "
        "clip.DisableSounds(true); clip.GetClipTime()\n"
        "img.SetTextureId('nope'); img.SetTexture(nil); img.GetTotalTime(); img.PlayFromStart(); "
        "img.Update()\n"
        "qe.g_LuaThreadManager.Instance().Error('boom')\n"
        "qe.g_QuestData.Instance().CreateLevel(nil)\n"
        "qe.ChangeCursorPos(5, 5)\n"
        "qe.g_EffectsList.Instance().AddEffect(nil); qe.g_EffectsList.Instance().Update()\n"
        "local e = qe.CAlphaEffect(nil, true, false, 100, nil); local el = qe.CEffectsList(); "
        "el.AddEffect(e); el.Update()\n"
        "img.Clone(); g.Clone(); a.Clone()\n"
        "qe.StringFormat(nil, nil); qe.PrepareProfileName(nil)\n"
        "local it = g.GetChilds(); it.Get(); it.Next(); it.IsEnd()\n"
        "done = 1"));
    // Three of the calls report to the user, and the rest must stay silent. The count is asserted
    // first, as the lines below use the boxes by index.
    ASSERT_EQ(3u, boxes.Boxes().size()) << Reports(boxes);
    EXPECT_EQ("Error", boxes.Boxes()[0].caption);
    // From the search for object 'o' in scene 's' on a level without scenes. The box has the
    // engine's own caption, "Error", and not the one for script errors.
    EXPECT_EQ("Scene \"s\" not found on level", boxes.Boxes()[0].text);
    EXPECT_EQ("boom", boxes.Boxes()[1].text);
    // The walk over the empty group is at its end from the start, so its Get() is refused, while
    // Next() and IsEnd() behind it pass without a box.
    EXPECT_EQ("Get: C++ exception: the iterator is at the end\n", boxes.Boxes()[2].text);
    EXPECT_NE(std::string::npos, log.Text().find("CEffectsList::AddEffect: an empty holder is not added"))
        << log.Text();
    Expect("assert(done == 1)");
}

// The copy constructors take the object by value.
TEST_F(BindQuestTest, CopyConstructorsNameTheirClassPlainly)
{
    // A number fits no constructor, which is the way to make the report list them all.
    const std::vector<std::string> level = Reported("qe.CLevel(1)");
    ASSERT_EQ(1u, level.size());
    // Checked as the beginning of the report. The copy constructor must be listed with the bare
    // class name, without "const" or "&".
    EXPECT_EQ(0u, level[0].find("Can't match constructor to create qe.CLevel, candidates are:\n"
                                "CLevel()\nCLevel(qe.CLevel)\n"))
        << level[0];
    const std::vector<std::string> quest = Reported("qe.CQuest(1)");
    ASSERT_EQ(1u, quest.size());
    EXPECT_EQ(0u, quest[0].find("Can't match constructor to create qe.CQuest, candidates are:\n"
                                "CQuest()\nCQuest(qe.CQuest)\n"))
        << quest[0];
}

// Walks over a group go down its children: a group never holds itself.
TEST_F(BindQuestTest, NoGroupHoldsItself)
{
    // The first call is the direct case. In the second, outer already holds inner, so the loop
    // would close one level down; comparing the two arguments alone would not find it.
    for (const char* call : {"outer.InsertChild(outer, nil)", "inner.InsertChild(outer, nil)"})
    {
        // Both groups are built anew in each round, so the second case does not depend on the
        // first. The assert at the end shows that a refused insertion leaves both groups as they
        // were, with one child and none.
        const std::vector<std::string> reports = Reported(
            std::string(
                "outer = qe.CSceneGroup(); inner = qe.CSceneGroup(); outer.InsertChild(inner, nil)\n") +
            call + "\nassert(outer.EnumChilds() == 1 and inner.EnumChilds() == 0)");
        ASSERT_EQ(1u, reports.size()) << call;
        EXPECT_EQ("InsertChild: C++ exception: a group can't hold itself or a group that holds it\n",
                  reports[0]);
    }
}
