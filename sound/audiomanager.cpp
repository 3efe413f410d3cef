/*
 * Keeps sound types by identifier and playing instances by handle, and passes calls on to them.
 * LoadDeclarations fills the type table, Play makes an instance from a type, and later calls look
 * that instance up and return false or 0 when it has gone. A stopped instance stays in the table
 * until Update, called once per frame, erases it, so loops over the instances may call Stop.
 * Loudness comes from the instance's own volume, the priorities, the group and the global volume;
 * a change to either of the last two is applied to the instances again.
 */
#include "sound/audiomanager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/loggedsave.h"
#include "core/singleton.h"

#include "sound/audiomessages.h"
#include "sound/openal/openalpool.h"
#include "sound/sounddeclarations.h"

namespace bw
{
namespace core
{
using sound::CSound;
using sound::CSoundType;
using sound::KeepValue;

namespace
{

// Calls with numbers that are not finite are refused here, before a NaN
// reaches a fade, an integer conversion or OpenAL; a fade time that is not
// finite is no fade.
bool AreFinite(float volume, float time, float delay)
{
    return std::isfinite(volume) && std::isfinite(time) && std::isfinite(delay);
}

float FiniteTime(float time)
{
    return std::isfinite(time) ? time : 0.0f;
}

const double StatisticsIntervalMs = 5000.0;
// Suffix letter of the next statistics file; 8 bits, wrapping.
unsigned char g_StatisticsFile = 'A';

typedef Singleton<CAudioManager, RenewableLifetime> AudioManagerHolder;
} // namespace

CAudioManager* CAudioManager::GetInstance()
{
    // Destroyed at exit: the streaming thread must end before OpenAL's own
    // clean-up.
    return &AudioManagerHolder::Instance();
}

// Ends the manager before exit. Pointers to it, its sounds and its types are dead afterwards, and
// handles kept from it mean nothing to a later manager, whose count starts again at 1.
void CAudioManager::DestroyInstance()
{
    RenewableLifetime<CAudioManager>::DestroyNow();
}

CAudioManager::CAudioManager()
    : m_AudioAvailable(false), m_GlobalVolume(100.0f),
      m_TimerGroup(CTimeManager::GetInstance()->AttachGroupTimer("AudioManager", nullptr)), m_LastHandle(0),
      m_AllOnDemand(true), m_DebugLevel(nullptr), m_StatisticsStarted(false), m_LastStatistics(0.0)
{
    m_AudioAvailable = sound::InitOpenAL(true);
}

CAudioManager::~CAudioManager()
{
    StopAll(0.0f);
    m_Sounds.clear(); // instances hand their channels back first
    // Types go after the instances, because each instance holds a pointer to its type.
    m_SoundTypes.clear();
    // The time manager outlives this one: a manager made again gets a group of
    // its own. A script may have removed this one already.
    CTimeManager::GetInstance()->RemoveGroupTimer(m_TimerGroup.Get());
    sound::ShutdownOpenAL(true);
    sound::FlushAudioMessages();
}

// Null for 0 or for a handle whose instance has gone. The pointer stays valid until that instance
// is erased, since a std::map does not move its elements.
CSound* CAudioManager::Find(unsigned handle)
{
    auto found = m_Sounds.find(handle);
    return found == m_Sounds.end() ? nullptr : &found->second;
}

const CSound* CAudioManager::FindSound(unsigned handle) const
{
    auto found = m_Sounds.find(handle);
    return found == m_Sounds.end() ? nullptr : &found->second;
}

CSoundType* CAudioManager::Type(const SoundId& id)
{
    auto found = m_SoundTypes.find(id);
    return found == m_SoundTypes.end() ? nullptr : &found->second;
}

const CSoundType* CAudioManager::FindType(const SoundId& id) const
{
    auto found = m_SoundTypes.find(id);
    return found == m_SoundTypes.end() ? nullptr : &found->second;
}

void CAudioManager::LoadDeclarations(const sound::CSoundDeclarations& table)
{
    for (int i = 0; i < table.GetCount(); ++i)
    {
        const sound::SoundDeclaration record = table.GetRecord(i);
        CSoundType type(m_TimerGroup.Get());
        const bool onDemand = m_AllOnDemand || (record.flags & sound::CSoundDeclarations::LoadOnDemand) != 0;
        // No more instances than channels ever play at once (the table said so).
        const int maximum = std::min(record.maximumConcurrent, sound::COpenALPool::ChannelCount);
        // A record whose file is refused is skipped: a type loaded earlier under the same id stays
        // as it was.
        if (!type.SetFile(record.file.c_str(), maximum, onDemand))
            continue;
        // emplace does nothing when the group is known, so loading a further table does not reset
        // a volume set by SetGroupVolume.
        m_GroupVolumes.emplace(record.group, 100.0f);
        type.SetGroup(record.group);
        type.SetBalance(record.balance, 0.0f, 0.0f);
        // The check is needed here because SetVolume in CBaseSound would clamp -2 to 0 and make
        // the type silent, while SetBalance, SetPriority and SetRepeatCount there skip the value
        // themselves.
        if (record.volume != KeepValue) // an absent volume keeps the default
            type.SetVolume(record.volume, 0.0f, 0.0f);
        type.SetPriority(record.priority);
        type.SetRepeatCount(record.repeat);
        type.SetPlayDelay(record.playDelay);
        type.SetSpeed(record.speed);
        // Assigning over an existing entry keeps its address, so instances already started from
        // that type still point at a valid one, now with the new settings.
        m_SoundTypes.insert_or_assign(record.id, type);
    }
}

// Adds the pause counts of the audio group and of its parents up to the root. With the audio group
// paused once and its parent twice the result is 3, and Play then pauses a new sound three times.
// A removed group gives 0.
unsigned CAudioManager::PauseDepthOfTimers() const
{
    unsigned depth = 0;
    for (const CGroupTimer* group = m_TimerGroup.Get(); group; group = group->GetParent())
        depth += group->GetPauseCount();
    return depth;
}

unsigned CAudioManager::Play(const SoundId& id, float balance, float volume, int priority, int repeat,
                             float speed)
{
    // A number that is not finite keeps the declared value.
    for (float* value : {&balance, &volume, &speed})
        if (!std::isfinite(*value))
            *value = KeepValue;
    CSoundType* type = id.empty() ? nullptr : Type(id);
    if (!type || !type->CanPlay())
        return 0;
    // The number is used up even when the start fails below, so it is not given out a second time.
    const unsigned handle = ++m_LastHandle;
    CSound& instance =
        m_Sounds.emplace(std::piecewise_construct, std::forward_as_tuple(handle), std::forward_as_tuple(type))
            .first->second;
    if (!instance.Play(balance, volume, priority, repeat, speed))
    {
        m_Sounds.erase(handle);
        return 0;
    }
    // A sound started while audio is paused starts paused, as deep.
    for (unsigned i = PauseDepthOfTimers(); i > 0; --i)
        instance.Pause();
    // Asked of the instance after its Play, because the priority argument may be KeepValue, which
    // is no priority itself.
    RegisterPriority(instance.GetPriority());
    return handle;
}

void CAudioManager::RegisterPriority(int priority)
{
    auto entry = m_Priorities.find(priority);
    if (entry == m_Priorities.end())
    {
        m_Priorities[priority] = PriorityEntry{1, 0.0f};
        return;
    }
    if (++entry->second.starts != 1 || entry->second.attenuation == 0.0f)
        return;
    for (auto& sound : m_Sounds)
        if (sound.second.GetPriority() < priority)
            sound.second.ApplyVolume();
}

// Applies the attenuation, then the group volume, then the global one, each as a percentage of the
// result before. With no attenuation, a volume of 80, a group at 50 and the global volume at 50,
// the value goes 80, 40, 20.
int CAudioManager::GetEffectiveVolume(float volume, int priority, const SoundId& group) const
{
    float attenuation = 0.0f;
    // upper_bound starts at the first priority greater than this one, so a sound is not attenuated
    // by others of its own priority.
    for (auto entry = m_Priorities.upper_bound(priority); entry != m_Priorities.end(); ++entry)
        if (entry->second.starts != 0)
            attenuation += entry->second.attenuation;
    const float x = attenuation * volume / 100.0f + volume;
    const float y = GetGroupVolume(group) / 100.0f * x;
    const float z = m_GlobalVolume / 100.0f * y;
    // The negated comparison also sends a NaN to 0 instead of letting it reach the integer
    // conversion below. That conversion drops the fraction, so 0.9 becomes 0.
    if (!(z > 0.0f))
        return 0;
    if (z > 100.0f)
        return 100;
    return static_cast<int>(z);
}

bool CAudioManager::Stop(unsigned handle, float fade)
{
    CSound* sound = Find(handle);
    if (!sound)
        return false;
    fade = FiniteTime(fade);
    // The volume goes down over the same time that is given to the stop, so the sound fades out
    // instead of being cut off.
    sound->SetVolume(0.0f, fade, 0.0f);
    sound->Stop(fade);
    return true;
}

bool CAudioManager::Stop(const SoundId& id, float fade)
{
    const CSoundType* type = Type(id);
    if (!type)
        return false;
    for (auto& sound : m_Sounds)
        if (sound.second.GetType() == type)
            Stop(sound.first, fade);
    return true;
}

void CAudioManager::StopAll(float fade)
{
    for (auto& sound : m_Sounds)
        Stop(sound.first, fade);
}

void CAudioManager::StopGroup(const SoundId& group, float fade)
{
    for (auto& sound : m_Sounds)
        if (sound.second.GetGroup() == group)
            sound.second.Stop(FiniteTime(fade));
}

bool CAudioManager::Pause(unsigned handle, bool pause)
{
    CSound* sound = Find(handle);
    if (!sound)
        return false;
    if (pause)
        sound->Pause();
    else
        sound->Resume();
    return true;
}

// Unlike Pause by handle, which PauseAll uses, this looks at the state first: an instance already
// paused is not paused again, and one that is running is not resumed.
void CAudioManager::Pause(const SoundId& group, bool pause)
{
    for (auto& sound : m_Sounds)
    {
        if (!(sound.second.GetGroup() == group))
            continue;
        if (pause && !sound.second.IsPaused())
            sound.second.Pause();
        else if (!pause && sound.second.IsPaused())
            sound.second.Resume();
    }
}

void CAudioManager::PauseAll(bool pause)
{
    for (auto& sound : m_Sounds)
        Pause(sound.first, pause);
}

bool CAudioManager::SetVolume(unsigned handle, float volume, float time, float delay)
{
    CSound* sound = Find(handle);
    if (!sound || !AreFinite(volume, time, delay))
        return false;
    sound->SetVolume(volume, time, delay);
    return true;
}

bool CAudioManager::SetVolume(const SoundId& id, float volume, float time, float delay)
{
    CSoundType* type = Type(id);
    if (!type || !AreFinite(volume, time, delay))
        return false;
    type->SetVolume(volume, time, delay);
    return true;
}

float CAudioManager::GetVolume(unsigned handle) const
{
    const CSound* sound = FindSound(handle);
    return sound ? sound->GetVolume() : 0.0f;
}

float CAudioManager::GetVolume(const SoundId& id) const
{
    const CSoundType* type = FindType(id);
    return type ? type->GetVolume() : 0.0f;
}

float CAudioManager::GetMaxVolume(unsigned handle) const
{
    const CSound* sound = FindSound(handle);
    return sound ? sound->GetType()->GetVolume() : 0.0f;
}

void CAudioManager::ApplyAllVolumes()
{
    for (auto& sound : m_Sounds)
        sound.second.ApplyVolume();
}

void CAudioManager::SetGlobalVolume(float volume)
{
    if (!std::isfinite(volume))
        return;
    m_GlobalVolume = sound::ClampVolume(volume);
    ApplyAllVolumes();
}

void CAudioManager::SetGroupVolume(const SoundId& group, float volume)
{
    if (!std::isfinite(volume))
        return;
    // Also makes an entry for a group that no declaration has named yet; a later LoadDeclarations
    // leaves that volume alone.
    m_GroupVolumes[group] = sound::ClampVolume(volume);
    ApplyAllVolumes();
}

float CAudioManager::GetGroupVolume(const SoundId& group) const
{
    auto found = m_GroupVolumes.find(group);
    return found == m_GroupVolumes.end() ? 100.0f : found->second;
}

bool CAudioManager::SetPosition(unsigned handle, double seconds)
{
    CSound* sound = Find(handle);
    if (!sound || !std::isfinite(seconds))
        return false;
    sound->SetPosition(seconds);
    return true;
}

double CAudioManager::GetPosition(unsigned handle) const
{
    const CSound* sound = FindSound(handle);
    return sound ? sound->GetPosition() : 0.0;
}

double CAudioManager::GetLength(const SoundId& id) const
{
    const CSoundType* type = FindType(id);
    return type ? type->GetLength() : 0.0;
}

double CAudioManager::GetLength(unsigned handle) const
{
    const CSound* sound = FindSound(handle);
    return sound ? sound->GetType()->GetLength() : 0.0;
}

int CAudioManager::GetRepeatCount(unsigned handle) const
{
    const CSound* sound = FindSound(handle);
    return sound ? sound->GetRepeatCount() : 0;
}

int CAudioManager::GetRepeatCount(const SoundId& id) const
{
    const CSoundType* type = FindType(id);
    return type ? type->GetRepeatCount() : 0;
}

bool CAudioManager::SetRepeatCount(unsigned handle, int count)
{
    CSound* sound = Find(handle);
    if (!sound)
        return false;
    sound->SetRepeatCount(count);
    return true;
}

int CAudioManager::GetPriority(unsigned handle) const
{
    const CSound* sound = FindSound(handle);
    return sound ? sound->GetPriority() : 0;
}

float CAudioManager::GetBalance(unsigned handle) const
{
    const CSound* sound = FindSound(handle);
    return sound ? sound->GetBalance() : 0.0f;
}

float CAudioManager::GetSpeed(unsigned handle) const
{
    return FindSound(handle) ? 1.0f : 0.0f;
}

bool CAudioManager::IsSound(unsigned handle) const
{
    return FindSound(handle) != nullptr;
}

bool CAudioManager::IsSound(const SoundId& id) const
{
    return FindType(id) != nullptr;
}

void CAudioManager::UnloadAllOnDemandSounds()
{
    // Sounds are read from their files when an instance starts: nothing is
    // held to unload.
}

void CAudioManager::Update()
{
    for (auto sound = m_Sounds.begin(); sound != m_Sounds.end();)
    {
        if (sound->second.IsStopped())
        {
            sound = m_Sounds.erase(sound);
            continue;
        }
        // An instance that stops in here is erased by the next Update, so its handle can still be
        // found until then.
        sound->second.Update();
        ++sound;
    }
    sound::FlushAudioMessages();
    if (m_DebugLevel && m_DebugLevel() >= 3)
        WriteStatistics();
}

void CAudioManager::WriteStatistics()
{
    const double now = m_Clock ? m_Clock() : GetTimeMs();
    // The first call just starts the interval. Started at 1000 ms, nothing is written at 6000,
    // because the difference must be more than 5000.
    if (!m_StatisticsStarted)
    {
        m_StatisticsStarted = true;
        m_LastStatistics = now;
        return;
    }
    if (!(now - m_LastStatistics > StatisticsIntervalMs))
        return;
    m_LastStatistics = now;
    char name[] = "sound_stat_?";
    name[sizeof name - 2] = static_cast<char>(g_StatisticsFile++);
    // Counted by type address, which is compared below with the address of each element of
    // m_SoundTypes; a type without instances gets no line.
    std::map<const CSoundType*, int> playing;
    for (const auto& sound : m_Sounds)
        ++playing[sound.second.GetType()];
    std::string text;
    for (const auto& type : m_SoundTypes)
    {
        auto count = playing.find(&type.second);
        if (count == playing.end())
            continue;
        char line[128];
        const int length = std::snprintf(line, sizeof line, "%20s %i\n", type.first.c_str(), count->second);
        // snprintf returns the length the whole text would need, so the minimum keeps the append
        // within the 127 characters that the buffer can hold.
        text.append(line, static_cast<size_t>(std::min<int>(length, sizeof line - 1)));
    }
    SaveFileLogged("sound", "sound statistics", name, text.data(), text.size());
}
} // namespace core
} // namespace bw
