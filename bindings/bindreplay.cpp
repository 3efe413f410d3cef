// The script namespace bw.replay: recording and playing back input events.
#include "bindings/bindings.h"
#include "bindings/lifetimes.h"

#include "core/replay.h"
#include "script/lua.h"
#include "script/raderero.h"

namespace bw
{
namespace bindings
{
// Publishes input recording and playback to one Lua state as two classes inside bw.replay. Neither
// class is given a constructor here, so a script gets its object from g_Record.Instance or
// g_Playback.Instance and calls the methods on that. The declarations are built first and reach
// the state in the last step.
void BindReplay(lua::CLua& lua)
{
    using namespace raderero;
    using replay::CPlayback;
    using replay::CRecord;
    Registration scope(lua);
    NamespaceDeclaration& ns = NamespaceDeclaration::Create("bw.replay");
    ns.AddClass(Class<CRecord>("CRecord")
                    .Method("Start", &CRecord::Start)
                    .Method("IsRecording", &CRecord::IsRecording)
                    .Method("Stop", &CRecord::Stop)
                    .Method("SaveEvents", &CRecord::SaveEvents));
    // The nested namespace exists to hold Instance, which makes the script's call read
    // bw.replay.g_Record.Instance().
    ns.AddNamespace(
        NamespaceDeclaration::Create("g_Record").AddFunction(Function("Instance", &CRecord::CreateInstance)));
    ns.AddClass(Class<CPlayback>("CPlayback")
                    .Method("Start", &CPlayback::Start)
                    .Method("IsPlaying", &CPlayback::IsPlaying)
                    .Method("Stop", &CPlayback::Stop)
                    .Method("LoadEvents", &CPlayback::LoadEvents));
    ns.AddNamespace(NamespaceDeclaration::Create("g_Playback")
                        .AddFunction(Function("Instance", &CPlayback::CreateInstance)));
    lua.Declare(ns);
}
} // namespace bindings
} // namespace bw
