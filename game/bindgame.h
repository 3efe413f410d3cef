// The game's script API: the table game of the state "main" and of the
// states that a script hands to __QEBindGame (a quest level's).
#pragma once

namespace bw
{
namespace lua
{
class CLua;
}
} // namespace bw
namespace raderero
{
class CHost;
}

namespace game
{
// The main state's game API, with the global __QEBindGame.
void BindGame(bw::lua::CLua& lua);
// What both kinds of state have; the caller makes the host the declaring one.
void BindGameCommon(raderero::CHost& host);
// The game API of a level's state (the script function __QEBindGame).
void QEBindGame(bw::lua::CLua& lua);
} // namespace game
