/*
 * Hit-tests an image widget by the pixels of its texture. The mouse handlers pass the widget point
 * to IsPointOpaque, which maps it through the image's rectangle to a texel and asks whether that
 * texel is opaque. A handler that returns false leaves the event unclaimed, and broadcast events
 * are never claimed by the alpha test.
 */
#include "quest/alphaimagewidget.h"

#include "core/numbers.h"
#include "graphics/alphamask.h"
#include "graphics/texture.h"
#include "gui/widgetfactory.h"
#include "quest/imageobject.h"

#include <algorithm>

namespace qe
{
namespace
{
using bw::misc::Vector;

const bw::gui::CWidgetRegistration kRegistration("alpha_image_widget",
                                                 &bw::gui::CreateWidget<CAlphaImageWidget>);

// The texel under the centre of a widget pixel, along one axis of the
// image's rectangle; false outside it.
bool TexelAlong(int point, float start, float extent, int texels, int& texel)
{
    // Written as a negation so that a NaN extent is refused too, before the division.
    if (!(extent > 0) || texels <= 0)
        return false;
    // With start 10, extent 20 and 40 texels, point 10 gives 0.5 / 20 = 0.025 and texel 1, point
    // 29 gives 0.975 and texel 39, and point 30 lies outside.
    const float t = (static_cast<float>(point) + 0.5f - start) / extent;
    if (!(t >= 0 && t < 1))
        return false;
    // For t just below 1 the product can round up to texels, hence the upper limit.
    texel = std::min(bw::misc::SaturateToInt(t * static_cast<float>(texels)), texels - 1);
    return true;
}
} // namespace

CAlphaImageWidget::CAlphaImageWidget(const bw::String<char, 88>& texture, const bw::Identifier& id,
                                     unsigned layer, int broadcastMask)
    : CImageWidget(texture, id, layer, broadcastMask)
{
    // Runs after the base constructor, so the widget starts without this flag whatever the base
    // has set.
    RemFlags(FlagDisabled);
}

CAlphaImageWidget::CAlphaImageWidget(const bw::graphics::CImage& image, const bw::Identifier& id,
                                     unsigned layer, int broadcastMask)
    : CImageWidget(image, id, layer, broadcastMask)
{
    RemFlags(FlagDisabled);
}

bool CAlphaImageWidget::OnMouseMove(const Vector<int>& point, int modifiers, bool broadcast)
{
    // The base class goes first; a move it claims is not tested against the image, and the parent
    // gets no "mouse_move" from here.
    if (CBaseWidget::OnMouseMove(point, modifiers, broadcast))
        return true;
    if (broadcast || !IsPointOpaque(point))
        return false;
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("mouse_move", this);
    return true;
}

bool CAlphaImageWidget::OnMouseDown(const Vector<int>& point, MouseButtons, int, bool broadcast)
{
    return !broadcast && IsPointOpaque(point);
}

bool CAlphaImageWidget::OnMouseUp(const Vector<int>& point, MouseButtons button, int modifiers,
                                  bool broadcast)
{
    // The release is tested at its own point: pressed on an opaque pixel and released over a clear
    // one, it is not consumed.
    return OnMouseDown(point, button, modifiers, broadcast);
}

void CAlphaImageWidget::Load(const bw::core::CSettingsGroup& element,
                             const bw::core::CSettingsGroup& templates)
{
    CImageWidget::Load(element, templates);
    // Read after the base Load, which may have changed the image.
    const bw::graphics::CTexture* texture = GetImage().GetTexture();
    if (texture && !bw::graphics::CTexturesAlpha::Instance()->IsLoaded() && texture->SurfaceIsBuffer())
        texture->LoadBuffer();
}

bool CAlphaImageWidget::IsPointOpaque(const Vector<int>& point) const
{
    const bw::graphics::CImage& image = GetImage();
    const bw::graphics::CTexture* texture = image.GetTexture();
    // Without a texture nothing is opaque, so the widget lets every click through.
    if (!texture)
        return false;
    const bw::misc::Rect<float>& rect = image.GetRect();
    int x = 0, y = 0;
    // Each axis is mapped by itself, so an image stretched in one direction only is still tested
    // correctly.
    if (!TexelAlong(point.X, rect.X, rect.Width, texture->GetWidth(), x) ||
        !TexelAlong(point.Y, rect.Y, rect.Height, texture->GetHeight(), y))
        return false;
    return bw::graphics::IsTexturePixelOpaque(texture, x, y, image.GetTime());
}
} // namespace qe
