#include "game/options.h"

#include "app/application.h"
#include "core/fsutils.h"
#include "core/log.h"
#include "core/numbers.h"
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
#include <cstdlib>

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
    bool IsFullScreen() const override { return Renderer() && Renderer()->IsFullscreen(); }
    bool GetKeepProportions() const override { return Renderer() && Renderer()->GetKeepProportions(); }
    void EnableCustomCursors(bool enable) override
    {
        bw::gui::CCursor::Instance()->EnableCustomCursors(enable);
    }

private:
    static bw::graphics::CRenderer* Renderer()
    {
        return bw::core::g_Application ? bw::core::g_Application->GetRenderer() : nullptr;
    }
};

// A number as the options keep it; text that is no finite number ("nan",
// "inf") leaves the field as it was.
void ReadFloat(const std::string& text, const char* id, float& field)
{
    const float value = std::strtof(text.c_str(), nullptr);
    if (std::isfinite(value))
    {
        field = value;
        return;
    }
    bw::diag::CLog::GetInstance()->Write("game", bw::diag::LogWarning,
                                         "Option \"%s\": \"%s\" is no number; it is left as it was", id,
                                         text.c_str());
}

bool ParseBool(const std::string& text)
{
    return text == "true";
}

// The float options of a profile, in their written order.
const struct
{
    const char* id;
    float ProfileOptions::*field;
} FloatOptions[] = {{"sound_volume", &ProfileOptions::soundVolume},
                    {"music_volume", &ProfileOptions::musicVolume},
                    {"voice_volume", &ProfileOptions::voiceVolume},
                    {"brightness", &ProfileOptions::brightness}};

void ReadProfileOptions(const CSettingsGroup& group, ProfileOptions& options)
{
    for (const auto& option : FloatOptions)
        if (const std::string* value = OptionValue(group, option.id))
            ReadFloat(*value, option.id, options.*option.field);
    if (const std::string* value = OptionValue(group, "custom_cursors"))
        options.customCursors = ParseBool(*value);
    if (const std::string* value = OptionValue(group, "dificulty_level"))
        options.difficultyLevel = bw::misc::ParseSaturatedInt(value->c_str());
}

void ReadCommonOptions(const CSettingsGroup& group, CommonOptions& options)
{
    if (const std::string* value = OptionValue(group, "full_screen"))
        options.fullScreen = ParseBool(*value);
    if (const std::string* value = OptionValue(group, "save_proportions"))
        options.saveProportions = ParseBool(*value);
}

void WriteOption(CXmlElement& parent, const char* id, const char* value)
{
    CXmlElement option(parent, "option");
    option.Attr("id", id);
    option.Attr("value", value);
    option.Flush();
}
} // namespace

IDisplayOptionsTarget& ApplicationDisplayOptions()
{
    static ApplicationDisplay* display = new ApplicationDisplay; // never destroyed
    return *display;
}

CGameOptions* CGameOptions::Instance()
{
    static CGameOptions* options =
        new CGameOptions(GetConstantsSettings(), ApplicationDisplayOptions()); // never destroyed
    return options;
}

CGameOptions::CGameOptions(const CSettingsGroup& constants, IDisplayOptionsTarget& display)
    : m_FileRefused(false), m_DefaultWidth(1024), m_DefaultHeight(768), m_Display(display)
{
    const CSettingsGroup& defaults = constants.GetChild("default_options");
    ReadProfileOptions(defaults, m_DefaultProfile);
    ReadCommonOptions(defaults, m_Common);
    m_Current = m_DefaultProfile;
    m_AppliedProfile = m_DefaultProfile;
    m_AppliedCommon = m_Common;
}

void CGameOptions::SetOptionsFolder(const std::wstring& folder)
{
    m_Folder = folder;
    if (!bw::core::IsPathExists(folder))
        bw::core::CreateDirectoryTree(folder);
}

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

const ProfileOptions* CGameOptions::FindStored(const std::wstring& guid) const
{
    const auto found = m_Stored.find(guid);
    return found == m_Stored.end() ? nullptr : &found->second;
}

bool CGameOptions::KeepRefusedFile()
{
    const std::wstring kept = KeepRefusedFiles(m_Folder, {L"options.xml"}, KeepBy::Moving);
    m_FileRefused = kept.empty();
    if (!kept.empty())
        m_RefusedFile = kept;
    return !m_FileRefused;
}

void CGameOptions::Load()
{
    bw::core::CSettings tree;
    // A first run has no file yet: nothing stored, no error.
    if (bw::core::IsPathExists(FilePath()) && !tree.LoadXmlDirect(FilePath()))
        KeepRefusedFile();
    const CSettingsGroup& options = tree.GetChild("Options");
    m_Stored.clear();
    const CSettingsGroup& profiles = options.GetChild("Profiles_Options");
    for (const CSettingsGroup* child = profiles.GetFirstChildRef(); child; child = child->GetNextSiblingRef())
    {
        if (child->GetId().CompareChars("profile_options") != 0)
            continue;
        const std::wstring guid = bw::misc::Utf8ToWide(child->GetValue("guid"));
        auto record = m_Stored.emplace(guid, NewProfileOptions(guid)).first;
        if (child->IsValue("guid"))
            record->second.guid = child->GetValueAs<std::wstring>("guid");
        ReadProfileOptions(*child, record->second);
    }
    if (const CSettingsGroup* common = options.GetChildRef("Common_Options"))
        ReadCommonOptions(*common, m_Common);
    m_AppliedCommon = m_Common;
}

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

bool CGameOptions::SetScreenMode(const ScreenModeInfo& mode)
{
    m_Common = mode;
    return true;
}

bool CGameOptions::ApplyOptionsChanges()
{
    // A window keeps the design resolution; full screen takes the desktop's.
    const bool changed = m_Common.fullScreen ? m_Display.ChangeScreenMode(true, m_Common.bpp32, 0, 0)
                                             : m_Display.ChangeScreenMode(false, m_Common.bpp32,
                                                                          m_DefaultWidth, m_DefaultHeight);
    m_Display.SetKeepProportions(m_Common.saveProportions);
    m_Common.fullScreen = m_Display.IsFullScreen();
    m_Common.saveProportions = m_Display.GetKeepProportions();
    m_Display.EnableCustomCursors(m_Current.customCursors);
    return changed;
}

void CGameOptions::ApplyMusicChanges()
{
    CTrackManager::Instance()->SetVolume(m_Current.musicVolume);
    bw::core::CAudioManager* audio = bw::core::CAudioManager::GetInstance();
    audio->SetGroupVolume("music", m_Current.musicVolume);
    audio->SetGroupVolume("sound", m_Current.soundVolume);
    bw::graphics::CVideoPlayer::SetSoundVolume(static_cast<int>(std::lround(m_Current.soundVolume)));
    audio->SetGroupVolume("voice", m_Current.voiceVolume);
}

void CGameOptions::UpdateLocalSettings()
{
    if (m_Current.guid.empty())
        return;
    const auto record = m_Stored.find(m_Current.guid);
    if (record != m_Stored.end())
        record->second = m_Current;
}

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
        for (const auto& option : FloatOptions)
            WriteOption(record, option.id, bw::misc::XmlFormatFloat(options.*option.field));
        WriteOption(record, "custom_cursors", bw::misc::XmlFormatBool(options.customCursors));
        WriteOption(record, "dificulty_level", bw::misc::XmlFormatInt(options.difficultyLevel));
        record.Flush();
    }
    profiles.Flush();
    root.Flush();
    const bool kept = !m_FileRefused || KeepRefusedFile();
    if (!kept)
        bw::diag::CLog::GetInstance()->WriteW("game", bw::diag::LogError,
                                              L"the options are not saved: \"%ls\" is kept as it is",
                                              FilePath().c_str());
    const bool saved = kept && writer.SaveToFile(FilePath().c_str());
    m_AppliedProfile = m_Current;
    m_AppliedCommon = m_Common;
    return saved;
}

void CGameOptions::RestoreOptions()
{
    m_Current = m_AppliedProfile;
    m_Common = m_AppliedCommon;
    ApplyOptionsChanges();
}

void CGameOptions::RestoreResolution()
{
    m_Common = m_AppliedCommon;
    ApplyOptionsChanges();
}
} // namespace game
