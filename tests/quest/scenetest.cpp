/*
 * Builds the small level that the widget tests click on and the Lua side that writes down what the
 * engine calls. Stub functions record each call as text, and a short script wraps some of them so
 * that they also answer or act. A test builds the scene, creates the recording state, sends input
 * and then compares the recorded text. The thread manager is shared by the whole process, so the
 * recording state hooks itself in when created and clears the manager when destroyed.
 */
#include "tests/quest/scenetest.h"

#include "quest/scenewidget.h"
#include "quest/threadmanager.h"
#include "script/declare.h"

#include <sstream>

namespace scenetest
{
namespace
{
using namespace qe;

// With the fixed 16 x 16 size a picture reaches 8 to each side of its centre.
SceneObjectPtrT Picture(const char* id, FloatVector pos)
{
    return questtest::MakeImage(id, "red", pos, FloatVector(16, 16));
}

std::string DescribeObject(const CBaseSceneObject& object)
{
    return object.GetId().c_str();
}

// Each widget gets the same text, so a record tells that a widget was passed but not which one.
std::string DescribeWidget(const CSceneWidget&)
{
    return "widget";
}

std::string DescribePoint(const FloatVector& point)
{
    std::ostringstream text;
    text << "(" << point.X << "," << point.Y << ")";
    return text.str();
}

// Only what the recorded calls need to tell their arguments apart.
void DeclareScriptClasses(bw::lua::CLua& lua)
{
    raderero::Registration scope(lua);
    raderero::NamespaceDeclaration& misc = raderero::NamespaceDeclaration::Create("bw.misc");
    misc.AddClass(raderero::Class<FloatVector>("FloatVector").Method("Describe", &DescribePoint));
    lua.Declare(misc);
    raderero::NamespaceDeclaration& quest = raderero::NamespaceDeclaration::Create("qe");
    quest.AddClass(raderero::Class<CBaseSceneObject>("CBaseSceneObject").Method("Describe", &DescribeObject));
    quest.AddClass(raderero::Class<CSceneWidget>("CSceneWidget").Method("Describe", &DescribeWidget));
    lua.Declare(quest);
}

// Names separated by blanks, a dot meaning a function inside a table. The four functions that also
// need behaviour are stubbed in the script below instead.
const char kRecorded[] = "quest.SetClickPos quest.right_click wrong_click clear_cursor "
                         "cursor_lua_widget.AllowChangeCursor quest.SetScriptObject quest._OnCloseScene "
                         "quest.OnCloseScene quest.OnLevelChanged cursor_lua_widget.SetGameCursor "
                         "cursor_lua_widget.DropGameCursor pre_click_event post_click_event wrone_item_click "
                         "take enter leave use quest.on_box_take";

// Each wrapper calls its stub first, so the record comes before the effect. CreateScript runs the
// named function at once, which puts the script's own calls right after its record. take sets the
// modify flag, so a click that reaches it counts as handled; enter, leave and use do not.
const char kBehaviour[] = "function __describe(v)\n"
                          "  if type(v) == 'userdata' then return v.Describe() end\n"
                          "  return tostring(v)\n"
                          "end\n"
                          "clicking = false\n"
                          "modified = false\n"
                          "local isClick = __stub('IsClikThread')\n"
                          "function IsClikThread() isClick(); return clicking end\n"
                          "local setFlag = __stub('quest.SetModifyFlag')\n"
                          "function quest.SetModifyFlag(v) setFlag(v); modified = v end\n"
                          "local getFlag = __stub('quest.GetModifyFlag')\n"
                          "function quest.GetModifyFlag() getFlag(); return modified end\n"
                          "local create = __stub('CreateScript')\n"
                          "function CreateScript(name, object) create(name, object); _G[name](object) end\n"
                          "function empty_script_function() end\n"
                          "local took = take\n"
                          "function take(o) took(o); modified = true end\n";
} // namespace

void SceneScripts::Build()
{
    level = new CLevel();
    level->SetId(ObjectId("house"));
    hall = new CScene();
    hall->SetId(ObjectId("hall"));
    hall->SetSize(FloatVector(64, 64));
    cellar = new CScene();
    cellar->SetId(ObjectId("cellar"));
    cellar->SetSize(FloatVector(32, 32));

    SceneObjectPtrT front = Picture("front", FloatVector(20, 20));
    // The order is that of the script slots: click, enter, leave, inventory click. The loop index
    // below is the slot.
    const char* scripts[CBaseSceneObject::ScriptCount] = {"take(self)", "enter(self)", "leave(self)",
                                                          "use(self)"};
    for (int i = 0; i < CBaseSceneObject::ScriptCount; ++i)
        front->SetLuaScript(scripts[i], i);
    SceneObjectPtrT back = Picture("back", FloatVector(24, 24));
    boost::intrusive_ptr<CSceneGroup> chest(new CSceneGroup());
    chest->SetId(ObjectId("chest"));
    chest->SetLuaScript("take(self)", CBaseSceneObject::ScriptMouseClick);
    SceneObjectPtrT closed = Picture("closed", FloatVector(44, 12));
    // Both states share one place, so hiding this one lets a hit at (44, 12) reach "open".
    closed->RaiseObjectFlag(CBaseSceneObject::ObjectFlagHidden);
    SceneObjectPtrT open = Picture("open", FloatVector(44, 12));
    for (const SceneObjectPtrT& state : {closed, open})
    {
        state->SetParentGroup(chest.get());
        // The second argument is the sibling to insert after, null for an empty list, so the
        // states keep the order closed, open.
        chest->InsertChild(state, chest->GetChilds().empty() ? nullptr : chest->GetChilds().back().get());
    }
    hall->InsertObject(front, nullptr);
    hall->InsertObject(back, front.get());
    hall->InsertObject(chest, back.get());

    boost::intrusive_ptr<CArea> door(new CArea());
    door->SetId(ObjectId("door"));
    const float corners[4][2] = {{40, 40}, {60, 40}, {60, 60}, {40, 60}};
    for (const auto& corner : corners)
        door->InsertPoint(new CAreaPoint(FloatVector(corner[0], corner[1])),
                          door->GetPoints().empty() ? nullptr : door->GetPoints().back().get());
    hall->InsertArea(door, nullptr);
    hall->UpdateTotalChildList();

    level->InsertScene(hall, nullptr);
    level->InsertScene(cellar, hall.get());
    level->UpdateLinks();
}

RecordingLevel::RecordingLevel()
{
    // The order matters: the stubs must exist before the behaviour script runs, because that
    // script saves the recorded take and adds functions to the quest table.
    DeclareScriptClasses(Lua());
    Record(kRecorded);
    Run(kBehaviour);
    qe::CLuaThreadManager::Instance()->SetLua(Lua());
}

RecordingLevel::~RecordingLevel()
{
    // Runs before the base class is destroyed, so the manager is cleared while the Lua state is
    // still there.
    qe::CLuaThreadManager::Instance()->Clear();
}

void RecordingLevel::Reset()
{
    // Empties the record alone; the globals clicking and modified keep their values.
    Run("__calls = {}");
}

unsigned RecordingLevel::Count(const std::string& call)
{
    std::istringstream calls(Calls());
    unsigned count = 0;
    std::string item;
    while (std::getline(calls, item, ';'))
    {
        // Calls are joined by "; ", so each one after the first starts with a blank. "a(); a()"
        // splits into "a()" and " a()", and counts as 2 once the blank is gone.
        if (!item.empty() && item[0] == ' ')
            item.erase(0, 1);
        count += item == call;
    }
    return count;
}
} // namespace scenetest
