// The keyboard and mouse-button state as of the message being handled, by
// virtual-key code (GetAsyncKeyState-like).
#pragma once

#include "platform/win32/winmessages.h"

namespace bw
{
namespace platform
{
class CKeyState
{
public:
    // The state the main window's messages update.
    static CKeyState& Global();

    CKeyState() { Clear(); }
    void Set(int vk, bool down);
    bool IsDown(int vk) const { return vk >= 0 && vk < 256 && m_Down[vk]; }
    void Clear();

private:
    bool m_Down[256];
};
} // namespace platform
} // namespace bw

// High bit set while the key is down.
SHORT GetAsyncKeyState(int vk);
