/*
 * Takes control back from Lua scripts when the game is closing and logs those that run too long.
 * EnterScript and LeaveScript keep the nesting depth in the process-wide g_Watch; the count hook
 * reads it, polls for a quit and raises InterruptMessage as a Lua error, which IsInterruption
 * later recognises. Once set, the interrupting flag stays until the next outermost EnterScript, so
 * the hook and OsExecute agree on the state. WrapDebugSetHook and ReplaceOsExecute patch library
 * tables, so the libraries must be open before they are called.
 */
#include "script/interrupt.h"

#include "core/log.h"
#include "core/timemanager.h"
#include "platform/system/process.h"
#include "platform/system/quitrequest.h"
#include "script/host.h"

#include <chrono>
#include <cstring>

namespace raderero
{
const char* const InterruptMessage = "the game is closing: the script was stopped";

namespace
{
const int MaxStackLevels = 20;
// How often the window system is asked for a close, while a script runs.
const std::chrono::milliseconds PollInterval(100);

// The outermost script call of the process (main thread only).
struct Watch
{
    int depth = 0;
    double entered = 0;
    bool stuckLogged = false;
    bool interrupting = false;
    bool interruptLogged = false;
    std::chrono::steady_clock::time_point lastPoll;
};
Watch g_Watch;

double Now()
{
    return bw::core::CTimeManager::GetInstance()->GetSourceElapsed();
}

void Log(int level, const std::string& text)
{
    bw::diag::CLog* log = bw::diag::CLog::GetInstance();
    log->Write("lua", level, "%s", text.c_str());
    log->Flush();
}

// The stack of a coroutine, then that of the thread that resumed it.
std::string FullStack(lua_State* L)
{
    std::string text = StackText(L);
    // Equal when L is the host's own state; the stack is then written only once.
    lua_State* main = CHost::FromState(L)->GetState();
    if (main && main != L)
        text += "\n(the coroutine's resumer)" + StackText(main);
    return text;
}

bool QuitWaiting()
{
    if (bw::platform::IsQuitPending())
        return true;
    const auto now = std::chrono::steady_clock::now();
    // The pending flag is read at each look, but the window system is polled at most once in 100
    // ms, however fast the looks come.
    if (now - g_Watch.lastPoll < PollInterval)
        return false;
    g_Watch.lastPoll = now;
    return bw::platform::PollQuit();
}

void Hook(lua_State* L, lua_Debug*);

[[noreturn]] void Interrupt(lua_State* L)
{
    if (!g_Watch.interruptLogged)
    {
        // Interrupt runs again for each instruction while a script catches the error; the flag
        // keeps that to one log entry until the next outermost call.
        g_Watch.interruptLogged = true;
        Log(bw::diag::LogInfo, "the game is closing: the running script is stopped at" + FullStack(L));
    }
    // Every instruction from now on, so that a pcall in a loop lets it go.
    lua_sethook(L, &Hook, LUA_MASKCOUNT, 1);
    lua_pushstring(L, InterruptMessage);
    lua_error(L);
    __builtin_unreachable();
}

// The watchdog ends the process: what the main thread runs now, read from
// the quit thread while it runs on.
void WriteStackAtQuitEnd(bw::platform::QuitEnd how)
{
    if (how != bw::platform::QuitEnd::Watchdog)
        return;
    const CHost* host = CHost::GetTopHost();
    lua_State* L = host ? host->GetState() : nullptr;
    bw::diag::CLog::GetInstance()->WriteFinal("lua", bw::diag::LogError,
                                              L ? "the game is ended while a script runs at" + StackText(L)
                                                : std::string("no script runs"));
}

void Hook(lua_State* L, lua_Debug*)
{
    Watch& w = g_Watch;
    if (!w.interrupting && QuitWaiting())
        w.interrupting = true;
    if (w.interrupting)
        Interrupt(L);
    if (w.depth > 0 && !w.stuckLogged && Now() - w.entered >= StuckScriptTime)
    {
        w.stuckLogged = true;
        const long seconds = static_cast<long>((Now() - w.entered) / 1000);
        Log(bw::diag::LogWarning, "a script has run for " + std::to_string(seconds) +
                                      " s without returning to the engine:" + FullStack(L));
    }
    // An interruption leaves the count at 1. Once EnterScript has cleared the flag, the first look
    // that finds no quit restores the period of 1000.
    if (lua_gethookcount(L) != InterruptPeriod)
        lua_sethook(L, &Hook, LUA_MASKCOUNT, InterruptPeriod);
}

// debug.sethook([thread,] ...): upvalue 1 is the library's own.
int DebugSetHook(lua_State* L)
{
    lua_State* target = lua_isthread(L, 1) ? lua_tothread(L, 1) : L;
    lua_pushvalue(L, lua_upvalueindex(1));
    // The library's function goes beneath its arguments: with three of them the top is then 4, and
    // 4 - 1 are passed.
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 0);
    if (!lua_gethook(target))
        InstallInterruptHook(target);
    return 0;
}

// "name" of a level as Lua's own traceback gives it.
std::string Describe(const lua_Debug& ar)
{
    if (*ar.namewhat)
        return std::string("function '") + (ar.name ? ar.name : "?") + "'";
    if (*ar.what == 'm')
        return "main chunk";
    if (*ar.what == 'C')
        return "?";
    return std::string("function <") + ar.short_src + ":" + std::to_string(ar.linedefined) + ">";
}

// os.execute([command]): the command's wait status, as Lua 5.1 gives it.
int OsExecute(lua_State* L)
{
    const char* command = luaL_optstring(L, 1, nullptr);
    if (!command)
    {
        lua_pushinteger(L, bw::platform::IsShellAvailable() ? 1 : 0);
        return 1;
    }
    bool stopped = false;
    const int status = bw::platform::RunShellCommand(
        command, [] { return g_Watch.interrupting || QuitWaiting(); }, &stopped);
    if (stopped)
    {
        // The stop may have come from QuitWaiting, which leaves the flag alone; without it
        // IsInterruption would not recognise the error raised next.
        g_Watch.interrupting = true;
        Interrupt(L);
    }
    lua_pushinteger(L, status);
    return 1;
}
} // namespace

void InstallInterruptHook(lua_State* L)
{
    bw::platform::AddQuitEndHook(&WriteStackAtQuitEnd);
    lua_sethook(L, &Hook, LUA_MASKCOUNT, InterruptPeriod);
}

void ReplaceOsExecute(lua_State* L)
{
    lua_getglobal(L, "os");
    if (lua_istable(L, -1))
    {
        lua_pushcfunction(L, &OsExecute);
        lua_setfield(L, -2, "execute");
    }
    lua_pop(L, 1);
}

void WrapDebugSetHook(lua_State* L)
{
    lua_getglobal(L, "debug");
    if (lua_istable(L, -1))
    {
        lua_getfield(L, -1, "sethook");
        if (lua_isfunction(L, -1))
        {
            // Takes the old function off the stack as upvalue 1, so the debug table is at -2 again
            // for the setfield.
            lua_pushcclosure(L, &DebugSetHook, 1);
            lua_setfield(L, -2, "sethook");
        }
        else
            lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

void EnterScript()
{
    Watch& w = g_Watch;
    // Nested calls keep the outermost call's clock and flags, so an interruption goes on unwinding
    // through them.
    if (w.depth++ > 0)
        return;
    w.entered = Now();
    w.stuckLogged = false;
    w.interrupting = false;
    w.interruptLogged = false;
}

void LeaveScript()
{
    if (g_Watch.depth > 0)
        --g_Watch.depth;
}

bool IsInterruption(lua_State* L, int index)
{
    // The type is tested first because lua_tostring would turn a number into a string in place;
    // the text is compared since Lua keeps its own copy.
    return g_Watch.interrupting && lua_type(L, index) == LUA_TSTRING &&
           std::strcmp(lua_tostring(L, index), InterruptMessage) == 0;
}

std::string StackText(lua_State* L)
{
    std::string text;
    lua_Debug ar;
    for (int level = 0; lua_getstack(L, level, &ar); ++level)
    {
        // Reached only if a 21st level exists, so a stack of exactly 20 ends without the dots.
        if (level == MaxStackLevels)
        {
            text += "\n\t...";
            break;
        }
        lua_getinfo(L, "Sln", &ar);
        text += "\n\t" + std::string(ar.short_src);
        if (ar.currentline > 0)
            text += ":" + std::to_string(ar.currentline);
        text += ": in " + Describe(ar);
    }
    return text;
}
} // namespace raderero
