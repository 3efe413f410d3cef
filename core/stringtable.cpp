/*
 * Keeps the game's numbered texts and replaces "$id" markers in a text by the strings they name.
 * Load fills the table from a binary cache when the pack has a sound one and otherwise from XML;
 * both ways go through Add and then SortById, because GetString finds ids by binary search. All
 * texts share one zero-terminated buffer, so a pointer from GetString holds only until the next
 * Load or Clear. SaveDumps writes the loaded table back as blocks, one of them in the layout
 * ReadBlock accepts. CLocalString keeps a source text beside its expanded form.
 */
#include "core/stringtable.h"

#include "core/atomicfile.h"
#include "core/datareport.h"
#include "core/fsutils.h"
#include "core/idpool.h"
#include "core/littleendian.h"
#include "core/log.h"
#include "core/messagebox.h"
#include "core/numberreader.h"
#include "core/singleton.h"
#include "core/tablefiles.h"
#include "core/textconvert.h"
#include "core/textutils.h"
#include "core/xml.h"
#include "core/xmlplace.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>

namespace bw
{
namespace misc
{
namespace
{
const char* const LogChannel = "StringTable";
const char* const CachePath = "properties/strings.bindump";
const char* const Utf16DumpPath = "properties/strings.xml.bin_utf16le";
const char* const Utf32DumpPath = "properties/strings.xml.bin_utf32le";
const char* const XmlPath = "properties/strings.xml";
const char* const AnyCache = "properties/strings.bindump or properties/strings.xml.bin_utf16le";
const char* const CorruptCacheText = "strings.bindump is corrupted or contains wrong encoding.";
const size_t BlockHeaderSize = 8;
const size_t BlockEntrySize = 8;

// What the reader's callbacks build: the strings in document order, the ids
// seen, and the id that waits for its text.
struct XmlContext
{
    XmlContext() : places(LogChannel, XmlPath) {}

    core::CXmlPlaces places;
    // Set by an "id" attribute and cleared by the first text after it or by the end of the element
    // that carried it.
    bool idPending = false;
    int pendingDepth = 0;
    int32_t id = 0;
    std::string idText;
    std::set<int32_t> ids;
    std::vector<std::pair<int32_t, std::wstring>> strings;
};

void ReportId(const std::string& where, const char* problem, const std::string& text, const std::string& used)
{
    diag::ReportData(LogChannel, where, "id", problem, text, used);
}

void OnElementBegin(void* context, core::XmlLevel* levels, int depth)
{
    static_cast<XmlContext*>(context)->places.Begin(levels, depth);
}

// A decimal id as the C library reads it ("12abc" is 12), within int range.
void OnAttribute(void* context, core::XmlLevel*, int depth, const core::XmlSpan& name,
                 const core::XmlSpan& value, bool)
{
    // The element's tag is not looked at: an "id" on any element, in any letter case, waits for a
    // text.
    if (!EqualsIgnoringCase(name.Ptr, static_cast<size_t>(name.Length), "id"))
        return;
    XmlContext& xml = *static_cast<XmlContext*>(context);
    xml.idText.assign(value.Ptr, static_cast<size_t>(value.Length));
    xml.places.SetId(depth, xml.idText);
    const diag::NumberRead<long long> id =
        diag::ReadDataInt(xml.idText.c_str(), diag::NumberRule::Leading, INT32_MIN, INT32_MAX, 0, 10,
                          diag::EmptyText::NoNumber);
    xml.id = static_cast<int32_t>(id.value);
    // Set even when the read reported a problem: the text is then stored under the value the read
    // returned.
    xml.idPending = true;
    xml.pendingDepth = depth;
    if (id.problem)
        ReportId(xml.places.Location(depth), id.problem, xml.idText, id.used);
    else if (id.value < 0)
        ReportId(xml.places.Location(depth), "is negative, no \"$\" marker can name it", xml.idText, "");
}

// An id that found no text ends with its element, so that it cannot name a
// later element's text.
void OnElementEnd(void* context, core::XmlLevel*, int depth)
{
    XmlContext& xml = *static_cast<XmlContext*>(context);
    // The end of a deeper child leaves the id waiting. With the id at depth 1, a child ending at
    // depth 2 fails the test, and a text behind that child still gets the id.
    if (xml.idPending && depth <= xml.pendingDepth)
    {
        ReportId(xml.places.Location(xml.pendingDepth), "is ignored, its element has no text", xml.idText,
                 "");
        xml.idPending = false;
    }
}

void OnText(void* context, core::XmlLevel* levels, int depth, bool)
{
    XmlContext& xml = *static_cast<XmlContext*>(context);
    // Text without a waiting id is dropped, and so is any further text after the id has been used.
    if (!xml.idPending)
        return;
    const core::XmlLevel& level = levels[depth];
    std::string text(level.Text, static_cast<size_t>(level.TextLength));
    // A decoded text counts its terminator.
    text.resize(std::strlen(text.c_str()));
    // An empty result from a text that had bytes is taken to mean it did not fit the conversion
    // buffer. Otherwise converting back shows broken input: a lone byte FF becomes U+FFFD, which
    // returns as EF BF BD and so differs. Both cases are only reported; the string is stored all
    // the same.
    std::wstring wide = Utf8ToWide(text);
    if (wide.empty() && !text.empty())
        diag::ReportData(
            LogChannel, xml.places.Location(depth), "",
            ("has a text longer than " + std::to_string(ConversionBufferUnits - 1) + " characters").c_str(),
            std::to_string(text.size()) + " bytes", "an empty text");
    else if (WideToUtf8(wide) != text)
        diag::ReportData(LogChannel, xml.places.Location(depth), "", "has a text that is not UTF-8",
                         std::to_string(text.size()) + " bytes", "U+FFFD for each broken sequence");
    // Equal ids keep document order: the first one is found.
    if (!xml.ids.insert(xml.id).second)
        ReportId(xml.places.Location(xml.pendingDepth), diag::DuplicateId, xml.idText, "the first string");
    xml.strings.emplace_back(xml.id, std::move(wide));
    xml.idPending = false;
}
} // namespace

CStringTable* CStringTable::Instance()
{
    // The default lifetime never destroys the table, so objects that go at exit can still look up
    // strings.
    return &core::Singleton<CStringTable>::Instance();
}

CStringTable::CStringTable() : m_Loaded(false), m_Cache(nullptr), m_RefusedCache(nullptr), m_NotFound() {}

// Also drops what a refused block had added before its fault was found.
void CStringTable::Clear()
{
    m_Entries.clear();
    m_Texts.clear();
    m_Loaded = false;
    m_Cache = nullptr;
    m_RefusedCache = nullptr;
}

void CStringTable::Load()
{
    Load(*core::CGamePack::GetInstance());
}

void CStringTable::Load(const core::CGamePack& pack)
{
    Clear();
    const char* cache = CachePath;
    CacheResult result = LoadCache(pack, cache, MagicS16);
    // The second cache is tried only when the first is missing. A corrupt first one leads straight
    // to the XML.
    if (result == CacheResult::Missing)
    {
        cache = Utf16DumpPath;
        result = LoadCache(pack, cache, MagicS16L);
    }
    if (result == CacheResult::Loaded)
    {
        m_Cache = cache;
        core::LogReadFromCache(GetFiles());
        return;
    }
    // Must come after LoadCache, whose Clear on a corrupt block resets this member.
    if (result == CacheResult::Corrupt)
        m_RefusedCache = cache;
    // LoadXml adds to the table without clearing it. It starts empty because Load cleared it and
    // LoadCache clears again after a corrupt block.
    LoadXml(pack);
    core::LogCompiled(GetFiles(), m_RefusedCache != nullptr, m_Loaded);
}

core::TableFiles CStringTable::GetFiles() const
{
    // Names the cache that was used, else the one refused, else both candidates, since neither was
    // there.
    const char* cache = m_Cache ? m_Cache : m_RefusedCache ? m_RefusedCache : AnyCache;
    return core::TableFiles{LogChannel, "strings", cache, XmlPath};
}

CStringTable::CacheResult CStringTable::LoadCache(const core::CGamePack& pack, const char* path,
                                                  uint32_t magic)
{
    uint32_t size = 0;
    const void* data = pack.LoadFile(path, &size);
    if (!data)
        return CacheResult::Missing;
    const bool read = ReadBlock(static_cast<const unsigned char*>(data), size, magic, path);
    // The block can go at once: ReadBlock has copied each text into the table.
    pack.FreeFile(data);
    if (read)
        return CacheResult::Loaded;
    Clear();
    diag::message::ShowA("Error", CorruptCacheText);
    return CacheResult::Corrupt;
}

// Every entry's text must start behind the entry table and end with its
// terminator inside the block.
bool CStringTable::ReadBlock(const unsigned char* data, size_t size, uint32_t magic, const char* path)
{
    if (size < BlockHeaderSize || core::ReadU32LE(data) != magic)
        return false;
    const int32_t count = core::ReadI32LE(data + 4);
    // Reckoned in 64 bits so that a large count cannot wrap past the size check: 2 entries give 8
    // + 2 * 8 = 24. A negative count gives a meaningless sum here but is refused by the next test
    // first.
    const uint64_t textsStart = BlockHeaderSize + static_cast<uint64_t>(count) * BlockEntrySize;
    if (count < 0 || textsStart > size)
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        const unsigned char* entry = data + BlockHeaderSize + static_cast<size_t>(i) * BlockEntrySize;
        const uint32_t offset = core::ReadU32LE(entry + 4);
        if (offset < textsStart || offset >= size)
            return false;
        std::wstring text;
        size_t at = offset;
        // Stops at the zero unit or where no whole unit is left. With size 30 and offset 24 it
        // reads at 24, 26 and 28; if none is zero, at ends as 30 and the check below refuses the
        // block.
        for (; at + 2 <= size; at += 2)
        {
            const uint16_t unit = core::ReadU16LE(data + at);
            if (!unit)
                break;
            text.push_back(static_cast<wchar_t>(unit));
        }
        if (at + 2 > size)
            return false;
        Add(core::ReadI32LE(entry), text);
    }
    SortById();
    // Sorting has put equal ids side by side, so comparing neighbours finds every repeat. Repeats
    // are reported but do not refuse the block.
    for (size_t i = 1; i < m_Entries.size(); ++i)
        if (m_Entries[i].id == m_Entries[i - 1].id)
        {
            const std::string id = std::to_string(m_Entries[i].id);
            ReportId(std::string(path) + ": string[" + id + "]", diag::DuplicateId, id, "the first string");
        }
    m_Loaded = true;
    return true;
}

void CStringTable::LoadXml(const core::CGamePack& pack)
{
    uint32_t size = 0;
    const void* data = pack.LoadFile(XmlPath, &size);
    if (!data)
    {
        diag::CLog::GetInstance()->Write(LogChannel, diag::LogError, "Failed to load StringTable data");
        // m_Loaded stays false, so SaveDumps will not write dumps of an empty table.
        return;
    }
    XmlContext xml;
    core::ParseXml(data, size, &xml, &OnElementBegin, &OnAttribute, nullptr, &OnElementEnd, &OnText, XmlPath);
    // The strings gathered in xml are copies, so the file data is no longer needed.
    pack.FreeFile(data);
    for (const auto& string : xml.strings)
        Add(string.first, string.second);
    SortById();
    m_Loaded = true;
}

void CStringTable::Add(int32_t id, const std::wstring& text)
{
    // The entry keeps an index, not a pointer, because m_Texts may move as it grows. In an empty
    // table "ab" starts at 0 and takes three units with its terminator, so the next text starts at
    // 3.
    m_Entries.push_back(Entry{id, static_cast<uint32_t>(m_Texts.size())});
    m_Texts.insert(m_Texts.end(), text.begin(), text.end());
    m_Texts.push_back(0);
}

// Equal ids keep their order.
void CStringTable::SortById()
{
    std::stable_sort(m_Entries.begin(), m_Entries.end(),
                     [](const Entry& a, const Entry& b) { return a.id < b.id; });
}

const wchar_t* CStringTable::GetString(int id) const
{
    // Finds the first entry whose id is not below the one sought, hence the first of several equal
    // ids.
    auto found = std::lower_bound(m_Entries.begin(), m_Entries.end(), id,
                                  [](const Entry& entry, int value) { return entry.id < value; });
    if (found != m_Entries.end() && found->id == id)
        return &m_Texts[found->text];
    // All misses share this buffer: the next miss overwrites the message, so a caller that keeps
    // it must copy it. FormatByStringsID also recognises a miss by this address.
    core::WideSprintf(m_NotFound, NotFoundCapacity, L"String \"$%i\" has not found!", id);
    return m_NotFound;
}

std::wstring CStringTable::FormatByStringsID(const std::wstring& text) const
{
    return FormatByStringsID(text, nullptr);
}

// Copies plain text, turns "$$" into a single "$" and replaces "$" with its digits by the string:
// "$12abc" gives string 12 followed by "abc". Markers inside an inserted string are not expanded
// again. When allFound is given, it ends false if at least one marker found no string.
std::wstring CStringTable::FormatByStringsID(const std::wstring& text, bool* allFound) const
{
    if (allFound)
        *allFound = true;
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
    {
        if (text[i] != L'$')
        {
            out.push_back(text[i++]);
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == L'$')
        {
            out.push_back(L'$');
            i += 2;
            continue;
        }
        const size_t digits = ++i;
        int64_t id = 0;
        // The value is held at INT_MAX + 1, so a long run of digits cannot overflow. "$3000000000"
        // reaches 300000000 after nine digits, and the tenth brings it to the limit, which marks
        // it as out of range. With no digit behind the "$", id stays 0 and string 0 is looked up.
        for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
            id = std::min<int64_t>(id * 10 + (text[i] - L'0'), int64_t(INT_MAX) + 1);
        // An id beyond int range names no string: it is shown as written.
        const wchar_t* string = id > INT_MAX ? nullptr : GetString(static_cast<int32_t>(id));
        if (allFound && (!string || string == m_NotFound))
            *allFound = false;
        if (string)
            out += string;
        else
            out += L"String \"$" + text.substr(digits, i - digits) + L"\" has not found!";
    }
    return out;
}

std::wstring CStringTable::FormatByStringsID(const std::string& ansi) const
{
    return FormatByStringsID(AnsiToWide(ansi));
}

std::wstring CStringTable::FormatByStringsID(const char* ansi) const
{
    return ansi ? FormatByStringsID(std::string(ansi)) : std::wstring();
}

int CStringTable::GetStringLen(const std::wstring& text) const
{
    // Counts wchar_t units after the markers are expanded, without a terminator.
    return static_cast<int>(FormatByStringsID(text).size());
}

// Lays out magic and count, then an id and a byte offset from the block's start for each entry,
// then the texts. With 2-byte units, "ab" and "c" get offsets 24 and 30, and the block ends at 34.
std::vector<unsigned char> CStringTable::BuildBlock(uint32_t magic, size_t unitBytes) const
{
    const size_t textsStart = BlockHeaderSize + BlockEntrySize * m_Entries.size();
    std::vector<unsigned char> block(textsStart);
    core::WriteU32LE(block.data(), magic);
    core::WriteU32LE(block.data() + 4, static_cast<uint32_t>(m_Entries.size()));
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        // Taken anew for each entry and used before its text is appended, because push_back may
        // move the block.
        unsigned char* entry = block.data() + BlockHeaderSize + BlockEntrySize * i;
        core::WriteU32LE(entry, static_cast<uint32_t>(m_Entries[i].id));
        // The current size is where this entry's text will begin.
        core::WriteU32LE(entry + 4, static_cast<uint32_t>(block.size()));
        // Each unit widened alone: surrogate pairs stay two units.
        for (const wchar_t* unit = &m_Texts[m_Entries[i].text];; ++unit)
        {
            const uint32_t value = static_cast<uint32_t>(*unit) & 0xFFFF;
            for (size_t b = 0; b < unitBytes; ++b)
                block.push_back(static_cast<unsigned char>(value >> (8 * b)));
            // Tested after the bytes are written, so the terminator is part of the block.
            if (!value)
                break;
        }
    }
    return block;
}

bool CStringTable::SaveDumps() const
{
    // Without a loaded table, existing dumps are left as they are.
    if (!m_Loaded)
        return false;
    bool saved = true;
    const std::pair<const char*, std::vector<unsigned char>> dumps[] = {
        {Utf16DumpPath, BuildBlock(MagicS16L, 2)},
        {Utf32DumpPath, BuildBlock(MagicS32L, 4)},
    };
    for (const auto& dump : dumps)
    {
        // Replaced whole, so that a failed write never leaves half a cache.
        core::CAtomicFile file;
        if (!file.Save(core::ToSystemPath(std::string(dump.first)), dump.second.data(), dump.second.size()))
        {
            diag::CLog::GetInstance()->Write(LogChannel, diag::LogError, "Cannot write %s", dump.first);
            // The loop goes on, so one failed dump does not keep the other from being written.
            saved = false;
        }
    }
    return saved;
}

CLocalString::CLocalString(const std::wstring& source) : m_Source(source)
{
    Update();
}

CLocalString& CLocalString::operator=(const std::wstring& source)
{
    m_Source = source;
    Update();
    return *this;
}

// Expands the source against the table as it is now. After the table is loaded again, m_Text keeps
// the earlier wording until this runs.
void CLocalString::Update()
{
    m_Text = CStringTable::Instance()->FormatByStringsID(m_Source);
}
} // namespace misc
} // namespace bw
