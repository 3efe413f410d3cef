// A widget that plays one animation clip, stretched to its rectangle, for as
// long as it is in the tree.
#pragma once

#include "anim/clip.h"
#include "gui/widget.h"

namespace bw
{
namespace gui
{
class CClipWidget : public CWidget
{
public:
    explicit CClipWidget(const String<char, 88>& id = String<char, 88>(), unsigned layer = 0,
                         int broadcastMask = 0);
    ~CClipWidget() override;

    void SetSize(float width, float height) override;
    misc::Vector<float> GetPreferredSize() const override;
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;
    void DoDraw(graphics::CRenderer* renderer) override;
    void DoUpdate() override;
    // Every new parent starts the clip again from its beginning.
    void SetParent(CBaseWidget* parent) override;

    misc::anim::CClip& GetClip() { return m_Clip; }

private:
    misc::anim::CClip m_Clip;
};
} // namespace gui
} // namespace bw
