// The sounds that videos and Flash movies carry: started, paused, moved and
// stopped with them. The graphics library cannot reach the audio manager, so
// the application installs an implementation over it; while none is
// installed, movies play silently. Arguments and results are the audio
// manager's (handles from 1, 0 none; -2 keeps a declared value).
#pragma once

#include "core/bwstring.h"
#include "core/installed.h"

namespace bw
{
namespace graphics
{
class CMediaSounds
{
public:
    typedef String<char, 88> SoundId;

    virtual ~CMediaSounds() = default;
    virtual unsigned Play(const SoundId& id, float balance, float volume, int priority, int repeat,
                          float speed) = 0;
    virtual bool Stop(unsigned handle, float fade) = 0;
    virtual bool Pause(unsigned handle, bool pause) = 0;
    virtual bool SetPosition(unsigned handle, double seconds) = 0;
    virtual bool SetRepeatCount(unsigned handle, int count) = 0;
    virtual float GetVolume(unsigned handle) const = 0;
    virtual bool SetVolume(unsigned handle, float volume, float time, float delay) = 0;
};

// MediaSounds::Get() is null while none is installed.
typedef core::Installed<CMediaSounds> MediaSounds;
} // namespace graphics
} // namespace bw
