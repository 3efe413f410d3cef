/*
 * Turns engine path texts into system calls, and holds the path arithmetic, folder listing, wide
 * formatting and text conversion that go with them. Joins are made on wide text: Append glues two
 * parts, lets CanonicalizePath fold the result and only then measures it against MaxPath.
 * ToSystemPath comes last, just before a path is handed over. ListFilesByMask and EnumDiskFiles
 * both read through ListFolder and so share its order. File-system failures come back as false or
 * empty results, because the error_code forms of std::filesystem are used. Conversion buffers and
 * the GUID text belong to the calling thread and are reused by later calls.
 */
#include "core/fsutils.h"

#include "core/textconvert.h"
#include "platform/system/folders.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <random>
#include <system_error>

namespace bw
{
namespace core
{
namespace fs = std::filesystem;

namespace
{
// One folder entry, copied out of the iterator so that the whole list can be sorted before a
// caller sees any of it.
struct FolderEntry
{
    // The last path component only; callers put their own folder prefix in front.
    std::string name;
    // True for a link to a folder as well, since is_directory follows links. False when the kind
    // cannot be told, so EnumDiskFiles reports such an entry as a file.
    bool directory;
};

// The folder's entries sorted by name (bytes), so that every machine sees
// the same order. A folder that cannot be read gives nothing.
std::vector<FolderEntry> ListFolder(const std::string& systemFolder)
{
    std::vector<FolderEntry> entries;
    std::error_code error;
    // An unreadable folder sets error at once and the loop is not entered. A step that fails later
    // ends the loop, and the entries gathered so far are still returned.
    for (fs::directory_iterator it(systemFolder, error), end; !error && it != end; it.increment(error))
    {
        // Kept apart from error: an entry whose kind cannot be read must not end the walk over the
        // others.
        std::error_code kindError;
        entries.push_back(FolderEntry{it->path().filename().string(), it->is_directory(kindError)});
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
}

// Folds by range instead of calling towlower, so the result does not depend on the process locale.
// Accented letters stay as they are.
wchar_t FoldAscii(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// "*" any run, "?" one unit; ASCII letters match either case.
bool MatchWildcard(const std::wstring& pattern, const std::wstring& name)
{
    size_t p = 0, n = 0;
    // starP is the latest "*" met, npos before the first; starN is the place in the name where the
    // pattern behind that star is being tried.
    size_t starP = std::wstring::npos, starN = 0;
    while (n < name.size())
    {
        if (p < pattern.size() && (pattern[p] == L'?' || FoldAscii(pattern[p]) == FoldAscii(name[n])))
        {
            ++p;
            ++n;
        }
        else if (p < pattern.size() && pattern[p] == L'*')
        {
            starP = p++;
            starN = n;
        }
        else if (starP != std::wstring::npos)
        {
            // Mismatch behind a star: the star swallows one more character and the rest of the
            // pattern is tried again. With "*ab" against "aab", "b" fails on the second "a", so
            // starN goes from 0 to 1 and "ab" then matches the end. Only the latest star needs to
            // be remembered.
            p = starP + 1;
            n = ++starN;
        }
        else
        {
            return false;
        }
    }
    // The name is used up, so whatever is left of the pattern may only be stars standing for empty
    // runs: "ab*" accepts "ab" here.
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size();
}

// Length of the root of a path: leading separators, or a drive and the
// separator behind it.
size_t RootLength(const std::wstring& path)
{
    // "C:\data" has a root of 3, "C:data" and "C:" have one of 2. A drive without a separator
    // therefore still counts as absolute in IsPathRelative.
    if (path.size() >= 2 && path[1] == L':' && std::iswalpha(static_cast<wint_t>(path[0])))
        return path.size() > 2 && IsPathSeparator(path[2]) ? 3 : 2;
    size_t length = 0;
    while (length < path.size() && IsPathSeparator(path[length]))
        ++length;
    return length;
}

// A component with the separator written before it, so that dropping the component drops its
// separator too.
struct PathComponent
{
    wchar_t separator; // 0 for the first component
    std::wstring name;
};

// Drops "." components and folds "name\.." pairs, keeping the separators
// that were written. ".." above a root is dropped; above a relative start it
// stays.
std::wstring CanonicalizePath(const std::wstring& path)
{
    const size_t rootLength = RootLength(path);
    std::vector<PathComponent> kept;
    wchar_t separator = 0;
    size_t start = rootLength;
    // Runs one step past the last character so that the final component is closed like the others.
    // A trailing separator gives an empty last component, which is how "a\b\" keeps its ending.
    for (size_t i = rootLength; i <= path.size(); ++i)
    {
        if (i < path.size() && !IsPathSeparator(path[i]))
            continue;
        PathComponent component{separator, path.substr(start, i - start)};
        separator = i < path.size() ? path[i] : 0;
        start = i + 1;
        if (component.name == L".")
            continue;
        if (component.name == L"..")
        {
            // In "a\b\..\c" the ".." removes b and leaves "a\c". A ".." that was itself kept
            // cannot be folded away, so "..\..\x" stays whole.
            if (!kept.empty() && kept.back().name != L"..")
            {
                kept.pop_back();
                continue;
            }
            if (rootLength > 0)
                continue;
        }
        kept.push_back(component);
    }
    std::wstring out = path.substr(0, rootLength);
    for (size_t i = 0; i < kept.size(); ++i)
    {
        // The first kept component goes straight behind the root. Writing its separator would turn
        // the relative ".\a" into "\a", a rooted path.
        if (i > 0 && kept[i].separator)
            out.push_back(kept[i].separator);
        out += kept[i].name;
    }
    return out;
}

// AppendPath in place: false, path unchanged, when the join does not fit.
bool Append(std::wstring& path, const std::wstring& more)
{
    size_t start = 0;
    while (start < more.size() && IsPathSeparator(more[start]))
        ++start;
    std::wstring joined = path;
    // When more is empty or holds only separators, nothing is joined and no trailing separator is
    // added: "a" with "\" stays "a".
    if (start < more.size())
    {
        if (!joined.empty() && !IsPathSeparator(joined.back()))
            joined.push_back(L'\\');
        joined.append(more, start, std::wstring::npos);
    }
    joined = CanonicalizePath(joined);
    // Measured after folding, so a join that is long only because of its ".." pairs is still
    // accepted. 259 characters fit; 260 would leave no room for the terminator.
    if (joined.size() >= MaxPath)
        return false;
    path = joined;
    return true;
}

// Per-thread rotation of conversion buffers.
template <class Unit> Unit* NextTempBuffer()
{
    // Each Unit type gets its own set of buffers and its own position, so narrow and wide
    // conversions do not use up each other's turns.
    thread_local std::array<std::array<Unit, TempBufferUnits>, TempBufferCount> buffers;
    thread_local size_t next = 0;
    Unit* buffer = buffers[next].data();
    next = (next + 1) % TempBufferCount;
    return buffer;
}

// The text, cut to fit, in the next conversion buffer.
template <class Unit> const Unit* InTempBuffer(std::basic_string<Unit> text)
{
    // Leaves at most 511 units, so that the copy and the terminator behind it stay within the 512
    // of the buffer.
    misc::CutToFit(text, TempBufferUnits - 1);
    Unit* buffer = NextTempBuffer<Unit>();
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return buffer;
}

// Bounded output of WideVSprintf.
class WideOutput
{
public:
    // room does not count the terminator. Finish writes the zero at m_Count, which may equal room,
    // so the buffer must hold room + 1 characters.
    WideOutput(wchar_t* buffer, size_t room) : m_Buffer(buffer), m_Room(room), m_Count(0) {}
    void Put(wchar_t c)
    {
        if (m_Count < m_Room)
            m_Buffer[m_Count++] = c;
    }
    void Put(const wchar_t* text, size_t length)
    {
        for (size_t i = 0; i < length; ++i)
            Put(text[i]);
    }
    void Pad(wchar_t c, size_t count)
    {
        // The second test ends the loop once the buffer is full; a width can be as large as
        // 1048576.
        for (size_t i = 0; i < count && m_Count < m_Room; ++i)
            Put(c);
    }
    int Finish()
    {
        // Returns what was stored, not the length the full text would have had, unlike snprintf.
        m_Buffer[m_Count] = 0;
        return static_cast<int>(m_Count);
    }

private:
    wchar_t* m_Buffer;
    size_t m_Room;
    size_t m_Count;
};

struct Conversion
{
    bool zeroPad = false;
    size_t width = 0;
    wchar_t letter = 0;
};

// Reads flag, width, precision and length of a conversion behind its "%".
const wchar_t* ParseConversion(const wchar_t* p, Conversion& conversion)
{
    if (*p == L'0')
    {
        conversion.zeroPad = true;
        ++p;
    }
    // Capped at 1048576 after every digit, so that a long run of digits cannot overflow the width.
    for (; *p >= L'0' && *p <= L'9'; ++p)
        conversion.width = std::min<size_t>(conversion.width * 10 + static_cast<size_t>(*p - L'0'), 1u << 20);
    // Skipped here and not stored, yet it still works for %f, because PutDouble hands the original
    // text of the conversion to the C library.
    if (*p == L'.')
        for (++p; *p >= L'0' && *p <= L'9'; ++p)
        {
        }
    if (*p == L'l')
        ++p;
    conversion.letter = *p;
    // At the end of the format the pointer stays on the terminator, so that the loop in
    // WideVSprintf stops there and does not read past it.
    return *p ? p + 1 : p;
}

void PutInteger(WideOutput& out, const Conversion& conversion, int value)
{
    wchar_t digits[16];
    size_t count = 0;
    // Widened first so that the most negative int has a magnitude.
    long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
    // Digits come out last one first and are written backwards below. The test at the end lets 0
    // produce one digit.
    do
    {
        digits[count++] = static_cast<wchar_t>(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    const size_t length = count + (value < 0 ? 1 : 0);
    const size_t padding = conversion.width > length ? conversion.width - length : 0;
    // Spaces go before the sign, zeros behind it. For -42 the length is 3, so "%5d" pads by 2 to "
    // -42" and "%05d" gives "-0042".
    if (!conversion.zeroPad)
        out.Pad(L' ', padding);
    if (value < 0)
        out.Put(L'-');
    if (conversion.zeroPad)
        out.Pad(L'0', padding);
    while (count)
        out.Put(digits[--count]);
}

void PutText(WideOutput& out, const Conversion& conversion, const wchar_t* text)
{
    // Null prints as an empty text that a width still pads: "%4s" gives four spaces.
    if (!text)
        text = L"";
    const size_t length = std::wcslen(text);
    out.Pad(L' ', conversion.width > length ? conversion.width - length : 0);
    out.Put(text, length);
}

// The C library formats a double with the conversion's own text (at most 31
// characters of it).
void PutDouble(WideOutput& out, const wchar_t* specStart, const wchar_t* specEnd, double value)
{
    char spec[32];
    const size_t length = static_cast<size_t>(specEnd - specStart);
    // The caller has already taken the double from the argument list, so giving up here does not
    // shift the arguments behind it.
    if (length >= sizeof spec)
        return;
    for (size_t i = 0; i < length; ++i)
        spec[i] = static_cast<char>(specStart[i]);
    spec[length] = 0;
    char text[32];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int written = std::snprintf(text, sizeof text, spec, value);
#pragma GCC diagnostic pop
    // snprintf returns the length it wanted, which can exceed the buffer: 1e40 in "%f" needs 48
    // characters. The second bound keeps the loop to the 31 that were stored; a negative result
    // writes nothing.
    for (int i = 0; i < written && i < static_cast<int>(sizeof text) - 1; ++i)
        out.Put(static_cast<wchar_t>(text[i]));
}
} // namespace

bool IsPathSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

std::string ToSystemPath(const std::string& path)
{
    std::string out = path;
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

std::string ToSystemPath(const std::wstring& path)
{
    return ToSystemPath(misc::WideToUtf8(path));
}

std::wstring DisplayPath(const std::wstring& path)
{
    return misc::Utf8ToWide(ToSystemPath(path));
}

std::string DisplayPath(const std::string& path)
{
    return ToSystemPath(path);
}

namespace
{
// mode as _waccess takes it: 0 exists, 2 writable, 4 readable, 6 both.
int CheckSystemAccess(const std::string& systemPath, int mode)
{
    return platform::CanAccess(systemPath, (mode & 4) != 0, (mode & 2) != 0) ? 0 : -1;
}
} // namespace

int CheckFileAccess(const char* path, int mode)
{
    if (!path)
        return -1;
    return CheckSystemAccess(ToSystemPath(std::string(path)), mode);
}

int CheckFileAccessW(const std::wstring& path, int mode)
{
    return CheckSystemAccess(ToSystemPath(path), mode);
}

bool RemoveFile(const std::wstring& path)
{
    std::error_code error;
    const std::string system = ToSystemPath(path);
    // fs::remove would delete an empty folder too, hence the test before it. A link to a folder
    // counts as a folder and stays. A missing file gives false.
    return !fs::is_directory(system, error) && fs::remove(system, error);
}

bool MoveFileNoReplace(const std::wstring& from, const std::wstring& to)
{
    return platform::MoveFileNameNoReplace(ToSystemPath(from), ToSystemPath(to));
}

FILE* OpenFile(const char* path, const char* mode)
{
    if (!path || !mode)
        return nullptr;
    std::string systemMode(mode);
    // "t" is not a standard stdio mode letter: "rt" is opened as "r".
    systemMode.erase(std::remove(systemMode.begin(), systemMode.end(), 't'), systemMode.end());
    return std::fopen(ToSystemPath(std::string(path)).c_str(), systemMode.c_str());
}

FILE* OpenFileW(const std::wstring& path, const char* mode)
{
    return OpenFile(ToSystemPath(path).c_str(), mode);
}

bool GetWorkingDirectory(std::wstring& path)
{
    std::error_code error;
    const fs::path current = fs::current_path(error);
    if (error)
        return false;
    const std::wstring wide = misc::Utf8ToWide(current.string());
    if (wide.empty() || wide.size() >= WorkingDirectoryCapacity)
        return false;
    path = wide;
    return true;
}

bool SetWorkingDirectory(const std::wstring& path)
{
    std::error_code error;
    fs::current_path(ToSystemPath(path), error);
    return !error;
}

std::wstring AppendPath(const std::wstring& dir, const std::wstring& name)
{
    std::wstring path = dir;
    if (!Append(path, name))
        return std::wstring();
    return path;
}

bool IsPlainFolderName(const std::wstring& name)
{
    return name.find_first_of(L"/\\") == std::wstring::npos && name != L"." && name != L"..";
}

bool CombinePath(std::wstring& destination, const std::wstring& folder, const std::wstring& file)
{
    // Built in a local and assigned at the end, so destination is untouched on failure and may be
    // the same string as folder or file.
    std::wstring combined = folder;
    if (!IsPathRelative(file))
        combined = CanonicalizePath(file);
    else if (!Append(combined, file))
        return false;
    // Needed for the absolute branch; Append has already measured the other one.
    if (combined.size() >= MaxPath)
        return false;
    destination = combined;
    return true;
}

bool CreateDirectoryTree(const std::wstring& path)
{
    if (path.empty())
        return false;
    std::error_code error;
    return fs::create_directories(ToSystemPath(path), error) && !error;
}

bool IsPathExists(const std::wstring& path)
{
    std::error_code error;
    return !path.empty() && fs::exists(ToSystemPath(path), error);
}

bool IsFolderPath(const std::wstring& path)
{
    std::error_code error;
    return !path.empty() && fs::is_directory(ToSystemPath(path), error);
}

bool IsPathRelative(const std::wstring& path)
{
    return RootLength(path) == 0;
}

std::wstring MakeAbsolutePath(const std::wstring& path)
{
    if (!IsPathRelative(path))
        return path;
    std::wstring absolute;
    // When the working folder cannot be told or the join is too long, the path comes back still
    // relative, so a caller cannot take an absolute result for granted.
    if (!GetWorkingDirectory(absolute) || !Append(absolute, path))
        return path;
    return absolute;
}

std::wstring GetAppDataPath()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // The base-directory rules ignore a relative XDG_DATA_HOME.
    if (dataHome && dataHome[0] == '/')
        return misc::Utf8ToWide(dataHome);
    const char* home = std::getenv("HOME");
    if (!home || !home[0])
        return std::wstring();
    return misc::Utf8ToWide(std::string(home) + "/.local/share");
}

void ListFilesByMask(std::vector<std::wstring>& list, const std::wstring& mask)
{
    // Finds the start of the pattern: "saves\*.sav" splits at 6 into the folder "saves" and the
    // pattern "*.sav".
    size_t split = mask.size();
    while (split > 0 && !IsPathSeparator(mask[split - 1]))
        --split;
    const std::wstring pattern = mask.substr(split);
    std::wstring folder = mask.substr(0, split > 0 ? split - 1 : 0);
    // Without a separator the working folder is listed and names get no prefix. "\*.txt" leaves an
    // empty folder text, which means the root, and its prefix is a single "\".
    std::string systemFolder = split == 0 ? "." : (folder.empty() ? "/" : ToSystemPath(folder));
    std::replace(folder.begin(), folder.end(), L'/', L'\\');
    const std::wstring prefix = split == 0 ? std::wstring() : folder + L'\\';
    // Windows reads "*.*" as every name, with or without a dot.
    const std::wstring matching = pattern == L"*.*" ? std::wstring(L"*") : pattern;
    for (const FolderEntry& entry : ListFolder(systemFolder))
    {
        const std::wstring name = misc::Utf8ToWide(entry.name);
        // Folders are listed as well as files; unlike EnumDiskFiles, this does not look at
        // entry.directory.
        if (MatchWildcard(matching, name))
            list.push_back(prefix + name);
    }
}

void EnumDiskFiles(const char* folder, EnumFilesCallback callback, void* context)
{
    if (!folder || !folder[0] || !callback)
        return;
    // Reported paths keep the caller's own separators; only the copy given to ListFolder is
    // converted.
    std::string prefix(folder);
    if (prefix.back() != '/' && prefix.back() != '\\')
        prefix.push_back('/');
    for (const FolderEntry& entry : ListFolder(ToSystemPath(std::string(folder))))
        if (!entry.directory)
            callback(context, (prefix + entry.name).c_str());
}

int WideSprintf(wchar_t* buffer, size_t capacity, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int written = WideVSprintf(buffer, capacity, format, args);
    va_end(args);
    return written;
}

int WideVSprintf(wchar_t* buffer, size_t capacity, const wchar_t* format, va_list args)
{
    if (capacity == 0 || !buffer)
        return 0;
    WideOutput out(buffer, capacity - 1);
    for (const wchar_t* p = format ? format : L""; *p;)
    {
        if (*p != L'%')
        {
            out.Put(*p++);
            continue;
        }
        if (p[1] == L'%')
        {
            out.Put(L'%');
            p += 2;
            continue;
        }
        // Remembers the "%" itself, since PutDouble needs the conversion from its first character.
        const wchar_t* specStart = p;
        Conversion conversion;
        p = ParseConversion(p + 1, conversion);
        switch (conversion.letter)
        {
        case 0:
            break;
        case L'd':
        case L'i':
            PutInteger(out, conversion, va_arg(args, int));
            break;
        case L's':
            PutText(out, conversion, va_arg(args, const wchar_t*));
            break;
        case L'f':
            PutDouble(out, specStart, p, va_arg(args, double));
            break;
        default:
            out.Put(conversion.letter);
        }
    }
    return out.Finish();
}

const char* WideToAnsiTemp(const wchar_t* text)
{
    return text ? InTempBuffer(misc::WideToAnsi(text)) : nullptr;
}

const wchar_t* AnsiToWideTemp(const char* text)
{
    return text ? InTempBuffer(misc::AnsiToWide(text)) : nullptr;
}

const char* GenerateGuidString()
{
    // A version-4 (random) GUID, as the system's GUID service makes them.
    thread_local std::random_device source;
    // 128 random bits: words[0] fills Data1, words[1] gives Data2 from its low half and Data3 from
    // its high half, and the last two words give the eight bytes of Data4.
    std::array<uint32_t, 4> words;
    for (uint32_t& word : words)
        word = source();
    const uint32_t data1 = words[0];
    const uint32_t data2 = words[1] & 0xFFFF;
    // Keeps 12 random bits and sets the version digit to 4: a high half of 0xABCD becomes 0x4BCD.
    const uint32_t data3 = ((words[1] >> 16) & 0x0FFF) | 0x4000;
    std::array<uint32_t, 8> data4;
    for (size_t i = 0; i < 8; ++i)
        data4[i] = (words[2 + i / 4] >> (8 * (i % 4))) & 0xFF;
    // Sets the top two bits to binary 10, the variant mark of a random GUID: 0xFF becomes 0xBF.
    data4[0] = (data4[0] & 0x3F) | 0x80;
    thread_local char text[33];
    // Fixed width: without leading zeros, different GUIDs could print alike.
    int length = std::snprintf(text, sizeof text, "%08x%04x%04x", data1, data2, data3);
    for (uint32_t byte : data4)
        length += std::snprintf(text + length, sizeof text - static_cast<size_t>(length), "%02x", byte);
    return text;
}

std::wstring GetEngineVersionString()
{
    return L"Brimwell Framework Library 1.0.0:10000 (branches)";
}

void GrantFullAccess(const std::wstring&, bool) {}
} // namespace core
} // namespace bw
