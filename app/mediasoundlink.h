// The sounds of videos and Flash movies, played by the audio manager: the
// graphics library reaches the audio manager only through this link.
#pragma once

#include "graphics/mediasounds.h"

namespace bw
{
namespace core
{
class CAudioManagerMediaSounds : public graphics::CMediaSounds
{
public:
    unsigned Play(const SoundId& id, float balance, float volume, int priority, int repeat,
                  float speed) override;
    bool Stop(unsigned handle, float fade) override;
    bool Pause(unsigned handle, bool pause) override;
    bool SetPosition(unsigned handle, double seconds) override;
    bool SetRepeatCount(unsigned handle, int count) override;
    float GetVolume(unsigned handle) const override;
    bool SetVolume(unsigned handle, float volume, float time, float delay) override;
};

// Installs a process-wide link (the application does, once).
void InstallMediaSounds();
} // namespace core
} // namespace bw
