/*
 * Makes an image widget from one texture and sets its two drawing flags at construction.
 */
#include "gui/picturewidget.h"

namespace bw
{
namespace gui
{
CPictureWidget::CPictureWidget(const graphics::CTexture* texture)
    : CImageWidget(graphics::CImage(texture), Identifier(), 0, 0)
{
    GetImage().SetFlags(graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
}
} // namespace gui
} // namespace bw
