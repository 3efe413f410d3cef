// The time the game's timed behaviour reads: the time manager's current
// time in milliseconds. Tests drive it through a source of their own.
#pragma once

#include <functional>

namespace game
{
typedef std::function<int()> TimeSource;

int GetGameTime();
// Null goes back to the time manager.
void SetTimeSource(TimeSource source);
} // namespace game
