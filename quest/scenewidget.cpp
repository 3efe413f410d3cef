/*
 * Shows one scene inside a widget, with an optional frame and close button, and turns pointer
 * input into scene actions. A press or move goes to the child widgets first; if they leave it, the
 * point is mapped into scene coordinates and tested against the scene's objects, then its areas. A
 * hit on a press runs the object's click script through Lua, while a move changes the level's
 * focused object. Showing another scene resizes the widget and renews the hover, and closing marks
 * the widget dead and tells the Lua hooks.
 */
#include "quest/scenewidget.h"

#include "core/numbers.h"
#include "core/settings.h"
#include "core/textutils.h"
#include "graphics/renderer.h"
#include "gui/attributes.h"
#include "gui/cursor.h"
#include "gui/widgetfactory.h"
#include "quest/cursor.h"
#include "quest/scripthooks.h"
#include "script/callluafunction.h"
#include "script/lua.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace qe
{
namespace
{
using bw::misc::Vector;

const unsigned kChildSceneLayer = 10;
// Only a first offset: UpdateCloseButtonPos replaces it when the widget is next sized or the
// button's text changes.
const float kCloseButtonStart = 40;

const ObjectId& EmptyId()
{
    static const ObjectId empty;
    return empty;
}

bw::misc::Poly4 SceneRect(const CScene& scene)
{
    // In the scene's own coordinates, so it is meant for use after the scene's matrix has been
    // applied.
    const FloatVector& size = scene.GetSize();
    return bw::misc::Poly4FromRect(bw::misc::Rect<float>(0, 0, size.X, size.Y));
}

// A level's focused object that lies outside the scene loses the focus.
void LeaveFocusOutside(CLevel* level, const CScene* scene)
{
    const CBaseSceneObject* focused = level ? level->GetFocusedObject() : nullptr;
    if (focused && focused->GetParentScene() != scene)
        level->UpdateFocusedObject(nullptr);
}

const bw::gui::CWidgetRegistration kRegistration("scene_widget", &bw::gui::CreateWidget<CSceneWidget>);
} // namespace

// A state is skipped for its group's flags as well as its own, so disabling or hiding a group
// shuts off input to its states without touching their flags.
bool IsInputSkipped(const CBaseSceneObject& object)
{
    const int skipped = CBaseSceneObject::ObjectFlagDisable | CBaseSceneObject::ObjectFlagHidden |
                        CBaseSceneObject::ObjectFlagRemoved;
    const CSceneGroup* group = object.GetParentGroup();
    return (object.GetObjectFlags() & skipped) != 0 || (group && (group->GetObjectFlags() & skipped) != 0);
}

CSceneWidget::CSceneWidget()
    : CWidget(bw::Identifier(), 0, 0), m_ShowBorder(false), m_Dead(false), m_BorderFillColor(0)
{
}

CSceneWidget::CSceneWidget(const std::string& templateId, bool child, const CSettingsGroup& templates)
    : CWidget(bw::Identifier(), child ? kChildSceneLayer : 0, 0), m_ShowBorder(child), m_Dead(false),
      m_BorderFillColor(0)
{
    // This relies on m_ShowBorder being set already: without a border ApplyTemplate builds
    // nothing.
    ApplyTemplate(templateId, templates);
}

CSceneWidget::~CSceneWidget() = default;

const ObjectId& CSceneWidget::GetSceneId() const
{
    return m_Scene ? m_Scene->GetId() : EmptyId();
}

void CSceneWidget::Load(const CSettingsGroup& element, const CSettingsGroup& templates)
{
    // Read before the template is applied, because ApplyTemplate acts only on a bordered widget.
    // An absent attribute keeps the value from construction, and any text but "true" turns the
    // border off.
    if (element.IsValue(bw::Identifier("show_border")))
        m_ShowBorder = element.GetValue(bw::Identifier("show_border")) == "true";
    ApplyTemplate(element.GetValue(bw::Identifier("scene_widget_template")), templates);
    CWidget::Load(element, templates);
}

void CSceneWidget::ApplyTemplate(const std::string& templateId, const CSettingsGroup& templates)
{
    const CSettingsGroup& look = templates.GetChildByAttribute(bw::Identifier("scene_widget_template"),
                                                               bw::Identifier("id"), templateId);
    if (!m_ShowBorder)
        return;
    // The old button must leave the widget list before the reset below, which replaces the pointer
    // needed to remove it.
    if (m_CloseButton)
        RemoveWidget(m_CloseButton.get());
    m_CloseButton.reset(new bw::gui::CButtonWidget(bw::graphics::CImage(), bw::gui::LabelWidgetPtr(),
                                                   bw::Identifier(), 0, 0));
    m_CloseButton->Load(look, templates);
    m_CloseButton->SetOffset(kCloseButtonStart, kCloseButtonStart);
    // The text is kept in the widget, so it survives a change of template and may be set before
    // there is a button. The button is measured after it has its text.
    m_CloseButton->SetText(m_CloseButtonText);
    SizeCloseButton();
    AddWidget(m_CloseButton);

    // The background is not added as a child widget; DoDraw draws it directly and SetScene keeps
    // its size in step.
    m_Background.reset(new bw::gui::CImageWidget(
        bw::String<char, 88>(look.GetValue(bw::Identifier("background")).c_str()), bw::Identifier()));
    m_Background->SetSize(GetSize().X, GetSize().Y);
    bw::graphics::CImage& image = m_Background->GetImage();
    image.SetFlags(image.GetFlags() | bw::graphics::CImage::FlagBoxImage | bw::graphics::CImage::FlagIntDest);

    bw::misc::Insets<float> insets;
    const CSettingsGroup& edges = look.GetChild(bw::Identifier("insets"));
    bw::gui::ReadFloatAttribute(edges, "left", insets.Left);
    bw::gui::ReadFloatAttribute(edges, "top", insets.Top);
    bw::gui::ReadFloatAttribute(edges, "right", insets.Right);
    bw::gui::ReadFloatAttribute(edges, "bottom", insets.Bottom);
    // SetScene uses these insets for the widget's size and the scene's origin.
    SetInsets(insets);
}

void CSceneWidget::SizeCloseButton()
{
    const Vector<float> preferred = m_CloseButton->GetPreferredSize();
    m_CloseButton->SetSize(preferred.X, preferred.Y);
}

void CSceneWidget::SetCloseButtonText(const std::wstring& text)
{
    m_CloseButtonText = text;
    if (!m_CloseButton)
        return;
    m_CloseButton->SetText(text);
    SizeCloseButton();
    UpdateCloseButtonPos();
}

// Centres the button on the bottom edge: a widget of 400 by 300 with a button of 100 by 30 puts it
// at (150, 270). Both sizes matter, so SetSize and SetCloseButtonText call this after changing
// either.
void CSceneWidget::UpdateCloseButtonPos()
{
    if (!m_CloseButton)
        return;
    const Vector<float>& button = m_CloseButton->GetSize();
    m_CloseButton->SetOffset(GetSize().X / 2 - button.X / 2, GetSize().Y - button.Y);
}

void CSceneWidget::DisableCloseButton(bool disable)
{
    if (!m_CloseButton)
        return;
    if (disable)
        m_CloseButton->AddFlags(FlagDisabled);
    else
        m_CloseButton->RemFlags(FlagDisabled);
}

void CSceneWidget::SetSize(float width, float height)
{
    CBaseWidget::SetSize(width, height);
    UpdateCloseButtonPos();
}

void CSceneWidget::SetScene(CScene* scene)
{
    // Both scenes are held until the end, since the focus hooks run below may change what this
    // widget shows.
    const ScenePtrT shown(scene), previous(m_Scene);
    const bw::misc::Insets<float>& in = GetInsets();
    m_Scene.reset(scene);
    // The widget is the scene plus its insets: left and right 10, top 20 and bottom 30 around a
    // scene of 800 by 600 give 820 by 650, with the scene's origin at (10, 20). With a null scene
    // only the insets remain.
    FloatVector size(in.Left + in.Right, in.Top + in.Bottom);
    if (scene)
    {
        m_SceneOrigin = FloatVector(in.Left, in.Top);
        // The insets are taken off so that the scene's corner, not the frame's, lands at the
        // scene's offset.
        if (scene->ReadFlag(CScene::FlagSceneInNewWindow))
            SetOffset(scene->GetOffset().X - in.Left, scene->GetOffset().Y - in.Top);
        size = size + scene->GetSize();
    }
    SetSize(size.X, size.Y);
    if (m_Background)
        m_Background->SetSize(GetSize().X, GetSize().Y);
    // The hover follows the scene: what the pointer was over elsewhere is
    // left (its hook runs and the hint goes), and the pointer finds what it
    // is over in this scene, as a move would; unless a hook showed another.
    const LevelPtrT levels[] = {bw::gui::HoldForCall(previous ? previous->GetParentLevel() : nullptr),
                                bw::gui::HoldForCall(scene ? scene->GetParentLevel() : nullptr)};
    for (const LevelPtrT& level : levels)
        LeaveFocusOutside(level.get(), scene);
    // If a hook called SetScene with another scene, that inner call has already found the hover
    // for it, and doing it again here is left out.
    if (scene && m_Scene == shown)
        UpdateFocusedObject();
}

void CSceneWidget::DoDraw(CRenderer* renderer)
{
    if (m_Background)
        m_Background->Draw(renderer);
    if (m_Scene)
    {
        renderer->PushState();
        // ToScenePoint undoes this placement, so a change to the matrix or origin here has to be
        // made there too, or clicks will miss what is drawn.
        renderer->ApplyMatrix(m_Matrix * bw::misc::MatrixTranslation(m_SceneOrigin.X, m_SceneOrigin.Y));
        if (m_ShowBorder)
        {
            const bw::misc::Poly4 rect = SceneRect(*m_Scene);
            renderer->SetClipPoly(rect);
            renderer->RenderFilledPoly4(rect, Color::FromARGB(static_cast<uint32_t>(m_BorderFillColor)));
        }
        m_Scene->DrawGame(renderer);
        renderer->PopState();
    }
    // The child widgets come last and so lie over the scene, the close button among them.
    CBaseWidget::DoDraw(renderer);
}

void CSceneWidget::DoUpdate()
{
    if (m_Scene)
        m_Scene->UpdateObjects();
}

Vector<int> CSceneWidget::ToScenePoint(const Vector<int>& point) const
{
    const FloatMatrix inverse = bw::misc::MatrixInvert(m_Matrix);
    // The origin is cut to whole pixels before it is taken off. With origin (10.5, 20) and a plain
    // matrix the point (110, 70) becomes (100, 50); if the matrix doubles the scene, it becomes
    // (50, 25).
    const float dx = static_cast<float>(point.X) - std::trunc(m_SceneOrigin.X);
    const float dy = static_cast<float>(point.Y) - std::trunc(m_SceneOrigin.Y);
    float x = 0, y = 0;
    inverse.TransformPoint(dx, dy, x, y);
    // A singular matrix maps nowhere.
    if (!std::isfinite(x) || !std::isfinite(y))
        return Vector<int>(std::numeric_limits<int>::min(), std::numeric_limits<int>::min());
    return Vector<int>(bw::misc::SaturateToInt(x), bw::misc::SaturateToInt(y));
}

// The first match in list order wins, and an area is reached only when no object is hit. The
// pointer is borrowed from the scene's lists, and null means no scene or no hit.
CBaseSceneObject* CSceneWidget::HitTest(const Vector<int>& scenePoint) const
{
    if (!m_Scene)
        return nullptr;
    const FloatVector p(static_cast<float>(scenePoint.X), static_cast<float>(scenePoint.Y));
    // The tests run from cheap to dear: flags, then the inline distance check, then the virtual
    // hit test.
    for (const SceneObjectPtrT& object : m_Scene->GetChilds())
        if (!IsInputSkipped(*object) && !object->IsBeyondFarLimit(p) && object->IsContains(p))
            return object.get();
    // For areas only the disable flag counts; the hidden and removed flags are not looked at.
    for (const SceneObjectPtrT& area : m_Scene->GetAreas())
        if (!area->ReadObjectFlag(CBaseSceneObject::ObjectFlagDisable) && area->IsContains(p))
            return area.get();
    return nullptr;
}

bool CSceneWidget::OnMouseDown(const Vector<int>& point, MouseButtons button, int modifiers, bool broadcast)
{
    if (CBaseWidget::OnMouseDown(point, button, modifiers, broadcast))
        return true;
    const Vector<int> scenePoint = ToScenePoint(point);
    const Vector<float> abs = GetAbsPos(false);
    // The scene point plus the origin and the widget's absolute position: (100, 50) with origin
    // (10, 20) in a widget at (300, 200) gives (410, 270). The sum is made in float and then
    // saturated, so the extreme point from a singular matrix does not overflow.
    const FloatVector clickPos(
        static_cast<float>(bw::misc::SaturateToInt(scenePoint.X + m_SceneOrigin.X)) + abs.X,
        static_cast<float>(bw::misc::SaturateToInt(scenePoint.Y + m_SceneOrigin.Y)) + abs.Y);
    OnSceneMouseDown(scenePoint, clickPos);
    // The press counts as handled even when it hit nothing in the scene.
    return true;
}

bool CSceneWidget::OnMouseUp(const Vector<int>& point, MouseButtons button, int modifiers, bool broadcast)
{
    return CBaseWidget::OnMouseUp(point, button, modifiers, broadcast);
}

void CSceneWidget::OnSceneMouseDown(const Vector<int>& scenePoint, const FloatVector& clickPos)
{
    if (CBaseSceneObject* hit = HitTest(scenePoint))
    {
        RunMouseCickScript(hit, clickPos);
        return;
    }
    bw::lua::CLua* lua = GetLevelLua();
    // While IsClikThread gives true the click is dropped without any hook. RunMouseCickScript
    // makes the same check for a hit.
    if (!lua || lua->CallLuaFunction<bool>("IsClikThread"))
        return;
    lua->CallLuaFunction<void>("cursor_lua_widget.AllowChangeCursor");
    lua->CallLuaFunction<void>("wrong_click", clickPos);
    lua->CallLuaFunction<void>("clear_cursor");
}

void CSceneWidget::RunMouseCickScript(CBaseSceneObject* object, const FloatVector& clickPos)
{
    bw::lua::CLua* lua = GetLevelLua();
    if (!lua || lua->CallLuaFunction<bool>("IsClikThread"))
        return;
    // The modify flag reports whether the click achieved something. It is lowered before the
    // script and read after it: true leads to right_click, false to wrong_click. Without this
    // reset a flag left from an earlier click would make a useless one count as right.
    lua->CallLuaFunction<void>("quest.SetModifyFlag", false);
    CCursor::Instance()->SetIsDrag(false);
    // Set before the script runs, so that the script can already ask for the position.
    lua->CallLuaFunction<void>("quest.SetClickPos", clickPos);
    RunObjectScript(CBaseSceneObject::ScriptMouseClick, object, true, true);
    if (lua->CallLuaFunction<bool>("quest.GetModifyFlag"))
        lua->CallLuaFunction<void>("quest.right_click", clickPos);
    else
        lua->CallLuaFunction<void>("wrong_click", clickPos);
    lua->CallLuaFunction<void>("clear_cursor");
}

// Unlike a mouse click this neither touches the modify flag nor reports a right or wrong click.
void CSceneWidget::RunIventoryClickScript(CBaseSceneObject* object)
{
    RunObjectScript(CBaseSceneObject::ScriptInventoryClick, object, true, false);
}

bool CSceneWidget::OnMouseMove(const Vector<int>& point, int modifiers, bool broadcast)
{
    if (CBaseWidget::OnMouseMove(point, modifiers, broadcast))
        return true;
    if (broadcast)
        return false;
    CLevel* level = m_Scene ? m_Scene->GetParentLevel() : nullptr;
    if (!level)
        return true;
    CBaseSceneObject* hit = HitTest(ToScenePoint(point));
    if (hit)
        level->UpdateFocusedObject(hit);
    else if (point.X <= GetSize().X && point.Y <= GetSize().Y)
        level->UpdateFocusedObject(nullptr);
    return true;
}

void CSceneWidget::UpdateFocusedObject()
{
    // The cursor is at a window point; the handler takes a point of its own.
    const Vector<int>& cursor = bw::gui::CCursor::Instance()->GetPosition();
    const Vector<float> abs = GetAbsPos(false);
    // Replays a move where the cursor already is: cursor (410, 270) over a widget at (300, 200)
    // becomes (110, 70). The last argument must be false, as a broadcast move returns before the
    // hit test.
    OnMouseMove(Vector<int>(bw::misc::SaturatedSub(cursor.X, bw::misc::SaturateToInt(abs.X)),
                            bw::misc::SaturatedSub(cursor.Y, bw::misc::SaturateToInt(abs.Y))),
                0, false);
}

void CSceneWidget::CloseScene(bool flag)
{
    // Set before the Lua check, so the widget is marked dead even without a Lua state. Nothing
    // here takes it off its parent or lets go of the scene.
    m_Dead = true;
    bw::lua::CLua* lua = GetLevelLua();
    if (!lua)
        return;
    lua->CallLuaFunction<void>("quest._OnCloseScene", this, flag);
    lua->CallLuaFunction<void>("quest.OnCloseScene", this, flag);
    lua->CallLuaFunction<void>("quest.OnLevelChanged");
}

void CSceneWidget::CloseChildScenes()
{
    // A copy of the list, because the close hooks may add or remove widgets during the loop. Only
    // direct children are visited.
    const bw::gui::WidgetList children = GetWidgets();
    for (const WidgetPtr& child : children)
        if (CSceneWidget* scene = dynamic_cast<CSceneWidget*>(child.get()))
            scene->CloseScene(false);
}

void CSceneWidget::CloseChildSceneById(const ObjectId& sceneId, bool flag)
{
    const bw::gui::WidgetList children = GetWidgets();
    for (const WidgetPtr& child : children)
    {
        CSceneWidget* scene = dynamic_cast<CSceneWidget*>(child.get());
        // The loop goes on after a match, so each direct child showing that scene is closed.
        if (scene && scene->GetSceneId() == sceneId)
            scene->CloseScene(flag);
    }
}

void CSceneWidget::OnChildAction(const char* action, CWidget* sender)
{
    CWidget::OnChildAction(action, sender);
    // The null test matters when there is no close button: a null sender would otherwise equal the
    // null button pointer.
    if (!sender || sender != m_CloseButton.get() || !bw::misc::EqualsIgnoringCase(action, "pressed"))
        return;
    // The parent hears of the press before the close hooks run, while this widget is not yet
    // marked dead by this press.
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("close_button_pressed", this);
    CloseScene(false);
}
} // namespace qe
