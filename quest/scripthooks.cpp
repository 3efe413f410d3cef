/*
 * Runs the text of an object's script by compiling it as a Lua function in the level state and
 * asking the thread manager's state to start it with the object as argument. RunObjectScript picks
 * the script and the object, DefineScriptFunction compiles, and the hover hooks take the same path
 * unless a click thread is running. The scripts share one global function name, so each definition
 * replaces the one before.
 */
#include "quest/scripthooks.h"

#include "core/log.h"
#include "quest/scenegroup.h"
#include "quest/threadmanager.h"
#include "script/callluafunction.h"
#include "script/lua.h"

namespace qe
{
namespace
{
const char* const kObjectScript = "__object_script";
const char* const kEmptyScript = "empty_script_function";

bool IsClickThreadRunning(bw::lua::CLua& lua)
{
    return lua.CallLuaFunction<bool>("IsClikThread");
}

void RunHoverScript(int index, CBaseSceneObject* object)
{
    bw::lua::CLua* lua = GetLevelLua();
    if (!lua || IsClickThreadRunning(*lua))
        return;
    RunObjectScript(index, object, false, false);
}
} // namespace

bw::lua::CLua* GetLevelLua()
{
    static bool reported = false;
    bw::lua::CLua* lua = bw::lua::CLua::GetLua("qe_level");
    if (!lua && !reported)
        bw::diag::CLog::GetInstance()->Write(
            "quest", bw::diag::LogWarning,
            "Lua state \"qe_level\" does not exist: quest scripts are not run");
    reported = lua == nullptr;
    return lua;
}

bool DefineScriptFunction(bw::lua::CLua& lua, const char* name, const char* parameters,
                          const std::string& text)
{
    static std::string chunk;
    chunk.assign("function ").append(name).append("(").append(parameters).append(")\n");
    // The line break before "end" keeps a text that finishes in a "--" comment from swallowing it.
    chunk.append(text).append("\nend");
    return lua.Run(chunk);
}

void RunObjectScript(int scriptIndex, CBaseSceneObject* object, bool clickExtras, bool wrongItemCall)
{
    bw::lua::CLua* threads = CLuaThreadManager::Instance()->GetLua();
    if (!threads || !object)
        return;
    CSceneGroup* group = object->GetParentGroup();
    if (group && group->ReadObjectFlag(CBaseSceneObject::ObjectFlagDisable))
        return;
    const std::string* text = &object->GetLuaScript(scriptIndex);
    // An object without this script borrows its group's, and the group then takes its place as the
    // argument; the object's own text wins when both have one.
    if (text->empty() && group)
    {
        text = &group->GetLuaScript(scriptIndex);
        object = group;
    }
    const char* function = kObjectScript;
    if (text->empty())
    {
        if (!wrongItemCall)
            return;
        function = kEmptyScript;
    }
    else
    {
        bw::lua::CLua* level = GetLevelLua();
        if (!level)
            return;
        std::string body;
        // With both flags the text "a()" becomes pre_click_event(), a(), wrone_item_click(),
        // post_click_event(), one to a line.
        if (clickExtras)
            body += "pre_click_event()\n";
        body += *text;
        if (wrongItemCall)
            body += "\nwrone_item_click()";
        if (clickExtras)
            body += "\npost_click_event()";
        // A chunk that does not compile leaves the previous object's
        // function defined: nothing is handed on.
        if (!DefineScriptFunction(*level, kObjectScript, "self", body))
            return;
    }
    // Told before the thread is created and after the swap above, so it may be the group.
    if (clickExtras)
        threads->CallLuaFunction<void>("quest.SetScriptObject", object);
    threads->CallLuaFunction<void>("CreateScript", function, object);
}

void RunMouseEnterScript(CBaseSceneObject* object)
{
    RunHoverScript(CBaseSceneObject::ScriptMouseEnter, object);
}

void RunMouseLeaveScript(CBaseSceneObject* object)
{
    RunHoverScript(CBaseSceneObject::ScriptMouseLeave, object);
}
} // namespace qe
