// A widget that draws the current picture of a Flash movie over its rectangle.
#pragma once

#include "graphics/flash.h"
#include "gui/widget.h"

#include <string>

namespace bw
{
namespace gui
{
class CFlashWidget : public CWidget
{
public:
    CFlashWidget();
    CFlashWidget(const std::wstring& path, unsigned width, unsigned height, const String<char, 88>& movieId,
                 const String<char, 88>& id, unsigned layer, int broadcastMask);
    ~CFlashWidget() override;

    void DoDraw(graphics::CRenderer* renderer) override;
    void DoUpdate() override;
    // The widget takes the given size whether or not the movie loads.
    virtual void LoadMovie(const std::wstring& path, unsigned width, unsigned height,
                           const String<char, 88>& movieId);

    graphics::CFlash& GetFlash() { return m_Flash; }
    const graphics::CFlash& GetFlash() const { return m_Flash; }

private:
    graphics::CFlash m_Flash;
};
} // namespace gui
} // namespace bw
