/*
 * Forwards each media sound call unchanged to the audio manager and returns its answer. The link
 * holds no state and asks for the manager's instance on every call, so handles and results are the
 * manager's own.
 */
#include "app/mediasoundlink.h"

#include "sound/audiomanager.h"

namespace bw
{
namespace core
{
unsigned CAudioManagerMediaSounds::Play(const SoundId& id, float balance, float volume, int priority,
                                        int repeat, float speed)
{
    return CAudioManager::GetInstance()->Play(id, balance, volume, priority, repeat, speed);
}

bool CAudioManagerMediaSounds::Stop(unsigned handle, float fade)
{
    return CAudioManager::GetInstance()->Stop(handle, fade);
}

bool CAudioManagerMediaSounds::Pause(unsigned handle, bool pause)
{
    return CAudioManager::GetInstance()->Pause(handle, pause);
}

bool CAudioManagerMediaSounds::SetPosition(unsigned handle, double seconds)
{
    return CAudioManager::GetInstance()->SetPosition(handle, seconds);
}

bool CAudioManagerMediaSounds::SetRepeatCount(unsigned handle, int count)
{
    return CAudioManager::GetInstance()->SetRepeatCount(handle, count);
}

float CAudioManagerMediaSounds::GetVolume(unsigned handle) const
{
    return CAudioManager::GetInstance()->GetVolume(handle);
}

bool CAudioManagerMediaSounds::SetVolume(unsigned handle, float volume, float time, float delay)
{
    return CAudioManager::GetInstance()->SetVolume(handle, volume, time, delay);
}

void InstallMediaSounds()
{
    // A function-local static, because MediaSounds gets its bare address and may use it long after
    // this function returns. Calling again hands over the same object.
    static CAudioManagerMediaSounds link;
    graphics::MediaSounds::Set(&link);
}
} // namespace core
} // namespace bw
