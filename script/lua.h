// The engine's Lua state: a binding host with the standard libraries and
// LuaFileSystem, found by name, loading scripts through the pack, reporting
// script errors in a "Lua Error" box and on log channel "lua" without
// stopping the game, and running watched scripts again when they change.
#pragma once

#include "core/liveobject.h"
#include "script/host.h"

#include <memory>
#include <string>

namespace bw
{
namespace misc
{
class CFileWatcher;
}

namespace lua
{
// When registered states get a garbage-collection step: more than 1000 ms of
// frame time after the last one.
class CGarbageCollectionPacer
{
public:
    static constexpr int StepInterval = 1000; // ms of frame time
    static constexpr int StepSize = 5;        // lua_gc's step argument

    // True (and the step time taken) when a step is due at frameTime.
    bool Due(int frameTime);

private:
    int m_LastStep = 0;
};

// A live object: a state the scripts made themselves may go while others hold it.
class CLua : public raderero::CHost, public misc::CLiveObject
{
public:
    // A state that watches its scripts watches threaded, looking every 1000 ms.
    CLua(const std::string& name, bool watch);
    ~CLua() override;

    // The registered state of that name, or null.
    static CLua* GetLua(const std::string& name);

    // Loads and runs one script file (pack first, then loose files). A file
    // that is missing is silent, and watched all the same so that creating
    // it later runs it.
    void LoadScript(const char* path);
    // Every ".lua" file directly in folder (given with its trailing '/').
    void LoadLuaScripts(const char* folder);
    // True when the code compiled and ran.
    bool Run(const std::string& code);
    bool Run(const std::wstring& code);
    // Runs every watched script that changed on disk again.
    void CheckFileChanges();
    const std::string& GetId() const { return m_Name; }

    // Once per frame from the application's tick: steps every registered
    // state at most once per second of frame time, in name order.
    static void StepGarbageCollection();
    static void StepGarbageCollection(int frameTime);
    // The pacer starts again as at frame time 0 (tests start each from it).
    static void RestartGarbageCollectionPacer();
    // Garbage-collection steps this state has had.
    unsigned GetCollectionSteps() const { return m_CollectionSteps; }

    // Registers the engine's whole script API: the script API tables in their
    // order (installed with SetScriptApi), bw.lua, then the application's hook.
    static void BindBW(CLua& lua);

    typedef void (*BindFunction)(CLua& lua);
    // The registration functions of the script API (bindings/ installs them:
    // script/ cannot see that layer). Null members are skipped.
    struct ScriptApi
    {
        BindFunction core = nullptr;
        BindFunction graphics = nullptr;
        BindFunction misc = nullptr;
        BindFunction gui = nullptr;
        BindFunction sound = nullptr;
        BindFunction replay = nullptr;
        BindFunction diag = nullptr;
    };
    static void SetScriptApi(const ScriptApi& api);
    // The application's OnBindLua, last step of BindBW (app/ installs it).
    static void SetApplicationBindHook(BindFunction hook);

    // Shows the text in a "Lua Error" box (not while a quit request waits),
    // logs it on "lua" at level 3 and returns: scripts carry on.
    void ReportError(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    // Reports the error value on top of the stack (any type) and pops it.
    virtual void ReportLuaError();
    // The reports made so far.
    uint64_t GetReportCount() const { return m_Reports; }

private:
    void StepCollection();
    bool RunChunk();

    lua_State* m_State;
    uint64_t m_Reports = 0;
    std::string m_Name;
    std::unique_ptr<misc::CFileWatcher> m_Watcher;
    unsigned m_CollectionSteps;
};

// The script table bw.lua.
void BindLua(CLua& lua);
} // namespace lua
} // namespace bw
