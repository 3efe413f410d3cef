// The selectable parts of a timeline bar: its key points, and the animation
// segment between every two neighbouring key points.
#pragma once

#include "core/liveobject.h"
#include "graphics/image.h"
#include "gui/buttonwidget.h"
#include "gui/timelinewidget.h"

#include <map>

namespace bw
{
namespace gui
{
// A selectable button: a press selects it and tells the parent "selected";
// releases do nothing. Shown selected means the pressed look.
class CTimeLineWidget::CSelectable : public CButtonWidget
{
public:
    CSelectable(const Identifier& id, const graphics::CTexture* image);
    ~CSelectable() override;

    bool OnMouseDown(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                     bool broadcast) override;
    bool OnMouseUp(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
    virtual void NotifySelected();

    bool IsSelected() const { return m_Selected; }
    // Changes the flag only; the look needs ShowSelected as well, which is why the bar calls both.
    void SetSelected(bool selected) { m_Selected = selected; }
    int GetPressModifiers() const { return m_PressModifiers; }
    void ShowSelected(bool selected);

private:
    bool m_Selected;
    // Modifiers held at the last press that selected this part; later key changes do not touch
    // them.
    int m_PressModifiers;
};

class CTimeLineWidget::CKeyPointWidget : public CSelectable
{
public:
    explicit CKeyPointWidget(const graphics::CTexture* image);
    ~CKeyPointWidget() override;

    void SetOffset(float x, float y) override;
    void DoDraw(graphics::CRenderer* renderer) override;

    int GetFrame() const { return m_Frame; }
    // The bar's list is sorted by frame, so a new frame must not pass a neighbour's; that is left
    // to the caller, as only the lock is checked here.
    void SetFrame(int frame, bool notify);
    int GetValue() const { return m_Value; }
    bool IsInterpolate() const { return m_Interpolate; }
    void SetInterpolate(bool interpolate) { m_Interpolate = interpolate; }
    bool IsLock() const { return m_Lock; }
    void SetLock(bool lock) { m_Lock = lock; }
    int GetState() const { return m_State; }
    void SetState(int state) { m_State = state; }
    void AddStateImage(int state, const char* textureName);
    void AddStateImage(int state, const graphics::CTexture* texture);
    void ClearStates() { m_StateImages.clear(); }

private:
    friend class CAnimationBarWidget;

    int m_Value;
    bool m_Interpolate;
    int m_Frame;
    bool m_Lock;
    int m_State;
    // Live references: the texture is fetched at each draw, and a null one is skipped by DoDraw.
    std::map<int, misc::CLiveRef<const graphics::CTexture>> m_StateImages;
};

// Spans the gap between two neighbouring key points; it is laid out from them and keeps no frames
// of its own.
class CTimeLineWidget::CAnimationWidget : public CSelectable
{
public:
    CAnimationWidget(const KeyPointPtr& left, const KeyPointPtr& right, const graphics::CTexture* normal,
                     const graphics::CTexture* assigned);
    ~CAnimationWidget() override;

    void DoUpdate() override;

    CKeyPointWidget* GetLeft() const { return m_Left.get(); }
    CKeyPointWidget* GetRight() const { return m_Right.get(); }
    bool IsAssigned() const { return m_Assigned; }
    void SetAssigned(bool assigned);

private:
    friend class CAnimationBarWidget;

    // Layout and look are left alone unless both ends and both textures are there.
    bool IsComplete() const;
    const graphics::CImage& ChosenImage() const { return m_Assigned ? m_AssignedImage : m_NormalImage; }
    void UpdateAnimationLayout();
    void UpdateAnimationLook();

    // The ends are shared with the bar, which replaces them when a key point splits the segment or
    // a removed one merges it with the next.
    KeyPointPtr m_Left;
    KeyPointPtr m_Right;
    // Copy of the left key point's interpolate flag, kept so that DoUpdate can notice a change and
    // refresh the image only then.
    bool m_Assigned;
    graphics::CImage m_NormalImage;
    graphics::CImage m_AssignedImage;
};
} // namespace gui
} // namespace bw
