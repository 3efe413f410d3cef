#include "gui/timelinewidget.h"

#include "core/log.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "graphics/font.h"
#include "graphics/fontmanager.h"
#include "graphics/renderer.h"
#include "graphics/renderstatestack.h"
#include "graphics/texture.h"
#include "graphics/texturemanager.h"
#include "gui/attributes.h"
#include "gui/keycodes.h"
#include "gui/picturewidget.h"
#include "gui/scrollbarseam.h"
#include "gui/widgetfactory.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace bw
{
namespace gui
{
using misc::Vector;

namespace
{
const int kMoveAndUp = CWidget::BroadcastOnMouseMove | CWidget::BroadcastOnMouseUp;
const unsigned kSegmentLayers = 100;
const unsigned kKeyPointLayers = 200;

bool IsId(const CWidget* widget, const char* id)
{
    return widget && std::strcmp(widget->GetId().c_str(), id) == 0;
}

const graphics::CTexture* FindTexture(const std::string& name)
{
    return core::CTextureManager::Instance()->GetItem(name.c_str());
}

void Show(CWidget& widget, bool clip)
{
    widget.RemFlags(CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled);
    if (clip)
        widget.AddFlags(CBaseWidget::FlagClipDraw);
}

// The frame under x on the scale, truncated toward zero (saturated).
int FrameAt(float x, float offset, float step)
{
    if (!(step > 0))
        return 0;
    return misc::SaturateToInt((x - offset) / step);
}

} // namespace

// The time scale: a drawer of ticks and labels and a thumb on the current
// frame; a press or drag on it sets the current frame.
class CTimeLineWidget::CScaleBarWidget : public CImageWidget
{
public:
    CScaleBarWidget(CTimeLineWidget* timeLine, const graphics::CTexture* image)
        : CImageWidget(graphics::CImage(image), Identifier("scale_bar"), 0, kMoveAndUp), m_TimeLine(timeLine),
          m_Tracking(false)
    {
        RemFlags(FlagDisabled);
    }
    void SetOffset(float x, float y) override;
    void SetSize(float width, float height) override;
    void OnChildAction(const char* action, CWidget* sender) override
    {
        if (std::strcmp(action, "selected") == 0 && IsId(sender, "thumb"))
            m_Tracking = true;
    }
    bool OnMouseMove(const Vector<int>& point, int modifiers, bool broadcast) override
    {
        if (!broadcast)
            return false;
        if (m_Tracking)
            SetFrameAt(point);
        return CWidget::OnMouseMove(point, modifiers, broadcast);
    }
    bool OnMouseDown(const Vector<int>& point, MouseButtons button, int modifiers, bool broadcast) override
    {
        CWidget::OnMouseDown(point, button, modifiers, broadcast);
        SetFrameAt(point);
        m_Tracking = true;
        return true;
    }
    bool OnMouseUp(const Vector<int>& point, MouseButtons button, int modifiers, bool broadcast) override
    {
        if (!broadcast)
            return false;
        m_Tracking = false;
        return CWidget::OnMouseUp(point, button, modifiers, broadcast);
    }
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;
    void DoUpdate() override;

    CScaleDrawerWidget* GetDrawer() const { return m_Drawer.get(); }

private:
    void SetFrameAt(const Vector<int>& point)
    {
        const int total = m_TimeLine->m_TotalFrames;
        const int frame = FrameAt(float(point.X), m_TimeLine->m_ScaleOffset, m_TimeLine->m_Step);
        const int low = std::min(0, total - 1), high = std::max(0, total - 1);
        m_TimeLine->SetCurrentFrame(std::max(low, std::min(high, frame)), true);
    }
    void UpdateDrawerRange();

    CTimeLineWidget* m_TimeLine;
    boost::intrusive_ptr<CScaleDrawerWidget> m_Drawer;
    WidgetPtr m_Thumb;
    bool m_Tracking;
};

class CTimeLineWidget::CScaleDrawerWidget : public CWidget
{
public:
    explicit CScaleDrawerWidget(CTimeLineWidget* timeLine)
        : CWidget(Identifier("drawer"), 0, 0), m_TimeLine(timeLine), m_First(-1), m_Last(-1)
    {
    }
    void SetRange(int first, int last)
    {
        m_First = first;
        m_Last = last;
    }
    void DoDraw(graphics::CRenderer* renderer) override;

private:
    CTimeLineWidget* m_TimeLine;
    int m_First;
    int m_Last;
};

class CTimeLineWidget::CThumbWidget : public CImageWidget
{
public:
    explicit CThumbWidget(const graphics::CTexture* image)
        : CImageWidget(graphics::CImage(image), Identifier("thumb"), 0, 0)
    {
        RemFlags(FlagDisabled);
    }
    // Centred on x.
    void SetOffset(float x, float y) override { CWidget::SetOffset(x - GetSize().X / 2, y); }
    bool OnMouseDown(const Vector<int>&, MouseButtons, int, bool) override
    {
        if (CBaseWidget* parent = GetParentWidget())
            parent->OnChildAction("selected", this);
        return true;
    }
};

void CTimeLineWidget::CScaleBarWidget::SetOffset(float x, float y)
{
    CWidget::SetOffset(x, y);
    UpdateDrawerRange();
}

void CTimeLineWidget::CScaleBarWidget::SetSize(float width, float height)
{
    CImageWidget::SetSize(width, height);
    if (m_Drawer)
        m_Drawer->SetSize(width, height);
}

void CTimeLineWidget::CScaleBarWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup&)
{
    const float offset = m_TimeLine->m_ScaleOffset;
    m_Drawer.reset(new CScaleDrawerWidget(m_TimeLine));
    m_Drawer->SetSize(GetSize().X - offset, GetSize().Y);
    m_Drawer->SetOffset(offset, 0);
    AddWidget(m_Drawer);
    m_Thumb.reset(new CThumbWidget(FindTexture(element.GetValue(Identifier("thumb_image")))));
    m_Thumb->SetOffset(offset, 0);
    Show(*m_Thumb, false);
    AddWidget(m_Thumb);
    UpdateDrawerRange();
}

void CTimeLineWidget::CScaleBarWidget::DoUpdate()
{
    if (m_Thumb)
        m_Thumb->SetOffset(m_TimeLine->GetPosByFrame(m_TimeLine->m_CurrentFrame), 0);
}

void CTimeLineWidget::CScaleBarWidget::UpdateDrawerRange()
{
    if (!m_Drawer || !m_TimeLine->m_ScalePanel)
        return;
    const float s = -GetOffset().X;
    const float p = m_TimeLine->m_ScalePanel->GetOffset().X;
    const float o = m_TimeLine->m_ScaleOffset;
    const float step = m_TimeLine->m_Step;
    const float limit = GetSize().X - p - o;
    const float a = std::max(std::min(0.0f, limit), std::min(std::max(0.0f, limit), s - p - o));
    const float g = std::max(0.0f, std::min(o + p, s));
    float first = a / step;
    if (std::fabs(first - std::round(first)) > 0.001f)
        first = std::ceil(first);
    else
        first = std::round(first);
    const int last = misc::SaturateToInt((m_TimeLine->m_ScalePanel->GetSize().X + g) / step + first);
    m_Drawer->SetRange(misc::SaturateToInt(first), last);
}

int CTimeLineWidget::GetLabelInterval(int labelWidth) const
{
    // Below one pixel per second the whole part is 0: one label a second.
    const int pixelsPerSecond = std::max(1, misc::SaturateToInt(m_FramesPerSecond * m_Step));
    return misc::SaturatedMul(m_FramesPerSecond, labelWidth / pixelsPerSecond + 1);
}

namespace
{
// Narrows the ticks [first, end), `step` apart from x 0, to those that can
// show in the window, or reach into it by `margin` (a label's width): a
// scale as long as its data allows is walked only where it is seen. The
// window's corners are taken back to the scale's coordinates; a transform
// that cannot be undone (flat, or not finite) shows no tick.
void KeepTicksInWindow(graphics::CRenderer* renderer, float step, float margin, int& first, int& end)
{
    const misc::FloatMatrix& m = renderer->GetStateStack()->GetWindowTransform();
    const double det = double(m.m[0]) * m.m[4] - double(m.m[3]) * m.m[1];
    const double corners[4][2] = {{0, 0},
                                  {double(renderer->GetWidth()), 0},
                                  {0, double(renderer->GetHeight())},
                                  {double(renderer->GetWidth()), double(renderer->GetHeight())}};
    double left = HUGE_VAL, right = -HUGE_VAL;
    for (const auto& corner : corners)
    {
        const double x = (m.m[4] * (corner[0] - m.m[6]) - m.m[3] * (corner[1] - m.m[7])) / det;
        left = std::min(left, x);
        right = std::max(right, x);
    }
    if (!(std::isfinite(left) && std::isfinite(right)))
    {
        end = first;
        return;
    }
    first = std::max(first, misc::SaturateToInt(std::floor((left - margin) / step)));
    end = std::min(end, misc::SaturateToInt(std::ceil((right + margin) / step) + 1));
}
} // namespace

void CTimeLineWidget::CScaleDrawerWidget::DoDraw(graphics::CRenderer* renderer)
{
    CWidget::DoDraw(renderer);
    const CTimeLineWidget& t = *m_TimeLine;
    const int width = t.m_Font ? t.m_Font->GetStringWidth(L"00:00") : 0;
    const int interval = std::max(1, t.GetLabelInterval(width));
    const int wholeStep = std::max(1, misc::SaturateToInt(t.m_Step));
    int begin = misc::SaturatedAdd(m_First, -(width / wholeStep));
    int end = std::min(t.m_TotalFrames, m_Last);
    KeepTicksInWindow(renderer, t.m_Step, float(width), begin, end);
    const float height = GetSize().Y;
    const Color white(255, 255, 255, 255);
    for (int i = begin; i < end; ++i)
    {
        const float x = t.m_Step * float(i);
        const bool label = i % interval == 0;
        if (i >= m_First)
            renderer->RenderLine(Vector<float>(x, 0), Vector<float>(x, label ? height / 2 : height / 3),
                                 white);
        if (label && t.m_Font)
        {
            const std::string text = FormatTimeLabel(float(i) / float(t.m_FramesPerSecond));
            const std::wstring wide(text.begin(), text.end());
            const float half = float(t.m_Font->GetStringWidth(wide)) / 2;
            renderer->RenderString(t.m_Font, wide, x - half, height / 2, -1, -1, 0, white, Color(0, 0, 0, 0));
        }
    }
}

// --- The selectable parts ---

CTimeLineWidget::CSelectable::CSelectable(const Identifier& id, const graphics::CTexture* image)
    : CButtonWidget(graphics::CImage(image), LabelWidgetPtr(), id, 0, 0), m_Selected(false),
      m_PressModifiers(0)
{
}

CTimeLineWidget::CSelectable::~CSelectable() = default;

bool CTimeLineWidget::CSelectable::OnMouseDown(const Vector<int>& point, MouseButtons button, int modifiers,
                                               bool broadcast)
{
    const bool handled = CButtonWidget::OnMouseDown(point, button, modifiers, broadcast);
    if (!handled || GetButtonState() != StatePressed)
        return handled;
    m_PressModifiers = modifiers;
    m_Selected = true;
    SetStates(StatePressed, StatePressed);
    NotifySelected();
    return true;
}

bool CTimeLineWidget::CSelectable::OnMouseUp(const Vector<int>&, MouseButtons, int, bool)
{
    return true;
}

void CTimeLineWidget::CSelectable::NotifySelected()
{
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("selected", this);
}

// One look at both ends of the fade: the button fades back toward its first
// state whenever the pointer moves off, which would undo the selection's look.
void CTimeLineWidget::CSelectable::ShowSelected(bool selected)
{
    const int look = selected ? StatePressed : StateNormal;
    SetStates(look, look);
}

CTimeLineWidget::CKeyPointWidget::CKeyPointWidget(const graphics::CTexture* image)
    : CSelectable(Identifier("keypoint"), image), m_Value(0), m_Interpolate(false), m_Frame(0), m_Lock(false),
      m_State(-1)
{
}

CTimeLineWidget::CKeyPointWidget::~CKeyPointWidget() = default;

void CTimeLineWidget::CKeyPointWidget::SetOffset(float x, float)
{
    CSelectable::SetOffset(x - GetSize().X / 2, 0);
}

void CTimeLineWidget::CKeyPointWidget::SetFrame(int frame, bool notify)
{
    if (m_Lock)
        return;
    m_Frame = frame;
    if (notify)
        if (CBaseWidget* bar = GetParentWidget())
            bar->OnChildAction("value_changed", this);
}

void CTimeLineWidget::CKeyPointWidget::AddStateImage(int state, const char* textureName)
{
    AddStateImage(state, core::CTextureManager::Instance()->GetItem(textureName));
}

void CTimeLineWidget::CKeyPointWidget::AddStateImage(int state, const graphics::CTexture* texture)
{
    if (texture)
        m_StateImages[state] = texture;
}

void CTimeLineWidget::CKeyPointWidget::DoDraw(graphics::CRenderer* renderer)
{
    CSelectable::DoDraw(renderer);
    auto found = m_StateImages.find(m_State);
    if (found == m_StateImages.end())
        return;
    const graphics::CTexture* texture = found->second;
    const float x = (GetSize().X - float(texture->GetWidth())) / 2;
    const float y = (GetSize().Y - float(texture->GetHeight())) / 2;
    renderer->RenderTexture(texture,
                            misc::Rect<float>(x, y, float(texture->GetWidth()), float(texture->GetHeight())),
                            0u, Color(255, 255, 255, 255));
}

CTimeLineWidget::CAnimationWidget::CAnimationWidget(const KeyPointPtr& left, const KeyPointPtr& right,
                                                    const graphics::CTexture* normal,
                                                    const graphics::CTexture* assigned)
    : CSelectable(Identifier("animation"), nullptr), m_Left(left), m_Right(right), m_Assigned(false),
      m_NormalImage(normal), m_AssignedImage(assigned)
{
}

CTimeLineWidget::CAnimationWidget::~CAnimationWidget() = default;

bool CTimeLineWidget::CAnimationWidget::IsComplete() const
{
    return m_Left && m_Right && m_NormalImage.GetTexture() && m_AssignedImage.GetTexture();
}

void CTimeLineWidget::CAnimationWidget::SetAssigned(bool assigned)
{
    m_Assigned = assigned;
    if (m_Left)
        m_Left->SetInterpolate(assigned);
    UpdateAnimationLook();
}

void CTimeLineWidget::CAnimationWidget::DoUpdate()
{
    CSelectable::DoUpdate();
    UpdateAnimationLayout();
    if (m_Left && m_Left->IsInterpolate() != m_Assigned)
    {
        m_Assigned = m_Left->IsInterpolate();
        UpdateAnimationLook();
    }
}

void CTimeLineWidget::CAnimationWidget::UpdateAnimationLayout()
{
    if (!IsComplete())
        return;
    const float left = m_Left->GetOffset().X;
    const float width = m_Right->GetOffset().X - left;
    CSelectable::SetOffset(left + m_Left->GetSize().X / 2, 0);
    SetSize(width > 0 ? width : 0.001f, float(ChosenImage().GetTexture()->GetHeight()));
}

void CTimeLineWidget::CAnimationWidget::UpdateAnimationLook()
{
    if (!IsComplete())
        return;
    SetStateImages(ChosenImage());
    ShowSelected(IsSelected());
}

// --- The bar ---

CTimeLineWidget::CAnimationBarWidget::CAnimationBarWidget(CTimeLineWidget* timeLine,
                                                          const graphics::CTexture* image, int userData)
    : CImageWidget(graphics::CImage(image), Identifier("animation_bar"), 0, kMoveAndUp), m_TimeLine(timeLine),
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
    const bool group = (keyPoint->GetPressModifiers() & ControlPressed) != 0;
    int upper = m_UpperNeighbour && !group ? m_UpperNeighbour->GetFrame() : m_TimeLine->m_TotalFrames;
    if (group && m_UpperLimit >= 0)
        upper = std::min(upper, m_UpperLimit);
    int lo = m_LowerBound + 1, hi = upper - 1;
    if (hi < lo)
        std::swap(lo, hi);
    const int f = FrameAt(float(point.X), m_TimeLine->m_ScaleOffset, m_TimeLine->m_Step);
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

void CTimeLineWidget::CAnimationBarWidget::DoUpdate()
{
    if (!m_TimeLine)
        return;
    for (const KeyPointPtr& keyPoint : m_KeyPoints)
        keyPoint->SetOffset(m_TimeLine->GetPosByFrame(keyPoint->GetFrame()), keyPoint->GetOffset().Y);
}

CTimeLineWidget::CKeyPointWidget*
CTimeLineWidget::CAnimationBarWidget::InsertKeyPoint(int frame, bool interpolate, int value)
{
    if (CKeyPointWidget* existing = GetKeyPointByFrame(frame))
        return existing;
    if (!m_TimeLine)
        return nullptr;
    KeyPointPtr keyPoint(new CKeyPointWidget(m_TimeLine->GetImage("keypoint")));
    keyPoint->m_Value = value;
    keyPoint->m_Frame = frame;
    keyPoint->m_Interpolate = interpolate;
    auto at = std::find_if(m_KeyPoints.begin(), m_KeyPoints.end(),
                           [frame](const KeyPointPtr& k) { return k->GetFrame() > frame; });
    m_KeyPoints.insert(at, keyPoint);
    AddWidget(keyPoint);
    if (m_KeyPoints.size() >= 2)
    {
        KeyPointPtr left, right;
        auto place = m_Animations.end();
        if (m_Animations.empty())
        {
            left = m_KeyPoints[0];
            right = m_KeyPoints[1];
        }
        else
        {
            for (auto it = m_Animations.begin(); it != m_Animations.end() && place == m_Animations.end();
                 ++it)
            {
                if (frame < (*it)->GetLeft()->GetFrame())
                {
                    left = keyPoint;
                    right = (*it)->m_Left;
                    place = it;
                }
                else if (frame < (*it)->GetRight()->GetFrame())
                {
                    left = (*it)->m_Left;
                    right = keyPoint;
                    (*it)->m_Left = keyPoint;
                    place = it;
                }
            }
            if (place == m_Animations.end())
            {
                left = m_Animations.back()->m_Right;
                right = keyPoint;
            }
        }
        AnimationPtr animation(new CAnimationWidget(left, right, m_TimeLine->GetImage("anim_normal"),
                                                    m_TimeLine->GetImage("anim_assigned")));
        m_Animations.insert(place, animation);
        AddWidget(animation);
    }
    UpdateLayers();
    return keyPoint.get();
}

bool CTimeLineWidget::CAnimationBarWidget::RemoveKeyPoint(CKeyPointWidget* keyPoint)
{
    const int index = IndexOf(keyPoint);
    if (index < 0)
        return false;
    const KeyPointPtr hold = m_KeyPoints[index];
    if (!m_Animations.empty())
    {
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

void CTimeLineWidget::CAnimationBarWidget::TellTimeLine(const char* action, CWidget* sender)
{
    if (m_TimeLine)
        m_TimeLine->OnChildAction(action, sender);
}

CTimeLineWidget::CKeyPointWidget* CTimeLineWidget::CAnimationBarWidget::GetKeyPointByFrame(int frame) const
{
    for (const KeyPointPtr& keyPoint : m_KeyPoints)
        if (keyPoint->GetFrame() == frame)
            return keyPoint.get();
    return nullptr;
}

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
    for (size_t i = 0; i < m_Animations.size(); ++i)
        m_Animations[i]->SetLayer(kSegmentLayers + unsigned(i));
    for (size_t i = 0; i < m_KeyPoints.size(); ++i)
        m_KeyPoints[i]->SetLayer(kKeyPointLayers + unsigned(i));
}

// --- The timeline ---

CTimeLineWidget::CTimeLineWidget() : CTimeLineWidget(Identifier(), 0, 10, 5.0f) {}

CTimeLineWidget::CTimeLineWidget(const Identifier& id, int totalFrames, int framesPerSecond, float step)
    : CWidget(id, 0, kMoveAndUp), m_TotalFrames(totalFrames), m_FramesPerSecond(framesPerSecond),
      m_Step(step), m_CurrentFrame(0), m_Draggable(true), m_Font(nullptr), m_Moving(false),
      m_GroupBar(nullptr), m_GroupKeyPoint(nullptr), m_ScaleOffset(20.0f)
{
}

CTimeLineWidget::~CTimeLineWidget()
{
    for (const Bar& entry : m_Bars)
        entry.bar->m_TimeLine = nullptr;
}

void CTimeLineWidget::SetCurrentFrame(int frame, bool notify)
{
    m_CurrentFrame = frame;
    if (notify)
        Notify("value_changed");
}

int CTimeLineWidget::FrameToTime(int frame) const
{
    return m_FramesPerSecond > 0 ? misc::SaturatedMul(frame, 1000 / m_FramesPerSecond) : 0;
}

int CTimeLineWidget::TimeToFrame(int ms) const
{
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
    return found == m_Images.end() ? nullptr : found->second;
}

std::string CTimeLineWidget::FormatTimeLabel(float seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", misc::SaturateToInt(seconds / 60),
                  misc::SaturateToInt(seconds) % 60);
    return text;
}

IScrollBar* CTimeLineWidget::Horizontal() const
{
    return dynamic_cast<IScrollBar*>(m_HorizontalScroll.get());
}

IScrollBar* CTimeLineWidget::Vertical() const
{
    return dynamic_cast<IScrollBar*>(m_VerticalScroll.get());
}

void CTimeLineWidget::Notify(const char* action)
{
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction(action, this);
}

bool CTimeLineWidget::FindChildren()
{
    const struct
    {
        const char* id;
        WidgetPtr* target;
    } required[] = {{"button_close", &m_CloseButton},
                    {"panel_labels", &m_LabelsPanel},
                    {"panel_main", &m_MainPanel},
                    {"panel_scale", &m_ScalePanel},
                    {"panel_animations", &m_AnimationsPanel}};
    bool complete = true;
    for (const auto& child : required)
    {
        *child.target = GetWidget(Identifier(child.id), true);
        if (!*child.target)
        {
            diag::CLog::GetInstance()->Write("gui", diag::LogError,
                                             "timeline %s: no child \"%s\"; the timeline stays empty",
                                             GetId().c_str(), child.id);
            complete = false;
        }
    }
    m_BarPanel = GetWidget(Identifier("panel_animation_bar"), true);
    return complete;
}

WidgetPtr CTimeLineWidget::MakeScrollBar(const core::CSettingsGroup& element, const char* name,
                                         const core::CSettingsGroup& templates)
{
    WidgetPtr bar(CWidgetFactory::Instance()->CreateObject(Identifier("scroll_widget")));
    if (!bar)
        return bar;
    bar->Load(element.GetNamedChild(Identifier(name)), templates);
    if (IScrollBar* scroll = dynamic_cast<IScrollBar*>(bar.get()))
        scroll->SetWheelFactor(0);
    AddWidget(bar);
    return bar;
}

void CTimeLineWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    int length = 0;
    ReadIntAttribute(element, "length", length);
    ReadFloatAttribute(element, "step_line", m_Step);
    ReadIntAttribute(element, "frames_per_second", m_FramesPerSecond);
    ReadFloatAttribute(element, "scale_offset", m_ScaleOffset);
    ReadBoolAttribute(element, "draggable", m_Draggable);
    if (m_FramesPerSecond == 0)
        m_FramesPerSecond = 20;
    if (!(m_Step > 0))
    {
        diag::CLog::GetInstance()->Write("gui", diag::LogWarning,
                                         "timeline %s: step_line %g is not positive; 5 is used",
                                         ElementPath(element).c_str(), double(m_Step));
        m_Step = 5.0f;
    }
    else if (m_Step < MinStep)
    {
        diag::CLog::GetInstance()->Write(
            "gui", diag::LogWarning, "timeline %s: step_line %g is below %g pixels a frame; %g is used",
            ElementPath(element).c_str(), double(m_Step), double(MinStep), double(MinStep));
        m_Step = MinStep;
    }
    m_TotalFrames = misc::SaturatedMul(length, m_FramesPerSecond);
    m_Font = core::CFontManager::Instance()->GetItem(element.GetValue(Identifier("font")).c_str());
    const struct
    {
        const char* attribute;
        const char* key;
    } images[] = {{"keypoint_image", "keypoint"},
                  {"anim_image_normal", "anim_normal"},
                  {"anim_image_assigned", "anim_assigned"},
                  {"anim_bar_image", "anim_bar"}};
    for (const auto& image : images)
        SetImage(image.key, FindTexture(element.GetValue(Identifier(image.attribute))));

    WidgetPtr background(new CPictureWidget(FindTexture(element.GetValue(Identifier("back_image")))));
    background->SetAnchors(AnchorAll);
    AddWidget(background);
    CWidget::Load(element, templates);
    background->SetSize(GetSize().X, GetSize().Y);
    if (!FindChildren())
        return;

    const Vector<float> size = GetSize();
    m_CloseButton->SetOffset(size.X - m_CloseButton->GetSize().X, 0);
    m_VerticalScroll = MakeScrollBar(element, "vertical_scroll", templates);
    const float verticalX = m_VerticalScroll ? size.X - m_VerticalScroll->GetSize().X : size.X;
    if (m_VerticalScroll)
        m_VerticalScroll->SetOffset(verticalX, m_ScalePanel->GetSize().Y);
    m_MainPanel->SetSize(std::min(m_CloseButton->GetOffset().X, verticalX) - m_MainPanel->GetOffset().X,
                         size.Y);
    Show(*m_MainPanel, true);
    m_ScalePanel->SetSize(m_MainPanel->GetSize().X - m_ScalePanel->GetOffset().X, m_ScalePanel->GetSize().Y);

    m_HorizontalScroll = MakeScrollBar(element, "horizontal_scroll", templates);
    if (m_HorizontalScroll)
    {
        const float height = m_HorizontalScroll->GetSize().Y;
        m_HorizontalScroll->SetOffset(m_ScalePanel->GetOffset().X + m_MainPanel->GetOffset().X,
                                      size.Y - height);
        m_HorizontalScroll->SetSize(m_ScalePanel->GetSize().X, height);
        m_MainPanel->SetSize(m_MainPanel->GetSize().X, m_MainPanel->GetSize().Y - height);
    }
    if (m_VerticalScroll)
        m_VerticalScroll->SetSize(m_VerticalScroll->GetSize().X,
                                  m_MainPanel->GetSize().Y - m_ScalePanel->GetSize().Y);
    m_AnimationsPanel->SetOffset(0, m_ScalePanel->GetSize().Y);
    m_AnimationsPanel->SetSize(m_MainPanel->GetSize().X,
                               m_MainPanel->GetSize().Y - m_AnimationsPanel->GetOffset().Y);

    m_ScaleBar.reset(new CScaleBarWidget(this, FindTexture(element.GetValue(Identifier("scale_bar_image")))));
    m_ScaleBar->SetSize(m_ScalePanel->GetSize().X, m_ScalePanel->GetSize().Y);
    Show(*m_ScaleBar, false);
    m_ScaleBar->Load(element, templates);
    m_ScalePanel->AddWidget(m_ScaleBar);
    Show(*m_AnimationsPanel, true);

    m_BarsContainer.reset(new CWidget(Identifier(), 0, 0));
    m_AnimationsPanel->AddWidget(m_BarsContainer);
    const float labelsWidth = m_MainPanel->GetOffset().X;
    m_LabelsPanel->SetOffset(0, m_AnimationsPanel->GetOffset().Y);
    m_LabelsPanel->SetSize(labelsWidth, m_AnimationsPanel->GetSize().Y);
    Show(*m_LabelsPanel, true);
    m_LabelsContainer.reset(new CWidget(Identifier(), 0, 0));
    m_LabelsContainer->SetSize(labelsWidth, 0);
    m_LabelsPanel->AddWidget(m_LabelsContainer);

    UpdateContainerSizes();
    UpdateVerticalScrollRange();
    UpdateHorizontalScrollRange();
    ApplyHorizontalScroll();
    ApplyScroll();
}

float CTimeLineWidget::ContentWidth() const
{
    return float(m_TotalFrames) * m_Step + m_ScaleOffset;
}

float CTimeLineWidget::ContentHeight() const
{
    return m_Bars.empty() ? 0.0f : float(m_Bars.size()) * m_Bars.front().bar->GetSize().Y;
}

void CTimeLineWidget::UpdateContainerSizes()
{
    if (!m_BarsContainer || !m_LabelsContainer)
        return;
    const float w = ContentWidth(), h = ContentHeight();
    m_BarsContainer->SetSize(w, h);
    m_LabelsContainer->SetSize(m_LabelsContainer->GetSize().X, h);
    for (const Bar& entry : m_Bars)
    {
        entry.bar->SetSize(w, entry.bar->GetSize().Y);
        entry.label->SetSize(m_LabelsContainer->GetSize().X, entry.bar->GetSize().Y);
    }
}

void CTimeLineWidget::UpdateVerticalScrollRange()
{
    IScrollBar* vertical = Vertical();
    if (!vertical)
        return;
    vertical->SetButtonValue(m_Bars.empty() ? 0.0f : m_Bars.front().bar->GetSize().Y);
    vertical->SetMaxValue(ContentHeight());
    vertical->SetValue(0);
    vertical->SetPageSize(m_AnimationsPanel ? m_AnimationsPanel->GetSize().Y : 0.0f);
}

void CTimeLineWidget::UpdateHorizontalScrollRange()
{
    IScrollBar* horizontal = Horizontal();
    if (!horizontal)
        return;
    const float maximum = m_ScaleOffset / m_Step + float(m_TotalFrames);
    horizontal->SetMaxValue(maximum);
    horizontal->SetButtonValue(maximum / 20);
    horizontal->SetValue(0);
    horizontal->SetPageSize(m_ScalePanel ? m_ScalePanel->GetSize().X / m_Step : 0.0f);
}

void CTimeLineWidget::ApplyHorizontalScroll()
{
    IScrollBar* horizontal = Horizontal();
    if (!m_ScaleBar || !horizontal || !(horizontal->GetMaxValue() > 0))
        return;
    const float w = ContentWidth();
    m_ScaleBar->SetSize(w, m_ScaleBar->GetSize().Y);
    m_ScaleBar->SetOffset(-horizontal->GetValue() * w / horizontal->GetMaxValue(), m_ScaleBar->GetOffset().Y);
}

void CTimeLineWidget::ApplyScroll()
{
    IScrollBar* vertical = Vertical();
    if (!vertical || !m_BarsContainer)
        return;
    IScrollBar* horizontal = Horizontal();
    const float w = ContentWidth(), h = ContentHeight();
    const float x = horizontal && horizontal->GetMaxValue() > 0
                        ? w * horizontal->GetValue() / horizontal->GetMaxValue()
                        : 0.0f;
    const float y =
        h > 0 && vertical->GetMaxValue() > 0 ? -vertical->GetValue() * h / vertical->GetMaxValue() : 0.0f;
    m_BarsContainer->SetOffset(m_ScalePanel->GetOffset().X - x, y);
    m_LabelsContainer->SetOffset(0, y);
    float top = 0;
    for (const Bar& entry : m_Bars)
    {
        entry.bar->SetOffset(entry.bar->GetOffset().X, top);
        entry.label->SetOffset(entry.label->GetOffset().X, top);
        top += entry.bar->GetSize().Y;
    }
}

CTimeLineWidget::CAnimationBarWidget* CTimeLineWidget::AddAnimationBar(const std::wstring& label,
                                                                       int userData)
{
    if (!m_BarsContainer)
        return nullptr;
    const float height = m_BarPanel ? m_BarPanel->GetSize().Y : 0.0f;
    AnimationBarPtr bar(new CAnimationBarWidget(this, GetImage("anim_bar"), userData));
    bar->SetSize(0, height);
    Show(*bar, false);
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
    auto found =
        std::find_if(m_Bars.begin(), m_Bars.end(), [bar](const Bar& entry) { return entry.bar == bar; });
    if (found == m_Bars.end())
        return false;
    if (m_Group.count(bar) || m_GroupBar == bar)
        ResetGroup();
    found->bar->m_TimeLine = nullptr;
    m_BarsContainer->RemoveWidget(found->bar);
    m_LabelsContainer->RemoveWidget(found->label);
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
    m_Bars.clear();
    ResetGroup();
    UpdateVerticalScrollRange();
}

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
        leaderBar->m_LowerBound = start - gap;
    }
    leaderBar->m_UpperLimit = limit;
}

void CTimeLineWidget::FollowGroup()
{
    CAnimationBarWidget* leaderBar = m_GroupBar;
    CKeyPointWidget* leader = m_GroupKeyPoint;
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
        if (m_GroupKeyPoint && m_GroupKeyPoint == GetSelectedKeyPoint() && sender == m_GroupKeyPoint)
            FollowGroup();
        Notify(action);
    }
    else if (std::strcmp(action, "key_point_changing_ended") == 0)
        Notify(action);
    else if (std::strcmp(action, "value_changed") == 0)
    {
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
