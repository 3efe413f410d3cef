// What the GUI harnesses share: the bytes as a GUI description, every
// element under its root loaded as a window of class W with the file's
// "GUITemplates", laid out and updated, then handed to the visitor; and the
// mouse routed through a window.
#pragma once

#include "core/settings.h"
#include "gui/basewidget.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace bwfuzz
{
template <class W, class Visit> void ForEachLoadedWindow(const uint8_t* data, size_t size, Visit visit)
{
    bw::core::CSettings settings;
    settings.MergeXml(data, size, "fuzz");
    const bw::core::CSettingsGroup* root = settings.GetFirstChildRef();
    if (!root)
        return;
    const bw::core::CSettingsGroup& templates = root->GetChild(bw::Identifier("GUITemplates"));
    for (const bw::core::CSettingsGroup* element = root->GetFirstChildRef(); element;
         element = element->GetNextSiblingRef())
    {
        boost::intrusive_ptr<W> window(new W());
        window->Load(*element, templates);
        window->UpdateLayout();
        window->Update();
        visit(*window);
    }
}

// At each point, on the hit pass and then the broadcast pass: a move, a
// press, a move by drag, a release, a double click and each wheel step.
inline void RouteMouse(bw::gui::CBaseWidget& widget, std::initializer_list<bw::misc::Vector<int>> points,
                       const bw::misc::Vector<int>& drag, std::initializer_list<int> wheel)
{
    using bw::gui::CBaseWidget;
    for (const bw::misc::Vector<int>& p : points)
        for (bool broadcast : {false, true})
        {
            widget.OnMouseMove(p, 0, broadcast);
            widget.OnMouseDown(p, CBaseWidget::LeftButton, 0, broadcast);
            widget.OnMouseMove(p + drag, 0, broadcast);
            widget.OnMouseUp(p, CBaseWidget::LeftButton, 0, broadcast);
            widget.OnDoubleClick(p, 0, broadcast);
            for (int steps : wheel)
                widget.OnMouseWheel(p, steps, 0, broadcast);
        }
}
} // namespace bwfuzz
