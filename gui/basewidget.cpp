/*
 * Keeps a tree of widgets and passes input, drawing, updates and layout down it. Children lie
 * front to back, highest layer first: the mouse is offered from the front, drawing starts at the
 * back. RemoveWidget only marks a child with FlagDead, and the parent's next Update lets go of it.
 * Handlers may change the lists, so the input, draw and update walks go by index and hold the
 * current child. The draw matrix, the choice of the cheap draw path and the mask of broadcasts
 * wanted below are cached, and whatever changes their inputs must refresh them.
 */
#include "gui/basewidget.h"

#include "core/log.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "core/textconvert.h"
#include "graphics/renderer.h"
#include "graphics/renderstatestack.h"
#include "gui/attributes.h"
#include "gui/basewindow.h"
#include "gui/effect.h"
#include "gui/guihost.h"
#include "gui/layoutbox.h"
#include "gui/tooltiphelperwidget.h"
#include "gui/widget.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace bw
{
namespace gui
{
namespace
{
using misc::Vector;

int RoundHalfAway(float value)
{
    // Below 2^23 the fraction is exact: the integer part and a step away
    // from zero at a half or more, without a call of the library.
    if (std::fabs(value) < 8388608.0f)
    {
        // 2.5 splits into 2 and 0.5 and gives 3; -2.5 splits into -2 and -0.5 and gives -3; 2.4
        // stays 2.
        const int whole = static_cast<int>(value);
        const float fraction = value - static_cast<float>(whole);
        return fraction >= 0.5f ? whole + 1 : fraction <= -0.5f ? whole - 1 : whole;
    }
    // NaN and the infinities arrive here too, as they fail the comparison above.
    return misc::SaturateToInt(std::round(value));
}

// The channel product of two colours over 255, truncated and clamped.
Color Modulate(const Color& a, const Color& b)
{
    // 128 over 128 gives 16384 / 255 = 64.
    Color c(a.Red * b.Red / 255, a.Green * b.Green / 255, a.Blue * b.Blue / 255, a.Alpha * b.Alpha / 255);
    c.Clamp();
    return c;
}

// The four 16-bit channels as one value.
uint64_t ChannelBits(const Color& c)
{
    uint64_t bits;
    static_assert(sizeof(Color) == sizeof(bits), "four 16-bit channels");
    std::memcpy(&bits, &c, sizeof bits);
    return bits;
}

// Every channel in 0..255: no high byte set (a negative one has them all).
bool InRange(const Color& c)
{
    // 255 is 0x00FF and passes; 256 is 0x0100 and fails. The mask is the same for each channel, so
    // their order in Color does not matter.
    return (ChannelBits(c) & 0xFF00FF00FF00FF00ull) == 0;
}

bool IsOpaqueWhite(const Color& c)
{
    return ChannelBits(c) == 0x00FF00FF00FF00FFull;
}

// A level of the renderer's state that a widget's draw took, popped by Pop
// however the widget's own drawing leaves it.
template <void (graphics::CRenderStateStack::*Pop)()> class TakenLevel
{
public:
    // Takes over a level that has already been pushed; it pushes none itself.
    explicit TakenLevel(graphics::CRenderStateStack& stack) : m_Stack(stack) {}
    ~TakenLevel() { (m_Stack.*Pop)(); }
    TakenLevel(const TakenLevel&) = delete;
    TakenLevel& operator=(const TakenLevel&) = delete;

private:
    graphics::CRenderStateStack& m_Stack;
};

// Widgets marked dead so far, counted so that a parent scans its children
// for dead ones only after one more was marked.
unsigned g_DeathsMarked = 0;

// "debug_render" of the engine settings, read at the first draw and kept.
bool DebugRender()
{
    // -1 means not read yet. If there is no host at the first call, the answer stays false for the
    // rest of the run.
    static int state = -1;
    if (state < 0)
    {
        IGuiHost* host = GuiHost::Get();
        const core::CSettingsGroup* settings = host ? host->GetSettings() : nullptr;
        state = settings && settings->GetChild("settings").GetValue("debug_render") == "true" ? 1 : 0;
    }
    return state == 1;
}
} // namespace

// m_DeathsSeen starts one off the counter, so the first Update that finds children scans them
// whatever was marked before. With the counter at 0 the subtraction wraps to the largest unsigned
// value, which differs as well.
CBaseWidget::CBaseWidget(const Identifier& id)
    : m_Flags(0), m_ChildrenOrderDirty(false), m_PlainRotation(true), m_HasEffects(false), m_OffsetDraw(true),
      m_DescendantsMask(0), m_DeathsSeen(g_DeathsMarked - 1), m_Id(InternString(id))
{
}

CBaseWidget::~CBaseWidget()
{
    m_Effects.clear();
    m_HasEffects = false;
    // Children held elsewhere (by a script) must not reach this widget again.
    for (const WidgetPtr& child : m_Children)
        if (child->GetParentWidget() == this)
        {
            // Focus is released before the parent link is cut, the same order as in
            // RemoveAllWidgets and RemoveDeadChildren. A child whose current parent is another
            // widget is left alone.
            ReleaseFocusInSubtree(*child);
            child->DetachFromParent();
        }
    m_Children.clear();
    // A parent's layout may hold the box on: it no longer has an owner.
    if (m_LayoutBox)
        m_LayoutBox->ForgetOwner();
    m_LayoutBox.reset();
}

void CBaseWidget::SetOffset(float x, float y)
{
    m_Offset = Vector<float>(x, y);
    UpdateDrawMatrix();
}

// Has to run after a change of the offset, the rotation or FlagDrawFloatRect. Without that flag
// the widget is drawn at whole units, 10.7 at 10 and -3.5 at -3, while m_Offset keeps its fraction
// for AdaptPos and GetPoly. The rotation comes first in the product, so the widget turns about its
// own origin and is then moved.
void CBaseWidget::UpdateDrawMatrix()
{
    const bool exact = HasFlag(FlagDrawFloatRect);
    const float x = exact ? m_Offset.X : std::trunc(m_Offset.X);
    const float y = exact ? m_Offset.Y : std::trunc(m_Offset.Y);
    const misc::FloatMatrix translation(1, 0, 0, 0, 1, 0, x, y, 1);
    m_DrawMatrix = m_PlainRotation ? translation : m_Rotation * translation;
    m_DrawOffset = Vector<float>(m_DrawMatrix[6], m_DrawMatrix[7]);
}

// The layout is arranged again even when the size stays the same, but children hear of it only on
// a real change. They are given the old size; the new one is already in m_Size.
void CBaseWidget::SetSize(float width, float height)
{
    const Vector<float> old = m_Size;
    m_Size = Vector<float>(width, height);
    if (m_LayoutBox)
    {
        m_LayoutBox->DistributeFlex();
        m_LayoutBox->ArrangeLayout(0, 0, true);
    }
    if (m_Size.X != old.X || m_Size.Y != old.Y)
        for (size_t i = 0; i < m_Children.size(); ++i)
        {
            WidgetPtr child = m_Children[i];
            child->OnParentResized(old.X, old.Y);
        }
}

Vector<float> CBaseWidget::GetPreferredSize() const
{
    return Vector<float>(0, 0);
}

void CBaseWidget::SetRotation(const misc::FloatMatrix& rotation)
{
    m_Rotation = rotation;
    m_PlainRotation = rotation == misc::FloatMatrix();
    UpdateDrawMatrix();
    UpdateOffsetDraw();
}

void CBaseWidget::SetColor(const Color& color)
{
    m_Color = color;
    UpdateOffsetDraw();
}

// True when drawing needs nothing beyond a shift: no rotation, no tint, no clipping. DrawInline
// relies on it at each draw, so the setters of the rotation, the colour and the flags all end up
// here.
void CBaseWidget::UpdateOffsetDraw()
{
    m_OffsetDraw = m_PlainRotation && IsOpaqueWhite(m_Color) && !HasFlag(FlagClipDraw);
}

void CBaseWidget::SetChildFocused(CWidget*) {}

void CBaseWidget::OnChildAction(const char*, CWidget*) {}

void CBaseWidget::OnChildLayerChanged(CWidget*)
{
    m_ChildrenOrderDirty = true;
}

void CBaseWidget::OnHiddenChanged(bool) {}

void CBaseWidget::OnDisabledChanged(bool) {}

// The argument replaces the whole set. flags & ~m_Flags holds the bits newly set, flags ^ m_Flags
// those that change either way. The hidden and disabled hooks run before m_Flags is stored, so
// code they call still sees the old flags.
void CBaseWidget::SetFlags(int flags)
{
    // A focus inside a widget that hides or gives up its input goes while
    // the widget still takes input, so that it hears of it.
    if (flags & ~m_Flags & (FlagHidden | FlagDisabled))
        CBaseWindow::ReleaseFocusWithin(*this);
    if ((flags ^ m_Flags) & FlagHidden)
        OnHiddenChanged((flags & FlagHidden) != 0);
    if ((flags ^ m_Flags) & FlagDisabled)
        OnDisabledChanged((flags & FlagDisabled) != 0);
    // Only the step from live to dead counts; marking a dead widget again causes no new scan.
    if (flags & ~m_Flags & FlagDead)
        ++g_DeathsMarked;
    const bool exactChanged = ((flags ^ m_Flags) & FlagDrawFloatRect) != 0;
    m_Flags = flags;
    // Both refreshes read m_Flags, so they have to follow the assignment.
    UpdateOffsetDraw();
    if (exactChanged)
        UpdateDrawMatrix();
}

// The point is in the widget's own coordinates, and the right and bottom edges lie outside: a
// width of 100 takes 0 to 99.
bool CBaseWidget::IsPointInside(const Vector<int>& point) const
{
    return point.X >= 0 && point.Y >= 0 && point.X < misc::SaturateToInt(m_Size.X) &&
           point.Y < misc::SaturateToInt(m_Size.Y);
}

// Children are walked by index with the child held: a handler may change the
// list under the walk.
template <typename Call>
bool CBaseWidget::RouteMouse(const Vector<int>& point, int bit, bool broadcast, Call call)
{
    // Without broadcast, live children under the point are asked from the front, and the first
    // that handles the call ends the walk. With broadcast, the position does not matter: each live
    // child that subscribed to bit, or has a descendant that did, gets the call, and one handled
    // result does not stop the rest.
    bool handled = false;
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        WidgetPtr child = m_Children[i];
        if (!child->IsLive())
            continue;
        if (!broadcast)
        {
            Vector<int> local = child->AdaptPos(point);
            if (child->IsPointInside(local) && call(*child, local, false))
                return true;
            continue;
        }
        if (!((child->GetBroadcastMask() | child->DescendantsBroadcastMask()) & bit))
            continue;
        Vector<int> local = child->AdaptPos(point);
        handled |= call(*child, local, !(child->GetBroadcastMask() & bit));
    }
    return handled;
}

// Keys have no position, so the masks alone decide who is called, and no child can end the walk.
// Unlike in RouteMouse, a child that is reached only for its descendants' sake still gets its own
// override called.
template <typename Call> void CBaseWidget::RouteKey(int bit, Call call)
{
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        WidgetPtr child = m_Children[i];
        if (child->IsLive() && ((child->GetBroadcastMask() | child->DescendantsBroadcastMask()) & bit))
            call(*child);
    }
}

// In the mouse calls below, base selects the pass of this class in place of
// the child's override (a child that did not subscribe passes the broadcast
// on to its subscribed descendants without acting on it).
bool CBaseWidget::OnMouseMove(const Vector<int>& point, int modifiers, bool broadcast)
{
    return RouteMouse(point, CWidget::BroadcastOnMouseMove, broadcast,
                      [&](CWidget& w, const Vector<int>& p, bool base) {
                          return base ? w.CBaseWidget::OnMouseMove(p, modifiers, true)
                                      : w.OnMouseMove(p, modifiers, broadcast);
                      });
}

bool CBaseWidget::OnMouseDown(const Vector<int>& point, MouseButtons button, int modifiers, bool broadcast)
{
    return RouteMouse(point, CWidget::BroadcastOnMouseDown, broadcast,
                      [&](CWidget& w, const Vector<int>& p, bool base)
                      {
                          return base ? w.CBaseWidget::OnMouseDown(p, button, modifiers, true)
                                      : w.OnMouseDown(p, button, modifiers, broadcast);
                      });
}

bool CBaseWidget::OnMouseUp(const Vector<int>& point, MouseButtons button, int modifiers, bool broadcast)
{
    return RouteMouse(point, CWidget::BroadcastOnMouseUp, broadcast,
                      [&](CWidget& w, const Vector<int>& p, bool base)
                      {
                          return base ? w.CBaseWidget::OnMouseUp(p, button, modifiers, true)
                                      : w.OnMouseUp(p, button, modifiers, broadcast);
                      });
}

bool CBaseWidget::OnDoubleClick(const Vector<int>& point, int modifiers, bool broadcast)
{
    return RouteMouse(point, CWidget::BroadcastOnDoubleClick, broadcast,
                      [&](CWidget& w, const Vector<int>& p, bool base)
                      {
                          return base ? w.CBaseWidget::OnDoubleClick(p, modifiers, true)
                                      : w.OnDoubleClick(p, modifiers, broadcast);
                      });
}

bool CBaseWidget::OnMouseWheel(const Vector<int>& point, int steps, int modifiers, bool broadcast)
{
    return RouteMouse(point, CWidget::BroadcastOnMouseWheel, broadcast,
                      [&](CWidget& w, const Vector<int>& p, bool base)
                      {
                          return base ? w.CBaseWidget::OnMouseWheel(p, steps, modifiers, true)
                                      : w.OnMouseWheel(p, steps, modifiers, broadcast);
                      });
}

// Only the low 16 bits travel on: 0x10041 arrives as 0x41. Like the two key calls below, it
// returns false whatever the children did.
bool CBaseWidget::OnChar(int character, int modifiers, int keyData, bool)
{
    const int unit = character & 0xFFFF;
    RouteKey(CWidget::BroadcastOnChar, [&](CWidget& w) { w.OnChar(unit, modifiers, keyData, true); });
    return false;
}

bool CBaseWidget::OnKeyDown(int key, int modifiers, int keyData, bool)
{
    RouteKey(CWidget::BroadcastOnKeyDown, [&](CWidget& w) { w.OnKeyDown(key, modifiers, keyData, true); });
    return false;
}

bool CBaseWidget::OnKeyUp(int key, int modifiers, int keyData, bool)
{
    RouteKey(CWidget::BroadcastOnKeyUp, [&](CWidget& w) { w.OnKeyUp(key, modifiers, keyData, true); });
    return false;
}

// Attributes missing from the element leave the id, offset and colour as they were, so defaults
// set earlier survive. The layout box, by contrast, is made anew each time.
void CBaseWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    const std::string& id = element.GetValue("id");
    if (!id.empty())
        m_Id = InternString(Identifier(id.c_str()));
    // Both coordinates are read into a copy, so SetOffset runs at most once and sees x and y
    // together.
    Vector<float> offset = m_Offset;
    ReadFloatAttribute(element, "x", offset.X);
    ReadFloatAttribute(element, "y", offset.Y);
    if (offset.X != m_Offset.X || offset.Y != m_Offset.Y)
        SetOffset(offset.X, offset.Y);
    if (element.IsValue("color"))
        SetColor(element.GetValueAs<Color>("color"));
    m_LayoutBox.reset(new CLayoutBox(this));
    m_LayoutBox->Load(element, templates, this);
    const std::string& toolTip = element.GetValue("tool_tip_text");
    if (!toolTip.empty())
        AddToolTip(misc::AnsiToWide(toolTip));
}

// The tooltip is an ordinary child laid over the whole widget, with the size the widget has at the
// time of this call.
void CBaseWidget::AddToolTip(const std::wstring& text)
{
    boost::intrusive_ptr<CToolTipHelperWidget> helper(new CToolTipHelperWidget());
    helper->SetText(text);
    helper->SetOffset(0, 0);
    helper->SetSize(m_Size.X, m_Size.Y);
    AddWidget(helper);
}

void CBaseWidget::DoDraw(graphics::CRenderer* renderer)
{
    if (DebugRender())
    {
        const Vector<float> corners[4] = {Vector<float>(0, 0), Vector<float>(m_Size.X, 0), m_Size,
                                          Vector<float>(0, m_Size.Y)};
        for (int i = 0; i < 4; ++i)
            renderer->RenderLine(corners[i], corners[(i + 1) % 4], m_Color);
    }
    // Runs from the last child to the first, so that the front one is painted over the others.
    // With three children i takes 2, 1 and 0. Drawing may shorten the list, hence the second check
    // of i.
    for (size_t i = m_Children.size(); i-- > 0;)
    {
        if (i >= m_Children.size())
            continue;
        WidgetPtr child = m_Children[i];
        if (!child->HasFlag(FlagHidden))
            child->DrawInline(renderer);
    }
}

void CBaseWidget::DoUpdate() {}

void CBaseWidget::AddWidget(const WidgetPtr& child)
{
    if (!child || std::find(m_Children.begin(), m_Children.end(), child) != m_Children.end())
        return;
    // A widget placed below itself would close a loop, and walks down the tree such as Update
    // would never end.
    if (IsInSubtree(*child))
    {
        diag::CLog::GetInstance()->Write(
            "gui", diag::LogError, "AddWidget: \"%s\" is not added to \"%s\": it is the widget or holds it",
            child->GetId().c_str(), GetId().c_str());
        return;
    }
    // LayerTop is a request, not a layer to keep: the child takes the layer of the first child
    // that is not always on top, or 1 when there is none.
    if (child->GetLayer() == CWidget::LayerTop)
    {
        unsigned layer = 1;
        for (const WidgetPtr& w : m_Children)
            if (w->GetLayer() != CWidget::LayerAlwaysOnTop)
            {
                layer = w->GetLayer();
                break;
            }
        child->SetLayer(layer);
    }
    // The child goes before the first one whose layer is not higher, and so in front of its
    // equals: a new 3 among 5, 3, 3, 1 lands at index 1.
    auto at = std::find_if(m_Children.begin(), m_Children.end(),
                           [&](const WidgetPtr& w) { return w->GetLayer() <= child->GetLayer(); });
    m_Children.insert(at, child);
    // A child dead already leaves at the next Update as well.
    if (child->HasFlag(FlagDead))
        m_DeathsSeen = g_DeathsMarked - 1;
    child->SetParent(this);
    MergeDescendantsMask(child->GetBroadcastMask() | child->DescendantsBroadcastMask());
}

// A widget may lie in the lists of several parents: the subtree is walked
// down rather than this widget's parent links up.
bool CBaseWidget::IsInSubtree(const CBaseWidget& root) const
{
    if (this == &root)
        return true;
    // Adding a leaf, which can hold nothing, ends here without allocating the list below.
    if (root.m_Children.empty())
        return false;
    std::vector<const CBaseWidget*> pending(1, &root);
    while (!pending.empty())
    {
        const CBaseWidget* widget = pending.back();
        pending.pop_back();
        if (widget == this)
            return true;
        for (const WidgetPtr& child : widget->m_Children)
            pending.push_back(child.get());
    }
    return false;
}

// Only marks the child: it stays in the list, and GetWidget still finds it, until the next Update.
// False means that this widget is not its current parent.
bool CBaseWidget::RemoveWidget(CWidget* child)
{
    if (!child || child->GetParentWidget() != this)
        return false;
    child->AddFlags(FlagDead);
    return true;
}

// Works at once, unlike RemoveWidget. The list is emptied before the children are released, so
// code called from there finds none here, while the local list keeps them alive until the end. The
// layout box goes as well.
void CBaseWidget::RemoveAllWidgets()
{
    WidgetList children;
    children.swap(m_Children);
    for (const WidgetPtr& child : children)
    {
        ReleaseFocusInSubtree(*child);
        child->DetachFromParent();
    }
    m_LayoutBox.reset();
    RefreshDescendantsMask();
}

// Ids are pooled, so equal ids share one address and comparing addresses is enough. Direct
// children are tried before deeper ones, and of several with the same id the front one wins.
WidgetPtr CBaseWidget::GetWidget(const Identifier& id, bool recursive) const
{
    const Identifier* pooled = InternString(id);
    for (const WidgetPtr& child : m_Children)
        if (&child->GetId() == pooled)
            return child;
    if (recursive)
        for (const WidgetPtr& child : m_Children)
            if (WidgetPtr found = child->GetWidget(id, true))
                return found;
    return WidgetPtr();
}

// Moves the child directly before other and gives it the same layer, so that a later stable sort
// keeps the pair in this order. When other is null or not in the list, the search ends at end()
// and the child goes to the back; with null its layer stays as it was.
void CBaseWidget::LayChildWidgetInFront(CWidget* child, CWidget* other)
{
    if (!child || child == other)
        return;
    auto at = std::find(m_Children.begin(), m_Children.end(), child);
    if (at == m_Children.end())
        return;
    if (other)
        child->SetLayer(other->GetLayer());
    WidgetPtr held = *at;
    m_Children.erase(at);
    m_Children.insert(std::find(m_Children.begin(), m_Children.end(), other), held);
}

void CBaseWidget::AddEffect(const EffectPtr& effect)
{
    if (!effect)
        return;
    m_Effects.push_back(effect);
    m_HasEffects = true;
    effect->InitWidget(*this);
}

void CBaseWidget::RemoveAllEffects()
{
    m_Effects.clear();
    m_HasEffects = false;
}

misc::Poly4 CBaseWidget::GetPoly() const
{
    misc::Poly4 poly = misc::Poly4FromRect(misc::Rect<float>(0, 0, m_Size.X, m_Size.Y));
    poly.Transform(m_Rotation * misc::MatrixTranslation(m_Offset.X, m_Offset.Y));
    return poly;
}

// Takes a point from the parent's coordinates into the widget's own, undoing the offset first and
// then the rotation, the reverse of how drawing applies them. With an offset of 10.5, x = 13 gives
// 2.5 and rounds to 3.
Vector<int> CBaseWidget::AdaptPos(const Vector<int>& point) const
{
    float x = static_cast<float>(point.X) - m_Offset.X;
    float y = static_cast<float>(point.Y) - m_Offset.Y;
    if (!m_PlainRotation)
        misc::MatrixInvert(m_Rotation).TransformPoint(x, y, x, y);
    return Vector<int>(RoundHalfAway(x), RoundHalfAway(y));
}

inline void CBaseWidget::DrawContent(graphics::CRenderer* renderer)
{
    if (__builtin_expect(!m_HasEffects, true))
        DoDraw(renderer);
    else
        DrawWithEffects(renderer);
}

void CBaseWidget::DrawWithEffects(graphics::CRenderer* renderer)
{
    // The temporary pointer keeps the effect alive should its own call change the list, and the
    // size is read again at each step for the same reason.
    for (size_t i = 0; i < m_Effects.size(); ++i)
        EffectPtr(m_Effects[i])->PreDrawWidget(*this, renderer);
    DoDraw(renderer);
    for (size_t i = 0; i < m_Effects.size(); ++i)
        EffectPtr(m_Effects[i])->PostDrawWidget(*this, renderer);
}

// The inherited colour has to be within 0..255 for the short path, because only DrawWithLevel
// clamps it. That path is also the fallback when PushOffset returns false.
inline void CBaseWidget::DrawInline(graphics::CRenderer* renderer)
{
    graphics::CRenderStateStack& stack = *renderer->GetStateStack();
    // A widget that only moves its content takes the offset level, which
    // copies no state unless the drawing changes some.
    if (m_OffsetDraw && InRange(stack.GetColor()) && stack.PushOffset(m_DrawOffset))
    {
        TakenLevel<&graphics::CRenderStateStack::PopOffset> level(stack);
        DrawContent(renderer);
        return;
    }
    DrawWithLevel(renderer);
}

// DoDraw calls DrawInline on the children directly, so a step added here alone would not run for
// them.
void CBaseWidget::Draw(graphics::CRenderer* renderer)
{
    DrawInline(renderer);
}

void CBaseWidget::DrawWithLevel(graphics::CRenderer* renderer)
{
    graphics::CRenderStateStack& stack = *renderer->GetStateStack();
    // The full way: a pushed level takes the matrix, the tint and the clipping, and the guard pops
    // it after the content and the children are drawn, so nothing leaks to siblings.
    stack.Push();
    TakenLevel<&graphics::CRenderStateStack::Pop> level(stack);
    stack.ApplyMatrix(m_DrawMatrix);
    // Opaque white over a colour in range changes nothing.
    const Color& top = stack.GetColor();
    if (!(IsOpaqueWhite(m_Color) && InRange(top)))
        stack.SetColor(Modulate(top, m_Color));
    if (HasFlag(FlagClipDraw))
        renderer->SetClipPoly(misc::Poly4FromRect(misc::Rect<float>(0, 0, m_Size.X, m_Size.Y)));
    DrawContent(renderer);
}

// Dead children and effects go first, then live effects run, then the children, and the widget
// itself comes last, so DoUpdate finds its children already updated. Children without children or
// effects skip this method for UpdateSelf; a step added here that matters to them has to go there.
void CBaseWidget::Update()
{
    // Marked before the scan: a child marked during it is looked for again
    // at the next Update.
    if (!m_Children.empty() && m_DeathsSeen != g_DeathsMarked)
    {
        m_DeathsSeen = g_DeathsMarked;
        RemoveDeadChildren();
    }
    if (m_HasEffects)
    {
        RemoveDeadEffects();
        for (size_t i = 0; i < m_Effects.size(); ++i)
            EffectPtr(m_Effects[i])->UpdateWidget(*this);
    }
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        const WidgetPtr child = m_Children[i];
        // What Update does with no children and no effects.
        if (child->m_Children.empty() && !child->m_HasEffects)
            child->UpdateSelf();
        else
            child->Update();
    }
    UpdateSelf();
}

// A disabled widget skips its own DoUpdate but still sorts its children, and Update still visits
// them. Sorting waits until the walk over the children is done, so none is skipped or visited
// twice because of it.
void CBaseWidget::UpdateSelf()
{
    if (!HasFlag(FlagDisabled))
        DoUpdate();
    if (m_ChildrenOrderDirty)
        SortChildren();
}

// The index stays put after a removal, because the next child slides into the gap: with a dead
// child at 1, the one from 2 is examined at 1 next.
void CBaseWidget::RemoveDeadChildren()
{
    bool removed = false;
    for (size_t i = 0; i < m_Children.size();)
    {
        if (!m_Children[i]->HasFlag(FlagDead))
        {
            ++i;
            continue;
        }
        WidgetPtr child = m_Children[i];
        ReleaseFocusInSubtree(*child);
        child->DetachFromParent();
        if (m_LayoutBox && child->GetLayoutBox())
            m_LayoutBox->RemoveWidget(child->GetLayoutBox());
        // Searched for again instead of erased by index, in case the calls above changed the list.
        auto at = std::find(m_Children.begin(), m_Children.end(), child);
        if (at != m_Children.end())
            m_Children.erase(at);
        removed = true;
    }
    if (removed)
        RefreshDescendantsMask();
}

void CBaseWidget::RemoveDeadEffects()
{
    m_Effects.erase(
        std::remove_if(m_Effects.begin(), m_Effects.end(), [](const EffectPtr& e) { return e->IsDead(); }),
        m_Effects.end());
    // m_HasEffects mirrors whether the list is empty, and the draw and update paths test it alone;
    // each change of m_Effects has to keep the two in step.
    m_HasEffects = !m_Effects.empty();
}

// A stable sort keeps the order of equal layers, which AddWidget and LayChildWidgetInFront have
// set up.
void CBaseWidget::SortChildren()
{
    m_ChildrenOrderDirty = false;
    std::stable_sort(m_Children.begin(), m_Children.end(),
                     [](const WidgetPtr& a, const WidgetPtr& b) { return a->GetLayer() > b->GetLayer(); });
}

void CBaseWidget::UpdateLayout()
{
    if (!m_LayoutBox)
        return;
    // The local pointer keeps the box alive should m_LayoutBox be reset while it works.
    LayoutBoxPtr box = m_LayoutBox;
    box->MeasureLayout();
    box->ArrangeLayout(0, 0, true);
}

// Places the boxes again without measuring them first, unlike UpdateLayout.
void CBaseWidget::UpdateLayoutOffsets()
{
    if (m_LayoutBox)
        LayoutBoxPtr(m_LayoutBox)->ArrangeLayout(0, 0, true);
}

// Adds the widget's own subscriptions to those below it. A base widget that is no CWidget has none
// of its own and contributes 0.
int CBaseWidget::GetChildrenBroadcastMask() const
{
    int mask = 0;
    if (const CWidget* self = dynamic_cast<const CWidget*>(this))
        mask = self->GetBroadcastMask();
    return mask | DescendantsBroadcastMask();
}

namespace
{
// The widget whose descendants' mask counts this one's subtree; a window is
// the root of its tree.
CBaseWidget* MaskParent(CBaseWidget& widget)
{
    CWidget* child = dynamic_cast<CWidget*>(&widget);
    return child ? child->GetParentWidget() : nullptr;
}
} // namespace

// Needed when bits may have gone, as after a removal: each mask is built anew from the direct
// children, whose own masks must already be right. The climb stops at the first widget whose mask
// stays the same, since those above see no difference.
void CBaseWidget::RefreshDescendantsMask()
{
    for (CBaseWidget* w = this; w; w = MaskParent(*w))
    {
        int mask = 0;
        for (const WidgetPtr& child : w->m_Children)
            mask |= child->GetBroadcastMask() | child->m_DescendantsMask;
        if (mask == w->m_DescendantsMask)
            return;
        w->m_DescendantsMask = mask;
    }
}

// The cheaper way when bits are only added, with no look at the children. It stops at the first
// widget that already has them all: merging 4 into a mask of 5 changes nothing, and the widgets
// above are taken to hold these bits too.
void CBaseWidget::MergeDescendantsMask(int mask)
{
    for (CBaseWidget* w = this; w && (w->m_DescendantsMask | mask) != w->m_DescendantsMask;
         w = MaskParent(*w))
        w->m_DescendantsMask |= mask;
}
} // namespace gui
} // namespace bw
