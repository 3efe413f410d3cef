#include "gui/picturewidget.h"

namespace bw
{
namespace gui
{
CPictureWidget::CPictureWidget(const graphics::CTexture* texture)
    : CWidget(Identifier(), 0, 0), m_Image(texture)
{
    m_Image.SetFlags(graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
}

void CPictureWidget::DoDraw(graphics::CRenderer* renderer)
{
    m_Image.Draw(renderer, misc::Rect<float>(0, 0, GetSize().X, GetSize().Y));
    CWidget::DoDraw(renderer);
}
} // namespace gui
} // namespace bw
