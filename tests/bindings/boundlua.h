// The script API bound into a Lua state as the engine binds it, with the
// error reports (the "Lua Error" boxes) recorded.
#pragma once

#include "bindings/bindings.h"
#include "core/messagebox.h"
#include "script/lua.h"
#include "script/raderero.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>

namespace bwtest
{
class BoundLua
{
public:
    BoundLua()
    {
        bw::bindings::InstallScriptApi();
        bw::lua::CLua::BindBW(lua);
    }
    ~BoundLua() { bw::lua::CLua::SetScriptApi(bw::lua::CLua::ScriptApi()); }
    BoundLua(const BoundLua&) = delete;
    BoundLua& operator=(const BoundLua&) = delete;

    // Runs a chunk; true when it ran and reported nothing.
    bool RunLua(const std::string& code)
    {
        size_t before = boxes.Boxes().size();
        bool ran = lua.Run(code) && boxes.Boxes().size() == before;
        if (!ran)
            std::cerr << "script reported: " << LastError() << "\n";
        return ran;
    }
    // The text of the last report, empty when there was none.
    std::string LastError() const { return boxes.Boxes().empty() ? "" : boxes.Boxes().back().text; }
    size_t ErrorCount() const { return boxes.Boxes().size(); }

    // Declares engine objects for the scripts as functions of the table test.
    template <class... F> void Expose(const char* name, F... functions)
    {
        raderero::Registration scope(lua);
        raderero::NamespaceDeclaration& ns = raderero::NamespaceDeclaration::Create("test");
        (ns.AddFunction(raderero::Function(name, functions)), ...);
        lua.Declare(ns);
    }

    bw::diag::message::CMessageBoxRecorder boxes;
    bw::lua::CLua lua{"main", false};
};

class BoundApiTest : public ::testing::Test, public BoundLua
{
};
} // namespace bwtest
