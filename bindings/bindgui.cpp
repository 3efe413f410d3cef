// The script namespace bw.gui: widgets, windows, the widget manager, effects and the cursor.
#include "bindings/bindguiparts.h"
#include "bindings/bindings.h"
#include "bindings/holders.h"

#include "core/settings.h"
#include "core/timemanager.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "gui/basewindow.h"
#include "gui/cursor.h"
#include "gui/effect.h"
#include "gui/keycodes.h"
#include "gui/widget.h"
#include "gui/widgetmanager.h"
#include "script/lua.h"
#include "script/raderero.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace bw
{
namespace bindings
{
namespace
{
using namespace gui;
using raderero::ClassDecl;

// Insets: scripts give left, top, right, bottom; the members are Left, Right, Top, Bottom.
template <class T> misc::Insets<T> MakeInsets(T left, T top, T right, T bottom)
{
    // The constructor takes its arguments in the order left, right, top, bottom, so the middle two
    // change places here. A script that gives (1, 2, 3, 4) gets Left 1, Top 2, Right 3 and Bottom
    // 4.
    return misc::Insets<T>(left, right, top, bottom);
}
// BindGui uses this for float and for int. The form with four values goes through MakeInsets as a
// Creator, not through a Constructor entry, because a bound constructor would take the values in
// C++ order and swap top and right for scripts.
template <class T> ClassDecl<misc::Insets<T>> InsetsClass(const char* name)
{
    typedef misc::Insets<T> I;
    return raderero::Class<I>(name)
        .template Constructor<>()
        .template Creator<&MakeInsets<T>>()
        .Member("Left", &I::Left)
        .Member("Right", &I::Right)
        .Member("Top", &I::Top)
        .Member("Bottom", &I::Bottom);
}

// A kind outside the cursor's list is refused: the cursor would draw no image of it.
void SetCursorKind(CCursor& cursor, int kind)
{
    // The two enumerators are the ends of the accepted range. A new kind has to lie between them,
    // or a bound has to move with it, before scripts can set it.
    cursor.SetCursor(Enumerated<int>(kind, CCursor::CursorPointer, CCursor::CursorNone, "cursor kind"));
}
// The int return type turns the cursor's kind into a plain number, which a script can compare with
// the constants declared in CursorClass.
int CursorKind(CCursor& cursor)
{
    return cursor.GetCursor();
}
// Returned by value as whole numbers, so the result is the script's own and doesn't change when
// the cursor moves later.
misc::Vector<int> CursorPosition(const CCursor& cursor)
{
    return cursor.GetPosition();
}

// The state is read from the class, not from an object. The unnamed parameter only gives the
// function the shape of a method, so that scripts can call it on a CWidgetManager.
int KeyboardState(const CWidgetManager&)
{
    return CWidgetManager::GetKeyboardState();
}

// A const widget hands out its children as const pointers (of its direct
// children by name alone: a plain pointer).
WidgetPtr Child(CBaseWidget& widget, const Identifier& id, bool recursive)
{
    // Child, ConstChild, ChildById and ConstChildById are all registered as GetWidget. They differ
    // in whether the widget is const and in whether the caller passes the recursive argument.
    return widget.GetWidget(id, recursive);
}
// The const on the returned value is part of the function's type. It is what sets this result
// apart from the plain WidgetPtr of ConstChildById, so it should not be dropped as redundant.
const WidgetPtr ConstChild(const CBaseWidget& widget, const Identifier& id, bool recursive)
{
    return widget.GetWidget(id, recursive);
}
// A function pointer carries no default arguments, so the call with a name alone needs a function
// of its own. Passing false limits the search to direct children: a grandchild with that name is
// not looked for.
WidgetPtr ChildById(CBaseWidget& widget, const Identifier& id)
{
    return widget.GetWidget(id, false);
}
WidgetPtr ConstChildById(const CBaseWidget& widget, const Identifier& id)
{
    return widget.GetWidget(id, false);
}
// Registered next to the member itself under the name GetChildWindow. This form takes a writable
// window and hands the child out as a BaseWindowPtr.
BaseWindowPtr ChildWindow(CBaseWindow& window)
{
    return window.GetChildWindow();
}
// A widget or window that would hold itself is refused with a Lua error; the
// GUI answers which (and would refuse it as well, with a log line).
void RefuseOwnHolder(bool refused)
{
    // The callers work out the condition and call this before they touch the GUI, so a refused
    // call leaves the widgets and windows as they were.
    if (refused)
        throw std::invalid_argument("a widget can't hold itself or one that holds it");
}
void AddChild(CBaseWidget& widget, const WidgetPtr& child)
{
    // The test for null comes first because *child may not be evaluated on an empty pointer; an
    // empty child passes the check and goes on to AddWidget. If panel P holds button B, adding P
    // to B is refused, since B already lies in P's subtree. Adding B to itself is refused as well.
    RefuseOwnHolder(child && widget.IsInSubtree(*child));
    widget.AddWidget(child);
}
void AddChildWindow(CBaseWindow& window, BaseWindowPtr child)
{
    // The same guard as in AddChild, but along the chain of windows instead of the widget tree. An
    // empty child skips the test and is passed on.
    RefuseOwnHolder(child && window.IsInWindowChain(*child));
    window.AddChildWindow(child);
}
int DoModal(CBaseWindow& window, BaseWindowPtr child)
{
    // The check has to come before DoModal, which receives the child as a window to hold just as
    // AddChildWindow does. The number DoModal returns goes back to the script.
    RefuseOwnHolder(child && window.IsInWindowChain(*child));
    return window.DoModal(child);
}

// Drawing changes nothing a script reads back: a const widget draws too.
void DrawWidget(const CBaseWidget& widget, graphics::CRenderer* renderer)
{
    // The renderer goes through NeedRenderer before Draw is entered, so Draw works with what that
    // check returns and not with the script's raw argument.
    const_cast<CBaseWidget&>(widget).Draw(NeedRenderer(renderer));
}
void LayChildInFront(CBaseWidget& widget, CWidget& child, const CWidget& other)
{
    // Both widgets arrive as references, so neither address passed on is null. The cast is there
    // because the GUI method takes a writable pointer, while a script may hold the other widget
    // only as const.
    widget.LayChildWidgetInFront(&child, const_cast<CWidget*>(&other));
}

// No constructor is declared, so scripts don't create cursors through this class; BindGui offers
// the existing one as g_Cursor. SetCursor, GetCursor and GetPosition go through the functions
// above, which check or convert, and the remaining methods are bound directly.
ClassDecl<CCursor> CursorClass()
{
    typedef CCursor C;
    return raderero::Class<C>("CCursor")
        .Constant("CursorPointer", C::CursorPointer)
        .Constant("CursorHand", C::CursorHand)
        .Constant("CursorText", C::CursorText)
        .Constant("CursorHourglass", C::CursorHourglass)
        .Constant("CursorCustom", C::CursorCustom)
        .Constant("CursorNone", C::CursorNone)
        .Method("SetCursor", &SetCursorKind)
        .Method("SetCustomCursor", &C::SetCustomCursor)
        .Method("GetCursor", &CursorKind)
        .Method("IsCustomCursorsEnabled", &C::IsCustomCursorsEnabled)
        .Method("EnableCustomCursors", &C::EnableCustomCursors)
        .Method("HideCursor", &C::HideCursor)
        .Method("IsHidden", &C::IsHidden)
        .Method("GetPosition", &CursorPosition);
}

// The two timed effects: a target, a duration and a delay in ms, a timer group (nil: the root)
// in which each makes its own timer, tied to it.
template <class E, class Target> ClassDecl<E> TimedEffectClass(const char* name)
{
    // Target is the only argument type that differs: a vector of floats for the position effect, a
    // colour for the colour effect. A script that passes a target, 500, 100 and nil asks for a
    // change lasting 500 ms after a delay of 100 ms, timed in the root group.
    return raderero::Class<E>(name)
        .template Base<CEffect>()
        .template Constructor<const Target&, float, float, core::CGroupTimer*>(raderero::KeepsSafely())
        .Method("InitWidget", &E::InitWidget)
        .Method("UpdateWidget", &E::UpdateWidget);
}

// The common part of widgets and windows, without a constructor; scripts create the classes
// derived from it. Methods that need a check, a cast or a choice between const and writable are
// bound through helper functions, and the others straight from CBaseWidget.
ClassDecl<CBaseWidget> BaseWidgetClass()
{
    typedef CBaseWidget W;
    // A name given to Method more than once is an overload set. RemoveWidget accepts a raw pointer
    // or a holder, and Overload is needed there because the bare address of an overloaded member
    // is ambiguous.
    return raderero::Class<W>("CBaseWidget")
        .Base<misc::CRefCountedObj>()
        .Constant("FlagHidden", W::FlagHidden)
        .Constant("FlagDisabled", W::FlagDisabled)
        .Constant("FlagClipDraw", W::FlagClipDraw)
        .Constant("FlagDead", W::FlagDead)
        .Constant("FlagDrawFloatRect", W::FlagDrawFloatRect)
        .Constant("LeftButton", W::LeftButton)
        .Constant("RightButton", W::RightButton)
        .Constant("MiddleButton", W::MiddleButton)
        .Constant("ShiftPressed", ShiftPressed)
        .Constant("ControlPressed", ControlPressed)
        .Constant("AltPressed", AltPressed)
        .Method("UpdateLayout", &W::UpdateLayout)
        .Method("UpdateLayoutOffsets", &W::UpdateLayoutOffsets)
        .Method("Update", &W::Update)
        .Method("Draw", &DrawWidget)
        .Method("SetOffset", &W::SetOffset)
        .Method("GetOffset", &W::GetOffset)
        .Method("SetSize", &W::SetSize)
        .Method("GetSize", &W::GetSize)
        .Method("GetPreferredSize", &W::GetPreferredSize)
        .Method("SetInsets", &W::SetInsets)
        .Method("GetInsets", &W::GetInsets)
        .Method("SetRotation", &W::SetRotation)
        .Method("GetRotation", &W::GetRotation)
        .Method("GetPoly", &W::GetPoly)
        .Method("SetColor", &W::SetColor)
        .Method("GetColor", &W::GetColor)
        .Method("SetChildFocused", &W::SetChildFocused)
        .Method("AddWidget", &AddChild)
        .Method("RemoveWidget", raderero::Overload<bool(CWidget*)>(&W::RemoveWidget))
        .Method("RemoveWidget",
                &HoldersByValue<raderero::Overload<bool(const WidgetPtr&)>(&W::RemoveWidget)>::Call)
        .Method("RemoveAllWidgets", &W::RemoveAllWidgets)
        .Method("GetWidget", &Child)
        .Method("GetWidget", &ConstChild)
        .Method("GetWidget", &ChildById)
        .Method("GetWidget", &ConstChildById)
        .Method("GetWidgets", &ConstWalkOf<&W::GetWidgets>)
        .Method("GetWidgets", &WalkOf<&W::GetWidgets>)
        .Method("LayChildWidgetInFront", &LayChildInFront)
        .Method("AddEffect", &W::AddEffect)
        .Method("RemoveAllEffects", &W::RemoveAllEffects)
        .Method("GetId", &W::GetId)
        .Method("GetFlags", &W::GetFlags)
        .Method("AddFlags", &W::AddFlags)
        .Method("RemFlags", &W::RemFlags)
        .Method("SetFlags", &W::SetFlags)
        .Method("AdaptPos", &W::AdaptPos)
        .Method("OnChildAction", &W::OnChildAction)
        .Method("Load", &W::Load)
        .Method("OnMouseDown", &W::OnMouseDown)
        .Method("OnMouseUp", &W::OnMouseUp)
        .Method("AddToolTip", &W::AddToolTip);
}

// Adds what a widget inside a parent needs beyond CBaseWidget: anchors, layers and broadcast
// masks. LayerAlwaysOnTop is written out as -1 rather than taken from CWidget, so it doesn't
// follow a change made there. GetParentWidget is one member bound in two forms, Writable and
// ReadOnly.
ClassDecl<CWidget> WidgetClass()
{
    typedef CWidget W;
    return raderero::Class<W>("CWidget")
        .Base<CBaseWidget>()
        .Constructor<const Identifier&, unsigned, int>()
        .Constant("BroadcastOnChar", W::BroadcastOnChar)
        .Constant("BroadcastOnKeyDown", W::BroadcastOnKeyDown)
        .Constant("BroadcastOnKeyUp", W::BroadcastOnKeyUp)
        .Constant("BroadcastOnMouseMove", W::BroadcastOnMouseMove)
        .Constant("BroadcastOnMouseDrag", W::BroadcastOnMouseDrag)
        .Constant("BroadcastOnMouseDown", W::BroadcastOnMouseDown)
        .Constant("BroadcastOnMouseUp", W::BroadcastOnMouseUp)
        .Constant("BroadcastOnDoubleClick", W::BroadcastOnDoubleClick)
        .Constant("BroadcastOnMouseWheel", W::BroadcastOnMouseWheel)
        .Constant("AnchorLeft", W::AnchorLeft)
        .Constant("AnchorRight", W::AnchorRight)
        .Constant("AnchorTop", W::AnchorTop)
        .Constant("AnchorBottom", W::AnchorBottom)
        .Constant("LayerTop", W::LayerTop)
        .Constant("LayerAlwaysOnTop", -1)
        .Method("SetAnchors", &W::SetAnchors)
        .Method("GetAnchors", &W::GetAnchors)
        .Method("GetBroadcastMask", &W::GetBroadcastMask)
        .Method("GetChildrenBroadcastMask", &W::GetChildrenBroadcastMask)
        .Method("GetLayer", &W::GetLayer)
        .Method("IsFocused", &W::IsFocused)
        .Method("LayInFront", &W::LayInFront)
        .Method("SetLayer", &W::SetLayer)
        .Method("GetAbsPos", &W::GetAbsPos)
        .Method("GetParentWidget", &ConstMember<&W::GetParentWidget>::Writable)
        .Method("GetParentWidget", &ConstMember<&W::GetParentWidget>::ReadOnly);
}

// The base is CBaseWidget, not CWidget, so windows have no anchors, layers or broadcast masks in
// scripts, and GetAbsPos has to be bound here again. DoModal and AddChildWindow must stay bound to
// the guarded functions above; binding the members directly would lose the Lua error for a window
// that would hold itself.
ClassDecl<CBaseWindow> BaseWindowClass()
{
    typedef CBaseWindow W;
    return raderero::Class<W>("CBaseWindow")
        .Base<CBaseWidget>()
        .Constructor<const Identifier&>()
        .Method("DoModal", &DoModal)
        .Method("EndModal", &W::EndModal)
        .Method("AddChildWindow", &AddChildWindow)
        .Method("RemoveChildWindow", &W::RemoveChildWindow)
        .Method("GetAbsPos", &W::GetAbsPos)
        .Method("GetParentWindow", &ConstMember<&W::GetParentWindow>::Writable)
        .Method("GetChildWindow", &ChildWindow)
        .Method("GetChildWindow", &W::GetChildWindow)
        .Method("OnMouseMove", &W::OnMouseMove);
}

// A name and number for AddConstants. The name is a bare pointer that the struct doesn't own; the
// tables below fill it with string literals, which live as long as the program.
struct NamedValue
{
    const char* name;
    int value;
};
// The two axes share the numbers -1, 0 and 1, so a value alone doesn't tell its axis: JustifyRight
// and JustifyBottom are both 1.
const NamedValue Justifications[] = {{"JustifyLeft", -1}, {"JustifyCenterH", 0}, {"JustifyRight", 1},
                                     {"JustifyTop", -1},  {"JustifyCenterV", 0}, {"JustifyBottom", 1}};
// The string is the name scripts see and the value comes from the enumerator, so renumbering the
// codes needs no change here. A new key needs a new entry before scripts can use its name.
const NamedValue KeyCodes[] = {
    {"BW_NONE", BW_NONE},     {"BW_LEFT", BW_LEFT},     {"BW_RIGHT", BW_RIGHT},   {"BW_UP", BW_UP},
    {"BW_DOWN", BW_DOWN},     {"BW_HOME", BW_HOME},     {"BW_END", BW_END},       {"BW_PGUP", BW_PGUP},
    {"BW_PGDOWN", BW_PGDOWN}, {"BW_INSERT", BW_INSERT}, {"BW_DELETE", BW_DELETE}, {"BW_SPACE", BW_SPACE},
    {"BW_BACK", BW_BACK},     {"BW_RETURN", BW_RETURN}, {"BW_TAB", BW_TAB},       {"BW_ESC", BW_ESC},
    {"BW_F1", BW_F1},         {"BW_F2", BW_F2},         {"BW_F3", BW_F3},         {"BW_F4", BW_F4},
    {"BW_F5", BW_F5},         {"BW_F6", BW_F6},         {"BW_F7", BW_F7},         {"BW_F8", BW_F8},
    {"BW_F9", BW_F9},         {"BW_F10", BW_F10},       {"BW_F11", BW_F11},       {"BW_F12", BW_F12},
    {"BW_OEM_2", BW_OEM_2}};

// The widget kinds in their order of declaration, each with the file that binds it.
struct KindPlace
{
    const char* name;
    // Receives the entry's own name, so one function can serve many kinds. A false result means
    // that it found no such kind and declared nothing.
    bool (*add)(raderero::NamespaceDeclaration& ns, const char* name);
};
// Adapts BindGuiTimeLine to the signature in KindPlace. Nothing is looked up, so the name is
// ignored and the result is always true.
bool AddTimeLine(raderero::NamespaceDeclaration& ns, const char*)
{
    BindGuiTimeLine(ns);
    return true;
}
bool AddTree(raderero::NamespaceDeclaration& ns, const char*)
{
    AddTreeApi(ns);
    return true;
}
// BindGui walks this table from top to bottom, so its order is the order of declaration. A new
// kind needs a line here and, for the functions that look kinds up by name, an entry with the same
// spelling in their own table.
const KindPlace WidgetKinds[] = {{"CImageWidget", &AddSimpleWidget},
                                 {"CLabelWidget", &AddSimpleWidget},
                                 {"CClipWidget", &AddSimpleWidget},
                                 {"CButtonWidget", &AddSimpleWidget},
                                 {"CCheckboxWidget", &AddSimpleWidget},
                                 {"CComboBoxWidget", &AddCompositeWidget},
                                 {"CEditWidget", &AddSimpleWidget},
                                 {"CListWidget", &AddCompositeWidget},
                                 {"CScrollWidget", &AddSimpleWidget},
                                 {"CSliderWidget", &AddSimpleWidget},
                                 {"CTableWidget", &AddCompositeWidget},
                                 {"CTabWidget", &AddCompositeWidget},
                                 {"CFlashWidget", &AddSimpleWidget},
                                 {"CRadioButtonGroupWidget", &AddSimpleWidget},
                                 {"CProgressBarWidget", &AddSimpleWidget},
                                 {"CTreeWidget", &AddTree},
                                 {"CTransformationWidget", &AddCompositeWidget},
                                 {"CTimeLineWidget", &AddTimeLine},
                                 {"CToolbarWidget", &AddCompositeWidget},
                                 {"CLuaWidget", &AddCompositeWidget},
                                 {"CToolTipHelperWidget", &AddSimpleWidget}};

// Taking the table as a reference to an array lets the compiler deduce N, 6 for Justifications, so
// no count has to be kept in step with the entries.
template <size_t N> void AddConstants(raderero::NamespaceDeclaration& ns, const NamedValue (&table)[N])
{
    for (const NamedValue& constant : table)
        ns.AddConstant(raderero::Constant(constant.name, constant.value));
}
} // namespace

// Searches a file's table for the name and runs the entry it finds. The text is compared, not the
// pointers, because the name comes from another table. The first match ends the search, so a
// second entry with the same name would never run.
bool AddGuiKind(raderero::NamespaceDeclaration& ns, const GuiKind* kinds, size_t count, const char* name)
{
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(kinds[i].name, name) == 0)
        {
            kinds[i].add(ns);
            return true;
        }
    // Reached when no entry matches, also for a count of 0; the namespace is then unchanged and
    // BindGui reports the kind.
    return false;
}

void BindGui(lua::CLua& lua)
{
    using namespace raderero;
    // A named object, so it lives until BindGui returns and spans everything from creating the
    // namespace to declaring it.
    Registration scope(lua);
    NamespaceDeclaration& ns = NamespaceDeclaration::Create("bw.gui");
    AddConstants(ns, Justifications);
    AddConstants(ns, KeyCodes);
    // Bases come before the classes derived from them: CEffect before the two timed effects,
    // CBaseWidget before CWidget and CBaseWindow. Keep that order when adding a class.
    ns.AddClass(InsetsClass<float>("FloatInsets"))
        .AddClass(InsetsClass<int>("IntInsets"))
        .AddClass(CursorClass())
        .AddNamespace(Singleton<CCursor>("g_Cursor"))
        .AddClass(Class<CEffect>("CEffect")
                      .Constructor<>()
                      .Method("InitWidget", &CEffect::InitWidget)
                      .Method("UpdateWidget", &CEffect::UpdateWidget)
                      .Method("SetDead", &CEffect::SetDead)
                      .Method("IsDead", &CEffect::IsDead))
        .AddClass(Holder<CEffect>("CEffectPtrT"))
        .AddClass(TimedEffectClass<CPositionChangeEffect, misc::Vector<float>>("CPositionChangeEffect"))
        .AddClass(Holder<CPositionChangeEffect>("CPositionChangeEffectPtrT"))
        .AddClass(TimedEffectClass<CColorChangeEffect, graphics::Color>("CColorChangeEffect"))
        .AddClass(Holder<CColorChangeEffect>("CColorChangeEffectPtrT"))
        .AddClass(Class<CWidgetManager>("CWidgetManager").Method("GetKeyboardState", &KeyboardState))
        .AddClass(BaseWidgetClass())
        .AddClass(Holder<CBaseWidget>("CBaseWidgetPtrT"))
        .AddClass(WidgetClass())
        .AddClass(Holder<CWidget>("CWidgetPtrT"))
        .AddNamespace(IteratorScope<WidgetList>("CBaseWidget", "WidgetIteratorT", "ConstWidgetIteratorT"))
        .AddClass(BaseWindowClass())
        .AddClass(Holder<CBaseWindow>("CBaseWindowPtrT"));
    BindGuiWindows(ns);
    // A kind that can't be added is reported and skipped; the loop goes on, so the remaining kinds
    // are still declared.
    for (const KindPlace& kind : WidgetKinds)
        if (!kind.add(ns, kind.name))
            lua.ReportError("BindGui: no file binds the widget kind %s.\n", kind.name);
    // Comes last so that the namespace handed to Lua already contains the windows and the widget
    // kinds.
    lua.Declare(ns);
}
} // namespace bindings
} // namespace bw
