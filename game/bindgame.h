// The game's script API: the table game.
#pragma once

namespace bw
{
namespace lua
{
class CLua;
}
} // namespace bw

namespace game
{
void BindGame(bw::lua::CLua& lua);
} // namespace game
