/*
 * Reads the track groups from the settings, keeps their sounds running in the audio manager and
 * cross-fades between them by volume alone. Loading fills the groups and the id map, InitTracks
 * readies the tracks and starts the loop tracks, and Update then has to run each tick to move the
 * queues and the fades. SetActiveGroup only records or turns fades; UpdateFades later turns those
 * records into factors, which reach the audio manager multiplied by the overall volume. A group's
 * index in m_Groups is also its index in m_Factors and its key in m_Fades, and -1 stands for no
 * group.
 */
#include "game/music.h"

#include "core/datareport.h"
#include "core/log.h"
#include "core/numberreader.h"
#include "core/settings.h"
#include "core/timemanager.h"
#include "game/constants.h"
#include "sound/audiomanager.h"

#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game
{
namespace
{
// Passed to Play wherever this code sets no value of its own.
const float Declared = -2.0f;

bw::core::CAudioManager& Audio()
{
    return *bw::core::CAudioManager::GetInstance();
}

unsigned PlayDeclared(const bw::Identifier& sound)
{
    return Audio().Play(sound, Declared, Declared, -2, -2, Declared);
}

// A fade shorter than nothing (or no number) would leave its groups at the
// wrong volume for ever: it takes no time instead.
float ReadFadeTime(const bw::core::CSettingsGroup& options)
{
    const std::string& text = options.GetValue("fade_time");
    // Negative text is held to 0. A number too large for a float would come back as the largest
    // float, a fade that practically never ends, so it is replaced by 0 below.
    const bw::diag::NumberRead<float> time =
        bw::diag::ReadDataFloat(text.c_str(), bw::diag::NumberRule::Leading, 0,
                                std::numeric_limits<float>::max(), 0, bw::diag::EmptyText::NoNumber);
    // Below nothing is held to nothing, beyond a float is none.
    const float used = time.problem == bw::diag::OutOfRange && time.value > 0 ? 0.0f : time.value;
    if (time.problem)
        bw::diag::ReportData("game", options, "fade_time", time.problem, text, bw::diag::DataFloatText(used));
    return used;
}

// What no sound of the audio manager answers to plays nothing: a sound id
// that names a track group, or no declared sound.
void ReportSilentTrack(const bw::core::CSettingsGroup& element, const char* attribute,
                       const std::map<bw::Identifier, int, bw::StringLess>& groups)
{
    // An absent or empty track is allowed and passes without a report.
    const bw::Identifier sound = element.GetValueAs<bw::Identifier>(attribute);
    if (sound.empty() || Audio().IsSound(sound))
        return;
    const char* problem =
        groups.count(sound) ? "names a track group, not a sound" : "names no declared sound";
    bw::diag::ReportData("game", element, attribute, problem, sound.c_str(), "no sound");
}

void ReportBeyond(const bw::core::CSettingsGroup& element, const char* attribute, const char* what, int limit)
{
    bw::diag::ReportData("game", element, "",
                         ("is ignored, there are at most " + std::to_string(limit) + " " + what).c_str(),
                         element.GetValue(attribute), "");
}
} // namespace

CTrackManager* CTrackManager::Instance()
{
    static std::unique_ptr<CTrackManager> manager(new CTrackManager(*bw::core::CTimeManager::GetInstance()));
    return manager.get();
}

// The zeroed factors keep every group silent until a fade raises one. The 1000 stands as the fade
// time unless the settings give another.
CTrackManager::CTrackManager(bw::core::CTimeManager& time)
    : m_Time(&time), m_Timer(time.AttachTimer(nullptr)), m_GroupCount(0), m_FadeTime(1000.0f),
      m_Volume(100.0f), m_Factors(), m_ActiveGroup(-1)
{
}

// The time manager must outlive this object, as it is asked here whether the timer still exists
// before it is removed.
CTrackManager::~CTrackManager()
{
    if (m_Time->HasTimer(m_Timer))
        m_Time->RemoveTimer(m_Timer);
}

// Fades and queued tracks are timed on this one clock, so their end times can be compared with the
// same value.
int CTrackManager::Now() const
{
    return m_Timer->GetTime();
}

void CTrackManager::LoadTracksOptions()
{
    LoadTracksOptions(GetConstantsSettings());
}

// Can be called again: the count and the ids start afresh, while a missing "fade_time" leaves the
// former one in force.
void CTrackManager::LoadTracksOptions(const bw::core::CSettingsGroup& constants)
{
    const bw::core::CSettingsGroup& options = constants.GetChild("tracks_options");
    if (options.IsValue("fade_time"))
        m_FadeTime = ReadFadeTime(options);
    m_GroupCount = 0;
    m_Ids.clear();
    // Grows only together with m_GroupCount, so elements[g] is the settings element of m_Groups[g]
    // in the reporting pass.
    std::vector<const bw::core::CSettingsGroup*> elements;
    for (const bw::core::CSettingsGroup* child = options.GetFirstChildRef(); child;
         child = child->GetNextSiblingRef())
    {
        if (child->GetId().CompareChars("track_group") != 0)
            continue;
        if (m_GroupCount == MaxGroups)
        {
            ReportBeyond(*child, "id", "track groups", MaxGroups);
            continue;
        }
        elements.push_back(child);
        Group& group = m_Groups[m_GroupCount];
        // Clears what an earlier load left in the slot; otherwise its entries would be counted on
        // from the old entryCount.
        group = Group();
        group.id = child->GetValueAs<bw::Identifier>("id");
        group.loopTrack = child->GetValueAs<bw::Identifier>("loop_track");
        for (const bw::core::CSettingsGroup* item = child->GetFirstChildRef(); item;
             item = item->GetNextSiblingRef())
        {
            // Each child counts as an entry whatever its id, so the entry index equals the child's
            // position, which the reporting pass relies on.
            if (group.entryCount == MaxEntries)
            {
                ReportBeyond(*item, "track", "tracks in a group", MaxEntries);
                continue;
            }
            Entry& entry = group.entries[group.entryCount++];
            entry.track = item->GetValueAs<bw::Identifier>("track");
            entry.preTrack = item->GetValueAs<bw::Identifier>("pre_track");
            entry.type = item->GetValueAs<bw::Identifier>("type");
        }
        // With a repeated id the map keeps the index of the later group.
        m_Ids[group.id] = m_GroupCount++;
    }
    // Once every group is known: a loop track may name a later one.
    for (size_t g = 0; g < elements.size(); ++g)
    {
        ReportSilentTrack(*elements[g], "loop_track", m_Ids);
        // Stops at the entries taken, so tracks already reported as beyond the limit are not
        // reported again.
        int entry = 0;
        for (const bw::core::CSettingsGroup* item = elements[g]->GetFirstChildRef();
             item && entry < m_Groups[g].entryCount; item = item->GetNextSiblingRef(), ++entry)
            for (const char* attribute : {"track", "pre_track"})
                ReportSilentTrack(*item, attribute, m_Ids);
    }
}

// Gives -1 for an unknown id, which SetActiveGroup treats as a wish for no music.
int CTrackManager::FindGroup(const bw::Identifier& id) const
{
    const auto found = m_Ids.find(id);
    return found == m_Ids.end() ? -1 : found->second;
}

// The index is not checked: it must be below GetGroupCount(). Pre-tracks waiting in the queue are
// listed too.
std::list<bw::Identifier> CTrackManager::GetQueue(int group) const
{
    std::list<bw::Identifier> sounds;
    for (const Item& item : m_Groups[group].queue)
        sounds.push_back(item.sound);
    return sounds;
}

// The factor runs from 0 to 1: at a factor of 0.5 and a volume of 80 the group is set to 40.
void CTrackManager::ApplyGroupVolume(int group)
{
    Audio().SetGroupVolume(m_Groups[group].id, m_Factors[group] * m_Volume);
}

// Reaches silent groups as well, whose factor of 0 keeps them silent, and does not disturb a fade
// under way.
void CTrackManager::SetVolume(float volume)
{
    m_Volume = volume;
    for (int i = 0; i < m_GroupCount; ++i)
        ApplyGroupVolume(i);
}

// Appends one entry, a random one when entry is -1; previous is the entry it will follow, or -1
// for none. Following a "calm" entry with a "battle" one queues two items, the pre-track and then
// the track, both carrying the same entry index. The same entry drawn twice gets no pre-track.
void CTrackManager::QueueTrack(Group& group, int previous, int entry)
{
    // Also keeps the random choice from dividing by zero.
    if (group.entryCount == 0)
        return;
    if (entry == -1)
        entry = std::rand() % group.entryCount;
    const Entry& chosen = group.entries[entry];
    Item item;
    item.entry = entry;
    if (entry != previous && previous != -1 && group.entries[previous].type != chosen.type)
    {
        item.sound = chosen.preTrack;
        group.queue.push_back(item);
    }
    item.sound = chosen.track;
    group.queue.push_back(item);
}

// Restarts a queue group with all its entries in declared order; random choice begins only as
// UpdateQueue runs the queue down. For entries of types A, A, B the queue becomes track 0, track
// 1, pre-track 2, track 2. Nothing sounds until the next UpdateQueue. Groups with a loop track are
// left alone.
void CTrackManager::StartGroup(Group& group)
{
    if (!group.loopTrack.empty())
        return;
    // Must come before the clear, which loses the handles needed to stop the sounds.
    for (const Item& item : group.queue)
        if (item.playing)
            Audio().Stop(item.handle, 0.0f);
    group.queue.clear();
    for (int i = 0; i < group.entryCount; ++i)
        QueueTrack(group, i - 1, i);
}

void CTrackManager::InitTracks()
{
    for (float& factor : m_Factors)
        factor = 0.0f;
    m_ActiveGroup = -1;
    for (int g = 0; g < m_GroupCount; ++g)
    {
        Group& group = m_Groups[g];
        // Started and stopped at once: the tracks are ready to play.
        for (int i = 0; i < group.entryCount; ++i)
            for (const bw::Identifier* sound : {&group.entries[i].preTrack, &group.entries[i].track})
                Audio().Stop(PlayDeclared(*sound), 0.0f);
        group.initialised = true;
        // Sets the group to silence before its loop track starts, so that the track is not heard
        // until a fade-in.
        ApplyGroupVolume(g);
        if (!group.loopTrack.empty())
        {
            // Started again, not a second time over itself.
            Audio().Stop(group.loopHandle, 0.0f);
            group.loopHandle = Audio().Play(group.loopTrack, Declared, 100.0f, -2, -2, Declared);
        }
        else
            StartGroup(group);
    }
}

// Drops the items that have ended and starts the one that comes to the front, in the same call, so
// that a change of track costs no extra tick.
void CTrackManager::UpdateQueue(Group& group, int now)
{
    if (group.queue.empty())
    {
        // Before InitTracks a group stays empty. The refilled queue starts playing on the next
        // tick.
        if (group.initialised)
            StartGroup(group);
        return;
    }
    while (!group.queue.empty())
    {
        Item& front = group.queue.front();
        // An end time of -1 marks an item not yet started.
        if (front.endTime != -1 && front.endTime < now)
        {
            if (front.playing)
                Audio().Stop(front.handle, 0.0f);
            const int finishedEntry = front.entry;
            group.queue.pop_front();
            // Keeps a follower waiting: when one item is left, a random entry is queued behind it,
            // and that item's entry decides whether a pre-track is needed.
            if (group.queue.size() <= 1)
                QueueTrack(group, group.queue.empty() ? finishedEntry : group.queue.front().entry, -1);
            continue;
        }
        if (!front.playing)
        {
            // Refused (no device, a broken sound): it waits for the next tick
            // instead of ending at once and restarting the queue.
            const unsigned handle = PlayDeclared(front.sound);
            if (handle != 0)
            {
                front.handle = handle;
                front.playing = true;
                front.endTime = now + Audio().GetLength(handle);
            }
        }
        return;
    }
}

// x is the share of the fade still to go. With a duration of 1000, an end at 5000 and now at 4750
// it is 0.25: a fading-out group gets the factor 0.25, a fading-in one 0.75.
void CTrackManager::UpdateFades(int now)
{
    for (auto record = m_Fades.begin(); record != m_Fades.end();)
    {
        const int group = record->first;
        const Fade& fade = record->second;
        float x = static_cast<float>((fade.endTime - now) / fade.duration);
        // Written as a negation so that it also catches the NaN of 0/0, which a fade time of 0
        // gives in the tick it was added.
        if (!(x > 0.0f))
            x = 0.0f;
        m_Factors[group] = fade.direction == 0 ? x : 1.0f - x;
        ApplyGroupVolume(group);
        // The final factor is already applied here, so the record can go. A group becomes the
        // active one only when its fade-in is over.
        if (now > fade.endTime)
        {
            if (fade.direction == 1)
                m_ActiveGroup = group;
            record = m_Fades.erase(record);
        }
        else
            ++record;
    }
}

// Silent groups move through their queues too, so a group that fades in is heard wherever it has
// got to.
void CTrackManager::Update()
{
    const int now = Now();
    for (int g = 0; g < m_GroupCount; ++g)
        if (m_Groups[g].loopTrack.empty())
            UpdateQueue(m_Groups[g], now);
    UpdateFades(now);
}

// emplace adds nothing when the group already has a record; SetActiveGroup turns a running fade
// with Reverse.
void CTrackManager::AddFadeRecord(int group, int direction)
{
    const double now = Now();
    m_Fades.emplace(group, Fade{m_FadeTime, now + m_FadeTime, direction});
}

// Mirrors the time left, so the volume turns without a jump. A fade-in of 1000 ending at 5000 has
// the factor 0.7 at 4700; as a fade-out it now ends at 5400, with 700 left and so again 0.7.
void CTrackManager::Reverse(Fade& fade, int direction, int now)
{
    fade.direction = direction;
    fade.endTime = fade.duration - (fade.endTime - now) + now;
}

// Returns at once, leaving the volumes to later updates. An unknown id fades the active group out,
// and changes nothing while no group is active.
void CTrackManager::SetActiveGroup(const bw::Identifier& id)
{
    const int g = FindGroup(id);
    if (g == m_ActiveGroup)
        return;
    if (m_ActiveGroup != -1)
    {
        AddFadeRecord(m_ActiveGroup, 0);
        if (g != -1)
            AddFadeRecord(g, 1);
        // No group counts as active during a cross-fade; a further call then takes the path below.
        m_ActiveGroup = -1;
        return;
    }
    // No group is active: one may still be fading in. If that is the wanted group, it goes on
    // undisturbed. Otherwise the incoming group is turned back, and the wanted one is turned round
    // if it was fading out or gets a new fade-in. Asking for B and soon for A again thus reverses
    // both fades.
    const int now = Now();
    const auto own = m_Fades.find(g);
    if (own == m_Fades.end() || own->second.direction == 0)
        for (auto& record : m_Fades)
            if (record.second.direction == 1)
                Reverse(record.second, 0, now);
    if (own == m_Fades.end())
    {
        if (g != -1)
            AddFadeRecord(g, 1);
    }
    else if (own->second.direction == 0)
        Reverse(own->second, 1, now);
}

// Affects only a group with a queue, and leaves its volume and any fade as they are.
void CTrackManager::ReplayGroup(const bw::Identifier& id)
{
    const int g = FindGroup(id);
    if (g != -1)
        StartGroup(m_Groups[g]);
}
} // namespace game
