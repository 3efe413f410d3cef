/*
 * Opens and closes windows with effects that run on the game clock. Timed effects take their start
 * time in InitWidget, change the widget in UpdateWidget and mark themselves dead when finished,
 * while the shadow effects paint in PreDrawWidget, before the window. Showing attaches its shadow
 * and colour effects to the window itself; hiding puts them on a CDrawWindowWidget inside the
 * parent window, and the closing window's own effect ends after one update. Settings are read when
 * an effect is constructed, so an animation keeps its timing and colours once begun.
 */
#include "game/windoweffects.h"

#include "core/settings.h"
#include "game/constants.h"
#include "game/gameclock.h"
#include "game/sceneeffects.h"
#include "graphics/renderer.h"
#include "gui/attributes.h"
#include "gui/basewindow.h"

#include <algorithm>

namespace game
{
namespace
{
using bw::core::CSettingsGroup;
using bw::gui::CBaseWidget;

const CSettingsGroup* FindGuiEffect(const CSettingsGroup& effects, const char* id)
{
    return effects.GetChildByAttributeRef("gui_effect", "id", id, true);
}

// The design area under the inverse of the current transform: the whole screen.
void FillDesignArea(bw::graphics::CRenderer* renderer, const Color& color)
{
    // Multiplying by the inverse cancels the current transform, so the rectangle below is in plain
    // design coordinates however the window is placed or scaled. The matrix is left changed, so
    // callers save it first.
    renderer->ApplyMatrix(bw::misc::MatrixInvert(renderer->GetMatrix()));
    const bw::misc::Vector<int> design = renderer->GetSourceResolution();
    renderer->RenderFilledPoly4(
        bw::misc::Poly4FromRect(bw::misc::Rect<float>(0, 0, float(design.X), float(design.Y))), color);
}

// The names exist from process start.
const struct WindowEffectsAtStart
{
    // Runs during static initialisation; the table it registers is local to RegisterWindowEffects
    // and so needs no other static object of this file to be ready.
    WindowEffectsAtStart() { RegisterWindowEffects(); }
} kWindowEffectsAtStart;
} // namespace

// The show and hide creators use the default argument GetEffectsSettings(), so the settings are
// read each time an effect is made, not at registration.
void RegisterWindowEffects()
{
    const struct
    {
        const wchar_t* name;
        bw::gui::CEffectFactory::Creator creator;
    } effects[] = {
        {L"drop_window_effect", [] { return new CDropEffect(); }},
        {L"go_up_window_effect", [] { return new CGoUpEffect(); }},
        {L"hide_window_effect", [] { return new CWindowHideEffect(); }},
        {L"show_window_effect", [] { return new CWindowShowEffect(); }},
    };
    for (const auto& effect : effects)
        bw::gui::CEffectFactory::Instance()->Register(effect.name, effect.creator);
}

const CSettingsGroup& GetEffectsSettings()
{
    return GetApplicationSettings("Effects");
}

float EffectNow()
{
    return static_cast<float>(GetGameTime());
}

bw::gui::CBaseWindow* ParentWindowOf(CBaseWidget& widget)
{
    auto* window = dynamic_cast<bw::gui::CBaseWindow*>(&widget);
    return window ? window->GetParentWindow() : nullptr;
}

// CScaledPlacement

void CScaledPlacement::Save(const CBaseWidget& widget)
{
    m_Rotation = widget.GetRotation();
    m_Size = widget.GetSize();
    m_Offset = widget.GetOffset();
}

// Works from the saved values, not the widget's present ones, so repeated steps do not pile up.
// With a saved offset of 100, a width of 200, scale 0.5 and the pivot at the saved offset, the new
// offset is 0.5 x 200 x 0.5 + 100 = 150: the halved widget spans 150 to 250, still centred on 200.
void CScaledPlacement::Apply(CBaseWidget& widget, const Vec2& scale, const Vec2& pivot) const
{
    widget.SetOffset((1 - scale.X) * m_Size.X * 0.5f + ((m_Offset.X - pivot.X) * scale.X + pivot.X),
                     (1 - scale.Y) * m_Size.Y * 0.5f + ((m_Offset.Y - pivot.Y) * scale.Y + pivot.Y));
    widget.SetRotation(m_Rotation * bw::misc::MatrixScale(scale.X, scale.Y));
}

bool CScaledPlacement::Advance(CBaseWidget& widget, const Vec2& begin, const Vec2& end, float start,
                               float duration, const Vec2& pivot) const
{
    bool ended = false;
    bw::gui::AdvanceTimed(
        EffectNow(), start, duration,
        [&]
        {
            // The last step uses the saved offset instead of the caller's pivot, so an end scale
            // of 1 puts the widget back at its saved offset, wherever the pivot was.
            Apply(widget, end, m_Offset);
            widget.RemFlags(CBaseWidget::FlagDisabled);
            ended = true;
        },
        [&](float elapsed, float length)
        {
            // Each axis is interpolated on its own: going from 0.5 to 1, 50 ms into 200 gives 0.5
            // + 0.5 x 50 / 200 = 0.625.
            Apply(widget,
                  Vec2(begin.X + (end.X - begin.X) * elapsed / length,
                       begin.Y + (end.Y - begin.Y) * elapsed / length),
                  pivot);
        });
    return ended;
}

// CColorChangeEffect

CColorChangeEffect::CColorChangeEffect(const Color& target, float duration, float delay)
    : m_Target(target), m_StartTime(delay), m_Duration(duration)
{
}

void CColorChangeEffect::InitWidget(CBaseWidget& widget)
{
    m_Start = widget.GetColor();
    // Until here the member holds just the delay; adding the clock makes it a start time, so this
    // may run only once per effect object.
    m_StartTime += EffectNow();
}

void CColorChangeEffect::UpdateWidget(CBaseWidget& widget)
{
    bw::gui::AdvanceTimed(
        EffectNow(), m_StartTime, m_Duration,
        [&]
        {
            widget.SetColor(m_Target);
            SetDead(true);
        },
        [&](float elapsed, float duration)
        { widget.SetColor(bw::gui::InterpolateColor(m_Start, m_Target, elapsed, duration)); });
}

// CRemoveWidgetEffect

CRemoveWidgetEffect::CRemoveWidgetEffect(float delay) : m_StartTime(0), m_Delay(delay) {}

void CRemoveWidgetEffect::InitWidget(CBaseWidget&)
{
    m_StartTime = EffectNow();
}

void CRemoveWidgetEffect::UpdateWidget(CBaseWidget& widget)
{
    if (EffectNow() < m_StartTime + m_Delay)
        return;
    widget.AddFlags(CBaseWidget::FlagDead);
    SetDead(true);
}

// WindowEffectSettings

WindowEffectSettings::WindowEffectSettings(const CSettingsGroup& effects, const char* id)
    : complete(false), beginScale(1, 1), endScale(1, 1), time(0), shiftTime(0), shadowColor(0, 0, 0, 0),
      noShadowColor(0, 0, 0, 0), beginColor(0, 0, 0, 0), endColor(0, 0, 0, 0)
{
    const CSettingsGroup* effect = FindGuiEffect(effects, id);
    const CSettingsGroup* shadow = FindGuiEffect(effects, "shadow_window_effect");
    // Show and hide test this before adding their shadow and colour effects. The scaling runs
    // regardless; without its element the scales stay 1 and the times 0.
    complete = effect && shadow;
    if (shadow)
    {
        shadowColor = shadow->GetValueAs<Color>("shadow_color");
        noShadowColor = shadow->GetValueAs<Color>("no_shadow_color");
    }
    if (!effect)
        return;
    effect->ReadValue("begin_scale", beginScale);
    effect->ReadValue("end_scale", endScale);
    bw::gui::ReadFloatAttribute(*effect, "time", time);
    bw::gui::ReadFloatAttribute(*effect, "shift_time", shiftTime);
    beginColor = effect->GetValueAs<Color>("begin_color");
    endColor = effect->GetValueAs<Color>("end_color");
}

// CWindowShowHideBaseEffect

CWindowShowHideBaseEffect::CWindowShowHideBaseEffect(const char* id, const CSettingsGroup& effects)
    : CWindowShowHideBaseEffect(WindowEffectSettings(effects, id))
{
}

// Takes settings already read, so the hide effect can give its drawer the same scaling without
// another search.
CWindowShowHideBaseEffect::CWindowShowHideBaseEffect(const WindowEffectSettings& settings)
    : m_Settings(settings), m_StartTime(settings.shiftTime), m_Duration(settings.time)
{
}

void CWindowShowHideBaseEffect::InitWidget(CBaseWidget& widget)
{
    m_Placement.Save(widget);
    m_StartTime = EffectNow() + m_Settings.shiftTime;
    // The end step of CScaledPlacement::Advance clears this flag again.
    widget.AddFlags(CBaseWidget::FlagDisabled);
}

void CWindowShowHideBaseEffect::UpdateWidget(CBaseWidget& widget)
{
    if (m_Placement.Advance(widget, m_Settings.beginScale, m_Settings.endScale, m_StartTime, m_Duration,
                            m_Placement.GetOffset()))
        SetDead(true);
}

// CWindowShowEffect

CWindowShowEffect::CWindowShowEffect(const CSettingsGroup& effects)
    : CWindowShowHideBaseEffect("show_window_effect", effects)
{
}

void CWindowShowEffect::InitWidget(CBaseWidget& window)
{
    CWindowShowHideBaseEffect::InitWidget(window);
    const WindowEffectSettings& s = Settings();
    if (!s.complete)
        return;
    window.AddEffect(
        new CWindowChangeShadowEffect(s.noShadowColor, s.shadowColor, s.shiftTime, s.time, true));
    // The present colour is the fade's target, so it is read before being overwritten. The begin
    // colour has to be set before the effect is added, because CColorChangeEffect takes its
    // starting colour from the widget.
    const Color shown = window.GetColor();
    window.SetColor(s.beginColor);
    window.AddEffect(new CColorChangeEffect(shown, s.time, s.shiftTime));
}

// CWindowHideEffect

CWindowHideEffect::CWindowHideEffect(const CSettingsGroup& effects)
    : CWindowShowHideBaseEffect("hide_window_effect", effects)
{
}

void CWindowHideEffect::InitWidget(CBaseWidget& window)
{
    CWindowShowHideBaseEffect::InitWidget(window);
    EndSteadyShadows(window);
    window.RemFlags(CBaseWidget::FlagDead);
    const WindowEffectSettings& s = Settings();
    // Without its settings nothing would end the animation: the window then
    // goes at once instead of being drawn for ever.
    if (!s.complete || !ParentWindowOf(window))
        return;
    // The drawer comes before its effects: its constructor copies the window's offset and size,
    // and the scaling added below saves that placement as its own. This pointer holds the drawer
    // during set-up; the parent window is given a counted pointer too.
    boost::intrusive_ptr<CDrawWindowWidget> drawer(new CDrawWindowWidget(window));
    drawer->AddEffect(
        new CWindowChangeShadowEffect(s.shadowColor, s.noShadowColor, s.shiftTime, s.time, false));
    drawer->AddEffect(new CWindowShowHideBaseEffect(s));
    // Matches the span of the scaling: a shift of 50 and a time of 200 mark the drawer dead after
    // 250 ms.
    drawer->AddEffect(new CRemoveWidgetEffect(s.shiftTime + s.time));
    // The fade starts from the drawer's own colour; the window's colour is not touched.
    drawer->AddEffect(new CColorChangeEffect(s.endColor, s.time, s.shiftTime));
}

void CWindowHideEffect::UpdateWidget(CBaseWidget& window)
{
    CWindowShowHideBaseEffect::UpdateWidget(window);
    SetDead(true);
}

// CWindowShadowEffect

CWindowShadowEffect::CWindowShadowEffect(const CSettingsGroup& effects) : m_Color(0, 0, 0, 0)
{
    // Without the element the colour stays fully transparent.
    if (const CSettingsGroup* shadow = FindGuiEffect(effects, "shadow_window_effect"))
        m_Color = shadow->GetValueAs<Color>("shadow_color");
}

void CWindowShadowEffect::PreDrawWidget(const CBaseWidget&, bw::graphics::CRenderer* renderer)
{
    if (IsDead())
        return;
    // FillDesignArea changes the matrix, so the state is saved before it; the window drawn next
    // needs its own transform.
    renderer->PushState();
    bw::graphics::CRenderStateScope scope(renderer);
    FillDesignArea(renderer, m_Color);
}

// Marks the effects without erasing them, which leaves the list intact while it is walked.
void EndSteadyShadows(const CBaseWidget& widget)
{
    for (const bw::gui::EffectPtr& effect : widget.GetEffects())
        if (dynamic_cast<CWindowShadowEffect*>(effect.get()))
            effect->SetDead(true);
}

// CWindowChangeShadowEffect

CWindowChangeShadowEffect::CWindowChangeShadowEffect(const Color& begin, const Color& end, float delay,
                                                     float duration, bool steady)
    : m_Begin(begin), m_End(end), m_StartTime(delay), m_Duration(duration), m_Steady(steady)
{
}

void CWindowChangeShadowEffect::InitWidget(CBaseWidget&)
{
    m_StartTime += EffectNow();
}

void CWindowChangeShadowEffect::UpdateWidget(CBaseWidget& widget)
{
    if (EffectNow() < m_StartTime + m_Duration)
        return;
    // The steady effect is added in the same update that ends this one and has the same end
    // colour, so the shadow carries on without a jump. When hiding, the flag is off and the shadow
    // just ends.
    SetDead(true);
    if (m_Steady)
        widget.AddEffect(new CWindowShadowEffect(m_End));
}

void CWindowChangeShadowEffect::PreDrawWidget(const CBaseWidget&, bw::graphics::CRenderer* renderer)
{
    const float now = EffectNow();
    // A zero duration leaves nothing to interpolate over, and before the delay has passed no
    // shadow is due.
    if (IsDead() || m_Duration == 0 || now < m_StartTime)
        return;
    // A draw can come after the end time but before the update that marks the effect dead.
    // Starting at 1000 for 200 ms, a draw at 1250 gives min(1250, 1200) - 1000 = 200, which is the
    // end colour and not beyond it.
    const float elapsed = std::min(now, m_StartTime + m_Duration) - m_StartTime;
    renderer->PushMatrix();
    FillDesignArea(renderer, bw::gui::InterpolateColor(m_Begin, m_End, elapsed, m_Duration));
    renderer->PopMatrix();
}

// CDrawWindowWidget

CDrawWindowWidget::CDrawWindowWidget(CBaseWidget& window) : CWidget(bw::Identifier(), 0, 0), m_Window(&window)
{
    // The offset moves from the window to this widget: a window at (300, 200) becomes a child
    // drawn at (0, 0) inside a drawer at (300, 200), so it does not jump.
    SetOffset(window.GetOffset().X, window.GetOffset().Y);
    SetSize(window.GetSize().X, window.GetSize().Y);
    window.SetOffset(0, 0);
    // The constructor gives out a counted pointer to the object itself, so a CDrawWindowWidget
    // must be created with new, not on the stack.
    if (bw::gui::CBaseWindow* parent = ParentWindowOf(window))
        parent->AddWidget(bw::gui::WidgetPtr(this));
}

CDrawWindowWidget::~CDrawWindowWidget() = default;

void CDrawWindowWidget::DoDraw(bw::graphics::CRenderer* renderer)
{
    CWidget::DoDraw(renderer);
    // The local counted pointer keeps the window alive to the end of Draw, even if
    // DetachFromParent resets m_Window meanwhile.
    if (m_Window)
        boost::intrusive_ptr<CBaseWidget>(m_Window)->Draw(renderer);
}

// The window may hold an effect that holds this widget (the go-up effect):
// letting go here ends that cycle.
void CDrawWindowWidget::DetachFromParent()
{
    CWidget::DetachFromParent();
    m_Window.reset();
}
} // namespace game
