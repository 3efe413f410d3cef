// Player profiles and the bookkeeping of their saved games: "saves.xml" in
// the saves folder lists the profiles, "saves.xml.crc" holds its CRC-32, and
// each profile names its two save files (written by the scripts) by its GUID.
#pragma once

#include "core/liveobject.h"

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>

namespace bw
{
namespace core
{
class CSettings;
class CSettingsGroup;
} // namespace core
namespace misc
{
class CXmlElement;
}
} // namespace bw

namespace game
{
class CProfileManager;

struct CProfileAchievementsStats
{
    int RightClicksInSuccess = 0;
    int HogObjectsFoundInSuccess = 0;
    int GameTime = 0;
    int HogTime = 0;
    std::set<std::string> EasyLevels;
    std::set<std::string> HardLevels;

    void AddEasyLevel(const std::string& id) { EasyLevels.insert(id); }
    void AddHardLevel(const std::string& id) { HardLevels.insert(id); }
    unsigned EnumEasyLevels() const { return static_cast<unsigned>(EasyLevels.size()); }
    unsigned EnumHardLevels() const { return static_cast<unsigned>(HardLevels.size()); }
};

// A profile is known by its identity (a live object): a script holding one
// finds out when its manager lets it go, also when a new one took its place.
class CProfile : public bw::misc::CLiveObject
{
public:
    enum SaveGameType
    {
        SaveGameTypeBase = 0,
        SaveGameTypeBonus = 1
    };
    enum GameStepType
    {
        GameStepTypeLevel = 0,
        GameStepTypeComics = 1
    };
    enum LevelStateType
    {
        LevelStateTypeNew = 0,
        LevelStateTypeInGame = 1,
        LevelStateTypeFinished = 2
    };

    struct SaveSlot
    {
        int stepType = -1;
        std::wstring step;
        int levelState = 0;
        bool used = false;
        int32_t saveCrc = -1;
    };

    // A fresh GUID; the save files live in the manager's saves folder.
    CProfile(const CProfileManager& manager, const std::wstring& name);

    const std::wstring& GetGUID() const { return m_Guid; }
    const std::wstring& GetName() const { return m_Name; }
    void SetName(const std::wstring& name) { m_Name = name; }
    const std::wstring& GetGameGUID() const { return m_GameGuid; }
    void SetGameGUID(const std::wstring& guid) { m_GameGuid = guid; }

    int GetSaveGameType() const { return m_ActiveSlot; }
    // Only the two slot types; the bonus slot is marked used.
    void SetSaveGameType(int type);
    const std::wstring& GetStep() const { return Active().step; }
    void SetStep(const std::wstring& step) { Active().step = step; }
    int GetStepType() const { return Active().stepType; }
    void SetStepType(int type) { Active().stepType = type; }
    int GetLevelState() const { return Active().levelState; }
    void SetLevelState(int state) { Active().levelState = state; }

    // The counters the scripts keep in a profile.
    struct Counters
    {
        int points = 0;
        int hints = 0;
        int thermometer = 0;
        int alphaThermometer = 0;
        int hintsUse = 0;
        int hintsUseFlag = 0;
    };

    int GetPointsCount() const { return m_Counters.points; }
    void SetPointsCount(int value) { m_Counters.points = value; }
    int GetHintsCount() const { return m_Counters.hints; }
    void SetHintsCount(int value) { m_Counters.hints = value; }
    int GetThermometerPoints() const { return m_Counters.thermometer; }
    void SetThermometerPoints(int value) { m_Counters.thermometer = value; }
    int GetAlphaThermometerPoints() const { return m_Counters.alphaThermometer; }
    void SetAlphaThermometerPoints(int value) { m_Counters.alphaThermometer = value; }
    int GetHintsUseCount() const { return m_Counters.hintsUse; }
    void SetHintsUseCount(int value) { m_Counters.hintsUse = value; }
    int GetHintsUseFlag() const { return m_Counters.hintsUseFlag; }
    void SetHintsUseFlag(int value) { m_Counters.hintsUseFlag = value; }

    // The active slot's file: <saves folder>\<GUID>.sav or <GUID>_bonus.sav;
    // empty without a saves folder. The GUID is always a plain file name (a
    // list's GUID that is none refuses its profile).
    std::wstring GetSaveFileName() const { return GetSaveFileName(m_ActiveSlot); }
    std::wstring GetSaveFileName(int type) const;
    // A missing file (or none named) has the CRC -1.
    bool CheckSaveFileCRC() const;
    void UpdateSaveFileCRC();

    int GetVariableValue(const std::string& name) const;
    void SetVariableValue(const std::string& name, int value) { m_Variables[name] = value; }
    void SetComicsStepAvailable(const std::string& id) { m_ComicsSteps.insert(id); }
    bool IsComicsStepAvailable(const std::string& id) const { return m_ComicsSteps.count(id) != 0; }
    void SetLevelStepAvailable(const std::string& id) { m_LevelSteps.insert(id); }
    bool IsLevelStepAvailable(const std::string& id) const { return m_LevelSteps.count(id) != 0; }
    CProfileAchievementsStats& GetAchievementsStats() { return m_Stats; }

    const SaveSlot& GetSlot(int type) const { return m_Slots[type]; }

    // A "profile" element of "saves.xml". False, with nothing read, when its
    // "guid" is there but names no file of the saves folder (IsSaveFileStem).
    bool Read(const bw::core::CSettingsGroup& element);
    // Writes the "profile" element under the document's root.
    void Write(bw::misc::CXmlElement& root) const;

private:
    SaveSlot& Active() { return m_Slots[m_ActiveSlot]; }
    const SaveSlot& Active() const { return m_Slots[m_ActiveSlot]; }
    void ReadSlot(const bw::core::CSettingsGroup& element, SaveSlot& slot);

    const CProfileManager* m_Manager;
    std::wstring m_Name;
    std::wstring m_Guid;
    std::wstring m_GameGuid;
    Counters m_Counters;
    std::map<std::string, int> m_Variables;
    std::set<std::string> m_ComicsSteps;
    std::set<std::string> m_LevelSteps;
    CProfileAchievementsStats m_Stats;
    int m_ActiveSlot = SaveGameTypeBase;
    SaveSlot m_Slots[2];
};

class CProfileManager
{
public:
    // What selecting a profile does to the options (CGameOptions by default).
    typedef void (*SelectOptions)(const std::wstring& guid);

    static CProfileManager* Instance();

    CProfileManager();
    ~CProfileManager();
    CProfileManager(const CProfileManager&) = delete;
    CProfileManager& operator=(const CProfileManager&) = delete;

    // Creates the folder with its parents when it is missing.
    void SetSavesFolder(const std::wstring& folder);
    const std::wstring& GetSavesFolder() const { return m_SavesFolder; }
    void SetOptionsSelector(SelectOptions select) { m_SelectOptions = select; }

    // Reads "saves.xml" when its CRC matches "saves.xml.crc", or the pending
    // "saves.xml.crc.new" of a save stopped before its last step (which then
    // becomes "saves.xml.crc"), and it is a list of profiles (it parses, its
    // root is "Profiles"). Any other list is refused: the corrupt flag is
    // set, no profile is read and the files are moved aside (see
    // KeepRefusedFiles; the ".sav" files stay). A profile whose GUID names no
    // plain file is refused alone, and the list is copied aside.
    void Load();
    // Writes "saves.xml.crc.new", "saves.xml", "saves.xml.crc", then removes
    // "saves.xml.crc.new": stopped anywhere, the folder holds the new list or
    // the one before with a matching companion. First a list on disk that
    // Load would refuse is moved aside (never replaced). False when nothing
    // was written (logged): no saves folder, a refused list that cannot be
    // kept, a folder that cannot be written.
    bool Save();

    void SetCurrentProfile(const std::wstring& name);
    void SetCurrentProfile(unsigned index);
    unsigned EnumProfiles() const { return static_cast<unsigned>(m_Profiles.size()); }
    CProfile* GetProfile(unsigned index);
    CProfile* GetProfile(const std::wstring& name);
    CProfile* GetCurrentProfile() const { return m_CurrentProfile; }
    void Rename(const std::wstring& oldName, const std::wstring& newName);
    // Removes the profile and the save files of both its slots.
    void DeleteProfile(const std::wstring& name);
    CProfile* CreateProfile(const std::wstring& name, bool makeCurrent);
    void Clear();
    bool GetCorruptFlag() const { return m_Corrupt; }
    void SetCorruptFlag(bool corrupt) { m_Corrupt = corrupt; }
    // Where the list that Load or Save refused was kept ("saves.xml.refused"
    // in the saves folder, or a numbered one); empty when none was.
    const std::wstring& GetRefusedFileName() const { return m_RefusedFile; }

    // Names of the files in the saves folder.
    std::wstring SavesXmlPath() const;
    std::wstring CrcPath() const;
    std::wstring PendingCrcPath() const;

private:
    enum class ListState
    {
        None,      // no list and no companion: a first start
        Confirmed, // the list matches its companion
        Pending,   // the list matches the pending companion only
        Refused    // anything else
    };
    enum class Refusal
    {
        Mismatch,   // the list and its companions do not agree
        Unreadable, // the list is there but cannot be read (a folder)
        NoProfiles  // the list matches but is no list of profiles
    };
    struct ListCheck
    {
        ListState state;
        Refusal why;
        int32_t actual;
        int32_t stored;
    };

    void Select(CProfile& profile);
    // A list that matches is read into tree.
    ListCheck CheckList(bw::core::CSettings& tree) const;
    bool ConfirmPending(int32_t crc);
    void RefuseList(const ListCheck& check);
    bool KeepListCopy();
    bool SettleList();
    void ReadProfiles(const bw::core::CSettingsGroup& profiles);

    std::list<CProfile> m_Profiles;
    CProfile* m_CurrentProfile;
    std::wstring m_SavesFolder;
    bool m_Corrupt;
    std::wstring m_RefusedFile;
    // The list on disk holds a refused profile that no copy keeps yet.
    bool m_KeepCopyBeforeSave;
    SelectOptions m_SelectOptions;
};

// Case-insensitive comparison of profile names in the user's locale.
bool SameProfileName(const std::wstring& a, const std::wstring& b);
// A GUID that can start the name of a file of the saves folder: not empty, at
// most MaxGuidBytes in UTF-8, no separator, no control character, no
// leading dot.
const size_t MaxGuidBytes = 64;
bool IsSaveFileStem(const std::wstring& guid);
} // namespace game
