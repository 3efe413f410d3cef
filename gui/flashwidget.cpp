/*
 * Loads a Flash movie, updates it with the widget and draws its texture stretched over the
 * widget's rectangle. Constructor and LoadMovie both set the widget's size from the requested one,
 * while drawing reads the movie's own size.
 */
#include "gui/flashwidget.h"

#include "graphics/renderer.h"

namespace bw
{
namespace gui
{
CFlashWidget::CFlashWidget()
    : CFlashWidget(std::wstring(), 0, 0, String<char, 88>(), String<char, 88>(), 0, 0)
{
}

CFlashWidget::CFlashWidget(const std::wstring& path, unsigned width, unsigned height,
                           const String<char, 88>& movieId, const String<char, 88>& id, unsigned layer,
                           int broadcastMask)
    : CWidget(Identifier(id.c_str()), layer, broadcastMask), m_Flash(std::wstring(), 0, 0, String<char, 88>())
{
    m_Flash.LoadMovie(path, int(width), int(height), movieId);
    SetSize(float(width), float(height));
}

CFlashWidget::~CFlashWidget() = default;

void CFlashWidget::LoadMovie(const std::wstring& path, unsigned width, unsigned height,
                             const String<char, 88>& movieId)
{
    m_Flash.LoadMovie(path, int(width), int(height), movieId);
    SetSize(float(width), float(height));
}

void CFlashWidget::DoUpdate()
{
    // The base update runs before the movie's.
    CWidget::DoUpdate();
    m_Flash.Update();
}

void CFlashWidget::DoDraw(graphics::CRenderer* renderer)
{
    CWidget::DoDraw(renderer);
    const graphics::CTexture* texture = m_Flash.GetTexture(true);
    // Without a texture only the base widget's drawing appears.
    if (!texture)
        return;
    const misc::Vector<int> movie = m_Flash.GetSize();
    // A 400x300 movie in a widget resized to 800x600 is drawn at double scale. The source sides
    // are narrowed to short, so they must not exceed 32767.
    renderer->RenderTexture(texture, misc::Rect<float>(0, 0, GetSize().X, GetSize().Y),
                            misc::Rect<short>(0, 0, short(movie.X), short(movie.Y)), Color());
}
} // namespace gui
} // namespace bw
