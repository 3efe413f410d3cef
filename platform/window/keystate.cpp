/*
 * Keeps one process-wide table of which virtual keys are down; Set and Clear write it, and
 * GetAsyncKeyState reads it.
 */
#include "platform/window/keystate.h"

#include <cstring>

namespace bw
{
namespace platform
{
CKeyState& CKeyState::Global()
{
    static CKeyState state;
    return state;
}

void CKeyState::Set(int vk, bool down)
{
    // Codes outside 0 to 255 are dropped, since the table has 256 entries.
    if (vk >= 0 && vk < 256)
        m_Down[vk] = down;
}

void CKeyState::Clear()
{
    std::memset(m_Down, 0, sizeof(m_Down));
}
} // namespace platform
} // namespace bw

SHORT GetAsyncKeyState(int vk)
{
    return bw::platform::CKeyState::Global().IsDown(vk) ? static_cast<SHORT>(0x8000) : 0;
}
