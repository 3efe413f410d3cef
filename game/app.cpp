/*
 * Runs the game's application object from startup to shutdown. Init sets up the platform and base
 * class, merges the property files, creates the Lua state, and then lets scripts and saved options
 * configure the game before resources are loaded. After that the base class drives it through
 * StartGame, OnTick, Draw and the window events, which are passed on to Lua, the music, the quest
 * engine and the base class. Two pieces of state steer many steps: m_SavesDisabled, which may be
 * set by a missing data folder or by init.lua, and m_State, which selects recording or playback of
 * input.
 */
#include "game/app.h"

#include "anim/clip.h"
#include "anim/clipsloader.h"
#include "app/standaloneapplicationwindows.h"
#include "bindings/bindings.h"
#include "core/filewatcher.h"
#include "core/fsutils.h"
#include "core/gamepack.h"
#include "core/log.h"
#include "core/messagebox.h"
#include "core/numberreader.h"
#include "core/replay.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/textconvert.h"
#include "core/timemanager.h"
#include "game/bindgame.h"
#include "game/constants.h"
#include "game/highscores.h"
#include "game/lifetimes.h"
#include "game/music.h"
#include "game/options.h"
#include "game/profiles.h"
#include "game/questengine.h"
#include "game/windoweffects.h"
#include "graphics/fontmanager.h"
#include "graphics/particledecl.h"
#include "graphics/renderer.h"
#include "graphics/renderstats.h"
#include "graphics/texturedecl.h"
#include "graphics/texturemanager.h"
#include "gui/cursor.h"
#include "script/callluafunction.h"
#include "script/lua.h"
#include "script/scriptpool.h"
#include "sound/audiomanager.h"
#include "sound/sounddeclarations.h"

#include "platform/system/process.h"
#include "platform/window/systemmessagebox.h"

#include <cstdint>
#include <cstdio>

namespace game
{
namespace
{
using bw::core::CSettingsGroup;
using bw::diag::CLog;

const char* const kChannel = "app";

// The text goes through "%s", so a percent sign in it is not read as a format.
void Trace(const char* text)
{
    CLog::GetInstance()->Write(kChannel, bw::diag::LogTrace, "%s", text);
}

// The property files merged into the settings, in their order.
const char* const kPropertyFiles[] = {"properties/constants.xml", "properties/effects.xml",
                                      "properties/guitemplates.xml", "properties/gui.xml"};

// A workload report opens in the desktop's viewer; headless it is only logged.
void ShowReport(const std::string& path)
{
    CLog::GetInstance()->Write(kChannel, bw::diag::LogInfo, "render statistics written to %s", path.c_str());
    if (bw::platform::IsHeadless())
        return;
    if (!bw::platform::StartProgram("xdg-open", {path}))
        CLog::GetInstance()->Write(kChannel, bw::diag::LogWarning, "no viewer for %s", path.c_str());
}

} // namespace

// State of the on-screen frame counter. Frames are counted in frames since lastRefresh, and shown
// holds the total of the last finished interval, so the number on screen changes about once per
// interval. Font and timer are fetched on first use by DrawFrameCounter; the destructor of CApp
// releases the timer.
struct CApp::FrameCounter
{
    bw::String<char, 88> fontId{"basefont"};
    const bw::graphics::CFont* font = nullptr;
    bool on = false;
    int frames = 0;
    int shown = 0;
    bw::core::CTimer* timer = nullptr;
    int lastRefresh = 0;
};

// m_KeysFps starts at 60 to match the limit Init sets; the debug keys step from this value.
CApp::CApp()
    : m_FileWatcher(new bw::misc::CFileWatcher(true, 1000)), m_State(StateNormal), m_SavesDisabled(false),
      m_DesignWidth(1024), m_DesignHeight(768), m_ReplaySaved(false), m_KeysFps(60),
      m_Counter(new FrameCounter())
{
    RegisterWindowEffects();
}

CApp::~CApp()
{
    // Covers an exit that did not pass through OnClose. If the recording was already written
    // there, this does nothing.
    FinishReplay();
    std::fflush(stdout);
    std::fflush(stderr);
    if (m_Counter->timer)
        bw::core::ReleaseTimerHandle(&m_Counter->timer);
    m_FileWatcher.reset();
    m_Lua.reset();
    // The base class's shutdown needs the platform object, which goes
    // before the base class does.
    DoShutdown();
    // m_Platform is destroyed as a member before the base class destructor runs, so the base must
    // not keep a pointer to it.
    SetSystemIntegration(nullptr);
    // The time manager outlives the application: one made again gets a group
    // of its own. A script may have removed this one already.
    GetTimeManager()->RemoveGroupTimer(m_MainTimer.Get());
}

// The order matters. BindLua has to come before either script runs, and PrepareSavesFolder and
// RunInitScript before m_SavesDisabled is tested, as both may set it. LoadSavedState uses the
// design resolution as its default. Returns false only when the base class fails to start; later
// problems are logged or left to the called methods.
bool CApp::Init()
{
    const int luaMemory = LuaMemoryMegabytes(GetSettings()->GetChild("settings"));
    // The pool size is set before BindLua creates the Lua state. The cast comes before the product
    // because in 32-bit arithmetic 4096 megabytes would wrap to 0; 64 gives 67108864 bytes.
    raderero::ScriptPoolSetSize(static_cast<size_t>(luaMemory) * 1048576u);
    bw::misc::anim::CClip::SetLoadInvisibleObjects(false);
    const CSettingsGroup& settings = GetSettings()->GetChild("settings");
    m_Platform.reset(new bw::core::CStandaloneApplicationWindows(
        false, settings.GetValue("pin_to_one_processor") == "true"));
    SetSystemIntegration(m_Platform.get());
    // The per-user data folder is the application object's own; nothing
    // more to build here.
    LimitFPS(60);
    if (!CApplication::Init())
        return false;
    // Below debug level 2 the command line is not looked at, and m_State stays StateNormal.
    if (GetDebugLevel() >= 2)
        ReadReplayState();
    m_MainTimer = GetTimeManager()->AttachGroupTimer(bw::core::TimerGroupId("main"), nullptr);
    LoadProperties();
    BindLua();
    bw::gui::CCursor::Instance()->EnableCustomCursors(true);
    PrepareSavesFolder();
    SetDesignResolution();
    RunInitScript();
    // Without saves no stored options are loaded or applied, so the screen mode is set directly.
    if (m_SavesDisabled)
        ChangeScreenMode(false, true, 1024, 768);
    else
        LoadSavedState();
    RunMainScript();
    ReadFrameCounterSettings();
    LoadResourceTables();
    Trace("CApp::Init(): done");
    if (!m_SavesDisabled)
        questengine::LoadQuestData();
    StartReplay();
    return true;
}

// A missing setting gives the default without a report. One that is present but unreadable, or
// outside 1 to MaxLuaMemory, gives the default too and is logged as an error.
int CApp::LuaMemoryMegabytes(const CSettingsGroup& settings)
{
    if (!settings.IsValue("lua_memory"))
        return DefaultLuaMemory;
    const std::string& text = settings.GetValue("lua_memory");
    const bw::diag::NumberRead<long long> read =
        bw::diag::ReadDataInt(text.c_str(), bw::diag::NumberRule::Exact, INT32_MIN, INT32_MAX,
                              DefaultLuaMemory, 10, bw::diag::EmptyText::NoNumber);
    // The reader's own problem comes first, since the value means little then. A text of "0" reads
    // well but fails the range test and becomes OutOfRange.
    const char* problem = read.problem                                  ? read.problem
                          : read.value < 1 || read.value > MaxLuaMemory ? bw::diag::OutOfRange
                                                                        : nullptr;
    if (!problem)
        return int(read.value);
    bw::diag::ReportData(kChannel, settings, "lua_memory", problem, text, std::to_string(DefaultLuaMemory),
                         bw::diag::LogError);
    return DefaultLuaMemory;
}

// Reads one side of the design resolution. A missing option gives the fallback silently; any value
// that could not be used as written is reported together with the number used instead.
int CApp::ScreenSide(const CSettingsGroup& options, const char* id, int fallback)
{
    const CSettingsGroup* option = OptionElement(options, id);
    if (!option)
        return fallback;
    const std::string& text = option->GetValue("value");
    // Beyond the 32-bit range the number saturates.
    const bw::diag::NumberRead<long long> read =
        bw::diag::ReadDataInt(text.c_str(), bw::diag::NumberRule::Exact, INT32_MIN, INT32_MAX, fallback, 10,
                              bw::diag::EmptyText::NoNumber);
    // Only a number that was read without a problem is replaced here: "-5" with a fallback of 1024
    // gives 1024. When the reader found a problem, the value it returned is kept.
    const bool small = !read.problem && read.value < 1;
    const int used = small ? fallback : int(read.value);
    if (read.problem || small)
        bw::diag::ReportData(kChannel, *option, "value", small ? bw::diag::OutOfRange : read.problem, text,
                             std::to_string(used));
    return used;
}

// Expects the mode in argument 1 and the file name in argument 2. Fewer arguments or another mode
// mean a normal run. The file is written to only when record or playback is returned, so the
// caller's string stays empty otherwise.
int CApp::ReplayStateOf(const std::vector<std::string>& arguments, std::string* file)
{
    if (arguments.size() < 3)
        return StateNormal;
    const std::string& mode = arguments[1];
    const int state = mode == "record" ? StateRecord : mode == "playback" ? StatePlayback : StateNormal;
    if (state == StateNormal)
        return StateNormal;
    // Checked before the name is taken over, because ReadReplayState stores it in a fixed-size
    // string.
    if (arguments[2].size() > MaxStateLevelLength)
    {
        CLog::GetInstance()->Write(
            kChannel, bw::diag::LogError,
            "%s: the file name is longer than %u characters: \"%s\"; the game runs without it", mode.c_str(),
            unsigned(MaxStateLevelLength), arguments[2].c_str());
        return StateNormal;
    }
    *file = arguments[2];
    return state;
}

// stdout and stderr go to files of the current folder; then the replay
// state of the command line.
void CApp::ReadReplayState()
{
    if (!std::freopen("app_stdout.txt", "wt", stdout) || !std::freopen("app_stderr.txt", "wt", stderr))
        CLog::GetInstance()->Write(kChannel, bw::diag::LogWarning,
                                   "standard output not redirected to a file");
    std::string file;
    m_State = ReplayStateOf(m_Arguments, &file);
    m_StateLevel = bw::String<char, 88>(file.c_str());
    if (m_State == StatePlayback)
        bw::diag::message::Supress(true);
}

void CApp::LoadProperties()
{
    for (const char* path : kPropertyFiles)
    {
        // Names the file before it is read, so a log that breaks off here shows which one was
        // being loaded.
        CLog::GetInstance()->Write(kChannel, bw::diag::LogTrace,
                                   "CApp::Init(): GetSettings().LoadXml(L\"%s\");", path);
        GetSettings()->LoadXml(path);
        Trace("CApp::Init(): done");
    }
}

// Creates the "main" Lua state and registers the engine, game and quest functions in it. All of
// this has to be done before RunInitScript loads the first script, which may call any of them.
void CApp::BindLua()
{
    Trace("CApp::Init(): Bind lua");
    bw::bindings::InstallScriptApi();
    // Destroys an earlier state first. With the next line alone, the new "main" state would be
    // built while the old one still existed.
    m_Lua.reset();
    m_Lua.reset(new bw::lua::CLua("main", true));
    bw::lua::CLua::BindBW(*m_Lua);
    BindGame(*m_Lua);
    questengine::BindQE(*m_Lua);
    // Called with the path of a finished report, such as one requested with F9.
    bw::graphics::CRenderStats::SetReportViewer(&ShowReport);
    Trace("CApp::Init(): done");
}

// The folder keeps the user's default permissions.
void CApp::PrepareSavesFolder()
{
    if (GetAppDataFolder().empty())
    {
        CLog::GetInstance()->Write(kChannel, bw::diag::LogError,
                                   "there is no per-user data folder: nothing is saved in this run");
        // This is the only failure here that turns saving off. If the folder cannot be made or is
        // a file, that is logged and the run goes on with saves enabled.
        m_SavesDisabled = true;
        return;
    }
    m_SavesFolder = bw::core::AppendPath(GetAppDataFolder(), L"saves");
    const std::string shown = bw::core::ToSystemPath(m_SavesFolder);
    // The second test is reached both for a path that already existed and for a folder just made,
    // so a plain file of that name is caught there.
    if (!bw::core::IsPathExists(m_SavesFolder) && !bw::core::CreateDirectoryTree(m_SavesFolder))
        CLog::GetInstance()->Write(kChannel, bw::diag::LogError, "the saves folder \"%s\" cannot be made",
                                   shown.c_str());
    else if (!bw::core::IsFolderPath(m_SavesFolder))
        CLog::GetInstance()->Write(kChannel, bw::diag::LogError,
                                   "the saves folder \"%s\" is a file, not a folder: nothing can be saved",
                                   shown.c_str());
}

// Each side falls back on its own, so a bad width does not discard a good height. Without the
// options group the result is 1024 by 768.
void CApp::SetDesignResolution()
{
    const CSettingsGroup* options = GetConstantsSettings().GetChildRef("default_options", false);
    m_DesignWidth = options ? ScreenSide(*options, "screen_width", 1024) : 1024;
    m_DesignHeight = options ? ScreenSide(*options, "screen_height", 768) : 768;
    GetRenderer()->SetSourceResolution(m_DesignWidth, m_DesignHeight);
}

// The script is optional. Its answer can only turn saves off; it does not turn them back on when
// PrepareSavesFolder has already disabled them.
void CApp::RunInitScript()
{
    if (!bw::core::CGamePack::GetInstance()->IsFileExist("scripts/init.lua"))
        return;
    m_Lua->LoadScript("scripts/init.lua");
    if (m_Lua->CallLuaFunction<bool>("ShoudDisableSaves"))
        m_SavesDisabled = true;
}

// Folders and the default resolution have to be set before the Load calls that use them. The
// options take effect only afterwards, once both options and profiles are loaded.
void CApp::LoadSavedState()
{
    CProfileManager* profiles = CProfileManager::Instance();
    CGameOptions* options = CGameOptions::Instance();
    profiles->SetSavesFolder(m_SavesFolder);
    options->SetOptionsFolder(m_SavesFolder);
    options->SetDefaultResolution(m_DesignWidth, m_DesignHeight);
    options->Load();
    profiles->Load();
    options->ApplyOptionsChanges();
    options->ApplyMusicChanges();
    CRecordTable::Instance()->SetFolder(m_SavesFolder);
    CRecordTable::Instance()->Load();
}

void CApp::RunMainScript()
{
    Trace("CApp::Init(): load script main.lua and run it");
    m_Lua->LoadScript("scripts/main.lua");
    // The script's Init gets this object and runs before the resource tables are loaded, but after
    // the saved options are applied.
    m_Lua->CallLuaFunction<void>("Init", static_cast<CApp*>(this));
    Trace("CApp::Init(): done");
}

void CApp::ReadFrameCounterSettings()
{
    const CSettingsGroup& settings = GetSettings()->GetChild("settings");
    // Only the exact text "true" turns the counter on. The default font stays unless the counter
    // is on and another font is named.
    m_Counter->on = settings.IsValue("show_fps") && settings.GetValue("show_fps") == "true";
    if (m_Counter->on && !settings.GetValue("show_fps_font").empty())
        m_Counter->fontId = bw::String<char, 88>(settings.GetValue("show_fps_font").c_str());
}

// Each table is loaded before the step that reads it: texture declarations before
// CreateTextureInfo, and fonts.xml before the font manager's Load.
void CApp::LoadResourceTables()
{
    bw::graphics::CParticlesBindump::Instance()->Load();
    bw::misc::anim::CClipsLoader::GetInstance()->Load();
    GetResourceDeclarations()->LoadXml("properties/fonts.xml", bw::Identifier());
    bw::graphics::CTexturesBindump::Instance()->Load();
    GetTextureManager()->CreateTextureInfo(bw::graphics::CTexturesBindump::Instance());
    {
        // The declarations are needed only while they are handed over, so the block frees them at
        // once. If they do not load, the audio manager gets none.
        bw::sound::CSoundDeclarations sounds;
        if (sounds.Load())
            GetAudioManager()->LoadDeclarations(sounds);
    }
    GetFontManager()->Load(*GetResourceDeclarations(), nullptr);
    CTrackManager::Instance()->LoadTracksOptions();
}

// Runs as the last step of Init, so the loading itself comes before the recorded or replayed
// stretch.
void CApp::StartReplay()
{
    const std::wstring file = bw::misc::Utf8ToWide(m_StateLevel.c_str());
    if (m_State == StateRecord)
    {
        bw::replay::CRecord::CreateInstance()->Start();
        CLog::GetInstance()->Write(kChannel, bw::diag::LogInfo, "recording input to \"%s\"",
                                   m_StateLevel.c_str());
    }
    else if (m_State == StatePlayback)
    {
        bw::replay::CPlayback* playback = bw::replay::CPlayback::CreateInstance();
        if (!playback->LoadEvents(file))
        {
            CLog::GetInstance()->Write(kChannel, bw::diag::LogError, "playback: \"%s\" cannot be played back",
                                       m_StateLevel.c_str());
            // Playback is not started, but Init still succeeds and the game runs on.
            return;
        }
        playback->Start();
        CLog::GetInstance()->Write(kChannel, bw::diag::LogInfo, "playing back \"%s\" (%u events)",
                                   m_StateLevel.c_str(), unsigned(playback->GetEventCount()));
    }
}

// The recording is written once, when the game closes.
void CApp::FinishReplay()
{
    bw::replay::CRecord* record = bw::replay::CRecord::CreateInstance();
    if (m_State != StateRecord || m_ReplaySaved || !record->IsRecording())
        return;
    // Set before saving, so a failed save is not tried again by the later call from the
    // destructor.
    m_ReplaySaved = true;
    record->Stop();
    if (record->SaveEvents(bw::misc::Utf8ToWide(m_StateLevel.c_str())))
        CLog::GetInstance()->Write(kChannel, bw::diag::LogInfo, "recorded %u events to \"%s\"",
                                   unsigned(record->GetEvents().size()), m_StateLevel.c_str());
}

void CApp::DoLoad()
{
    CApplication::DoLoad();
}

void CApp::StartGame()
{
    Trace("CApp::StartGame(): Run");
    bw::gui::CCursor::Instance()->LoadCursors();
    if (m_Lua)
        m_Lua->CallLuaFunction<void>("Run");
}

void CApp::OnTick()
{
    CTrackManager::Instance()->Update();
    if (m_Lua)
        m_Lua->CheckFileChanges();
    questengine::UpdateQuestEngine();
    CApplication::OnTick();
}

// The quest script gets its call while the Lua state still exists, and only if saves are enabled.
// The recording is finished in either case.
void CApp::OnClose()
{
    if (!m_SavesDisabled && m_Lua)
    {
        Trace("CApp::OnClose(): quest.OnClose");
        m_Lua->CallLuaFunction<void>("quest.OnClose");
    }
    FinishReplay();
}

void CApp::OnActivate(bool active)
{
    // The "qe_level" state is looked up on each call because it may not exist; then the event is
    // dropped.
    if (bw::lua::CLua* level = bw::lua::CLua::GetLua("qe_level"))
        level->CallLuaFunction<void>("game.OnActivate", active);
}

// A debug key is handled in addition to the normal path: the message still goes to the base class.
void CApp::OnWindowMessage()
{
    const MessageRecord& message = GetSystemIntegration()->GetCurrentMessage();
    if (GetDebugLevel() >= 2 && message.message == WM_KEYDOWN)
        HandleDebugKey(static_cast<unsigned>(message.wparam));
    CApplication::OnWindowMessage();
}

// Page Up and Page Down move the frame limit in steps of 5 between 5 and
// 60; F9 writes the render statistics.
void CApp::HandleDebugKey(unsigned key)
{
    if (key == VK_PRIOR || key == VK_NEXT)
    {
        // Starting at 60 and moving by 5, the value stays a multiple of 5: Page Down gives 55, and
        // Page Up at 60 changes nothing but sets the same limit again.
        if (key == VK_PRIOR && m_KeysFps < 60)
            m_KeysFps += 5;
        if (key == VK_NEXT && m_KeysFps > 5)
            m_KeysFps -= 5;
        LimitFPS(m_KeysFps);
    }
    else if (key == VK_F9)
        bw::graphics::CRenderStats::Instance().WriteReport();
}

// The base class draws first, so the counter ends up on top of the scene.
void CApp::Draw(bw::graphics::CRenderer* renderer)
{
    CApplication::Draw(renderer);
    if (GetDebugLevel() >= 1 && m_Counter->on)
        DrawFrameCounter(renderer);
}

void CApp::DrawFrameCounter(bw::graphics::CRenderer* renderer)
{
    FrameCounter& counter = *m_Counter;
    // A frame without the font only asks for it and draws nothing. If the font is not available
    // yet, the next frame asks again.
    if (!counter.font)
    {
        counter.font = GetFontManager()->GetItem(counter.fontId.c_str());
        return;
    }
    ++counter.frames;
    if (!counter.timer)
    {
        // Created with the first counted frame, so the time before it does not count toward the
        // first interval.
        counter.timer = GetTimeManager()->AttachTimer(nullptr);
        counter.lastRefresh = counter.timer->GetTime();
    }
    // Once more than 1000 units of timer time have passed, the count is published and restarted.
    // If 61 frames were drawn by then, 61 is shown until the next refresh; during the first
    // interval the display reads 0.
    if (counter.timer->GetTime() - counter.lastRefresh > 1000)
    {
        counter.shown = counter.frames;
        counter.frames = 0;
        counter.lastRefresh = counter.timer->GetTime();
    }
    renderer->RenderString(counter.font, std::to_wstring(counter.shown), 0, 0, -1, -1, 1.0f,
                           bw::graphics::Color(255, 255, 255, 255), bw::graphics::Color(0, 0, 0, 0));
}
} // namespace game
