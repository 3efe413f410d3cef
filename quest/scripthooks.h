// Object scripts as Lua functions: the text of one of an object's four
// scripts is wrapped into "__object_script(self)" in the state "qe_level"
// and handed to the quest scripts' "CreateScript" in the thread manager's
// state; the hover hooks run the enter and leave scripts.
#pragma once

#include <string>

namespace bw
{
namespace lua
{
class CLua;
}
} // namespace bw

namespace qe
{
class CBaseSceneObject;

// clickExtras wraps the text in pre_click_event()/post_click_event() and
// tells "quest.SetScriptObject"; wrongItemCall adds wrone_item_click() and
// runs "empty_script_function" for an object without script.
void RunObjectScript(int scriptIndex, CBaseSceneObject* object, bool clickExtras, bool wrongItemCall);
void RunMouseEnterScript(CBaseSceneObject* object);
void RunMouseLeaveScript(CBaseSceneObject* object);

// The state "qe_level" of levels, scenes and object scripts; null (logged
// once until it exists) when there is none.
bw::lua::CLua* GetLevelLua();
// Defines "function <name>(<parameters>)\n<text>\nend" in the state; false
// when the chunk does not compile or run (reported by the state).
bool DefineScriptFunction(bw::lua::CLua& lua, const char* name, const char* parameters,
                          const std::string& text);
} // namespace qe
