/*
 * Links an object to its record in the clip table and controls how its own time runs. Load points
 * the object straight at the key points inside the table, so the table has to outlive it;
 * MakeKeyPointsOwn replaces that with a private copy before an edit. Play, Pause and Stop keep the
 * timer, m_State and m_LastTime in step, and m_LastTime decides which key points the next timeline
 * step still has to pass. A change of key points, type or direction also drops the remembered
 * walk, which would otherwise go on from a state that no longer fits.
 */
#include "anim/clipobject.h"

#include <algorithm>
#include <cstdint>

#include "anim/clipsounds.h"
#include "anim/pathobject.h"
#include "core/littleendian.h"
#include "core/numbers.h"
#include "core/timemanager.h"

namespace bw
{
namespace misc
{
namespace anim
{
namespace
{
// Saturates instead of wrapping: a last key point at 2000000000 ms gives a ping-pong period of
// 4000000000, which comes out as 2147483647.
int ClampToInt(int64_t v)
{
    return static_cast<int>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
}
} // namespace

// Without a group no timer is attached here; object time is then counted from m_StartTime until
// EnsureTimer is called.
CClipObject::CClipObject(core::CGroupTimer* group)
    : m_UserFlags(0), m_SoundsDisabled(false), m_Visible(true), m_OwnsKeyPoints(false),
      m_State(AnimationStateStopped), m_Type(AnimationTypeOnce), m_Direction(AnimationDirectionForward),
      m_LastTime(-1), m_TableKeys(nullptr), m_TableSounds(nullptr), m_TableKeyCount(0), m_TableSoundCount(0),
      m_RestSounds(false), m_SegmentFrom(-1), m_SegmentTo(-1),
      m_TimeManager(core::CTimeManager::GetInstance()), m_Timer(nullptr), m_StartTime(0)
{
    if (group)
        m_Timer = m_TimeManager->AttachTimer(group);
    else
        m_StartTime = m_TimeManager->GetCurrentTime();
}

// The copy gets a timer handle of its own, since each object releases its handle on destruction.
// The two memos are not copied, so the copy's first walk starts afresh from m_LastTime.
CClipObject::CClipObject(const CClipObject& other)
    : CLiveObject(other), m_Path(other.m_Path), m_Record(other.m_Record), m_UserFlags(other.m_UserFlags),
      m_SoundsDisabled(other.m_SoundsDisabled), m_Visible(other.m_Visible),
      m_OwnsKeyPoints(other.m_OwnsKeyPoints), m_State(other.m_State), m_Type(other.m_Type),
      m_Direction(other.m_Direction), m_LastTime(other.m_LastTime), m_TableKeys(other.m_TableKeys),
      m_TableSounds(other.m_TableSounds), m_TableKeyCount(other.m_TableKeyCount),
      m_TableSoundCount(other.m_TableSoundCount), m_RestSounds(other.m_RestSounds),
      m_OwnKeys(other.m_OwnKeys), m_SegmentFrom(other.m_SegmentFrom), m_SegmentTo(other.m_SegmentTo),
      m_Current(other.m_Current), m_TimeManager(other.m_TimeManager),
      m_Timer(other.m_Timer ? other.m_Timer->Clone(nullptr) : nullptr), m_StartTime(other.m_StartTime)
{
}

// The sounds are looked up by the object's address, so they have to be stopped before that address
// becomes invalid.
CClipObject::~CClipObject()
{
    clipsounds::DropFinished(this);
    clipsounds::StopAll(this);
    core::ReleaseTimerHandle(&m_Timer);
}

void CClipObject::EnsureTimer()
{
    if (m_Timer)
        return;
    // Read before the timer is attached: from then on object time comes from the timer, and the
    // time elapsed since m_StartTime would be lost.
    const int now = GetObjectTime();
    m_Timer = m_TimeManager->AttachTimer(m_TimeManager->GetRootGroup());
    m_Timer->SetTime(now);
}

Location CClipObject::GetLocation() const
{
    Location location(GetPoly());
    location.Pos = GetPos();
    location.Angle = GetAngle();
    return location;
}

bool CClipObject::IsContains(const Vector<float>& point) const
{
    return GetLocation().IsContains(point);
}

// Returns the object to the table's key points, discarding a private copy. The record's storage is
// referenced, not copied.
void CClipObject::Load(const ClipObjectBase& record, const LoadPathHelper& paths)
{
    m_OwnKeys.clear();
    m_OwnsKeyPoints = false;
    StopAllSounds();
    m_TableKeys = record.KeyPoints();
    // Both memos describe the former key points and must not be applied to the new ones.
    m_WalkMemo = WalkMemo();
    m_SegmentMemo = SegmentMemo();
    m_TableKeyCount = static_cast<uint8_t>(record.KeyPointCount());
    m_TableSoundCount = static_cast<uint8_t>(record.SoundPointCount());
    // The sound points follow the last key point directly, so the key count has to be set first.
    m_TableSounds = m_TableKeys + cliplayout::KeyPointSize * m_TableKeyCount;
    m_RestSounds = false;
    for (unsigned i = 0; i < m_TableSoundCount; ++i)
        m_RestSounds = m_RestSounds || record.SoundPointKey(i) == -1;
    m_Record = record;
    // SetPos consults m_Record and the path. On a first load no path is set yet, so the recorded
    // position is stored unchanged.
    SetPos(record.Pos());
    SetPoly(record.Poly());
    SetAngle(record.Angle());
    SetColor(record.Color());
    SetAdditiveBlend(record.IsAdditive());
    SetFlipFlags(record.FlipFlags());
    m_UserFlags = record.UserFlags();
    m_Visible = record.IsVisible();
    // Only the enumerations' values: a negative one is no type either.
    const int32_t type = record.AnimationType(), direction = record.AnimationDirection();
    // A value outside the enumeration leaves the present type in place.
    if (type >= AnimationTypeOnce && type <= AnimationTypePingPong)
        m_Type = static_cast<AnimationTypes>(type);
    if (direction >= AnimationDirectionForward && direction <= AnimationDirectionBackward)
        m_Direction = static_cast<AnimationDirections>(direction);
    const ClipId path = record.PathId();
    if (!path.empty())
        SetPath(paths.FindPath(path));
}

// Sounds already running are muted or unmuted, not stopped.
void CClipObject::DisableSounds(bool disable)
{
    if (disable == m_SoundsDisabled)
        return;
    m_SoundsDisabled = disable;
    clipsounds::DropFinished(this);
    clipsounds::Mute(this, disable);
}

void CClipObject::StopAllSounds()
{
    clipsounds::DropFinished(this);
    clipsounds::StopAll(this);
}

void CClipObject::Play()
{
    if (m_State == AnimationStatePaused)
    {
        clipsounds::DropFinished(this);
        clipsounds::Pause(this, false);
    }
    if (m_Timer && m_Timer->IsPaused())
        m_Timer->Pause(false);
    // One millisecond back, so that a key point lying exactly at the present time still counts as
    // not passed. After Stop the time is 0 and this gives -1, the value from which a timeline with
    // a single key point is shown.
    m_LastTime = GetObjectTime() - 1;
    m_State = AnimationStatePlaying;
}

void CClipObject::Pause()
{
    clipsounds::DropFinished(this);
    clipsounds::Pause(this, true);
    if (GetKeyPointCount() == 0)
        return;
    EnsureTimer();
    if (!m_Timer->IsPaused())
        m_Timer->Pause(true);
    m_State = AnimationStatePaused;
}

// Without key points only the sounds stop; the timer and the state stay as they were.
void CClipObject::Stop()
{
    StopAllSounds();
    if (GetKeyPointCount() == 0)
        return;
    EnsureTimer();
    // The time is set to 0 and the timer held there, so a later Play begins at the first key
    // points again.
    m_Timer->SetTime(0);
    if (!m_Timer->IsPaused())
        m_Timer->Pause(true);
    m_LastTime = -1;
    m_State = AnimationStateStopped;
}

ClipId CClipObject::GetId() const
{
    return m_Record.IsNull() ? ClipId() : m_Record.Id();
}

bool CClipObject::IsSnapToPath() const
{
    return !m_Record.IsNull() && m_Record.IsSnapToPath();
}

CPathObject* CClipObject::GetPath() const
{
    return m_Path.Get();
}

bool CClipObject::FollowsPath() const
{
    return GetPath() && IsSnapToPath();
}

Vector<float> CClipObject::PathPosition(float k) const
{
    const CPathObject* path = GetPath();
    return path ? path->GetSpline().GetPointAt(k) : GetPos();
}

// On a path the given point only selects the nearest curve parameter; what gets stored is the
// curve's point there, and the distance to it is discarded.
void CClipObject::SetPos(const Vector<float>& pos)
{
    if (!FollowsPath())
    {
        DoSetPos(pos);
        return;
    }
    Vector<float> offset;
    DoSetPos(PathPosition(GetPath()->GetSpline().GetNearestParameter(pos, offset)));
}

void CClipObject::SetAnimationType(AnimationTypes type)
{
    if (type < AnimationTypeOnce || type > AnimationTypePingPong)
        return;
    m_Type = type;
    // Null keys mark the memo as empty; the next walk then works out its position under the new
    // type.
    m_WalkMemo.keys = nullptr;
}

void CClipObject::SetAnimationDirection(AnimationDirections direction)
{
    if (direction < AnimationDirectionForward || direction > AnimationDirectionBackward)
        return;
    m_Direction = direction;
    m_WalkMemo.keys = nullptr;
}

int CClipObject::GetPeriodTime() const
{
    const unsigned count = GetKeyPointCount();
    if (count == 0)
        return 0;
    // Held in 64 bits so that doubling cannot overflow before the clamp.
    const int64_t last = KeyTime(count - 1);
    return ClampToInt(m_Type == AnimationTypePingPong ? 2 * last : last);
}

// Folds with a remainder, but shows the end of a round as its end and not as the start of the
// next. With the last key point at 100, a loop at time 200 gives 100, and only time 0 itself gives
// 0.
int CClipObject::GetTime() const
{
    const unsigned count = GetKeyPointCount();
    const int64_t last = count ? KeyTime(count - 1) : 0;
    // Also keeps the remainders below from dividing by zero when the only key time is 0.
    if (last == 0)
        return 0;
    const int64_t r = GetObjectTime();
    const bool backward = m_Direction == AnimationDirectionBackward;
    if (m_Type == AnimationTypePingPong)
    {
        // With last = 100 and time 150, d is 150 and forward play gives 200 - 150 = 50. Backward
        // play at time 30 gives 100 - 30 = 70, and at time 200 it is back at 100.
        int64_t d = r % (2 * last);
        if (d == 0 && r != 0)
            d = 2 * last;
        if (backward)
            return ClampToInt(d > last ? d - last : last - d);
        return ClampToInt(d <= last ? d : 2 * last - d);
    }
    int64_t result;
    if (m_Type == AnimationTypeLoop)
    {
        result = r % last;
        if (result == 0 && r != 0)
            result = last;
    }
    else
        result = std::max(std::min(r, std::max<int64_t>(0, last)), std::min<int64_t>(0, last));
    return ClampToInt(backward ? last - result : result);
}

KeyPoint CClipObject::GetState() const
{
    KeyPoint state;
    state.Pos = GetPos();
    state.Poly = GetPoly();
    state.Angle = GetAngle();
    state.Color = GetColor();
    state.FlipFlags = GetFlipFlags();
    state.CustomFlags = GetCustomFlags();
    if (FollowsPath())
    {
        Vector<float> offset;
        state.PathK = GetPath()->GetSpline().GetNearestParameter(state.Pos, offset);
    }
    return state;
}

// Searches the record's sound points, so edits to a private copy of the key points do not change
// the answer.
ClipId CClipObject::GetSound(int k) const
{
    if (m_Record.IsNull())
        return ClipId();
    for (unsigned i = 0; i < m_Record.SoundPointCount(); ++i)
        if (m_Record.SoundPointKey(i) == k)
            return m_Record.SoundPointId(i);
    return ClipId();
}

void CClipObject::MakeKeyPointsOwn()
{
    if (m_OwnsKeyPoints)
        return;
    const unsigned count = GetKeyPointCount();
    m_OwnKeys.clear();
    m_OwnKeys.reserve(count);
    // GetKeyPoint reads the table only while m_OwnsKeyPoints is false, so the flag may be set only
    // after the copy is complete.
    for (unsigned i = 0; i < count; ++i)
        m_OwnKeys.push_back(GetKeyPoint(i));
    m_OwnsKeyPoints = true;
    m_WalkMemo.keys = nullptr;
    m_SegmentMemo.keys = nullptr;
}

std::vector<KeyPoint>& CClipObject::OwnKeyPoints()
{
    MakeKeyPointsOwn();
    return m_OwnKeys;
}

// Takes the private copy even when no key point matches. With equal times the first one wins. The
// pointer goes into m_OwnKeys and is invalid once that vector reallocates or Load clears it.
KeyPoint* CClipObject::GetKeyPointByTime(int t)
{
    MakeKeyPointsOwn();
    for (KeyPoint& k : m_OwnKeys)
        if (k.Time == t)
            return &k;
    return nullptr;
}
} // namespace anim
} // namespace misc
} // namespace bw
