// A horizontal slider: a thumb moving along a bar for a value in 0..1. The
// thumb can be dragged and a press on the bar moves it there; every change by
// the user tells the parent "value_changed".
#pragma once

#include "gui/guisound.h"
#include "gui/imagewidget.h"

namespace bw
{
namespace gui
{
class CSliderWidget : public CWidget
{
public:
    CSliderWidget();
    CSliderWidget(const graphics::CImage& bar, const graphics::CImage& thumb, const Identifier& id,
                  unsigned layer, int broadcastMask);
    ~CSliderWidget() override;

    void SetSize(float width, float height) override;
    misc::Vector<float> GetPreferredSize() const override;
    bool OnMouseMove(const misc::Vector<int>& point, int modifiers, bool broadcast) override;
    bool OnMouseDown(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                     bool broadcast) override;
    bool OnMouseUp(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;
    // Tells the parent "value_changed".
    virtual void OnValueChanged();

    void SetValue(float value, bool notify);
    float GetValue() const { return m_Value; }
    bool IsDragging() const { return m_Dragging; }
    const ImageWidgetPtr& GetThumb() const { return m_Thumb; }
    const ImageWidgetPtr& GetBar() const { return m_Bar; }

private:
    float Travel() const;
    void PlaceThumb();
    void CentreParts();
    void SetValueFromX(float x);

    float m_Value;
    ImageWidgetPtr m_Thumb;
    ImageWidgetPtr m_Bar;
    bool m_Dragging;
    SoundName m_Sound;
};
typedef boost::intrusive_ptr<CSliderWidget> SliderWidgetPtr;
} // namespace gui
} // namespace bw
