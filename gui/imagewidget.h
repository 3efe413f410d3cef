// A widget showing one image inside its rectangle, fitted by a stretch rule.
// The looks of the other basic widgets are made of these.
#pragma once

#include "graphics/image.h"
#include "gui/widget.h"

namespace bw
{
namespace gui
{
class CImageWidget : public CWidget
{
public:
    enum StretchType : int
    {
        StretchMaximum = 0,
        StretchProportional = 1,
        StretchOnlyDecrease = 2,
        StretchNo = 3
    };

    explicit CImageWidget(const String<char, 88>& texture = String<char, 88>(),
                          const Identifier& id = Identifier(), unsigned layer = 0, int broadcastMask = 0);
    CImageWidget(const graphics::CImage& image, const Identifier& id, unsigned layer, int broadcastMask);
    ~CImageWidget() override;

    void SetSize(float width, float height) override;
    misc::Vector<float> GetPreferredSize() const override;
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;
    void DoDraw(graphics::CRenderer* renderer) override;

    void SetImage(const String<char, 88>& texture);
    void SetImage(const graphics::CImage& image);
    const graphics::CImage& GetImage() const { return m_Image; }
    // The image to change flags, colour or source rectangle on.
    graphics::CImage& GetImage() { return m_Image; }
    void SetStretchType(StretchType type);
    int GetStretchType() const { return m_StretchType; }

private:
    void Init();
    void UpdateImageRect();
    void FitProportional();
    void CentreAtCurrentSize();

    graphics::CImage m_Image;
    StretchType m_StretchType;
};
typedef boost::intrusive_ptr<CImageWidget> ImageWidgetPtr;
} // namespace gui
} // namespace bw
