/*
 * Holds the engine together: it sets up settings, the per-user folder, the log, the renderer and
 * the widget manager, then serves window messages and runs the frames. The constructor also
 * installs the callbacks through which lower layers reach the application and the window. Init
 * needs m_SystemIntegration, the platform layer, to be set beforehand; many other methods do
 * without it when it is null. Tick updates the world and Render draws it, while OnWindowMessage
 * changes the state both depend on: m_Minimized, m_Activated and m_State. Once DoShutdown has
 * finished, m_ShutDownDone turns further messages away.
 */
#include "app/application.h"
#include "app/mediasoundlink.h"

#include "core/atomicfile.h"
#include "core/datareport.h"
#include "core/framelimiter.h"
#include "core/fsutils.h"
#include "core/log.h"
#include "core/messagebox.h"
#include "core/numberreader.h"
#include "core/replay.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/stringtable.h"
#include "core/textconvert.h"
#include "core/timemanager.h"
#include "graphics/flash.h"
#include "graphics/fontmanager.h"
#include "graphics/particlesystem.h"
#include "graphics/renderdevice.h"
#include "graphics/renderer.h"
#include "graphics/texturemanager.h"
#include "graphics/videoplayer.h"
#include "gui/cursor.h"
#include "gui/widgetfactory.h"
#include "gui/widgetmanager.h"
#include "platform/system/quitrequest.h"
#include "platform/window/keystate.h"
#include "platform/window/systemmessagebox.h"
#include "script/lua.h"
#include "sound/audiomanager.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <list>

namespace bw
{
namespace core
{
// Set by the constructor and cleared by the destructor; callbacks that can run outside that span
// test it for null.
CApplication* g_Application = nullptr;

namespace
{
using diag::LogError;
using diag::LogInfo;
using diag::LogTrace;
using diag::LogWarning;

// The text goes in as an argument of "%s", so a percent sign in it is not taken for a format.
void Log(int level, const char* text)
{
    diag::CLog::GetInstance()->Write("app", level, "%s", text);
}

const char* const Settings = "game.xml: settings";

// A whole decimal number from 0 up; anything else is reported and read as 0,
// also beyond the range (a debug level clamped up would turn debugging on).
int SettingNumber(const CSettingsGroup& group, const char* name)
{
    const std::string& text = group.GetValue(name);
    const diag::NumberRead<long long> read =
        diag::ReadDataInt(text.c_str(), diag::NumberRule::Whole, 0, INT_MAX);
    if (!read.problem)
        return static_cast<int>(read.value);
    diag::ReportData("app", Settings, name, read.problem, text, "0");
    return 0;
}

// Draws the replay markers with the renderer, in game coordinates.
class RendererCanvas : public replay::IReplayCanvas
{
public:
    explicit RendererCanvas(graphics::CRenderer* renderer) : m_Renderer(renderer) {}
    void FillPoly4(const misc::Poly4& poly, const graphics::Color& color) override
    {
        m_Renderer->RenderFilledPoly4(poly, color);
    }

private:
    graphics::CRenderer* m_Renderer;
};

// The high bit tells that the key is down at this moment; the low bit, which has another meaning,
// is masked out.
bool IsKeyHeld(int vk)
{
    return (GetAsyncKeyState(vk) & 0x8000) != 0;
}

// A plain function without state, which Init hands to the audio manager and the particle system.
// Without an application the level is 0.
unsigned QueryDebugLevel()
{
    return g_Application ? g_Application->GetDebugLevel() : 0;
}

// The per-user folder of a game that names neither company nor product (its
// log never lands in the root of the user's data folder), and the product
// of a game whose product can name no folder.
const wchar_t* const UnnamedGameFolder = L"Unnamed game";

// A folder name is one path component, at most this many bytes of UTF-8.
const size_t MaxFolderNameBytes = 255;
// The product also names the single-instance lock, "<product>MutexBW".
const size_t MaxProductBytes = MaxFolderNameBytes - 7;
// What the per-user folder leaves of MaxPath for the files kept in it:
// "saves/", a save named by the longest GUID with "_bonus.sav", and more.
const size_t RoomForFiles = 96;

// Why a company or product name, as the string table gave it, can name no
// folder of the user's data folder; null when it can.
const char* const UnknownString = "names a string the string table does not have";

// Returns the first reason that applies. The length is measured in UTF-8 bytes, not characters:
// 200 Cyrillic letters take 400 bytes and are refused at a limit of 255.
const char* FolderNameProblem(const std::wstring& name, bool allFound, size_t maxBytes)
{
    if (!allFound)
        return UnknownString;
    if (!core::IsPlainFolderName(name))
        return "holds a path separator or is a dot name";
    if (misc::WideToUtf8(name).size() > maxBytes)
        return "is too long for a folder name";
    return nullptr;
}

// A company or product (setting) refused for problem: found is the name as
// game.xml gives it, fallback what takes its place.
void ReportFolderName(const char* setting, const char* problem, const std::string& found,
                      const wchar_t* fallback)
{
    diag::ReportData("app", Settings, setting, problem, found,
                     *fallback ? "\"" + misc::WideToUtf8(fallback) + "\""
                               : std::string("no folder of its own"));
}

// The company or product of game.xml; a name that can name no folder is
// reported and the fallback is used ("" for the company: no folder of its
// own).
std::wstring FolderNameSetting(const CSettingsGroup& settings, const char* name, size_t maxBytes,
                               const wchar_t* fallback)
{
    const std::string& text = settings.GetValue(name);
    // Starts as true, so a text in which no lookup fails counts as found.
    bool allFound = true;
    const std::wstring value =
        misc::CStringTable::Instance()->FormatByStringsID(misc::AnsiToWide(text), &allFound);
    const char* problem = FolderNameProblem(value, allFound, maxBytes);
    if (!problem)
        return value;
    ReportFolderName(name, problem, text, fallback);
    return fallback;
}

// A per-user folder in which the engine's files fit MaxPath.
bool LeavesRoomForFiles(const std::wstring& folder)
{
    // Counted in wide characters: the folder plus 96 must stay below MaxPath. An empty folder
    // counts as leaving no room.
    return !folder.empty() && folder.size() + RoomForFiles < MaxPath;
}

std::wstring GameFolder(const std::wstring& company, const std::wstring& product)
{
    const std::wstring first = company.empty() && product.empty() ? UnnamedGameFolder : company;
    return core::AppendPath(core::AppendPath(core::GetAppDataPath(), first), product);
}
} // namespace

// The steps build on each other: the string table serves the settings, the settings name the
// folder, the folder holds the log, and the log takes the report on removed temporaries. Moving
// one of them up leaves it without its input.
CApplication::CApplication()
    : m_State(StateCreated), m_Version(0), m_Settings(nullptr), m_ResourceDeclarations(nullptr),
      m_SystemIntegration(nullptr), m_Renderer(nullptr), m_WidgetManager(nullptr), m_Minimized(false),
      m_Activated(true), m_EffectivelyActive(true), m_MediaPaused(false), m_DebugLevel(0),
      m_ShutDownDone(false), m_ShutdownRequested(false), m_GaveWay(false), m_LoadStepsTotal(0),
      m_LoadStepsDone(0), m_WindowWidth(1024), m_WindowHeight(768), m_RepaintOnce(false)
{
    // Installed before the other steps, so that a message raised by one of them has a presenter.
    diag::message::SetPresenter(platform::ShowSystemMessageBox);
    m_Settings = new CSettings();
    m_ResourceDeclarations = new CResourceDeclarations();
    m_Renderer = new graphics::CRenderer();
    m_RendererHost.reset(new RendererHost(*this));
    m_Renderer->SetHost(m_RendererHost.get());
    m_WidgetManager = new gui::CWidgetManager();
    srand(static_cast<unsigned>(CTimeManager::GetInstance()->GetCurrentTime()));
    // Both globals are set before the settings are read and the services wired, so code called
    // from those steps can already find the application.
    g_Application = this;
    g_ApplicationHost = this;
    // ReadGameSettings resolves the company, the product and the title through this table, so it
    // has to be loaded by then.
    misc::CStringTable::Instance()->Load();
    ReadGameSettings();
    CreateAppDataFolder();
    std::wstring logPath = m_AppDataFolder + L"/log.bwlog";
    if (!m_AppDataFolder.empty())
        diag::CLog::GetInstance()->Open(logPath.c_str());
    Log(LogInfo, "app created");
    RemoveStaleTemporaries();
    WireServices();
}

CApplication::~CApplication()
{
    // Returns at once if Tick has already shut the application down; otherwise the widgets and the
    // device are released here, while all the objects still exist.
    DoShutdown();
    Log(LogInfo, "app destroyed");
    diag::CLog::GetInstance()->Flush();
    // The owned services go with the application (their users are gone by
    // now; nothing at exit reaches them).
    if (gui::GuiHost::Get() == m_GuiHost.get())
        gui::GuiHost::Set(nullptr);
    // The bind hook and the pointer mover lead back into this object, so both are taken out before
    // its parts are deleted.
    lua::CLua::SetApplicationBindHook(nullptr);
    replay::CPlayback::CreateInstance()->SetPointerMover(nullptr);
    delete m_WidgetManager;
    // The renderer's host passes view changes on to the widget manager, which has just been
    // deleted; without its host the renderer can no longer reach it.
    m_Renderer->SetHost(nullptr);
    delete m_Renderer;
    delete m_ResourceDeclarations;
    delete m_Settings;
    // Cleared just when they still point here, so the pointers of another application created
    // since would stay.
    if (g_Application == this)
        g_Application = nullptr;
    if (g_ApplicationHost == this)
        g_ApplicationHost = nullptr;
}

void CApplication::ReadGameSettings()
{
    m_Settings->LoadXml("game.xml");
    const CSettingsGroup& settings = m_Settings->GetChild("settings");
    // The cast keeps the value, as SettingNumber returns 0 to INT_MAX.
    m_DebugLevel = static_cast<unsigned>(SettingNumber(settings, "debug"));
    m_CompanyName = FolderNameSetting(settings, "company", MaxFolderNameBytes, L"");
    // The product falls back to a real folder name, whereas the company falls back to an empty
    // one.
    m_ProductName = FolderNameSetting(settings, "product", MaxProductBytes, UnnamedGameFolder);
    m_Version = SettingNumber(settings, "version");
    if (settings.IsValue("full_version"))
        m_FullVersion = misc::AnsiToWide(settings.GetValue("full_version"));
    const std::string& title = settings.GetValue("window_title");
    bool allFound = true;
    m_WindowTitle = misc::CStringTable::Instance()->FormatByStringsID(misc::AnsiToWide(title), &allFound);
    // An empty title and one with an unknown string both get the default title, but just the
    // unknown string is reported. The product and version have to be read before this point,
    // because the default is made of them.
    if (m_WindowTitle.empty() || !allFound)
    {
        m_WindowTitle = DefaultWindowTitle(m_ProductName, m_FullVersion, m_Version);
        // A string the table does not have would show its miss text as the title.
        if (!allFound)
            diag::ReportData("app", Settings, "window_title", UnknownString, title,
                             "\"" + misc::WideToUtf8(m_WindowTitle) + "\"");
    }
}

// A full version text wins over the number. Otherwise the number is split by hundreds: product
// "Game" with version 123 gives "Game 1.23".
std::wstring CApplication::DefaultWindowTitle(const std::wstring& product, const std::wstring& fullVersion,
                                              int version)
{
    std::wstring title = product + L" ";
    if (!fullVersion.empty())
        return title + fullVersion;
    return title + std::to_wstring(version / 100) + L"." + std::to_wstring(version % 100);
}

// Tries the folder from the settings first, then the one for an unnamed game, and at last does
// without a folder. An empty m_AppDataFolder stands for that last case, and the constructor then
// opens no log.
void CApplication::CreateAppDataFolder()
{
    m_AppDataFolder = GameFolder(m_CompanyName, m_ProductName);
    // Names that fit one folder each may be too long together.
    if (!LeavesRoomForFiles(m_AppDataFolder))
    {
        const char* const tooLong = "makes the per-user folder too long";
        if (!m_CompanyName.empty())
            ReportFolderName("company", tooLong, misc::WideToUtf8(m_CompanyName), L"");
        // A product that already is the fallback is not reported as replaced by itself.
        if (!m_ProductName.empty() && m_ProductName != UnnamedGameFolder)
            ReportFolderName("product", tooLong, misc::WideToUtf8(m_ProductName), UnnamedGameFolder);
        // The members change along with the path, so the names read later agree with the folder in
        // use.
        m_CompanyName.clear();
        m_ProductName = UnnamedGameFolder;
        m_AppDataFolder = GameFolder(m_CompanyName, m_ProductName);
    }
    // Reached with either folder. If even the unnamed one does not fit, the user's data folder
    // itself is too long, and no other name would help.
    if (!LeavesRoomForFiles(m_AppDataFolder))
    {
        diag::CLog::GetInstance()->Write(
            "app", LogError,
            "the user's data folder \"%s\" leaves no room for the game's folder: "
            "there is no log and nothing is saved",
            ToSystemPath(core::GetAppDataPath()).c_str());
        m_AppDataFolder.clear();
        return;
    }
    // The folder keeps the user's default permissions: nothing is opened to
    // other accounts.
    if (!core::IsPathExists(m_AppDataFolder))
        CreateDirectoryTree(m_AppDataFolder);
}

// Saves killed mid-write leave their temporary files in the folders the
// engine writes to: the user's folder, all of it (the engine's own), and of
// the game's folder the folder itself and that of its caches; nothing else
// of the game's folder is looked through.
void CApplication::RemoveStaleTemporaries()
{
    int removed = CAtomicFile::RemoveStaleTemporaries(ToSystemPath(m_AppDataFolder), true);
    for (const char* folder : {".", "properties"})
        removed += CAtomicFile::RemoveStaleTemporaries(folder, false);
    if (removed > 0)
        diag::CLog::GetInstance()->Write("app", LogInfo, "removed %d temporary files of interrupted saves",
                                         removed);
}

// The callbacks through which lower layers reach the application and the
// platform window.
void CApplication::WireServices()
{
    InstallMediaSounds();
    // The function captures nothing and looks the application up at the time of the call, so it
    // does no harm when there is none.
    lua::CLua::SetApplicationBindHook(
        [](lua::CLua& lua)
        {
            if (g_Application)
                g_Application->OnBindLua(lua);
        });
    m_GuiHost.reset(new GuiHost(*this));
    gui::GuiHost::Set(m_GuiHost.get());
    replay::CPlayback::CreateInstance()->SetPointerMover(
        [this](const misc::Vector<int>& point)
        {
            if (!m_SystemIntegration)
                return;
            // Game coordinates are scaled and moved by the active area's corner: with scale 1.5
            // and an active area starting at X 100, game X 200 becomes window X 400. The result is
            // relative to the client area, so it is turned into screen coordinates before the
            // cursor is set.
            misc::Rect<float> active = m_Renderer->GetActiveRect();
            const misc::Vector<float>& scale = m_Renderer->GetScale();
            misc::Vector<int> window(
                static_cast<int>(std::trunc(point.X * scale.X)) + static_cast<int>(std::trunc(active.X)),
                static_cast<int>(std::trunc(point.Y * scale.Y)) + static_cast<int>(std::trunc(active.Y)));
            m_SystemIntegration->ClientToScreen(&window);
            m_SystemIntegration->SetCursorPos(&window);
        });
}

const CSettingsGroup* CApplication::GuiHost::GetSettings()
{
    return m_App.m_Settings;
}

// Without a platform layer the point stays as the caller passed it, here and in the two
// conversions below.
void CApplication::GuiHost::GetCursorPos(misc::Vector<int>* point)
{
    if (m_App.m_SystemIntegration)
        m_App.m_SystemIntegration->GetCursorPos(point);
}

void CApplication::GuiHost::SetCursorPos(const misc::Vector<int>* point)
{
    if (m_App.m_SystemIntegration)
        m_App.m_SystemIntegration->SetCursorPos(point);
}

void CApplication::GuiHost::ScreenToClient(misc::Vector<int>* point)
{
    if (m_App.m_SystemIntegration)
        m_App.m_SystemIntegration->ScreenToClient(point);
}

void CApplication::GuiHost::ClientToScreen(misc::Vector<int>* point)
{
    if (m_App.m_SystemIntegration)
        m_App.m_SystemIntegration->ClientToScreen(point);
}

void CApplication::GuiHost::SetCursorType(int shape, bool apply)
{
    if (m_App.m_SystemIntegration)
        m_App.m_SystemIntegration->SetCursorType(shape, apply);
}

void CApplication::GuiHost::ShowSystemCursor(bool show)
{
    if (m_App.m_SystemIntegration)
        m_App.m_SystemIntegration->ShowSystemCursor(show);
}

void CApplication::GuiHost::RunModalLoop()
{
    if (m_App.m_SystemIntegration)
        m_App.m_SystemIntegration->RunModalLoop();
}

// The caller gets a borrowed pointer: the smart pointer it is taken from ends with this statement,
// so the window lives on just as long as something else holds it.
gui::CBaseWindow* CApplication::GuiHost::GetTopWindow()
{
    return m_App.GetTopWindow().get();
}

void CApplication::GuiHost::EndModalLoop()
{
    if (m_App.m_SystemIntegration)
        m_App.m_SystemIntegration->EndModalLoop();
}

HWND CApplication::RendererHost::GetWindowHandle()
{
    return m_App.m_SystemIntegration ? m_App.m_SystemIntegration->GetMainWindowHandle() : nullptr;
}

void CApplication::RendererHost::GetClientSize(unsigned* width, unsigned* height)
{
    // Negative sizes become 0 below, since the cast would turn -1 into 4294967295.
    misc::Rect<int> client;
    if (m_App.m_SystemIntegration)
        m_App.m_SystemIntegration->GetClientRect(&client);
    *width = static_cast<unsigned>(client.Width > 0 ? client.Width : 0);
    *height = static_cast<unsigned>(client.Height > 0 ? client.Height : 0);
}

void CApplication::RendererHost::SetViewTransform(const misc::Rect<float>& view,
                                                  const misc::Vector<float>& scale)
{
    m_App.m_WidgetManager->SetViewTransform(view, scale);
}

CTimeManager* CApplication::GetTimeManager() const
{
    return CTimeManager::GetInstance();
}

CTextureManager* CApplication::GetTextureManager() const
{
    return CTextureManager::Instance();
}

CFontManager* CApplication::GetFontManager() const
{
    return CFontManager::Instance();
}

CAudioManager* CApplication::GetAudioManager() const
{
    return CAudioManager::GetInstance();
}

// A false result has two meanings, which m_GaveWay tells apart: true when another instance already
// runs, false when the platform layer is absent or fails to start.
bool CApplication::Init()
{
    Log(LogInfo, "app init...");
    m_Renderer->EnumerateResolutions();
    gui::RegisterGuiWidgets();
    const CSettingsGroup& settings = m_Settings->GetChild("settings");
    // On demand loading is the default. A missing value or "true" leaves it on; another value,
    // such as "false" or "1", turns it off.
    bool allOnDemand = !(settings.IsValue("all_on_demand") && settings.GetValue("all_on_demand") != "true");
    if (!m_SystemIntegration)
        return false;
    // Tested before the platform layer starts up, so a second instance leaves without having
    // initialised it.
    m_GaveWay = !m_SystemIntegration->CheckSingleInstance();
    if (m_GaveWay)
        return false;
    if (!m_SystemIntegration->Init())
    {
        Log(LogError, "error in m_SystemIntegration->Init");
        return false;
    }
    // The two managers are configured after the last early return, so a failed start leaves their
    // settings alone.
    CTextureManager::Instance()->SetAllOnDemand(allOnDemand);
    CAudioManager* audio = CAudioManager::GetInstance();
    audio->SetAllOnDemand(allOnDemand);
    audio->SetDebugLevelQuery(&QueryDebugLevel);
    graphics::CParticleSystem::SetDebugLevelQuery(&QueryDebugLevel);
    Log(LogInfo, "app init complete...");
    return true;
}

void CApplication::Load()
{
    Log(LogInfo, "loading...");
    m_State = StateLoading;
    DoLoad();
    // DoLoad can end in a shutdown; that state has to stand and must not be overwritten with
    // running.
    if (m_State != StateShutDown)
        m_State = StateRunning;
    Log(LogInfo, "loading complete");
}

void CApplication::DoLoad()
{
    Log(LogTrace, "CApplication::DoLoad() start");
    // Nothing is loaded here; the step counters just start again from zero.
    m_LoadStepsTotal = 0;
    m_LoadStepsDone = 0;
    Log(LogTrace, "CApplication::DoLoad() end");
}

void CApplication::Run()
{
    if (m_SystemIntegration)
        m_SystemIntegration->Run();
}

void CApplication::Stop()
{
    // From here the process ends within the quit bound, whatever runs.
    platform::ArmQuitWatchdog();
    OnClose();
    if (m_SystemIntegration)
        m_SystemIntegration->Stop();
}

// Runs once, from Tick or from the destructor. The widgets are cleared first, then the device is
// released while the platform layer that supplies its window handle is still up, and that layer
// goes after it.
void CApplication::DoShutdown()
{
    if (m_ShutDownDone)
        return;
    Log(LogTrace, "shutdown...");
    // Set before the teardown begins, so that Load, if it is still under way, does not report the
    // application as running.
    m_State = StateShutDown;
    m_WidgetManager->Clear();
    m_Renderer->ReleaseDevice(false);
    if (m_SystemIntegration)
        m_SystemIntegration->Shutdown();
    // Nothing clips the cursor on this platform, so there is no clip to release.
    CFrameLimiter::Global().Stop();
    // From here on OnWindowMessage passes messages straight to the default procedure, and a second
    // DoShutdown returns at once.
    m_ShutDownDone = true;
    Log(LogInfo, "shutdown complete...");
}

void CApplication::LimitFPS(unsigned fps)
{
    CFrameLimiter::Global().SetFps(fps);
}

void CApplication::SetMainWindow(const gui::BaseWindowPtr& window)
{
    m_WidgetManager->SetMainWindow(window);
}

gui::BaseWindowPtr CApplication::GetMainWindow() const
{
    return m_WidgetManager->GetMainWindow();
}

gui::BaseWindowPtr CApplication::GetTopWindow() const
{
    // Follows the chain of child windows from the main window to the last one, for example from
    // the main window through a dialog to the dialog's own child. Without a main window the result
    // is null.
    gui::BaseWindowPtr window = GetMainWindow();
    while (window && window->GetChildWindow())
        window = window->GetChildWindow();
    return window;
}

// Gives the size last asked of ChangeScreenMode, or 1024 by 768 before the first call, not the
// size that was fitted or chosen from it. Either pointer may be null.
void CApplication::GetWindowSize(int* width, int* height) const
{
    if (width)
        *width = m_WindowWidth;
    if (height)
        *height = m_WindowHeight;
}

void CApplication::Tick()
{
    // Lines of the frames before reach the disk; folded runs are counted.
    diag::CLog::GetInstance()->Tick();
    diag::message::Tick();
    if (!IsActive())
    {
        // An inactive application gives up the processor for 50 ms a round, at most about 20
        // rounds a second. While loading it goes on with the frame all the same, so that loading
        // does not stand still in the background.
        SleepMs(50);
        if (m_State != StateLoading && m_State != StateLoadingInactive)
            return;
    }
    CFrameLimiter::Global().WaitFrame();
    // Recorded input is fed in before the widgets update, so they see it in the same frame.
    replay::CPlayback::CreateInstance()->Step(*m_WidgetManager);
    lua::CLua::StepGarbageCollection();
    m_WidgetManager->Update();
    // Render draws nothing until this is set, so the first picture shows windows that have been
    // updated at least once.
    m_WindowsUpdated = true;
    CTimeManager::GetInstance()->Update();
    CAudioManager::GetInstance()->Update();
    CTextureManager::Instance()->Update();
    OnTick();
    UpdateCursor();
    // A requested shutdown waits for the end of the frame, when the updates above no longer need
    // the widgets and the device.
    if (m_ShutdownRequested)
        DoShutdown();
}

void CApplication::UpdateCursor()
{
    if (!m_SystemIntegration)
        return;
    misc::Vector<int> point;
    m_SystemIntegration->GetCursorPos(&point);
    m_SystemIntegration->ScreenToClient(&point);
    misc::Rect<int> client;
    m_SystemIntegration->GetClientRect(&client);
    // The right and bottom edges are outside: in a client area 800 wide from 0, X 0 to 799 counts.
    // Beyond the window the game's cursor is left alone.
    if (point.X >= client.X && point.X < client.X + client.Width && point.Y >= client.Y &&
        point.Y < client.Y + client.Height)
        gui::CCursor::Instance()->Update();
}

void CApplication::Render()
{
    // A display change asked for while the window is minimised waits for a later frame.
    if (!m_Minimized)
        m_Renderer->ApplyPendingDisplayChange();
    // m_RepaintOnce lets one frame through after the window is restored, even if the application
    // is not the active one yet. It is used up here whether or not the frame gets drawn.
    bool draw = (!m_ShutDownDone && !m_Minimized && m_Activated) || m_RepaintOnce;
    m_RepaintOnce = false;
    // BeginScene is tested last, so a scene is not opened for a frame that is skipped, and
    // EndScene below is reached just after a successful BeginScene.
    if (!draw || !m_WindowsUpdated || !m_Renderer->BeginScene())
        return;
    Draw(m_Renderer);
    // Drawn after the widgets, so the replay markers lie on top of them.
    RendererCanvas canvas(m_Renderer);
    replay::CPlayback::CreateInstance()->DrawIndicator(canvas);
    replay::CRecord::CreateInstance()->DrawIndicator(canvas);
    if (!m_Minimized && m_Activated)
        gui::CCursor::Instance()->Draw(m_Renderer);
    // The bars come last and cover whatever the widgets, the markers or the cursor drew outside
    // the game's area.
    DrawLetterboxBars();
    m_Renderer->EndScene();
}

void CApplication::Draw(graphics::CRenderer* renderer)
{
    m_WidgetManager->Draw(renderer);
}

// The margin is measured in window pixels and divided by the scale to get game units. With
// active.X 160 and scale 2 the bars are 80 wide, one from -80 to 0 and one from the source width
// outwards. Bars stand at the sides or at top and bottom, not both.
void CApplication::DrawLetterboxBars()
{
    misc::Rect<float> active = m_Renderer->GetActiveRect();
    const misc::Vector<float>& scale = m_Renderer->GetScale();
    misc::Vector<int> source = m_Renderer->GetSourceResolution();
    float sw = static_cast<float>(source.X), sh = static_cast<float>(source.Y);
    const graphics::Color black(0, 0, 0, 255);
    if (active.X > 0)
    {
        float m = active.X / scale.X;
        m_Renderer->RenderFilledPoly4(misc::Poly4FromRect(misc::Rect<float>(-m, 0, m, sh)), black);
        m_Renderer->RenderFilledPoly4(misc::Poly4FromRect(misc::Rect<float>(sw, 0, m, sh)), black);
    }
    else if (active.Y > 0)
    {
        float m = active.Y / scale.Y;
        m_Renderer->RenderFilledPoly4(misc::Poly4FromRect(misc::Rect<float>(0, -m, sw, m)), black);
        m_Renderer->RenderFilledPoly4(misc::Poly4FromRect(misc::Rect<float>(0, sh, sw, m)), black);
    }
}

// Sound (and, on activation changes, video and Flash) paused or resumed.
void CApplication::PauseMedia(bool pause, bool withVideo)
{
    CAudioManager::GetInstance()->PauseAll(pause);
    if (withVideo)
    {
        if (pause)
            graphics::CVideoPlayer::PauseActive();
        else
            graphics::CVideoPlayer::ResumeActive();
    }
    // Flash lies outside the withVideo test and follows the sound in both cases.
    graphics::CFlash::PauseAll(pause);
    // Remembered so that OnSize and UpdateActivation, which can both react to one change of the
    // window, do not pause or resume twice.
    m_MediaPaused = pause;
}

// The application counts as active when it is both activated and not minimised. Comparing with the
// last result makes a second message about the same change do nothing, as when a window loses
// activation and is then minimised.
void CApplication::UpdateActivation()
{
    bool active = m_Activated && !m_Minimized;
    if (active == m_EffectivelyActive)
        return;
    m_EffectivelyActive = active;
    // Time runs on when activation is lost during loading. In the other cases it is paused and
    // resumed with the application.
    if (!(m_State == StateLoading && !active))
        CTimeManager::GetInstance()->Pause(!active);
    if (active)
    {
        if (m_State == StateLoadingInactive)
            m_State = StateLoading;
        if (m_MediaPaused)
            PauseMedia(false, true);
    }
    else
    {
        // Full screen loading gets a state of its own, which Tick treats like loading; becoming
        // active again turns it back.
        if (m_Renderer->IsFullscreen() && m_State == StateLoading)
            m_State = StateLoadingInactive;
        // The pointer now belongs to other programs, so the capture is released and the system
        // cursor made visible.
        m_WidgetManager->ReleaseCapture();
        if (m_SystemIntegration)
            m_SystemIntegration->ShowSystemCursor(true);
        if (!m_MediaPaused)
            PauseMedia(true, true);
    }
    OnActivate(active);
}

void CApplication::OnSize(WPARAM type)
{
    bool minimized = type == SIZE_MINIMIZED;
    if (minimized != m_Minimized)
    {
        // Stored before UpdateActivation at the end, which works out the new activity from it.
        m_Minimized = minimized;
        if (minimized && !m_MediaPaused)
            PauseMedia(true, false);
        else if (!minimized)
        {
            // A restored window may not be activated yet, and Render would then leave it without a
            // picture.
            m_RepaintOnce = true;
            if (m_MediaPaused)
                PauseMedia(false, false);
        }
    }
    UpdateActivation();
}

// Ctrl+Alt+P or Ctrl+Alt+F1: playback of the file "replay" starts, or stops.
bool CApplication::HandleReplayHotKey(WPARAM key)
{
    // The code 'P' is that of the key, so it does not depend on Shift; VK_MENU is the Alt key. A
    // true result tells OnWindowMessage to keep the key from the widgets.
    if (!IsKeyHeld(VK_MENU) || !IsKeyHeld(VK_CONTROL) || (key != 'P' && key != VK_F1))
        return false;
    replay::CPlayback* playback = replay::CPlayback::CreateInstance();
    if (playback->IsPlaying())
        playback->Stop();
    else
    {
        playback->LoadEvents(L"replay");
        playback->Start();
    }
    return true;
}

// ChangeScreenMode calls this after a change that took effect, and the next one before it starts.
// Both do nothing here.
void CApplication::OnScreenModeChanged(bool, bool, int, int) {}

void CApplication::OnScreenModeChanging(bool, bool, int, int) {}

bool CApplication::IsFullscreenMode() const
{
    return m_Renderer->IsFullscreen();
}

// Reports what the renderer really uses, which can differ from the size GetWindowSize gives. All
// three pointers must be valid, unlike there.
void CApplication::GetScreenMode(int* width, int* height, bool* bpp32) const
{
    *width = static_cast<int>(m_Renderer->GetWidth());
    *height = static_cast<int>(m_Renderer->GetHeight());
    *bpp32 = m_Renderer->Is32BPP();
}

// Just notes the wish; Render carries it out before a later frame, outside of a scene.
void CApplication::RequestDisplayChange(bool bpp32)
{
    m_Renderer->SetDisplayChangePending(bpp32);
}

// Full screen: the first listed mode of the asked size (either orientation)
// and colour depth, else of that size with the other depth, else the last one.
static void ChooseFullscreenMode(const std::list<graphics::Resolution>& modes, int& width, int& height,
                                 bool& bpp32)
{
    // Asked for 800 by 600 at 32 bits with 640x480x32, 800x600x16 and 1024x768x32 listed, the
    // result is 800 by 600 at 16 bits; asked for 900 by 700 it is the last mode, 1024 by 768.
    const graphics::Resolution* otherDepth = nullptr;
    for (const graphics::Resolution& mode : modes)
    {
        bool sameSize = (static_cast<int>(mode.Width) == width && static_cast<int>(mode.Height) == height) ||
                        (static_cast<int>(mode.Width) == height && static_cast<int>(mode.Height) == width);
        if (!sameSize)
            continue;
        // An exact match leaves the request untouched, so a size given in the other orientation
        // stays as the caller wrote it.
        if (mode.Bpp32 == bpp32)
            return;
        if (!otherDepth)
            otherDepth = &mode;
    }
    if (otherDepth)
    {
        bpp32 = !bpp32;
        return;
    }
    // Without a list there is nothing to choose from, and the request goes on unchanged.
    if (modes.empty())
        return;
    width = static_cast<int>(modes.back().Width);
    height = static_cast<int>(modes.back().Height);
    bpp32 = modes.back().Bpp32;
}

bool CApplication::ChangeScreenMode(bool fullscreen, bool bpp32, int width, int height)
{
    m_WindowWidth = width;
    m_WindowHeight = height;
    OnScreenModeChanging(fullscreen, bpp32, width, height);
    // Noted before anything is touched; the comparison at the end needs the old mode to tell
    // whether something changed.
    unsigned oldWidth = m_Renderer->GetWidth(), oldHeight = m_Renderer->GetHeight();
    bool oldBpp32 = m_Renderer->Is32BPP(), oldFullscreen = m_Renderer->IsFullscreen();
    // A size of 0 asks for the desktop's size and forces full screen with 32 bits, whatever the
    // caller passed for these.
    if (width == 0 || height == 0)
    {
        if (m_SystemIntegration)
            m_SystemIntegration->GetDesktopSize(&width, &height);
        fullscreen = true;
        bpp32 = true;
    }
    if (fullscreen)
    {
        std::list<graphics::Resolution> modes;
        m_Renderer->GetAvailableResolutions(modes);
        ChooseFullscreenMode(modes, width, height, bpp32);
    }
    // The switch can take a while, and the pause keeps that time out of the game; it ends below on
    // success and on failure alike.
    CTimeManager::GetInstance()->Pause(true);
    if (!fullscreen)
    {
        if (oldFullscreen)
        {
            // The device leaves full screen before the window is fitted, since the work area is
            // read from the desktop and the full screen mode may have altered that.
            m_Renderer->ReleaseDevice(true);
            graphics::CRenderDevice::Instance().CreateOrReset(
                m_SystemIntegration ? m_SystemIntegration->GetMainWindowHandle() : nullptr,
                static_cast<unsigned>(width), static_cast<unsigned>(height), false);
        }
        misc::Rect<int> fitted = FitWindowToWorkArea(width, height);
        width = fitted.Width;
        height = fitted.Height;
    }
    Log(LogInfo, "change screen mode...");
    bool changed = false;
    // The renderer is set up just when the platform layer has made the window, because it takes
    // its handle from there.
    if (m_SystemIntegration && m_SystemIntegration->CreateMainWindow(fullscreen, bpp32, width, height) &&
        m_Renderer->InitWindow(fullscreen, bpp32, static_cast<unsigned>(width),
                               static_cast<unsigned>(height)))
    {
        // Judged by what the renderer reports, not by what was asked. A false result therefore
        // means either a failure or a mode equal to the old one.
        changed = m_Renderer->GetWidth() != oldWidth || m_Renderer->GetHeight() != oldHeight ||
                  m_Renderer->Is32BPP() != oldBpp32 || m_Renderer->IsFullscreen() != oldFullscreen;
        Log(LogInfo, "screen mode changed");
        if (changed)
            OnScreenModeChanged(fullscreen, bpp32, width, height);
    }
    CTimeManager::GetInstance()->Pause(false);
    // The window has just been set up for display, so an earlier minimised state no longer holds,
    // and UpdateActivation acts on that.
    m_Minimized = false;
    UpdateActivation();
    Log(LogInfo, "change screen mode complete");
    return changed;
}

// Takes and returns the size of the client area, while the comparison with the work area uses the
// adjusted window size. A window that fits keeps its size.
misc::Rect<int> CApplication::FitWindowToWorkArea(int width, int height)
{
    misc::Rect<int> window(0, 0, width, height);
    if (m_SystemIntegration)
        m_SystemIntegration->AdjustWindowSize(&window);
    // Window sizes here are in the desktop's own units: a scale of 1.
    int w = width, h = height;
    // Without a platform layer the work area has no practical limit, and the size comes back
    // unchanged.
    misc::Rect<int> work(0, 0, INT_MAX, INT_MAX);
    if (m_SystemIntegration)
        m_SystemIntegration->GetWorkArea(&work);
    if (window.Width <= work.Width && window.Height <= work.Height)
        return misc::Rect<int>(0, 0, w, h);
    // The difference between client and window size is the frame. A client of 1280 by 1024 in a
    // window of 1296 by 1063 on a work area of 1280 by 984 gives 1249 by 930, with 15 units to
    // spare each way.
    w = w - window.Width + work.Width - 15;
    h = h - window.Height + work.Height - 15;
    misc::Vector<int> source = m_Renderer->GetSourceResolution();
    // The test of h also keeps the division below from a zero or negative height.
    if (source.X > 0 && source.Y > 0 && h > 0)
    {
        float aspect = static_cast<float>(source.X) / static_cast<float>(source.Y);
        // Shrinks the side that is too long for the source's proportions, so the result stays
        // inside the space found above. For a source of 1024 by 768, 1249 by 930 becomes 1240 by
        // 930.
        if (static_cast<float>(w) / static_cast<float>(h) > aspect)
            w = static_cast<int>(h * aspect);
        else
            h = static_cast<int>(w / aspect);
    }
    return misc::Rect<int>(0, 0, w, h);
}

void CApplication::OnWindowMessage()
{
    // A reference to the platform layer's own record, so a result written here reaches it.
    MessageRecord& m = m_SystemIntegration->GetCurrentMessage();
    if (m_ShutDownDone)
    {
        // The widgets are cleared and the device is released by now, so late messages get the
        // default treatment alone.
        m_SystemIntegration->CallDefaultWindowProc();
        return;
    }
    switch (m.message)
    {
    case WM_SIZE:
        if (m.wparam == SIZE_MAXIMIZED)
        {
            // The game never runs maximised.
            m_SystemIntegration->RestoreMainWindow();
            return;
        }
        OnSize(m.wparam);
        break;
    case WM_CLOSE:
    case WM_QUIT:
    case WM_ENDSESSION:
        // The message still goes on to the widgets, if the application is active, and to the
        // default procedure.
        Stop();
        break;
    case WM_ACTIVATEAPP:
        // A nonzero wparam means that the application is being activated.
        m_Activated = m.wparam != 0;
        UpdateActivation();
        break;
    case WM_SETCURSOR:
        gui::CCursor::Instance()->Refresh();
        m.result = 1;
        break;
    case WM_KEYDOWN:
        if (HandleReplayHotKey(m.wparam))
        {
            // The hot key ends here: neither the widgets nor the default procedure see it.
            m.result = 1;
            return;
        }
        break;
    default:
        break;
    }
    // The cases above run in an inactive application too, which is how it learns of its
    // activation; the widgets get messages just while it is active.
    if (IsActive())
        m_WidgetManager->ProcessMessage(m.message, m.wparam, m.lparam);
    m_SystemIntegration->CallDefaultWindowProc();
}
} // namespace core
} // namespace bw
