// The script table game: the application class with its replay state.
#include "game/bindgame.h"

#include "game/app.h"
#include "script/declare.h"
#include "script/lua.h"

namespace game
{
namespace
{
const char* StateLevel(CApp& app)
{
    return app.GetStateLevel();
}
} // namespace

void BindGame(bw::lua::CLua& lua)
{
    using namespace raderero;
    Registration scope(lua);
    NamespaceDeclaration& ns = NamespaceDeclaration::Create("game");
    ns.AddClass(Class<CApp>("CApp")
                    .Method("GetState", &CApp::GetState)
                    .Method("GetStateLevel", &StateLevel)
                    .Constant("StateNormal", CApp::StateNormal)
                    .Constant("StateRecord", CApp::StateRecord)
                    .Constant("StatePlayback", CApp::StatePlayback));
    lua.Declare(ns);
}
} // namespace game
