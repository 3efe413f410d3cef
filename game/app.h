// The game's application object: the whole start-up of the game (Init), the
// Lua state "main", the replay state of the command line, whether the
// scripts disabled saving, and the hooks for drawing (a frame counter), the
// tick, window messages, activation and closing.
#pragma once

#include "app/application.h"
#include "core/bwstring.h"
#include "core/liveobject.h"

#include <memory>
#include <string>
#include <vector>

namespace bw
{
namespace core
{
class CGroupTimer;
class CSettingsGroup;
class CStandaloneApplicationWindows;
} // namespace core
namespace misc
{
class CFileWatcher;
}
} // namespace bw

namespace game
{
class CApp : public bw::core::CApplication
{
public:
    enum ReplayStates
    {
        StateNormal = 0,
        StateRecord = 1,
        StatePlayback = 2
    };
    // The Lua arena, in megabytes, when "lua_memory" is absent or unusable.
    static const int DefaultLuaMemory = 20;
    // Longest replay file name the state keeps.
    static const size_t MaxStateLevelLength = 87;
    // Largest Lua arena, in megabytes.
    static const int MaxLuaMemory = 4095;

    CApp();
    ~CApp() override;

    // The Lua arena in megabytes from "lua_memory" of the "settings" group:
    // absent, not a whole number or out of range gives the default (logged).
    static int LuaMemoryMegabytes(const bw::core::CSettingsGroup& settings);
    // A side of the design resolution from the option id of the
    // "default_options" group: absent gives fallback; not a whole number or
    // below 1 gives fallback, logged; beyond 32 bits it saturates, logged.
    static int ScreenSide(const bw::core::CSettingsGroup& options, const char* id, int fallback);
    // "record" or "playback" right after the program name, then the file
    // name (at most MaxStateLevelLength characters, else refused and logged).
    static int ReplayStateOf(const std::vector<std::string>& arguments, std::string* file);

    // The program's arguments, the program name first; read by Init.
    void SetCommandLine(const std::vector<std::string>& arguments) { m_Arguments = arguments; }
    void SetWorkingFolder(const std::wstring& folder) { m_WorkingFolder = folder; }
    const std::wstring& GetWorkingFolder() const { return m_WorkingFolder; }

    bool Init() override;
    void OnClose() override;
    void OnWindowMessage() override;
    void OnActivate(bool active) override;
    void Draw(bw::graphics::CRenderer* renderer) override;
    void OnTick() override;
    void DoLoad() override;

    // Loads the cursor images and hands over to the script's Run.
    void StartGame();

    int GetState() const { return m_State; }
    const char* GetStateLevel() const { return m_StateLevel.c_str(); }
    bool AreSavesDisabled() const { return m_SavesDisabled; }
    bw::lua::CLua* GetLua() const { return m_Lua.get(); }
    // Null once removed (scripts reach it by its id, "main").
    bw::core::CGroupTimer* GetMainTimer() const { return m_MainTimer.Get(); }
    const std::wstring& GetSavesFolder() const { return m_SavesFolder; }
    // The frame limit of the Page Up and Page Down keys.
    unsigned GetKeysFrameLimit() const { return m_KeysFps; }

private:
    void ReadReplayState();
    void LoadProperties();
    void BindLua();
    void PrepareSavesFolder();
    void SetDesignResolution();
    void RunInitScript();
    void LoadSavedState();
    void RunMainScript();
    void ReadFrameCounterSettings();
    void LoadResourceTables();
    void StartReplay();
    void FinishReplay();
    void HandleDebugKey(unsigned key);
    void DrawFrameCounter(bw::graphics::CRenderer* renderer);

    bw::misc::CLiveRef<bw::core::CGroupTimer> m_MainTimer;
    std::unique_ptr<bw::lua::CLua> m_Lua;
    std::unique_ptr<bw::misc::CFileWatcher> m_FileWatcher;
    std::wstring m_WorkingFolder;
    int m_State;
    bw::String<char, 88> m_StateLevel;
    bool m_SavesDisabled;

    std::unique_ptr<bw::core::CStandaloneApplicationWindows> m_Platform;
    std::vector<std::string> m_Arguments;
    std::wstring m_SavesFolder;
    int m_DesignWidth;
    int m_DesignHeight;
    bool m_ReplaySaved;
    unsigned m_KeysFps;

    // The frame counter.
    struct FrameCounter;
    std::unique_ptr<FrameCounter> m_Counter;
};
} // namespace game
