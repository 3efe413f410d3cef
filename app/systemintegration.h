// The platform layer as the engine sees it: the main window, its message
// loops, the message being handled, the system cursor, screen and client
// coordinates, the desktop and the single-instance guard.
#pragma once

#include "core/geometry.h"
#include "platform/win32/winmessages.h"

namespace bw
{
namespace core
{
class CSystemIntegration
{
public:
    virtual ~CSystemIntegration() {}

    virtual bool Init() = 0;
    virtual void Run() = 0;
    virtual void Stop() = 0;
    virtual void Shutdown() = 0;
    virtual bool CheckSingleInstance() = 0;
    virtual void RunModalLoop() = 0;
    virtual void EndModalLoop() = 0;
    virtual bool CreateMainWindow(bool fullscreen, bool bpp32, int width, int height) = 0;
    virtual bool GetDesktopSize(int* width, int* height) = 0;
    virtual MessageRecord& GetCurrentMessage() = 0;
    virtual void CallDefaultWindowProc() = 0;
    virtual void GetClientRect(misc::Rect<int>* rect) = 0;
    virtual void AdjustWindowSize(misc::Rect<int>* rect) = 0;
    virtual void GetWorkArea(misc::Rect<int>* rect) = 0;
    virtual void ScreenToClient(misc::Vector<int>* point) = 0;
    virtual void ClientToScreen(misc::Vector<int>* point) = 0;
    virtual void SetCursorPos(const misc::Vector<int>* point) = 0;
    virtual void GetCursorPos(misc::Vector<int>* point) = 0;
    virtual void SetCursorType(int type, bool apply) = 0;
    virtual int GetCursorType() = 0;
    virtual void ShowSystemCursor(bool show) = 0;
    virtual bool IsSystemCursorShown() = 0;
    // The main window (an SDL_Window*), null before CreateMainWindow.
    virtual HWND GetMainWindowHandle() = 0;
    // Restores a minimised or maximised main window (ShowWindow SW_RESTORE).
    virtual void RestoreMainWindow() = 0;
};
} // namespace core
} // namespace bw
