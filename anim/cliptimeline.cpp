// The timeline of a clip object: object time to key points passed, the state
// interpolated between them, and the sounds they start.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "anim/clipobject.h"
#include "anim/clipsounds.h"
#include "anim/pathobject.h"
#include "core/timemanager.h"
#include "sound/audiomanager.h"

namespace bw
{
namespace misc
{
namespace anim
{
namespace
{
// A path parameter folded into 0..1; a negative one counts from the end.
float FoldParameter(float x)
{
    float m = std::fabs(x);
    if (m > 1.001f)
        m -= std::trunc(m);
    return x < 0 ? 1 - m : m;
}

float Lerp(float a, float b, float h)
{
    return a + (b - a) * h;
}

// A property with this value at both ends of a segment: finite, so that
// blending it gives the value itself at every fraction in 0..1.
bool Steady(float a, float b)
{
    return a == b && std::isfinite(a);
}

int16_t LerpChannel(int16_t a, int16_t b, float h)
{
    const float v = Lerp(a, b, h);
    return static_cast<int16_t>(std::max(-32768.0f, std::min(32767.0f, v)));
}

// value / step * step for a step above 0: in 32 bits when both fit, as the
// times of a clip do (64-bit division is several times slower).
int64_t DownToMultiple(int64_t value, int64_t step)
{
    if (value >= INT32_MIN && value <= INT32_MAX && step <= INT32_MAX)
        return int64_t(int32_t(value) / int32_t(step)) * step;
    return value / step * step;
}

// The parameter between a and b on a closed path: the shorter way round, a
// tie going backward.
float ClosedPathParameter(float a, float b, float h)
{
    const float forward = (a <= b && b <= 1.001f) ? b - a : 1 - a + b;
    const float backward = (b >= 0 && b <= a) ? a - b : 1 - b + a;
    return FoldParameter(backward <= forward ? a - backward * h : a + forward * h);
}
} // namespace

int CClipObject::GetObjectTime() const
{
    return m_Timer ? m_Timer->GetTime() : m_TimeManager->GetCurrentTime() - m_StartTime;
}

void CClipObject::SetObjectTime(int ms)
{
    if (m_Timer)
        m_Timer->SetTime(ms);
    else
        m_StartTime = m_TimeManager->GetCurrentTime() - ms;
}

void CClipObject::SetTime(int ms, bool apply)
{
    if (GetKeyPointCount() == 0)
        return;
    SetObjectTime(ms);
    m_LastTime = ms - 1;
    if (apply)
        Evaluate(ms);
}

void CClipObject::MoveTime(int ms, bool apply)
{
    if (GetKeyPointCount() == 0)
        return;
    SetObjectTime(ms);
    if (apply)
        Evaluate(ms);
}

void CClipObject::UpdateAnimation()
{
    const int now = GetObjectTime();
    if (now == m_LastTime || GetKeyPointCount() == 0)
        return;
    Evaluate(now);
}

void CClipObject::Evaluate(int now)
{
    if (m_State == AnimationStateStopped)
        EvaluateStopped(now);
    else
        Walk(now);
}

void CClipObject::EvaluateStopped(int now)
{
    const unsigned count = GetKeyPointCount();
    m_LastTime = now;
    if (count == 1)
    {
        Apply(GetKeyPoint(0));
        StartSounds(-1, 0);
        return;
    }
    if (KeyTime(count - 1) < now)
    {
        Interpolate(count - 1, count - 1, 0.5f);
        return;
    }
    for (unsigned i = 0; i + 1 < count; ++i)
    {
        const int64_t from = KeyTime(i), to = KeyTime(i + 1);
        if (from > now || now > to)
            continue;
        float h = 0;
        // Key points at one time: the later one's state, as the walk shows.
        if (KeyInterpolates(i))
            h = to > from ? float(now - from) / float(to - from) : 1.0f;
        Interpolate(i, i + 1, h);
        return;
    }
}

CClipObject::WalkTimeline CClipObject::Timeline() const
{
    const unsigned count = GetKeyPointCount();
    // One round of the walk, whatever the order of the times in between.
    const int64_t period = GetPeriodTime();
    const int64_t round =
        (int64_t(KeyTime(count - 1)) - KeyTime(0)) * (m_Type == AnimationTypePingPong ? 2 : 1);
    // A timeline that takes no time to repeat is played once.
    return WalkTimeline{period, round, period > 0 && round > 0 ? m_Type : AnimationTypeOnce};
}

void CClipObject::Advance(WalkState& s, AnimationTypes type) const
{
    if (s.cur == s.end)
    {
        if (type == AnimationTypeLoop)
        {
            s.cur = s.start;
            return;
        }
        s.step = -s.step;
        std::swap(s.start, s.end);
    }
    const int next = s.cur + s.step;
    const int64_t diff = int64_t(KeyTime(next)) - KeyTime(s.cur);
    s.acc += diff * s.step;
    s.span = std::llabs(diff);
    s.interpolates = KeyInterpolates(s.cur);
    s.cur = next;
}

inline bool CClipObject::ResumeWalk(int64_t last) const
{
    const WalkMemo& m = m_WalkMemo;
    if (!m.keys || m.at != last)
        return false;
    return last == -1 || m.timeline.type == AnimationTypeOnce ||
           (last >= m.resumeFrom && last < m.resumeUntil);
}

inline void CClipObject::WalkOneKey(int now)
{
    if (m_LastTime == -1)
    {
        Apply(GetKeyPoint(0));
        StartSounds(0, 0);
    }
    m_LastTime = now;
}

// Out of line, as are the key points passed: most frames resume the walk
// and pass none.
__attribute__((noinline)) CClipObject::WalkStop CClipObject::StartWalk(int64_t last)
{
    const int count = static_cast<int>(GetKeyPointCount());
    WalkMemo& memo = m_WalkMemo;
    memo.keys = m_OwnsKeyPoints ? nullptr : m_TableKeys;
    memo.timeline = Timeline();
    const WalkTimeline& t = memo.timeline;
    // The walk starts at last folded into its period, then into its round.
    int64_t periodBase = 0, base = 0;
    if (last != -1 && t.type != AnimationTypeOnce)
    {
        periodBase = DownToMultiple(last, t.period);
        base = periodBase;
        if (last - base >= t.round)
            base += DownToMultiple(last - base, t.round);
    }
    // Times below 0 are not resumed from: they fold from another side.
    memo.resumeFrom = std::max<int64_t>(base, 0);
    memo.resumeUntil = std::min(periodBase + t.period, base + t.round);
    const int step = m_Direction == AnimationDirectionBackward ? -1 : 1;
    const int first = step > 0 ? 0 : count - 1, end = step > 0 ? count - 1 : 0;
    WalkState& s = memo.state;
    s = WalkState{first, step, first, end, base, 0, false};
    while (s.acc <= last)
    {
        if (s.cur == s.end && t.type == AnimationTypeOnce)
            return WalkStop::Over;
        Advance(s, t.type);
    }
    return WalkStop::AtNextKey;
}

__attribute__((noinline)) CClipObject::WalkStop CClipObject::PassKeysTo(int now)
{
    WalkState& s = m_WalkMemo.state;
    const AnimationTypes type = m_WalkMemo.timeline.type;
    while (s.acc <= now)
    {
        Apply(GetKeyPoint(s.cur));
        StartSounds(KeyTime(s.cur), static_cast<int>(now - s.acc));
        if (s.cur == s.end && type == AnimationTypeOnce)
            return WalkStop::Over;
        Advance(s, type);
    }
    return WalkStop::AtNextKey;
}

inline void CClipObject::ShowSegmentAt(int now)
{
    const WalkState& s = m_WalkMemo.state;
    if (s.cur == s.start)
        return; // nothing passed yet: there is no segment before now
    const int64_t from = s.acc - s.span;
    if (now == from || s.span == 0 || !s.interpolates)
        return;
    const float h = std::max(0.0f, std::min(1.0f, float(now - from) / float(s.span)));
    Interpolate(s.cur - s.step, s.cur, h);
}

void CClipObject::Walk(int now)
{
    if (GetKeyPointCount() == 1)
    {
        WalkOneKey(now);
        return;
    }
    // Time that ran backwards is walked again from its own period.
    if (m_LastTime != -1 && now < m_LastTime)
        m_LastTime = now - 1;
    const int64_t last = m_LastTime;
    if (!ResumeWalk(last) && StartWalk(last) == WalkStop::Over)
    {
        // Everything was passed before: the last time stays.
        m_WalkMemo.keys = nullptr;
        return;
    }
    if (m_WalkMemo.state.acc <= now && PassKeysTo(now) == WalkStop::Over)
    {
        m_LastTime = now;
        m_WalkMemo.keys = nullptr;
        return;
    }
    m_LastTime = now;
    m_WalkMemo.at = now;
    ShowSegmentAt(now);
}

inline void CClipObject::Apply(const KeyPoint& state)
{
    // Only an object given a path asks its record whether it snaps to it;
    // the others show the state's own position, not a copy of it.
    if (m_Path.IsSet() && FollowsPath())
        ShowState(PathPosition(state.PathK), state);
    else
        ShowState(state.Pos, state);
}

void CClipObject::ShowState(const Vector<float>& pos, const KeyPoint& state)
{
    DoSetPos(pos);
    SetPoly(state.Poly);
    SetAngle(state.Angle);
    SetColor(state.Color);
    SetFlipFlags(state.FlipFlags);
    SetCustomFlags(state.CustomFlags);
}

// The segment's key points, read once, and what of the state they leave
// unchanged, stored once: a property the same at both ends blends to that
// value at every fraction.
void CClipObject::FillSegment(unsigned from, unsigned to)
{
    SegmentMemo& memo = m_SegmentMemo;
    memo.from = GetKeyPoint(from);
    memo.to = GetKeyPoint(to);
    memo.keys = m_OwnsKeyPoints ? nullptr : m_TableKeys;
    const KeyPoint& a = memo.from;
    const KeyPoint& b = memo.to;
    KeyPoint& s = m_Current;
    memo.steadyPos = Steady(a.Pos.X, b.Pos.X) && Steady(a.Pos.Y, b.Pos.Y);
    if (memo.steadyPos)
        s.Pos = Vector<float>(Lerp(a.Pos.X, a.Pos.X, 0), Lerp(a.Pos.Y, a.Pos.Y, 0));
    memo.steadyAngle = Steady(a.Angle, b.Angle);
    if (memo.steadyAngle)
        s.Angle = Lerp(a.Angle, a.Angle, 0);
    memo.steadyColor = a.Color == b.Color;
    if (memo.steadyColor)
        s.Color = a.Color;
    memo.steadyPoly = true;
    for (int i = 0; i < 4; ++i)
        memo.steadyPoly = memo.steadyPoly && Steady(a.Poly.Points[i].X, b.Poly.Points[i].X) &&
                          Steady(a.Poly.Points[i].Y, b.Poly.Points[i].Y);
    if (memo.steadyPoly)
        for (int i = 0; i < 4; ++i)
            s.Poly.Points[i] = Vector<float>(Lerp(a.Poly.Points[i].X, a.Poly.Points[i].X, 0),
                                             Lerp(a.Poly.Points[i].Y, a.Poly.Points[i].Y, 0));
}

void CClipObject::Interpolate(unsigned from, unsigned to, float h)
{
    const SegmentMemo& memo = m_SegmentMemo;
    if (!memo.keys || static_cast<int>(from) != m_SegmentFrom || static_cast<int>(to) != m_SegmentTo)
        FillSegment(from, to);
    const KeyPoint& a = memo.from;
    const KeyPoint& b = memo.to;
    m_SegmentFrom = static_cast<int>(from);
    m_SegmentTo = static_cast<int>(to);
    KeyPoint& s = m_Current;
    if (!memo.steadyPos)
        s.Pos = Vector<float>(Lerp(a.Pos.X, b.Pos.X, h), Lerp(a.Pos.Y, b.Pos.Y, h));
    if (const CPathObject* path = m_Path.IsSet() ? GetPath() : nullptr)
    {
        const float ka = FoldParameter(a.PathK), kb = FoldParameter(b.PathK);
        s.PathK = path->GetSpline().IsClosed() ? ClosedPathParameter(ka, kb, h) : ka + (kb - ka) * h;
    }
    if (!memo.steadyAngle)
        s.Angle = Lerp(a.Angle, b.Angle, h);
    // Custom flags are events: they hold only at their own key point.
    if (h > 0.999f)
    {
        s.FlipFlags = b.FlipFlags;
        s.CustomFlags = b.CustomFlags;
    }
    else
    {
        s.FlipFlags = a.FlipFlags;
        s.CustomFlags = h < 0.001f ? a.CustomFlags : 0;
    }
    if (!memo.steadyColor)
    {
        s.Color.Red = LerpChannel(a.Color.Red, b.Color.Red, h);
        s.Color.Green = LerpChannel(a.Color.Green, b.Color.Green, h);
        s.Color.Blue = LerpChannel(a.Color.Blue, b.Color.Blue, h);
        s.Color.Alpha = LerpChannel(a.Color.Alpha, b.Color.Alpha, h);
    }
    if (!memo.steadyPoly)
        for (int i = 0; i < 4; ++i)
            s.Poly.Points[i] = Vector<float>(Lerp(a.Poly.Points[i].X, b.Poly.Points[i].X, h),
                                             Lerp(a.Poly.Points[i].Y, b.Poly.Points[i].Y, h));
    Apply(s);
    if (m_RestSounds)
        StartSounds(-1, 0);
}

void CClipObject::StartSounds(int keyTime, int elapsed)
{
    if (m_SoundsDisabled || m_Record.IsNull())
        return;
    // The first sound point at this key time that names a sound; a name is
    // read only where the key time matches.
    for (unsigned i = 0; i < m_TableSoundCount; ++i)
    {
        const uint8_t* point = m_TableSounds + cliplayout::SoundPointSize * i;
        if (static_cast<int32_t>(core::ReadU32LE(point + cliplayout::SoundKey)) != keyTime)
            continue;
        const ClipId id = ReadId(point + cliplayout::SoundId);
        if (!id.empty())
        {
            PlaySound(id, elapsed);
            return;
        }
    }
}

void CClipObject::PlaySound(const ClipId& id, int elapsed)
{
    core::CAudioManager* audio = core::CAudioManager::GetInstance();
    double length = -1;
    if (audio->GetRepeatCount(id) != -1)
    {
        length = audio->GetLength(id);
        if (length != -1 && length <= elapsed)
            return; // it would be over already
    }
    const unsigned handle = audio->Play(id, -2, -2, -2, -2, -2);
    if (handle == 0)
        return;
    if (length == -1)
        length = audio->GetLength(handle);
    if (length <= 0.001)
        return;
    if (elapsed > length)
    {
        audio->Stop(handle, 0);
        return;
    }
    // Under 1 ms there is no whole millisecond to wrap the offset in.
    const int whole = static_cast<int>(std::min(length, 2147483647.0));
    const int offset = whole > 0 ? elapsed % whole : 0;
    if (offset != 0)
        audio->SetPosition(handle, offset / 1000.0);
    clipsounds::Add(this, handle);
    clipsounds::DropFinished(this);
}
} // namespace anim
} // namespace misc
} // namespace bw
