// One playing instance of a declared sound: a copy of its type's settings, a
// pointer to the type (owned by the audio manager, outliving its instances)
// and a channel of the OpenAL pool.
#pragma once

#include "sound/basesound.h"

namespace bw
{
namespace sound
{
class COpenALChannel;
class CSoundType;

class CSound : public CBaseSound
{
public:
    // The settings and timed changes of the type (timers cloned); no channel.
    explicit CSound(CSoundType* type);
    // The channel goes back to the pool.
    ~CSound() override;
    // An instance owns its channel: not copied.
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

    void ChangeVolume(float delta, float time, float delay) override;
    void SetPriority(int priority) override;
    void SetBalance(float balance, float time, float delay) override;
    void SetSpeed(float speed) override;

    // Takes a channel and starts it; -2 keeps the type's value (speed is
    // ignored). False without a free channel, a device or a readable file.
    bool Play(float balance, float volume, int priority, int repeat, float speed);
    // 0 stops at once; otherwise the sound stops when fade ms have passed.
    void Stop(float fade);
    // Pauses nest; the fades and the balance fade pause too, a delayed stop
    // does not.
    void Pause();
    void Resume();
    // The channel takes the gain (and the balance) of the current settings.
    void ApplyVolume();
    // Once per frame: end of a play, repeats, fades, a delayed stop.
    void Update();

    // Milliseconds, within one pass for a looping sound.
    double GetPosition() const;
    void SetPosition(double seconds);

    bool IsPaused() const { return m_PauseDepth != 0; }
    int GetPauseDepth() const { return m_PauseDepth; }
    float GetSpeed() const { return 1.0f; }
    CSoundType* GetType() const { return m_Type; }
    COpenALChannel* GetChannel() const { return m_Channel; }

private:
    void EndOfPlay();
    void ReleaseChannel();
    void PauseFades(bool pause);
    // Advances the fades and the delayed stop.
    void AdvanceTimedChanges();

    CSoundType* m_Type;
    COpenALChannel* m_Channel;
    int m_PauseDepth;
};
} // namespace sound
} // namespace bw
