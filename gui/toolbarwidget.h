// A panel with a background image that the user drags across its parent;
// the widgets on it move with it.
#pragma once

#include "gui/imagewidget.h"

namespace bw
{
namespace gui
{
class CToolbarWidget : public CWidget
{
public:
    CToolbarWidget();
    ~CToolbarWidget() override;

    bool OnMouseMove(const misc::Vector<int>& point, int modifiers, bool broadcast) override;
    bool OnMouseDown(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                     bool broadcast) override;
    bool OnMouseUp(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;

    bool IsDraggable() const { return m_Draggable; }
    bool IsDragging() const { return m_Dragging; }
    const ImageWidgetPtr& GetBackImage() const { return m_BackImage; }

private:
    void DragTo(const misc::Vector<int>& point);

    bool m_Draggable;
    bool m_Dragging;
    misc::Vector<float> m_Grab;
    ImageWidgetPtr m_BackImage;
};
} // namespace gui
} // namespace bw
