// The base of every object of a clip: the link to its record in the clips
// table, its own timeline (object time, playing state, animation type and
// direction), the state last interpolated from its key points, the path it
// follows and the sounds it started. The derived classes hold the drawable
// state and draw it.
//
// Object time is the object's timer's time when it has one, else the time
// manager's time less the start time; milliseconds throughout.
#pragma once

#include <cstdint>
#include <vector>

#include "anim/cliptable.h"
#include "core/color.h"
#include "core/geometry.h"
#include "core/littleendian.h"
#include "core/liveobject.h"

namespace bw
{
namespace core
{
class CGroupTimer;
class CTimeManager;
class CTimer;
} // namespace core
namespace graphics
{
class CRenderer;
}

namespace misc
{
namespace anim
{
class CPathObject;

class CClipObject : public CLiveObject
{
public:
    enum AnimationStates
    {
        AnimationStatePlaying = 0,
        AnimationStatePaused = 1,
        AnimationStateStopped = 2
    };
    enum AnimationTypes
    {
        AnimationTypeOnce = 0,
        AnimationTypeLoop = 1,
        AnimationTypePingPong = 2
    };
    enum AnimationDirections
    {
        AnimationDirectionForward = 0,
        AnimationDirectionBackward = 1
    };
    enum FlipFlags
    {
        FlipHorizontal = 1,
        FlipVertical = 2
    };

    // Finds the path of a clip by id while the clip loads its objects.
    class LoadPathHelper
    {
    public:
        virtual ~LoadPathHelper() = default;
        // Null for an empty or unknown id.
        virtual CPathObject* FindPath(const ClipId& id) const = 0;
    };

    // With a group the object gets a timer of its own there; without, object
    // time starts at 0 now.
    explicit CClipObject(core::CGroupTimer* group = nullptr);
    CClipObject(const CClipObject& other);
    CClipObject& operator=(const CClipObject&) = delete;
    virtual ~CClipObject();

    virtual void Draw(graphics::CRenderer* renderer) const = 0;
    // Once per frame, before UpdateAnimation.
    virtual void Update() {}
    virtual ClipId GetResourceId() const { return ClipId(); }
    virtual Vector<float> GetPos() const = 0;
    virtual void SetPoly(const Poly4& poly) = 0;
    virtual Poly4 GetPoly() const = 0;
    virtual void ResetPoly() = 0;
    virtual void SetAngle(float angle) = 0;
    virtual float GetAngle() const = 0;
    virtual void SetColor(const graphics::Color& color) = 0;
    virtual graphics::Color GetColor() const = 0;
    virtual void SetAdditiveBlend(bool additive) = 0;
    virtual bool IsAdditiveBlend() const = 0;
    virtual int GetFlipFlags() const = 0;
    virtual void SetFlipFlags(int flags) = 0;
    virtual void AddFlipFlags(int flags) { SetFlipFlags(GetFlipFlags() | flags); }
    virtual void RemFlipFlags(int flags) { SetFlipFlags(GetFlipFlags() & ~flags); }
    virtual int GetCustomFlags() const = 0;
    virtual void SetCustomFlags(int flags) = 0;
    virtual void AddCustomFlags(int flags) { SetCustomFlags(GetCustomFlags() | flags); }
    virtual void RemCustomFlags(int flags) { SetCustomFlags(GetCustomFlags() & ~flags); }
    virtual void SnapToPath(bool) {}
    // The path is another clip's object: held by a checked handle, so a
    // path its clip let go of is no path.
    virtual void SetPath(CLiveRef<CPathObject> path) { m_Path = path; }
    virtual Location GetLocation() const;
    virtual bool IsContains(const Vector<float>& point) const;
    virtual void Reload() {}
    // The common part of the record; the key points are applied by the
    // first timeline step.
    virtual void Load(const ClipObjectBase& record, const LoadPathHelper& paths);
    virtual const char* GetType() const = 0;
    virtual CClipObject* Clone() const = 0;
    virtual void DisableSounds(bool disable);
    virtual void StopAllSounds();
    // Jumps to ms; with apply, shows the state there (key points exactly at
    // ms are passed).
    virtual void SetTime(int ms, bool apply);
    // Moves to ms as if the time had passed, passing the key points between.
    virtual void MoveTime(int ms, bool apply);
    virtual void Play();
    virtual void Pause();
    virtual void Stop();
    // Stores the position without looking at the path.
    virtual void DoSetPos(const Vector<float>& pos) = 0;

    ClipId GetId() const;
    CPathObject* GetPath() const;
    bool IsSnapToPath() const;
    // Onto the nearest point of the path when the record snaps to one.
    void SetPos(const Vector<float>& pos);
    bool IsVisible() const { return m_Visible; }
    void SetVisible(bool visible) { m_Visible = visible; }
    int GetUserFlags() const { return m_UserFlags; }
    void SetUserFlags(int flags) { m_UserFlags = flags; }
    AnimationStates GetAnimationState() const { return m_State; }
    AnimationTypes GetAnimationType() const { return m_Type; }
    AnimationDirections GetAnimationDirection() const { return m_Direction; }
    // Values beyond the enumerations are ignored.
    void SetAnimationType(AnimationTypes type);
    void SetAnimationDirection(AnimationDirections direction);
    // The last key point's time, doubled for ping-pong; 0 without key points.
    int GetPeriodTime() const;
    // Object time folded into one period.
    int GetTime() const;
    // The present drawable state as a key point (time 0, no interpolation).
    KeyPoint GetState() const;
    // The sound of the first sound point at key time k; empty when none.
    ClipId GetSound(int k) const;
    // A key point of this object's own copy (made on first use) at time t.
    KeyPoint* GetKeyPointByTime(int t);
    // Copy on write: the object takes a private copy of its key points.
    void MakeKeyPointsOwn();
    bool OwnsKeyPoints() const { return m_OwnsKeyPoints; }
    // The per-frame timeline step.
    void UpdateAnimation();

    const ClipObjectBase& GetRecord() const { return m_Record; }
    unsigned GetKeyPointCount() const
    {
        if (m_OwnsKeyPoints)
            return static_cast<unsigned>(m_OwnKeys.size());
        return m_TableKeyCount;
    }
    KeyPoint GetKeyPoint(unsigned i) const
    {
        return m_OwnsKeyPoints ? m_OwnKeys[i] : ReadKeyPoint(m_TableKeys + cliplayout::KeyPointSize * i);
    }
    // The key points between which the state was last interpolated (indices;
    // -1 before the first interpolation).
    int GetSegmentFrom() const { return m_SegmentFrom; }
    int GetSegmentTo() const { return m_SegmentTo; }
    core::CTimer* GetTimer() const { return m_Timer; }

protected:
    // Stores the position (already placed on the path) and the state's
    // polygon, angle, colour and flags; through the setters by default.
    virtual void ShowState(const Vector<float>& pos, const KeyPoint& state);
    // The object's own key points (made private on first use), to edit.
    std::vector<KeyPoint>& OwnKeyPoints();
    // The object time.
    int GetObjectTime() const;

private:
    // Read where the timeline walks, once or more an object a frame.
    int32_t KeyTime(unsigned i) const
    {
        if (m_OwnsKeyPoints)
            return m_OwnKeys[i].Time;
        return static_cast<int32_t>(
            core::ReadU32LE(m_TableKeys + cliplayout::KeyPointSize * i + cliplayout::KeyTime));
    }
    bool KeyInterpolates(unsigned i) const
    {
        if (m_OwnsKeyPoints)
            return m_OwnKeys[i].Interpolate;
        return m_TableKeys[cliplayout::KeyPointSize * i + cliplayout::KeyInterpolate] != 0;
    }
    void SetObjectTime(int ms);
    void EnsureTimer();
    // Where a walk over the key points stands: the key point it reached,
    // the direction it goes, the timeline time of that key point, and the
    // segment it ends: the time from the key point before it and whether
    // that one interpolates.
    struct WalkState
    {
        int cur, step, start, end;
        int64_t acc, span;
        bool interpolates;
    };
    // The timeline as a walk sees it: one round and the type it plays with.
    struct WalkTimeline
    {
        int64_t period, round;
        AnimationTypes type;
    };
    // What the last walk ended with, to go on from when the next one starts
    // at its end time: walks over the same key points of the table, of the
    // same type and direction, that start from the same time reach the same
    // state. Key points of the object's own copy are never taken from it;
    // setting the type or the direction, and taking a copy of the key
    // points, let go of what was kept.
    struct WalkMemo
    {
        const uint8_t* keys = nullptr; // null: nothing kept
        int64_t at = 0;                // the walk's end time
        // The last times from which a fresh walk of a repeating timeline
        // starts where this one did: the same period and round.
        int64_t resumeFrom = 0, resumeUntil = 0;
        WalkTimeline timeline = {0, 0, AnimationTypeOnce};
        WalkState state = {0, 0, 0, 0, 0, 0, false};
    };

    // Where a step of the walk leaves it: at the first key point after the
    // time it went to, or over (a timeline played once, past its end).
    enum class WalkStop
    {
        AtNextKey,
        Over
    };

    void Evaluate(int now);
    void EvaluateStopped(int now);
    // The walk: resumed from the memo or started afresh up to the last time,
    // then on to now past the key points in between, then the segment now
    // lies on. The memo then holds where it ends, or nothing once it is over.
    void Walk(int now);
    // A timeline of one key point shows it once, from a last time of -1.
    void WalkOneKey(int now);
    // Starts the memo's walk afresh at the start of the period and round of
    // last and goes past every key point up to last without showing it.
    WalkStop StartWalk(int64_t last);
    // Shows every key point the memo's walk passes up to now and starts its
    // sounds, as long ago as it was passed.
    WalkStop PassKeysTo(int now);
    // The segment from the key point before the memo's walk position to it,
    // at now; nothing when none was passed yet, when now is the segment's
    // start, or the segment takes no time or does not interpolate.
    void ShowSegmentAt(int now);
    WalkTimeline Timeline() const;
    // Whether the memo holds the state of a fresh walk that has passed time
    // last.
    bool ResumeWalk(int64_t last) const;
    void Advance(WalkState& state, AnimationTypes type) const;
    // Shows a key point or the interpolated state.
    void Apply(const KeyPoint& state);
    void FillSegment(unsigned from, unsigned to);
    void Interpolate(unsigned from, unsigned to, float h);
    void StartSounds(int keyTime, int elapsed);
    // Starts the sound as if it had played for elapsed ms.
    void PlaySound(const ClipId& id, int elapsed);
    Vector<float> PathPosition(float k) const;
    bool FollowsPath() const;

    CLiveRef<CPathObject> m_Path;
    ClipObjectBase m_Record;
    int m_UserFlags;
    bool m_SoundsDisabled;
    bool m_Visible;
    bool m_OwnsKeyPoints;
    AnimationStates m_State;
    AnimationTypes m_Type;
    AnimationDirections m_Direction;
    int m_LastTime;               // the object time processed up to; -1: none
    const uint8_t* m_TableKeys;   // the record's key points in the table
    const uint8_t* m_TableSounds; // and its sound points, after them
    // The record's counts, read once: the timeline asks for them every frame.
    uint8_t m_TableKeyCount, m_TableSoundCount;
    // Whether a sound point has key time -1, started by every interpolated
    // frame.
    bool m_RestSounds;
    std::vector<KeyPoint> m_OwnKeys;
    int m_SegmentFrom, m_SegmentTo;
    // The two key points of that segment as read from the table (keys: the
    // table's key points they came from; null: none kept, as after taking a
    // copy of the key points). Frames inside one segment read them once.
    // The steady properties, the same at both ends, are stored in m_Current
    // once.
    struct SegmentMemo
    {
        const uint8_t* keys = nullptr;
        KeyPoint from, to;
        bool steadyPos = false, steadyAngle = false, steadyColor = false, steadyPoly = false;
    };
    SegmentMemo m_SegmentMemo;
    WalkMemo m_WalkMemo;
    KeyPoint m_Current;
    // The process's time manager, looked up once: it lives to the process's
    // end.
    core::CTimeManager* m_TimeManager;
    core::CTimer* m_Timer;
    int m_StartTime;
};
} // namespace anim
} // namespace misc
} // namespace bw
