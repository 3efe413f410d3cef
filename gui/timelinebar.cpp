/*
 * Edits one row of key points and the segments joining them, and turns presses and pointer moves
 * into frame changes. A press on a child arrives in OnChildAction, which records the selection and
 * the drag bounds; OnMouseMove then changes only the frame, and DoUpdate derives the position from
 * it. The two lists run in step: segment i lies between key points i and i + 1, so InsertKeyPoint
 * and RemoveKeyPoint change both together. The time line hears of the results through
 * TellTimeLine.
 */
#include "gui/timelinebar.h"

#include "gui/keycodes.h"

#include <algorithm>
#include <cstring>

namespace bw
{
namespace gui
{
using misc::Vector;

CTimeLineWidget::CAnimationBarWidget::CAnimationBarWidget(CTimeLineWidget* timeLine,
                                                          const graphics::CTexture* image, int userData)
    : CImageWidget(graphics::CImage(image), Identifier("animation_bar"), 0, MoveAndUp), m_TimeLine(timeLine),
      m_SelectedKeyPoint(nullptr), m_LowerBound(-1), m_UpperNeighbour(nullptr), m_UpperLimit(-1),
      m_Dragging(false), m_UserData(userData)
{
    RemFlags(FlagDisabled);
}

CTimeLineWidget::CAnimationBarWidget::~CAnimationBarWidget() = default;

int CTimeLineWidget::CAnimationBarWidget::IndexOf(const CKeyPointWidget* keyPoint) const
{
    for (size_t i = 0; i < m_KeyPoints.size(); ++i)
        if (m_KeyPoints[i].get() == keyPoint)
            return int(i);
    return -1;
}

void CTimeLineWidget::CAnimationBarWidget::ClearBarSelection()
{
    for (const KeyPointPtr& keyPoint : m_KeyPoints)
    {
        keyPoint->SetSelected(false);
        keyPoint->ShowSelected(false);
    }
    for (const AnimationPtr& animation : m_Animations)
    {
        animation->SetSelected(false);
        animation->ShowSelected(false);
    }
    m_SelectedKeyPoint = nullptr;
}

// Fixes the drag bounds once per press, reading the neighbours from the sorted list. With no left
// neighbour the bound is -1, which lets the key point reach frame 0; with no right one the end of
// the time line is the limit.
void CTimeLineWidget::CAnimationBarWidget::SelectKeyPoint(CKeyPointWidget* keyPoint)
{
    const int index = IndexOf(keyPoint);
    m_SelectedKeyPoint = keyPoint;
    m_LowerBound = index > 0 ? m_KeyPoints[index - 1]->GetFrame() : -1;
    m_UpperNeighbour = index + 1 < int(m_KeyPoints.size()) ? m_KeyPoints[index + 1].get() : nullptr;
    m_UpperLimit = -1;
    keyPoint->SetSelected(true);
    keyPoint->ShowSelected(true);
}

void CTimeLineWidget::CAnimationBarWidget::OnChildAction(const char* action, CWidget* sender)
{
    if (std::strcmp(action, "selected") == 0)
    {
        // The sender has already marked itself selected, so clearing comes first and its mark is
        // set again below; the other order would lose it.
        ClearBarSelection();
        if (IsId(sender, "keypoint"))
        {
            SelectKeyPoint(static_cast<CKeyPointWidget*>(sender));
            m_Dragging = true;
            TellTimeLine("key_point_selected", this);
        }
        else if (IsId(sender, "animation"))
        {
            auto* animation = static_cast<CAnimationWidget*>(sender);
            animation->SetSelected(true);
            animation->ShowSelected(true);
            TellTimeLine("animation_selected", this);
        }
    }
    else if (std::strcmp(action, "value_changed") == 0 && IsId(sender, "keypoint"))
        TellTimeLine("key_point_changed", sender);
}

bool CTimeLineWidget::CAnimationBarWidget::OnMouseMove(const Vector<int>& point, int, bool broadcast)
{
    if (!broadcast)
        return false;
    CKeyPointWidget* keyPoint = m_SelectedKeyPoint;
    if (!m_Dragging || !keyPoint || !m_TimeLine)
        return true;
    // These are the modifiers of the press, so letting go of Control midway does not change the
    // kind of move. A single key point stops at its right neighbour; a group move runs up to the
    // end of the time line, or to m_UpperLimit when that is set and lower.
    const bool group = (keyPoint->GetPressModifiers() & ControlPressed) != 0;
    int upper = m_UpperNeighbour && !group ? m_UpperNeighbour->GetFrame() : m_TimeLine->m_TotalFrames;
    if (group && m_UpperLimit >= 0)
        upper = std::min(upper, m_UpperLimit);
    // Both bounds are exclusive: with neighbours at frames 10 and 20 the key point may take 11 to
    // 19, and a pointer over frame 25 gives 19. This keeps a single drag off the neighbours'
    // frames.
    int lo = m_LowerBound + 1, hi = upper - 1;
    if (hi < lo)
        std::swap(lo, hi);
    const int f = m_TimeLine->GetFrameByPos(float(point.X));
    const int frame = f < lo ? lo : std::min(f, hi);
    if (frame != keyPoint->GetFrame() && !keyPoint->IsLock())
        keyPoint->SetFrame(frame, true);
    return true;
}

bool CTimeLineWidget::CAnimationBarWidget::OnMouseUp(const Vector<int>& point, MouseButtons button,
                                                     int modifiers, bool broadcast)
{
    if (!broadcast)
        return false;
    if (m_Dragging)
    {
        m_Dragging = false;
        TellTimeLine("key_point_changing_ended", m_SelectedKeyPoint);
    }
    return CWidget::OnMouseUp(point, button, modifiers, broadcast);
}

// Positions follow from the frames on each update, so code that moves a key point sets its frame;
// an offset set by hand is overwritten here.
void CTimeLineWidget::CAnimationBarWidget::DoUpdate()
{
    if (!m_TimeLine)
        return;
    for (const KeyPointPtr& keyPoint : m_KeyPoints)
        keyPoint->SetOffset(m_TimeLine->GetPosByFrame(keyPoint->GetFrame()), keyPoint->GetOffset().Y);
}

// Keeps one key point per frame: if the frame is taken, the existing one is returned and
// interpolate and value are ignored. Returns null when the bar has no time line. The key point
// must be in the list before AddSegmentFor runs, since the first segment is built from entries 0
// and 1.
CTimeLineWidget::CKeyPointWidget*
CTimeLineWidget::CAnimationBarWidget::InsertKeyPoint(int frame, bool interpolate, int value)
{
    if (CKeyPointWidget* existing = GetKeyPointByFrame(frame))
        return existing;
    if (!m_TimeLine)
        return nullptr;
    const KeyPointPtr keyPoint = MakeKeyPoint(frame, interpolate, value);
    // Finds the first later frame, which keeps the list sorted: 15 among 10, 20 and 30 goes before
    // 20, and 40 goes to the end.
    auto at = std::find_if(m_KeyPoints.begin(), m_KeyPoints.end(),
                           [frame](const KeyPointPtr& k) { return k->GetFrame() > frame; });
    m_KeyPoints.insert(at, keyPoint);
    AddWidget(keyPoint);
    if (m_KeyPoints.size() >= 2)
        AddSegmentFor(keyPoint);
    UpdateLayers();
    return keyPoint.get();
}

// Writes the fields directly, so no "value_changed" is sent for a key point still being built.
// Needs a time line, which InsertKeyPoint has checked.
CTimeLineWidget::KeyPointPtr CTimeLineWidget::CAnimationBarWidget::MakeKeyPoint(int frame, bool interpolate,
                                                                                int value) const
{
    KeyPointPtr keyPoint(new CKeyPointWidget(m_TimeLine->GetImage("keypoint")));
    keyPoint->m_Value = value;
    keyPoint->m_Frame = frame;
    keyPoint->m_Interpolate = interpolate;
    return keyPoint;
}

void CTimeLineWidget::CAnimationBarWidget::AddSegmentFor(const KeyPointPtr& keyPoint)
{
    KeyPointPtr left, right;
    const auto place = PlaceSegment(keyPoint, left, right);
    AnimationPtr animation(new CAnimationWidget(left, right, m_TimeLine->GetImage("anim_normal"),
                                                m_TimeLine->GetImage("anim_assigned")));
    m_Animations.insert(place, animation);
    AddWidget(animation);
}

// Take one segment from 10 to 20. Frame 5 gives a new segment 5-10 before it. Frame 15 gives 10-15
// before it, and the old segment becomes 15-20. Frame 30 falls through the loop and gives 20-30 at
// the end.
CTimeLineWidget::CAnimationBarWidget::AnimationList::iterator
CTimeLineWidget::CAnimationBarWidget::PlaceSegment(const KeyPointPtr& keyPoint, KeyPointPtr& left,
                                                   KeyPointPtr& right)
{
    if (m_Animations.empty())
    {
        left = m_KeyPoints[0];
        right = m_KeyPoints[1];
        return m_Animations.end();
    }
    const int frame = keyPoint->GetFrame();
    for (auto it = m_Animations.begin(); it != m_Animations.end(); ++it)
    {
        CAnimationWidget& segment = **it;
        if (frame < segment.GetLeft()->GetFrame())
        {
            left = keyPoint;
            right = segment.m_Left;
            return it;
        }
        if (frame < segment.GetRight()->GetFrame())
        {
            left = segment.m_Left;
            right = keyPoint;
            segment.m_Left = keyPoint;
            return it;
        }
    }
    left = m_Animations.back()->m_Right;
    right = keyPoint;
    return m_Animations.end();
}

bool CTimeLineWidget::CAnimationBarWidget::RemoveKeyPoint(CKeyPointWidget* keyPoint)
{
    const int index = IndexOf(keyPoint);
    if (index < 0)
        return false;
    // Keeps the key point alive until the return, although the list gives it up on the way.
    const KeyPointPtr hold = m_KeyPoints[index];
    if (!m_Animations.empty())
    {
        // Removing an end key point drops the segment at that end. A middle one merges two: from
        // 10, 20 and 30, taking out 20 stretches segment 0 to 10-30 and drops segment 1.
        size_t gone = index == 0                                ? 0
                      : size_t(index) == m_KeyPoints.size() - 1 ? m_Animations.size() - 1
                                                                : index;
        if (index > 0 && size_t(index) < m_KeyPoints.size() - 1)
            m_Animations[index - 1]->m_Right = m_Animations[index]->m_Right;
        RemoveWidget(m_Animations[gone]);
        m_Animations.erase(m_Animations.begin() + gone);
    }
    if (m_SelectedKeyPoint == keyPoint)
    {
        m_SelectedKeyPoint = nullptr;
        m_Dragging = false;
    }
    if (m_UpperNeighbour == keyPoint)
        m_UpperNeighbour = nullptr;
    RemoveWidget(hold);
    m_KeyPoints.erase(m_KeyPoints.begin() + index);
    if (!m_TimeLine)
        return true;
    // The group refers to key points by raw pointer, so this one must leave it before it can be
    // destroyed. If it is the group's own key point, the whole group is reset.
    if (m_TimeLine->m_GroupKeyPoint == keyPoint)
        m_TimeLine->ResetGroup();
    else
        for (auto& entry : m_TimeLine->m_Group)
            entry.second.erase(std::remove_if(entry.second.begin(), entry.second.end(),
                                              [keyPoint](const std::pair<CKeyPointWidget*, int>& member)
                                              { return member.first == keyPoint; }),
                               entry.second.end());
    return true;
}

// Takes the widgets out of the bar while the lists still name them, then empties the lists. The
// group is reset if this bar takes part in it, since its entries would refer to removed key
// points.
void CTimeLineWidget::CAnimationBarWidget::Clear()
{
    for (const AnimationPtr& animation : m_Animations)
        RemoveWidget(animation);
    for (const KeyPointPtr& keyPoint : m_KeyPoints)
        RemoveWidget(keyPoint);
    m_Animations.clear();
    m_KeyPoints.clear();
    m_SelectedKeyPoint = nullptr;
    m_UpperNeighbour = nullptr;
    m_Dragging = false;
    if (m_TimeLine && (m_TimeLine->m_Group.count(this) || m_TimeLine->m_GroupBar == this))
        m_TimeLine->ResetGroup();
}

// The time line hears it held, as a parent does (SendAction).
void CTimeLineWidget::CAnimationBarWidget::TellTimeLine(const char* action, CWidget* sender)
{
    if (!m_TimeLine)
        return;
    CTimeLineWidget& timeLine = *m_TimeLine;
    const WidgetPtr held = HoldForCall<CWidget>(&timeLine);
    timeLine.OnChildAction(action, sender);
}

CTimeLineWidget::CKeyPointWidget* CTimeLineWidget::CAnimationBarWidget::GetKeyPointByFrame(int frame) const
{
    for (const KeyPointPtr& keyPoint : m_KeyPoints)
        if (keyPoint->GetFrame() == frame)
            return keyPoint.get();
    return nullptr;
}

// Looks backwards only: with key points at 10, 20 and 30, frame 28 gives 20 and frame 5 gives
// null. Later matches replace earlier ones, which relies on the sorted list.
CTimeLineWidget::CKeyPointWidget*
CTimeLineWidget::CAnimationBarWidget::GetNearestKeyPointByFrame(int frame) const
{
    CKeyPointWidget* nearest = nullptr;
    for (const KeyPointPtr& keyPoint : m_KeyPoints)
        if (keyPoint->GetFrame() <= frame)
            nearest = keyPoint.get();
    return nearest;
}

CTimeLineWidget::CAnimationWidget* CTimeLineWidget::CAnimationBarWidget::GetSelectedAnimation() const
{
    for (const AnimationPtr& animation : m_Animations)
        if (animation->IsSelected())
            return animation.get();
    return nullptr;
}

void CTimeLineWidget::CAnimationBarWidget::UpdateLayers()
{
    // Key points lie above the segments.
    const unsigned segmentLayers = 100, keyPointLayers = 200;
    for (size_t i = 0; i < m_Animations.size(); ++i)
        m_Animations[i]->SetLayer(segmentLayers + unsigned(i));
    for (size_t i = 0; i < m_KeyPoints.size(); ++i)
        m_KeyPoints[i]->SetLayer(keyPointLayers + unsigned(i));
}
} // namespace gui
} // namespace bw
