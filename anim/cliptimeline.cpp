// The timeline of a clip object: object time to key points passed, the state
// interpolated between them, and the sounds they start.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "anim/clipobject.h"
#include "anim/clipsounds.h"
#include "anim/pathobject.h"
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

int16_t LerpChannel(int16_t a, int16_t b, float h)
{
    const float v = Lerp(a, b, h);
    return static_cast<int16_t>(std::max(-32768.0f, std::min(32767.0f, v)));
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

void CClipObject::Walk(int now)
{
    const int count = static_cast<int>(GetKeyPointCount());
    if (count == 1)
    {
        if (m_LastTime == -1)
        {
            Apply(GetKeyPoint(0));
            StartSounds(0, 0);
        }
        m_LastTime = now;
        return;
    }
    // Time that ran backwards is walked again from its own period.
    if (m_LastTime != -1 && now < m_LastTime)
        m_LastTime = now - 1;
    const int64_t last = m_LastTime;
    int step = m_Direction == AnimationDirectionBackward ? -1 : 1;
    int start = step > 0 ? 0 : count - 1, end = step > 0 ? count - 1 : 0;
    // One round of the walk, whatever the order of the times in between.
    const int64_t period = GetPeriodTime();
    const int64_t round =
        (int64_t(KeyTime(count - 1)) - KeyTime(0)) * (m_Type == AnimationTypePingPong ? 2 : 1);
    // A timeline that takes no time to repeat is played once.
    const AnimationTypes type = period > 0 && round > 0 ? m_Type : AnimationTypeOnce;

    int64_t acc = 0; // the timeline time of the walk position
    if (last != -1 && type != AnimationTypeOnce)
    {
        acc = last / period * period;
        if (last - acc >= round)
            acc += (last - acc) / round * round;
    }
    int cur = start;
    auto advance = [&]()
    {
        if (cur == end)
        {
            if (type == AnimationTypeLoop)
            {
                cur = start;
                return;
            }
            step = -step;
            std::swap(start, end);
        }
        const int next = cur + step;
        acc += (int64_t(KeyTime(next)) - KeyTime(cur)) * step;
        cur = next;
    };

    while (acc <= last)
    {
        if (cur == end && type == AnimationTypeOnce)
            return;
        advance();
    }
    while (acc <= now)
    {
        Apply(GetKeyPoint(cur));
        StartSounds(KeyTime(cur), static_cast<int>(now - acc));
        if (cur == end && type == AnimationTypeOnce)
        {
            m_LastTime = now;
            return;
        }
        advance();
    }
    m_LastTime = now;
    if (cur == start)
        return; // nothing passed yet: there is no segment before now
    const int prev = cur - step;
    const int64_t span = std::llabs(int64_t(KeyTime(cur)) - KeyTime(prev));
    acc -= span;
    if (now == acc || span == 0 || !KeyInterpolates(prev))
        return;
    const float h = std::max(0.0f, std::min(1.0f, float(now - acc) / float(span)));
    Interpolate(prev, cur, h);
}

void CClipObject::Apply(const KeyPoint& state)
{
    DoSetPos(FollowsPath() ? PathPosition(state.PathK) : state.Pos);
    SetPoly(state.Poly);
    SetAngle(state.Angle);
    SetColor(state.Color);
    SetFlipFlags(state.FlipFlags);
    SetCustomFlags(state.CustomFlags);
}

void CClipObject::Interpolate(unsigned from, unsigned to, float h)
{
    const KeyPoint a = GetKeyPoint(from), b = GetKeyPoint(to);
    m_SegmentFrom = static_cast<int>(from);
    m_SegmentTo = static_cast<int>(to);
    KeyPoint& s = m_Current;
    s.Pos = Vector<float>(Lerp(a.Pos.X, b.Pos.X, h), Lerp(a.Pos.Y, b.Pos.Y, h));
    if (m_Path)
    {
        const float ka = FoldParameter(a.PathK), kb = FoldParameter(b.PathK);
        s.PathK = m_Path->GetSpline().IsClosed() ? ClosedPathParameter(ka, kb, h) : ka + (kb - ka) * h;
    }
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
    s.Color.Red = LerpChannel(a.Color.Red, b.Color.Red, h);
    s.Color.Green = LerpChannel(a.Color.Green, b.Color.Green, h);
    s.Color.Blue = LerpChannel(a.Color.Blue, b.Color.Blue, h);
    s.Color.Alpha = LerpChannel(a.Color.Alpha, b.Color.Alpha, h);
    for (int i = 0; i < 4; ++i)
        s.Poly.Points[i] = Vector<float>(Lerp(a.Poly.Points[i].X, b.Poly.Points[i].X, h),
                                         Lerp(a.Poly.Points[i].Y, b.Poly.Points[i].Y, h));
    Apply(s);
    StartSounds(-1, 0);
}

void CClipObject::StartSounds(int keyTime, int elapsed)
{
    if (m_SoundsDisabled || m_Record.IsNull())
        return;
    ClipId id;
    for (unsigned i = 0; i < m_Record.SoundPointCount() && id.empty(); ++i)
        if (m_Record.SoundPointKey(i) == keyTime)
            id = m_Record.SoundPointId(i);
    if (id.empty())
        return;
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
