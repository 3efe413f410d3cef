// A scroll bar, vertical or horizontal: a track, a draggable thumb sized to
// the page and two arrow buttons. The value stays within 0 .. max value -
// page size; every change tells the parent "value_changed".
#pragma once

#include "gui/buttonwidget.h"
#include "gui/scrollbarseam.h"

namespace bw
{
namespace gui
{
class CScrollWidget : public CWidget, public IScrollBar
{
public:
    CScrollWidget();
    CScrollWidget(const graphics::CImage& track, const graphics::CImage& thumb,
                  const graphics::CImage& nearArrow, const graphics::CImage& farArrow, bool vertical,
                  const Identifier& id, unsigned layer, int broadcastMask);
    ~CScrollWidget() override;

    void SetSize(float width, float height) override;
    misc::Vector<float> GetPreferredSize() const override;
    bool OnMouseMove(const misc::Vector<int>& point, int modifiers, bool broadcast) override;
    bool OnMouseDown(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                     bool broadcast) override;
    bool OnMouseUp(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
    bool OnMouseWheel(const misc::Vector<int>& point, int steps, int modifiers, bool broadcast) override;
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;
    // Tells the parent "value_changed".
    virtual void OnValueChanged();

    void SetValue(float value) override;
    float GetValue() const override { return m_Value; }
    void SetMaxValue(float max) override;
    float GetMaxValue() const override { return m_MaxValue; }
    void SetPageSize(float page) override;
    float GetPageSize() const { return m_PageSize; }
    void SetButtonValue(float step) override { m_ButtonValue = step; }
    void SetWheelFactor(float factor) override { m_WheelFactor = factor; }
    bool IsVertical() const { return m_Vertical; }
    const ButtonWidgetPtr& GetThumb() const { return m_Thumb; }
    const ButtonWidgetPtr& GetNearButton() const { return m_Near; }
    const ButtonWidgetPtr& GetFarButton() const { return m_Far; }
    const ImageWidgetPtr& GetTrack() const { return m_Track; }

private:
    float Along(const misc::Vector<float>& v) const { return m_Vertical ? v.Y : v.X; }
    float Across(const misc::Vector<float>& v) const { return m_Vertical ? v.X : v.Y; }
    misc::Vector<float> Make(float along, float across) const;
    float Limit() const { return m_MaxValue - m_PageSize; }
    float Clamped(float value) const;
    void UpdateThumb();
    void LayOut();
    void AddParts();
    void RemoveParts();
    misc::Vector<float> KeepThickness(float width, float height) const;

    ButtonWidgetPtr m_Thumb;
    ButtonWidgetPtr m_Near;
    ButtonWidgetPtr m_Far;
    ImageWidgetPtr m_Track;
    float m_DragOffset;
    float m_Value;
    float m_MaxValue;
    float m_PageSize;
    float m_ButtonValue;
    float m_WheelFactor;
    bool m_Vertical;
    SoundName m_DragSound;
    SoundName m_ButtonSound;
    SoundName m_SetValueSound;
};
typedef boost::intrusive_ptr<CScrollWidget> ScrollWidgetPtr;

// A wheel turn over a scrolled widget that its children left alone: the
// scroll bar takes it, shown or hidden; false without one.
bool WheelToScroll(const ScrollWidgetPtr& scroll, const misc::Vector<int>& point, int steps, int modifiers,
                   bool broadcast);
} // namespace gui
} // namespace bw
