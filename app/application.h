// The application object: one per process (g_Application). Its constructor
// reads "game.xml", builds the per-user folder and opens the log there; Init
// starts the platform layer; the platform's message loop calls Tick and
// Render between window messages and hands each main-window message to
// OnWindowMessage. The game derives its own application from it.
#pragma once

#include "app/applicationhost.h"
#include "app/systemintegration.h"
#include "core/geometry.h"
#include "graphics/rendererhost.h"
#include "gui/basewindow.h"
#include "gui/guihost.h"

#include <memory>
#include <string>

namespace bw
{
namespace graphics
{
class CRenderer;
}
namespace gui
{
class CWidgetManager;
}
namespace lua
{
class CLua;
}

namespace core
{
class CAudioManager;
class CFontManager;
class CResourceDeclarations;
class CSettings;
class CSettingsGroup;
class CTextureManager;
class CTimeManager;

class CApplication : public IApplicationHost
{
public:
    enum States
    {
        StateCreated = 0,
        StateLoading = 1,
        StateLoadingInactive = 2,
        StateRunning = 3,
        StateShutDown = 4
    };

    CApplication();
    ~CApplication() override;
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;

    virtual bool Init();
    virtual void DoShutdown();
    virtual void OnClose() {}
    virtual void OnWindowMessage() override;
    virtual void OnBindLua(lua::CLua& lua) { (void)lua; }
    virtual void OnScreenModeChanged(bool fullscreen, bool bpp32, int width, int height);
    virtual void OnScreenModeChanging(bool fullscreen, bool bpp32, int width, int height);
    virtual void OnActivate(bool active) { (void)active; }
    virtual void Draw(graphics::CRenderer* renderer);
    virtual void OnTick() {}
    virtual void DoLoad();

    void Load();
    void Run();
    void Stop();
    void Shutdown() { m_ShutdownRequested = true; }
    void Tick() override;
    void Render() override;

    void SetSystemIntegration(CSystemIntegration* integration) { m_SystemIntegration = integration; }
    CSystemIntegration* GetSystemIntegration() const { return m_SystemIntegration; }
    bool ChangeScreenMode(bool fullscreen, bool bpp32, int width, int height);
    void LimitFPS(unsigned fps);
    void SetMainWindow(const gui::BaseWindowPtr& window);
    gui::BaseWindowPtr GetMainWindow() const;
    gui::BaseWindowPtr GetTopWindow() const;
    bool IsActive() const { return !m_Minimized && m_Activated; }
    void GetWindowSize(int* width, int* height) const;
    int GetState() const { return m_State; }
    // Init returned false because another copy of the game runs (which was
    // told of this start): no failure.
    bool GaveWayToAnotherCopy() const { return m_GaveWay; }

    CSettings* GetSettings() const { return m_Settings; }
    CResourceDeclarations* GetResourceDeclarations() const { return m_ResourceDeclarations; }
    graphics::CRenderer* GetRenderer() const { return m_Renderer; }
    gui::CWidgetManager* GetWidgetManager() const { return m_WidgetManager; }
    CTimeManager* GetTimeManager() const;
    CAudioManager* GetAudioManager() const;
    CTextureManager* GetTextureManager() const;
    CFontManager* GetFontManager() const;
    const std::wstring& GetAppDataFolder() const { return m_AppDataFolder; }
    unsigned GetDebugLevel() const { return m_DebugLevel; }
    void SetDebugLevel(unsigned level) { m_DebugLevel = level; }
    const std::wstring& GetCompanyName() const { return m_CompanyName; }
    int GetVersion() const { return m_Version; }
    const std::wstring& GetFullVersion() const { return m_FullVersion; }
    unsigned GetLoadStepsTotal() const { return m_LoadStepsTotal; }
    unsigned GetLoadStepsDone() const { return m_LoadStepsDone; }
    void SetLoadSteps(unsigned done, unsigned total)
    {
        m_LoadStepsDone = done;
        m_LoadStepsTotal = total;
    }

    // IApplicationHost
    std::wstring GetProductName() const override { return m_ProductName; }
    std::wstring GetWindowTitle() const override { return m_WindowTitle; }
    bool IsFullscreenMode() const override;
    void GetScreenMode(int* width, int* height, bool* bpp32) const override;
    void RequestDisplayChange(bool bpp32) override;

    // "Product 1.5": the title when the settings give none.
    static std::wstring DefaultWindowTitle(const std::wstring& product, const std::wstring& fullVersion,
                                           int version);
    // The client size that fits the work area, keeping the source aspect.
    misc::Rect<int> FitWindowToWorkArea(int width, int height);

protected:
    void UpdateActivation();
    void DrawLetterboxBars();

private:
    void ReadGameSettings();
    void CreateAppDataFolder();
    void RemoveStaleTemporaries();
    void WireServices();
    void OnSize(WPARAM type);
    bool HandleReplayHotKey(WPARAM key);
    void PauseMedia(bool pause, bool withVideo);
    void UpdateCursor();

    // What the renderer asks of the application and the platform window.
    class RendererHost : public graphics::IRendererHost
    {
    public:
        explicit RendererHost(CApplication& app) : m_App(app) {}
        HWND GetWindowHandle() override;
        void GetClientSize(unsigned* width, unsigned* height) override;
        void GetWindowSize(int* width, int* height) override { m_App.GetWindowSize(width, height); }
        bool ChangeScreenMode(bool fullscreen, bool bpp32, int width, int height) override
        {
            return m_App.ChangeScreenMode(fullscreen, bpp32, width, height);
        }
        void SetViewTransform(const misc::Rect<float>& view, const misc::Vector<float>& scale) override;

    private:
        CApplication& m_App;
    };

    // What the GUI asks of the application and the platform window.
    class GuiHost : public gui::IGuiHost
    {
    public:
        explicit GuiHost(CApplication& app) : m_App(app) {}
        const CSettingsGroup* GetSettings() override;
        graphics::CRenderer* GetRenderer() override { return m_App.m_Renderer; }
        bool IsActive() override { return m_App.IsActive(); }
        void GetCursorPos(misc::Vector<int>* point) override;
        void SetCursorPos(const misc::Vector<int>* point) override;
        void ScreenToClient(misc::Vector<int>* point) override;
        void ClientToScreen(misc::Vector<int>* point) override;
        void SetCursorType(int shape, bool apply) override;
        void ShowSystemCursor(bool show) override;
        void RunModalLoop() override;
        void EndModalLoop() override;
        gui::CBaseWindow* GetTopWindow() override;

    private:
        CApplication& m_App;
    };

    int m_State;
    std::wstring m_CompanyName;
    std::wstring m_ProductName;
    int m_Version;
    std::wstring m_FullVersion;
    std::wstring m_WindowTitle;
    CSettings* m_Settings;
    CResourceDeclarations* m_ResourceDeclarations;
    CSystemIntegration* m_SystemIntegration;
    graphics::CRenderer* m_Renderer;
    gui::CWidgetManager* m_WidgetManager;
    bool m_Minimized;
    bool m_Activated;
    bool m_EffectivelyActive;
    bool m_MediaPaused;
    unsigned m_DebugLevel;
    bool m_ShutDownDone;
    bool m_ShutdownRequested;
    bool m_GaveWay;
    std::wstring m_AppDataFolder;
    unsigned m_LoadStepsTotal;
    unsigned m_LoadStepsDone;
    int m_WindowWidth;
    int m_WindowHeight;
    bool m_RepaintOnce;
    // The widget manager has updated once: the main window set before the
    // loop started is in. A frame presented before (the window's first
    // paint comes ahead of the loop's first tick) would show none of it.
    bool m_WindowsUpdated = false;
    std::unique_ptr<RendererHost> m_RendererHost;
    std::unique_ptr<GuiHost> m_GuiHost;
};

// The one application object.
extern CApplication* g_Application;
} // namespace core
} // namespace bw
