// A widget whose behaviour is written in Lua: each operation first calls the
// function of that name in the widget's overload table, and a true result
// replaces the built-in behaviour.
#pragma once

#include "gui/scripthandlers.h"
#include "gui/widget.h"
#include "script/statelink.h"

#include <string>

namespace bw
{
namespace gui
{
class CLuaWidget : public CWidget
{
public:
    explicit CLuaWidget(const Identifier& id = Identifier(), unsigned layer = 0, int broadcastMask = 0);

    void OnChildAction(const char* action, CWidget* sender) override;
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;
    BW_GUI_HANDLER_OVERRIDES;

    void SetLua(const std::string& name);
    lua::CLua* GetLua() const { return m_Lua.Get(); }
    // A table's "__CreateInstance" may name an instance table to use instead;
    // a table without one is reported (once by the state, for all widgets)
    // and used itself.
    void SetOverloadTable(const std::string& table);
    const char* GetOverloadTable() const { return m_Table.c_str(); }
    void BaseDoDraw(graphics::CRenderer* renderer) const;
    void BaseDoUpdate();

private:
    template <class Self, class... A> bool Call(ScriptHandler handler, Self self, const A&... args);
    // A state that closes leaves its widgets without state rather than dangling.
    lua::CStateLink m_Lua;
    std::string m_Table;
    CScriptHandlerCache m_Handlers;
};
} // namespace gui
} // namespace bw
