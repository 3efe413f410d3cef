// The player's options: the screen options shared by all profiles and, per
// profile GUID, the volumes, brightness, custom cursors and difficulty.
// "options.xml" in the options folder keeps them; the defaults come from
// "Constants"/"default_options".
#pragma once

#include <map>
#include <string>

namespace bw
{
namespace core
{
class CSettingsGroup;
}
} // namespace bw

namespace game
{
struct ProfileOptions
{
    int difficultyLevel = 0;
    std::wstring guid;
    float soundVolume = 0;
    float musicVolume = 0;
    float voiceVolume = 0;
    float brightness = 0;
    bool customCursors = true;
};

struct CommonOptions
{
    int width = 1024;
    int height = 768;
    bool bpp32 = false;
    bool fullScreen = false;
    bool saveProportions = true;
};

typedef CommonOptions ScreenModeInfo;

// Where the screen options take effect: the application's screen mode, the
// renderer's proportions and the cursor.
class IDisplayOptionsTarget
{
public:
    virtual ~IDisplayOptionsTarget() = default;
    virtual bool ChangeScreenMode(bool fullScreen, bool bpp32, int width, int height) = 0;
    virtual void SetKeepProportions(bool keep) = 0;
    virtual bool IsFullScreen() const = 0;
    virtual bool GetKeepProportions() const = 0;
    virtual void EnableCustomCursors(bool enable) = 0;
};

// Through the running application (g_Application), its renderer and the
// cursor; without an application the screen mode is refused.
IDisplayOptionsTarget& ApplicationDisplayOptions();

class CGameOptions
{
public:
    // Over the application's "Constants" and display.
    static CGameOptions* Instance();

    // Defaults from constants' "default_options"; the target outlives this.
    CGameOptions(const bw::core::CSettingsGroup& constants, IDisplayOptionsTarget& display);
    CGameOptions(const CGameOptions&) = delete;
    CGameOptions& operator=(const CGameOptions&) = delete;

    void SetOptionsFolder(const std::wstring& folder);
    const std::wstring& GetOptionsFolder() const { return m_Folder; }
    void SetDefaultResolution(int width, int height);
    // Reads "options.xml". A file that does not parse is read as far as it
    // goes and moved aside ("options.xml.refused", see KeepRefusedFiles), so
    // that no save replaces it. A value that is no number leaves its option
    // as it was; one beyond its range (the volumes 0..100) is clamped; a
    // switch other than "true" is false; each is logged.
    void Load();
    void SelectProfile(const std::wstring& guid);

    float GetSoundVolume() const { return m_Current.soundVolume; }
    void SetSoundVolume(float volume) { m_Current.soundVolume = volume; }
    float GetMusicVolume() const { return m_Current.musicVolume; }
    void SetMusicVolume(float volume) { m_Current.musicVolume = volume; }
    float GetVoiceVolume() const { return m_Current.voiceVolume; }
    void SetVoiceVolume(float volume) { m_Current.voiceVolume = volume; }
    float GetBrightness() const { return m_Current.brightness; }
    void SetBrightness(float brightness) { m_Current.brightness = brightness; }
    bool IsCustomCursors() const { return m_Current.customCursors; }
    void SetCustomCursors(bool custom) { m_Current.customCursors = custom; }
    int GetDificultyLevel() const { return m_Current.difficultyLevel; }
    void SetDificultyLevel(int level) { m_Current.difficultyLevel = level; }
    bool GetFullScreenMode() const { return m_Common.fullScreen; }
    void SetFullScreenMode(bool fullScreen) { m_Common.fullScreen = fullScreen; }
    bool GetProportionsMode() const { return m_Common.saveProportions; }
    void SetProportionsMode(bool keep) { m_Common.saveProportions = keep; }
    ScreenModeInfo GetScreenMode() const { return m_Common; }
    bool SetScreenMode(const ScreenModeInfo& mode);

    bool ApplyOptionsChanges();
    void ApplyMusicChanges();
    void UpdateLocalSettings();
    // Replaces "options.xml"; false (logged) when it could not be written or
    // it holds a refused file that could not be kept elsewhere.
    bool Save();
    void RestoreOptions();
    void RestoreResolution();

    const ProfileOptions* FindStored(const std::wstring& guid) const;
    // The last Load refused "options.xml" (it did not parse).
    bool IsFileRefused() const { return m_LoadRefused; }
    // Where Load kept the refused "options.xml"; empty when it kept none.
    const std::wstring& GetRefusedFileName() const { return m_RefusedFile; }

private:
    ProfileOptions NewProfileOptions(const std::wstring& guid) const;
    std::wstring FilePath() const;
    bool KeepRefusedFile();

    std::map<std::wstring, ProfileOptions> m_Stored;
    ProfileOptions m_Current;
    CommonOptions m_Common;
    ProfileOptions m_AppliedProfile;
    CommonOptions m_AppliedCommon;
    std::wstring m_Folder;
    std::wstring m_RefusedFile;
    // "options.xml" did not parse and is still there: no save replaces it.
    bool m_FileRefused;
    bool m_LoadRefused;
    int m_DefaultWidth;
    int m_DefaultHeight;
    ProfileOptions m_DefaultProfile;
    IDisplayOptionsTarget& m_Display;
};
} // namespace game
