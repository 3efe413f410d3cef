/*
 * Stores the player profiles as one XML list in the saves folder, next to a small file with the
 * CRC that vouches for it. Load has CheckList judge the files on disk, then either reads the
 * profiles from the tree that check filled or has the files moved aside. Save builds the whole
 * text in memory, settles what is on disk, and only then writes the pending CRC, the list and the
 * companion CRC, in that order. The manager owns the profiles, and m_CurrentProfile points at one
 * of them. The paths are built from the saves folder, so it has to be set before Load or Save.
 */
#include "game/profiles.h"

#include "core/atomicfile.h"
#include "core/crc.h"
#include "core/datareport.h"
#include "core/fsutils.h"
#include "core/log.h"
#include "core/numberreader.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "core/textconvert.h"
#include "core/xmlwriter.h"
#include "game/options.h"
#include "game/refusedfiles.h"

#include <clocale>
#include <cstdio>
#include <cwctype>
#include <locale.h>
#include <vector>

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

// The leading decimal of the attribute, saturated to 32 bits (0 when it
// holds none); fallback when the element does not have it.
int IntValue(const CSettingsGroup& element, const char* name, int fallback)
{
    if (!element.IsValue(name))
        return fallback;
    const std::string& text = element.GetValue(name);
    const bw::diag::NumberRead<long long> read =
        bw::diag::ReadDataInt(text.c_str(), bw::diag::NumberRule::Leading, INT32_MIN, INT32_MAX, 0, 10,
                              bw::diag::EmptyText::NoNumber);
    // The report does not stop the read: whatever value came out, saturated or 0, is still
    // returned.
    if (read.problem)
        bw::diag::ReportData(Channel, element, name, read.problem, text, read.used);
    return static_cast<int>(read.value);
}

// The target's present value serves as the fallback, so a missing attribute leaves the field as it
// was.
void ReadInt(const CSettingsGroup& element, const char* name, int& target)
{
    target = IntValue(element, name, target);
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
    // The cap is applied after each digit, so value * 10 + 9 stays far below 64 bits however long
    // the text is. "-1" gives 1, negated to 0xFFFFFFFF, which is -1 again; "4294967295" ends at
    // the same bits.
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

// The int attributes of a "profile" element in their written order: the
// profile's counters and the base slot's step type and level state.
struct ProfileInt
{
    const char* attribute;
    int CProfile::Counters::*counter; // null for a slot field
    int CProfile::SaveSlot::*slot;
};
// CProfile::Read and CProfile::Write both walk this table, so a new row is read and written at
// once. The order of the rows is the order of the attributes in the file. Each row sets exactly
// one of the two member pointers, since FieldOf uses the slot pointer whenever the counter one is
// null.
const ProfileInt ProfileInts[] = {
    {"points_count", &CProfile::Counters::points, nullptr},
    {"hints_count", &CProfile::Counters::hints, nullptr},
    {"thermometer_points", &CProfile::Counters::thermometer, nullptr},
    {"alpha_thermometer_points", &CProfile::Counters::alphaThermometer, nullptr},
    {"step_type", nullptr, &CProfile::SaveSlot::stepType},
    {"level_state", nullptr, &CProfile::SaveSlot::levelState},
    {"hints_use_count", &CProfile::Counters::hintsUse, nullptr},
    {"hints_use_flag", &CProfile::Counters::hintsUseFlag, nullptr},
};

// C and S are deduced with their constness: Read passes mutable objects and gets an int it can
// fill, while the const Write gets a const int from the same table.
template <class C, class S> auto& FieldOf(const ProfileInt& field, C& counters, S& slot)
{
    return field.counter ? counters.*field.counter : slot.*field.slot;
}

// The int attributes of an "aditional_levels_info" element after its step.
const std::pair<const char*, int CProfile::SaveSlot::*> SlotInts[] = {
    {"level_state", &CProfile::SaveSlot::levelState},
    {"step_type", &CProfile::SaveSlot::stepType},
};

// The int attributes of "ach_stats".
const std::pair<const char*, int CProfileAchievementsStats::*> StatsInts[] = {
    {"right_clicks", &CProfileAchievementsStats::RightClicksInSuccess},
    {"hog_objects", &CProfileAchievementsStats::HogObjectsFoundInSuccess},
    {"game_time", &CProfileAchievementsStats::GameTime},
    {"hog_time", &CProfileAchievementsStats::HogTime},
};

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

// The set is emptied first, so it ends up holding what the file lists and nothing older. The tag
// of a child is not looked at, and repeated ids collapse into one entry.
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
    // A failed call may have left something in crc, so -1 is set again; callers compare against
    // exactly that value.
    if (!bw::misc::CalcFileCRC(path, crc))
        crc = -1;
    return crc;
}

void SelectGameOptions(const std::wstring& guid)
{
    CGameOptions::Instance()->SelectProfile(guid);
}

bool WriteCrcFile(const std::wstring& path, int32_t crc)
{
    // The longest text is "-2147483648", 11 characters and the terminator, so 16 bytes cannot
    // truncate it and length is the full text.
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%d", crc);
    bw::core::CAtomicFile file;
    if (file.Save(bw::core::ToSystemPath(path), text, static_cast<size_t>(length)))
        return true;
    bw::diag::CLog::GetInstance()->WriteW(Channel, bw::diag::LogError, L"Cannot save \"%ls\": %s",
                                          bw::core::DisplayPath(path).c_str(), file.LastError().c_str());
    return false;
}

// crc is assigned only after a number was read. CheckList relies on this: its stored value stays
// -1 when the companion is missing or holds no number.
bool ReadStoredCrc(const std::wstring& path, int32_t& crc)
{
    bw::core::FilePtr file(bw::core::OpenFileW(path, "rt"));
    int value = -1;
    if (!file || std::fscanf(file.get(), "%d", &value) != 1)
        return false;
    crc = value;
    return true;
}

// The list's files: the list first, then its companions.
const wchar_t* const ListName = L"saves.xml";
const wchar_t* const CompanionName = L"saves.xml.crc";
const wchar_t* const PendingName = L"saves.xml.crc.new";
// The three are kept as a group, so a list that is put aside stays together with the CRC files it
// was judged by.
const std::vector<std::wstring> ListFiles = {ListName, CompanionName, PendingName};

// A text for the log: control characters as "?".
std::wstring Printable(std::wstring text)
{
    for (wchar_t& c : text)
        if (c < 0x20 || c == 0x7F)
            c = L'?';
    return text;
}
} // namespace

// A guid read from the XML becomes a file name in GetSaveFileName, so it has to pass here before
// CProfile::Read accepts it. A leading dot is refused, which also rules out "." and "..".
bool IsSaveFileStem(const std::wstring& guid)
{
    if (guid.empty() || guid[0] == L'.' || !bw::core::IsPlainFolderName(guid))
        return false;
    for (wchar_t c : guid)
        if (c < 0x20 || (c >= 0x7F && c < 0xA0))
            return false;
    // The limit counts UTF-8 bytes, not characters: an "é" uses up two of them.
    return bw::misc::WideToUtf8(guid).size() <= MaxGuidBytes;
}

// Compares character by character without regard to case. Since the lengths must match first,
// spellings that differ in length, such as "ß" and "SS", are different names.
bool SameProfileName(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    // Created once and kept for later calls. The user's own LC_CTYPE comes first, then "C.UTF-8";
    // only when neither can be made does the comparison fall back to towlower, which depends on
    // the process-wide locale.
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

// A GUID is generated at once, so a new profile has its save file names from the start; Read
// replaces it when the element brings its own. The manager is kept as a pointer and must outlive
// the profile.
CProfile::CProfile(const CProfileManager& manager, const std::wstring& name)
    : m_Manager(&manager), m_Name(name), m_Guid(bw::misc::AnsiToWide(bw::core::GenerateGuidString()))
{
}

// An unknown type is ignored, which keeps m_ActiveSlot a valid slot number. Choosing the bonus
// slot marks it used, and from then on Write includes it; the base slot is written in any case.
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
    // Without a folder the name would point into the current folder.
    if (m_Manager->GetSavesFolder().empty())
        return std::wstring();
    // For the guid "abc" the bonus slot gives "abc_bonus.sav"; any other type gives "abc.sav".
    const wchar_t* suffix = type == SaveGameTypeBonus ? L"_bonus.sav" : L".sav";
    return bw::core::AppendPath(m_Manager->GetSavesFolder(), m_Guid + suffix);
}

// A save that cannot be read counts as -1, so it matches only when the active slot has -1 stored.
bool CProfile::CheckSaveFileCRC() const
{
    return FileCrc(GetSaveFileName()) == Active().saveCrc;
}

// To be called after the save file is written, as it takes the CRC from the file on disk. The new
// value stays in memory until the manager's next Save puts it into the list.
void CProfile::UpdateSaveFileCRC()
{
    Active().saveCrc = FileCrc(GetSaveFileName());
}

int CProfile::GetVariableValue(const std::string& name) const
{
    // find is used instead of operator[], so asking for an unknown variable yields 0 without
    // adding it to the map, and so to the saved list.
    const auto found = m_Variables.find(name);
    return found == m_Variables.end() ? 0 : found->second;
}

// Serves the base slot, whose attributes sit on the "profile" element itself, and the additional
// slots, which have their own element. A missing or empty step keeps the one the slot already has.
void CProfile::ReadSlot(const CSettingsGroup& element, SaveSlot& slot)
{
    const std::wstring step = Utf8Value(element, "step");
    if (!step.empty())
        slot.step = step;
    for (const auto& field : SlotInts)
        ReadInt(element, field.first, slot.*field.second);
    ReadCrc(element, slot.saveCrc);
}

// The guid is tested before anything is changed, so a false return leaves the profile as it was
// constructed. Without a guid attribute the generated one stays. Counters and slot fields absent
// from the element keep their values, while variables and steps are replaced as a whole.
bool CProfile::Read(const CSettingsGroup& element)
{
    if (element.IsValue("guid"))
    {
        const std::wstring guid = Utf8Value(element, "guid");
        if (!IsSaveFileStem(guid))
            return false;
        m_Guid = guid;
    }
    m_Variables.clear();
    m_ComicsSteps.clear();
    m_LevelSteps.clear();
    ReadSlot(element, m_Slots[SaveGameTypeBase]);
    // The table also covers the base slot's step_type and level_state; ReadSlot took them from the
    // same attributes, so they come out with the same values.
    for (const ProfileInt& field : ProfileInts)
        ReadInt(element, field.attribute, FieldOf(field, m_Counters, m_Slots[SaveGameTypeBase]));
    if (element.IsValue("game_guid"))
        m_GameGuid = element.GetValueAs<std::wstring>("game_guid");

    for (const CSettingsGroup* child = element.GetFirstChildRef(); child; child = child->GetNextSiblingRef())
    {
        const std::string& tag = child->GetId().c_str();
        // A step of any type but "comics" counts as a level step, and tags not named in this chain
        // are skipped, "ach_stats" among them, which is read after the loop.
        if (tag == "var")
            SetVariableValue(child->GetValue("name"), IntValue(*child, "value", 0));
        else if (tag == "step")
            (child->GetValue("type") == "comics" ? m_ComicsSteps : m_LevelSteps)
                .insert(child->GetValue("id"));
        else if (tag == "aditional_levels_info")
        {
            // Starting from -1 makes an element without an index fail the test below. That test
            // also keeps a number from the file from indexing outside m_Slots.
            int index = -1;
            ReadInt(*child, "index", index);
            if (index != SaveGameTypeBase && index != SaveGameTypeBonus)
                continue;
            ReadSlot(*child, m_Slots[index]);
            // Keeps the slot alive over a load and save: Write leaves out a bonus slot that is not
            // marked used.
            m_Slots[index].used = true;
        }
    }

    const CSettingsGroup& stats = element.GetChild("ach_stats");
    for (const auto& field : StatsInts)
        ReadInt(stats, field.first, m_Stats.*field.second);
    ReadLevels(stats, "easy", m_Stats.EasyLevels);
    ReadLevels(stats, "hard", m_Stats.HardLevels);
    return true;
}

// The counterpart of Read: names, tags and type texts here have to stay the ones Read looks for,
// or the value is lost on the next load. Each child element is flushed before its parent.
void CProfile::Write(CXmlElement& root) const
{
    const SaveSlot& base = m_Slots[SaveGameTypeBase];
    CXmlElement profile(root, "profile");
    profile.AttrW("name", m_Name.c_str());
    profile.AttrW("guid", m_Guid.c_str());
    AttrInt(profile, "save_game_CRC", base.saveCrc);
    profile.AttrW("game_guid", m_GameGuid.c_str());
    profile.AttrW("step", base.step.c_str());
    for (const ProfileInt& field : ProfileInts)
        AttrInt(profile, field.attribute, FieldOf(field, m_Counters, base));

    const SaveSlot& bonus = m_Slots[SaveGameTypeBonus];
    if (bonus.used)
    {
        CXmlElement info(profile, "aditional_levels_info");
        // Read uses this number as the slot index, so it has to equal SaveGameTypeBonus.
        info.Attr("index", "1");
        info.AttrW("step", bonus.step.c_str());
        for (const auto& field : SlotInts)
            AttrInt(info, field.first, bonus.*field.second);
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
    // "comics" must match the text Read compares with; with any other spelling these steps would
    // come back as level steps.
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
    for (const auto& field : StatsInts)
        AttrInt(stats, field.first, m_Stats.*field.second);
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
    : m_CurrentProfile(nullptr), m_Corrupt(false), m_KeepCopyBeforeSave(false),
      m_SelectOptions(&SelectGameOptions)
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
    return bw::core::AppendPath(m_SavesFolder, ListName);
}

std::wstring CProfileManager::CrcPath() const
{
    return bw::core::AppendPath(m_SavesFolder, CompanionName);
}

std::wstring CProfileManager::PendingCrcPath() const
{
    return bw::core::AppendPath(m_SavesFolder, PendingName);
}

// Judges the files on disk and changes none of them; tree is filled only when a CRC matches. With
// a list of CRC 7, a companion of 7 means Confirmed; a companion of 5 with a pending CRC of 7
// means Pending; a companion of 5 and no pending match means Refused.
CProfileManager::ListCheck CProfileManager::CheckList(bw::core::CSettings& tree) const
{
    // Refusal by mismatch is the starting verdict, and the branches below only move away from it.
    // A companion without a list matches none of them and so stays a mismatch, as does a list
    // without any CRC file.
    ListCheck check{ListState::Refused, Refusal::Mismatch, -1, -1};
    const bool hasList = bw::core::IsPathExists(SavesXmlPath());
    const bool readable = hasList && bw::misc::CalcFileCRC(SavesXmlPath(), check.actual);
    if (!readable)
        check.actual = -1;
    const bool hasCompanion = ReadStoredCrc(CrcPath(), check.stored);
    int32_t pending = -1;
    if (!hasList && !hasCompanion)
        check.state = ListState::None;
    else if (readable && hasCompanion && check.actual == check.stored)
        check.state = ListState::Confirmed;
    else if (readable && ReadStoredCrc(PendingCrcPath(), pending) && pending == check.actual)
        check.state = ListState::Pending;
    else if (hasList && !readable)
        check.why = Refusal::Unreadable;
    // What its CRC vouches for is only read when it is a list of profiles.
    const bool matches = check.state == ListState::Confirmed || check.state == ListState::Pending;
    // The tree loaded here is the one Load hands to ReadProfiles, so the "Profiles" node is known
    // to exist by then.
    if (matches && !(tree.LoadXmlDirect(SavesXmlPath()) && tree.GetChildRef("Profiles")))
    {
        check.state = ListState::Refused;
        check.why = Refusal::NoProfiles;
    }
    return check;
}

// A save stopped between writing the list and its companion: the pending
// companion vouches for the list and becomes its companion.
bool CProfileManager::ConfirmPending(int32_t crc)
{
    // The pending file goes only after the companion is written. Removing it first, or after a
    // failed write, would leave the list with no CRC that matches it.
    if (!WriteCrcFile(CrcPath(), crc))
        return false;
    bw::core::RemoveFile(PendingCrcPath());
    return true;
}

// Logs the reason and then moves the files aside. The messages come first because IsFolderPath
// still has to find the list in its place. m_RefusedFile ends up empty when nothing could be kept,
// which SettleList takes as a reason to stop the save.
void CProfileManager::RefuseList(const ListCheck& check)
{
    m_Corrupt = true;
    bw::diag::CLog& log = *bw::diag::CLog::GetInstance();
    const std::string list = bw::core::ToSystemPath(SavesXmlPath());
    switch (check.why)
    {
    case Refusal::Mismatch:
        log.Write(Channel, bw::diag::LogError,
                  "\"%s\" does not match its CRC (%d, stored %d): no profile is read", list.c_str(),
                  check.actual, check.stored);
        break;
    case Refusal::Unreadable:
        log.Write(Channel, bw::diag::LogError, "\"%s\" cannot be read (%s): no profile is read", list.c_str(),
                  bw::core::IsFolderPath(SavesXmlPath()) ? "it is a folder" : "it cannot be opened");
        break;
    case Refusal::NoProfiles:
        log.Write(Channel, bw::diag::LogError,
                  "\"%s\" matches its CRC but is no list of profiles: no profile is read", list.c_str());
        break;
    }
    m_RefusedFile = KeepRefusedFiles(m_SavesFolder, ListFiles, KeepBy::Moving);
}

// Copies instead of moving, because the list itself is valid and stays in use. When no copy could
// be made, m_KeepCopyBeforeSave stays set and SettleList tries again before the list is replaced;
// an earlier m_RefusedFile is left alone in that case.
bool CProfileManager::KeepListCopy()
{
    const std::wstring kept = KeepRefusedFiles(m_SavesFolder, ListFiles, KeepBy::Copying);
    m_KeepCopyBeforeSave = kept.empty();
    if (!kept.empty())
        m_RefusedFile = kept;
    return !kept.empty();
}

void CProfileManager::Load()
{
    m_RefusedFile.clear();
    m_KeepCopyBeforeSave = false;
    bw::core::CSettings tree;
    const ListCheck check = CheckList(tree);
    switch (check.state)
    {
    case ListState::None:
        return;
    case ListState::Pending:
        // The result is not needed here: if the companion cannot be written, the pending file
        // remains and the next check finds the same state again, while the list is good to read
        // either way.
        ConfirmPending(check.actual);
        ReadProfiles(tree.GetChild("Profiles"));
        return;
    case ListState::Confirmed:
        ReadProfiles(tree.GetChild("Profiles"));
        return;
    case ListState::Refused:
        RefuseList(check);
        return;
    }
}

// Appends the readable profiles to m_Profiles in file order. A profile is built outside the list
// and moved in only after Read accepts it, so a refused one leaves nothing behind.
void CProfileManager::ReadProfiles(const CSettingsGroup& profiles)
{
    bool refused = false;
    for (const CSettingsGroup* child = profiles.GetFirstChildRef(); child; child = child->GetNextSiblingRef())
    {
        if (child->GetId().CompareChars("profile") != 0)
            continue;
        CProfile profile(*this, Utf8Value(*child, "name"));
        if (profile.Read(*child))
        {
            m_Profiles.push_back(std::move(profile));
            continue;
        }
        refused = true;
        bw::diag::CLog::GetInstance()->WriteW(
            Channel, bw::diag::LogError,
            L"Profile \"%ls\" of \"%ls\" is refused: its guid \"%ls\" names no file",
            Printable(profile.GetName()).c_str(), bw::core::DisplayPath(SavesXmlPath()).c_str(),
            Printable(Utf8Value(*child, "guid")).c_str());
    }
    // The next save leaves the refused profiles out: a copy keeps them.
    if (refused)
        KeepListCopy();
    // Done last, when the profiles it may choose from are all in the list. Save writes an empty
    // name when none is current; unless a profile has an empty name, that selects the first one.
    SetCurrentProfile(Utf8Value(profiles, "current_profile_name"));
}

// Before a save replaces the list: the list on disk matches its companion (or
// there is none), and what was refused is kept elsewhere.
bool CProfileManager::SettleList()
{
    // The disk is checked anew, since the files may have changed after Load.
    bw::core::CSettings tree;
    const ListCheck check = CheckList(tree);
    // Save is about to overwrite the pending file. With a list of 7, a companion of 5 and a
    // pending 7, writing a pending 9 first would leave the list without a match if the save
    // stopped there; so the companion becomes 7 beforehand.
    if (check.state == ListState::Pending && !ConfirmPending(check.actual))
        return false;
    if (check.state == ListState::Refused)
    {
        RefuseList(check);
        if (m_RefusedFile.empty())
            return false;
    }
    // The copy is attempted only when an earlier one is still owed; if it fails again, the save
    // does not go ahead.
    return !m_KeepCopyBeforeSave || KeepListCopy();
}

// The text is complete before the first file is touched, so its CRC is known ahead of the list.
// True means the new list is on disk, even if its companion could not be written.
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

    if (!SettleList())
    {
        bw::diag::CLog::GetInstance()->WriteW(Channel, bw::diag::LogError,
                                              L"the profiles are not saved: \"%ls\" is kept as it is",
                                              bw::core::DisplayPath(SavesXmlPath()).c_str());
        return false;
    }
    // Stopped after any of these steps, the list on disk matches its
    // companion or the pending one.
    const int32_t crc = static_cast<int32_t>(writer.TextCrc32());
    // With an old list of CRC 5 and a new one of 9: after this step the list 5 still matches the
    // companion 5; after the list is written, 9 matches the pending 9; after the last step it
    // matches the companion 9.
    if (!WriteCrcFile(PendingCrcPath(), crc))
        return false;
    if (!writer.SaveToFile(SavesXmlPath().c_str()))
    {
        // This CRC belongs to a list that was not written, so it must not stay behind.
        bw::core::RemoveFile(PendingCrcPath());
        return false;
    }
    // If the companion cannot be written, the pending file has to stay: it alone vouches for the
    // new list until ConfirmPending succeeds.
    if (WriteCrcFile(CrcPath(), crc))
        bw::core::RemoveFile(PendingCrcPath());
    return true;
}

// Keeps the address, so the argument must be an element of m_Profiles and not a copy. The game
// options are switched to the same GUID through m_SelectOptions, when one is set.
void CProfileManager::Select(CProfile& profile)
{
    m_CurrentProfile = &profile;
    if (m_SelectOptions)
        m_SelectOptions(profile.GetGUID());
}

// An unknown name falls back to the first profile; with no profiles at all the current one is left
// unchanged.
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

// Walks the list from its start, so the cost grows with the index. The pointer holds until that
// profile is deleted or the list is cleared; adding others does not move it.
CProfile* CProfileManager::GetProfile(unsigned index)
{
    if (index >= m_Profiles.size())
        return nullptr;
    auto at = m_Profiles.begin();
    std::advance(at, index);
    return &*at;
}

// Returns the first match in list order. Case is ignored, so "Player" also finds "PLAYER", and of
// several equal names only the first can be reached this way.
CProfile* CProfileManager::GetProfile(const std::wstring& name)
{
    for (CProfile& profile : m_Profiles)
        if (SameProfileName(profile.GetName(), name))
            return &profile;
    return nullptr;
}

// The GUID does not change, so the save files and the options stored under it still belong to the
// profile.
void CProfileManager::Rename(const std::wstring& oldName, const std::wstring& newName)
{
    if (CProfile* profile = GetProfile(oldName))
        profile->SetName(newName);
}

// The save files of both slots are removed at once, but the entry in the list on disk stays until
// the next Save.
void CProfileManager::DeleteProfile(const std::wstring& name)
{
    CProfile* profile = GetProfile(name);
    if (!profile)
        return;
    for (int slot : {CProfile::SaveGameTypeBase, CProfile::SaveGameTypeBonus})
    {
        const std::wstring file = profile->GetSaveFileName(slot);
        if (!file.empty())
            bw::core::RemoveFile(file);
    }
    // Has to come before remove_if, which destroys the profile: its name is read here, and
    // m_CurrentProfile would otherwise point at a destroyed element.
    if (m_CurrentProfile && m_CurrentProfile->GetName() == profile->GetName())
        m_CurrentProfile = nullptr;
    // Compares addresses, so another profile with the same name stays in the list.
    m_Profiles.remove_if([profile](const CProfile& p) { return &p == profile; });
}

// The name is not checked against the existing ones. The profile exists in memory only until Save,
// and without makeCurrent the current profile and the options stay as they are.
CProfile* CProfileManager::CreateProfile(const std::wstring& name, bool makeCurrent)
{
    m_Profiles.emplace_back(*this, name);
    if (makeCurrent)
        Select(m_Profiles.back());
    return &m_Profiles.back();
}

// Touches no file, but a Save after this writes a list without profiles. The current pointer is
// reset because its element is gone.
void CProfileManager::Clear()
{
    m_Profiles.clear();
    m_CurrentProfile = nullptr;
}
} // namespace game
