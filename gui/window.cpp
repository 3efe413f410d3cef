/*
 * Implements a window with a background image, a tool tip, sounds and effects, whose behaviour a
 * Lua script can take over. Load reads the look from a template and the script names from the
 * element; from then on each input event goes to the script's handler if the table defines one,
 * and to the base window otherwise. A press that nothing handles starts a drag, which mouse moves
 * continue and a release ends. Sizes can be rounded so that the background's middle part holds
 * whole tile steps, which ties SetSize, SetBackground and the order of steps in Load together.
 */
#include "gui/window.h"

#include "core/log.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "core/textconvert.h"
#include "graphics/renderer.h"
#include "gui/attributes.h"
#include "gui/effect.h"
#include "gui/guihost.h"
#include "gui/scriptlifetimes.h"
#include "script/callluafunction.h"
#include "script/lua.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace bw
{
namespace gui
{
using misc::Insets;
using misc::Rect;
using misc::Vector;

namespace
{
ImageWidgetPtr MakeBackground(const graphics::CImage& image)
{
    return ImageWidgetPtr(new CImageWidget(image, Identifier(), 0, 0));
}

void MakeBoxImage(CImageWidget& widget, int flags)
{
    widget.GetImage().SetFlags(widget.GetImage().GetFlags() | flags);
}

// For positive numbers, gives the next multiple of step: 50 with step 16 becomes (3 + 1) * 16 =
// 64, while 48 stays. A step of 0 means no rounding. The sum is done in 64 bits because the next
// multiple may lie beyond the int range.
int RoundUpToStep(int value, int step)
{
    const long long wide = value, by = step;
    if (step == 0 || wide % by == 0)
        return value;
    return misc::ClampToInt((wide / by + 1) * by);
}

Insets<int> ReadIntInsets(const core::CSettingsGroup& group)
{
    float left = 0, right = 0, top = 0, bottom = 0;
    ReadFloatAttribute(group, "left", left);
    ReadFloatAttribute(group, "right", right);
    ReadFloatAttribute(group, "top", top);
    ReadFloatAttribute(group, "bottom", bottom);
    using misc::SaturateToInt;
    // The order is left, right, top, bottom, as in the reads above; a swapped pair would still
    // compile.
    return Insets<int>(SaturateToInt(left), SaturateToInt(right), SaturateToInt(top), SaturateToInt(bottom));
}

// Clamps a coordinate between 0 and limit, the bounds swapped when limit < 0.
float ClampToRange(float value, float limit)
{
    const float low = std::min(0.0f, limit), high = std::max(0.0f, limit);
    return std::min(high, std::max(low, value));
}

// One axis of the tool tip kept inside the window's extent.
float KeepInside(float position, float size, float extent)
{
    // With an extent of 100, a box of 30 at 90 moves to 70, and one at -5 moves to 0.
    if (position < 0)
        return 0;
    if (position + size > extent)
        return extent - size;
    return position;
}

// Searches for a word anywhere in the text, so "top left" serves both this and VerticalOf. Left is
// tried before right, and a text with neither is centred.
CLabelWidget::JustificationH HorizontalOf(const std::string& text)
{
    if (text.find("left") != std::string::npos)
        return CLabelWidget::JustifyLeft;
    if (text.find("right") != std::string::npos)
        return CLabelWidget::JustifyRight;
    return CLabelWidget::JustifyCenterH;
}

CLabelWidget::JustificationV VerticalOf(const std::string& text)
{
    if (text.find("top") != std::string::npos)
        return CLabelWidget::JustifyTop;
    if (text.find("bottom") != std::string::npos)
        return CLabelWidget::JustifyBottom;
    return CLabelWidget::JustifyCenterV;
}
} // namespace

// Rounds the part between the borders up to the tile steps and adds the borders back. A texture 50
// wide has borders of 16 * 2 = 32; a width of 100 leaves 68, which step 16 raises to 80, so the
// result is 112.
Vector<float> TileStepSize(const Vector<float>& size, const Vector<int>& texture, int stepX, int stepY)
{
    const int borderX = (texture.X / 3) * 2, borderY = (texture.Y / 3) * 2;
    const int innerX = misc::SaturateToInt(size.X - borderX), innerY = misc::SaturateToInt(size.Y - borderY);
    const int roundedX = RoundUpToStep(innerX, stepX), roundedY = RoundUpToStep(innerY, stepY);
    // The given size is returned untouched when both axes already fit, so the caller's comparison
    // finds no change.
    if (roundedX == innerX && roundedY == innerY)
        return size;
    return Vector<float>(float(roundedX) + float(borderX), float(roundedY) + float(borderY));
}

CWindow::CWindow() : CWindow(Identifier()) {}

CWindow::CWindow(const Identifier& id)
    : CBaseWindow(id), m_CanDrag(true), m_Dragging(false), m_TileStepX(0), m_TileStepY(0)
{
}

CWindow::CWindow(const graphics::CImage& background, const Identifier& id) : CWindow(id)
{
    SetBackground(MakeBackground(background));
}

CWindow::~CWindow() = default;

// The pointer must not be null, as it is dereferenced at once. m_Background is assigned before
// SetSize because SetSize rounds by the texture of the current background.
void CWindow::SetBackground(const ImageWidgetPtr& background)
{
    if (m_Background)
        RemoveWidget(m_Background);
    m_Background = background;
    SetSize(background->GetSize().X, background->GetSize().Y);
    // The image takes the window's size after rounding, which may be larger than its own. From
    // then on the anchors to all edges stretch it with the window.
    background->SetSize(GetSize().X, GetSize().Y);
    background->SetAnchors(CWidget::AnchorAll);
    MakeBoxImage(*background, graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
    AddWidget(background);
}

bool CWindow::HasHandler(ScriptHandler handler)
{
    return m_Handlers.IsDefined(m_Lua.Get(), m_HandlerTable, handler);
}

// Call it after HasHandler has said yes: the Lua state is used without a test here. The script
// gets the window as its first argument, and the hold keeps the window alive if the script lets go
// of the last other reference.
template <class R, class... A> R CWindow::CallHandler(ScriptHandler handler, const A&... args)
{
    CWindow* self = this;
    WindowPtr hold(this);
    return m_Lua.Get()->CallLuaFunction<R>(ScriptHandlerName(m_HandlerTable, handler).c_str(), self, args...);
}

// The pattern of the input events below: a script handler replaces the base handling, and its
// return value becomes the answer. The base window does not see the event unless the script passes
// it on.
bool CWindow::OnChar(int character, int modifiers, int keyData, bool broadcast)
{
    // A script sees the character as a 16-bit code unit.
    if (HasHandler(HandlerOnChar))
        return CallHandler<bool>(HandlerOnChar, int(uint16_t(character)), modifiers, keyData, broadcast);
    return CBaseWindow::OnChar(character, modifiers, keyData, broadcast);
}

bool CWindow::OnKeyDown(int key, int modifiers, int keyData, bool broadcast)
{
    if (HasHandler(HandlerOnKeyDown))
        return CallHandler<bool>(HandlerOnKeyDown, key, modifiers, keyData, broadcast);
    return CBaseWindow::OnKeyDown(key, modifiers, keyData, broadcast);
}

bool CWindow::OnKeyUp(int key, int modifiers, int keyData, bool broadcast)
{
    if (HasHandler(HandlerOnKeyUp))
        return CallHandler<bool>(HandlerOnKeyUp, key, modifiers, keyData, broadcast);
    return CBaseWindow::OnKeyUp(key, modifiers, keyData, broadcast);
}

bool CWindow::OnDoubleClick(const Vector<int>& point, int modifiers, bool broadcast)
{
    if (HasHandler(HandlerOnDoubleClick))
        return CallHandler<bool>(HandlerOnDoubleClick, point, modifiers, broadcast);
    return CBaseWindow::OnDoubleClick(point, modifiers, broadcast);
}

bool CWindow::OnMouseWheel(const Vector<int>& point, int steps, int modifiers, bool broadcast)
{
    if (HasHandler(HandlerOnMouseWheel))
        return CallHandler<bool>(HandlerOnMouseWheel, point, steps, modifiers, broadcast);
    return CBaseWindow::OnMouseWheel(point, steps, modifiers, broadcast);
}

bool CWindow::OnMouseUp(const Vector<int>& point, MouseButtons button, int modifiers, bool broadcast)
{
    // Cleared before the script or the base window is asked, so the drag ends at the release of
    // any button, whatever they answer.
    m_Dragging = false;
    if (HasHandler(HandlerOnMouseUp))
        return CallHandler<bool>(HandlerOnMouseUp, point, int(button), modifiers, broadcast);
    return CBaseWindow::OnMouseUp(point, button, modifiers, broadcast);
}

bool CWindow::OnMouseMove(const Vector<int>& point, int modifiers, bool broadcast)
{
    // While dragging, moves go neither to the script nor to the base window.
    if (m_Dragging)
    {
        DragTo(point);
        return true;
    }
    if (HasHandler(HandlerOnMouseMove))
        return CallHandler<bool>(HandlerOnMouseMove, point, modifiers, broadcast);
    return CBaseWindow::OnMouseMove(point, modifiers, broadcast);
}

bool CWindow::OnMouseDown(const Vector<int>& point, MouseButtons button, int modifiers, bool broadcast)
{
    // The script or the children get the press first, so a drag starts just where nothing took it.
    const bool handled = HasHandler(HandlerOnMouseDown)
                             ? CallHandler<bool>(HandlerOnMouseDown, point, int(button), modifiers, broadcast)
                             : CBaseWindow::OnMouseDown(point, button, modifiers, broadcast);
    if (handled)
        return true;
    // An unhandled press comes again in the broadcast pass; the drag is decided in the hit pass
    // alone.
    if (broadcast)
        return false;
    const Vector<float>& size = GetSize();
    // The point is relative to the window's own corner, so the test runs from 0 to the size, with
    // the right and bottom edges outside.
    const bool inside = point.X >= 0 && point.Y >= 0 && point.X < size.X && point.Y < size.Y;
    if (inside && m_CanDrag)
    {
        m_Dragging = true;
        // The grabbed spot within the window; DragTo measures the movement from it.
        m_DragAnchor = Vector<float>(float(point.X), float(point.Y));
    }
    return m_Dragging;
}

// Moves the window so that the grabbed spot follows the pointer. Grabbed at X 10 with the pointer
// now at 14, a window at absolute X 100 is aimed at 104.
void CWindow::DragTo(const Vector<int>& point)
{
    const Vector<float> movement = Vector<float>(point) - m_DragAnchor;
    const Vector<float> absolute = GetAbsPos(true);
    Vector<float> target = absolute + movement;
    IGuiHost* host = GuiHost::Get();
    if (graphics::CRenderer* renderer = host ? host->GetRenderer() : nullptr)
    {
        const Vector<int> source = renderer->GetSourceResolution();
        // Keeps the window on the picture. With a source 800 wide, a window of 300 may lie from 0
        // to 500; one of 1000 gives the limit -200 and may lie from -200 to 0, so each part of it
        // can be brought into view.
        target.X = ClampToRange(target.X, float(source.X) - std::trunc(GetSize().X));
        target.Y = ClampToRange(target.Y, float(source.Y) - std::trunc(GetSize().Y));
    }
    // The offset is relative to the parent, so what remains of the movement after clamping is
    // added to it: from absolute 100 to 104, an offset of 40 becomes 44.
    const Vector<float> offset = target - absolute + GetOffset();
    SetOffset(offset.X, offset.Y);
}

// A handler table takes precedence over the single action function: if the table is named but
// lacks the handler, the function is not tried. Without a Lua state the action ends here. A null
// action reaches the script as an empty string.
void CWindow::OnChildAction(const char* action, CWidget* sender)
{
    lua::CLua* lua = m_Lua.Get();
    if (!lua)
        return;
    CWindow* self = this;
    WindowPtr hold(this);
    // The action reaches the script as a Lua string.
    const char* text = action ? action : "";
    if (!m_HandlerTable.empty())
    {
        if (HasHandler(HandlerOnChildAction))
            lua->CallLuaFunction<void>(ScriptHandlerName(m_HandlerTable, HandlerOnChildAction).c_str(), self,
                                       text, sender);
    }
    else if (!m_ActionFunction.empty())
        lua->CallLuaFunction<void>(m_ActionFunction.c_str(), self, text, sender);
}

void CWindow::DoDraw(graphics::CRenderer* renderer)
{
    // Unlike the input handlers, this one adds to the base drawing and does not replace it. It
    // runs first, so the window's own content is drawn over what the script draws.
    if (HasHandler(HandlerDoDraw))
        CallHandler<void>(HandlerDoDraw, renderer);
    CBaseWindow::DoDraw(renderer);
    // Drawn after the base, so that the tool tip covers the window's widgets, with the background
    // beneath its text.
    if (m_ToolTipLabel && !m_ToolTipLabel->HasFlag(FlagHidden))
    {
        if (m_ToolTipBackground)
            m_ToolTipBackground->Draw(renderer);
        m_ToolTipLabel->Draw(renderer);
    }
}

void CWindow::DoUpdate()
{
    if (HasHandler(HandlerDoUpdate))
        CallHandler<void>(HandlerDoUpdate);
    // The background follows the label's box on each update. Insets shrink it: a box 100 wide with
    // 5 on both sides gives 90, while -4 on both sides gives 108, a frame around the text. Cutting
    // to whole numbers keeps the image on the pixel grid.
    if (m_ToolTipBackground && m_ToolTipLabel)
    {
        const Rect<float> box = m_ToolTipLabel->GetPoly().GetBoundingRect();
        const Insets<int>& in = m_ToolTipInsets;
        m_ToolTipBackground->SetOffset(std::trunc(box.X + float(in.Left)), std::trunc(box.Y + float(in.Top)));
        m_ToolTipBackground->SetSize(std::trunc(box.Width - (float(in.Left) + float(in.Right))),
                                     std::trunc(box.Height - (float(in.Top) + float(in.Bottom))));
    }
    CBaseWindow::DoUpdate();
}

void CWindow::ShowToolTip(const Vector<int>& point, const std::wstring& text)
{
    if (!m_ToolTipLabel)
        return;
    CLabelWidget& label = *m_ToolTipLabel;
    label.SetText(text);
    // Clears the hidden flag, and with it every other flag of the label.
    label.SetFlags(0);
    label.ResizeToFitText(true);
    // The size is read after the label has been fitted to the new text. The tool tip is centred on
    // the point and starts at its height: at X 200, a label 80 wide begins at 160.
    label.SetOffset(point.X - label.GetSize().X / 2, float(point.Y));
    Rect<float> box(label.GetOffset().X, label.GetOffset().Y, label.GetSize().X, label.GetSize().Y);
    const Insets<int>& in = m_ToolTipInsets;
    // With a background, its box and not the label's must stay inside the window. With left and
    // right insets of -4, a label at 0 has its background at -4; that moves to 0, and taking the
    // inset off again puts the label at 4.
    if (m_ToolTipBackground)
        box = Rect<float>(box.X + float(in.Left), box.Y + float(in.Top),
                          box.Width - (float(in.Left) + float(in.Right)),
                          box.Height - (float(in.Top) + float(in.Bottom)));
    box.X = KeepInside(box.X, box.Width, GetSize().X);
    box.Y = KeepInside(box.Y, box.Height, GetSize().Y);
    if (m_ToolTipBackground)
    {
        box.X -= float(in.Left);
        box.Y -= float(in.Top);
    }
    label.SetOffset(box.X, box.Y);
}

void CWindow::HideToolTip()
{
    // Hiding the label is enough, since DoDraw draws the background just when the label is
    // visible.
    if (m_ToolTipLabel)
        m_ToolTipLabel->AddFlags(FlagHidden);
}

// Takes the name by reference and empties it, so each effect is started once, and a window opened
// again does not repeat it until Load sets the name anew. A name the factory does not know is
// dropped as well.
void CWindow::RunEffect(std::wstring& name)
{
    if (name.empty())
        return;
    CEffectFactory* factory = CEffectFactory::Instance();
    if (factory->Find(name) != factory->End())
        AddEffect(EffectPtr(factory->CreateObject(name)));
    name.clear();
}

void CWindow::OnOpen()
{
    PlayGuiSound(m_OpenSound);
    RunEffect(m_ShowEffect);
}

bool CWindow::OnClose()
{
    PlayGuiSound(m_CloseSound);
    RunEffect(m_HideEffect);
    return true;
}

void CWindow::SetSize(float width, float height)
{
    // The base sets the size first, and the rounding starts from what GetSize then returns.
    // Without tile steps or a background that size stands.
    CBaseWindow::SetSize(width, height);
    if ((m_TileStepX == 0 && m_TileStepY == 0) || !m_Background)
        return;
    const Vector<float> rounded =
        TileStepSize(GetSize(), m_Background->GetImage().GetTextureSize(), m_TileStepX, m_TileStepY);
    // Once: beyond 2^24 a float cannot hold every whole size, and rounding
    // again could move it for ever.
    if (rounded.X != GetSize().X || rounded.Y != GetSize().Y)
        CBaseWindow::SetSize(rounded.X, rounded.Y);
}

// The texture's own size, whatever the window's current size; zero without a background.
Vector<float> CWindow::GetPreferredSize() const
{
    if (!m_Background)
        return Vector<float>(0, 0);
    return Vector<float>(m_Background->GetImage().GetTextureSize());
}

void CWindow::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    // The empty group is what a look-up of a window by its id gives when the
    // GUI's files hold none; the look-up says which it sought.
    if (&element == &core::CSettingsGroup::GetEmptyGroup())
    {
        const core::CSettingsGroup::Lookup& sought = core::CSettingsGroup::GetLastMissedLookup();
        if (sought.tag == "window")
            diag::CLog::GetInstance()->Write(
                "gui", diag::LogWarning,
                "window \"%s\" is loaded from no element: the GUI's files hold no "
                "window of %s \"%s\", it stays empty",
                sought.value.c_str(), sought.attribute.c_str(), sought.value.c_str());
        else
            diag::CLog::GetInstance()->Write(
                "gui", diag::LogWarning,
                "a window is loaded from no element: the GUI's files hold no such "
                "window, it stays empty");
    }
    // The look (sounds, effects, tile steps, insets, tool tip, background) comes from the template
    // found here, while the script names and the moveable flag are read from the element itself.
    const core::CSettingsGroup& look = FindTemplate(templates, "window_template", element);
    m_OpenSound = SoundName(look.GetValue("open_sound").c_str());
    m_CloseSound = SoundName(look.GetValue("close_sound").c_str());
    // An effect name that the look does not give is left as it was, while the sounds above are
    // assigned in any case.
    if (look.IsValue("show_effect"))
        m_ShowEffect = misc::AnsiToWide(look.GetValue("show_effect"));
    if (look.IsValue("hide_effect"))
        m_HideEffect = misc::AnsiToWide(look.GetValue("hide_effect"));
    // Must be read before SetBackground below, whose call of SetSize rounds with these steps.
    ReadIntAttribute(look, "tile_step_x", m_TileStepX);
    ReadIntAttribute(look, "tile_step_y", m_TileStepY);

    m_Lua.Reset(lua::CLua::GetLua(element.GetValue("lua")));
    if (element.IsValue("on_action_script"))
        m_ActionFunction = element.GetValue("on_action_script");
    m_HandlerTable = element.GetValue("lua_overload_table");
    // Reset once the Lua state and the table name are both new, as HasHandler asks m_Handlers
    // about that pair.
    m_Handlers.Reset();

    const Insets<int> insets = ReadIntInsets(look.GetNamedChild("insets"));
    SetInsets(misc::Insets<float>(float(insets.Left), float(insets.Right), float(insets.Top),
                                  float(insets.Bottom)));
    ReadBoolAttribute(element, "moveable", m_CanDrag);

    LoadToolTip(look, templates);
    // The background sets the window's size from its image, so it comes before the base Load,
    // which has the last word on what it reads from the element.
    SetBackground(ImageWidgetPtr(new CImageWidget(String<char, 88>(look.GetValue("background").c_str()))));
    CBaseWidget::Load(element, templates);
}

void CWindow::LoadToolTip(const core::CSettingsGroup& look, const core::CSettingsGroup& templates)
{
    // Without a label template no tool tip is made, and ShowToolTip does nothing while there is no
    // label.
    if (look.GetValue("label_template").empty())
        return;
    // The label and its background are not added as child widgets: the window holds them and
    // DoDraw draws them itself.
    m_ToolTipLabel.reset(new CLabelWidget());
    CLabelWidget& label = *m_ToolTipLabel;
    label.Load(look, templates);
    label.SetJustifications(CLabelWidget::JustifyCenterH, CLabelWidget::JustifyTop);
    // Starts hidden until ShowToolTip clears the flags.
    label.SetFlags(FlagHidden);
    label.SetInsets(misc::Insets<float>());
    // Drops the background of an earlier load, in case this look names none.
    m_ToolTipBackground.reset();
    if (!look.GetValue("tool_tip_background").empty())
    {
        m_ToolTipBackground.reset(
            new CImageWidget(String<char, 88>(look.GetValue("tool_tip_background").c_str())));
        MakeBoxImage(*m_ToolTipBackground, graphics::CImage::FlagBoxImage);
        m_ToolTipInsets = ReadIntInsets(look.GetNamedChild("tool_tip_background_insets"));
        // Justification and word breaking are read for a tool tip with a background; without one,
        // the centred top setting above stays.
        const std::string& justification = look.GetValue("label_justification");
        label.SetJustifications(HorizontalOf(justification), VerticalOf(justification));
        bool wordBreak = false;
        ReadBoolAttribute(look, "multi_string_flag", wordBreak);
        label.SetWordBreak(wordBreak);
        if (wordBreak)
        {
            float width = 0;
            ReadFloatAttribute(look, "label_width", width);
            // Word breaking needs a width to break at; the height can be 0 because ShowToolTip
            // fits the label to its text before use.
            label.SetSize(width, 0);
        }
    }
    // The colours from the label's own Load stay unless the look names others.
    if (!look.GetValue("tool_tip_color").empty())
        label.SetColor(look.GetValueAs<Color>("tool_tip_color"));
    if (!look.GetValue("tool_tip_bkcolor").empty())
        label.SetTextBackColor(look.GetValueAs<Color>("tool_tip_bkcolor"));
}
} // namespace gui
} // namespace bw
