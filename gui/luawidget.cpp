#include "gui/luawidget.h"

#include "core/settings.h"
#include "script/callluafunction.h"
#include "script/lua.h"

namespace bw
{
namespace gui
{
using misc::Vector;

CLuaWidget::CLuaWidget(const Identifier& id, unsigned layer, int broadcastMask)
    : CWidget(id, layer, broadcastMask)
{
}

void CLuaWidget::SetLua(const std::string& name)
{
    m_Lua.Reset(lua::CLua::GetLua(name));
    m_Handlers.Reset();
}

namespace
{
// The state's registry keeps the names reported.
const char g_ReportedKey = 0;

struct FirstReport
{
    const char* name;
    bool first;
};

int MarkReported(lua_State* L)
{
    FirstReport* report = static_cast<FirstReport*>(lua_touserdata(L, 1));
    lua_pushlightuserdata(L, const_cast<char*>(&g_ReportedKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1))
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushlightuserdata(L, const_cast<char*>(&g_ReportedKey));
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_getfield(L, -1, report->name);
    report->first = lua_isnil(L, -1);
    lua_pushboolean(L, 1);
    lua_setfield(L, -3, report->name);
    return 0;
}

// A table without "__CreateInstance" is reported once by its state, however
// many widgets use it.
void ReportMissingCreator(lua::CLua& lua, const std::string& creator)
{
    FirstReport report{creator.c_str(), false};
    if (lua.RunProtected(&MarkReported, &report) && report.first)
        lua.ReportError("CallLuaFunction: error - can't find function %s.", creator.c_str());
}
} // namespace

void CLuaWidget::SetOverloadTable(const std::string& table)
{
    m_Table = table;
    m_Handlers.Reset();
    if (!m_Lua.Get() || m_Table.empty())
        return;
    const std::string creator = m_Table + ".__CreateInstance";
    if (!m_Lua.Get()->IsLuaNameDefined(creator.c_str()))
    {
        ReportMissingCreator(*m_Lua.Get(), creator);
        return;
    }
    const std::string instance = m_Lua.Get()->CallLuaFunction<std::string>(creator.c_str());
    if (!instance.empty())
        m_Table = instance;
}

// The handler's result, false when the table does not define it.
template <class Self, class... A> bool CLuaWidget::Call(ScriptHandler handler, Self self, const A&... args)
{
    if (!m_Handlers.IsDefined(m_Lua.Get(), m_Table, handler))
        return false;
    boost::intrusive_ptr<CLuaWidget> hold(this);
    return m_Lua.Get()->CallLuaFunction<bool>(ScriptHandlerName(m_Table, handler).c_str(), self, args...);
}

void CLuaWidget::OnChildAction(const char* action, CWidget* sender)
{
    if (!Call(HandlerOnChildAction, this, static_cast<const char*>(action ? action : ""), sender))
        CWidget::OnChildAction(action, sender);
}

bool CLuaWidget::OnChar(int character, int modifiers, int keyData, bool broadcast)
{
    return Call(HandlerOnChar, this, int(uint16_t(character)), modifiers, keyData, broadcast) ||
           CWidget::OnChar(character, modifiers, keyData, broadcast);
}

bool CLuaWidget::OnKeyDown(int key, int modifiers, int keyData, bool broadcast)
{
    return Call(HandlerOnKeyDown, this, key, modifiers, keyData, broadcast) ||
           CWidget::OnKeyDown(key, modifiers, keyData, broadcast);
}

bool CLuaWidget::OnKeyUp(int key, int modifiers, int keyData, bool broadcast)
{
    return Call(HandlerOnKeyUp, this, key, modifiers, keyData, broadcast) ||
           CWidget::OnKeyUp(key, modifiers, keyData, broadcast);
}

bool CLuaWidget::OnMouseMove(const Vector<int>& point, int modifiers, bool broadcast)
{
    return Call(HandlerOnMouseMove, this, point, modifiers, broadcast) ||
           CWidget::OnMouseMove(point, modifiers, broadcast);
}

bool CLuaWidget::OnMouseDown(const Vector<int>& point, MouseButtons button, int modifiers, bool broadcast)
{
    return Call(HandlerOnMouseDown, this, point, int(button), modifiers, broadcast) ||
           CWidget::OnMouseDown(point, button, modifiers, broadcast);
}

bool CLuaWidget::OnMouseUp(const Vector<int>& point, MouseButtons button, int modifiers, bool broadcast)
{
    return Call(HandlerOnMouseUp, this, point, int(button), modifiers, broadcast) ||
           CWidget::OnMouseUp(point, button, modifiers, broadcast);
}

bool CLuaWidget::OnDoubleClick(const Vector<int>& point, int modifiers, bool broadcast)
{
    return Call(HandlerOnDoubleClick, this, point, modifiers, broadcast) ||
           CWidget::OnDoubleClick(point, modifiers, broadcast);
}

bool CLuaWidget::OnMouseWheel(const Vector<int>& point, int steps, int modifiers, bool broadcast)
{
    return Call(HandlerOnMouseWheel, this, point, steps, modifiers, broadcast) ||
           CWidget::OnMouseWheel(point, steps, modifiers, broadcast);
}

void CLuaWidget::DoDraw(graphics::CRenderer* renderer)
{
    if (!Call(HandlerDoDraw, static_cast<const CLuaWidget*>(this), renderer))
        CWidget::DoDraw(renderer);
}

void CLuaWidget::DoUpdate()
{
    if (!Call(HandlerDoUpdate, this))
        CWidget::DoUpdate();
}

void CLuaWidget::BaseDoDraw(graphics::CRenderer* renderer) const
{
    const_cast<CLuaWidget*>(this)->CWidget::DoDraw(renderer);
}

void CLuaWidget::BaseDoUpdate()
{
    CWidget::DoUpdate();
}

void CLuaWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    CWidget::Load(element, templates);
    SetLua(element.GetValue("lua"));
    SetOverloadTable(element.GetValue("lua_overload_table"));
    if (!m_Lua.Get() || m_Table.empty())
        return;
    const std::string load = m_Table + ".Load";
    if (m_Lua.Get()->IsLuaNameDefined(load.c_str()))
    {
        boost::intrusive_ptr<CLuaWidget> hold(this);
        m_Lua.Get()->CallLuaFunction<void>(load.c_str(), this, &element, &templates);
    }
}
} // namespace gui
} // namespace bw
