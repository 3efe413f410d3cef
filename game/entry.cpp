#include "game/entry.h"

#include "anim/clipsloader.h"
#include "core/atomicfile.h"
#include "core/filewatcher.h"
#include "core/fsutils.h"
#include "core/log.h"
#include "core/messagebox.h"
#include "core/settings.h"
#include "core/stringtable.h"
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

namespace game
{
namespace
{
using bw::diag::CLog;

enum class CacheResult
{
    Written,
    Current, // read from the cache itself: nothing newer to write
    Absent,  // no table to write
    Failed
};

CacheResult FromWrite(bool written)
{
    return written ? CacheResult::Written : CacheResult::Failed;
}

// A table loaded here for the run, written when it was compiled from XML.
template <class Table, class Write> CacheResult WriteOwnedTable(bool loaded, const Table& table, Write write)
{
    if (!loaded)
        return CacheResult::Absent;
    return table.IsOwned() ? FromWrite(write(table)) : CacheResult::Current;
}

CacheResult WriteTextures()
{
    bw::graphics::CTexturesBindump table;
    const bool loaded = table.Load();
    return WriteOwnedTable(loaded, table, [](const bw::graphics::CTexturesBindump& t) { return t.Save(); });
}

CacheResult WriteSounds()
{
    bw::sound::CSoundDeclarations table;
    const bool loaded = table.Load();
    return WriteOwnedTable(loaded, table,
                           [](const bw::sound::CSoundDeclarations& t) { return t.WriteBindump(); });
}

CacheResult WriteClips()
{
    const bw::misc::anim::CClipsLoader& clips = *bw::misc::anim::CClipsLoader::GetInstance();
    return WriteOwnedTable(clips.IsLoaded(), clips,
                           [](const bw::misc::anim::CClipsLoader& t) { return t.SaveBindump(); });
}

CacheResult WriteParticles()
{
    const bw::graphics::CParticlesBindump& particles = *bw::graphics::CParticlesBindump::Instance();
    return particles.IsOwned() ? FromWrite(particles.Save()) : CacheResult::Current;
}

CacheResult WriteStrings()
{
    const bw::misc::CStringTable& strings = *bw::misc::CStringTable::Instance();
    return strings.IsLoaded() ? FromWrite(strings.SaveDumps()) : CacheResult::Absent;
}

CacheResult WriteFonts()
{
    return FromWrite(bw::core::CFontManager::Instance()->SaveBindumps());
}

CacheResult WriteQuest()
{
    const qe::CQuestData& quest = *qe::CQuestData::Instance();
    if (!quest.GetData())
        return CacheResult::Absent;
    return quest.IsCompiled() ? FromWrite(quest.SaveBindump()) : CacheResult::Current;
}

struct CacheWriter
{
    const char* name;
    const char* path;
    CacheResult (*write)();
};

// In the order they are written.
const CacheWriter kCaches[] = {
    {"textures", "properties/resources.bindump", &WriteTextures},
    {"sounds", "properties/sounds.bindump", &WriteSounds},
    {"clips", "properties/clips.bindump", &WriteClips},
    {"particles", "properties/particles.bindump", &WriteParticles},
    {"strings", "properties/strings.xml.bin_utf16le and .bin_utf32le", &WriteStrings},
    {"fonts", "the .bindump beside each font", &WriteFonts},
    {"quest", "properties/quest.bindump", &WriteQuest},
};

// Logs each cache's outcome; true when none failed.
bool WriteCaches(const char* mode, const CacheWriter* first, const CacheWriter* last)
{
    int failed = 0;
    for (const CacheWriter* cache = first; cache != last; ++cache)
    {
        switch (cache->write())
        {
        case CacheResult::Written:
            CLog::GetInstance()->Write("app", bw::diag::LogInfo, "%s: %s written to %s", mode, cache->name,
                                       cache->path);
            break;
        case CacheResult::Current:
            CLog::GetInstance()->Write("app", bw::diag::LogInfo,
                                       "%s: %s were read from %s, which is current: nothing to write", mode,
                                       cache->name, cache->path);
            break;
        case CacheResult::Absent:
            CLog::GetInstance()->Write("app", bw::diag::LogWarning,
                                       "%s: %s: no table loaded, nothing written", mode, cache->name);
            break;
        case CacheResult::Failed:
            CLog::GetInstance()->Write("app", bw::diag::LogError, "%s: %s could not be written to %s", mode,
                                       cache->name, cache->path);
            ++failed;
            break;
        }
    }
    if (failed)
        CLog::GetInstance()->Write("app", bw::diag::LogError, "%s: %d caches not written: the run failed",
                                   mode, failed);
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

bool EnterProgramFolder()
{
    std::string folder = bw::platform::ProgramPath(2047);
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos)
        return false;
    folder.resize(slash == 0 ? 1 : slash);
    if (!bw::platform::CanAccess(folder + "/game.xml", false, false))
        return false;
    return bw::platform::SetCurrentFolder(folder);
}

int RunGame(const std::vector<std::string>& arguments)
{
    CApp* app = new CApp();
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
    app->DoShutdown();
    delete app;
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
    return RunGame(arguments);
}
} // namespace game
