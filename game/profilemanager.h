// The player profiles. Start-up sets the saves folder and loads them; the
// loading window asks whether any profile exists. The profile file, its
// checksum and the script interface come with the saved games.
#pragma once

#include <string>
#include <vector>

namespace game
{
class CProfileManager
{
public:
    // Created on first use, kept until the process ends.
    static CProfileManager* Instance();

    // Keeps the folder and creates it (with its parents) when it is missing.
    void SetSavesFolder(const std::wstring& folder);
    const std::wstring& GetSavesFolder() const { return m_SavesFolder; }
    // Reads the profiles of the saves folder (none are stored yet).
    void Load();

    unsigned EnumProfiles() const { return static_cast<unsigned>(m_Names.size()); }
    // Appends a profile of that name; duplicates are allowed.
    void CreateProfile(const std::wstring& name);
    void Clear() { m_Names.clear(); }

private:
    CProfileManager() = default;

    std::wstring m_SavesFolder;
    std::vector<std::wstring> m_Names;
};
} // namespace game
