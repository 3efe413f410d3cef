/*
 * Plays a named GUI sound through the function installed with SetGuiSoundPlayer, or through the
 * audio manager while none is installed.
 */
#include "gui/guisound.h"

#include "sound/audiomanager.h"

namespace bw
{
namespace gui
{
namespace
{
const float Declared = -2.0f;

void PlayThroughAudioManager(const SoundName& name)
{
    core::CAudioManager::GetInstance()->Play(name, Declared, Declared, static_cast<int>(Declared),
                                             static_cast<int>(Declared), Declared);
}

SoundPlayer& Player()
{
    // Being local to the function, the slot is constructed on first use, whatever order other
    // statics are initialised in.
    static SoundPlayer player;
    return player;
}
} // namespace

void PlayGuiSound(const SoundName& name)
{
    if (name.Length() == 0)
        return;
    if (Player())
        Player()(name);
    else
        PlayThroughAudioManager(name);
}

SoundPlayer SetGuiSoundPlayer(const SoundPlayer& player)
{
    SoundPlayer old = Player();
    Player() = player;
    return old;
}
} // namespace gui
} // namespace bw
