// bw.gui.CWindow for the quest window's base, declared in a state only while
// bw.gui has no such class of its own.
#pragma once

#include "gui/window.h"
#include "script/lua.h"
#include "script/raderero.h"

namespace bwtest
{
inline void DeclareWindowStandIn(bw::lua::CLua& lua)
{
    if (lua.FindGenericClassByType(raderero::KeyOf<bw::gui::CWindow>()))
        return;
    raderero::Registration scope(lua);
    raderero::NamespaceDeclaration& ns = raderero::NamespaceDeclaration::Create("bw.gui");
    ns.AddClass(raderero::Class<bw::gui::CWindow>("CWindow").Base<bw::gui::CBaseWindow>());
    lua.Declare(ns);
}
} // namespace bwtest
