/*
 * Turns the XML declarations into the flat texture table. ParseXml calls back for elements and
 * attributes, and CTableBuilder remembers between the calls which surface, group, image or part is
 * open. Surface and group records go straight into the buffer, while images wait in a staging
 * object and then in a map by id, because their place is known only after the last group. Finish
 * lays the index and the image records behind the groups and fills in the counts, so the buffer is
 * no complete table before that. Bad values are reported and replaced or their image is left out;
 * the build as a whole fails when parsing fails or the table grows beyond its limit.
 */
#include "graphics/texturedeclxml.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "core/datareport.h"
#include "core/littleendian.h"
#include "core/log.h"
#include "core/numberreader.h"
#include "core/xml.h"
#include "core/xmlplace.h"
#include "graphics/surfacepool.h"
#include "graphics/texturedecl.h"

namespace bw
{
namespace graphics
{
namespace
{
using namespace texlayout;

const char* const kChannel = "texman";
const char* const kSource = "properties/resources.xml";
const size_t kMaxValue = 1024; // attribute values are shorter than this
const size_t kIdRoom = 87;     // characters of a String<char, 88>
const size_t kPathRoom = 119;  // characters of a String<char, 120>
const char* const kNoImage = "no image";

// Declared apart from its definition because GCC takes the attribute on a declaration; with it the
// compiler checks the arguments against the format.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    diag::CLog::GetInstance()->WriteV(kChannel, diag::LogError, format, args);
    va_end(args);
}

// A stretch of the parser's text, neither owned nor zero-terminated: use the length, and copy it
// with String to keep it.
struct Span
{
    const char* text;
    size_t length;

    bool Is(const char* literal) const
    {
        // The length is compared first, so "surface" does not match "surfaces" and memcmp stays
        // inside both texts.
        return std::strlen(literal) == length && std::memcmp(text, literal, length) == 0;
    }
    std::string String() const { return std::string(text, length); }
};

struct PartRect
{
    int16_t x, y, width, height;
};

// The keyword list of "anim_type"; the position + 1 is the type.
const char* const kAnimTypes[] = {"once", "loop", "pingpong", "backward loop", "backward pingpong"};

// A whole of 0, as for an image without a surface, gives 0 instead of an infinity or NaN, which
// CheckTextureTable would refuse when the table is read back from the cache.
float Ratio(float part, float whole)
{
    return whole != 0.0f ? part / whole : 0.0f;
}

// True when the value's characters begin the keyword, letters compared
// without regard to case (so an empty value matches every keyword).
bool IsPrefixNoCase(const char* value, size_t length, const char* keyword)
{
    // A longer value cannot begin the keyword, and leaving here keeps the loop inside the
    // keyword's characters.
    if (length > std::strlen(keyword))
        return false;
    // The casts matter for bytes above 127: as a signed char they would reach tolower as negative
    // numbers, for which its result is undefined.
    for (size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(value[i])) !=
            std::tolower(static_cast<unsigned char>(keyword[i])))
            return false;
    return true;
}

bool Contains(const char* text, const char* what)
{
    return std::strstr(text, what) != nullptr;
}

// What a long value is shown as in a report.
std::string Cut(const char* value, size_t length)
{
    return length <= 64 ? std::string(value, length) : std::string(value, 64) + "...";
}

// The first thing that leaves an image out of the table, as its report says it.
struct Rejection
{
    std::string attribute, problem, found;
};

// The image being declared, before it becomes a record.
struct StagingImage
{
    ImageId id;
    int depth;
    uint32_t animType;
    uint32_t flags;
    uint32_t groupOffset;
    uint32_t surfaceOffset;
    uint8_t cols, rows;
    // Kept as written for the report in FinishImage: whether a count of 0 is wrong depends on the
    // parts, which come after the attributes.
    std::string colsText, rowsText;
    // The animation's attributes as given, for an image that turns out still.
    std::vector<std::pair<const char*, std::string>> animationTexts;
    uint16_t delays[MaxDelays];
    uint8_t sequence[MaxDelays];
    PartRect parts[MaxParts];
    unsigned partCount;
    bool rejected;
    Rejection rejection;

    // One staging object serves the images in turn, so what a former image set must be undone
    // here. The old parts and rejection may stay, because partCount and rejected put them out of
    // reach.
    void Reset(int level, uint32_t group, uint32_t groupFlags)
    {
        id.Clear();
        depth = level;
        animType = 0;
        flags = groupFlags;
        groupOffset = group;
        surfaceOffset = 0;
        cols = rows = 0;
        colsText.clear();
        rowsText.clear();
        animationTexts.clear();
        std::fill(delays, delays + MaxDelays, uint16_t(0));
        std::fill(sequence, sequence + MaxDelays, uint8_t(0));
        // An end marker in the first slot means that no list was given: MakeGrid then uses delays
        // of 0 and the default sequence of the type.
        delays[0] = DelayEnd;
        sequence[0] = SequenceEnd;
        partCount = 0;
        rejected = false;
    }
    // Keeps the first reason and ignores later ones. Reading goes on as usual; FinishImage reports
    // the reason and drops the image.
    void Reject(const char* attribute, const std::string& problem, const std::string& found)
    {
        if (!rejected)
            rejection = Rejection{attribute, problem, found};
        rejected = true;
    }
};

// Frames of an image as they go into its record.
struct Frames
{
    uint16_t width = 0, height = 0;
    std::vector<UVRect> rects;
    uint16_t delays[MaxDelays] = {};
    unsigned delayCount = 0;
    uint8_t sequence[MaxDelays] = {};
    unsigned sequenceLength = 0;
};

// The attributes each record reads; any other is ignored (and told).
const char* const kSurfaceAttributes[] = {"path", "width", "height"};
const char* const kPartAttributes[] = {"rect_x", "rect_y", "rect_w", "rect_h"};
const char* const kImageAttributes[] = {"id",        "anim_type",   "cols", "rows",
                                        "frame_map", "frame_delay", "path"};
const char* const kGroupAttributes[] = {"id", "flags"};
// The elements the table is made of; others are ignored (and told).
const char* const kElements[] = {"surfaces", "surface", "group", "image", "part"};

// The array is taken by reference so that its length is deduced, and a list can grow without a
// count to keep in step.
template <size_t Count> bool IsOneOf(const Span& name, const char* const (&names)[Count])
{
    for (const char* known : names)
        if (name.Is(known))
            return true;
    return false;
}

class CTableBuilder
{
public:
    // Starts with a zeroed header holding just the magic; the three counts stay 0 until Finish.
    CTableBuilder() : m_Buffer(HeaderSize, 0), m_Place(kChannel, kSource)
    {
        core::WriteU32LE(&m_Buffer[0], Magic);
    }

    void ElementBegin(const core::XmlLevel* levels, int depth);
    void Attribute(int depth, const Span& name, const Span& value);
    void StartTagEnd(int depth)
    {
        m_Place.Flush(depth);
        // A later sibling has the same depth, so its attributes would be skipped as well if the
        // mark outlived this start tag.
        m_IgnoredElement = -1;
    }
    void ElementEnd(const Span& name, int depth);
    bool Finish(std::vector<uint8_t>& table);

private:
    // The pointer holds until the buffer next grows, since Fits may move it. That is why open
    // records are remembered by offset and not by address.
    uint8_t* At(uint32_t offset) { return &m_Buffer[offset]; }
    // Where the next surface goes, or the first group. With 3 surfaces it is 16 + 408 = 424, and
    // with 2 groups GroupEnd is 424 + 208 = 632.
    uint32_t SurfaceEnd() const { return uint32_t(HeaderSize + SurfaceSize * m_SurfaceCount); }
    uint32_t GroupEnd() const { return SurfaceEnd() + uint32_t(GroupSize * m_GroupCount); }
    bool Fits(uint64_t end);

    void BeginSurface(int depth);
    void BeginGroup();
    void BeginImage(int depth);
    void BeginPart();
    // Each true when it read the attribute.
    bool SurfaceAttribute(int depth, const Span& name, const char* value, size_t length);
    bool PartAttribute(int depth, const Span& name, const char* value);
    bool ImageAttribute(int depth, const Span& name, const char* value, size_t length);
    bool GroupAttribute(int depth, const Span& name, const char* value, size_t length);
    // An integer attribute held to [low, high], its text told when it was not
    // whole.
    int32_t ReadInt(int depth, const Span& name, const char* value, long long low, long long high);
    // A list of numbers split at "," and " ", each held to [0, high];
    // false when more than MaxDelays are given.
    template <typename T>
    bool ReadNumberList(int depth, const Span& name, const char* value, T high, T* out, T endMarker);
    void SortSurfaces();
    void FinishImage();
    void MeasureSurface(uint32_t offset);
    bool MakeGrid(Frames& frames, bool hasParts);

    std::vector<uint8_t> m_Buffer;
    uint32_t m_SurfaceCount = 0;
    uint32_t m_GroupCount = 0;
    uint32_t m_Surface = 0; // current records by offset, 0 = none
    uint32_t m_Group = 0;
    bool m_InImage = false;
    // Points into the fixed array of m_Image, so it stays good while the buffer grows; null when
    // no part is open.
    PartRect* m_Part = nullptr;
    bool m_Overflow = false;
    int m_IgnoredElement = -1;  // the depth of an element not read, while its start tag is
    bool m_PartDropped = false; // a part beyond the last, while it is read
    int m_RefusedSurface = -1;  // the depth of a surface left out, while it is read
    std::string m_RefusedPath;
    // The offsets of the open groups, innermost last. The last one is the parent of a new group
    // and the group of a new image.
    std::vector<uint32_t> m_GroupStack;
    StagingImage m_Image;
    std::map<ImageId, std::vector<uint8_t>, StringLess> m_Images;
    core::CXmlPlaces m_Place;
};

// Makes the buffer at least end bytes long, with new bytes zeroed, so fields that no attribute
// sets read as 0. Beyond the limit it logs once and sets m_Overflow; parsing continues, but Finish
// will refuse the table.
bool CTableBuilder::Fits(uint64_t end)
{
    if (end <= MaxTableSize)
    {
        // Grown as records come: a table is mostly far below the limit.
        if (end > m_Buffer.size())
            m_Buffer.resize(size_t(end), 0);
        return true;
    }
    if (!m_Overflow)
        Log("Textures table would exceed %u bytes", MaxTableSize);
    m_Overflow = true;
    return false;
}

// Picks the record an element starts by its name and place. A known element in the wrong place
// falls through to the last branch and is ignored there; the root and "surfaces" start no record
// and are passed over silently.
void CTableBuilder::ElementBegin(const core::XmlLevel* levels, int depth)
{
    m_Place.Begin(levels, depth);
    const Span name{levels[depth].Name, size_t(levels[depth].NameLength)};
    // The root has no parent; the empty name matches none of the names asked for below.
    const Span parent =
        depth > 0 ? Span{levels[depth - 1].Name, size_t(levels[depth - 1].NameLength)} : Span{"", 0};
    if (name.Is("surface") && depth == 2 && parent.Is("surfaces"))
        BeginSurface(depth);
    else if (name.Is("group"))
        BeginGroup();
    else if (name.Is("image"))
        BeginImage(depth);
    else if (name.Is("part") && parent.Is("image") && m_InImage)
        BeginPart();
    else if (depth > 0 && !name.Is("surfaces"))
    {
        // Its attributes are not read either: they would land on the record
        // around it.
        m_IgnoredElement = depth;
        m_Place.Hold(depth, "",
                     IsOneOf(name, kElements) ? "is out of its place and ignored" : diag::IgnoredValue,
                     name.String(), "");
    }
}

void CTableBuilder::BeginSurface(int depth)
{
    // Surfaces and groups share the front of the table: a surface behind a
    // group would overwrite it.
    if (m_GroupCount > 0)
    {
        // Just marked here, because the path has not been read yet: Attribute collects it and
        // ElementEnd reports the surface with it.
        m_RefusedSurface = depth;
        m_RefusedPath.clear();
        return;
    }
    if (!Fits(uint64_t(SurfaceEnd()) + SurfaceSize))
        return;
    // Taken before the count goes up, since SurfaceEnd then moves on to the next free place.
    // BeginGroup keeps the same order.
    m_Surface = SurfaceEnd();
    WriteStringImage(At(m_Surface), 120, "", 0, 0);
    ++m_SurfaceCount;
}

void CTableBuilder::BeginGroup()
{
    if (!Fits(uint64_t(GroupEnd()) + GroupSize))
        return;
    m_Group = GroupEnd();
    WriteStringImage(At(m_Group), 88, "", 0, 0);
    // Read before the group pushes itself, or it would become its own parent. An outermost group
    // gets 0.
    core::WriteU32LE(At(m_Group + GroupParent), m_GroupStack.empty() ? 0 : m_GroupStack.back());
    ++m_GroupCount;
    m_GroupStack.push_back(m_Group);
}

void CTableBuilder::BeginImage(int depth)
{
    const uint32_t group = m_GroupStack.empty() ? 0 : m_GroupStack.back();
    // The group's flags are complete by now, because its start tag ends before an image inside it
    // begins.
    m_Image.Reset(depth, group, group ? core::ReadU32LE(At(group + GroupFlags)) : 0);
    m_InImage = true;
}

void CTableBuilder::BeginPart()
{
    // The 513th part has no slot in the array. Marking it as dropped makes Attribute skip its
    // attributes, which would otherwise be taken for the image's own, as m_Part is null.
    if (m_Image.partCount == MaxParts)
    {
        m_Image.Reject("", "has more parts than 512", std::to_string(MaxParts + 1));
        m_PartDropped = true;
        return;
    }
    m_Part = &m_Image.parts[m_Image.partCount++];
    *m_Part = PartRect{0, 0, 0, 0};
}

// Hands an attribute to the innermost open record. What must be skipped is sorted out first, then
// the value is copied into a terminated text, and a name that the record does not know is reported
// as ignored.
void CTableBuilder::Attribute(int depth, const Span& name, const Span& value)
{
    // The key of the element: its id, a surface's path.
    const bool surface = (m_Surface || m_RefusedSurface == depth) && depth == 2;
    if (name.Is("id") || (name.Is("path") && surface))
        m_Place.SetId(depth, value.text, std::min(value.length, kMaxValue));
    // A part beyond the last one is told with its image; a surface left out
    // whole at its end.
    if (m_PartDropped || depth == m_IgnoredElement)
        return;
    if (m_RefusedSurface == depth)
    {
        if (name.Is("path"))
            m_RefusedPath = Cut(value.text, value.length);
        return;
    }
    // Must precede the copy: the array below holds 1023 characters and the terminating zero. An
    // image is rejected for such a value, while another record just goes without the attribute.
    if (value.length >= kMaxValue)
    {
        const std::string shown = Cut(value.text, value.length);
        if (m_InImage)
            m_Image.Reject(name.String().c_str(), "is 1024 characters or longer", shown);
        else
            m_Place.Hold(depth, name.String().c_str(), "is 1024 characters or longer", shown, "nothing");
        return;
    }
    // Values are zero-terminated texts: a zero byte inside one ends it.
    char text[kMaxValue];
    std::memcpy(text, value.text, value.length);
    text[value.length] = 0;
    const size_t length = std::strlen(text);
    bool read = false;
    // The order runs from the inside out: while a part is read its image is open too, and m_Group
    // is usually set as well. Testing m_Group earlier would send an image's id to its group.
    if (m_Surface)
        read = SurfaceAttribute(depth, name, text, length);
    else if (m_Part)
        read = PartAttribute(depth, name, text);
    else if (m_InImage)
        read = ImageAttribute(depth, name, text, length);
    else if (m_Group)
        read = GroupAttribute(depth, name, text, length);
    if (!read)
        m_Place.Hold(depth, name.String().c_str(), diag::IgnoredValue, text, "");
}

int32_t CTableBuilder::ReadInt(int depth, const Span& name, const char* value, long long low, long long high)
{
    const diag::NumberRead<long long> read = diag::ReadDataInt(value, diag::NumberRule::Leading, low, high);
    if (read.problem)
        m_Place.Hold(depth, name.String().c_str(), read.problem, value, read.used);
    // The ranges the callers pass fit in 32 bits, the widest ending at 65535, so the cast loses
    // nothing.
    return int32_t(read.value);
}

template <typename T>
bool CTableBuilder::ReadNumberList(int depth, const Span& name, const char* value, T high, T* out,
                                   T endMarker)
{
    // strtok writes zeros into the text, hence the copy. It also skips runs of separators, so "1,,
    // 2" gives two numbers and an empty value gives none.
    std::string copy(value);
    unsigned count = 0;
    for (char* token = std::strtok(&copy[0], ", "); token; token = std::strtok(nullptr, ", "))
    {
        // A 33rd number gives false. The first 32 are already in out by then, so the caller must
        // reject the image and not use them.
        if (count == MaxDelays)
            return false;
        out[count++] = T(ReadInt(depth, name, token, 0, high));
    }
    // Closes a list of fewer than 32. An empty list puts the marker in the first slot and so
    // counts as not given.
    if (count < MaxDelays)
        out[count] = endMarker;
    return true;
}

bool CTableBuilder::SurfaceAttribute(int depth, const Span& name, const char* value, size_t length)
{
    uint8_t* record = At(m_Surface);
    if (name.Is("path"))
    {
        if (length > kPathRoom)
        {
            m_Place.Hold(depth, "path", "is longer than 119 characters", Cut(value, length), "an empty path");
            return true;
        }
        WriteStringImage(record, 120, value, uint16_t(length), ComputeStringHash(value, length));
        // A path with ".pvr" in it takes the format that GetPvrInfo finds; when that call fails,
        // whatever it left in format is replaced by the default again.
        uint8_t format = FormatARGB8888;
        if (Contains(value, ".pvr") && !GetPvrInfo(value, nullptr, nullptr, &format))
            format = FormatARGB8888;
        core::WriteU16LE(record + SurfaceRecordFormat, format);
    }
    else if (name.Is("width") || name.Is("height"))
        core::WriteU16LE(record + (name.Is("width") ? SurfaceRecordWidth : SurfaceRecordHeight),
                         uint16_t(ReadInt(depth, name, value, 0, UINT16_MAX)));
    // Answers by name and not by success: a known attribute with a bad value has been reported
    // already and must not be reported once more as ignored.
    return IsOneOf(name, kSurfaceAttributes);
}

bool CTableBuilder::PartAttribute(int depth, const Span& name, const char* value)
{
    // Pairs each attribute with the field it sets through a pointer to member. ReadInt is held to
    // the range of int16_t, so the cast keeps the value.
    static const struct
    {
        const char* name;
        int16_t PartRect::*field;
    } kFields[] = {{"rect_x", &PartRect::x},
                   {"rect_y", &PartRect::y},
                   {"rect_w", &PartRect::width},
                   {"rect_h", &PartRect::height}};
    for (const auto& f : kFields)
        if (name.Is(f.name))
            m_Part->*f.field = int16_t(ReadInt(depth, name, value, INT16_MIN, INT16_MAX));
    return IsOneOf(name, kPartAttributes);
}

bool CTableBuilder::ImageAttribute(int depth, const Span& name, const char* value, size_t length)
{
    StagingImage& image = m_Image;
    if (name.Is("id"))
    {
        if (length > kIdRoom)
            image.Reject("id", "is longer than 87 characters", value);
        else
            image.id.AssignRange(value, length);
    }
    else if (name.Is("anim_type"))
    {
        bool matched = false;
        // The first keyword that the value begins wins, so the order of the list counts: "p" gives
        // pingpong (3), "backward" gives backward loop (4), and an empty value gives once (1).
        for (size_t i = 0; i < sizeof kAnimTypes / sizeof kAnimTypes[0] && !matched; ++i)
            if (IsPrefixNoCase(value, length, kAnimTypes[i]))
            {
                image.animType = uint32_t(i + 1);
                matched = true;
            }
        if (matched)
            image.animationTexts.emplace_back("anim_type", value);
        else
            m_Place.Hold(depth, "anim_type", diag::IgnoredValue, value,
                         image.animType ? std::string("\"") + kAnimTypes[image.animType - 1] + "\""
                                        : std::string("no animation"));
    }
    else if (name.Is("cols") || name.Is("rows"))
    {
        const diag::NumberRead<long long> read = diag::ReadDataInt(value, diag::NumberRule::Leading, 0, 255);
        // A count outside 0 to 255 does not fit its byte and rejects the image. Other problems are
        // reported and the value that was read is used.
        if (read.problem == diag::OutOfRange)
            image.Reject(name.Is("cols") ? "cols" : "rows", diag::OutOfRange, value);
        else if (read.problem)
            m_Place.Hold(depth, name.String().c_str(), read.problem, value, read.used);
        (name.Is("cols") ? image.cols : image.rows) = uint8_t(read.value);
        (name.Is("cols") ? image.colsText : image.rowsText) = value;
    }
    else if (name.Is("frame_map"))
    {
        image.animationTexts.emplace_back("frame_map", value);
        // The limit is 254, one below the end marker, so that a listed number is never taken for
        // the end of the list. Delays are held to 65534 for the same reason.
        if (!ReadNumberList<uint8_t>(depth, name, value, SequenceEnd - 1, image.sequence, SequenceEnd))
            image.Reject("frame_map", "has more entries than 32", Cut(value, length));
    }
    else if (name.Is("frame_delay"))
    {
        image.animationTexts.emplace_back("frame_delay", value);
        if (!ReadNumberList<uint16_t>(depth, name, value, DelayEnd - 1, image.delays, DelayEnd))
            image.Reject("frame_delay", "has more entries than 32", Cut(value, length));
    }
    else if (name.Is("path"))
    {
        // Finds surfaces declared so far and stores the offset as it is now. SortSurfaces moves
        // records without touching stored offsets, so the surfaces must be sorted before an image
        // names one.
        for (uint32_t i = 0; i < m_SurfaceCount; ++i)
        {
            const uint32_t offset = uint32_t(HeaderSize + SurfaceSize * i);
            if (CompareStringImage(At(offset), value) == 0)
            {
                image.surfaceOffset = offset;
                break;
            }
        }
        if (!image.surfaceOffset)
            m_Place.Hold(depth, "path", "names no declared surface", value, "no surface");
    }
    return IsOneOf(name, kImageAttributes);
}

bool CTableBuilder::GroupAttribute(int depth, const Span& name, const char* value, size_t length)
{
    uint8_t* record = At(m_Group);
    if (name.Is("id"))
    {
        // The group stays in the table with an empty id, because images and inner groups refer to
        // it by offset; an image with too long an id is left out.
        if (length > kIdRoom)
            m_Place.Hold(depth, "id", "is longer than 87 characters", value, "an empty id");
        else
            WriteStringImage(record, 88, value, uint16_t(length), ComputeStringHash(value, length));
    }
    else if (name.Is("flags"))
    {
        core::WriteU32LE(record + GroupFlags, Contains(value, "load_on_demand") ? GroupLoadOnDemand : 0);
        // Only that word means something; the rest of the text is not read.
        std::string copy(value);
        for (char* word = std::strtok(&copy[0], ", |"); word; word = std::strtok(nullptr, ", |"))
            if (std::strcmp(word, "load_on_demand") != 0)
                m_Place.Hold(depth, "flags", diag::IgnoredValue, word, "");
    }
    return IsOneOf(name, kGroupAttributes);
}

void CTableBuilder::ElementEnd(const Span& name, int depth)
{
    if (depth == m_RefusedSurface)
    {
        m_Place.Report(depth, "", "comes after the first group", m_RefusedPath, "no surface");
        m_RefusedSurface = -1;
    }
    if (name.Is("group"))
    {
        // Cleared although an outer group may still be open: m_Group serves the attributes of a
        // start tag, and those of the outer group are long read. The nesting itself is kept by the
        // stack.
        m_Group = 0;
        if (!m_GroupStack.empty())
            m_GroupStack.pop_back();
    }
    else if (name.Is("surface"))
        m_Surface = 0;
    else if (name.Is("surfaces"))
        SortSurfaces();
    else if (name.Is("part"))
    {
        m_Part = nullptr;
        m_PartDropped = false;
    }
    else if (name.Is("image") && m_InImage)
    {
        FinishImage();
        m_InImage = false;
        m_Part = nullptr;
    }
}

// Sorts whole records through copies, so a surface's offset may differ afterwards.
void CTableBuilder::SortSurfaces()
{
    std::vector<std::vector<uint8_t>> records(m_SurfaceCount);
    for (uint32_t i = 0; i < m_SurfaceCount; ++i)
    {
        const uint8_t* at = At(uint32_t(HeaderSize + SurfaceSize * i));
        records[i].assign(at, at + SurfaceSize);
    }
    // Stable, so that surfaces with the same path keep their document order and an image naming
    // that path gets the one declared first.
    std::stable_sort(records.begin(), records.end(),
                     [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
                     { return CompareStringImage(a.data(), StringImageChars(b.data())) < 0; });
    for (uint32_t i = 0; i < m_SurfaceCount; ++i)
        std::memcpy(At(uint32_t(HeaderSize + SurfaceSize * i)), records[i].data(), SurfaceSize);
}

// Replaces the declared size and format with those of the picture itself. FinishImage calls it for
// images cut by a grid; an image with parts uses the size that the record holds at that moment.
void CTableBuilder::MeasureSurface(uint32_t offset)
{
    uint8_t* record = At(offset);
    const char* path = StringImageChars(record);
    unsigned width, height;
    uint8_t format;
    // A picture that cannot be measured is reported as a picture, once
    // with what drawing it finds later.
    MeasurePicture(path, &width, &height, &format);
    core::WriteU16LE(record + SurfaceRecordWidth, uint16_t(width));
    core::WriteU16LE(record + SurfaceRecordHeight, uint16_t(height));
    core::WriteU16LE(record + SurfaceRecordFormat, uint16_t(format));
    core::WriteU16LE(record + SurfaceRecordFlags, Contains(path, "!nearest") ? SurfaceRecordNearest : 0);
}

// Sequences of the animation types when no frame map is given.
unsigned DefaultSequence(uint32_t type, unsigned n, uint8_t* out)
{
    // out needs room for n entries, or 2 * n - 2 back and forth, which MakeGrid has checked
    // against 32. Four frames as pingpong give 0 1 2 3 2 1 and as backward pingpong 3 2 1 0 1 2:
    // the end frames are not repeated, so a repeated run does not show them twice.
    unsigned count = 0;
    const bool pingPong = (type == AnimPingPong || type == AnimBackwardPingPong) && n > 2;
    const bool backward = type == AnimBackwardLoop || type == AnimBackwardPingPong;
    if (!pingPong)
    {
        for (unsigned i = 0; i < n; ++i)
            out[count++] = uint8_t(type == AnimBackwardLoop ? n - 1 - i : i);
        return count;
    }
    for (unsigned i = 0; i < n; ++i)
        out[count++] = uint8_t(backward ? n - 1 - i : i);
    for (unsigned i = 1; i + 1 < n; ++i)
        out[count++] = uint8_t(backward ? i : n - 1 - i);
    return count;
}

// Adds the delays and the sequence, and without parts also the rectangles, of an animated image.
// False means that the image has been rejected.
bool CTableBuilder::MakeGrid(Frames& frames, bool hasParts)
{
    StagingImage& image = m_Image;
    const unsigned cells = unsigned(image.cols) * image.rows;
    const bool pingPong = image.animType == AnimPingPong || image.animType == AnimBackwardPingPong;
    // Back and forth, n cells need 2 * n - 2 entries: 17 cells just fill the 32, and 18 would need
    // 34. The test applies even when a frame map is given.
    if (cells > MaxDelays || (pingPong && cells > 2 && 2 * cells - 2 > MaxDelays))
    {
        image.Reject("", "has more frames in its animation than 32",
                     std::to_string(image.cols) + " x " + std::to_string(image.rows) +
                         (pingPong ? " cells, back and forth" : " cells"));
        return false;
    }
    const uint8_t* surface = image.surfaceOffset ? At(image.surfaceOffset) : nullptr;
    const float w = surface ? core::ReadU16LE(surface + SurfaceRecordWidth) : 0.0f;
    const float h = surface ? core::ReadU16LE(surface + SurfaceRecordHeight) : 0.0f;
    const float fw = frames.width, fh = frames.height;
    uint16_t last = 0;
    bool ended = false;
    for (unsigned i = 0; i < image.rows; ++i)
        for (unsigned k = 0; k < image.cols; ++k)
        {
            const unsigned c = image.cols * i + k;
            // Cells go row by row. On a 64 by 32 surface with 4 columns and 2 rows a frame is 16
            // by 16, and the cell in row 1, column 2 gets u 0.5 to 0.75 and v 0.5 to 1. With parts
            // the rectangles are there already.
            if (!hasParts)
                frames.rects.push_back(
                    {Ratio(k * fw, w), Ratio(i * fh, h), Ratio(k * fw + fw, w), Ratio((i + 1) * fh, h)});
            // A list shorter than the grid repeats its last delay: "100, 50" on four cells gives
            // 100, 50, 50, 50. ended stays set because the slots behind the end marker hold zeros,
            // which would otherwise be read as delays.
            if (!ended && c < MaxDelays && image.delays[c] != DelayEnd)
                last = image.delays[c];
            else
                ended = true;
            frames.delays[frames.delayCount++] = last;
        }
    if (image.sequence[0] != SequenceEnd)
    {
        // The bound on the length is needed as well as the marker, since a full list of 32 entries
        // has none.
        while (frames.sequenceLength < MaxDelays && image.sequence[frames.sequenceLength] != SequenceEnd)
        {
            // A frame number indexes the 32 delays of the record.
            if (image.sequence[frames.sequenceLength] >= MaxDelays)
            {
                image.Reject("frame_map", "names a frame above 31",
                             std::to_string(image.sequence[frames.sequenceLength]));
                return false;
            }
            frames.sequence[frames.sequenceLength] = image.sequence[frames.sequenceLength];
            ++frames.sequenceLength;
        }
    }
    else
        frames.sequenceLength = DefaultSequence(image.animType, cells, frames.sequence);
    return true;
}

// Works out the rectangles and frame size, then the animation or a single still frame, and finally
// writes the record into m_Images. A rejection from the attributes or from a step here is reported
// once, before the record is made.
void CTableBuilder::FinishImage()
{
    StagingImage& image = m_Image;
    Frames frames;
    // The first part decides: if its width or height is 0, the image is treated as having no parts
    // and is cut by its grid.
    const bool hasParts = image.partCount > 0 && image.parts[0].width != 0 && image.parts[0].height != 0;
    uint8_t* surface = image.surfaceOffset ? At(image.surfaceOffset) : nullptr;
    if (hasParts)
    {
        const float w = surface ? core::ReadU16LE(surface + SurfaceRecordWidth) : 0.0f;
        const float h = surface ? core::ReadU16LE(surface + SurfaceRecordHeight) : 0.0f;
        for (unsigned i = 0; i < image.partCount; ++i)
        {
            const PartRect& p = image.parts[i];
            frames.rects.push_back({Ratio(p.x, w), Ratio(p.y, h), Ratio(float(p.x) + p.width, w),
                                    Ratio(float(p.y) + p.height, h)});
        }
        frames.width = uint16_t(image.parts[0].width);
        frames.height = uint16_t(image.parts[0].height);
    }
    else
    {
        // Rejecting a zero count here also keeps the divisions below from dividing by zero.
        if (image.cols == 0 || image.rows == 0)
        {
            const bool cols = image.cols == 0;
            image.Reject(cols ? "cols" : "rows", "must be at least 1 for an image without parts",
                         cols ? image.colsText : image.rowsText);
        }
        else if (surface)
        {
            MeasureSurface(image.surfaceOffset);
            // Whole pixels per cell, the rest being left over: a surface 100 wide with 3 columns
            // gives frames 33 wide and leaves one pixel column unused.
            frames.width = uint16_t(core::ReadU16LE(surface + SurfaceRecordWidth) / image.cols);
            frames.height = uint16_t(core::ReadU16LE(surface + SurfaceRecordHeight) / image.rows);
        }
    }
    // The grid counts even for an image with parts: without cols and rows that multiply to more
    // than 1 it stays still, whatever its type.
    const bool animated = unsigned(image.cols) * image.rows > 1 && image.animType != AnimNone;
    // The result of MakeGrid needs no test, because a false comes with a rejection, which is
    // checked below.
    if (!image.rejected && animated)
        MakeGrid(frames, hasParts);
    else if (!animated)
    {
        // An animation needs a grid of more than one cell and a type: what
        // was given of one is not used (nor told for an image left out).
        const char* why = image.animType == AnimNone ? "is ignored without an anim_type"
                                                     : "is ignored for a grid of one cell";
        for (size_t k = 0; !image.rejected && k < image.animationTexts.size(); ++k)
            m_Place.Report(image.depth, image.animationTexts[k].first, why, image.animationTexts[k].second,
                           "a still image");
        // The single frame covers the whole surface. With parts their rectangles all stay, though
        // the sequence shows just frame 0.
        if (!hasParts)
            frames.rects.push_back({0.0f, 0.0f, 1.0f, 1.0f});
        frames.delays[0] = 0;
        frames.delayCount = 1;
        frames.sequence[0] = 0;
        frames.sequenceLength = 1;
    }
    // Leaving before the map is touched means that an earlier image with the same id survives a
    // rejected later one.
    if (image.rejected)
    {
        m_Place.Report(image.depth, image.rejection.attribute.c_str(), image.rejection.problem.c_str(),
                       image.rejection.found, kNoImage);
        return;
    }

    // Sized for exactly these rectangles, as SetRects does not grow the record.
    std::vector<uint8_t> bytes(ImageHeaderSize + FrameRectSize * frames.rects.size(), 0);
    ImageRecordWriter record(bytes.data());
    const uint16_t idLength = uint16_t(image.id.Length());
    record.SetId(image.id.c_str(), idLength, ComputeStringHash(image.id.c_str(), idLength));
    record.SetAnimType(image.animType);
    record.SetFlags(image.flags | ImageShared);
    record.SetFrameSize(frames.width, frames.height);
    record.SetDelays(frames.delays, frames.delayCount);
    record.SetSequence(frames.sequence, frames.sequenceLength);
    record.SetGroupOffset(image.groupOffset);
    record.SetSurfaceOffset(image.surfaceOffset);
    record.SetGrid(image.cols, image.rows);
    record.SetRects(frames.rects.data(), unsigned(frames.rects.size()));
    // Sum over the stored delays, end marker included, as the record reads.
    const ImageRecord view(bytes.data());
    uint16_t total = 0;
    // Adds up one run of the sequence, so a frame shown twice counts twice: delays 100, 50, 50 in
    // the order 0 1 2 1 give 250.
    if (frames.delayCount && frames.sequenceLength)
        for (unsigned j = 0; j < frames.sequenceLength; ++j)
            total = uint16_t(total + view.Delay(view.SequenceEntry(j)));
    record.SetTotalTime(total);
    // The later declaration of an id wins.
    if (m_Images.count(image.id))
        m_Place.Report(image.depth, "id", diag::DuplicateId, image.id.c_str(), "this image");
    m_Images[image.id] = std::move(bytes);
}

bool CTableBuilder::Finish(std::vector<uint8_t>& table)
{
    // Final now that parsing is over: no surface or group can move the index any more.
    const uint32_t indexStart = GroupEnd();
    const uint64_t imageCount = m_Images.size();
    uint64_t end = uint64_t(indexStart) + IndexSize * imageCount;
    for (const auto& entry : m_Images)
        end += entry.second.size();
    // The whole size is reserved before anything is written, so the buffer does not move during
    // the loop. An earlier overflow also fails here, because records are then missing even if the
    // rest would fit.
    if (m_Overflow || !Fits(end))
        return false;
    uint32_t index = indexStart;
    // Image records follow the last index record. With the index at 392 and two images the first
    // record lies at 392 + 208 = 600; with one rectangle it takes 236 bytes, so the second lies at
    // 836.
    uint32_t place = uint32_t(indexStart + IndexSize * imageCount);
    for (auto& entry : m_Images)
    {
        std::vector<uint8_t>& bytes = entry.second;
        const uint32_t group = core::ReadU32LE(&bytes[ImageGroup]);
        ImageRecordWriter(bytes.data()).SetFlags(group ? core::ReadU32LE(At(group + GroupFlags)) : 0);
        // An image record begins with its id just as an index record does, so the id is copied as
        // bytes, its hash and length included.
        std::memcpy(At(index), bytes.data(), IdImageSize);
        core::WriteU32LE(At(index + IndexImage), place);
        core::WriteU32LE(At(index + IndexGroup), group);
        std::memcpy(At(place), bytes.data(), bytes.size());
        index += uint32_t(IndexSize);
        place += uint32_t(bytes.size());
    }
    // The map's order is the String ordering, so the index is sorted already.
    core::WriteU32LE(At(4), m_SurfaceCount);
    core::WriteU32LE(At(8), m_GroupCount);
    core::WriteU32LE(At(12), uint32_t(imageCount));
    table.assign(m_Buffer.begin(), m_Buffer.begin() + place);
    return true;
}
// ParseXml callbacks.
void OnElementBegin(void* context, core::XmlLevel* levels, int depth)
{
    // context is the builder that BuildTextureTable handed to ParseXml; the callbacks keep no
    // state of their own.
    static_cast<CTableBuilder*>(context)->ElementBegin(levels, depth);
}

void OnAttribute(void* context, core::XmlLevel*, int depth, const core::XmlSpan& name,
                 const core::XmlSpan& value, bool)
{
    static_cast<CTableBuilder*>(context)->Attribute(depth, {name.Ptr, size_t(name.Length)},
                                                    {value.Ptr, size_t(value.Length)});
}

void OnStartTagEnd(void* context, core::XmlLevel*, int depth)
{
    static_cast<CTableBuilder*>(context)->StartTagEnd(depth);
}

void OnElementEnd(void* context, core::XmlLevel* levels, int depth)
{
    static_cast<CTableBuilder*>(context)->ElementEnd({levels[depth].Name, size_t(levels[depth].NameLength)},
                                                     depth);
}
} // namespace

// The builder lives for one call, so a failed parse throws away what it had gathered. table is
// assigned at the very end of Finish and keeps its former contents on failure.
bool BuildTextureTable(const char* xml, size_t size, std::vector<uint8_t>& table)
{
    CTableBuilder builder;
    if (!core::ParseXml(xml, size, &builder, OnElementBegin, OnAttribute, OnStartTagEnd, OnElementEnd,
                        nullptr, kSource))
        return false;
    return builder.Finish(table);
}
} // namespace graphics
} // namespace bw
