// The game's music: up to five track groups, each also a volume group of the
// audio manager under its id. Every group plays all the time, silent unless
// it is the active or a fading one; a cross-fade moves the volumes of two
// groups. A group repeats its loop track or plays a queue of its entries in
// random order, with an entry's pre-track first when the kind of music
// changes.
#pragma once

#include "core/bwstring.h"
#include "core/idpool.h"

#include <list>
#include <map>

namespace bw
{
namespace core
{
class CSettingsGroup;
class CTimeManager;
class CTimer;
} // namespace core
} // namespace bw

namespace game
{
class CTrackManager
{
public:
    static const int MaxGroups = 5;
    static const int MaxEntries = 10;

    // Over the application's time manager; destroyed at process exit.
    static CTrackManager* Instance();

    // Its timer hangs from the root of time.
    explicit CTrackManager(bw::core::CTimeManager& time);
    ~CTrackManager();
    CTrackManager(const CTrackManager&) = delete;
    CTrackManager& operator=(const CTrackManager&) = delete;

    // "tracks_options" of the application's "Constants".
    void LoadTracksOptions();
    void LoadTracksOptions(const bw::core::CSettingsGroup& constants);
    // Once per tick.
    void Update();
    void SetVolume(float volume);

    void InitTracks();
    void SetActiveGroup(const bw::Identifier& id);
    void ReplayGroup(const bw::Identifier& id);

    int GetGroupCount() const { return m_GroupCount; }
    int GetActiveGroup() const { return m_ActiveGroup; }
    float GetFadeTime() const { return m_FadeTime; }
    float GetFadeFactor(int group) const { return m_Factors[group]; }
    // The sound ids of a group's queue, front first.
    std::list<bw::Identifier> GetQueue(int group) const;

private:
    struct Item
    {
        bool playing = false;
        unsigned handle = 0;
        int entry = -1;
        double endTime = -1;
        bw::Identifier sound;
    };
    struct Entry
    {
        bw::Identifier preTrack;
        bw::Identifier track;
        bw::Identifier type;
    };
    struct Group
    {
        std::list<Item> queue;
        bw::Identifier id;
        bw::Identifier loopTrack;
        Entry entries[MaxEntries];
        int entryCount = 0;
        bool initialised = false;
        unsigned loopHandle = 0; // the loop track's instance, stopped when it starts again
    };
    struct Fade
    {
        double duration;
        double endTime;
        int direction; // 0 out, 1 in
    };

    int Now() const;
    void QueueTrack(Group& group, int previous, int entry);
    void StartGroup(Group& group);
    void UpdateQueue(Group& group, int now);
    void UpdateFades(int now);
    void AddFadeRecord(int group, int direction);
    void Reverse(Fade& fade, int direction, int now);
    void ApplyGroupVolume(int group);
    int FindGroup(const bw::Identifier& id) const;

    bw::core::CTimeManager* m_Time;
    bw::core::CTimer* m_Timer;
    int m_GroupCount;
    float m_FadeTime;
    float m_Volume;
    float m_Factors[MaxGroups];
    Group m_Groups[MaxGroups];
    std::map<bw::Identifier, int, bw::StringLess> m_Ids;
    int m_ActiveGroup;
    std::map<int, Fade> m_Fades;
};
} // namespace game
