// A push button with four looks (normal, over, pressed, disabled) cut from
// one texture strip, an optional caption, a cross-fade between looks, sounds
// and an optional hit test on the pixels' alpha. It tells its parent
// "pressed", "overed" and "lost_over".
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
class CButtonWidget : public CWidget
{
public:
    enum States : int
    {
        StateNormal = 0,
        StateOver = 1,
        StatePressed = 2,
        StateDisabled = 3,
        StateCount = 4
    };

    CButtonWidget();
    CButtonWidget(const graphics::CImage& image, const LabelWidgetPtr& label, const Identifier& id,
                  unsigned layer, int broadcastMask);
    ~CButtonWidget() override;

    void SetSize(float width, float height) override;
    misc::Vector<float> GetPreferredSize() const override;
    bool OnMouseMove(const misc::Vector<int>& point, int modifiers, bool broadcast) override;
    bool OnMouseDown(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                     bool broadcast) override;
    bool OnMouseUp(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
    bool OnDoubleClick(const misc::Vector<int>& point, int modifiers, bool broadcast) override;
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;
    bool IsPointInside(const misc::Vector<int>& point) const override;
    void DoUpdate() override;
    // Plays the press sound and tells the parent "pressed".
    virtual void OnButtonPressed();

    bool SetStateImages(const graphics::CImage& image);
    void SetStates(int from, int to);
    void DisableButton(bool disable);
    States GetButtonState() const { return m_State; }
    int GetButtonStateInt() const { return m_State; }
    // The state whose look the fade ends on.
    int GetShownState() const { return m_ToState; }
    // The label colour of a state; a state outside the four is ignored.
    void SetLabelColor(States state, const Color& color);
    void SetText(const std::wstring& text);
    std::wstring GetText() const;
    const LabelWidgetPtr& GetLabel() const { return m_Label; }
    const ImageWidgetPtr& GetStateImage(States state) const { return m_StateImages[state]; }
    core::CTimer* GetFadeTimer() const { return m_FadeTimer; }

private:
    void ShowStates(int first, int second);
    bool IsOpaqueAt(const misc::Vector<int>& point) const;

    States m_State;
    ImageWidgetPtr m_StateImages[StateCount];
    LabelWidgetPtr m_Label;
    Color m_LabelColors[StateCount];
    float m_FadeTime;
    core::CTimer* m_FadeTimer;
    int m_FromState;
    int m_ToState;
    SoundName m_PressSound;
    SoundName m_OverSound;
    SoundName m_DisabledPressSound;
    int m_TileStepX;
    int m_TileStepY;
    bool m_UseAlpha;
};
typedef boost::intrusive_ptr<CButtonWidget> ButtonWidgetPtr;
} // namespace gui
} // namespace bw
