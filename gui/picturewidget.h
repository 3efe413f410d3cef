// A picture over the whole widget: the backgrounds of the editor widgets.
// The image widget takes its place once it exists.
#pragma once

#include "graphics/image.h"
#include "gui/widget.h"

namespace bw
{
namespace gui
{
class CPictureWidget : public CWidget
{
public:
    // Drawn as a box image on whole pixels.
    explicit CPictureWidget(const graphics::CTexture* texture);
    void DoDraw(graphics::CRenderer* renderer) override;

private:
    graphics::CImage m_Image;
};
} // namespace gui
} // namespace bw
