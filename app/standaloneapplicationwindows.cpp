/*
 * Runs the application's main loop over an SDL window while speaking in Win32-style messages.
 * HandleWaitingMessages takes records from the pump and gives them to WindowProc, which answers
 * some itself, passes the rest to g_ApplicationHost and falls back to CallDefaultWindowProc when
 * there is no host. The record being handled sits in m_Current, where handlers read it and leave
 * their result. Two flags steer the loops: m_Quit ends every nested loop, m_ExitLoop just the
 * innermost. CheckSingleInstance registers the message by which a later start brings this window
 * forward.
 */
#include "app/standaloneapplicationwindows.h"

#include "app/applicationhost.h"
#include "core/log.h"
#include "core/textconvert.h"
#include "core/thread.h"
#include "platform/system/quitrequest.h"
#include "platform/window/framemapping.h"
#include "platform/window/registeredmessages.h"
#include "platform/window/systemmessagebox.h"

namespace bw
{
namespace core
{
// May be null: every use here tests it first and falls back to an empty title, no guard or default
// handling. Nothing here deletes it.
IApplicationHost* g_ApplicationHost = nullptr;

namespace
{
const wchar_t* const MainIconName = L"IDI_MAIN_ICON";

void ClearRecord(MessageRecord& record)
{
    record = MessageRecord{nullptr, 0, 0, 0, 0};
}
} // namespace

// m_Translator is declared before m_Pump, so it is already built when the pump's constructor
// receives it; keep that order in the class. The poller captures this, which ties the pump's use
// of it to this object's lifetime.
CStandaloneApplicationWindows::CStandaloneApplicationWindows(bool resizable, bool pinToOneProcessor)
    : m_Quit(false), m_ExitLoop(false), m_NotifyMessage(0), m_DesktopWidth(0), m_DesktopHeight(0),
      m_CursorType(0), m_CursorShown(true), m_Resizable(resizable), m_Pump(m_Translator), m_VideoReady(false)
{
    ClearRecord(m_Current);
    m_Pump.SetPoller(
        [this]
        {
            // One message per start noticed: three notifications queue three messages, each
            // handled later by HandleOwnMessage instead of inside the poll.
            for (int n = m_Instance.PollNotifications(); n > 0; --n)
                PostMessage(m_NotifyMessage, 0, 0);
            // A termination request from outside, as at the end of a session.
            if (platform::TakeQuitRequests())
                PostMessage(WM_ENDSESSION, TRUE, 0);
        });
    // A failed pinning is logged and the start goes on.
    if (pinToOneProcessor && !PinToFirstProcessor())
        diag::CLog::GetInstance()->Write("app", diag::LogWarning, "processor pinning failed");
}

CStandaloneApplicationWindows::~CStandaloneApplicationWindows()
{
    Shutdown();
    platform::SetQuitPoller(nullptr);
    // SDL's video stays up to the process's end: the GL drivers it loaded
    // are still referenced by the renderer's device until then.
}

bool CStandaloneApplicationWindows::Init()
{
    // A repeated Init does not start the video again; after a failure m_VideoReady stays false, so
    // a later call tries once more.
    if (!m_VideoReady)
        m_VideoReady = platform::InitVideo();
    if (!m_VideoReady)
        return false;
    // A running script looks for the window's close through this.
    platform::SetQuitPoller(&platform::IsCloseWaiting);
    ReadDesktopMode();
    // Headless runs have no window manager to give the focus back.
    m_Translator.SetIgnoreFocusLoss(platform::IsHeadless());
    return true;
}

// Also run on WM_DISPLAYCHANGE, so the cached size follows the desktop. On failure both values
// become 0, so no half-read size is kept.
void CStandaloneApplicationWindows::ReadDesktopMode()
{
    if (!platform::GetDesktopSize(&m_DesktopWidth, &m_DesktopHeight))
        m_DesktopWidth = m_DesktopHeight = 0;
}

// True means this start may go on, false that it must give way. Without a product name there is
// nothing to guard, and m_NotifyMessage stays 0, which switches off the check in HandleOwnMessage.
bool CStandaloneApplicationWindows::CheckSingleInstance()
{
    std::wstring product = g_ApplicationHost ? g_ApplicationHost->GetProductName() : std::wstring();
    if (product.empty())
        return true;
    std::string name = misc::WideToUtf8(product);
    // Registered before the guard is tried, so the id is known whichever way Acquire turns out.
    m_NotifyMessage = platform::RegisterWindowMessage("Notify" + name);
    switch (m_Instance.Acquire(name))
    {
    case platform::InstanceAcquired:
        return true;
    case platform::InstanceUnguarded:
        diag::CLog::GetInstance()->Write("app", diag::LogWarning,
                                         "single-instance guard unavailable (%s): the game runs without it",
                                         m_Instance.Problem().c_str());
        return true;
    case platform::InstanceHeldElsewhere:
        break;
    }
    diag::CLog::GetInstance()->Write("app", diag::LogInfo,
                                     "another copy of the game runs: this start gives way to it");
    if (m_NotifyMessage != 0)
        platform::CSingleInstance::NotifyRunning(name);
    return false;
}

// Creates the window on the first call and restyles the existing one afterwards, so a mode switch
// keeps the same window. False means that creating or restyling failed, and the translator and
// icon setter are then left as they were.
bool CStandaloneApplicationWindows::CreateMainWindow(bool fullscreen, bool bpp32, int width, int height)
{
    (void)bpp32;
    misc::Rect<int> outer(0, 0, width, height);
    platform::WindowPlacement placement{0, 0, width, height, fullscreen, m_Resizable};
    if (!fullscreen)
    {
        // Only the outer size grows here; placement keeps the client size. Example: client 800 x
        // 600 with borders 8, 8, 31 and 8 gives 816 x 639 outside. In a work area of 1920 x 1040
        // at (0, 40), x = 960 - 408 + 0 + 8 = 560 and y = 520 - 319 + 40 + 31 = 272: the client
        // corner, as the left and top borders are added back.
        AdjustWindowSize(&outer);
        int ax = 0, ay = 0, aw = 0, ah = 0;
        platform::GetWorkArea(&ax, &ay, &aw, &ah);
        int left = 0, top = 0;
        m_Window.GetBorders(&left, nullptr, &top, nullptr);
        // The window (decoration included) centred in the work area.
        placement.x = aw / 2 - outer.Width / 2 + ax + left;
        placement.y = ah / 2 - outer.Height / 2 + ay + top;
    }
    if (m_Window.Exists())
    {
        // Move to the centred place only when leaving fullscreen; otherwise a window the user has
        // placed would jump. This relies on the host still reporting the old mode at this point.
        bool move = g_ApplicationHost && g_ApplicationHost->IsFullscreenMode() && !fullscreen;
        if (!m_Window.Restyle(placement, move))
            return false;
    }
    else
    {
        std::string title =
            g_ApplicationHost ? misc::WideToUtf8(g_ApplicationHost->GetWindowTitle()) : std::string();
        if (!m_Window.Create(title.c_str(), placement))
            return false;
        m_IconSetter.Attach(nullptr, m_Window.GetHandle(), MainIconName);
        m_Window.Show();
        if (fullscreen)
            m_Window.Raise();
    }
    // Creating or restyling can change the handle, origin and size the translator works with, so
    // they are read again from the window.
    SyncTranslator();
    m_IconSetter.Enable(fullscreen);
    return true;
}

void CStandaloneApplicationWindows::SyncTranslator()
{
    int x = 0, y = 0, w = 0, h = 0;
    m_Window.GetClientOrigin(&x, &y);
    m_Window.GetClientSize(&w, &h);
    m_Translator.SetWindow(m_Window.GetHandle(), m_Window.GetId());
    m_Translator.SetClientOrigin(x, y);
    m_Translator.SetClientSize(w, h);
}

// Gives the size cached by ReadDesktopMode, 0 x 0 if that failed. Either pointer may be null.
bool CStandaloneApplicationWindows::GetDesktopSize(int* width, int* height)
{
    if (width)
        *width = m_DesktopWidth;
    if (height)
        *height = m_DesktopHeight;
    return true;
}

// Serves as both the main loop and the modal ones: a modal loop runs inside a handler or Tick of
// the loop around it.
void CStandaloneApplicationWindows::MessageLoop()
{
    // EndModalLoop was called before this loop began: use up the request and return without
    // handling a message or drawing a frame.
    if (m_ExitLoop)
    {
        m_ExitLoop = false;
        return;
    }
    while (!m_Quit)
    {
        HandleWaitingMessages();
        // Tested again because a message just handled may have called Stop; no frame is then
        // ticked or drawn.
        if (!m_Quit && g_ApplicationHost)
        {
            g_ApplicationHost->Tick();
            g_ApplicationHost->Render();
        }
        // Looked at after the frame, so a modal loop ended by a message still ticks and renders
        // once more.
        if (m_ExitLoop)
            break;
    }
    // Cleared so that the enclosing loop does not end too. m_Quit is left set, which is how Stop
    // unwinds all of them.
    m_ExitLoop = false;
}

void CStandaloneApplicationWindows::HandleWaitingMessages()
{
    MessageRecord message;
    // m_Quit is tested before each Peek, so messages behind the one that stopped the application
    // stay in the queue.
    while (!m_Quit && m_Pump.Peek(message))
        WindowProc(message.window, message.message, message.wparam, message.lparam);
}

void CStandaloneApplicationWindows::PostMessage(UINT message, WPARAM wparam, LPARAM lparam)
{
    m_Pump.Post(MessageRecord{m_Window.GetHandle(), message, wparam, lparam, 0});
}

LRESULT CStandaloneApplicationWindows::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // A message handled inside another's handling must not overwrite the
    // outer record: the outer handler reads it again afterwards.
    MessageRecord outer = m_Current;
    m_Current = MessageRecord{window, message, wparam, lparam, 0};
    // Without a window (a video driver that makes none) the messages posted
    // to it are still the application's: a quit request among them.
    if (window != m_Window.GetHandle())
        CallDefaultWindowProc();
    else if (!HandleOwnMessage())
    {
        if (g_ApplicationHost)
            g_ApplicationHost->OnWindowMessage();
        else
            CallDefaultWindowProc();
    }
    // The result is left in m_Current by whichever handler ran, so it must be copied out before
    // the outer record goes back.
    LRESULT result = m_Current.result;
    m_Current = outer;
    return result;
}

// The messages the window procedure answers itself; true when the message
// goes no further.
bool CStandaloneApplicationWindows::HandleOwnMessage()
{
    MessageRecord& m = m_Current;
    switch (m.message)
    {
    case WM_PAINT:
        if (g_ApplicationHost)
            g_ApplicationHost->Render();
        m.result = 0;
        return true;
    // For WM_ERASEBKGND a nonzero result says the background is dealt with.
    case WM_ERASEBKGND:
    case WM_GETMINMAXINFO:
        m.result = 1;
        return true;
    case WM_DISPLAYCHANGE:
    {
        int w = 0, h = 0;
        bool bpp32 = false;
        if (g_ApplicationHost)
            g_ApplicationHost->GetScreenMode(&w, &h, &bpp32);
        // wparam carries the bits per pixel, lparam the width in its low word and the height in
        // its high word. A report that matches the host's own mode, such as 1920 x 1080 at 32 bits
        // for both, asks for no change.
        bool newBpp32 = m.wparam == 32;
        if (LOWORD(static_cast<uintptr_t>(m.lparam)) != w || HIWORD(static_cast<uintptr_t>(m.lparam)) != h ||
            newBpp32 != bpp32)
        {
            ReadDesktopMode();
            if (g_ApplicationHost)
                g_ApplicationHost->RequestDisplayChange(newBpp32);
        }
        m.result = 1;
        return true;
    }
    case WM_SETTINGCHANGE:
    case WM_DWMNCRENDERINGCHANGED:
        // In fullscreen the message is not consumed and goes on to the host.
        if (g_ApplicationHost && !g_ApplicationHost->IsFullscreenMode())
        {
            int w = 0, h = 0;
            bool bpp32 = false;
            g_ApplicationHost->GetScreenMode(&w, &h, &bpp32);
            g_ApplicationHost->RequestDisplayChange(bpp32);
            m.result = 1;
            return true;
        }
        break;
    case WM_SYSCOMMAND:
        // The low four bits of a WM_SYSCOMMAND wparam belong to the system and are masked off:
        // 0xF103 still matches SC_KEYMENU (0xF100). Swallowing it keeps the Alt key from opening a
        // window menu.
        if ((m.wparam & 0xFFF0) == SC_KEYMENU)
        {
            m.result = 0;
            return true;
        }
        break;
    case WM_DWMSENDICONICTHUMBNAIL:
        // This message packs the largest width in the high word and the height in the low one, the
        // reverse of WM_DISPLAYCHANGE.
        m_IconSetter.OnSendIconicThumbnail(HIWORD(static_cast<uintptr_t>(m.lparam)),
                                           LOWORD(static_cast<uintptr_t>(m.lparam)));
        break;
    default:
        break;
    }
    // The id is known only at run time, so it cannot be a case label. The function still returns
    // false, and the host sees this message as well.
    if (m_NotifyMessage != 0 && m.message == m_NotifyMessage)
        BringToFront();
    return false;
}

void CStandaloneApplicationWindows::BringToFront()
{
    diag::CLog::GetInstance()->Write("app", diag::LogInfo,
                                     "another start of the game: the window comes to the front");
    diag::CLog::GetInstance()->Flush();
    if (m_Window.IsMinimized())
        m_Window.Restore();
    m_Window.Raise();
}

// What the system does with a message nobody handled.
void CStandaloneApplicationWindows::CallDefaultWindowProc()
{
    MessageRecord& m = m_Current;
    // Messages without a window, or for another one, get result 0 and no action.
    m.result = 0;
    if (!m.window || m.window != m_Window.GetHandle())
        return;
    switch (m.message)
    {
    case WM_CLOSE:
        // The window vanishes; it is destroyed at shutdown, after the device.
        m_Window.Hide();
        break;
    case WM_SYSKEYDOWN:
        // Bit 29 of lparam is set while Alt is held. Alt+F4 goes in steps: this posts SC_CLOSE,
        // that posts WM_CLOSE, and that hides the window. Since each step is posted, it passes
        // through WindowProc again and the host can take it over before the default applies.
        if (m.wparam == VK_F4 && (m.lparam & (1 << 29)))
            PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case WM_SYSCOMMAND:
        if ((m.wparam & 0xFFF0) == SC_CLOSE)
            PostMessage(WM_CLOSE, 0, 0);
        else if ((m.wparam & 0xFFF0) == SC_RESTORE)
            m_Window.Restore();
        break;
    default:
        break;
    }
}

// Also called by the destructor; without a window it returns at once.
void CStandaloneApplicationWindows::Shutdown()
{
    if (!m_Window.Exists())
        return;
    m_Window.Destroy();
    m_Instance.Release();
}

void CStandaloneApplicationWindows::GetClientRect(misc::Rect<int>* rect)
{
    int w = 0, h = 0;
    m_Window.GetClientSize(&w, &h);
    *rect = misc::Rect<int>(0, 0, w, h);
}

// Grows the size by the decoration and leaves the rectangle's position alone.
void CStandaloneApplicationWindows::AdjustWindowSize(misc::Rect<int>* rect)
{
    int left = 0, right = 0, top = 0, bottom = 0;
    m_Window.GetBorders(&left, &right, &top, &bottom);
    rect->Width += left + right;
    rect->Height += top + bottom;
}

void CStandaloneApplicationWindows::GetWorkArea(misc::Rect<int>* rect)
{
    int x = 0, y = 0, w = 0, h = 0;
    platform::GetWorkArea(&x, &y, &w, &h);
    *rect = misc::Rect<int>(0, 0, w, h);
}

// Client points are frame pixels, as the window's mouse messages give them.
void CStandaloneApplicationWindows::ScreenToClient(misc::Vector<int>* point)
{
    // The origin is subtracted first because it is in screen units; only then is the rest scaled
    // to frame pixels. With the origin at (100, 50) and a frame twice the window's size, (110, 70)
    // becomes (10, 20), then (20, 40).
    int x = 0, y = 0;
    m_Window.GetClientOrigin(&x, &y);
    point->X -= x;
    point->Y -= y;
    platform::GetFrameMapping(m_Window.GetSdlWindow()).ToFrame(&point->X, &point->Y);
}

void CStandaloneApplicationWindows::ClientToScreen(misc::Vector<int>* point)
{
    int x = 0, y = 0;
    m_Window.GetClientOrigin(&x, &y);
    // The reverse order of ScreenToClient: scale back to window units, then add the origin.
    platform::GetFrameMapping(m_Window.GetSdlWindow()).ToWindow(&point->X, &point->Y);
    point->X += x;
    point->Y += y;
}

void CStandaloneApplicationWindows::SetCursorPos(const misc::Vector<int>* point)
{
    platform::WarpMouseGlobal(point->X, point->Y);
}

void CStandaloneApplicationWindows::GetCursorPos(misc::Vector<int>* point)
{
    platform::GetGlobalMousePosition(&point->X, &point->Y);
}

// Without apply the type is just stored, and shows at the next ShowSystemCursor(true). With apply
// a hidden cursor becomes visible too.
void CStandaloneApplicationWindows::SetCursorType(int type, bool apply)
{
    m_CursorType = type;
    if (apply)
        ShowSystemCursor(true);
}

void CStandaloneApplicationWindows::ShowSystemCursor(bool show)
{
    if (show)
        platform::SetSystemCursor(m_CursorType);
    else
        platform::HideSystemCursor();
    m_CursorShown = show;
}
} // namespace core
} // namespace bw
