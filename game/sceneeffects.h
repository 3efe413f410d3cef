// The game's movement effects: a window drops from above the screen onto its
// place with a damped wobble ("drop_window_effect"), a closing window slides
// up out of the screen ("go_up_window_effect"), and a widget scales between
// two sizes about a point (the scripts' AddEffectToWidget). The drop and
// go-up timing is process-wide, read once from "up_down_effects" of the
// settings group "Constants"; time is the game clock's, in ms.
#pragma once

#include "game/windoweffects.h"

namespace game
{
// The timing of the drop and go-up effects. A negative drop or go-up time is
// not read yet; one that is missing or negative in the settings becomes 0
// (the window lands or leaves at once), with a log line.
struct UpDownEffectTimes
{
    float dropTime = -900;
    float sinTime = 2070;
    float sinHeight = 18;
    float sinKoef = 5;
    float goUpTime = -1;
};

// The process-wide values.
UpDownEffectTimes& GetUpDownEffectTimes();
// Back to the start values: the next effects read the settings again.
void ResetUpDownEffectTimes();
// The "up_down_effects" group of the application's constants.
const bw::core::CSettingsGroup& GetUpDownEffectsSettings();

// Falls from -(height) - 250 to the widget's offset over the drop time with
// a wobble of the sine settings, and ends at a zero crossing of the wobble
// once the longer of the drop and wobble times has passed. The widget takes
// input again once it has landed.
class CDropEffect : public bw::gui::CEffect
{
public:
    explicit CDropEffect(const bw::core::CSettingsGroup& upDown = GetUpDownEffectsSettings());
    void InitWidget(bw::gui::CBaseWidget& widget) override;
    void UpdateWidget(bw::gui::CBaseWidget& widget) override;

private:
    float m_StartTime;
    float m_Duration;
    Vec2 m_Start;
    Vec2 m_End;
};

// Moves the widget from its offset up to -(height) - 250 over the duration,
// easing in and out; no input meanwhile.
class CGoUpEffectImpl : public bw::gui::CEffect
{
public:
    CGoUpEffectImpl(float duration, float startTime);
    void InitWidget(bw::gui::CBaseWidget& widget) override;
    void UpdateWidget(bw::gui::CBaseWidget& widget) override;

private:
    float m_StartTime;
    float m_Duration;
    Vec2 m_Start;
    Vec2 m_End;
};

// On a closing window with a parent window: the steady shadow goes and a
// CDrawWindowWidget slides the window up and leaves after the go-up time.
class CGoUpEffect : public bw::gui::CEffect
{
public:
    explicit CGoUpEffect(const bw::core::CSettingsGroup& upDown = GetUpDownEffectsSettings());
    void InitWidget(bw::gui::CBaseWidget& window) override;

    CDrawWindowWidget* GetDrawWidget() const { return m_DrawWidget.get(); }

private:
    boost::intrusive_ptr<CDrawWindowWidget> m_DrawWidget;
};

// Scales the widget from the begin to the end scale over the duration about
// the position (X and Y both below -500: none given), no input meanwhile; at
// scale 0 the widget shrinks to the position, and it ends at its own offset
// scaled about its centre.
class CSimpleSceneEffect : public bw::gui::CEffect
{
public:
    CSimpleSceneEffect(float duration, const Vec2& position, const Vec2& beginScale, const Vec2& endScale);
    void InitWidget(bw::gui::CBaseWidget& widget) override;
    void UpdateWidget(bw::gui::CBaseWidget& widget) override;

private:
    Vec2 m_BeginScale;
    Vec2 m_EndScale;
    CScaledPlacement m_Placement;
    float m_StartTime;
    float m_Duration;
    Vec2 m_Position;
};

// The scripts' AddEffectToWidget: a CSimpleSceneEffect of these arguments
// added to the widget. Nothing for a null widget.
void AddEffectToWidget(bw::gui::CBaseWidget* widget, float time, const Vec2& position, const Vec2& beginScale,
                       const Vec2& endScale);
// The scripts' AddRemoveEffectToWidget: a CRemoveWidgetEffect of that delay.
void AddRemoveEffectToWidget(bw::gui::CBaseWidget* widget, float time);
} // namespace game
