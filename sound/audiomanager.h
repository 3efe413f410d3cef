// The engine's one entry point for sound: declared sound types by
// identifier, playing instances by handle (from 1 upward, never reused; 0 is
// none), per-group and global volumes, and the timer group "AudioManager" on
// whose clock every fade and delayed stop runs. Main thread only.
#pragma once

#include <map>
#include <utility>

#include "core/bwstring.h"
#include "core/timemanager.h"
#include "sound/sound.h"
#include "sound/soundtype.h"

namespace Loki
{
template <class T> struct CreateUsingNew;
}

namespace bw
{
namespace sound
{
class CSoundDeclarations;
}

namespace core
{
class CAudioManager
{
public:
    typedef sound::SoundId SoundId;
    // The application's debug level (statistics files from level 3 on).
    typedef unsigned (*DebugLevelQuery)();

    // Created on first use: attaches the timer group, opens OpenAL and the
    // channel pool. Lives until DestroyInstance or the end of the process.
    static CAudioManager* GetInstance();
    // Stops everything and closes OpenAL (tests, orderly exit).
    static void DestroyInstance();

    // One sound type per record; a later record with the same id wins.
    void LoadDeclarations(const sound::CSoundDeclarations& table);

    // -2 for balance, volume, priority, repeat or speed keeps the declared
    // value. Numbers that are not finite never get further: Play keeps the
    // declared value for them, SetVolume and SetPosition refuse them (false),
    // the global and group volumes ignore them, and such a fade time stops
    // at once.
    unsigned Play(const SoundId& id, float balance, float volume, int priority, int repeat, float speed);
    bool Stop(unsigned handle, float fade);
    bool Stop(const SoundId& id, float fade);
    void StopAll(float fade);
    void StopGroup(const SoundId& group, float fade);
    bool Pause(unsigned handle, bool pause);
    void Pause(const SoundId& group, bool pause);
    void PauseAll(bool pause);

    bool SetVolume(unsigned handle, float volume, float time, float delay);
    bool SetVolume(const SoundId& id, float volume, float time, float delay);
    float GetVolume(unsigned handle) const;
    float GetVolume(const SoundId& id) const;
    float GetMaxVolume(unsigned handle) const;
    void SetGlobalVolume(float volume);
    float GetGlobalVolume() const { return m_GlobalVolume; }
    void SetGroupVolume(const SoundId& group, float volume);
    float GetGroupVolume(const SoundId& group) const;

    bool SetPosition(unsigned handle, double seconds);
    double GetPosition(unsigned handle) const;
    double GetLength(const SoundId& id) const;
    double GetLength(unsigned handle) const;
    int GetRepeatCount(unsigned handle) const;
    int GetRepeatCount(const SoundId& id) const;
    bool SetRepeatCount(unsigned handle, int count);
    int GetPriority(unsigned handle) const;
    float GetBalance(unsigned handle) const;
    float GetSpeed(unsigned handle) const;
    bool IsSound(unsigned handle) const;
    bool IsSound(const SoundId& id) const;
    bool IsAudioAvailable() const { return m_AudioAvailable; }
    void UnloadAllOnDemandSounds();
    void SetAllOnDemand(bool all) { m_AllOnDemand = all; }
    // Null once removed (scripts reach it by its id).
    CGroupTimer* GetTimerGroup() const { return m_TimerGroup.Get(); }
    void SetDebugLevelQuery(DebugLevelQuery query) { m_DebugLevel = query; }
    // The millisecond clock of the statistics; null reads the time source's.
    void SetClock(ClockFunction clock) { m_Clock = std::move(clock); }

    // Once per frame: erases stopped instances, advances the others, shows
    // the boxes that other threads handed over, writes statistics.
    void Update();

    // Percent 0..100 of a sound with this volume, priority and group.
    int GetEffectiveVolume(float volume, int priority, const SoundId& group) const;

    // Instances (tests).
    const sound::CSound* FindSound(unsigned handle) const;
    const sound::CSoundType* FindType(const SoundId& id) const;

private:
    friend struct Loki::CreateUsingNew<CAudioManager>;
    CAudioManager();
    ~CAudioManager();
    CAudioManager(const CAudioManager&) = delete;
    CAudioManager& operator=(const CAudioManager&) = delete;

    struct PriorityEntry
    {
        int starts;
        float attenuation; // percent
    };

    sound::CSound* Find(unsigned handle);
    sound::CSoundType* Type(const SoundId& id);
    void RegisterPriority(int priority);
    void ApplyAllVolumes();
    unsigned PauseDepthOfTimers() const;
    void WriteStatistics();

    bool m_AudioAvailable;
    float m_GlobalVolume;
    misc::CLiveRef<CGroupTimer> m_TimerGroup;
    std::map<unsigned, sound::CSound> m_Sounds;
    std::map<int, PriorityEntry> m_Priorities;
    std::map<SoundId, float, StringLess> m_GroupVolumes;
    unsigned m_LastHandle;
    std::map<SoundId, sound::CSoundType, StringLess> m_SoundTypes;
    bool m_AllOnDemand;
    DebugLevelQuery m_DebugLevel;
    ClockFunction m_Clock;
    bool m_StatisticsStarted;
    double m_LastStatistics;
};
} // namespace core
} // namespace bw
