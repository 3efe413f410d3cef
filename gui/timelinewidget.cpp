/*
 * Keeps the list of animation bars with their labels and routes what the child widgets report.
 * OnChildAction is the hub: it keeps the selection to one bar, moves the current frame to a
 * selected key point, starts and drives group moves, applies scrolling and passes key point and
 * animation events on to the parent. A group move runs in two stages: PrepareGroupMove records
 * members and limits when a key point is selected with Control, and FollowGroup moves the members
 * after each change of the leader. The group holds plain pointers, so it has to be reset before
 * its bars go away.
 */
#include "gui/timelinewidget.h"

#include "core/numbers.h"
#include "graphics/texturemanager.h"
#include "gui/keycodes.h"
#include "gui/scrollbarseam.h"
#include "gui/timelinescale.h"

#include <algorithm>
#include <cstring>

namespace bw
{
namespace gui
{
using misc::Vector;

namespace
{
// The frame under x on the scale, truncated toward zero (saturated).
int FrameAt(float x, float offset, float step)
{
    // Written as a negation so that a NaN step is refused along with zero and negative ones.
    if (!(step > 0))
        return 0;
    // With offset 20 and step 5, x 83 gives 12.6 and so frame 12, while x 17 gives -0.6 and so
    // frame 0.
    return misc::SaturateToInt((x - offset) / step);
}
} // namespace

bool CTimeLineWidget::IsId(const CWidget* widget, const char* id)
{
    return widget && std::strcmp(widget->GetId().c_str(), id) == 0;
}

const graphics::CTexture* CTimeLineWidget::FindTexture(const std::string& name)
{
    return core::CTextureManager::Instance()->GetItem(name.c_str());
}

void CTimeLineWidget::ShowPart(CWidget& widget, bool clip)
{
    widget.RemFlags(CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled);
    if (clip)
        widget.AddFlags(CBaseWidget::FlagClipDraw);
}

CTimeLineWidget::CTimeLineWidget() : CTimeLineWidget(Identifier(), 0, 10, 5.0f) {}

// No containers exist yet after construction, so AddAnimationBar returns null until they are made.
CTimeLineWidget::CTimeLineWidget(const Identifier& id, int totalFrames, int framesPerSecond, float step)
    : CWidget(id, 0, MoveAndUp), m_TotalFrames(totalFrames), m_FramesPerSecond(framesPerSecond), m_Step(step),
      m_CurrentFrame(0), m_Draggable(true), m_Moving(false), m_GroupBar(nullptr), m_GroupKeyPoint(nullptr),
      m_ScaleOffset(20.0f)
{
}

CTimeLineWidget::~CTimeLineWidget()
{
    // Bars are reference counted and can outlive the timeline through a pointer held elsewhere, so
    // their way back to it is cut.
    for (const Bar& entry : m_Bars)
        entry.bar->m_TimeLine = nullptr;
}

// Stores the frame as given, without a range check; the scale bar clamps before it calls this.
void CTimeLineWidget::SetCurrentFrame(int frame, bool notify)
{
    m_CurrentFrame = frame;
    if (notify)
        Notify("value_changed");
}

int CTimeLineWidget::FrameToTime(int frame) const
{
    // The milliseconds per frame are a whole number, taken before multiplying: at 30 frames a
    // second that is 33, so frame 30 is 990 ms.
    return m_FramesPerSecond > 0 ? misc::SaturatedMul(frame, 1000 / m_FramesPerSecond) : 0;
}

int CTimeLineWidget::TimeToFrame(int ms) const
{
    // The product is formed in 64 bits, where two ints cannot overflow, and divided last: 1250 ms
    // at 10 frames a second gives frame 12.
    return misc::ClampToInt(static_cast<long long>(ms) * m_FramesPerSecond / 1000);
}

float CTimeLineWidget::GetPosByFrame(int frame) const
{
    return float(frame) * m_Step + m_ScaleOffset;
}

int CTimeLineWidget::GetFrameByPos(float x) const
{
    return FrameAt(x, m_ScaleOffset, m_Step);
}

void CTimeLineWidget::SetImage(const char* key, const graphics::CTexture* texture)
{
    m_Images[key] = texture;
}

const graphics::CTexture* CTimeLineWidget::GetImage(const char* key) const
{
    auto found = m_Images.find(key);
    return found == m_Images.end() ? nullptr : found->second.Get();
}

IScrollBar* CTimeLineWidget::Horizontal() const
{
    // Null both when there is no such widget and when it is not an IScrollBar, so callers have to
    // test the result.
    return dynamic_cast<IScrollBar*>(m_HorizontalScroll.get());
}

IScrollBar* CTimeLineWidget::Vertical() const
{
    return dynamic_cast<IScrollBar*>(m_VerticalScroll.get());
}

void CTimeLineWidget::Notify(const char* action)
{
    SendAction(action);
}

// The returned pointer carries no reference; m_Bars keeps the bar alive until RemoveAnimationBar
// or Clear. User data is not checked for duplicates, and a lookup by it returns the bar added
// first.
CTimeLineWidget::CAnimationBarWidget* CTimeLineWidget::AddAnimationBar(const std::wstring& label,
                                                                       int userData)
{
    // Only this container is tested, so the one for the labels has to be set along with it.
    if (!m_BarsContainer)
        return nullptr;
    const float height = m_BarPanel ? m_BarPanel->GetSize().Y : 0.0f;
    AnimationBarPtr bar(new CAnimationBarWidget(this, GetImage("anim_bar"), userData));
    bar->SetSize(0, height);
    ShowPart(*bar, false);
    m_BarsContainer->AddWidget(bar);
    LabelWidgetPtr text(new CLabelWidget(m_Font, label, Identifier(), 0, 0));
    text->SetJustifications(CLabelWidget::JustifyCenterH, CLabelWidget::JustifyCenterV);
    m_LabelsContainer->AddWidget(text);
    m_Bars.push_back(Bar{bar, text});
    UpdateContainerSizes();
    UpdateVerticalScrollRange();
    ApplyScroll();
    return bar.get();
}

CTimeLineWidget::CAnimationBarWidget* CTimeLineWidget::GetAnimationBarByUserData(int value) const
{
    for (const Bar& entry : m_Bars)
        if (entry.bar->GetUserData() == value)
            return entry.bar.get();
    return nullptr;
}

bool CTimeLineWidget::RemoveAnimationBar(CAnimationBarWidget* bar)
{
    // A null pointer or a bar of another timeline matches no entry, so the call returns false and
    // changes nothing.
    auto found =
        std::find_if(m_Bars.begin(), m_Bars.end(), [bar](const Bar& entry) { return entry.bar == bar; });
    if (found == m_Bars.end())
        return false;
    // The whole group is dropped even if this bar is only one of several in it, because its
    // members are plain pointers into the bars.
    if (m_Group.count(bar) || m_GroupBar == bar)
        ResetGroup();
    found->bar->m_TimeLine = nullptr;
    m_BarsContainer->RemoveWidget(found->bar);
    m_LabelsContainer->RemoveWidget(found->label);
    // Erased only after both widgets are removed through the entry. This may release the last
    // reference, so bar must not be used from here on.
    m_Bars.erase(found);
    UpdateContainerSizes();
    UpdateVerticalScrollRange();
    ApplyScroll();
    return true;
}

void CTimeLineWidget::Clear()
{
    for (const Bar& entry : m_Bars)
    {
        entry.bar->Clear();
        entry.bar->m_TimeLine = nullptr;
        m_BarsContainer->RemoveWidget(entry.bar);
        m_LabelsContainer->RemoveWidget(entry.label);
    }
    // Emptied after the loop, which still reads the entries. ResetGroup can follow because it only
    // forgets its pointers and never follows them.
    m_Bars.clear();
    ResetGroup();
    UpdateVerticalScrollRange();
}

// OnChildAction clears the other bars when one reports a selection, so the first bar with a
// selected key point is normally the only one.
CTimeLineWidget::CKeyPointWidget* CTimeLineWidget::GetSelectedKeyPoint() const
{
    for (const Bar& entry : m_Bars)
        if (CKeyPointWidget* keyPoint = entry.bar->GetSelectedKeyPoint())
            return keyPoint;
    return nullptr;
}

CTimeLineWidget::CAnimationWidget* CTimeLineWidget::GetSelectedAnimation() const
{
    for (const Bar& entry : m_Bars)
        if (CAnimationWidget* animation = entry.bar->GetSelectedAnimation())
            return animation;
    return nullptr;
}

void CTimeLineWidget::SetScrollValue(bool vertical, float value)
{
    if (IScrollBar* bar = vertical ? Vertical() : Horizontal())
        bar->SetValue(value);
}

float CTimeLineWidget::GetScrollValue(bool vertical) const
{
    IScrollBar* bar = vertical ? Vertical() : Horizontal();
    return bar ? bar->GetValue() : 0.0f;
}

void CTimeLineWidget::ResetGroup()
{
    m_GroupBar = nullptr;
    m_GroupKeyPoint = nullptr;
    m_Group.clear();
}

// Collects the unlocked key points at or after the leader's frame, in its bar or with Alt in every
// bar, and computes how far the leader may go. For key points 10, 20, 35 and a locked 60 with 20
// leading and 100 frames in all, gap is 10, the member 35 has offset 15, the lower bound is 10 and
// the upper limit is 60 - 15 = 45. Members are appended, so OnChildAction resets the group on a
// key point selection first.
void CTimeLineWidget::PrepareGroupMove(CKeyPointWidget* leader)
{
    CAnimationBarWidget* leaderBar = static_cast<CAnimationBarWidget*>(leader->GetParentWidget());
    m_GroupBar = leaderBar;
    m_GroupKeyPoint = leader;
    const int start = leader->GetFrame();
    const bool everyBar = (leader->GetPressModifiers() & AltPressed) != 0;
    int gap = -1;
    int limit = m_TotalFrames;
    for (const Bar& entry : m_Bars)
    {
        CAnimationBarWidget* bar = entry.bar.get();
        if (!everyBar && bar != leaderBar)
            continue;
        const auto& keyPoints = bar->m_KeyPoints;
        // The last moving offset of the bar: its members must stay below a
        // locked key point after them and below the end.
        int lastOffset = bar == leaderBar ? 0 : -1;
        bool candidate = false;
        for (size_t i = 0; i < keyPoints.size(); ++i)
        {
            CKeyPointWidget* keyPoint = keyPoints[i].get();
            if (keyPoint->GetFrame() < start)
                continue;
            // The first key point at or after the start is the one that would run into its
            // predecessor when the group moves back. The smallest such distance over the bars
            // counts.
            if (!candidate)
            {
                candidate = true;
                if (i > 0)
                {
                    const int g = keyPoint->GetFrame() - keyPoints[i - 1]->GetFrame();
                    gap = gap < 0 ? g : std::min(gap, g);
                }
            }
            if (keyPoint == leader)
                continue;
            if (keyPoint->IsLock())
            {
                if (lastOffset >= 0)
                    limit = std::min(limit, keyPoint->GetFrame() - lastOffset);
                // Key points behind a locked one stay put, so the end of the timeline no longer
                // limits this bar.
                lastOffset = -1;
                break;
            }
            lastOffset = keyPoint->GetFrame() - start;
            m_Group[bar].push_back(std::make_pair(keyPoint, lastOffset));
        }
        if (lastOffset >= 0)
            limit = std::min(limit, m_TotalFrames - lastOffset);
    }
    if (gap >= 0)
    {
        leaderBar->ClearBarSelection();
        leaderBar->SelectKeyPoint(leader);
        // The bounds are written after the leader is selected again, so the group's values stand
        // whatever the selection did to them. Without a predecessor in any bar gap stays -1 and
        // the lower bound is left alone.
        leaderBar->m_LowerBound = start - gap;
    }
    leaderBar->m_UpperLimit = limit;
}

// Puts each member at its recorded offset from the leader: with the leader on 25, a member with
// offset 15 goes to 40.
void CTimeLineWidget::FollowGroup()
{
    CAnimationBarWidget* leaderBar = m_GroupBar;
    CKeyPointWidget* leader = m_GroupKeyPoint;
    // While the leader is not the selected key point, a "key_point_changed" raised by a member
    // fails the test in OnChildAction and cannot start FollowGroup again.
    leaderBar->m_SelectedKeyPoint = nullptr;
    leader->ShowSelected(false);
    for (auto& entry : m_Group)
    {
        CAnimationBarWidget* bar = entry.first;
        for (const auto& member : entry.second)
        {
            CKeyPointWidget* keyPoint = member.first;
            bar->m_SelectedKeyPoint = keyPoint;
            keyPoint->ShowSelected(true);
            // The lock is tested again because it may have been set after the group was collected.
            if (!keyPoint->IsLock())
                keyPoint->SetFrame(leader->GetFrame() + member.second, true);
            keyPoint->ShowSelected(false);
        }
        bar->m_SelectedKeyPoint = nullptr;
    }
    leaderBar->m_SelectedKeyPoint = leader;
    leader->ShowSelected(true);
}

void CTimeLineWidget::OnChildAction(const char* action, CWidget* sender)
{
    // With null senders gone, the comparisons below cannot match a scroll bar or close button that
    // was never created.
    if (!sender)
        return;
    const bool keyPointSelected = std::strcmp(action, "key_point_selected") == 0;
    if (keyPointSelected || std::strcmp(action, "animation_selected") == 0)
    {
        if (IsId(sender, "animation_bar"))
        {
            auto* bar = static_cast<CAnimationBarWidget*>(sender);
            for (const Bar& entry : m_Bars)
                if (entry.bar != bar)
                    entry.bar->ClearBarSelection();
            if (keyPointSelected)
                ResetGroup();
            if (CKeyPointWidget* keyPoint = bar->GetSelectedKeyPoint())
            {
                SetCurrentFrame(keyPoint->GetFrame(), true);
                if (keyPoint->GetPressModifiers() & ControlPressed)
                    PrepareGroupMove(keyPoint);
            }
        }
        Notify(action);
    }
    else if (std::strcmp(action, "key_point_changed") == 0)
    {
        // The group follows only when its leader is both the sender and the selected key point;
        // changes of other key points are just passed on.
        if (m_GroupKeyPoint && m_GroupKeyPoint == GetSelectedKeyPoint() && sender == m_GroupKeyPoint)
            FollowGroup();
        Notify(action);
    }
    else if (std::strcmp(action, "key_point_changing_ended") == 0)
        Notify(action);
    else if (std::strcmp(action, "value_changed") == 0)
    {
        // Scroll bar changes are used up here. The "value_changed" that the parent hears comes
        // from SetCurrentFrame.
        if (sender == m_HorizontalScroll.get())
        {
            ApplyHorizontalScroll();
            ApplyScroll();
        }
        else if (sender == m_VerticalScroll.get())
            ApplyScroll();
    }
    else if (std::strcmp(action, "pressed") == 0 && sender == m_CloseButton.get())
        Notify("timeline_close");
}

bool CTimeLineWidget::OnMouseDown(const Vector<int>& point, MouseButtons button, int modifiers,
                                  bool broadcast)
{
    if (CWidget::OnMouseDown(point, button, modifiers, broadcast))
        return true;
    CBaseWidget* parent = GetParentWidget();
    if (broadcast || !m_Draggable || !parent)
        return false;
    // The point is relative to the widget, which moves during the drag, so it is converted with
    // rotation and offset first. At offset 100 a press on x 10 starts at 110; a pointer 5 further
    // gives 115 and offset 105, and a repeated event with the pointer at rest gives 105 again.
    m_MoveStart = Vector<float>(point) * GetRotation() + GetOffset();
    m_MoveStartOffset = GetOffset();
    m_Moving = true;
    return true;
}

bool CTimeLineWidget::OnMouseMove(const Vector<int>& point, int modifiers, bool broadcast)
{
    if (!broadcast)
        return false;
    if (m_Moving)
    {
        const Vector<float> now = Vector<float>(point) * GetRotation() + GetOffset();
        const Vector<float> offset = m_MoveStartOffset + (now - m_MoveStart);
        SetOffset(offset.X, offset.Y);
    }
    CWidget::OnMouseMove(point, modifiers, broadcast);
    return m_Moving;
}

bool CTimeLineWidget::OnMouseUp(const Vector<int>& point, MouseButtons button, int modifiers, bool broadcast)
{
    if (!broadcast)
        return false;
    // Kept aside because m_Moving is cleared before the children hear the release, and the result
    // must still tell that a drag ended.
    const bool moving = m_Moving;
    if (moving)
    {
        const Vector<float> now = Vector<float>(point) * GetRotation() + GetOffset();
        const Vector<float> offset = m_MoveStartOffset + (now - m_MoveStart);
        SetOffset(offset.X, offset.Y);
        m_Moving = false;
    }
    CWidget::OnMouseUp(point, button, modifiers, broadcast);
    return moving;
}
} // namespace gui
} // namespace bw
