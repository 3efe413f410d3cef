// What the game layer asks of the quest engine and of its script API.
#pragma once

#include <string>

namespace bw
{
namespace lua
{
class CLua;
}
} // namespace bw

namespace game
{
namespace questengine
{
// "Brimwell Framework Quest Engine 1.0.0:10001 (branches)".
std::wstring GetQuestEngineVersion();
// The script table qe.
void BindQE(bw::lua::CLua& lua);
// The quest from its cache or its XML.
void LoadQuestData();
// Once per tick: the quest's Lua threads, then its effects.
void UpdateQuestEngine();
} // namespace questengine
} // namespace game
