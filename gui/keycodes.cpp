/*
 * Translates Windows virtual-key codes into the engine's codes: digits and letters pass through,
 * F1 to F12 map by offset, and the rest are searched for in a table.
 */
#include "gui/keycodes.h"

#include "platform/win32/winmessages.h"

namespace bw
{
namespace gui
{
namespace
{
struct KeyMapping
{
    int vk;
    int code;
};

const KeyMapping g_KeyMap[] = {
    {VK_LEFT, BW_LEFT},     {VK_RIGHT, BW_RIGHT},   {VK_UP, BW_UP},       {VK_DOWN, BW_DOWN},
    {VK_HOME, BW_HOME},     {VK_END, BW_END},       {VK_PRIOR, BW_PGUP},  {VK_NEXT, BW_PGDOWN},
    {VK_INSERT, BW_INSERT}, {VK_DELETE, BW_DELETE}, {VK_SPACE, BW_SPACE}, {VK_BACK, BW_BACK},
    {VK_RETURN, BW_RETURN}, {VK_TAB, BW_TAB},       {VK_ESCAPE, BW_ESC},  {VK_OEM_2, BW_OEM_2},
};
} // namespace

int EngineKeyCode(int vk)
{
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return vk;
    // Needs both runs to be consecutive: VK_F5 is VK_F1 + 4 and so gives BW_F1 + 4, which is
    // BW_F5.
    if (vk >= VK_F1 && vk <= VK_F12)
        return BW_F1 + (vk - VK_F1);
    for (const KeyMapping& m : g_KeyMap)
        if (m.vk == vk)
            return m.code;
    return BW_NONE;
}
} // namespace gui
} // namespace bw
