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
} // namespace bindings
} // namespace bw
