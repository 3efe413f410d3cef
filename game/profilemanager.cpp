/*
 * Keeps the saves folder and an in-memory list of profile names behind one shared instance, made
 * on the first call and never deleted; Load leaves the names untouched.
 */
#include "game/profilemanager.h"

#include "core/fsutils.h"
#include "core/textutils.h"

namespace game
{
CProfileManager* CProfileManager::Instance()
{
    static CProfileManager* manager = new CProfileManager();
    return manager;
}

void CProfileManager::SetSavesFolder(const std::wstring& folder)
{
    m_SavesFolder = folder;
    if (!folder.empty() && !bw::misc::CheckExistPath(folder))
        bw::core::CreateDirectoryTree(folder);
}

void CProfileManager::Load() {}

void CProfileManager::CreateProfile(const std::wstring& name)
{
    m_Names.push_back(name);
}
} // namespace game
