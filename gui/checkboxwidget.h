// A box with a check mark and a caption beside it; an optional third,
// unspecified state shows grey images. It tells its parent "check_changed",
// "overed" and "lost_over".
#pragma once

#include "gui/guisound.h"
#include "gui/imagewidget.h"
#include "gui/labelwidget.h"

namespace bw
{
namespace core
{
class CTimer;
}

namespace gui
{
class CCheckboxWidget : public CWidget
{
public:
    enum CheckStates
    {
        Unchecked = 0,
        Checked = 1,
        // Set by SetUnspecifiedState and by no click; the next click makes it Checked.
        Unspecified = 2
    };
    enum TextLocations
    {
        TextLeft = 0,
        TextRight = 1
    };

    CCheckboxWidget();
    CCheckboxWidget(const graphics::CImage& box, const graphics::CImage& check,
                    misc::CLiveRef<const graphics::CFont> font, const std::wstring& text,
                    const Identifier& id, unsigned layer, int broadcastMask);
    ~CCheckboxWidget() override;

    misc::Vector<float> GetPreferredSize() const override;
    bool OnMouseMove(const misc::Vector<int>& point, int modifiers, bool broadcast) override;
    bool OnMouseDown(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                     bool broadcast) override;
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;
    void DoUpdate() override;
    // Tells the parent "check_changed".
    virtual void OnCheckChanged();

    // Leaves the unspecified state too. The parent is told only if notify is true.
    void Check(bool checked, bool notify);
    bool IsChecked() const { return m_CheckState == Checked; }
    int GetCheckState() const { return m_CheckState; }
    // Shows the grey images without telling the parent.
    void SetUnspecifiedState();
    void SetText(const std::wstring& text);
    // The fraction is dropped, so 0.5 becomes 0, which means no fade.
    void SetCheckTime(float ms) { m_CheckTime = int(ms); }
    // Load replaces the caption and the images, so a pointer copied from these getters before it
    // refers to a part no longer in use.
    const LabelWidgetPtr& GetLabel() const { return m_Label; }
    const ImageWidgetPtr& GetBoxImage() const { return m_Box; }
    const ImageWidgetPtr& GetCheckImage() const { return m_Check; }
    const ImageWidgetPtr& GetGreyCheckImage() const { return m_GreyCheck; }
    const ImageWidgetPtr& GetGreyBoxImage() const { return m_GreyBox; }
    core::CTimer* GetCheckTimer() const { return m_CheckTimer; }

private:
    // Also sets the widget's own size from the box, the caption and the indent.
    void LayOut();
    void AddParts();
    void ShowGrey(bool grey);

    // 1 while the pointer is over the widget, otherwise 0.
    int m_Over;
    int m_CheckState;
    ImageWidgetPtr m_Box;
    ImageWidgetPtr m_Check;
    // Null, like the grey check, until Load.
    ImageWidgetPtr m_GreyBox;
    ImageWidgetPtr m_GreyCheck;
    LabelWidgetPtr m_Label;
    int m_TextLocation;
    float m_Indent;
    SoundName m_CheckSound;
    SoundName m_CheckedSound;
    SoundName m_UncheckedSound;
    // Owned. Its time stands for the mark's opacity, from 0 for invisible to m_CheckTime for
    // opaque, and the sign of its K gives the direction.
    core::CTimer* m_CheckTimer;
    // Length of a full fade. At 0 the mark switches at once and DoUpdate returns before dividing
    // by it.
    int m_CheckTime;
};
typedef boost::intrusive_ptr<CCheckboxWidget> CheckboxWidgetPtr;
} // namespace gui
} // namespace bw
