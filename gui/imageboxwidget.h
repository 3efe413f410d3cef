// A frame drawn as a box image over the whole widget, its children under it.
// It swallows presses, moves and wheel turns; a press tells the parent
// "on_mouse_down".
#pragma once

#include "graphics/image.h"
#include "gui/widget.h"

namespace bw
{
namespace gui
{
class CImageBoxWidget : public CWidget
{
public:
    CImageBoxWidget();
    CImageBoxWidget(const String<char, 88>& texture, const Identifier& id, unsigned layer, int broadcastMask);
    ~CImageBoxWidget() override;

    void SetSize(float width, float height) override;
    bool OnMouseMove(const misc::Vector<int>& point, int modifiers, bool broadcast) override;
    bool OnMouseDown(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                     bool broadcast) override;
    bool OnMouseWheel(const misc::Vector<int>& point, int steps, int modifiers, bool broadcast) override;
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;
    void DoDraw(graphics::CRenderer* renderer) override;
    void DoUpdate() override;

    const graphics::CImage& GetFrame() const { return m_Frame; }

private:
    graphics::CImage m_Frame;
};
typedef boost::intrusive_ptr<CImageBoxWidget> ImageBoxWidgetPtr;
} // namespace gui
} // namespace bw
