// An image widget that takes mouse input only where its image is opaque: a
// click on a clear pixel passes through to the widgets behind it.
#pragma once

#include "gui/imagewidget.h"

namespace qe
{
class CAlphaImageWidget : public bw::gui::CImageWidget
{
public:
    // The factory's form ("alpha_image_widget") is the first with defaults.
    explicit CAlphaImageWidget(const bw::String<char, 88>& texture = bw::String<char, 88>(),
                               const bw::Identifier& id = bw::Identifier(), unsigned layer = 0,
                               int broadcastMask = 0);
    CAlphaImageWidget(const bw::graphics::CImage& image, const bw::Identifier& id, unsigned layer,
                      int broadcastMask);

    // Moves over opaque pixels tell the parent "mouse_move".
    bool OnMouseMove(const bw::misc::Vector<int>& point, int modifiers, bool broadcast) override;
    // Consumed on opaque pixels; no action is sent.
    bool OnMouseDown(const bw::misc::Vector<int>& point, MouseButtons button, int modifiers,
                     bool broadcast) override;
    bool OnMouseUp(const bw::misc::Vector<int>& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
    // Loads the image, and refreshes its texture's pixel copy when one is kept.
    void Load(const bw::core::CSettingsGroup& element, const bw::core::CSettingsGroup& templates) override;

    // Whether the image shows an opaque pixel at the widget point: the point
    // is mapped through the image's rectangle onto its texture, so a
    // stretched or centred image is tested where it is drawn.
    bool IsPointOpaque(const bw::misc::Vector<int>& point) const;
};

typedef boost::intrusive_ptr<CAlphaImageWidget> AlphaImageWidgetPtr;
} // namespace qe
