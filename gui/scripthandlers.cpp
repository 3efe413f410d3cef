/*
 * Joins table and handler names, and asks the Lua state about each handler once until a reset.
 */
#include "gui/scripthandlers.h"

#include "script/lua.h"

#include <algorithm>
#include <iterator>

namespace bw
{
namespace gui
{
namespace
{
#define BW_GUI_HANDLER_NAME(name, parameters) #name,
// Indexed by ScriptHandler, so the order must match that enum.
const char* const HandlerNames[HandlerCount] = {
    BW_GUI_INPUT_HANDLERS(BW_GUI_HANDLER_NAME) // "OnChar" to "OnMouseWheel"
    "OnChildAction",
    "DoDraw", "DoUpdate"};
#undef BW_GUI_HANDLER_NAME
} // namespace

std::string ScriptHandlerName(const std::string& table, ScriptHandler handler)
{
    return table + "." + HandlerNames[handler];
}

void CScriptHandlerCache::Reset()
{
    std::fill(std::begin(m_Marks), std::end(m_Marks), 0);
}

bool CScriptHandlerCache::IsDefined(lua::CLua* lua, const std::string& table, ScriptHandler handler)
{
    if (!lua || table.empty())
        return false;
    // 0 means not looked up, 1 defined and -1 missing. Marks ignore the table and state, so
    // changing either needs Reset.
    signed char& mark = m_Marks[handler];
    if (mark == 0)
        mark = lua->IsLuaNameDefined(ScriptHandlerName(table, handler).c_str()) ? 1 : -1;
    return mark == 1;
}
} // namespace gui
} // namespace bw
