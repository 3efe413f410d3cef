// The quest's script threads are Lua coroutines of one Lua state; the
// manager remembers that state and the group timer of their time, and steps
// them once per tick by calling the state's "ManageThreads".
#pragma once

#include "core/liveobject.h"
#include "script/statelink.h"

#include <string>

namespace bw
{
namespace core
{
class CGroupTimer;
}
} // namespace bw

namespace qe
{
class CLuaThreadManager
{
public:
    static CLuaThreadManager* Instance();

    CLuaThreadManager() = default;
    CLuaThreadManager(const CLuaThreadManager&) = delete;
    CLuaThreadManager& operator=(const CLuaThreadManager&) = delete;

    // The state is forgotten when it closes.
    void SetLua(bw::lua::CLua& lua);
    void Clear();
    bw::lua::CLua* GetLua() const { return m_Lua.Get(); }
    // Null for none; a group removed later counts as none (a checked
    // handle: also when a new group took the removed one's place).
    void SetTimer(bw::misc::CLiveRef<bw::core::CGroupTimer> timer) { m_Timer = timer; }
    bw::core::CGroupTimer* GetTimer() const;
    // The timer's time in ms; 0 without one.
    float GetElapsedTime() const;
    // A "Lua Error" box with the text, also logged.
    void Error(const std::string& text);
    // Calls the state's "ManageThreads"; a missing one is reported once
    // until it exists again.
    void ManageThreads();

private:
    bw::lua::CStateLink m_Lua;
    bw::misc::CLiveRef<bw::core::CGroupTimer> m_Timer;
    bool m_ReportedMissing = false;
};
} // namespace qe
