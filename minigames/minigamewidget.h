// The mini-game widget: a GUI widget whose input, per-frame update,
// preferred size and child actions are handled by global Lua functions of a
// named state, each found by the group prefix followed by its handler name.
#pragma once

#include "gui/widget.h"
#include "script/statelink.h"

#include <string>

namespace bminigames
{
class CMiniGameWidget : public bw::gui::CWidget
{
public:
    CMiniGameWidget();
    explicit CMiniGameWidget(const std::wstring& id);
    CMiniGameWidget(const CMiniGameWidget&) = delete;
    CMiniGameWidget& operator=(const CMiniGameWidget&) = delete;

    bw::misc::Vector<float> GetPreferredSize() const override;
    void OnChildAction(const char* action, CWidget* sender) override;
    bool OnChar(int character, int modifiers, int keyData, bool broadcast) override;
    bool OnKeyDown(int key, int modifiers, int keyData, bool broadcast) override;
    bool OnKeyUp(int key, int modifiers, int keyData, bool broadcast) override;
    bool OnMouseMove(const bw::misc::Vector<int>& point, int modifiers, bool broadcast) override;
    bool OnMouseDown(const bw::misc::Vector<int>& point, MouseButtons button, int modifiers,
                     bool broadcast) override;
    bool OnMouseUp(const bw::misc::Vector<int>& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
    bool OnDoubleClick(const bw::misc::Vector<int>& point, int modifiers, bool broadcast) override;
    bool OnMouseWheel(const bw::misc::Vector<int>& point, int steps, int modifiers, bool broadcast) override;
    void Load(const bw::core::CSettingsGroup& element, const bw::core::CSettingsGroup& templates) override;
    void DoUpdate() override;
    virtual void SetGameResult(float result);

    // Stores the on-load function's name, binds the state named lua (looked
    // up only when it is not the bound one) and runs the function once bound.
    void SetOnLoadScriptName(const std::string& script, const std::string& lua);
    // Tells the parent "end_game" with this widget as the sender.
    void OnEndGame();
    // The group prefix without its last character (a table name and a dot
    // give the table's name); a prefix shorter than two characters whole.
    std::string GetLuaTableName() const;
    float GetGameResult() const { return m_GameResult; }
    // The bound state, null while unbound.
    bw::lua::CLua* GetLua() const { return m_Lua.Get(); }

    // The handler names: the function called is the group prefix followed by
    // the name; an empty name calls nothing.
    void SetOnCharScriptName(const std::string& name) { m_OnChar = name; }
    void SetOnKeyDownScriptName(const std::string& name) { m_OnKeyDown = name; }
    void SetOnKeyUpScriptName(const std::string& name) { m_OnKeyUp = name; }
    void SetOnMouseMoveScriptName(const std::string& name) { m_OnMouseMove = name; }
    void SetOnMouseDownScriptName(const std::string& name) { m_OnMouseDown = name; }
    void SetOnMouseUpScriptName(const std::string& name) { m_OnMouseUp = name; }
    void SetOnDoubleClickScriptName(const std::string& name) { m_OnDoubleClick = name; }
    void SetOnMouseWheelScriptName(const std::string& name) { m_OnMouseWheel = name; }
    void SetOnUpdateScriptName(const std::string& name) { m_OnUpdate = name; }
    void SetGroupScriptName(const std::string& name) { m_Group = name; }
    void SetOnPreferredSizeScriptName(const std::string& name) { m_OnPreferredSize = name; }
    void SetOnChildActionScriptName(const std::string& name) { m_OnChildAction = name; }
    const std::string& GetOnCharScriptName() const { return m_OnChar; }
    const std::string& GetOnKeyDownScriptName() const { return m_OnKeyDown; }
    const std::string& GetOnKeyUpScriptName() const { return m_OnKeyUp; }
    const std::string& GetOnMouseMoveScriptName() const { return m_OnMouseMove; }
    const std::string& GetOnMouseDownScriptName() const { return m_OnMouseDown; }
    const std::string& GetOnMouseUpScriptName() const { return m_OnMouseUp; }
    const std::string& GetOnDoubleClickScriptName() const { return m_OnDoubleClick; }
    const std::string& GetOnMouseWheelScriptName() const { return m_OnMouseWheel; }
    const std::string& GetOnUpdateScriptName() const { return m_OnUpdate; }
    const std::string& GetGroupScriptName() const { return m_Group; }
    const std::string& GetOnPreferredSizeScriptName() const { return m_OnPreferredSize; }
    const std::string& GetOnChildActionScriptName() const { return m_OnChildAction; }
    const std::string& GetOnLoadScriptName() const { return m_OnLoad; }

private:
    // Calls prefix + handler with the widget and the arguments; R{} when no
    // handler is called or the call fails.
    template <class R, class Self, class... A>
    R CallHandler(const std::string& handler, Self self, const A&... args) const;

    std::string m_OnChar;
    std::string m_OnKeyDown;
    std::string m_OnKeyUp;
    std::string m_OnMouseMove;
    std::string m_OnMouseDown;
    std::string m_OnMouseUp;
    std::string m_OnDoubleClick;
    std::string m_OnMouseWheel;
    std::string m_OnUpdate;
    std::string m_Group;
    std::string m_OnPreferredSize;
    std::string m_OnChildAction;
    float m_GameResult;
    std::string m_OnLoad;
    // A state that goes away leaves its widgets unbound rather than dangling.
    bw::lua::CStateLink m_Lua;
};
} // namespace bminigames
