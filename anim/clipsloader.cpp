/*
 * Provides the clip table image, either from the game pack's cache or compiled from XML, and looks
 * clips up in it. Whatever the source, m_Data and m_Size describe the image, while m_Owned tells
 * whether its bytes lie in m_Compiled or belong to the pack. Load tries the cache first and
 * compiles when it is absent or refused. FindClip returns bodies located inside the image, so
 * loading again invalidates them.
 */
#include "anim/clipsloader.h"

#include "anim/clipcompiler.h"
#include "core/atomicfile.h"
#include "core/fsutils.h"
#include "core/gamepack.h"
#include "core/littleendian.h"
#include "core/log.h"
#include "core/mappedfile.h"
#include "core/messagebox.h"
#include "core/tablefiles.h"
#include "core/textconvert.h"
#include "core/textutils.h"
#include "graphics/stringimage.h"

namespace bw
{
namespace misc
{
namespace anim
{
using namespace cliplayout;

namespace
{
const char* const kChannel = "anim";
const char* const kCachePath = "properties/clips.bindump";

// Compares the bare file name without regard to case: "clips/Groups.xml" is cut after the slash to
// "Groups.xml" and matches.
bool IsGroupsFile(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"\\/");
    const std::string name = WideToAnsi(slash == std::wstring::npos ? path : path.substr(slash + 1));
    return EqualsIgnoringCase(name.c_str(), name.size(), "groups.xml");
}

void ReportRefusedCache(const uint8_t* image, uint32_t size, const char* why)
{
    // The top byte of the first word is reported as the format version, so a word of 0x05000000
    // would show as 5. An image shorter than four bytes has no such word and takes the other
    // branch.
    if (size >= 4 && core::ReadU32LE(image) != Magic)
        diag::message::ShowFormatted("Error",
                                     "'%s' has wrong format version or is corrupted.\nSupported format: %i, "
                                     "format in bindump: %i",
                                     kCachePath, FormatVersion, int(core::ReadU32LE(image) >> 24));
    else
        diag::message::ShowFormatted("Error", "'%s' is corrupted: %s", kCachePath, why);
}
} // namespace

CClipsLoader* CClipsLoader::GetInstance()
{
    // Clip instances destroyed at exit still read the table.
    static CClipsLoader* instance = new CClipsLoader();
    return instance;
}

CClipsLoader::CClipsLoader() : m_Data(nullptr), m_Size(0), m_Owned(false), m_FromXml(false) {}

// m_Owned has to be tested before it is reset: only an image from the pack goes back to the pack,
// while an owned one is freed with m_Compiled.
void CClipsLoader::Release()
{
    if (m_Data && !m_Owned)
        core::CGamePack::GetInstance()->FreeFile(m_Data);
    m_Compiled.clear();
    m_Compiled.shrink_to_fit();
    m_Data = nullptr;
    m_Size = 0;
    m_Owned = false;
    m_FromXml = false;
}

// Stores the image only after the check passes. On refusal m_Data is untouched and the caller
// still has to dispose of the image.
bool CClipsLoader::UseCache(const uint8_t* image, uint32_t size)
{
    if (const char* why = CheckClipTable(image, size))
    {
        ReportRefusedCache(image, size, why);
        return false;
    }
    m_Data = image;
    m_Size = size;
    return true;
}

bool CClipsLoader::Load()
{
    Release();
    const core::CGamePack* pack = core::CGamePack::GetInstance();
    uint32_t size = 0;
    const void* cache = pack->LoadFile(kCachePath, &size);
    if (cache && UseCache(static_cast<const uint8_t*>(cache), size))
        core::LogReadFromCache(Files());
    else
    {
        const bool refused = cache != nullptr;
        // Release would not return this memory, because a refused image never reached m_Data.
        if (refused)
            pack->FreeFile(cache);
        const bool compiled = Compile() > 0;
        core::LogCompiled(Files(), refused, compiled);
        // Without a file to compile, a refused cache leaves no table.
        if (refused && !compiled)
        {
            // Compile has already installed a table built from no clips; this removes it. With no
            // cache at all that table stays and Load returns true.
            Release();
            return false;
        }
    }
    diag::CLog::GetInstance()->Write(kChannel, diag::LogInfo, "Clips loaded");
    return true;
}

const core::TableFiles& CClipsLoader::Files()
{
    static const core::TableFiles files{kChannel, "clips", kCachePath, "properties/clips.xml or clips/*.xml"};
    return files;
}

// Works on a copy, so the caller may free its image afterwards. The image must not lie in the
// table currently loaded, which is released first.
bool CClipsLoader::LoadFromMemory(const void* image, uint32_t size)
{
    Release();
    const uint8_t* bytes = static_cast<const uint8_t*>(image);
    m_Compiled.assign(bytes, bytes + size);
    m_Owned = true;
    if (UseCache(m_Compiled.data(), size))
        return true;
    Release();
    return false;
}

// Returns the number of files read, not of clips. The clips folder is searched only when
// properties/clips.xml cannot be mapped. One compiler takes all files, so a clip id repeated in a
// later file replaces the earlier clip. A pack image must be released beforehand, as m_Data is
// simply overwritten.
int CClipsLoader::Compile()
{
    CClipCompiler context;
    int compiled = 0;
    if (LoadClipFile(L"properties/clips.xml", context))
        compiled = 1;
    else
    {
        std::vector<std::wstring> files;
        core::ListFilesByMask(files, L"clips/*.xml");
        diag::CLog::GetInstance()->Write(kChannel, diag::LogTrace, "Found %i clips", int(files.size()));
        for (const std::wstring& file : files)
            if (!IsGroupsFile(file) && LoadClipFile(file, context))
                ++compiled;
    }
    m_Compiled = context.BuildTable();
    // Points into the vector, so m_Compiled must not change while the table is in use.
    m_Data = m_Compiled.data();
    m_Size = static_cast<uint32_t>(m_Compiled.size());
    m_Owned = true;
    m_FromXml = compiled > 0;
    return compiled;
}

bool CClipsLoader::LoadClipFile(const std::wstring& path, CClipCompiler& context) const
{
    const std::string narrow = WideToAnsi(path);
    uint32_t size = 0;
    const void* data = core::MapFileW(path, &size);
    if (!data)
    {
        diag::CLog::GetInstance()->Write(kChannel, diag::LogError, "Can't load clip: '%s'", narrow.c_str());
        return false;
    }
    // The result is not used: after a reader error the clips finished before it stay in the
    // compiler, and the file still counts as loaded.
    context.Compile(data, size, narrow.c_str());
    core::UnmapFile(data);
    diag::CLog::GetInstance()->Write(kChannel, diag::LogTrace, "Loaded clip: '%s'", narrow.c_str());
    return true;
}

bool CClipsLoader::SaveBindump() const
{
    // Only an image held in m_Compiled is written; one that came from the pack is the cache
    // already.
    if (!m_Data || !m_Owned)
        return false;
    core::CAtomicFile file;
    if (!file.Save(kCachePath, m_Data, m_Size))
    {
        diag::CLog::GetInstance()->Write(kChannel, diag::LogError, "Can't write '%s'", kCachePath);
        return false;
    }
    return true;
}

uint32_t CClipsLoader::GetClipCount() const
{
    // The clip count is the second 32-bit word of the header.
    return m_Data ? core::ReadU32LE(m_Data + 4) : 0;
}

ClipBody CClipsLoader::FindClip(const ClipId& id) const
{
    if (!m_Data)
        return ClipBody();
    const uint8_t* index = m_Data + HeaderSize;
    const long found = graphics::FindStringRecord(index, GetClipCount(), IndexEntrySize, id);
    if (found < 0)
        return ClipBody();
    // The body offset counts from the start of the image, not from the index. Entry 3, for
    // example, lies 3 * IndexEntrySize bytes into the index, and its offset is added to m_Data.
    return ClipBody(m_Data + core::ReadU32LE(index + IndexEntrySize * size_t(found) + IndexBodyOffset));
}
} // namespace anim
} // namespace misc
} // namespace bw
