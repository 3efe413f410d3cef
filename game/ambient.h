// The ambient sounds of the game's scenes: each registered sound has a volume
// factor per scene, plays at its declared volume times the factor of the
// current scene, is silent where it has none, and plays again after a random
// pause when it ends.
#pragma once

#include "core/idpool.h"

namespace bw
{
namespace core
{
class CTimeManager;
class CTimer;
} // namespace core
} // namespace bw

namespace game
{
class CBackgroundSounds
{
public:
    static const int MaxSounds = 60;
    static const int MaxScenes = 45;

    // Over the application's time manager; lives until the process ends.
    static CBackgroundSounds* Instance();

    explicit CBackgroundSounds(bw::core::CTimeManager& time);
    ~CBackgroundSounds();
    CBackgroundSounds(const CBackgroundSounds&) = delete;
    CBackgroundSounds& operator=(const CBackgroundSounds&) = delete;

    // Forgets every slot (their sounds go on).
    void Init();
    // The new slot's index; -1 (logged) when every slot is in use.
    int InsertSound(const bw::Identifier& sound, float firstDelay, float minPause, float maxPause, bool loop);
    void AddSceneInfoToSound(int slot, const bw::Identifier& scene, float factor);
    void UpdateSoundsVolume(const bw::Identifier& scene);
    void ReplaySound(int slot);
    void Update();
    void Stop(const bw::Identifier& sound);

    int GetCount() const { return m_Count; }
    unsigned GetHandle(int slot) const { return m_Slots[slot].handle; }
    bool IsSilent(int slot) const { return m_Slots[slot].silent; }
    float GetCountdown(int slot) const { return m_Slots[slot].countdown; }
    const bw::Identifier& GetSound(int slot) const { return m_Slots[slot].sound; }

private:
    struct SceneInfo
    {
        bw::Identifier scene;
        float factor;
    };
    struct Slot
    {
        bw::Identifier sound;
        SceneInfo scenes[MaxScenes];
        int sceneCount = 0;
        float volume = 0;
        float countdown = -1;
        float minPause = -1;
        float maxPause = -1;
        bool loop = false;
        unsigned handle = 0;
        bool silent = false;
        bool removed = false;
    };

    bool InUse(int slot) const { return slot >= 0 && slot < m_Count; }
    float TargetVolume(const Slot& slot) const;
    void StopSlot(Slot& slot);

    bw::core::CTimeManager* m_Time;
    bw::core::CTimer* m_Timer;
    Slot m_Slots[MaxSounds];
    int m_Count;
    bw::Identifier m_Scene;
};
} // namespace game
