// The script namespace bw.diag: the engine log and, in bw.diag.message,
// message boxes.
#include "bindings/bindings.h"

#include "core/log.h"
#include "core/messagebox.h"
#include "script/lua.h"
#include "script/raderero.h"

// Publishes the engine log and the message boxes to scripts. BindDiag fills one namespace
// declaration with the level constants, the log functions and a nested message namespace, then
// hands it to lua.Declare as the last step. Script text reaches the single CLog instance through
// the two small wrappers, and the range given here makes LogTrace to LogError the values of the
// level enum.
template <>
struct raderero::EnumValues<bw::diag::LogLevel> : EnumRange<bw::diag::LogTrace, bw::diag::LogError>
{
};

namespace bw
{
namespace bindings
{
namespace
{
// The text is written as it stands, never read as a format.
void LogA(const char* channel, diag::LogLevel level, const char* text)
{
    // With the text as the format itself, a script line such as "50%d" would make the log read an
    // argument that was not passed.
    diag::CLog::GetInstance()->Write(channel, level, "%s", text);
}

void LogW(const char* channel, diag::LogLevel level, const wchar_t* text)
{
    // %ls means wide text on every platform, while a plain %s in a wide format differs between C
    // libraries.
    diag::CLog::GetInstance()->WriteW(channel, level, L"%ls", text);
}
} // namespace

void BindDiag(lua::CLua& lua)
{
    using namespace raderero;
    namespace message = diag::message;
    Registration scope(lua);
    NamespaceDeclaration& ns = NamespaceDeclaration::Create("bw.diag");
    ns.AddConstant(Constant("LogTrace", diag::LogTrace))
        .AddConstant(Constant("LogInfo", diag::LogInfo))
        .AddConstant(Constant("LogWarning", diag::LogWarning))
        .AddConstant(Constant("LogError", diag::LogError))
        .AddFunction(Function("LogW", &LogW))
        .AddFunction(Function("LogA", &LogA));
    // ShowW and ShowA are overloaded, so Overload names the signature whose address is taken.
    ns.AddNamespace(
        NamespaceDeclaration::Create("message")
            .AddFunction(Function("Supress", &message::Supress))
            .AddFunction(Function("ShowW", Overload<void(const wchar_t*, const wchar_t*)>(&message::ShowW)))
            .AddFunction(Function("ShowW", Overload<void(const wchar_t*)>(&message::ShowW)))
            .AddFunction(Function("ShowA", Overload<void(const char*, const char*)>(&message::ShowA)))
            .AddFunction(Function("ShowA", Overload<void(const char*)>(&message::ShowA))));
    lua.Declare(ns);
}
} // namespace bindings
} // namespace bw
