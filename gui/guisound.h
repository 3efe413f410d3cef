// The named sounds that widgets and windows play: through the audio manager,
// every optional parameter left to the sound's declaration. An empty name
// plays nothing.
#pragma once

#include "core/bwstring.h"

#include <functional>

namespace bw
{
namespace gui
{
typedef String<char, 88> SoundName;
typedef std::function<void(const SoundName& name)> SoundPlayer;

void PlayGuiSound(const SoundName& name);
// Replaces the player (null puts the audio manager back); returns the old one.
SoundPlayer SetGuiSoundPlayer(const SoundPlayer& player);
} // namespace gui
} // namespace bw
