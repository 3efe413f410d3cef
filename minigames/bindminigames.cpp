/*
 * Exposes the mini-game widget and its intrusive smart pointer to Lua scripts. Two builder
 * functions describe the classes, with small free functions standing in where a member cannot be
 * bound as it is. RegisterLua gathers both descriptions and one constant into the bminigames
 * namespace and declares it into the state it is given. A constant at namespace scope hands
 * RegisterLua to the quest bindings during static initialisation, so linking this code in is
 * enough to install the API.
 */
#include "minigames/bindminigames.h"
#include "bindings/lifetimes.h"

#include "bindings/bindquest.h"
#include "minigames/minigamewidget.h"
#include "script/lua.h"
#include "script/raderero.h"

#include <boost/intrusive_ptr.hpp>

namespace bminigames
{
namespace
{
typedef CMiniGameWidget W;
typedef boost::intrusive_ptr<CMiniGameWidget> WidgetPtrT;

// A copy the script owns and may not change.
const std::string LuaTableName(W& widget)
{
    return widget.GetLuaTableName();
}

// Returns the raw pointer without touching the reference count, so the holder stays the owner; an
// empty holder gives null.
W* Held(const WidgetPtrT& holder)
{
    return holder.get();
}
// Exchanges the two pointers in place, with no change to either widget's reference count. Both
// parameters are references, so the script's own holders are altered.
void SwapHeld(WidgetPtrT& holder, WidgetPtrT& other)
{
    holder.swap(other);
}

raderero::ClassDecl<W> WidgetClass()
{
    using namespace raderero;
    return Class<W>("CMiniGameWidget")
        .Base<bw::gui::CWidget>()
        .Constructor<>()
        .Constructor<const std::wstring&>()
        .Method("SetOnLoadScriptName", &W::SetOnLoadScriptName)
        .Method("GetOnLoadScriptName", &W::GetOnLoadScriptName)
        .Method("GetLuaTableName", &LuaTableName)
        .Method("OnEndGame", &W::OnEndGame)
        .Method("GetGameResult", &W::GetGameResult)
        .Method("SetGameResult", &W::SetGameResult)
        .Method("OnMouseMove", &W::OnMouseMove)
        .Method("GetPreferredSize", &W::GetPreferredSize)
        .Method("SetOnCharScriptName", &W::SetOnCharScriptName)
        .Method("GetOnCharScriptName", &W::GetOnCharScriptName)
        .Method("SetOnKeyDownScriptName", &W::SetOnKeyDownScriptName)
        .Method("GetOnKeyDownScriptName", &W::GetOnKeyDownScriptName)
        .Method("SetOnKeyUpScriptName", &W::SetOnKeyUpScriptName)
        .Method("GetOnKeyUpScriptName", &W::GetOnKeyUpScriptName)
        .Method("SetOnMouseMoveScriptName", &W::SetOnMouseMoveScriptName)
        .Method("GetOnMouseMoveScriptName", &W::GetOnMouseMoveScriptName)
        .Method("SetOnMouseDownScriptName", &W::SetOnMouseDownScriptName)
        .Method("GetOnMouseDownScriptName", &W::GetOnMouseDownScriptName)
        .Method("SetOnMouseUpScriptName", &W::SetOnMouseUpScriptName)
        .Method("GetOnMouseUpScriptName", &W::GetOnMouseUpScriptName)
        .Method("SetOnDoubleClickScriptName", &W::SetOnDoubleClickScriptName)
        .Method("GetOnDoubleClickScriptName", &W::GetOnDoubleClickScriptName)
        .Method("SetOnMouseWheelScriptName", &W::SetOnMouseWheelScriptName)
        .Method("GetOnMouseWheelScriptName", &W::GetOnMouseWheelScriptName)
        .Method("SetOnUpdateScriptName", &W::SetOnUpdateScriptName)
        .Method("GetOnUpdateScriptName", &W::GetOnUpdateScriptName)
        .Method("SetGroupScriptName", &W::SetGroupScriptName)
        .Method("GetGroupScriptName", &W::GetGroupScriptName)
        .Method("SetOnPreferredSizeScriptName", &W::SetOnPreferredSizeScriptName)
        .Method("GetOnPreferredSizeScriptName", &W::GetOnPreferredSizeScriptName)
        .Method("SetOnChildActionScriptName", &W::SetOnChildActionScriptName)
        .Method("GetOnChildActionScriptName", &W::GetOnChildActionScriptName);
}

// The count lives inside the widget, as boost::intrusive_ptr requires, so a holder built from a
// raw pointer shares it with the C++ holders of the same widget.
raderero::ClassDecl<WidgetPtrT> HolderClass()
{
    using namespace raderero;
    return Class<WidgetPtrT>("CMiniGameWidgetPtrT")
        .Constructor<W*>(Adopt(1))
        .Holds<W>()
        .Method("get", &Held)
        .Method("swap", &SwapHeld);
}
} // namespace

// A program that links the mini-games gives every level state their API.
const struct LevelStateApiInstaller
{
    // Passes only the function's address, so no Lua state has to exist this early.
    LevelStateApiInstaller() { bw::bindings::SetLevelStateApi(&RegisterLua); }
} kLevelStateApi;

void RegisterLua(bw::lua::CLua& lua)
{
    using namespace raderero;
    Registration scope(lua);
    ClassDecl<W> widget = WidgetClass();
    // Looked up anew on each call and not kept in a static, so each registration captures the
    // state that has the name at that moment.
    bw::lua::CLua* mainLua = bw::lua::CLua::GetLua("qe_level");
    NamespaceDeclaration& ns = NamespaceDeclaration::Create("bminigames");
    // The widget class goes in ahead of the holder class, whose constructor and Holds refer to it.
    ns.AddConstant(Constant("g_MainLua", mainLua)).AddClass(widget).AddClass(HolderClass());
    lua.Declare(ns);
}
} // namespace bminigames
