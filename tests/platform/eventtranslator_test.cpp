/*
 * Feeds hand-made SDL events to CEventTranslator and compares the window messages that come out
 * with those expected, field by field. Small builders fill in the events, a table pairs event
 * sequences with message sequences, and one test runs the whole table. A translator remembers
 * things between events, such as the last click and a wheel remainder, so the order within a
 * sequence matters and each sequence gets a new translator. The translator also records keys and
 * buttons in a CKeyState handed to it, which further tests read directly, along with the global
 * one behind GetAsyncKeyState.
 */
#include "platform/window/eventtranslator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace bw::platform;

// The builders stamp this id on their events. One with another id must produce no message.
const uint32_t WindowId = 7;
// Not a real window: the value is only carried through into the messages and compared there.
HWND const Window = reinterpret_cast<HWND>(0x1234);

// mod is the modifier state that goes with the event, not derived from the key: the table passes
// Shift with the press of the shift key and 0 with its release.
SDL_Event Key(bool down, SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod, int repeat = 0)
{
    SDL_Event e;
    // SDL_Event is a union, so clearing all of it keeps the fields not set here from holding
    // garbage.
    std::memset(&e, 0, sizeof(e));
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = WindowId;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = static_cast<Uint8>(repeat);
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}
SDL_Event Down(SDL_Scancode s, SDL_Keycode k, uint16_t mod = 0, int repeat = 0)
{
    return Key(true, s, k, mod, repeat);
}
SDL_Event Up(SDL_Scancode s, SDL_Keycode k, uint16_t mod = 0)
{
    return Key(false, s, k, mod);
}

// SDL reports typed characters apart from key presses, so a sequence needs both a Down and a Text
// to describe ordinary typing.
SDL_Event Text(const char* utf8)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = SDL_TEXTINPUT;
    e.text.windowID = WindowId;
    // Copying at most one byte less than the array leaves the last zero from memset in place, so
    // the text stays terminated even when cut.
    std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
    return e;
}

SDL_Event Move(int x, int y, uint32_t window = WindowId)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// The timestamp, in milliseconds, and the position are what the double-click cases vary.
SDL_Event Button(bool down, int button, int x, int y, uint32_t time)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = WindowId;
    e.button.timestamp = time;
    e.button.button = static_cast<Uint8>(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event Press(int x, int y, uint32_t time, int button = SDL_BUTTON_LEFT)
{
    return Button(true, button, x, y, time);
}
SDL_Event Release(int x, int y, uint32_t time, int button = SDL_BUTTON_LEFT)
{
    return Button(false, button, x, y, time);
}

// Positions are relative to the window, while the expected wheel messages hold screen positions.
SDL_Event Wheel(float steps, int x, int y, bool flipped = false)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = WindowId;
    // The cast drops fractions: 0.25 gives 0 here and 1.5 gives 1, so only preciseY carries smooth
    // scrolling.
    e.wheel.y = static_cast<Sint32>(steps);
    e.wheel.preciseY = steps;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    return e;
}

// data1 and data2 are the width and height for a size change, and x and y for a move.
SDL_Event WindowEvent(SDL_WindowEventID id, int data1 = 0, int data2 = 0)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = WindowId;
    e.window.event = static_cast<Uint8>(id);
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

// Carries no window id, yet the table expects WM_ENDSESSION from it, so the check on the id must
// not swallow it.
SDL_Event Quit()
{
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = SDL_QUIT;
    return e;
}

// The part of a MessageRecord that the table spells out. The window is checked separately, as it
// is the same for each message.
struct Message
{
    UINT message;
    WPARAM wparam;
    uint32_t lparam;
};

bool operator==(const Message& a, const Message& b)
{
    return a.message == b.message && a.wparam == b.wparam && a.lparam == b.lparam;
}

// Lets gtest print a readable message when the sequences differ.
std::ostream& operator<<(std::ostream& out, const Message& m)
{
    char buffer[64];
    // WPARAM differs in width between platforms, so it is cast to match %lX.
    snprintf(buffer, sizeof(buffer), "{0x%04X, 0x%lX, 0x%08X}", m.message,
             static_cast<unsigned long>(m.wparam), m.lparam);
    return out << buffer;
}

const uint16_t Shift = KMOD_LSHIFT;
const uint16_t Ctrl = KMOD_LCTRL;
const uint16_t Alt = KMOD_LALT;
// WM_SETCURSOR carries the window in its wParam. Its lParam has the mouse message in the high word
// and the hit-test code in the low one: 0x0200 and 1 give 0x02000001.
const WPARAM SetCursorWparam = reinterpret_cast<WPARAM>(Window);
const uint32_t SetCursorLparam = (WM_MOUSEMOVE << 16) | HTCLIENT;

struct Case
{
    const char* name;
    // All go through one translator, so earlier events shape later messages: a middle button still
    // held makes the next left press report MK_LBUTTON | MK_MBUTTON.
    std::vector<SDL_Event> events;
    // Compared in order and in number, so an extra message fails as surely as a missing one.
    // Ctrl+C shows this: its WM_CHAR 3 is there, but the text "c" must add nothing.
    std::vector<Message> expected;
};

// A key's lParam holds the repeat count in the low word, the scan code from bit 16, and flags: bit
// 24 extended, 29 Alt held, 30 down before, 31 released. For A with scan code 0x1E that gives
// 0x001E0001 pressed, 0x401E0001 repeated and 0xC01E0001 released. Left arrow is 0x014B0001, with
// the extended bit. Releasing Alt gives 0xC0380001 without bit 29, since Alt is no longer held by
// then.
std::vector<Case> Cases()
{
    // Mouse lParams hold y in the high word and x in the low one, as signed 16 bits: (-10, 900) is
    // 0x0384FFF6. A second press 200 ms later and one pixel away is a double click; one after 501
    // ms, or 3 pixels away, is not. Wheel steps sit in the high word of wParam: -2 * 120 = -240 is
    // 0xFF10. Fractions 0.6 + 0.6 give one step and keep 0.2, so a further 0.3 sends nothing;
    // after 0.9, two turns of -0.5 give a full step back because the 0.9 is dropped.
    return {
        {"shift A: key-down, then its character",
         {Down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, Shift), Down(SDL_SCANCODE_A, SDLK_a, Shift), Text("A"),
          Up(SDL_SCANCODE_A, SDLK_a, Shift), Up(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT)},
         {{WM_KEYDOWN, VK_SHIFT, 0x002A0001},
          {WM_KEYDOWN, 'A', 0x001E0001},
          {WM_CHAR, 'A', 0x001E0001},
          {WM_KEYUP, 'A', 0xC01E0001},
          {WM_KEYUP, VK_SHIFT, 0xC02A0001}}},
        {"control characters come as WM_CHAR",
         {Down(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), Down(SDL_SCANCODE_TAB, SDLK_TAB),
          Down(SDL_SCANCODE_RETURN, SDLK_RETURN), Down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)},
         {{WM_KEYDOWN, VK_BACK, 0x000E0001},
          {WM_CHAR, 0x08, 0x000E0001},
          {WM_KEYDOWN, VK_TAB, 0x000F0001},
          {WM_CHAR, 0x09, 0x000F0001},
          {WM_KEYDOWN, VK_RETURN, 0x001C0001},
          {WM_CHAR, 0x0D, 0x001C0001},
          {WM_KEYDOWN, VK_ESCAPE, 0x00010001},
          {WM_CHAR, 0x1B, 0x00010001}}},
        {"ctrl letter gives its control code, not the letter",
         {Down(SDL_SCANCODE_LCTRL, SDLK_LCTRL, Ctrl), Down(SDL_SCANCODE_C, SDLK_c, Ctrl), Text("c")},
         {{WM_KEYDOWN, VK_CONTROL, 0x001D0001}, {WM_KEYDOWN, 'C', 0x002E0001}, {WM_CHAR, 3, 0x002E0001}}},
        {"alt combinations are system keys",
         {Down(SDL_SCANCODE_LALT, SDLK_LALT, Alt), Down(SDL_SCANCODE_F, SDLK_f, Alt), Text("f"),
          Up(SDL_SCANCODE_F, SDLK_f, Alt), Up(SDL_SCANCODE_LALT, SDLK_LALT)},
         {{WM_SYSKEYDOWN, VK_MENU, 0x20380001},
          {WM_SYSKEYDOWN, 'F', 0x20210001},
          {WM_SYSCHAR, 'f', 0x20210001},
          {WM_SYSKEYUP, 'F', 0xE0210001},
          {WM_SYSKEYUP, VK_MENU, 0xC0380001}}},
        {"ctrl alt P is a plain key-down",
         {Down(SDL_SCANCODE_LCTRL, SDLK_LCTRL, Ctrl), Down(SDL_SCANCODE_LALT, SDLK_LALT, Ctrl | Alt),
          Down(SDL_SCANCODE_P, SDLK_p, Ctrl | Alt), Down(SDL_SCANCODE_F1, SDLK_F1, Ctrl | Alt)},
         {{WM_KEYDOWN, VK_CONTROL, 0x001D0001},
          {WM_KEYDOWN, VK_MENU, 0x00380001},
          {WM_KEYDOWN, 'P', 0x00190001},
          {WM_KEYDOWN, VK_F1, 0x003B0001}}},
        {"F10 alone is a system key",
         {Down(SDL_SCANCODE_F10, SDLK_F10)},
         {{WM_SYSKEYDOWN, VK_F10, 0x00440001}}},
        {"auto-repeat sets the previous-state bit",
         {Down(SDL_SCANCODE_A, SDLK_a), Text("a"), Down(SDL_SCANCODE_A, SDLK_a, 0, 1), Text("a")},
         {{WM_KEYDOWN, 'A', 0x001E0001},
          {WM_CHAR, 'a', 0x001E0001},
          {WM_KEYDOWN, 'A', 0x401E0001},
          {WM_CHAR, 'a', 0x401E0001}}},
        {"extended keys",
         {Down(SDL_SCANCODE_LEFT, SDLK_LEFT), Down(SDL_SCANCODE_DELETE, SDLK_DELETE),
          Down(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), Down(SDL_SCANCODE_SLASH, SDLK_SLASH), Text("/")},
         {{WM_KEYDOWN, VK_LEFT, 0x014B0001},
          {WM_KEYDOWN, VK_DELETE, 0x01530001},
          {WM_KEYDOWN, VK_RETURN, 0x011C0001},
          {WM_CHAR, 0x0D, 0x011C0001},
          {WM_KEYDOWN, VK_OEM_2, 0x00350001},
          {WM_CHAR, '/', 0x00350001}}},
        {"letters follow the layout", {Down(SDL_SCANCODE_Q, SDLK_a)}, {{WM_KEYDOWN, 'A', 0x00100001}}},
        {"characters beyond 16 bits come as two units",
         {Text("\xF0\x9F\x98\x80\xD0\x96")},
         {{WM_CHAR, 0xD83D, 0}, {WM_CHAR, 0xDE00, 0}, {WM_CHAR, 0x0416, 0}}},
        {"pointer move inside sets the cursor first",
         {Move(10, 20)},
         {{WM_SETCURSOR, SetCursorWparam, SetCursorLparam}, {WM_MOUSEMOVE, 0, 0x0014000A}}},
        {"a quick second click is a double click, the third a click again",
         {Press(100, 100, 1000), Release(100, 100, 1050), Press(101, 99, 1200), Release(101, 99, 1250),
          Press(101, 99, 1300)},
         {{WM_LBUTTONDOWN, MK_LBUTTON, 0x00640064},
          {WM_LBUTTONUP, 0, 0x00640064},
          {WM_LBUTTONDBLCLK, MK_LBUTTON, 0x00630065},
          {WM_LBUTTONUP, 0, 0x00630065},
          {WM_LBUTTONDOWN, MK_LBUTTON, 0x00630065}}},
        {"a slow or distant second click stays a click",
         {Press(10, 10, 1000), Release(10, 10, 1010), Press(10, 10, 1501), Release(10, 10, 1510),
          Press(13, 10, 1600)},
         {{WM_LBUTTONDOWN, MK_LBUTTON, 0x000A000A},
          {WM_LBUTTONUP, 0, 0x000A000A},
          {WM_LBUTTONDOWN, MK_LBUTTON, 0x000A000A},
          {WM_LBUTTONUP, 0, 0x000A000A},
          {WM_LBUTTONDOWN, MK_LBUTTON, 0x000A000D}}},
        {"right and middle double clicks; another button breaks a pair",
         {Press(5, 5, 100, SDL_BUTTON_RIGHT), Release(5, 5, 110, SDL_BUTTON_RIGHT),
          Press(5, 5, 200, SDL_BUTTON_RIGHT), Release(5, 5, 210, SDL_BUTTON_RIGHT),
          Press(5, 5, 1000, SDL_BUTTON_MIDDLE), Press(5, 5, 1010, SDL_BUTTON_LEFT),
          Press(5, 5, 1020, SDL_BUTTON_MIDDLE)},
         {{WM_RBUTTONDOWN, MK_RBUTTON, 0x00050005},
          {WM_RBUTTONUP, 0, 0x00050005},
          {WM_RBUTTONDBLCLK, MK_RBUTTON, 0x00050005},
          {WM_RBUTTONUP, 0, 0x00050005},
          {WM_MBUTTONDOWN, MK_MBUTTON, 0x00050005},
          {WM_LBUTTONDOWN, MK_LBUTTON | MK_MBUTTON, 0x00050005},
          {WM_MBUTTONDOWN, MK_LBUTTON | MK_MBUTTON, 0x00050005}}},
        {"a release outside the captured window still arrives",
         {Press(5, 5, 100), Move(-10, 900), Release(-10, 900, 200)},
         {{WM_LBUTTONDOWN, MK_LBUTTON, 0x00050005},
          {WM_MOUSEMOVE, MK_LBUTTON, 0x0384FFF6},
          {WM_LBUTTONUP, 0, 0x0384FFF6}}},
        {"modifier keys in mouse messages",
         {Down(SDL_SCANCODE_LCTRL, SDLK_LCTRL, Ctrl | Shift), Move(3000, 4)},
         {{WM_KEYDOWN, VK_CONTROL, 0x001D0001}, {WM_MOUSEMOVE, MK_CONTROL | MK_SHIFT, 0x00040BB8}}},
        {"wheel in steps of 120 at the pointer's screen position",
         {Wheel(1, 10, 20), Wheel(-2, 0, 0), Wheel(1, 0, 0, true), Wheel(1.5f, 0, 0)},
         {{WM_MOUSEWHEEL, 0x00780000, 0x007800D2},
          {WM_MOUSEWHEEL, 0xFF100000, 0x006400C8},
          {WM_MOUSEWHEEL, 0xFF880000, 0x006400C8},
          {WM_MOUSEWHEEL, 0x00780000, 0x006400C8}}},
        {"smooth-scrolling fractions add up to whole steps",
         {Wheel(0.25f, 0, 0), Wheel(0.25f, 0, 0), Wheel(0.25f, 0, 0), Wheel(0.25f, 0, 0), Wheel(0.6f, 0, 0),
          Wheel(0.6f, 0, 0), Wheel(0.3f, 0, 0)},
         {{WM_MOUSEWHEEL, 0x00780000, 0x006400C8}, {WM_MOUSEWHEEL, 0x00780000, 0x006400C8}}},
        {"a turn the other way drops the fraction left over",
         {Wheel(0.9f, 0, 0), Wheel(-0.5f, 0, 0), Wheel(-0.5f, 0, 0), Wheel(1.5f, 0, 0), Wheel(-0.75f, 0, 0),
          Wheel(-0.25f, 0, 0)},
         {{WM_MOUSEWHEEL, 0xFF880000, 0x006400C8},
          {WM_MOUSEWHEEL, 0x00780000, 0x006400C8},
          {WM_MOUSEWHEEL, 0xFF880000, 0x006400C8}}},
        {"window events",
         {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
          WindowEvent(SDL_WINDOWEVENT_MINIMIZED), WindowEvent(SDL_WINDOWEVENT_RESTORED),
          WindowEvent(SDL_WINDOWEVENT_MAXIMIZED), WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 768),
          WindowEvent(SDL_WINDOWEVENT_MOVED, 30, 40), WindowEvent(SDL_WINDOWEVENT_EXPOSED),
          WindowEvent(SDL_WINDOWEVENT_CLOSE), Quit()},
         {{WM_ACTIVATEAPP, 1, 0},
          {WM_ACTIVATEAPP, 0, 0},
          {WM_SIZE, SIZE_MINIMIZED, 0},
          {WM_SIZE, SIZE_RESTORED, 0x02580320},
          {WM_SIZE, SIZE_MAXIMIZED, 0x02580320},
          {WM_SIZE, SIZE_RESTORED, 0x03000400},
          {WM_MOVE, 0, 0x0028001E},
          {WM_PAINT, 0, 0},
          {WM_CLOSE, 0, 0},
          {WM_ENDSESSION, 1, 0}}},
        {"other windows' events are dropped", {Move(1, 1, WindowId + 1)}, {}},
    };
}

TEST(EventTranslator, TurnsEventsIntoTheMessagesWindowsWouldSend)
{
    for (const Case& c : Cases())
    {
        // New for each case, so that no held key, click or wheel remainder leaks into the next
        // one.
        CKeyState keys;
        CEventTranslator translator(keys);
        translator.SetWindow(Window, WindowId);
        // Added to wheel positions: (10, 20) in the window becomes (210, 120) on the screen,
        // 0x007800D2.
        translator.SetClientOrigin(200, 100);
        // The restored and maximized events bring no size, so their WM_SIZE reports this one: 800
        // is 0x320 and 600 is 0x258, giving 0x02580320.
        translator.SetClientSize(800, 600);
        std::vector<MessageRecord> out;
        // Translate adds to out and may add several messages or none: a move inside the window
        // gives two, an event of another window nothing.
        for (const SDL_Event& e : c.events)
            translator.Translate(e, out);
        std::vector<Message> got;
        for (const MessageRecord& m : out)
        {
            EXPECT_EQ(m.window, Window) << c.name;
            // LPARAM can be wider than 32 bits, so it is cut down to compare equal to table values
            // with the top bit set, such as 0xC01E0001.
            got.push_back(Message{m.message, m.wparam, static_cast<uint32_t>(m.lparam)});
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(EventTranslator, FocusLossIsIgnoredWhenAsked)
{
    CKeyState keys;
    CEventTranslator translator(keys);
    translator.SetWindow(Window, WindowId);
    // Without this, the same event gives WM_ACTIVATEAPP with 0, as the window events case in the
    // table shows.
    translator.SetIgnoreFocusLoss(true);
    std::vector<MessageRecord> out;
    translator.Translate(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), out);
    EXPECT_TRUE(out.empty());
}

TEST(EventTranslator, KeyStateFollowsTheMessages)
{
    CKeyState keys;
    CEventTranslator translator(keys);
    translator.SetWindow(Window, WindowId);
    std::vector<MessageRecord> out;
    // The right-hand key must show under its own code and under the general VK_CONTROL, but not as
    // the left one.
    translator.Translate(Down(SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL), out);
    // Mouse buttons are kept in the same key state, under their virtual key codes.
    translator.Translate(Press(1, 1, 10), out);
    EXPECT_TRUE(keys.IsDown(VK_CONTROL));
    EXPECT_TRUE(keys.IsDown(VK_RCONTROL));
    EXPECT_FALSE(keys.IsDown(VK_LCONTROL));
    EXPECT_TRUE(keys.IsDown(VK_LBUTTON));
    // The release clears the general code too, since no other Ctrl key is held.
    translator.Translate(Up(SDL_SCANCODE_RCTRL, SDLK_RCTRL), out);
    translator.Translate(Release(1, 1, 20), out);
    EXPECT_FALSE(keys.IsDown(VK_CONTROL));
    EXPECT_FALSE(keys.IsDown(VK_LBUTTON));
}

TEST(KeyState, GlobalStateAnswersGetAsyncKeyState)
{
    CKeyState::Global().Set(VK_MENU, true);
    // GetAsyncKeyState returns a signed 16-bit value whose top bit means down. The mask removes
    // the sign extension and the other bits before comparing.
    EXPECT_EQ(GetAsyncKeyState(VK_MENU) & 0x8000, 0x8000);
    // The global state outlives this test, so the key must be let go for whatever runs next in the
    // process.
    CKeyState::Global().Set(VK_MENU, false);
    EXPECT_EQ(GetAsyncKeyState(VK_MENU), 0);
    // Codes below 0 or past the 256 virtual keys must read as not pressed.
    EXPECT_EQ(GetAsyncKeyState(-1), 0);
    EXPECT_EQ(GetAsyncKeyState(300), 0);
}
} // namespace
