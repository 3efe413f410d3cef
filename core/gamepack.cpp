/*
 * Serves game files from one mapped pack and falls back to loose files on disk, trying a language
 * overlay before the plain name in each. The constructor maps and checks the pack first and sets
 * up the language second, because finding the overlay means searching the checked entries.
 * Searches rely on the entries being in strictly ascending name order, which ReadEntries enforces.
 * Entry names and packed file data point into the mapping, so it has to stay open as long as they
 * are used. What LoadFile returns goes back through FreeFile.
 */
#include "core/gamepack.h"

#include "core/bwstring.h"
#include "core/littleendian.h"
#include "core/log.h"
#include "core/singleton.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace bw
{
namespace core
{
namespace
{
const char* const LogChannel = "gamepack";
// Parent of the language folders, both inside the pack and among the loose files; OverlayName
// builds names such as "!langs/de/ui/menu.txt".
const char* const OverlayFolder = "!langs";

// The C and POSIX locales, with or without a code set or modifier, name no
// language.
bool IsNeutralLocale(const char* value, size_t length)
{
    return (length == 1 && value[0] == 'C') || (length == 5 && std::strncmp(value, "POSIX", 5) == 0);
}

// The first of LC_ALL, LC_MESSAGES and LANG that is set decides, as for the
// C library's message catalogues; "de_DE.UTF-8" gives "de".
bool QueryLanguageFromEnvironment(char* language)
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(name);
        if (!value || !value[0])
            continue;
        // "-" does not end the language, so "pt-BR" passes whole and SetUpLanguage deals with its
        // region.
        const size_t length = std::strcspn(value, "_.@");
        // A value that is set but unusable ends the search: with LC_ALL=C the answer is false even
        // when LANG names a language. The capacity test keeps room for the terminator.
        if (length == 0 || length >= LanguageCapacity || IsNeutralLocale(value, length))
            return false;
        std::memcpy(language, value, length);
        language[length] = 0;
        return true;
    }
    return false;
}

// Not null at any time, since SetUserLanguageQuery puts the default back for null; the call
// therefore needs no test.
UserLanguageQuery g_LanguageQuery = &QueryLanguageFromEnvironment;

// Pack names use "/"; the engine's own path texts may carry "\".
std::string PackName(const char* path)
{
    std::string name(path);
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

bool StartsWith(const char* name, size_t length, const std::string& prefix)
{
    // The length is compared first so that memcmp does not read past the name.
    return length >= prefix.size() && std::memcmp(name, prefix.data(), prefix.size()) == 0;
}
} // namespace

void SetUserLanguageQuery(UserLanguageQuery query)
{
    // CGamePack asks for the language from its constructor, so a query has to be set before the
    // pack is built to count there.
    g_LanguageQuery = query ? query : &QueryLanguageFromEnvironment;
}

bool GetCurrentUserPreferredLanguage(char* language)
{
    return g_LanguageQuery(language);
}

namespace
{
// Creation policy for the singleton: it supplies the pack path, where CreateUsingNew would need a
// default constructor.
template <class T> struct CreateGamePack : Loki::CreateUsingNew<T>
{
    static T* Create() { return new T("game.pack"); }
};
} // namespace

CGamePack* CGamePack::GetInstance()
{
    return &Singleton<CGamePack, Loki::NoDestroy, CreateGamePack>::Instance();
}

CGamePack::CGamePack(const std::string& packPath)
    : m_Language(), m_LanguageValid(false), m_Overlay{0, 0}, m_View(nullptr), m_Size(0)
{
    if (m_Mapping.Open(ToSystemPath(packPath)))
    {
        if (ReadEntries(m_Mapping.Data(), m_Mapping.Size()))
        {
            m_View = m_Mapping.Data();
            m_Size = m_Mapping.Size();
        }
        else
        {
            diag::CLog::GetInstance()->Write(LogChannel, diag::LogError, "game.pack is invalid");
            // ReadEntries may have stored entries before it met the damaged one. Their names point
            // into the mapping closed next, so they must go.
            m_Entries.clear();
            m_Mapping.Close();
        }
    }
    // Runs without a pack too, as the language also selects the overlay folder on disk.
    SetUpLanguage();
}

// Checks the header and every entry before any is used: a damaged pack is
// refused as a whole so that the loose files stand in.
bool CGamePack::ReadEntries(const unsigned char* view, size_t size)
{
    if (size < HeaderSize || ReadU32LE(view) != Magic)
        return false;
    const int32_t count = ReadI32LE(view + 4);
    // The sign is tested before the cast, and the table size is worked out in 64 bits so that a
    // large count cannot wrap. Past this point every record lies inside the view and the
    // reservation below is bounded by the file's size.
    if (count < 0 || static_cast<uint32_t>(ReadI32LE(view + 8)) != size ||
        HeaderSize + static_cast<uint64_t>(count) * EntrySize > size)
        return false;
    diag::CLog* log = diag::CLog::GetInstance();
    m_Entries.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
    {
        const unsigned char* record = view + HeaderSize + static_cast<size_t>(i) * EntrySize;
        const char* name = reinterpret_cast<const char*>(record + 8);
        const Entry entry{name, ReadU16LE(record), ReadU16LE(record + 4), ReadU32LE(record + 120),
                          ReadU32LE(record + 124)};
        const char* fault = nullptr;
        // Some comparisons go by the terminator and others by the stored length, so both must mark
        // the same end. The data range is summed in 64 bits: offset 0xFFFFFFF0 with size 0x20
        // would wrap to 0x10 in 32. Demanding strict order also rules out duplicate names.
        if (entry.length > MaxNameLength || name[entry.length] != 0 || std::memchr(name, 0, entry.length))
            fault = "its name is not terminated where its length says";
        else if (entry.hash != ComputeStringHash(name, entry.length))
            fault = "its name hash is wrong";
        else if (static_cast<uint64_t>(entry.offset) + entry.size > size)
            fault = "its data lies outside the file";
        else if (!m_Entries.empty() && stringdetail::CompareUnits(m_Entries.back().name, name) >= 0)
            fault = "the names are not in order";
        if (fault)
        {
            log->Write(LogChannel, diag::LogError, "game.pack entry %d is damaged: %s", i, fault);
            return false;
        }
        m_Entries.push_back(entry);
    }
    return true;
}

void CGamePack::SetUpLanguage()
{
    diag::CLog* log = diag::CLog::GetInstance();
    m_Overlay = Range{0, 0};
    char language[LanguageCapacity] = {};
    if (!GetCurrentUserPreferredLanguage(language) || !language[0])
    {
        log->Write(LogChannel, diag::LogInfo, "GetCurrentUserPreferredLanguage() returned false");
        m_LanguageValid = false;
        return;
    }
    language[LanguageCapacity - 1] = 0;
    std::memcpy(m_Language, language, sizeof m_Language);
    log->Write(LogChannel, diag::LogInfo, "User preferred language: %s", m_Language);
    m_LanguageValid = true;
    if (!HasPack())
        return;
    m_Overlay = FindEntriesByPrefix(std::string(OverlayFolder) + "/" + m_Language + "/", nullptr, nullptr);
    // For "pt-BR" an empty run under "!langs/pt-BR/" leads to a second search under "!langs/pt/".
    // m_Language stays cut to "pt" even when that run is empty too, so that OverlayName keeps
    // agreeing with m_Overlay and loose files are also sought under "pt".
    char* region = std::strchr(m_Language, '-');
    if (m_Overlay.first == m_Overlay.end && region)
    {
        // A region-qualified name falls back to the bare language.
        *region = 0;
        m_Overlay =
            FindEntriesByPrefix(std::string(OverlayFolder) + "/" + m_Language + "/", nullptr, nullptr);
    }
}

// The run of entries whose names begin with prefix; callback (when given) is
// called for each, in pack order.
CGamePack::Range CGamePack::FindEntriesByPrefix(const std::string& prefix, EnumFilesCallback callback,
                                                void* context) const
{
    size_t lo = 0, hi = m_Entries.size();
    // Entries beginning with the prefix sort at or after it: the first entry
    // not below the prefix starts the run when there is one.
    while (lo < hi)
    {
        const size_t mid = lo + (hi - lo) / 2;
        if (stringdetail::CompareUnits(m_Entries[mid].name, prefix.c_str()) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    size_t end = lo;
    // The range is half open: for the names "a/x", "b/1", "b/2", "c" and the prefix "b/" the
    // search stops at 1 and this loop at 3. No match leaves both ends equal.
    while (end < m_Entries.size() && StartsWith(m_Entries[end].name, m_Entries[end].length, prefix))
    {
        if (callback)
            callback(context, m_Entries[end].name);
        ++end;
    }
    return Range{lo, end};
}

// Equality is length, hash, then bytes; nothing is written into the view.
const CGamePack::Entry* CGamePack::FindEntry(const std::string& name, Range range) const
{
    // ReadEntries refuses longer names, so none can be found. An empty range, such as a missing
    // overlay, ends here as well.
    if (name.size() > MaxNameLength || range.first >= range.end)
        return nullptr;
    const uint16_t hash = ComputeStringHash(name.data(), name.size());
    size_t lo = range.first, hi = range.end;
    while (lo < hi)
    {
        const size_t mid = lo + (hi - lo) / 2;
        const Entry& entry = m_Entries[mid];
        if (entry.length == name.size() && entry.hash == hash &&
            std::memcmp(entry.name, name.data(), name.size()) == 0)
            return &entry;
        // The hash only rejects unequal names cheaply; the direction comes from the name order
        // alone.
        if (stringdetail::CompareUnits(entry.name, name.c_str()) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return nullptr;
}

const CGamePack::Entry* CGamePack::FindInPack(const std::string& path) const
{
    return HasPack() ? FindEntry(path, Range{0, m_Entries.size()}) : nullptr;
}

const CGamePack::Entry* CGamePack::FindInOverlay(const std::string& path) const
{
    if (!HasPack() || !m_LanguageValid)
        return nullptr;
    return FindEntry(OverlayName(path.c_str()), m_Overlay);
}

std::string CGamePack::OverlayName(const char* path) const
{
    return std::string(OverlayFolder) + "/" + m_Language + "/" + path;
}

const void* CGamePack::LoadFile(const char* path, uint32_t* size) const
{
    if (!path)
        return nullptr;
    const std::string name = PackName(path);
    // A plain file in the pack wins over a localized one on disk. IsLocalizedFile has to follow
    // the same order.
    const Entry* entry = FindInOverlay(name);
    if (!entry)
        entry = FindInPack(name);
    if (entry)
    {
        if (size)
            *size = entry->size;
        // Points into the mapping without a copy. An entry of size 0 still gives a non-null
        // pointer, so null means not found.
        return m_View + entry->offset;
    }
    if (m_LanguageValid)
        if (const void* view = MapFile(OverlayName(path).c_str(), size))
            return view;
    return MapFile(path, size);
}

bool CGamePack::IsFileExist(const char* path) const
{
    if (!path)
        return false;
    const std::string name = PackName(path);
    if (FindInOverlay(name) || FindInPack(name))
        return true;
    if (m_LanguageValid && CheckFileAccess(OverlayName(path).c_str(), 0) == 0)
        return true;
    return CheckFileAccess(path, 0) == 0;
}

bool CGamePack::IsLocalizedFile(const char* path) const
{
    if (!path || !m_LanguageValid)
        return false;
    const std::string name = PackName(path);
    if (FindInOverlay(name))
        return true;
    // LoadFile would stop at this plain entry, so a loose overlay file of the same name does not
    // count.
    if (FindInPack(name))
        return false;
    return CheckFileAccess(OverlayName(path).c_str(), 0) == 0;
}

void CGamePack::FreeFile(const void* data) const
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // Files inside the pack are part of its mapping.
    if (m_View && bytes >= m_View && bytes <= m_View + m_Size)
        return;
    UnmapFile(data);
}

void CGamePack::EnumFiles(const char* prefix, EnumFilesCallback callback, void* context) const
{
    if (!callback)
        return;
    const bool everything = !prefix || !prefix[0];
    if (!HasPack())
    {
        // Without a pack the prefix is taken as a folder and its subfolders are not entered; an
        // empty prefix reports nothing.
        if (!everything)
            EnumDiskFiles(prefix, callback, context);
        return;
    }
    if (!everything)
    {
        // In the pack the prefix is plain text: "data/te" also reports "data/textures/a.dds".
        // Loose files are not listed.
        FindEntriesByPrefix(PackName(prefix), callback, context);
        return;
    }
    // Overlay entries are included, under their full "!langs/" names.
    for (const Entry& entry : m_Entries)
        callback(context, entry.name);
}
} // namespace core
} // namespace bw
