// Scripts that do not give control back. Every state carries a count hook
// (its coroutines inherit it) that looks, every InterruptPeriod instructions,
// for a waiting quit request (platform/system/quitrequest.h) and for how long
// the engine's outermost call into a script has run. A quit request raises
// an error that unwinds the running script, on every instruction until it
// has returned to the engine; a script that has run for StuckScriptTime ms
// without returning gets its Lua stack written to the log, once, and the log
// is flushed. Nothing else limits a script.
//
// Where the hook cannot unwind a script (a finalizer or another hook runs
// with hooks off, a replaced hook, a long C call), the quit handling's
// watchdog ends the process (platform/system/quitrequest.h); the stack of
// the script that runs then is written to the log first, as far as it can be
// read from outside. os.execute runs its command as a child process that a
// quit request ends, and then stops the script.
#pragma once

#include <lua.hpp>

#include <string>

namespace raderero
{
const int InterruptPeriod = 1000;    // instructions between looks
const double StuckScriptTime = 5000; // ms of the engine's clock
// The error value of an interruption.
extern const char* const InterruptMessage;

void InstallInterruptHook(lua_State* L);
// debug.sethook without a hook puts the interrupt hook back.
void WrapDebugSetHook(lua_State* L);
// os.execute, as the C library's system does it, but heard by a quit request.
void ReplaceOsExecute(lua_State* L);

// The engine calls into a script, and gets control back; the outermost call
// is timed.
void EnterScript();
void LeaveScript();

// Whether the error value at index is the interruption of a quit request
// (already logged).
bool IsInterruption(lua_State* L, int index);

// The Lua stack of L, a line a level (each line starts with a line break).
std::string StackText(lua_State* L);
} // namespace raderero
