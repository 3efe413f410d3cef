// The inventory, the quest widgets and the shader pass as the quest scripts
// reach them through qe: each case is a Lua chunk in a state named
// "qe_level", whose asserts must hold, plus what was reported or logged.
#include "bindings/bindings.h"
#include "bindings/bindquest.h"

#include "core/messagebox.h"
#include "quest/cursor.h"
#include "quest/threadmanager.h"
#include "script/lua.h"
#include "tests/bindings/boundlua.h"
#include "tests/core/logcapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using bw::lua::CLua;

namespace
{
// Texts reach Lua as strings or as objects of their script class; T reads
// both. A scene "hall" holds the group "chest" (a hidden state "shut", then
// "__cur" and "__inv") and the object "donut".
const char kPrelude[] = "function T(v) if type(v) == 'userdata' then return v.c_str() end return v end\n"
                        "function V(x, y) return bw.misc.FloatVector(x, y) end\n"
                        "function Hall()\n"
                        "  local scene = qe.CScene(); scene.SetId('hall'); scene.SetSize(V(300, 200))\n"
                        "  local chest = qe.CSceneGroup(); chest.SetId('chest')\n"
                        "  local last = nil\n"
                        "  for _, id in ipairs({'shut', '__cur', '__inv'}) do\n"
                        "    local state = qe.CImageObject(); state.SetId(id)\n"
                        "    chest.InsertChild(state, last); last = state\n"
                        "  end\n"
                        "  chest.GetStateById('shut').RaiseObjectFlag(qe.CBaseSceneObject.ObjectFlagHidden)\n"
                        "  local donut = qe.CImageObject(); donut.SetId('donut')\n"
                        "  scene.InsertObject(chest, nil); scene.InsertObject(donut, chest)\n"
                        "  return scene, chest, donut\n"
                        "end\n";

// Gives each case a fresh Lua state with both APIs bound and the prelude loaded. Google Test
// builds a new fixture for each test, so globals set by one case are gone in the next, while
// within a case they carry from one chunk to the following one.
class QuestWidgetApiTest : public ::testing::Test
{
protected:
    // The API is installed before the state is bound to it, and the quest names are added after
    // that. The prelude comes last; its functions look up qe and bw when they are called.
    void SetUp() override
    {
        bw::bindings::InstallScriptApi();
        CLua::BindBW(m_Lua);
        bw::bindings::BindQE(m_Lua);
        // A fatal failure here keeps the test body from running, so no case goes on without T, V
        // and Hall.
        ASSERT_TRUE(m_Lua.Run(kPrelude));
    }
    void TearDown() override
    {
        // The thread manager is a singleton and outlives the fixture, and the click case hands it
        // m_Lua. It is cleared here while that state still exists, as members are destroyed after
        // TearDown has returned.
        qe::CLuaThreadManager::Instance()->Clear();
        CLua::SetScriptApi(CLua::ScriptApi());
    }

    // Runs the chunk to its end and gives what was reported on the way.
    std::vector<std::string> Reported(const std::string& code) { return bwtest::ReportedBy(m_Lua, code); }
    // Stricter than Reported: besides running to its end, the chunk may not raise a single report.
    // Use it for calls that must succeed, and Reported where a report is the expected outcome.
    void Expect(const std::string& code) { bwtest::ExpectQuiet(m_Lua, code); }

    // Declared as a member so that several chunks of one case share it. A local of one chunk is
    // invisible to the next, which is why values needed later are assigned to globals such as kept
    // and shown.
    CLua m_Lua{"qe_level", false};
};
} // namespace

TEST_F(QuestWidgetApiTest, TheInventoryKeepsItsEntriesInOrderWithTheStatesTheyShow)
{
    // The second argument of InsertObject is the object to follow, so the chest gets index 0 and
    // the donut index 1, and index 2 answers nil. Lookups take the path with the scene,
    // 'hall/donut', and a bare 'donut' finds nothing. After 'shut' is set, the first step to the
    // next state gives '__cur', the second '__inv', and the third changes nothing because the list
    // has ended.
    Expect("local scene, chest, donut = Hall()\n"
           "local box = qe.CObjectsBox()\n"
           "box.InsertObject(chest, nil); box.InsertObject(donut, chest)\n"
           "assert(box.EnumObjects() == 2 and box.GetObject(2) == nil)\n"
           // A group shows its "__inv" state, an object itself.
           "assert(T(box.GetObject(0).InventState.get().GetId()) == '__inv')\n"
           "assert(T(box.GetObject(1).InventState.get().GetId()) == 'donut')\n"
           "assert(box.FindObjectInBox('hall/donut') and not box.FindObjectInBox('donut'))\n"
           "local ids, walk = {}, box.GetObjects()\n"
           "while not walk.IsEnd() do ids[#ids + 1] = T(walk.Get().Item.get().GetId()); walk.Next() end\n"
           "assert(table.concat(ids, ' ') == 'chest donut')\n"
           // States change for groups only; the last state has no next one.
           "box.SetItemNextState('hall/donut')\n"
           "assert(T(box.GetObject(1).InventState.get().GetId()) == 'donut')\n"
           "box.SetItemStateById('hall/chest', 'shut')\n"
           "assert(T(box.GetObject(0).InventState.get().GetId()) == 'shut' and chest.IsCurrent('shut'))\n"
           "box.SetItemNextState('hall/chest'); box.SetItemNextState('hall/chest'); "
           "box.SetItemNextState('hall/chest')\n"
           "assert(T(box.GetObject(0).InventState.get().GetId()) == '__inv')\n"
           "box.RemoveObject('hall/chest')\n"
           "assert(box.EnumObjects() == 1 and not box.FindObjectInBox('hall/chest'))\n"
           "box.Clear(); assert(box.EnumObjects() == 0)\n"
           // A const inventory gives the const walk.
           "assert(__get_typeex(__const(box).GetObjects()) == 'qe.CObjectsBox.ConstObjectsListIteratorT "
           "owned')");
}

TEST_F(QuestWidgetApiTest, EntriesAreBuiltReadAndWrittenThroughTheirHolders)
{
    // kept is a global so that the second chunk can reach the same box. Assigning one nil to four
    // names clears them all, and the two collections then give released userdata time to be
    // finalised and freed. The box must still hold its one image object, which no script variable
    // refers to any more.
    Expect("local scene, chest, donut = Hall()\n"
           "local item = qe.BoxItem(donut, nil)\n"
           "assert(T(item.Item.get().GetId()) == 'donut' and item.InventState.get() == nil)\n"
           "item.InventState = chest.GetStateById('__cur')\n"
           "assert(T(item.InventState.get().GetId()) == '__cur')\n"
           // The box and what it holds outlive the script's own values.
           "kept = qe.CObjectsBoxPtrT(qe.CObjectsBox())\n"
           "kept.get().InsertObject(qe.CImageObject(), nil)\n"
           "scene, chest, donut, item = nil; collectgarbage(); collectgarbage()\n"
           "assert(kept.get().EnumObjects() == 1 and kept.get().GetObject(0).Item.get().GetType() == 1)");
    // The capture starts after the first chunk, so the line looked for below can only come from
    // the insertion of the empty holder.
    bwtest::LogCapture log;
    // An empty holder is turned away without a script report: Expect would fail on one. The count
    // stays at 1 and the refusal shows in the log alone.
    Expect("kept.get().InsertObject(qe.CBaseSceneObjectPtrT(nil), nil)\n"
           "assert(kept.get().EnumObjects() == 1)");
    EXPECT_TRUE(log.HasLine("quest", 2, "CObjectsBox::InsertObject: an empty holder is not added"));
}

// An object a script made and then assigns to an entry passes to the entry,
// and the entry stays the script's own.
TEST_F(QuestWidgetApiTest, AnEntryTakesOverTheObjectAssignedToIt)
{
    // The collections come right after the assignments: if the script's temporary values still
    // owned the two image objects, they would be destroyed here and the asserts behind them would
    // fail. Assigning nil empties the holder, and the last collection takes the entry itself,
    // whose type text has kept its 'owned'.
    Expect("item = qe.BoxItem(nil, nil)\n"
           "item.Item = qe.CImageObject(); item.Item.get().SetId('kept')\n"
           "item.InventState = qe.CImageObject()\n"
           "collectgarbage(); collectgarbage()\n"
           "assert(T(item.Item.get().GetId()) == 'kept' and item.InventState.get().GetType() == 1)\n"
           "assert(__get_typeex(item) == 'qe.BoxItem owned')\n"
           "item.Item = nil\n"
           "assert(item.Item.get() == nil)\n"
           "item = nil; collectgarbage(); collectgarbage()");
}

// Scene objects are counted; an entry of an inventory is checked against
// the inventory at every use.
TEST_F(QuestWidgetApiTest, HandlesOfEntriesAndObjectsOutliveTheirOwnersSafely)
{
    // The closing line break belongs to the text, because ExpectSafeAfterRelease compares the
    // whole report for equality.
    const char* const Gone =
        "MetaOperatorIndex: error - the object of Item no longer exists in its container.\n";
    // The rows run in order in one state and build on each other's globals, so they cannot be
    // reordered freely. The first makes chest, donut and box; the second puts the donut back
    // because the first removed it; the third finds the box empty after Clear, so its chest is
    // entry 0; the fourth uses the chest of the first. An empty last field means that the use must
    // work and report nothing.
    const bwtest::LifetimeCase cases[] = {
        {"scene, chest, donut = Hall(); box = qe.CObjectsBox(); box.InsertObject(donut, nil)\n"
         "entry = box.GetObject(0); other = box.GetObject(0)",
         "box.RemoveObject('hall/donut')", "x = entry.Item", Gone},
        {"box.InsertObject(donut, nil); entry = box.GetObject(0)", "box.Clear()", "x = entry.Item", Gone},
        // The inventory goes with the script's last handle of an entry only.
        {"box.InsertObject(chest, nil); entry = box.GetObject(0)", "box = nil",
         "assert(T(entry.Item.get().GetId()) == 'chest')", ""},
        // An object removed from its scene lives on in the script's hands.
        {"state = chest.GetStateById('shut')", "scene, chest = nil", "assert(T(state.GetId()) == 'shut')",
         ""},
    };
    // Getting, releasing and using are three separate runs, with two collections at the end of the
    // release. That is why the rows assign globals: a local would be gone before the use.
    bwtest::ExpectSafeAfterRelease(m_Lua, cases);
}

TEST_F(QuestWidgetApiTest, TheInventoryWidgetAnswersTheEntryUnderItsCells)
{
    // Two visible cells share a width of 200, so a click at x 150 lands in the second and selects
    // the donut, and one at x 20 lands in the first and selects the chest. The script drops its
    // box and collects before clicking, so the answers also show that the widget keeps the
    // inventory alive. Taking the inventory away clears the selection.
    Expect("local scene, chest, donut = Hall()\n"
           "local widget = qe.CObjectsBoxWidget()\n"
           "assert(widget.GetSelectedObject() == nil and widget.GetOverObject() == nil)\n"
           "local layout = bw.core.CSettingsGroup('inventory')\n"
           "layout.AddValue('width', '200'); layout.AddValue('height', '50')\n"
           "layout.AddValue('visible_cells_count', '2')\n"
           "widget.Load(layout, bw.core.CSettingsGroup('templates'))\n"
           "local box = qe.CObjectsBox(); box.InsertObject(chest, nil); box.InsertObject(donut, chest)\n"
           "widget.SetObjectsBox(box)\n"
           "box = nil; collectgarbage()\n"
           // The widget is a GUI widget: a window takes it and passes it input.
           "local window = bw.gui.CBaseWindow('level'); window.AddWidget(widget)\n"
           "assert(widget.OnMouseDown(bw.misc.IntVector(150, 10), bw.gui.CBaseWidget.LeftButton, 0, false))\n"
           "assert(T(widget.GetSelectedObject().GetId()) == 'donut')\n"
           "widget.OnMouseDown(bw.misc.IntVector(20, 10), bw.gui.CBaseWidget.LeftButton, 0, false)\n"
           "assert(T(widget.GetSelectedObject().GetId()) == 'chest')\n"
           "widget.SetObjectsBox(nil)\n"
           "assert(widget.GetSelectedObject() == nil)");
}

TEST_F(QuestWidgetApiTest, TheSceneWidgetShowsItsSceneAndRunsTheClickProtocol)
{
    // A widget without a scene answers an empty id and nil. With the scene set it reports the
    // scene's own size, 300 by 200 from Hall. The widget goes into the global shown because the
    // chunks below work on it after this chunk's locals are gone.
    Expect("local scene, chest, donut = Hall()\n"
           "local widget = qe.CSceneWidget()\n"
           "assert(T(widget.GetSceneId()) == '' and widget.GetScene() == nil and not widget.IsDead())\n"
           "widget.SetScene(scene)\n"
           "assert(T(widget.GetSceneId()) == 'hall' and T(widget.GetScene().GetId()) == 'hall')\n"
           "assert(widget.GetSize().X == 300 and widget.GetSize().Y == 200)\n"
           "assert(widget.GetCloseButton() == nil)\n"
           "widget.SetInitPos(V(4, 5)); assert(widget.GetInitPos().Y == 5)\n"
           "bw.gui.CBaseWindow('level').AddWidget(widget)\n"
           "shown = widget");
    // The object's click script runs as a script thread between the
    // protocol's calls, in the state of the thread manager.
    qe::CLuaThreadManager::Instance()->SetLua(m_Lua);
    // The quest table and the global functions stand in for the quest's own scripts and write each
    // step into calls, so the joined text shows the order. The modify flag is lowered, position
    // and object are handed over, then CreateScript runs the object's script at once through _G.
    // That script takes the donut and raises the flag, and 'right' and 'clear' follow with no
    // 'wrong'. Stubs with an empty body and GetModifyFlag leave no trace, so their calls are not
    // checked. The second argument of the assert prints the actual order on failure.
    Expect(
        "calls = {}\n"
        "local function note(text) calls[#calls + 1] = text end\n"
        "local modified = false\n"
        "quest = {SetModifyFlag = function(v) modified = v; note('modify ' .. tostring(v)) end,\n"
        "         GetModifyFlag = function() return modified end,\n"
        "         SetClickPos = function(p) note('at ' .. p.X .. ',' .. p.Y) end,\n"
        "         SetScriptObject = function(o) note('object ' .. T(o.GetId())) end,\n"
        "         right_click = function() note('right') end,\n"
        "         take = function(o) note('take ' .. T(o.GetId())); quest.SetModifyFlag(true) end}\n"
        "function IsClikThread() return false end\n"
        "function CreateScript(name, o) note('thread ' .. name); _G[name](o) end\n"
        "function pre_click_event() end\n"
        "function post_click_event() end\n"
        "function wrone_item_click() end\n"
        "function wrong_click() note('wrong') end\n"
        "function clear_cursor() note('clear') end\n"
        "local donut = shown.GetScene().FindObjectById('donut', false, false)\n"
        "donut.SetLuaScript('quest.take(self)', qe.CBaseSceneObject.ScriptMouseClick)\n"
        "shown.RunMouseCickScript(donut, V(10, 20))\n"
        "assert(table.concat(calls, ', ') == 'modify false, at 10,20, object donut, thread __object_script, '"
        " .. 'take donut, modify true, right, clear', table.concat(calls, ', '))\n"
        // While a script thread runs, a click does nothing.
        "calls = {}\n"
        "function IsClikThread() return true end\n"
        "shown.RunMouseCickScript(donut, V(10, 20))\n"
        "assert(#calls == 0)");
    // A C++ exception in a bound method becomes a report and the chunk goes on, which is how one
    // chunk can yield both texts. Reported itself fails the test if the chunk does not reach its
    // end.
    const std::vector<std::string> reports =
        Reported("shown.RunMouseCickScript(nil, V(1, 2)); shown.RunIventoryClickScript(nil); went_on = true");
    EXPECT_EQ(
        (std::vector<std::string>{"RunMouseCickScript: C++ exception: there is no object to click\n",
                                  "RunIventoryClickScript: C++ exception: there is no object to click\n"}),
        reports);
}

TEST_F(QuestWidgetApiTest, TheAlphaImageWidgetIsAWidgetForTheScripts)
{
    // The second constructor argument is the id the window finds the widget by, and the third is
    // the layer, 1 for the held one. The type text of the image lacks 'owned', unlike that of the
    // widget the script made. The holder sits in a global and must keep its widget through the
    // collection.
    Expect("local widget = qe.CAlphaImageWidget('donut', 'ring', 0, 0)\n"
           "assert(__get_typeex(widget) == 'qe.CAlphaImageWidget owned')\n"
           // It is the GUI's image widget for the scripts.
           "assert(__get_typeex(widget.GetImage()) == 'bw.graphics.CImage')\n"
           "local window = bw.gui.CBaseWindow('level'); window.AddWidget(widget)\n"
           "assert(window.GetWidget('ring', false) ~= nil)\n"
           "held = qe.CAlphaImageWidgetPtrT(qe.CAlphaImageWidget('donut', 'other', 1, 0))\n"
           "collectgarbage(); assert(held.get().GetLayer() == 1)");
}

TEST_F(QuestWidgetApiTest, TheShaderPassRefusesWhatItCannotDrawWith)
{
    // No renderer exists in this test, so Init and the three surface calls are refused with a
    // report each. Setting a value without a shader and loading a missing file are quiet: the
    // first does nothing visible, the second answers false.
    const std::vector<std::string> reports =
        Reported("local pass = qe.CShaderDraw()\n"
                 "assert(not pass.IsShadersEnabled())\n"
                 "pass.SetShaderValue('amount', 0.5)\n"
                 "assert(not pass.LoadShader('shaders/missing.hlsl'))\n"
                 "pass.Init()\n"
                 "pass.StartSurface(nil); pass.FlushSurface(nil); pass.SetTargetShaderSurface(nil, false)\n"
                 "assert(not pass.IsShadersEnabled())\n"
                 "went_on = true");
    // Comparing the whole list also proves that the remaining calls reported nothing and that the
    // four refusals came in the order of the calls.
    EXPECT_EQ(
        (std::vector<std::string>{"Init: C++ exception: there is no application renderer to draw through\n",
                                  "StartSurface: C++ exception: a drawing method needs a renderer, not nil\n",
                                  "FlushSurface: C++ exception: a drawing method needs a renderer, not nil\n",
                                  "SetTargetShaderSurface: C++ exception: a drawing method needs a renderer, "
                                  "not nil\n"}),
        reports);
}

TEST_F(QuestWidgetApiTest, MismatchesNameTheWidgetsParameters)
{
    // Each call passes arguments that fit no overload, and its report must list the signature as
    // the scripts would read it, with script class names in place of C++ ones.
    const struct
    {
        const char* call;
        // A part of the report, searched for and not compared. It may therefore stop early, as the
        // entry for RunMouseCickScript does after its first parameter.
        const char* candidate;
    } rows[] = {
        {"qe.CObjectsBox().InsertObject(1, nil)",
         "InsertObject(qe.CBaseSceneObjectPtrT, qe.CBaseSceneObject*)"},
        {"qe.CSceneWidget().RunMouseCickScript(1)", "RunMouseCickScript(qe.CBaseSceneObject*, "},
        {"qe.CObjectsBoxWidget().SetObjectsBox(1)", "SetObjectsBox(qe.CObjectsBox*)"},
        {"qe.BoxItem(1, 2)", "BoxItem(qe.CBaseSceneObject*, qe.CSceneObject*)"},
        {"qe.CObjectsBox().SetItemStateById(1, 2)",
         "SetItemStateById(const bw.StringA88&, const bw.StringA88&)"},
        {"qe.CObjectsBox().FindObjectInBox({})", "FindObjectInBox(const bw.StringA88&) const"},
    };
    for (const auto& row : rows)
    {
        const std::vector<std::string> reports = Reported(row.call);
        // Fatal on purpose, because the next line reads reports[0]. The streamed call tells which
        // row failed.
        ASSERT_EQ(1u, reports.size()) << row.call;
        EXPECT_NE(std::string::npos, reports[0].find(row.candidate)) << reports[0];
    }
}
