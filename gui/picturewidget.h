// A picture over the whole widget: the backgrounds of the editor widgets.
#pragma once

#include "gui/imagewidget.h"

namespace bw
{
namespace gui
{
class CPictureWidget : public CImageWidget
{
public:
    // Drawn as a box image on whole pixels, stretched over the widget.
    explicit CPictureWidget(const graphics::CTexture* texture);
};
} // namespace gui
} // namespace bw
