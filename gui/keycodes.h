// Engine key codes and modifier bits of the GUI's key handlers.
#pragma once

namespace bw
{
namespace gui
{
enum KeyCodes
{
    BW_NONE = 0,
    BW_LEFT = 10000,
    BW_RIGHT,
    BW_UP,
    BW_DOWN,
    BW_HOME,
    BW_END,
    BW_PGUP,
    BW_PGDOWN,
    BW_INSERT,
    BW_DELETE,
    BW_SPACE,
    BW_BACK,
    BW_RETURN,
    BW_TAB,
    BW_ESC,
    BW_F1,
    BW_F2,
    BW_F3,
    BW_F4,
    BW_F5,
    BW_F6,
    BW_F7,
    BW_F8,
    BW_F9,
    BW_F10,
    BW_F11,
    BW_F12,
    BW_OEM_2
};

enum Modifiers
{
    ShiftPressed = 1,
    ControlPressed = 2,
    AltPressed = 4
};

// The engine code of a virtual-key code: digits and letters unchanged, the
// keys of the table mapped, every other key BW_NONE.
int EngineKeyCode(int vk);
} // namespace gui
} // namespace bw
