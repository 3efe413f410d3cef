/*
 * Keeps the game's options, loads and saves them as "options.xml", and applies them to the
 * display, the cursor and the audio. Defaults from the constants lie under each profile's record,
 * so an option missing from the file keeps its default. SelectProfile copies a stored record into
 * m_Current; UpdateLocalSettings copies it back, which must happen before Save, since Save writes
 * the stored records and not m_Current. The applied copies hold the state that the Restore methods
 * return to.
 */
#include "game/options.h"

#include "app/application.h"
#include "core/datareport.h"
#include "core/fsutils.h"
#include "core/log.h"
#include "core/numberreader.h"
#include "core/settings.h"
#include "core/textconvert.h"
#include "core/xmlwriter.h"
#include "game/constants.h"
#include "game/music.h"
#include "game/refusedfiles.h"
#include "graphics/renderer.h"
#include "graphics/videoplayer.h"
#include "gui/cursor.h"
#include "sound/audiomanager.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace game
{
namespace
{
using bw::core::CSettingsGroup;
using bw::misc::CXmlElement;

// Through the application, its renderer and the cursor; each missing one is
// left out.
class ApplicationDisplay : public IDisplayOptionsTarget
{
public:
    bool ChangeScreenMode(bool fullScreen, bool bpp32, int width, int height) override
    {
        return bw::core::g_Application &&
               bw::core::g_Application->ChangeScreenMode(fullScreen, bpp32, width, height);
    }
    void SetKeepProportions(bool keep) override
    {
        if (bw::graphics::CRenderer* renderer = Renderer())
            renderer->SetKeepProportions(keep);
    }
    // With no renderer this and the next answer are false, and ApplyOptionsChanges takes such
    // answers into the common options.
    bool IsFullScreen() const override { return Renderer() && Renderer()->IsFullscreen(); }
    bool GetKeepProportions() const override { return Renderer() && Renderer()->GetKeepProportions(); }
    void EnableCustomCursors(bool enable) override
    {
        bw::gui::CCursor::Instance()->EnableCustomCursors(enable);
    }

private:
    // Looked up at each call, so no pointer is held to an application or renderer that may come
    // later or go.
    static bw::graphics::CRenderer* Renderer()
    {
        return bw::core::g_Application ? bw::core::g_Application->GetRenderer() : nullptr;
    }
};

const char* const Channel = "game";

// The value of an option element that is no number leaves the field as it
// was; one beyond the option's range is clamped to it (and so written back).
// Either is reported with what the field holds now, as a save writes it.
void ReportOption(const CSettingsGroup& option, const char* problem, const std::string& used)
{
    bw::diag::ReportData(Channel, option, "value", problem, option.GetValue("value"), used);
}

// A float option and its range: the volumes are the audio manager's 0..100;
// the brightness is the scripts' own, any float.
struct FloatOption
{
    // The table serves both reading and saving, so an option added here is handled by both. The id
    // is the name in the file: changing it would lose the values already saved under the old one.
    const char* id;
    float ProfileOptions::*field;
    float low;
    float high;
};
// The low end of the brightness is the negated maximum, because a float's min() is its smallest
// positive normal value, not its lowest.
const float AnyFloat = std::numeric_limits<float>::max();
const FloatOption FloatOptions[] = {{"sound_volume", &ProfileOptions::soundVolume, 0, 100},
                                    {"music_volume", &ProfileOptions::musicVolume, 0, 100},
                                    {"voice_volume", &ProfileOptions::voiceVolume, 0, 100},
                                    {"brightness", &ProfileOptions::brightness, -AnyFloat, AnyFloat}};

// The whole text is the number, blanks before it allowed; an empty value
// gives 0.
void ReadFloat(const CSettingsGroup& option, const FloatOption& kind, float& field)
{
    // The field's present value is handed in as the fallback. A "sound_volume" of "150" becomes
    // 100, while "loud" leaves the volume as it was.
    const bw::diag::NumberRead<float> read = bw::diag::ReadDataFloat(
        option.GetValue("value").c_str(), bw::diag::NumberRule::Whole, kind.low, kind.high, field);
    field = read.value;
    if (read.problem)
        ReportOption(option, read.problem, bw::misc::XmlFormatFloat(field));
}

// The same; beyond the 32-bit range the number saturates.
void ReadInt(const CSettingsGroup& option, int& field)
{
    // Read into a wider type and held to the 32-bit range, so the cast below loses nothing:
    // "3000000000" gives 2147483647.
    const bw::diag::NumberRead<long long> read = bw::diag::ReadDataInt(
        option.GetValue("value").c_str(), bw::diag::NumberRule::Whole, INT32_MIN, INT32_MAX, field);
    field = int(read.value);
    if (read.problem)
        ReportOption(option, read.problem, bw::misc::XmlFormatInt(field));
}

// True only for exactly "true"; any text but "false" (and the empty one) is
// reported.
void ReadBool(const CSettingsGroup& option, bool& field)
{
    // Unlike the number readers it never keeps the old field: "TRUE" turns an option that was true
    // to false, with a report.
    const std::string& text = option.GetValue("value");
    field = text == "true";
    if (!field && !text.empty() && text != "false")
        ReportOption(option, "is neither \"true\" nor \"false\"", "false");
}

// The option of that id, when the group has it with a value.
template <class Field, class Read>
void ReadOption(const CSettingsGroup& group, const char* id, Field& field, Read read)
{
    // Without such an element the field is not touched, which is how defaults survive a partial
    // record.
    if (const CSettingsGroup* option = OptionElement(group, id))
        read(*option, field);
}

// Reads both the defaults and each stored profile over whatever the options already hold. The ids,
// with their spelling, must match those Save writes.
void ReadProfileOptions(const CSettingsGroup& group, ProfileOptions& options)
{
    for (const FloatOption& kind : FloatOptions)
        ReadOption(group, kind.id, options.*kind.field,
                   [&kind](const CSettingsGroup& option, float& field) { ReadFloat(option, kind, field); });
    ReadOption(group, "custom_cursors", options.customCursors, &ReadBool);
    ReadOption(group, "dificulty_level", options.difficultyLevel, &ReadInt);
}

// The colour depth flag bpp32 is not an option of the file: it is neither read here nor written by
// Save.
void ReadCommonOptions(const CSettingsGroup& group, CommonOptions& options)
{
    ReadOption(group, "full_screen", options.fullScreen, &ReadBool);
    ReadOption(group, "save_proportions", options.saveProportions, &ReadBool);
}

void WriteOption(CXmlElement& parent, const char* id, const char* value)
{
    CXmlElement option(parent, "option");
    option.Attr("id", id);
    option.Attr("value", value);
    option.Flush();
}
} // namespace

// Left alive to the end of the process, because the options object holds a reference to it and is
// never destroyed either.
IDisplayOptionsTarget& ApplicationDisplayOptions()
{
    static ApplicationDisplay* display = new ApplicationDisplay; // never destroyed
    return *display;
}

// The defaults are read once, at the first call, so the constants must be loaded by then.
CGameOptions* CGameOptions::Instance()
{
    static CGameOptions* options =
        new CGameOptions(GetConstantsSettings(), ApplicationDisplayOptions()); // never destroyed
    return options;
}

// The display is kept by reference and must outlive the options. Nothing is applied to it here.
CGameOptions::CGameOptions(const CSettingsGroup& constants, IDisplayOptionsTarget& display)
    : m_FileRefused(false), m_LoadRefused(false), m_DefaultWidth(1024), m_DefaultHeight(768),
      m_Display(display)
{
    const CSettingsGroup& defaults = constants.GetChild("default_options");
    ReadProfileOptions(defaults, m_DefaultProfile);
    ReadCommonOptions(defaults, m_Common);
    // The current and applied copies start from the defaults, so a restore before any load or
    // selection has defined values to return to.
    m_Current = m_DefaultProfile;
    m_AppliedProfile = m_DefaultProfile;
    m_AppliedCommon = m_Common;
}

// Needed before Load and Save, which build their path from this folder.
void CGameOptions::SetOptionsFolder(const std::wstring& folder)
{
    m_Folder = folder;
    if (!bw::core::IsPathExists(folder))
        bw::core::CreateDirectoryTree(folder);
}

// Only stored: the size is used at the next ApplyOptionsChanges, and only for a window.
void CGameOptions::SetDefaultResolution(int width, int height)
{
    m_DefaultWidth = width;
    m_DefaultHeight = height;
}

std::wstring CGameOptions::FilePath() const
{
    return bw::core::AppendPath(m_Folder, L"options.xml");
}

ProfileOptions CGameOptions::NewProfileOptions(const std::wstring& guid) const
{
    ProfileOptions options = m_DefaultProfile;
    options.guid = guid;
    return options;
}

// Null for an unknown profile. The pointer leads into m_Stored, so it must not be kept across a
// Load, which clears the records.
const ProfileOptions* CGameOptions::FindStored(const std::wstring& guid) const
{
    const auto found = m_Stored.find(guid);
    return found == m_Stored.end() ? nullptr : &found->second;
}

// Moves the unreadable file aside so that a later save cannot overwrite it. If that fails,
// m_FileRefused stays set and Save tries again before it writes.
bool CGameOptions::KeepRefusedFile()
{
    const std::wstring kept = KeepRefusedFiles(m_Folder, {L"options.xml"}, KeepBy::Moving);
    m_FileRefused = kept.empty();
    if (!kept.empty())
        m_RefusedFile = kept;
    return !m_FileRefused;
}

// Replaces the stored records but leaves m_Current alone: a profile's loaded values take effect
// only through SelectProfile.
void CGameOptions::Load()
{
    bw::core::CSettings tree;
    m_RefusedFile.clear();
    // A first run has no file yet: nothing stored, no error.
    m_LoadRefused = bw::core::IsPathExists(FilePath()) && !tree.LoadXmlDirect(FilePath());
    if (m_LoadRefused)
        KeepRefusedFile();
    const CSettingsGroup& options = tree.GetChild("Options");
    m_Stored.clear();
    const CSettingsGroup& profiles = options.GetChild("Profiles_Options");
    for (const CSettingsGroup* child = profiles.GetFirstChildRef(); child; child = child->GetNextSiblingRef())
    {
        if (child->GetId().CompareChars("profile_options") != 0)
            continue;
        const std::wstring guid = bw::misc::Utf8ToWide(child->GetValue("guid"));
        // Each record starts from the defaults. If a guid occurs twice, emplace returns the first
        // record and the second is read over it: a volume of 30 from the first stays unless the
        // second gives its own.
        auto record = m_Stored.emplace(guid, NewProfileOptions(guid)).first;
        if (child->IsValue("guid"))
            record->second.guid = child->GetValueAs<std::wstring>("guid");
        ReadProfileOptions(*child, record->second);
    }
    // Without this group the common options keep the values they had before the load.
    if (const CSettingsGroup* common = options.GetChildRef("Common_Options"))
        ReadCommonOptions(*common, m_Common);
    m_AppliedCommon = m_Common;
}

// A guid not yet stored gets a record of defaults, so the next Save writes that profile too.
// Besides the profile's own options this applies the common ones, screen mode included.
void CGameOptions::SelectProfile(const std::wstring& guid)
{
    auto record = m_Stored.find(guid);
    if (record == m_Stored.end())
        record = m_Stored.emplace(guid, NewProfileOptions(guid)).first;
    m_Current = record->second;
    m_AppliedProfile = record->second;
    ApplyOptionsChanges();
    ApplyMusicChanges();
}

// Nothing changes on the screen until ApplyOptionsChanges.
bool CGameOptions::SetScreenMode(const ScreenModeInfo& mode)
{
    m_Common = mode;
    return true;
}

// Sends the wanted mode to the display and then takes back what the display really has. The result
// tells only about the mode change, not about the proportions or the cursor.
bool CGameOptions::ApplyOptionsChanges()
{
    // A window keeps the design resolution; full screen takes the desktop's.
    const bool changed = m_Common.fullScreen ? m_Display.ChangeScreenMode(true, m_Common.bpp32, 0, 0)
                                             : m_Display.ChangeScreenMode(false, m_Common.bpp32,
                                                                          m_DefaultWidth, m_DefaultHeight);
    m_Display.SetKeepProportions(m_Common.saveProportions);
    // Read back after the change: if full screen was asked for but not reached, the option becomes
    // false, and that is what a save will write.
    m_Common.fullScreen = m_Display.IsFullScreen();
    m_Common.saveProportions = m_Display.GetKeepProportions();
    m_Display.EnableCustomCursors(m_Current.customCursors);
    return changed;
}

void CGameOptions::ApplyMusicChanges()
{
    // The track manager multiplies this volume by each track group's fade factor, so silent groups
    // stay silent. The separate "music" group is set directly below.
    CTrackManager::Instance()->SetVolume(m_Current.musicVolume);
    bw::core::CAudioManager* audio = bw::core::CAudioManager::GetInstance();
    audio->SetGroupVolume("music", m_Current.musicVolume);
    audio->SetGroupVolume("sound", m_Current.soundVolume);
    // Videos follow the sound volume and take a whole number, so 49.6 is rounded to 50 instead of
    // being cut to 49.
    bw::graphics::CVideoPlayer::SetSoundVolume(static_cast<int>(std::lround(m_Current.soundVolume)));
    audio->SetGroupVolume("voice", m_Current.voiceVolume);
}

// Does nothing while no profile is selected, and never adds a record: SelectProfile has already
// made one for its guid.
void CGameOptions::UpdateLocalSettings()
{
    if (m_Current.guid.empty())
        return;
    const auto record = m_Stored.find(m_Current.guid);
    if (record != m_Stored.end())
        record->second = m_Current;
}

// Builds the whole document in the writer first and touches the disk only at the end. False means
// that nothing was saved, either because a refused file could not be moved away or because the
// writing failed.
bool CGameOptions::Save()
{
    bw::misc::CXmlWriter writer(true);
    CXmlElement root(writer, "Options");
    CXmlElement common(root, "Common_Options");
    WriteOption(common, "full_screen", bw::misc::XmlFormatBool(m_Common.fullScreen));
    WriteOption(common, "save_proportions", bw::misc::XmlFormatBool(m_Common.saveProportions));
    common.Flush();
    CXmlElement profiles(root, "Profiles_Options");
    for (const auto& stored : m_Stored)
    {
        const ProfileOptions& options = stored.second;
        CXmlElement record(profiles, "profile_options");
        record.AttrW("guid", options.guid.c_str());
        for (const FloatOption& kind : FloatOptions)
            WriteOption(record, kind.id, bw::misc::XmlFormatFloat(options.*kind.field));
        WriteOption(record, "custom_cursors", bw::misc::XmlFormatBool(options.customCursors));
        WriteOption(record, "dificulty_level", bw::misc::XmlFormatInt(options.difficultyLevel));
        record.Flush();
    }
    profiles.Flush();
    root.Flush();
    // Retries the move only if an earlier one failed. While the refused file is still in place,
    // nothing is written over it.
    const bool kept = !m_FileRefused || KeepRefusedFile();
    if (!kept)
        bw::diag::CLog::GetInstance()->WriteW(Channel, bw::diag::LogError,
                                              L"the options are not saved: \"%ls\" is kept as it is",
                                              bw::core::DisplayPath(FilePath()).c_str());
    const bool saved = kept && writer.SaveToFile(FilePath().c_str());
    // Done whatever the outcome of the writing, so from here on a restore returns to the present
    // options.
    m_AppliedProfile = m_Current;
    m_AppliedCommon = m_Common;
    return saved;
}

// Drops the changes made since the last Save or SelectProfile, for the profile and the common
// options alike. Only the display and cursor are set again here; sending volumes is the work of
// ApplyMusicChanges.
void CGameOptions::RestoreOptions()
{
    m_Current = m_AppliedProfile;
    m_Common = m_AppliedCommon;
    ApplyOptionsChanges();
}

// Takes back the common options only; unsaved changes to the profile's options stay in m_Current.
void CGameOptions::RestoreResolution()
{
    m_Common = m_AppliedCommon;
    ApplyOptionsChanges();
}
} // namespace game
