// The mini-games' script API: the table bminigames of one Lua state.
#pragma once

namespace bw
{
namespace lua
{
class CLua;
}
} // namespace bw

namespace bminigames
{
// Declares CMiniGameWidget, CMiniGameWidgetPtrT and g_MainLua (the state
// named "qe_level" as it is now, nil when there is none) into the state. The
// level start calls it on the level's state after the quest engine's API;
// CWidget, the widget's script base, comes from the state's bw.gui.
void RegisterLua(bw::lua::CLua& lua);
} // namespace bminigames
