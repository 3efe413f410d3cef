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
    static CLuaThreadManager* manager = new CLuaThreadManager();
    return manager;
}

CLuaThreadManager::~CLuaThreadManager()
{
    Clear();
}

void CLuaThreadManager::OnHostDestroyed(raderero::CHost*, void* context)
{
    CLuaThreadManager* manager = static_cast<CLuaThreadManager*>(context);
    manager->m_Lua = nullptr;
}

void CLuaThreadManager::SetLua(bw::lua::CLua& lua)
{
    if (m_Lua == &lua)
        return;
    Clear();
    m_Lua = &lua;
    m_ReportedMissing = false;
    m_Lua->AddDestroyListener(&OnHostDestroyed, this);
}

void CLuaThreadManager::Clear()
{
    if (m_Lua)
        m_Lua->RemoveDestroyListener(&OnHostDestroyed, this);
    m_Lua = nullptr;
}

bw::core::CGroupTimer* CLuaThreadManager::GetTimer() const
{
    return m_Timer && bw::core::CTimeManager::GetInstance()->HasGroupTimer(m_Timer) ? m_Timer : nullptr;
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
    if (!m_Lua)
        return;
    if (!m_Lua->IsLuaNameDefined(kManageThreads))
    {
        if (!m_ReportedMissing)
            m_Lua->ReportError("CallLuaFunction: error - can't find function %s.", kManageThreads);
        m_ReportedMissing = true;
        return;
    }
    m_ReportedMissing = false;
    m_Lua->CallLuaFunction<void>(kManageThreads);
}
} // namespace qe
