// The timeline's time scale: the bar in the panel "panel_scale", the drawer of
// its ticks and labels and the thumb on the current frame. A press or drag on
// the bar sets the current frame.
#pragma once

#include "gui/imagewidget.h"
#include "gui/timelinewidget.h"

namespace bw
{
namespace gui
{
class CTimeLineWidget::CScaleBarWidget : public CImageWidget
{
public:
    CScaleBarWidget(CTimeLineWidget* timeLine, const graphics::CTexture* image);
    void SetOffset(float x, float y) override;
    void SetSize(float width, float height) override;
    void OnChildAction(const char* action, CWidget* sender) override;
    bool OnMouseMove(const misc::Vector<int>& point, int modifiers, bool broadcast) override;
    bool OnMouseDown(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                     bool broadcast) override;
    bool OnMouseUp(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;
    void DoUpdate() override;

    CScaleDrawerWidget* GetDrawer() const { return m_Drawer.get(); }

private:
    void SetFrameAt(const misc::Vector<int>& point);
    void UpdateDrawerRange();

    CTimeLineWidget* m_TimeLine;
    boost::intrusive_ptr<CScaleDrawerWidget> m_Drawer;
    WidgetPtr m_Thumb;
    bool m_Tracking;
};

class CTimeLineWidget::CScaleDrawerWidget : public CWidget
{
public:
    explicit CScaleDrawerWidget(CTimeLineWidget* timeLine);
    void SetRange(int first, int last);
    void DoDraw(graphics::CRenderer* renderer) override;

private:
    CTimeLineWidget* m_TimeLine;
    int m_First;
    int m_Last;
};

class CTimeLineWidget::CThumbWidget : public CImageWidget
{
public:
    explicit CThumbWidget(const graphics::CTexture* image);
    // Centred on x.
    void SetOffset(float x, float y) override;
    bool OnMouseDown(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                     bool broadcast) override;
};
} // namespace gui
} // namespace bw
