/*
 * Keeps a table of ambient sounds and starts, mutes, repeats and drops them as scenes and time
 * change. InsertSound fills a slot and AddSceneInfoToSound gives it volume factors;
 * UpdateSoundsVolume then sets the current scene and brings each slot to its volume there. Update,
 * meant to run once per frame, counts down delays and pauses and restarts sounds through
 * ReplaySound. A countdown of -1 means that no wait is pending, and a silent slot is left alone by
 * Update until a scene makes it audible again.
 */
#include "game/ambient.h"

#include "core/log.h"
#include "core/random.h"
#include "core/timemanager.h"
#include "sound/audiomanager.h"

#include <algorithm>

namespace game
{
namespace
{
const char* const Channel = "game";

bw::core::CAudioManager& Audio()
{
    return *bw::core::CAudioManager::GetInstance();
}

// A draw of the engine's shared generator in [low, high].
float RandomIn(float low, float high)
{
    // Keeps 15 bits, so r runs from 0 to 32767 and the factor below scales it to 0 through 1.
    // Between 2000 and 5000, r = 16384 gives about 3500.
    const uint32_t r = (bw::core::NextRandomSeed() >> 16) & 0x7FFF;
    return static_cast<float>(r) * 3.0518509e-05f * (high - low) + low;
}
} // namespace

CBackgroundSounds* CBackgroundSounds::Instance()
{
    static CBackgroundSounds* sounds =
        new CBackgroundSounds(*bw::core::CTimeManager::GetInstance()); // never destroyed
    return sounds;
}

CBackgroundSounds::CBackgroundSounds(bw::core::CTimeManager& time)
    : m_Time(&time), m_Timer(time.AttachTimer(nullptr)), m_Count(0)
{
}

CBackgroundSounds::~CBackgroundSounds()
{
    // The timer may already be gone from the manager, so it is removed only if still known there.
    if (m_Time->HasTimer(m_Timer))
        m_Time->RemoveTimer(m_Timer);
}

void CBackgroundSounds::Init()
{
    m_Count = 0;
}

int CBackgroundSounds::InsertSound(const bw::Identifier& sound, float firstDelay, float minPause,
                                   float maxPause, bool loop)
{
    if (m_Count >= MaxSounds)
    {
        bw::diag::CLog::GetInstance()->Write(Channel, bw::diag::LogWarning,
                                             "No room for the ambient sound \"%s\"", sound.c_str());
        return -1;
    }
    Slot& slot = m_Slots[m_Count];
    // Slots are reused after Init or a removal; this clears the old scenes, handle and flags.
    slot = Slot();
    slot.sound = sound;
    slot.countdown = firstDelay;
    slot.minPause = minPause;
    slot.maxPause = maxPause;
    slot.loop = loop;
    slot.volume = Audio().GetVolume(sound);
    return m_Count++;
}

void CBackgroundSounds::AddSceneInfoToSound(int index, const bw::Identifier& scene, float factor)
{
    if (!InUse(index) || m_Slots[index].sceneCount >= MaxScenes)
        return;
    Slot& slot = m_Slots[index];
    slot.scenes[slot.sceneCount++] = SceneInfo{scene, factor};
}

// Zero when the current scene is not listed. If a scene was added twice, the first entry counts. A
// volume of 0.8 with a factor of 0.5 gives 0.4.
float CBackgroundSounds::TargetVolume(const Slot& slot) const
{
    const SceneInfo* end = slot.scenes + slot.sceneCount;
    const SceneInfo* found =
        std::find_if(slot.scenes, end, [this](const SceneInfo& info) { return info.scene == m_Scene; });
    return found == end ? 0.0f : slot.volume * found->factor;
}

void CBackgroundSounds::ReplaySound(int index)
{
    if (!InUse(index))
        return;
    Slot& slot = m_Slots[index];
    const float volume = TargetVolume(slot);
    if (volume < 0.01f)
    {
        slot.silent = true;
        return;
    }
    // While a delay is pending nothing is played, but the slot still stops being silent below, so
    // that Update goes on counting and calls back here at the end.
    if (!(slot.countdown > -1))
        slot.handle = Audio().Play(slot.sound, -2.0f, volume, -2, slot.loop ? -1 : -2, -2.0f);
    slot.silent = false;
    if (slot.handle == 0)
        bw::diag::CLog::GetInstance()->Write(Channel, bw::diag::LogWarning, "%s", slot.sound.c_str());
}

void CBackgroundSounds::StopSlot(Slot& slot)
{
    Audio().Stop(slot.handle, 0.0f);
    slot.handle = 0;
}

void CBackgroundSounds::UpdateSoundsVolume(const bw::Identifier& scene)
{
    m_Scene = scene;
    for (int i = 0; i < m_Count; ++i)
    {
        Slot& slot = m_Slots[i];
        const float volume = TargetVolume(slot);
        if (volume > 0.0f)
        {
            // A slot that never started, and waits for no delay, starts too.
            if (slot.silent || (slot.handle == 0 && !(slot.countdown > -1)))
                ReplaySound(i);
            else
                Audio().SetVolume(slot.handle, volume, 0.0f, 0.0f);
        }
        else if (!slot.silent)
        {
            StopSlot(slot);
            slot.silent = true;
        }
    }
}

void CBackgroundSounds::Update()
{
    bool removed = false;
    for (int i = 0; i < m_Count; ++i)
    {
        Slot& slot = m_Slots[i];
        if (slot.removed)
        {
            removed = true;
            continue;
        }
        // A silent slot keeps its countdown frozen, and a playing one has nothing to wait for.
        if (slot.silent || Audio().IsSound(slot.handle))
            continue;
        if (slot.countdown > -1)
        {
            slot.countdown -= static_cast<float>(m_Timer->GetFrameDelta());
            if (slot.countdown <= 0)
            {
                // Has to be reset before the call, since ReplaySound does not play while the
                // countdown is above -1.
                slot.countdown = -1;
                ReplaySound(i);
            }
        }
        else if (slot.minPause > -1 && slot.maxPause > 1)
            slot.countdown = RandomIn(slot.minPause, slot.maxPause);
        else
        {
            slot.removed = true;
            removed = true;
        }
    }
    // Closes the gaps and keeps the order. Later slots move down, so an index from InsertSound
    // stays valid only until an earlier slot is dropped.
    if (removed)
        m_Count = static_cast<int>(
            std::remove_if(m_Slots, m_Slots + m_Count, [](const Slot& s) { return s.removed; }) - m_Slots);
}

void CBackgroundSounds::Stop(const bw::Identifier& sound)
{
    for (int i = 0; i < m_Count; ++i)
        if (m_Slots[i].sound == sound)
        {
            Audio().Stop(sound, 0.0f);
            // Only marks the slot; the next Update takes it out, so indices do not shift during
            // this loop.
            m_Slots[i].removed = true;
        }
}
} // namespace game
