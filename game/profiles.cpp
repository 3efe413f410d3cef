#include "game/profiles.h"

#include "core/atomicfile.h"
#include "core/crc.h"
#include "core/fsutils.h"
#include "core/log.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "core/textconvert.h"
#include "core/xmlwriter.h"
#include "game/options.h"

#include <clocale>
#include <cstdio>
#include <cwctype>
#include <locale.h>

namespace game
{
namespace
{
const char* const Channel = "game";

using bw::core::CSettingsGroup;
using bw::misc::CXmlElement;

std::wstring Utf8Value(const CSettingsGroup& element, const char* name)
{
    return bw::misc::Utf8ToWide(element.GetValue(name));
}

void ReadInt(const CSettingsGroup& element, const char* name, int& target)
{
    if (element.IsValue(name))
        target = bw::misc::ParseSaturatedInt(element.GetValue(name).c_str());
}

// An unsigned 32-bit decimal; a leading minus wraps it modulo 2^32, so the
// "%d" text of a CRC reads back unchanged.
int32_t ParseCrc(const std::string& text)
{
    size_t at = text.find_first_not_of(" \t\r\n");
    if (at == std::string::npos)
        return 0;
    const bool negative = text[at] == '-';
    if (text[at] == '-' || text[at] == '+')
        ++at;
    uint64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(text[at] - '0'), 0xFFFFFFFFu);
    uint32_t bits = static_cast<uint32_t>(value);
    if (negative)
        bits = 0u - bits;
    return static_cast<int32_t>(bits);
}

void ReadCrc(const CSettingsGroup& element, int32_t& target)
{
    if (element.IsValue("save_game_CRC"))
        target = ParseCrc(element.GetValue("save_game_CRC"));
}

void AttrInt(CXmlElement& element, const char* name, int value)
{
    element.Attr(name, bw::misc::XmlFormatInt(value));
}

void AttrText(CXmlElement& element, const char* name, const std::string& value)
{
    element.Attr(name, bw::misc::EscapeXml(value).c_str());
}

void WriteLevels(CXmlElement& parent, const char* tag, const std::set<std::string>& ids)
{
    CXmlElement group(parent, tag);
    for (const std::string& id : ids)
    {
        CXmlElement level(group, "level");
        AttrText(level, "id", id);
        level.Flush();
    }
    group.Flush();
}

void ReadLevels(const CSettingsGroup& stats, const char* tag, std::set<std::string>& ids)
{
    ids.clear();
    for (const CSettingsGroup* child = stats.GetChild(tag).GetFirstChildRef(); child;
         child = child->GetNextSiblingRef())
        ids.insert(child->GetValue("id"));
}

// The CRC of a file as the saves keep it: -1 when it cannot be read.
int32_t FileCrc(const std::wstring& path)
{
    int32_t crc = -1;
    if (!bw::misc::CalcFileCRC(path, crc))
        crc = -1;
    return crc;
}

void SelectGameOptions(const std::wstring& guid)
{
    CGameOptions::Instance()->SelectProfile(guid);
}

bool WriteCrcFile(const std::wstring& path, uint32_t crc)
{
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(crc));
    bw::core::CAtomicFile file;
    if (file.Save(bw::core::ToSystemPath(path), text, static_cast<size_t>(length)))
        return true;
    bw::diag::CLog::GetInstance()->WriteW(Channel, bw::diag::LogError, L"Cannot save \"%ls\": %s",
                                          path.c_str(), file.LastError().c_str());
    return false;
}
} // namespace

bool SameProfileName(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    static locale_t locale = []
    {
        locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
        return user ? user : newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    }();
    for (size_t i = 0; i < a.size(); ++i)
    {
        const wint_t x = static_cast<wint_t>(a[i]);
        const wint_t y = static_cast<wint_t>(b[i]);
        if (x != y && (locale ? towlower_l(x, locale) != towlower_l(y, locale) : towlower(x) != towlower(y)))
            return false;
    }
    return true;
}

CProfile::CProfile(const CProfileManager& manager, const std::wstring& name)
    : m_Manager(&manager), m_Name(name), m_Guid(bw::misc::AnsiToWide(bw::core::GenerateGuidString()))
{
}

void CProfile::SetSaveGameType(int type)
{
    if (type != SaveGameTypeBase && type != SaveGameTypeBonus)
        return;
    m_ActiveSlot = type;
    if (type == SaveGameTypeBonus)
        m_Slots[type].used = true;
}

std::wstring CProfile::GetSaveFileName(int type) const
{
    const wchar_t* suffix = type == SaveGameTypeBonus ? L"_bonus.sav" : L".sav";
    return bw::core::AppendPath(m_Manager->GetSavesFolder(), m_Guid + suffix);
}

bool CProfile::CheckSaveFileCRC() const
{
    return FileCrc(GetSaveFileName()) == Active().saveCrc;
}

void CProfile::UpdateSaveFileCRC()
{
    Active().saveCrc = FileCrc(GetSaveFileName());
}

int CProfile::GetVariableValue(const std::string& name) const
{
    const auto found = m_Variables.find(name);
    return found == m_Variables.end() ? 0 : found->second;
}

void CProfile::ReadSlot(const CSettingsGroup& element, SaveSlot& slot)
{
    const std::wstring step = Utf8Value(element, "step");
    if (!step.empty())
        slot.step = step;
    ReadInt(element, "level_state", slot.levelState);
    ReadInt(element, "step_type", slot.stepType);
    ReadCrc(element, slot.saveCrc);
}

void CProfile::Read(const CSettingsGroup& element)
{
    m_Variables.clear();
    m_ComicsSteps.clear();
    m_LevelSteps.clear();
    const std::wstring guid = Utf8Value(element, "guid");
    if (!guid.empty())
        m_Guid = guid;
    ReadSlot(element, m_Slots[SaveGameTypeBase]);
    ReadInt(element, "points_count", m_PointsCount);
    ReadInt(element, "hints_count", m_HintsCount);
    ReadInt(element, "thermometer_points", m_ThermometerPoints);
    ReadInt(element, "alpha_thermometer_points", m_AlphaThermometerPoints);
    ReadInt(element, "hints_use_count", m_HintsUseCount);
    ReadInt(element, "hints_use_flag", m_HintsUseFlag);
    if (element.IsValue("game_guid"))
        m_GameGuid = element.GetValueAs<std::wstring>("game_guid");

    for (const CSettingsGroup* child = element.GetFirstChildRef(); child; child = child->GetNextSiblingRef())
    {
        const std::string& tag = child->GetId().c_str();
        if (tag == "var")
            SetVariableValue(child->GetValue("name"),
                             bw::misc::ParseSaturatedInt(child->GetValue("value").c_str()));
        else if (tag == "step")
            (child->GetValue("type") == "comics" ? m_ComicsSteps : m_LevelSteps)
                .insert(child->GetValue("id"));
        else if (tag == "aditional_levels_info")
        {
            int index = -1;
            ReadInt(*child, "index", index);
            if (index != SaveGameTypeBase && index != SaveGameTypeBonus)
                continue;
            ReadSlot(*child, m_Slots[index]);
            m_Slots[index].used = true;
        }
    }

    const CSettingsGroup& stats = element.GetChild("ach_stats");
    ReadInt(stats, "right_clicks", m_Stats.RightClicksInSuccess);
    ReadInt(stats, "hog_objects", m_Stats.HogObjectsFoundInSuccess);
    ReadInt(stats, "game_time", m_Stats.GameTime);
    ReadInt(stats, "hog_time", m_Stats.HogTime);
    ReadLevels(stats, "easy", m_Stats.EasyLevels);
    ReadLevels(stats, "hard", m_Stats.HardLevels);
}

void CProfile::Write(CXmlElement& root) const
{
    const SaveSlot& base = m_Slots[SaveGameTypeBase];
    CXmlElement profile(root, "profile");
    profile.AttrW("name", m_Name.c_str());
    profile.AttrW("guid", m_Guid.c_str());
    AttrInt(profile, "save_game_CRC", base.saveCrc);
    profile.AttrW("game_guid", m_GameGuid.c_str());
    profile.AttrW("step", base.step.c_str());
    AttrInt(profile, "points_count", m_PointsCount);
    AttrInt(profile, "hints_count", m_HintsCount);
    AttrInt(profile, "thermometer_points", m_ThermometerPoints);
    AttrInt(profile, "alpha_thermometer_points", m_AlphaThermometerPoints);
    AttrInt(profile, "step_type", base.stepType);
    AttrInt(profile, "level_state", base.levelState);
    AttrInt(profile, "hints_use_count", m_HintsUseCount);
    AttrInt(profile, "hints_use_flag", m_HintsUseFlag);

    const SaveSlot& bonus = m_Slots[SaveGameTypeBonus];
    if (bonus.used)
    {
        CXmlElement info(profile, "aditional_levels_info");
        info.Attr("index", "1");
        info.AttrW("step", bonus.step.c_str());
        AttrInt(info, "level_state", bonus.levelState);
        AttrInt(info, "step_type", bonus.stepType);
        AttrInt(info, "save_game_CRC", bonus.saveCrc);
        info.Flush();
    }
    for (const auto& variable : m_Variables)
    {
        CXmlElement var(profile, "var");
        AttrText(var, "name", variable.first);
        AttrInt(var, "value", variable.second);
        var.Flush();
    }
    const std::pair<const std::set<std::string>*, const char*> steps[] = {{&m_ComicsSteps, "comics"},
                                                                          {&m_LevelSteps, "level"}};
    for (const auto& kind : steps)
        for (const std::string& id : *kind.first)
        {
            CXmlElement step(profile, "step");
            AttrText(step, "id", id);
            step.Attr("type", kind.second);
            step.Flush();
        }
    CXmlElement stats(profile, "ach_stats");
    AttrInt(stats, "right_clicks", m_Stats.RightClicksInSuccess);
    AttrInt(stats, "hog_objects", m_Stats.HogObjectsFoundInSuccess);
    AttrInt(stats, "game_time", m_Stats.GameTime);
    AttrInt(stats, "hog_time", m_Stats.HogTime);
    WriteLevels(stats, "easy", m_Stats.EasyLevels);
    WriteLevels(stats, "hard", m_Stats.HardLevels);
    stats.Flush();
    profile.Flush();
}

CProfileManager* CProfileManager::Instance()
{
    static CProfileManager* manager = new CProfileManager; // lives until the process ends
    return manager;
}

CProfileManager::CProfileManager()
    : m_CurrentProfile(nullptr), m_Corrupt(false), m_SelectOptions(&SelectGameOptions)
{
}

CProfileManager::~CProfileManager() = default;

void CProfileManager::SetSavesFolder(const std::wstring& folder)
{
    m_SavesFolder = folder;
    if (!bw::core::IsPathExists(folder))
        bw::core::CreateDirectoryTree(folder);
}

std::wstring CProfileManager::SavesXmlPath() const
{
    return bw::core::AppendPath(m_SavesFolder, L"saves.xml");
}

std::wstring CProfileManager::CrcPath() const
{
    return bw::core::AppendPath(m_SavesFolder, L"saves.xml.crc");
}

std::wstring CProfileManager::PendingCrcPath() const
{
    return bw::core::AppendPath(m_SavesFolder, L"saves.xml.crc.new");
}

bool CProfileManager::ReadStoredCrc(const std::wstring& path, int32_t& crc) const
{
    bw::core::FilePtr file(bw::core::OpenFileW(path, "rt"));
    int value = -1;
    if (!file || std::fscanf(file.get(), "%d", &value) != 1)
        return false;
    crc = value;
    return true;
}

void CProfileManager::Load()
{
    int32_t stored = -1;
    ReadStoredCrc(CrcPath(), stored);
    const int32_t actual = FileCrc(SavesXmlPath());
    int32_t pending = -1;
    // A save stopped between its two renames left the new list with the
    // companion of the old one; the pending companion vouches for it.
    const bool completed =
        actual != stored && actual != -1 && ReadStoredCrc(PendingCrcPath(), pending) && pending == actual;
    if (actual != stored && !completed)
    {
        m_Corrupt = true;
        bw::diag::CLog::GetInstance()->WriteW(
            Channel, bw::diag::LogError,
            L"\"%ls\" does not match its CRC (%d, stored %d): no profile is read", SavesXmlPath().c_str(),
            actual, stored);
        return;
    }
    ReadProfiles();
}

void CProfileManager::ReadProfiles()
{
    bw::core::CSettings tree;
    // A first run has no list yet (and no companion): no profile, no error.
    if (bw::core::IsPathExists(SavesXmlPath()))
        tree.LoadXmlDirect(SavesXmlPath());
    const CSettingsGroup& profiles = tree.GetChild("Profiles");
    for (const CSettingsGroup* child = profiles.GetFirstChildRef(); child; child = child->GetNextSiblingRef())
    {
        if (child->GetId().CompareChars("profile") != 0)
            continue;
        CreateProfile(Utf8Value(*child, "name"), false)->Read(*child);
    }
    SetCurrentProfile(Utf8Value(profiles, "current_profile_name"));
}

bool CProfileManager::Save()
{
    // Without a saves folder the names would point into the current folder.
    if (m_SavesFolder.empty())
    {
        bw::diag::CLog::GetInstance()->Write(Channel, bw::diag::LogError,
                                             "the profiles are not saved: there is no saves folder");
        return false;
    }
    bw::misc::CXmlWriter writer(true);
    CXmlElement root(writer, "Profiles");
    root.AttrW("current_profile_name", m_CurrentProfile ? m_CurrentProfile->GetName().c_str() : L"");
    for (const CProfile& profile : m_Profiles)
        profile.Write(root);
    root.Flush();

    // Order of the writes: the pending companion, the list, the companion.
    // Stopped anywhere, the folder holds a pair that Load accepts.
    const uint32_t crc = writer.TextCrc32();
    if (!WriteCrcFile(PendingCrcPath(), crc))
        return false;
    if (!writer.SaveToFile(SavesXmlPath().c_str()))
    {
        bw::core::RemoveFile(PendingCrcPath());
        return false;
    }
    if (WriteCrcFile(CrcPath(), crc))
        bw::core::RemoveFile(PendingCrcPath());
    return true;
}

void CProfileManager::Select(CProfile& profile)
{
    m_CurrentProfile = &profile;
    if (m_SelectOptions)
        m_SelectOptions(profile.GetGUID());
}

void CProfileManager::SetCurrentProfile(const std::wstring& name)
{
    if (CProfile* found = GetProfile(name))
        Select(*found);
    else if (!m_Profiles.empty())
        m_CurrentProfile = &m_Profiles.front();
}

void CProfileManager::SetCurrentProfile(unsigned index)
{
    if (CProfile* profile = GetProfile(index))
        Select(*profile);
}

CProfile* CProfileManager::GetProfile(unsigned index)
{
    if (index >= m_Profiles.size())
        return nullptr;
    auto at = m_Profiles.begin();
    std::advance(at, index);
    return &*at;
}

CProfile* CProfileManager::GetProfile(const std::wstring& name)
{
    for (CProfile& profile : m_Profiles)
        if (SameProfileName(profile.GetName(), name))
            return &profile;
    return nullptr;
}

void CProfileManager::Rename(const std::wstring& oldName, const std::wstring& newName)
{
    if (CProfile* profile = GetProfile(oldName))
        profile->SetName(newName);
}

void CProfileManager::DeleteProfile(const std::wstring& name)
{
    CProfile* profile = GetProfile(name);
    if (!profile)
        return;
    // Only the profile's own save files, and only when its GUID names a file
    // of the saves folder.
    if (bw::core::IsPlainFolderName(profile->GetGUID()))
        for (int slot : {CProfile::SaveGameTypeBase, CProfile::SaveGameTypeBonus})
            bw::core::RemoveFile(profile->GetSaveFileName(slot));
    if (m_CurrentProfile && m_CurrentProfile->GetName() == profile->GetName())
        m_CurrentProfile = nullptr;
    m_Profiles.remove_if([profile](const CProfile& p) { return &p == profile; });
}

CProfile* CProfileManager::CreateProfile(const std::wstring& name, bool makeCurrent)
{
    m_Profiles.emplace_back(*this, name);
    if (makeCurrent)
        Select(m_Profiles.back());
    return &m_Profiles.back();
}

void CProfileManager::Clear()
{
    m_Profiles.clear();
    m_CurrentProfile = nullptr;
}
} // namespace game
