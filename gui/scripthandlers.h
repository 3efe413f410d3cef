// The handlers that a script table may define for a window or a Lua widget,
// and the cache of which ones it defines (looked up once until a reset).
#pragma once

#include "gui/handlerlist.h"

#include <string>

namespace bw
{
namespace lua
{
class CLua;
}

namespace gui
{
#define BW_GUI_SCRIPT_HANDLER(name, parameters) Handler##name,
enum ScriptHandler
{
    BW_GUI_INPUT_HANDLERS(BW_GUI_SCRIPT_HANDLER) // HandlerOnChar to HandlerOnMouseWheel
    HandlerOnChildAction,
    HandlerDoDraw,
    HandlerDoUpdate,
    HandlerCount
};
#undef BW_GUI_SCRIPT_HANDLER

// The table, a point and the handler's name; any length.
std::string ScriptHandlerName(const std::string& table, ScriptHandler handler);

class CScriptHandlerCache
{
public:
    CScriptHandlerCache() { Reset(); }
    void Reset();
    // Whether the state has a value under the handler's name in the table.
    bool IsDefined(lua::CLua* lua, const std::string& table, ScriptHandler handler);

private:
    signed char m_Marks[HandlerCount];
};
} // namespace gui
} // namespace bw
