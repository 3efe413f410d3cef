/*
 * Holds a Lua state and a timer through links that can turn null, so each use looks them up afresh
 * and copes with their absence. SetLua has to come before ManageThreads, which does nothing
 * without a state; the timer is read only for the elapsed time.
 */
#include "quest/threadmanager.h"

#include "core/messagebox.h"
#include "core/timemanager.h"
#include "script/callluafunction.h"
#include "script/lua.h"

namespace qe
{
namespace
{
const char* const kManageThreads = "ManageThreads";
}

CLuaThreadManager* CLuaThreadManager::Instance()
{
    // Never deleted, so it can still be used while other statics are destroyed at exit.
    static CLuaThreadManager* manager = new CLuaThreadManager();
    return manager;
}

void CLuaThreadManager::SetLua(bw::lua::CLua& lua)
{
    // Setting the same state again keeps m_ReportedMissing, so the missing-function error is not
    // repeated.
    if (m_Lua.Get() == &lua)
        return;
    m_Lua.Reset(&lua);
    m_ReportedMissing = false;
}

void CLuaThreadManager::Clear()
{
    m_Lua.Reset(nullptr);
}

bw::core::CGroupTimer* CLuaThreadManager::GetTimer() const
{
    return m_Timer.Get();
}

float CLuaThreadManager::GetElapsedTime() const
{
    const bw::core::CGroupTimer* timer = GetTimer();
    return timer ? static_cast<float>(timer->GetTime()) : 0.0f;
}

void CLuaThreadManager::Error(const std::string& text)
{
    bw::diag::message::ShowA("Lua Error", text.c_str());
}

void CLuaThreadManager::ManageThreads()
{
    bw::lua::CLua* lua = m_Lua.Get();
    if (!lua)
        return;
    if (!lua->IsLuaNameDefined(kManageThreads))
    {
        if (!m_ReportedMissing)
            lua->ReportError("CallLuaFunction: error - can't find function %s.", kManageThreads);
        m_ReportedMissing = true;
        return;
    }
    m_ReportedMissing = false;
    lua->CallLuaFunction<void>(kManageThreads);
}
} // namespace qe
