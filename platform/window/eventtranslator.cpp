/*
 * Translate passes each window-bound event of the chosen window to the handler for its kind, and
 * the handlers append records through Push in the order they are to be processed. Key turns SDL
 * keys into virtual-key and scan codes through fixed tables and updates the shared key state, from
 * which mouse messages take their button bits. It also stores the modifiers, key data and
 * system-key flag that Text reads, so a key-down has to be translated before the text it produced.
 * Click and wheel handling likewise carry state from one event to the next.
 */
#include "platform/window/eventtranslator.h"

#include "platform/win32/utf8.h"
#include "platform/window/framemapping.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace bw
{
namespace platform
{
namespace
{
// Virtual-key code, set-1 scan code and extended flag of an SDL key; vk 0
// when the key has no virtual-key code.
struct KeyCode
{
    int vk;
    int scanCode;
    // Tells apart keys that share a scan code: 0x1C is Return, and with this flag keypad Enter.
    bool extended;
};

// One row of g_Keys. For Shift, Ctrl and Alt, vk is the code common to both sides; SidedVk
// supplies the left or right one.
struct ScancodeKey
{
    SDL_Scancode scancode;
    int vk;
    int scanCode;
    bool extended;
};

// Keys other than letters and digits: US positions, set-1 scan codes.
const ScancodeKey g_Keys[] = {
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01, false},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E, false},
    {SDL_SCANCODE_TAB, VK_TAB, 0x0F, false},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B, false},
    {SDL_SCANCODE_RETURN, VK_RETURN, 0x1C, false},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D, false},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28, false},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29, false},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, 0x2A, false},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B, false},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, VK_OEM_2, 0x35, false},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36, false},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_LALT, VK_MENU, 0x38, false},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0x39, false},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A, false},
    {SDL_SCANCODE_F1, VK_F1, 0x3B, false},
    {SDL_SCANCODE_F2, VK_F2, 0x3C, false},
    {SDL_SCANCODE_F3, VK_F3, 0x3D, false},
    {SDL_SCANCODE_F4, VK_F4, 0x3E, false},
    {SDL_SCANCODE_F5, VK_F5, 0x3F, false},
    {SDL_SCANCODE_F6, VK_F6, 0x40, false},
    {SDL_SCANCODE_F7, VK_F7, 0x41, false},
    {SDL_SCANCODE_F8, VK_F8, 0x42, false},
    {SDL_SCANCODE_F9, VK_F9, 0x43, false},
    {SDL_SCANCODE_F10, VK_F10, 0x44, false},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45, true},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46, false},
    {SDL_SCANCODE_KP_7, VK_NUMPAD7, 0x47, false},
    {SDL_SCANCODE_KP_8, VK_NUMPAD8, 0x48, false},
    {SDL_SCANCODE_KP_9, VK_NUMPAD9, 0x49, false},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A, false},
    {SDL_SCANCODE_KP_4, VK_NUMPAD4, 0x4B, false},
    {SDL_SCANCODE_KP_5, VK_NUMPAD5, 0x4C, false},
    {SDL_SCANCODE_KP_6, VK_NUMPAD6, 0x4D, false},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E, false},
    {SDL_SCANCODE_KP_1, VK_NUMPAD1, 0x4F, false},
    {SDL_SCANCODE_KP_2, VK_NUMPAD2, 0x50, false},
    {SDL_SCANCODE_KP_3, VK_NUMPAD3, 0x51, false},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, 0x53, false},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0x56, false},
    {SDL_SCANCODE_F11, VK_F11, 0x57, false},
    {SDL_SCANCODE_F12, VK_F12, 0x58, false},
    {SDL_SCANCODE_F13, VK_F13, 0x64, false},
    {SDL_SCANCODE_F14, VK_F14, 0x65, false},
    {SDL_SCANCODE_F15, VK_F15, 0x66, false},
    {SDL_SCANCODE_F16, VK_F16, 0x67, false},
    {SDL_SCANCODE_F17, VK_F17, 0x68, false},
    {SDL_SCANCODE_F18, VK_F18, 0x69, false},
    {SDL_SCANCODE_F19, VK_F19, 0x6A, false},
    {SDL_SCANCODE_F20, VK_F20, 0x6B, false},
    {SDL_SCANCODE_F21, VK_F21, 0x6C, false},
    {SDL_SCANCODE_F22, VK_F22, 0x6D, false},
    {SDL_SCANCODE_F23, VK_F23, 0x6E, false},
    {SDL_SCANCODE_F24, VK_F24, 0x76, false},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true},
    {SDL_SCANCODE_RCTRL, VK_CONTROL, 0x1D, true},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, true},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0x37, true},
    {SDL_SCANCODE_RALT, VK_MENU, 0x38, true},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45, false},
    {SDL_SCANCODE_HOME, VK_HOME, 0x47, true},
    {SDL_SCANCODE_UP, VK_UP, 0x48, true},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x49, true},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, true},
    {SDL_SCANCODE_END, VK_END, 0x4F, true},
    {SDL_SCANCODE_DOWN, VK_DOWN, 0x50, true},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x51, true},
    {SDL_SCANCODE_INSERT, VK_INSERT, 0x52, true},
    {SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true},
    {SDL_SCANCODE_LGUI, VK_LWIN, 0x5B, true},
    {SDL_SCANCODE_RGUI, VK_RWIN, 0x5C, true},
    {SDL_SCANCODE_APPLICATION, VK_APPS, 0x5D, true},
};

// Set-1 scan codes of the letter keys A..Z and the digit row 1..9, 0.
const int g_LetterScanCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                   0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                   0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The left/right twins whose own codes GetAsyncKeyState also answers.
int SidedVk(SDL_Scancode scancode)
{
    switch (scancode)
    {
    case SDL_SCANCODE_LSHIFT:
        return VK_LSHIFT;
    case SDL_SCANCODE_RSHIFT:
        return VK_RSHIFT;
    case SDL_SCANCODE_LCTRL:
        return VK_LCONTROL;
    case SDL_SCANCODE_RCTRL:
        return VK_RCONTROL;
    case SDL_SCANCODE_LALT:
        return VK_LMENU;
    case SDL_SCANCODE_RALT:
        return VK_RMENU;
    default:
        return 0;
    }
}

// Looks a key up by physical position alone. The range tests rely on SDL numbering A to Z and 1 to
// 9 without gaps.
KeyCode PositionalKey(SDL_Scancode scancode)
{
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    {
        // SDL_SCANCODE_C gives i = 2, hence virtual key 'C' and scan code 0x2E.
        int i = scancode - SDL_SCANCODE_A;
        return KeyCode{'A' + i, g_LetterScanCodes[i], false};
    }
    // The scan codes of this row rise with the digits: key 5 gives 0x02 + 4 = 0x06.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return KeyCode{'1' + (scancode - SDL_SCANCODE_1), 0x02 + (scancode - SDL_SCANCODE_1), false};
    // SDL numbers 0 after 9, so it lies outside the range above and needs its own case.
    if (scancode == SDL_SCANCODE_0)
        return KeyCode{'0', 0x0B, false};
    for (const ScancodeKey& key : g_Keys)
        if (key.scancode == scancode)
            return KeyCode{key.vk, key.scanCode, key.extended};
    // A vk of 0 makes Key drop the event.
    return KeyCode{0, 0, false};
}

KeyCode TranslateKey(const SDL_Keysym& key)
{
    // The scan code stays with the position even when the layout changes the letter: on a French
    // keyboard the key at SDL_SCANCODE_Q has sym 'a', which gives vk 'A' with scan code 0x10.
    KeyCode code = PositionalKey(key.scancode);
    // Letters and digits follow the layout, as Windows' virtual keys do.
    if (key.sym >= 'a' && key.sym <= 'z')
        code.vk = static_cast<int>(key.sym - 'a' + 'A');
    return code;
}

// Windows' key data: repeat count 1, scan code, extended bit, context (Alt),
// previous state and transition.
LPARAM KeyData(const KeyCode& key, bool altContext, bool previousDown, bool release)
{
    // Releasing the right arrow (scan code 0x4D, extended) without Alt sets bits 24, 30 and 31 as
    // well and gives 0xC14D0001.
    uint32_t data = 1u | (static_cast<uint32_t>(key.scanCode & 0xFF) << 16);
    if (key.extended)
        data |= 1u << 24;
    if (altContext)
        data |= 1u << 29;
    if (previousDown)
        data |= 1u << 30;
    if (release)
        data |= 1u << 31;
    // Since data is unsigned, the release bit is not sign-extended into the upper half of a 64-bit
    // LPARAM.
    return static_cast<LPARAM>(data);
}

// The control character that TranslateMessage makes of a key-down, or 0.
int ControlCharacter(int vk, bool ctrl, bool alt)
{
    // Characters typed with Ctrl+Alt (AltGr) come from Text instead.
    if (alt)
        return 0;
    // Text skips code points below 0x20 and 0x7F, so these characters reach the output only by way
    // of Key.
    switch (vk)
    {
    case VK_BACK:
        return ctrl ? 0x7F : 0x08;
    case VK_TAB:
        return ctrl ? 0 : 0x09;
    case VK_RETURN:
        return ctrl ? 0x0A : 0x0D;
    case VK_ESCAPE:
        return 0x1B;
    case VK_OEM_4:
        return ctrl ? 0x1B : 0;
    case VK_OEM_5:
        return ctrl ? 0x1C : 0;
    case VK_OEM_6:
        return ctrl ? 0x1D : 0;
    default:
        break;
    }
    // Ctrl+C gives 67 - 65 + 1 = 3.
    if (ctrl && vk >= 'A' && vk <= 'Z')
        return vk - 'A' + 1;
    return 0;
}

struct ButtonMessages
{
    UINT down, up, doubleClick;
    int vk;
    WPARAM mk;
};

// Null for buttons other than these three, which makes Button ignore them. The records are static,
// so the pointer stays valid after the call.
const ButtonMessages* ButtonInfo(int sdlButton)
{
    static const ButtonMessages left = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, VK_LBUTTON,
                                        MK_LBUTTON};
    static const ButtonMessages right = {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, VK_RBUTTON,
                                         MK_RBUTTON};
    static const ButtonMessages middle = {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, VK_MBUTTON,
                                          MK_MBUTTON};
    switch (sdlButton)
    {
    case SDL_BUTTON_LEFT:
        return &left;
    case SDL_BUTTON_RIGHT:
        return &right;
    case SDL_BUTTON_MIDDLE:
        return &middle;
    default:
        return nullptr;
    }
}
} // namespace

// The translator keeps a reference to keys, which must outlive it. A click button of -1 matches no
// SDL button, so the first click cannot count as a double. With a size of 0 by 0 no pointer
// position is inside, so WM_SETCURSOR waits until a size is known.
CEventTranslator::CEventTranslator(CKeyState& keys)
    : m_Keys(keys), m_Window(nullptr), m_WindowId(0), m_OriginX(0), m_OriginY(0), m_Width(0), m_Height(0),
      m_IgnoreFocusLoss(false), m_Minimized(false), m_Modifiers(0), m_LastKeyData(0), m_LastKeyWasSys(false),
      m_ClickButton(-1), m_ClickX(0), m_ClickY(0), m_ClickTime(0), m_WheelUnits(0)
{
}

// Both arguments must name the same window: the handle goes into the records, while the id filters
// events and finds the SDL window for ToClient.
void CEventTranslator::SetWindow(HWND window, uint32_t sdlWindowId)
{
    m_Window = window;
    m_WindowId = sdlWindowId;
}

// Wheel adds this origin to the pointer position; later move events replace it.
void CEventTranslator::SetClientOrigin(int x, int y)
{
    m_OriginX = x;
    m_OriginY = y;
}

// Kept in the window's own units, which Motion compares with unmapped positions. Later size events
// replace it.
void CEventTranslator::SetClientSize(int width, int height)
{
    m_Width = width;
    m_Height = height;
}

bool CEventTranslator::OwnWindow(uint32_t windowId) const
{
    return windowId == m_WindowId;
}

void CEventTranslator::Push(std::vector<MessageRecord>& out, UINT message, WPARAM wparam, LPARAM lparam) const
{
    out.push_back(MessageRecord{m_Window, message, wparam, lparam, 0});
}

void CEventTranslator::Translate(const SDL_Event& event, std::vector<MessageRecord>& out)
{
    switch (event.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (OwnWindow(event.key.windowID))
            Key(event.key, out);
        break;
    case SDL_TEXTINPUT:
        if (OwnWindow(event.text.windowID))
            Text(event.text, out);
        break;
    case SDL_MOUSEMOTION:
        if (OwnWindow(event.motion.windowID))
            Motion(event.motion, out);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (OwnWindow(event.button.windowID))
            Button(event.button, out);
        break;
    case SDL_MOUSEWHEEL:
        if (OwnWindow(event.wheel.windowID))
            Wheel(event.wheel, out);
        break;
    case SDL_WINDOWEVENT:
        if (OwnWindow(event.window.windowID))
            Window(event.window, out);
        break;
    // A quit event names no window, so this is the one case without an OwnWindow test.
    case SDL_QUIT:
        // A termination request from outside, as at the end of a session.
        Push(out, WM_ENDSESSION, TRUE, 0);
        break;
    default:
        break;
    }
}

void CEventTranslator::Key(const SDL_KeyboardEvent& key, std::vector<MessageRecord>& out)
{
    // Stored before the test for an unknown key, so that such a key still refreshes the modifiers
    // that Text and MouseKeys use.
    m_Modifiers = key.keysym.mod;
    KeyCode code = TranslateKey(key.keysym);
    if (code.vk == 0)
        return;
    bool down = key.state == SDL_PRESSED;
    bool ctrl = (m_Modifiers & KMOD_CTRL) != 0;
    bool alt = (m_Modifiers & KMOD_ALT) != 0;
    // Alt without Ctrl makes a system key; Ctrl+Alt (AltGr) does not. The
    // Alt key's own release no longer carries the Alt modifier.
    bool sys = (alt && !ctrl) || (code.vk == VK_F10 && !ctrl) || (code.vk == VK_MENU && !down && !ctrl);
    // A release implies that the key was down; a press does so only when it is an auto-repeat.
    bool previous = down ? key.repeat != 0 : true;
    // The context bit needs both conditions: F10 alone and the release of Alt are system keys
    // without it, and AltGr combinations are not system keys.
    LPARAM data = KeyData(code, sys && alt, previous, !down);

    // Left Shift, for example, updates both VK_SHIFT and VK_LSHIFT.
    m_Keys.Set(code.vk, down);
    m_Keys.Set(SidedVk(key.keysym.scancode), down);
    if (down)
    {
        Push(out, sys ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(code.vk), data);
        // Releases leave these two fields alone, so text arriving after another key's release
        // still gets the data of the last key-down.
        m_LastKeyData = data;
        m_LastKeyWasSys = sys;
        // This is nonzero only for keys that are not system keys, since Alt suppresses it and F10
        // has no character; hence WM_CHAR and not WM_SYSCHAR.
        int ch = ControlCharacter(code.vk, ctrl, alt);
        if (ch)
            Push(out, WM_CHAR, static_cast<WPARAM>(ch), data);
    }
    else
        Push(out, sys ? WM_SYSKEYUP : WM_KEYUP, static_cast<WPARAM>(code.vk), data);
}

void CEventTranslator::Text(const SDL_TextInputEvent& text, std::vector<MessageRecord>& out)
{
    // The text event carries no modifiers of its own, so those of the last key event stand in.
    bool ctrl = (m_Modifiers & KMOD_CTRL) != 0;
    bool alt = (m_Modifiers & KMOD_ALT) != 0;
    // Ctrl combinations already gave their control character.
    if (ctrl && !alt)
        return;
    UINT message = m_LastKeyWasSys ? WM_SYSCHAR : WM_CHAR;
    const size_t length = std::strlen(text.text);
    // DecodeUtf8 consumes at least one byte even of malformed text, so the loop always ends.
    for (size_t pos = 0; pos < length;)
    {
        const char32_t cp = DecodeUtf8(text.text, length, pos);
        // Key has already sent the control characters, and passing them here would deliver them
        // twice.
        if (cp < 0x20 || cp == 0x7F)
            continue;
        // A code point above U+FFFF becomes two messages with the same key data: U+1F600 is sent
        // as 0xD83D, then 0xDE00.
        char16_t units[2];
        for (int i = 0, count = ToUtf16(cp, units); i < count; ++i)
            Push(out, message, units[i], m_LastKeyData);
    }
}

WPARAM CEventTranslator::MouseKeys() const
{
    // Buttons come from the key state, but Shift and Ctrl from the last key event's modifiers.
    WPARAM keys = 0;
    if (m_Keys.IsDown(VK_LBUTTON))
        keys |= MK_LBUTTON;
    if (m_Keys.IsDown(VK_RBUTTON))
        keys |= MK_RBUTTON;
    if (m_Keys.IsDown(VK_MBUTTON))
        keys |= MK_MBUTTON;
    if (m_Modifiers & KMOD_SHIFT)
        keys |= MK_SHIFT;
    if (m_Modifiers & KMOD_CTRL)
        keys |= MK_CONTROL;
    return keys;
}

void CEventTranslator::Motion(const SDL_MouseMotionEvent& motion, std::vector<MessageRecord>& out)
{
    // Tested before ToClient, because m_Width and m_Height are in window units, not frame pixels.
    bool inside = motion.x >= 0 && motion.y >= 0 && motion.x < m_Width && motion.y < m_Height;
    // A held button counts as mouse capture, during which Windows sends no WM_SETCURSOR.
    bool captured = (MouseKeys() & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != 0;
    // The cursor message goes ahead of the move it belongs to. Its lParam holds the hit-test code
    // low and the mouse message high: 0x02000001.
    if (inside && !captured)
        Push(out, WM_SETCURSOR, reinterpret_cast<WPARAM>(m_Window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    int x = motion.x, y = motion.y;
    ToClient(&x, &y);
    // A drag outside the window can give negative coordinates: -5 is packed as 0xFFFB, and
    // GET_X_LPARAM restores the sign.
    Push(out, WM_MOUSEMOVE, MouseKeys(), MAKELPARAM(x, y));
}

void CEventTranslator::ToClient(int* x, int* y) const
{
    // The mapping is fetched anew for each point, so a changed window or frame size takes effect
    // at the next event.
    GetFrameMapping(SDL_GetWindowFromID(m_WindowId)).ToFrame(x, y);
}

bool CEventTranslator::IsDoubleClick(int button, int x, int y, uint32_t time)
{
    // The unsigned difference survives a wrap of the millisecond counter: 5 minus 0xFFFFFFFB is
    // 10. Three quick clicks on one spot give a down, a double click and a down.
    bool isDouble = button == m_ClickButton && time - m_ClickTime <= DoubleClickTimeMs &&
                    std::abs(x - m_ClickX) <= DoubleClickDistance &&
                    std::abs(y - m_ClickY) <= DoubleClickDistance;
    // A double click ends the pair: the next click starts a new one.
    m_ClickButton = isDouble ? -1 : button;
    m_ClickX = x;
    m_ClickY = y;
    m_ClickTime = time;
    return isDouble;
}

void CEventTranslator::Button(const SDL_MouseButtonEvent& button, std::vector<MessageRecord>& out)
{
    const ButtonMessages* info = ButtonInfo(button.button);
    if (!info)
        return;
    int x = button.x, y = button.y;
    ToClient(&x, &y);
    LPARAM point = MAKELPARAM(x, y);
    if (button.state == SDL_PRESSED)
    {
        bool isDouble = IsDoubleClick(button.button, x, y, button.timestamp);
        // Set before MouseKeys is called, so a button-down message includes its own button's bit;
        // below, the release clears it first, so the button-up message lacks it.
        m_Keys.Set(info->vk, true);
        Push(out, isDouble ? info->doubleClick : info->down, MouseKeys(), point);
    }
    else
    {
        m_Keys.Set(info->vk, false);
        Push(out, info->up, MouseKeys(), point);
    }
}

void CEventTranslator::Wheel(const SDL_MouseWheelEvent& wheel, std::vector<MessageRecord>& out)
{
    float steps = wheel.preciseY != 0.0f ? wheel.preciseY : static_cast<float>(wheel.y);
    // A flipped wheel reports inverted values; negating them restores the usual sign.
    if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
        steps = -steps;
    // Rounding NaN or infinity to an integer has no defined result, so such a turn is dropped
    // before it can reach the running total.
    if (!std::isfinite(steps))
        return;
    // The message carries a 16-bit delta.
    const float MaxSteps = 273.0f;
    // 273 steps make 32760, within a signed 16-bit value. A remainder of up to 119 units cannot
    // add another whole step.
    steps = std::max(-MaxSteps, std::min(steps, MaxSteps));
    const int units = static_cast<int>(std::lround(steps * WHEEL_DELTA));
    // A turn the other way drops what was left of the last one.
    if ((units < 0 && m_WheelUnits > 0) || (units > 0 && m_WheelUnits < 0))
        m_WheelUnits = 0;
    m_WheelUnits += units;
    // Division truncates toward zero, so both directions act alike: 150 sends 120 and keeps 30,
    // -150 sends -120 and keeps -30. Four quarter steps of 30 send one 120.
    const int delta = m_WheelUnits / WHEEL_DELTA * WHEEL_DELTA;
    if (delta == 0)
        return;
    m_WheelUnits -= delta;
    WPARAM wparam = MAKEWPARAM(static_cast<int>(MouseKeys()), delta);
    // The pointer position is offset to the screen but, unlike that of other mouse messages, not
    // scaled to frame pixels.
    Push(out, WM_MOUSEWHEEL, wparam, MAKELPARAM(m_OriginX + wheel.mouseX, m_OriginY + wheel.mouseY));
}

void CEventTranslator::Window(const SDL_WindowEvent& window, std::vector<MessageRecord>& out)
{
    switch (window.event)
    {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Push(out, WM_ACTIVATEAPP, TRUE, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (!m_IgnoreFocusLoss)
            Push(out, WM_ACTIVATEAPP, FALSE, 0);
        break;
    // Until a maximize or restore event clears the flag, size changes are recorded without sending
    // WM_SIZE.
    case SDL_WINDOWEVENT_MINIMIZED:
        m_Minimized = true;
        Push(out, WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        m_Minimized = false;
        Push(out, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(m_Width, m_Height));
        break;
    case SDL_WINDOWEVENT_RESTORED:
        m_Minimized = false;
        Push(out, WM_SIZE, SIZE_RESTORED, MAKELPARAM(m_Width, m_Height));
        break;
    // The size is stored even while minimized, so that the later restore reports the current one.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        m_Width = window.data1;
        m_Height = window.data2;
        if (!m_Minimized)
            Push(out, WM_SIZE, SIZE_RESTORED, MAKELPARAM(m_Width, m_Height));
        break;
    case SDL_WINDOWEVENT_MOVED:
        SetClientOrigin(window.data1, window.data2);
        Push(out, WM_MOVE, 0, MAKELPARAM(window.data1, window.data2));
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        Push(out, WM_PAINT, 0, 0);
        break;
    // This only passes the request on; the window itself is not touched here.
    case SDL_WINDOWEVENT_CLOSE:
        Push(out, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}
} // namespace platform
} // namespace bw
