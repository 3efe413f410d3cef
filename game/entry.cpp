#include "game/entry.h"

#include "anim/clipsloader.h"
#include "core/atomicfile.h"
#include "core/filewatcher.h"
#include "core/fsutils.h"
#include "core/gamepack.h"
#include "core/log.h"
#include "core/messagebox.h"
#include "core/settings.h"
#include "core/stringtable.h"
#include "core/tablefiles.h"
#include "core/textconvert.h"
#include "game/app.h"
#include "game/loadwindow.h"
#include "game/questengine.h"
#include "graphics/fontmanager.h"
#include "graphics/particledecl.h"
#include "graphics/texturedecl.h"
#include "platform/window/systemmessagebox.h"
#include "quest/questdata.h"
#include "sound/sounddeclarations.h"

#include "platform/system/folders.h"
#include "platform/system/process.h"
#include "platform/system/quitrequest.h"

#include <cstdio>
#include <memory>

namespace game
{
namespace
{
using bw::diag::CLog;

enum class CacheResult
{
    Written,
    Cached,    // read from its cache: written only from its XML
    Rewritten, // read from its cache and written out again as it was read
    Absent,    // the game has neither file: it has no such table
    Unread,    // neither read from its cache nor compiled from its XML
    Failed     // compiled, but the cache could not be written
};

// What became of one table's cache.
struct CacheOutcome
{
    CacheResult result;
    std::string table, cache, xml;
    std::string written; // where it is written, when not to the cache
};

typedef std::vector<CacheOutcome> Outcomes;

CacheOutcome Outcome(const bw::core::TableFiles& files, CacheResult result)
{
    return CacheOutcome{result, files.table, files.cache, files.xml, std::string()};
}

CacheResult FromWrite(bool written)
{
    return written ? CacheResult::Written : CacheResult::Failed;
}

// A table that was not loaded: unread when its cache or its XML is there.
CacheResult NotLoaded(const bw::core::TableFiles& files)
{
    const bw::core::CGamePack& pack = *bw::core::CGamePack::GetInstance();
    return pack.IsFileExist(files.cache) || pack.IsFileExist(files.xml) ? CacheResult::Unread
                                                                        : CacheResult::Absent;
}

// A table loaded and not read from its cache is written when it was
// compiled from XML. The empty table of a game without the XML is not: its
// cache would hide XML added later.
template <class Table, class Write> CacheResult WriteCompiled(bool fromXml, const Table& table, Write write)
{
    return fromXml ? FromWrite(write(table)) : CacheResult::Absent;
}

template <class Table, class Write>
void WriteOwnedTable(Outcomes& outcomes, bool loaded, bool fromXml, const Table& table, Write write)
{
    CacheResult result = NotLoaded(table.Files());
    if (loaded)
        result = table.IsOwned() ? WriteCompiled(fromXml, table, write) : CacheResult::Cached;
    outcomes.push_back(Outcome(table.Files(), result));
}

void WriteTextures(Outcomes& outcomes)
{
    bw::graphics::CTexturesBindump table;
    const bool loaded = table.Load();
    WriteOwnedTable(outcomes, loaded, table.IsOwned(), table, [](const auto& t) { return t.Save(); });
}

void WriteSounds(Outcomes& outcomes)
{
    bw::sound::CSoundDeclarations table;
    const bool loaded = table.Load();
    WriteOwnedTable(outcomes, loaded, table.IsOwned(), table, [](const auto& t) { return t.WriteBindump(); });
}

void WriteClips(Outcomes& outcomes)
{
    const bw::misc::anim::CClipsLoader& clips = *bw::misc::anim::CClipsLoader::GetInstance();
    WriteOwnedTable(outcomes, clips.IsLoaded(), clips.IsCompiledFromXml(), clips,
                    [](const auto& t) { return t.SaveBindump(); });
}

void WriteParticles(Outcomes& outcomes)
{
    const bw::graphics::CParticlesBindump& particles = *bw::graphics::CParticlesBindump::Instance();
    WriteOwnedTable(outcomes, particles.HasTable(), particles.IsCompiledFromXml(), particles,
                    [](const auto& t) { return t.Save(); });
}

// Written out whatever it was read from, as the string table always was.
void WriteStrings(Outcomes& outcomes)
{
    const bw::misc::CStringTable& strings = *bw::misc::CStringTable::Instance();
    CacheResult result = NotLoaded(strings.GetFiles());
    if (strings.IsLoaded())
    {
        result = FromWrite(strings.SaveDumps());
        if (result == CacheResult::Written && strings.GetCachePath())
            result = CacheResult::Rewritten;
    }
    CacheOutcome outcome = Outcome(strings.GetFiles(), result);
    outcome.written = "properties/strings.xml.bin_utf16le and .bin_utf32le";
    outcomes.push_back(outcome);
}

CacheResult FontResult(const bw::core::CFontManager& fonts, const bw::core::CFontManager::FileOrigin& origin)
{
    switch (origin.kind)
    {
    case bw::core::CFontManager::FileOrigin::Cache:
        return CacheResult::Cached;
    case bw::core::CFontManager::FileOrigin::Xml:
        return FromWrite(fonts.SaveBindump(origin.file));
    default:
        return CacheResult::Unread;
    }
}

// One outcome per font file.
void WriteFonts(Outcomes& outcomes)
{
    const bw::core::CFontManager& fonts = *bw::core::CFontManager::Instance();
    for (const bw::core::CFontManager::FileOrigin& origin : fonts.GetFileOrigins())
        outcomes.push_back(
            CacheOutcome{FontResult(fonts, origin), "font glyphs", origin.cache, origin.file, std::string()});
}

// The start reads the quest only when saving is on; the cache is written
// either way.
void WriteQuest(Outcomes& outcomes)
{
    qe::CQuestData& quest = *qe::CQuestData::Instance();
    const CApp* app = dynamic_cast<const CApp*>(bw::core::g_Application);
    if (app && app->AreSavesDisabled())
        quest.Load();
    CacheResult result = NotLoaded(quest.Files());
    if (quest.GetData())
        result = quest.IsCompiled() ? WriteCompiled(quest.IsCompiledFromXml(), quest,
                                                    [](const auto& q) { return q.SaveBindump(); })
                                    : CacheResult::Cached;
    outcomes.push_back(Outcome(quest.Files(), result));
}

typedef void (*CacheWriter)(Outcomes&);

// In the order they are written.
const CacheWriter kCaches[] = {&WriteTextures, &WriteSounds, &WriteClips, &WriteParticles,
                               &WriteStrings,  &WriteFonts,  &WriteQuest};

void LogOutcome(const char* mode, const CacheOutcome& o)
{
    CLog& log = *CLog::GetInstance();
    const char* table = o.table.c_str();
    const char* cache = o.cache.c_str();
    const char* xml = o.xml.c_str();
    const char* written = o.written.empty() ? cache : o.written.c_str();
    switch (o.result)
    {
    case CacheResult::Written:
        log.Write("app", bw::diag::LogInfo, "%s: %s written to %s", mode, table, written);
        break;
    case CacheResult::Cached:
        log.Write("app", bw::diag::LogInfo,
                  "%s: %s read from its cache %s, so nothing was written (a cache is written only from its "
                  "XML): delete the cache to rebuild it from %s",
                  mode, table, cache, xml);
        break;
    case CacheResult::Rewritten:
        log.Write("app", bw::diag::LogInfo,
                  "%s: %s read from its cache %s and written out as read to %s: delete the cache to rebuild "
                  "it from %s",
                  mode, table, cache, written, xml);
        break;
    case CacheResult::Absent:
        log.Write("app", bw::diag::LogInfo, "%s: %s: the game has neither %s nor %s: nothing to write", mode,
                  table, cache, xml);
        break;
    case CacheResult::Unread:
        log.Write("app", bw::diag::LogError,
                  "%s: %s neither read from %s nor compiled from %s: nothing written", mode, table, cache,
                  xml);
        break;
    case CacheResult::Failed:
        log.Write("app", bw::diag::LogError, "%s: %s could not be written to %s", mode, table, written);
        break;
    }
}

bool IsFailure(CacheResult result)
{
    return result == CacheResult::Unread || result == CacheResult::Failed;
}

// Logs each cache's outcome as it is written; true when every table was read
// or written.
bool WriteCaches(const char* mode, const CacheWriter* first, const CacheWriter* last)
{
    Outcomes outcomes;
    int failed = 0;
    for (const CacheWriter* write = first; write != last; ++write)
    {
        const size_t before = outcomes.size();
        (*write)(outcomes);
        for (size_t i = before; i < outcomes.size(); ++i)
        {
            LogOutcome(mode, outcomes[i]);
            failed += IsFailure(outcomes[i].result) ? 1 : 0;
        }
    }
    if (failed)
        CLog::GetInstance()->Write(
            "app", bw::diag::LogError,
            "%s: tables neither read from their caches nor written: %d; the run failed", mode, failed);
    return failed == 0;
}

} // namespace

boost::intrusive_ptr<CLoadWindow> OpenLoadingWindow(CApp& app)
{
    boost::intrusive_ptr<CLoadWindow> window(new CLoadWindow(app.GetState() != CApp::StateNormal));
    const bw::core::CSettings& settings = *app.GetSettings();
    const bw::core::CSettingsGroup& templates = settings.GetChild("GUITemplates", false);
    const bw::core::CSettingsGroup& node = settings.GetChildByAttribute("window", "id", "loading", true);
    window->Load(node, templates);
    app.SetMainWindow(window);
    return window;
}

bool HasOption(const std::vector<std::string>& arguments, const char* option)
{
    for (size_t i = 1; i < arguments.size(); ++i)
        if (arguments[i] == option)
            return true;
    return false;
}

std::wstring VersionText()
{
    return L"Vantor Quillon Engine\nVersion: Classic (Lua Scripts) 1.0.0\n" +
           bw::core::GetEngineVersionString() + L"\n" + questengine::GetQuestEngineVersion();
}

void AnswerVersion()
{
    const std::wstring text = VersionText();
    const std::string bytes = bw::misc::WideToUtf8(text);
    bw::core::CAtomicFile file;
    if (!file.Save("version.txt", bytes.data(), bytes.size()))
        std::fprintf(stderr, "version.txt not written: %s\n", file.LastError().c_str());
    bw::diag::message::ShowW(L"Version", text.c_str());
}

namespace
{
// The folder of the running program; empty when it cannot be told.
std::string ProgramFolder()
{
    std::string folder = bw::platform::ProgramPath(2047);
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    folder.resize(slash == 0 ? 1 : slash);
    return folder;
}

// Where "game.xml" was looked for: beside the program, then in the current
// folder (loose or in its pack).
std::string NoGameSettingsText(const std::string& programFolder, const std::string& currentFolder)
{
    std::string text = "No \"game.xml\" was found";
    if (!programFolder.empty() && programFolder != currentFolder)
        text += " beside the program (in \"" + programFolder + "\") nor";
    return text + " in the current folder \"" + currentFolder +
           "\", as a file or in its \"game.pack\". The game cannot start without it.";
}
} // namespace

bool EnterProgramFolder()
{
    const std::string folder = ProgramFolder();
    if (folder.empty() || !bw::platform::CanAccess(folder + "/game.xml", false, false))
        return false;
    return bw::platform::SetCurrentFolder(folder);
}

bool FindGameSettings()
{
    if (bw::core::CGamePack::GetInstance()->IsFileExist("game.xml"))
        return true;
    bw::diag::message::ShowA("Error",
                             NoGameSettingsText(ProgramFolder(), bw::platform::CurrentFolder()).c_str());
    return false;
}

int RunGame(const std::vector<std::string>& arguments)
{
    std::unique_ptr<CApp> app = std::make_unique<CApp>();
    app->SetCommandLine(arguments);
    app->SetWorkingFolder(bw::misc::Utf8ToWide(bw::platform::CurrentFolder()));
    int code = 0;
    if (app->Init())
    {
        if (HasOption(arguments, "--create-dumps"))
            code = WriteCaches("--create-dumps", std::begin(kCaches), std::end(kCaches)) ? 0 : 1;
        else if (HasOption(arguments, "--dump-textures"))
            code = WriteCaches("--dump-textures", std::begin(kCaches), std::begin(kCaches) + 1) ? 0 : 1;
        else
        {
            OpenLoadingWindow(*app);
            app->Run();
        }
    }
    // Giving way to a copy of the game that runs already is no failure.
    else if (!app->GaveWayToAnotherCopy())
        code = 1;
    app->DoShutdown();
    return code;
}

int GameMain(int argc, char** argv)
{
    bw::diag::message::SetPresenter(bw::platform::ShowSystemMessageBox);
    const std::vector<std::string> arguments(argv, argv + argc);
    if (HasOption(arguments, "--version"))
    {
        AnswerVersion();
        return 0;
    }
    bw::misc::CFileWatcher::SetWatchingDisabled(true);
    // A termination request ends the game even while a script runs.
    bw::platform::InstallQuitSignals();
    EnterProgramFolder();
    if (!FindGameSettings())
        return 1;
    return RunGame(arguments);
}
} // namespace game
