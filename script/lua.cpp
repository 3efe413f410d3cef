/*
 * Runs named Lua states: opens their libraries, loads scripts from the game pack or from strings,
 * reports errors and reloads changed files. LoadLuaScripts and CheckFileChanges both go through
 * LoadScript, which like Run compiles the text and hands the chunk on the stack to RunChunk. The
 * registry maps names to instances for GetLua and for the garbage collection steps, which one
 * shared pacer spaces out for the registered states. SetScriptApi and SetApplicationBindHook must
 * come before BindBW, which calls whatever functions are set at that moment.
 */
#include "script/lua.h"

#include "core/filewatcher.h"
#include "core/gamepack.h"
#include "core/log.h"
#include "core/messagebox.h"
#include "core/textconvert.h"
#include "core/timemanager.h"
#include "platform/system/quitrequest.h"
#include "script/interrupt.h"
#include "script/metaguard.h"
#include "script/textchunk.h"

#include <lfs.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace bw
{
namespace lua
{
namespace
{
const size_t ErrorTextSize = 65536;
const unsigned WatchInterval = 1000;

// Never destroyed: states closed during exit still find it.
std::map<std::string, CLua*>& Registry()
{
    static std::map<std::string, CLua*>* registry = new std::map<std::string, CLua*>;
    return *registry;
}

CLua::ScriptApi g_ScriptApi;
CLua::BindFunction g_ApplicationHook = nullptr;
CGarbageCollectionPacer g_Pacer;

bool EndsWith(const std::string& text, const char* suffix)
{
    size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

int OpenLibraries(lua_State* L)
{
    luaL_openlibs(L);
    raderero::InstallTextOnlyLoaders(L);
    lua_pushcfunction(L, &luaopen_lfs);
    lua_call(L, 0, 0);
    raderero::InstallProtectedFinalizers(L);
    // This call and the next patch the debug and os tables, so luaL_openlibs has to come first; a
    // missing table is passed over.
    raderero::WrapDebugSetHook(L);
    raderero::ReplaceOsExecute(L);
    return 0;
}

int CollectionStep(lua_State* L)
{
    lua_gc(L, LUA_GCSTEP, CGarbageCollectionPacer::StepSize);
    return 0;
}
} // namespace

bool CGarbageCollectionPacer::Due(int frameTime)
{
    // Subtracted in 64 bits, so int times cannot overflow. If the clock goes back the difference
    // is negative and no step is due until time catches up or the pacer is restarted.
    if (static_cast<long long>(frameTime) - m_LastStep <= StepInterval)
        return false;
    m_LastStep = frameTime;
    return true;
}

CLua::CLua(const std::string& name, bool watch) : m_State(GetState()), m_Name(name), m_CollectionSteps(0)
{
    if (watch)
        m_Watcher.reset(new misc::CFileWatcher(true, WatchInterval));
    if (m_State)
        RunProtected(&OpenLibraries, nullptr);
    // A name already taken keeps its state: this one is then not registered.
    if (!m_Name.empty())
        Registry().insert(std::make_pair(m_Name, this));
}

CLua::~CLua()
{
    auto found = Registry().find(m_Name);
    // An instance whose name was taken never got an entry; without the comparison it would remove
    // the other one's.
    if (!m_Name.empty() && found != Registry().end() && found->second == this)
        Registry().erase(found);
    NotifyDestroy();
    CloseState();
    m_State = nullptr;
    m_Watcher.reset();
}

CLua* CLua::GetLua(const std::string& name)
{
    auto found = Registry().find(name);
    return found == Registry().end() ? nullptr : found->second;
}

void CLua::ReportError(const char* format, ...)
{
    ++m_Reports;
    std::vector<char> text(ErrorTextSize);
    va_list args;
    va_start(args, format);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    // While the game is closing nothing waits for the player.
    if (!platform::IsQuitPending())
        diag::message::ShowA("Lua Error", text.data());
    diag::CLog::GetInstance()->Write("lua", diag::LogError, "%s", text.data());
}

void CLua::ReportLuaError()
{
    if (m_State && lua_gettop(m_State) > 0)
        ReportErrorValue(m_State);
}

// Runs the chunk on top; whatever it returns is dropped.
bool CLua::RunChunk()
{
    // The level below the chunk: going back to it drops results and error value alike. A status
    // below zero gives false without a report.
    int base = lua_gettop(m_State) - 1;
    int status = ProtectedCall(0, LUA_MULTRET);
    if (status > 0)
        ReportLuaError();
    lua_settop(m_State, base);
    return status == 0;
}

void CLua::LoadScript(const char* path)
{
    if (!path || !*path || !m_State || IsClosing())
        return;
    core::CGamePack* pack = core::CGamePack::GetInstance();
    uint32_t size = 0;
    if (const void* data = pack->LoadFile(path, &size))
    {
        int status = raderero::LoadTextBuffer(m_State, static_cast<const char*>(data), size, path);
        if (status == 0)
            RunChunk();
        else
        {
            if (status == LUA_ERRSYNTAX)
                diag::message::ShowFormatted("Error", "failed to load lua file: %s (LUA_ERRSYNTAX)", path);
            else if (status == LUA_ERRMEM)
                diag::message::ShowFormatted("Error", "failed to load lua file: %s (LUA_ERRMEM)", path);
            ReportLuaError();
        }
        pack->FreeFile(data);
    }
    // Reached also when the file was missing or failed, so that a corrected version is picked up
    // by CheckFileChanges.
    if (m_Watcher)
        m_Watcher->WatchFile(misc::AnsiToWide(path), false);
}

void CLua::LoadLuaScripts(const char* folder)
{
    if (!folder || !m_State)
        return;
    std::vector<std::string> paths;
    core::CGamePack::GetInstance()->EnumFiles(
        folder,
        [](void* context, const char* path)
        { static_cast<std::vector<std::string>*>(context)->push_back(path); },
        &paths);
    // The search for a slash starts behind the folder's name: with scripts/ the path scripts/a.lua
    // is loaded and scripts/ui/b.lua is not. The folder needs its final slash, or that slash
    // itself would rule the file out.
    size_t prefix = std::strlen(folder);
    for (const std::string& path : paths)
    {
        // Only the folder's own files, and only scripts: "x.lua.bak" is none.
        if (path.size() < prefix || path.find('/', prefix) != std::string::npos || !EndsWith(path, ".lua"))
            continue;
        LoadScript(path.c_str());
    }
}

bool CLua::Run(const std::string& code)
{
    if (!m_State || IsClosing())
        return false;
    if (raderero::LoadTextBuffer(m_State, code.data(), code.size(), code.c_str()) != 0)
    {
        ReportLuaError();
        return false;
    }
    return RunChunk();
}

bool CLua::Run(const std::wstring& code)
{
    return Run(misc::WideToAnsi(code));
}

void CLua::CheckFileChanges()
{
    if (!m_Watcher || !m_Watcher->IsFilesChanged())
        return;
    for (const std::wstring& path : m_Watcher->GetChangedFiles())
        LoadScript(misc::WideToAnsi(path).c_str());
    m_Watcher->ResetChanges();
}

void CLua::StepCollection()
{
    // A step can run finalizers written in Lua, so it goes through a protected call; a failed step
    // is not counted.
    if (m_State && RunProtected(&CollectionStep, nullptr))
        ++m_CollectionSteps;
}

void CLua::StepGarbageCollection()
{
    StepGarbageCollection(core::g_FrameTime);
}

void CLua::StepGarbageCollection(int frameTime)
{
    if (!g_Pacer.Due(frameTime))
        return;
    // Instances without a name or with a name already taken are not in the registry and get no
    // step here.
    for (const auto& entry : Registry())
        entry.second->StepCollection();
}

void CLua::RestartGarbageCollectionPacer()
{
    g_Pacer = CGarbageCollectionPacer();
}

void CLua::SetScriptApi(const ScriptApi& api)
{
    g_ScriptApi = api;
}
void CLua::SetApplicationBindHook(BindFunction hook)
{
    g_ApplicationHook = hook;
}

void CLua::BindBW(CLua& lua)
{
    // Read anew at each call, in a fixed order with the application's hook last, so it can build
    // on the earlier bindings; unset entries are skipped.
    const BindFunction order[] = {g_ScriptApi.core,   g_ScriptApi.graphics, g_ScriptApi.misc,
                                  &BindLua,           g_ScriptApi.gui,      g_ScriptApi.sound,
                                  g_ScriptApi.replay, g_ScriptApi.diag,     g_ApplicationHook};
    for (BindFunction bind : order)
        if (bind)
            bind(lua);
}
} // namespace lua
} // namespace bw
