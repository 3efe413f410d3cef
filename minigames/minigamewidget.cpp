/*
 * Forwards a widget's events to global functions of a bound Lua state and falls back to the plain
 * widget behaviour. Load reads the group prefix, then binds the state and runs the on-load
 * function, which receives the widget and can set the handler names on it. From then on each event
 * goes through CallHandler, which joins prefix and name and does nothing while the state or the
 * name is missing. Input handlers pass on to CWidget unless the script returns true.
 */
#include "minigames/minigamewidget.h"

#include "core/fsutils.h"
#include "core/settings.h"
#include "core/textconvert.h"
#include "gui/widgetfactory.h"
#include "script/callluafunction.h"
#include "script/lua.h"

#include <algorithm>

namespace bminigames
{
using bw::misc::Vector;

namespace
{
// Ties the element name to the widget's creation function during static initialisation, before any
// GUI description is loaded.
const bw::gui::CWidgetRegistration kRegistration("minigame_widget", &bw::gui::CreateWidget<CMiniGameWidget>);

// A component that is not above 0 (negative, zero or not a number) gives 0.
float Positive(float value)
{
    return value > 0 ? value : 0.0f;
}
} // namespace

CMiniGameWidget::CMiniGameWidget() : CMiniGameWidget(std::wstring()) {}

// The handler names start empty, so no script is called until some are set.
CMiniGameWidget::CMiniGameWidget(const std::wstring& id)
    : CWidget(bw::Identifier(bw::misc::WideToAnsi(id).c_str()), 0, 0), m_GameResult(0)
{
}

template <class R, class Self, class... A>
R CMiniGameWidget::CallHandler(const std::string& handler, Self self, const A&... args) const
{
    // For the bool handlers R() is false, which sends the event on to CWidget; for void it is
    // simply an empty return.
    if (!m_Lua.Get() || handler.empty())
        return R();
    // Nothing is put between the parts, so the prefix must bring its own dot: "game." and "OnKey"
    // call "game.OnKey".
    const std::string name = m_Group + handler;
    return m_Lua.Get()->CallLuaFunction<R>(name.c_str(), self, args...);
}

bool CMiniGameWidget::OnChar(int character, int modifiers, int keyData, bool broadcast)
{
    // Keeps the low 16 bits as a one-character string, so 0x10041 becomes 0x0041, "A". The script
    // gets text here, while CWidget gets the untouched number.
    const wchar_t code[2] = {static_cast<wchar_t>(character & 0xFFFF), 0};
    const char* text = bw::core::WideToAnsiTemp(code);
    // The || stops at a true from the script, so CWidget sees only characters the script did not
    // take. The other input handlers work the same way.
    return CallHandler<bool>(m_OnChar, this, text, modifiers, keyData, broadcast) ||
           CWidget::OnChar(character, modifiers, keyData, broadcast);
}

bool CMiniGameWidget::OnKeyDown(int key, int modifiers, int keyData, bool broadcast)
{
    return CallHandler<bool>(m_OnKeyDown, this, key, modifiers, keyData, broadcast) ||
           CWidget::OnKeyDown(key, modifiers, keyData, broadcast);
}

bool CMiniGameWidget::OnKeyUp(int key, int modifiers, int keyData, bool broadcast)
{
    return CallHandler<bool>(m_OnKeyUp, this, key, modifiers, keyData, broadcast) ||
           CWidget::OnKeyUp(key, modifiers, keyData, broadcast);
}

bool CMiniGameWidget::OnMouseMove(const Vector<int>& point, int modifiers, bool broadcast)
{
    return CallHandler<bool>(m_OnMouseMove, this, point, modifiers, broadcast) ||
           CWidget::OnMouseMove(point, modifiers, broadcast);
}

bool CMiniGameWidget::OnMouseDown(const Vector<int>& point, MouseButtons button, int modifiers,
                                  bool broadcast)
{
    // The script gets the button as a plain number; CWidget still gets the enum value.
    return CallHandler<bool>(m_OnMouseDown, this, point, static_cast<int>(button), modifiers, broadcast) ||
           CWidget::OnMouseDown(point, button, modifiers, broadcast);
}

bool CMiniGameWidget::OnMouseUp(const Vector<int>& point, MouseButtons button, int modifiers, bool broadcast)
{
    return CallHandler<bool>(m_OnMouseUp, this, point, static_cast<int>(button), modifiers, broadcast) ||
           CWidget::OnMouseUp(point, button, modifiers, broadcast);
}

bool CMiniGameWidget::OnDoubleClick(const Vector<int>& point, int modifiers, bool broadcast)
{
    return CallHandler<bool>(m_OnDoubleClick, this, point, modifiers, broadcast) ||
           CWidget::OnDoubleClick(point, modifiers, broadcast);
}

bool CMiniGameWidget::OnMouseWheel(const Vector<int>& point, int steps, int modifiers, bool broadcast)
{
    return CallHandler<bool>(m_OnMouseWheel, this, point, steps, modifiers, broadcast) ||
           CWidget::OnMouseWheel(point, steps, modifiers, broadcast);
}

void CMiniGameWidget::DoUpdate()
{
    CallHandler<void>(m_OnUpdate, this);
}

Vector<float> CMiniGameWidget::GetPreferredSize() const
{
    Vector<float> size = CWidget::GetPreferredSize();
    // Tested here although CallHandler tests it too: its default result could not be told from a
    // script's answer, and an unhandled widget must keep the CWidget size.
    if (!m_Lua.Get() || m_OnPreferredSize.empty())
        return size;
    const Vector<float> wanted = CallHandler<Vector<float>>(m_OnPreferredSize, this);
    // Each component is limited on its own, so an answer of (-5, 40) gives (0, 40).
    return Vector<float>(Positive(wanted.X), Positive(wanted.Y));
}

void CMiniGameWidget::OnChildAction(const char* action, CWidget* sender)
{
    // The script runs first and returns nothing, so it cannot keep the action from CWidget.
    CallHandler<void>(m_OnChildAction, this, action, sender);
    CWidget::OnChildAction(action, sender);
}

void CMiniGameWidget::Load(const bw::core::CSettingsGroup& element, const bw::core::CSettingsGroup& templates)
{
    CWidget::Load(element, templates);
    const bw::Identifier group("script_name_group");
    // An element without the value leaves a prefix set earlier in place. This comes before the
    // on-load call below, whose function may already rely on the prefix.
    if (element.IsValue(group))
        m_Group = element.GetValue(group);
    SetOnLoadScriptName(element.GetValue(bw::Identifier("on_load_script")),
                        element.GetValue(bw::Identifier("lua")));
}

void CMiniGameWidget::SetOnLoadScriptName(const std::string& script, const std::string& lua)
{
    m_OnLoad = script;
    // A failed lookup unbinds the widget from its former state, and the handlers then fall silent.
    if (!m_Lua.Get() || m_Lua.Get()->GetId() != lua)
        m_Lua.Reset(bw::lua::CLua::GetLua(lua));
    // The on-load name is used as given, without the group prefix. The function runs again on
    // every call, even with unchanged arguments.
    if (m_Lua.Get() && !m_OnLoad.empty())
        m_Lua.Get()->CallLuaFunction<void>(m_OnLoad.c_str(), this);
}

void CMiniGameWidget::OnEndGame()
{
    // Without a parent nothing happens. The result is not passed along, so it should be set before
    // this call if the parent is to read it from the sender.
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("end_game", this);
}

std::string CMiniGameWidget::GetLuaTableName() const
{
    // "game." gives "game". The last character is dropped whatever it is, while "a" and an empty
    // prefix come back unchanged.
    if (m_Group.size() >= 2)
        return m_Group.substr(0, m_Group.size() - 1);
    return m_Group;
}

void CMiniGameWidget::SetGameResult(float result)
{
    m_GameResult = result;
}
} // namespace bminigames
