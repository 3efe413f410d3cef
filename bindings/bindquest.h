// The quest engine's script API: the table qe of one Lua state.
#pragma once

namespace bw
{
namespace lua
{
class CLua;
}

namespace bindings
{
// Fills the table qe in the state; each state gets its own class records,
// the objects behind them are the quest engine's.
void BindQE(lua::CLua& lua);

// What a level state gets from qe.StartLevel right after qe: the program
// installs the mini-game API here, which lives above this floor. Null (the
// start) adds nothing.
typedef void (*LevelStateApi)(lua::CLua& lua);
void SetLevelStateApi(LevelStateApi api);
} // namespace bindings
} // namespace bw
