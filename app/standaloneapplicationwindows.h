// The platform window object over the SDL window layer: one main window, its
// message loops (nested for modal windows), the window procedure that hands
// the main window's messages to the application, the system cursor and the
// single-instance guard.
#pragma once

#include "app/iconbitmapsetter.h"
#include "app/systemintegration.h"
#include "platform/window/eventtranslator.h"
#include "platform/window/messagepump.h"
#include "platform/window/sdlwindow.h"
#include "platform/window/singleinstance.h"

#include <string>

namespace bw
{
namespace core
{
class CStandaloneApplicationWindows : public CSystemIntegration
{
public:
    // Pinning the process to its first processor happens only when asked:
    // it would starve the sound, video and GL threads on this system.
    explicit CStandaloneApplicationWindows(bool resizable, bool pinToOneProcessor = false);
    ~CStandaloneApplicationWindows() override;

    bool Init() override;
    void Run() override { MessageLoop(); }
    void Stop() override { m_Quit = true; }
    void Shutdown() override;
    bool CheckSingleInstance() override;
    void RunModalLoop() override { MessageLoop(); }
    void EndModalLoop() override { m_ExitLoop = true; }
    bool CreateMainWindow(bool fullscreen, bool bpp32, int width, int height) override;
    bool GetDesktopSize(int* width, int* height) override;
    MessageRecord& GetCurrentMessage() override { return m_Current; }
    void CallDefaultWindowProc() override;
    void GetClientRect(misc::Rect<int>* rect) override;
    void AdjustWindowSize(misc::Rect<int>* rect) override;
    void GetWorkArea(misc::Rect<int>* rect) override;
    void ScreenToClient(misc::Vector<int>* point) override;
    void ClientToScreen(misc::Vector<int>* point) override;
    void SetCursorPos(const misc::Vector<int>* point) override;
    void GetCursorPos(misc::Vector<int>* point) override;
    void SetCursorType(int type, bool apply) override;
    int GetCursorType() override { return m_CursorType; }
    void ShowSystemCursor(bool show) override;
    bool IsSystemCursorShown() override { return m_CursorShown; }
    HWND GetMainWindowHandle() override { return m_Window.GetHandle(); }
    void RestoreMainWindow() override { m_Window.Restore(); }

    // Drains the messages, then ticks and renders, until stopped.
    void MessageLoop();
    // The loop's first step: every waiting message handled (fewer once
    // quitting).
    void HandleWaitingMessages();
    // Handles one message; nested calls keep the outer message's record.
    LRESULT WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    // Queues a message for the loop (PostMessage-like).
    void PostMessage(UINT message, WPARAM wparam, LPARAM lparam);

    UINT GetNotifyMessage() const { return m_NotifyMessage; }
    bool IsQuitting() const { return m_Quit; }
    platform::CSdlWindow& GetWindow() { return m_Window; }

private:
    bool HandleOwnMessage();
    void BringToFront();
    void SyncTranslator();
    void ReadDesktopMode();

    platform::CSdlWindow m_Window;
    bool m_Quit;
    bool m_ExitLoop;
    UINT m_NotifyMessage;
    platform::CSingleInstance m_Instance;
    int m_DesktopWidth;
    int m_DesktopHeight;
    int m_CursorType;
    bool m_CursorShown;
    bool m_Resizable;
    MessageRecord m_Current;
    CIconBitmapSetter m_IconSetter;
    platform::CEventTranslator m_Translator;
    platform::CMessagePump m_Pump;
    bool m_VideoReady;
};
} // namespace core
} // namespace bw
