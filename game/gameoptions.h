// The player's options. Start-up gives them their folder and the design
// resolution, loads them and applies them; until "options.xml" is read the
// defaults hold: a window of the design resolution.
#pragma once

#include <string>

namespace game
{
class CGameOptions
{
public:
    // Created on first use, kept until the process ends.
    static CGameOptions* Instance();

    void SetOptionsFolder(const std::wstring& folder) { m_Folder = folder; }
    const std::wstring& GetOptionsFolder() const { return m_Folder; }
    void SetDefaultResolution(int width, int height);
    void Load();
    // Screen mode, proportions and custom cursors.
    void ApplyOptionsChanges();
    // Volumes.
    void ApplyMusicChanges();

    bool IsFullscreen() const { return m_Fullscreen; }
    int GetScreenWidth() const { return m_Width; }
    int GetScreenHeight() const { return m_Height; }

private:
    CGameOptions() = default;

    std::wstring m_Folder;
    bool m_Fullscreen = false;
    int m_Width = 1024;
    int m_Height = 768;
};
} // namespace game
