// The timeline's time scale: the bar in the panel "panel_scale", the drawer of
// its ticks and labels and the thumb on the current frame. A press or drag on
// the bar sets the current frame.
#pragma once

#include "gui/imagewidget.h"
#include "gui/timelinewidget.h"

#include <algorithm>
#include <cstring>

namespace bw
{
namespace gui
{
// Turns presses and drags into frames. m_Tracking holds from a press on the bar or its thumb until
// the broadcast release, and moves set the frame only in between.
class CTimeLineWidget::CScaleBarWidget : public CImageWidget
{
public:
    CScaleBarWidget(CTimeLineWidget* timeLine, const graphics::CTexture* image)
        : CImageWidget(graphics::CImage(image), Identifier("scale_bar"), 0, MoveAndUp), m_TimeLine(timeLine),
          m_Tracking(false)
    {
        RemFlags(FlagDisabled);
    }
    void SetOffset(float x, float y) override;
    void SetSize(float width, float height) override;
    // The thumb announces its press here, so a drag can begin on it as well as on the bare bar.
    // Other actions and senders are ignored.
    void OnChildAction(const char* action, CWidget* sender) override
    {
        if (std::strcmp(action, "selected") == 0 && IsId(sender, "thumb"))
            m_Tracking = true;
    }
    bool OnMouseMove(const misc::Vector<int>& point, int modifiers, bool broadcast) override
    {
        if (!broadcast)
            return false;
        if (m_Tracking)
            SetFrameAt(point);
        return CWidget::OnMouseMove(point, modifiers, broadcast);
    }
    bool OnMouseDown(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                     bool broadcast) override
    {
        // The result is not used: the frame is set and tracking starts even when a child took the
        // press.
        CWidget::OnMouseDown(point, button, modifiers, broadcast);
        SetFrameAt(point);
        m_Tracking = true;
        return true;
    }
    bool OnMouseUp(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                   bool broadcast) override
    {
        if (!broadcast)
            return false;
        // The release sets no frame of its own; the one from the last press or move stays.
        m_Tracking = false;
        return CWidget::OnMouseUp(point, button, modifiers, broadcast);
    }
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;
    void DoUpdate() override;

    CScaleDrawerWidget* GetDrawer() const { return m_Drawer.get(); }

private:
    // Expects a point in the bar's own coordinates. With step 5 and offset 20, x 83 gives 63 / 5,
    // truncated to frame 12. The timeline then notifies its parent.
    void SetFrameAt(const misc::Vector<int>& point)
    {
        const int total = m_TimeLine->m_TotalFrames;
        const int frame = m_TimeLine->GetFrameByPos(float(point.X));
        // A drag can run past either end, so 100 frames hold it to 0..99. Comparing with 0 on both
        // sides keeps low <= high even when total is 0.
        const int low = std::min(0, total - 1), high = std::max(0, total - 1);
        m_TimeLine->SetCurrentFrame(std::max(low, std::min(high, frame)), true);
    }
    void UpdateDrawerRange();

    CTimeLineWidget* m_TimeLine;
    boost::intrusive_ptr<CScaleDrawerWidget> m_Drawer;
    WidgetPtr m_Thumb;
    bool m_Tracking;
};

// Draws the frames from m_First up to but not including m_Last. Both start at -1, which yields no
// tick line until the bar calls SetRange.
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
    // Returning true consumes the press. The bar knows the sender by its id, so the "thumb" given
    // in the constructor must match the one tested in OnChildAction.
    bool OnMouseDown(const misc::Vector<int>&, MouseButtons, int, bool) override
    {
        if (CBaseWidget* parent = GetParentWidget())
            parent->OnChildAction("selected", this);
        return true;
    }
};
} // namespace gui
} // namespace bw
