/*
 * Keeps one destroy listener registered on whichever Lua state is linked.
 */
#include "script/statelink.h"

#include "script/lua.h"

namespace bw
{
namespace lua
{
void CStateLink::Reset(CLua* lua)
{
    if (lua == m_Lua)
        return;
    if (m_Lua)
        m_Lua->RemoveDestroyListener(&Forget, this);
    m_Lua = lua;
    if (m_Lua)
        m_Lua->AddDestroyListener(&Forget, this);
}

void CStateLink::Forget(raderero::CHost*, void* context)
{
    // With the pointer null, a later Reset skips unregistering from the dead state.
    static_cast<CStateLink*>(context)->m_Lua = nullptr;
}
} // namespace lua
} // namespace bw
