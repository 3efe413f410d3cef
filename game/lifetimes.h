// How the game's objects stay safe once a call hands them to a script by
// reference or pointer (the rules of raderero::Lifetime): the application
// and the game's managers live as long as the game.
#pragma once

#include "bindings/lifetimes.h"

namespace game
{
class CApp;
class CBackgroundSounds;
class CGameOptions;
class CProfileManager;
class CRecordTable;
class CTrackManager;
struct CProfileAchievementsStats;
} // namespace game

namespace raderero
{
template <> struct Lifetime<game::CApp> : LivesWithTheEngine
{
};
template <> struct Lifetime<game::CBackgroundSounds> : LivesWithTheEngine
{
};
template <> struct Lifetime<game::CGameOptions> : LivesWithTheEngine
{
};
template <> struct Lifetime<game::CProfileManager> : LivesWithTheEngine
{
};
template <> struct Lifetime<game::CRecordTable> : LivesWithTheEngine
{
};
template <> struct Lifetime<game::CTrackManager> : LivesWithTheEngine
{
};
// A profile's statistics are a member of the profile.
template <> struct Lifetime<game::CProfileAchievementsStats> : PartOfItsOwner
{
};
} // namespace raderero
