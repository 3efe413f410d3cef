// The game's effects for opening and closing windows: a window grows in from
// a scale and fades in from a colour over a darkening shadow, and shrinks and
// fades out through a widget that keeps drawing it once it has left its
// parent. Their timing and colours come from the "gui_effect" elements of the
// settings group "Effects"; time is the game clock's, in ms. The factory
// names "show_window_effect" and "hide_window_effect" (and the drop and
// go-up effects of sceneeffects.h) exist from process start.
#pragma once

#include "core/color.h"
#include "core/geometry.h"
#include "gui/effect.h"
#include "gui/widget.h"

#include <boost/intrusive_ptr.hpp>

#include <string>

namespace bw
{
namespace core
{
class CSettingsGroup;
}
namespace gui
{
class CBaseWindow;
}
} // namespace bw

namespace game
{
using bw::graphics::Color;
typedef bw::misc::Vector<float> Vec2;

// Registers the factory names of the game's window effects (again: this
// file does it at process start; the application calls it to keep the
// effects in the program).
void RegisterWindowEffects();

// The application's settings group "Effects" (empty without one).
const bw::core::CSettingsGroup& GetEffectsSettings();

// The game clock's time in ms.
float EffectNow();

// The widget's rotation, size and offset when a scaling starts, and the
// widget placed at a scale about a pivot: rotation := saved x scale(s),
// offset := (1 - s) x size / 2 + (saved offset - pivot) x s + pivot. With the
// saved offset as pivot the widget scales about its centre.
class CScaledPlacement
{
public:
    void Save(const bw::gui::CBaseWidget& widget);
    void Apply(bw::gui::CBaseWidget& widget, const Vec2& scale, const Vec2& pivot) const;
    // One step of a scaling from begin to end that starts at start and lasts
    // duration: while it runs, the widget at the scale between about the
    // pivot; at the end, at the end scale about its centre, taking input
    // again, and the result is true.
    bool Advance(bw::gui::CBaseWidget& widget, const Vec2& begin, const Vec2& end, float start,
                 float duration, const Vec2& pivot) const;
    const Vec2& GetOffset() const { return m_Offset; }
    const Vec2& GetSize() const { return m_Size; }

private:
    bw::misc::FloatMatrix m_Rotation;
    Vec2 m_Size;
    Vec2 m_Offset;
};

// Changes the widget's colour to the target, on the game clock.
class CColorChangeEffect : public bw::gui::CEffect
{
public:
    CColorChangeEffect(const Color& target, float duration, float delay);
    void InitWidget(bw::gui::CBaseWidget& widget) override;
    void UpdateWidget(bw::gui::CBaseWidget& widget) override;

private:
    Color m_Target;
    Color m_Start;
    float m_StartTime;
    float m_Duration;
};

// Marks the widget dead once the delay has passed since it was added.
class CRemoveWidgetEffect : public bw::gui::CEffect
{
public:
    explicit CRemoveWidgetEffect(float delay);
    void InitWidget(bw::gui::CBaseWidget& widget) override;
    void UpdateWidget(bw::gui::CBaseWidget& widget) override;

private:
    float m_StartTime;
    float m_Delay;
};

// A gui_effect of the "Effects" group (searched by "id" through the whole
// group) with the colours of the "shadow_window_effect": scales 1 and times 0
// unless given; complete when both elements exist.
struct WindowEffectSettings
{
    WindowEffectSettings(const bw::core::CSettingsGroup& effects, const char* id);

    bool complete;
    Vec2 beginScale;
    Vec2 endScale;
    float time;
    float shiftTime;
    Color shadowColor;
    Color noShadowColor;
    Color beginColor;
    Color endColor;
};

// Scales the widget about its centre from the begin to the end scale of the
// gui_effect of its id, after its "shift_time", over its "time"; the widget
// takes no input meanwhile.
class CWindowShowHideBaseEffect : public bw::gui::CEffect
{
public:
    CWindowShowHideBaseEffect(const char* id, const bw::core::CSettingsGroup& effects);
    explicit CWindowShowHideBaseEffect(const WindowEffectSettings& settings);
    void InitWidget(bw::gui::CBaseWidget& widget) override;
    void UpdateWidget(bw::gui::CBaseWidget& widget) override;

protected:
    const WindowEffectSettings& Settings() const { return m_Settings; }

private:
    WindowEffectSettings m_Settings;
    CScaledPlacement m_Placement;
    float m_StartTime;
    float m_Duration;
};

// "show_window_effect": the scaling, and with the shadow settings a shadow
// darkening to its steady colour and the window fading in from "begin_color".
class CWindowShowEffect : public CWindowShowHideBaseEffect
{
public:
    explicit CWindowShowEffect(const bw::core::CSettingsGroup& effects = GetEffectsSettings());
    void InitWidget(bw::gui::CBaseWidget& window) override;
};

// "hide_window_effect": the steady shadow goes; a window with a parent
// window is drawn on by a CDrawWindowWidget that shrinks, fades to
// "end_color" and lightens the shadow, and leaves the parent at the end.
// Without the hide and shadow settings nothing keeps drawing the window.
class CWindowHideEffect : public CWindowShowHideBaseEffect
{
public:
    explicit CWindowHideEffect(const bw::core::CSettingsGroup& effects = GetEffectsSettings());
    void InitWidget(bw::gui::CBaseWidget& window) override;
    void UpdateWidget(bw::gui::CBaseWidget& window) override;
};

// Darkens the whole design area with the shadow colour before the widget
// draws, until something marks it dead.
class CWindowShadowEffect : public bw::gui::CEffect
{
public:
    explicit CWindowShadowEffect(const bw::core::CSettingsGroup& effects = GetEffectsSettings());
    explicit CWindowShadowEffect(const Color& color) : m_Color(color) {}
    void PreDrawWidget(const bw::gui::CBaseWidget& widget, bw::graphics::CRenderer* renderer) override;

private:
    Color m_Color;
};

// Marks every CWindowShadowEffect of the widget dead.
void EndSteadyShadows(const bw::gui::CBaseWidget& widget);

// A shadow whose colour changes from begin to end; with the steady flag a
// CWindowShadowEffect of the end colour follows it.
class CWindowChangeShadowEffect : public bw::gui::CEffect
{
public:
    CWindowChangeShadowEffect(const Color& begin, const Color& end, float delay, float duration, bool steady);
    void InitWidget(bw::gui::CBaseWidget& widget) override;
    void UpdateWidget(bw::gui::CBaseWidget& widget) override;
    void PreDrawWidget(const bw::gui::CBaseWidget& widget, bw::graphics::CRenderer* renderer) override;

private:
    Color m_Begin;
    Color m_End;
    float m_StartTime;
    float m_Duration;
    bool m_Steady;
};

// Keeps drawing a window that has left its parent window: it takes the
// window's offset and size, puts the window at (0, 0) and enters the parent
// window as a child widget, so the window is drawn at this widget's place
// with this widget's effects. It lets the window go when it leaves the parent.
class CDrawWindowWidget : public bw::gui::CWidget
{
public:
    explicit CDrawWindowWidget(bw::gui::CBaseWidget& window);
    ~CDrawWindowWidget() override;
    void DoDraw(bw::graphics::CRenderer* renderer) override;
    void DetachFromParent() override;

    bw::gui::CBaseWidget* GetWindow() const { return m_Window.get(); }

private:
    boost::intrusive_ptr<bw::gui::CBaseWidget> m_Window;
};

// The parent window of a window, or null for another widget or a window
// without one.
bw::gui::CBaseWindow* ParentWindowOf(bw::gui::CBaseWidget& widget);
} // namespace game
