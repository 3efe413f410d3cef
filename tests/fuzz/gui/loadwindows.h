// The GUI harnesses' common start: the bytes as a GUI description, every
// element under its root loaded as a window of class W with the file's
// "GUITemplates", laid out and updated, then handed to the visitor.
#pragma once

#include "core/settings.h"

#include <boost/intrusive_ptr.hpp>

#include <cstddef>
#include <cstdint>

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
} // namespace bwfuzz
