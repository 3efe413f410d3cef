// A frame image with a progress image over it, revealed from the left in
// proportion to a value between 0 and 1.
#pragma once

#include "gui/imagewidget.h"

namespace bw
{
namespace gui
{
class CProgressBarWidget : public CWidget
{
public:
    explicit CProgressBarWidget(const String<char, 88>& id = String<char, 88>(), unsigned layer = 0,
                                int broadcastMask = 0);
    ~CProgressBarWidget() override;

    void SetSize(float width, float height) override;
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;

    void SetImages(const graphics::CImage& frame, const graphics::CImage& progress);
    void SetValue(float value);
    float GetValue() const { return m_Value; }
    const ImageWidgetPtr& GetFrameImage() const { return m_Frame; }
    const ImageWidgetPtr& GetProgressImage() const { return m_Progress; }

private:
    void LayOutProgress();

    ImageWidgetPtr m_Frame;
    ImageWidgetPtr m_Progress;
    float m_Value;
};
} // namespace gui
} // namespace bw
