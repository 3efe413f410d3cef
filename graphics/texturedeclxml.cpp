#include "graphics/texturedeclxml.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "core/littleendian.h"
#include "core/log.h"
#include "core/xml.h"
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
const size_t kMaxValue = 1024; // attribute values are shorter than this
const size_t kIdRoom = 87;     // characters of a String<char, 88>
const size_t kPathRoom = 119;  // characters of a String<char, 120>

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    diag::CLog::GetInstance()->WriteV(kChannel, diag::LogError, format, args);
    va_end(args);
}

struct Span
{
    const char* text;
    size_t length;

    bool Is(const char* literal) const
    {
        return std::strlen(literal) == length && std::memcmp(text, literal, length) == 0;
    }
};

struct PartRect
{
    int16_t x, y, width, height;
};

// The keyword list of "anim_type"; the position + 1 is the type.
const char* const kAnimTypes[] = {"once", "loop", "pingpong", "backward loop", "backward pingpong"};

float Ratio(float part, float whole)
{
    return whole != 0.0f ? part / whole : 0.0f;
}

// True when the value's characters begin the keyword, letters compared
// without regard to case (so an empty value matches every keyword).
bool IsPrefixNoCase(const char* value, size_t length, const char* keyword)
{
    if (length > std::strlen(keyword))
        return false;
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

// Splits at "," and " " and reads each number with atoi, as the declarations
// are written; false when more than max numbers are given.
template <typename T> bool ReadNumberList(const char* value, T* out, unsigned max, T endMarker)
{
    std::string copy(value);
    unsigned count = 0;
    for (char* token = std::strtok(&copy[0], ", "); token; token = std::strtok(nullptr, ", "))
    {
        if (count == max)
            return false;
        out[count++] = T(std::atoi(token));
    }
    if (count < max)
        out[count] = endMarker;
    return true;
}

// The image being declared, before it becomes a record.
struct StagingImage
{
    ImageId id;
    uint32_t animType;
    uint32_t flags;
    uint32_t groupOffset;
    uint32_t surfaceOffset;
    uint8_t cols, rows;
    uint16_t delays[MaxDelays];
    uint8_t sequence[MaxDelays];
    PartRect parts[MaxParts];
    unsigned partCount;
    const char* rejection; // the first reason to leave the image out

    void Reset(uint32_t group, uint32_t groupFlags)
    {
        id.Clear();
        animType = 0;
        flags = groupFlags;
        groupOffset = group;
        surfaceOffset = 0;
        cols = rows = 0;
        std::fill(delays, delays + MaxDelays, uint16_t(0));
        std::fill(sequence, sequence + MaxDelays, uint8_t(0));
        delays[0] = DelayEnd;
        sequence[0] = SequenceEnd;
        partCount = 0;
        rejection = nullptr;
    }
    void Reject(const char* reason)
    {
        if (!rejection)
            rejection = reason;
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

class CTableBuilder
{
public:
    CTableBuilder() : m_Buffer(HeaderSize, 0) { core::WriteU32LE(&m_Buffer[0], Magic); }

    void ElementBegin(const Span& name, const Span* parent, int depth);
    void Attribute(const Span& name, const Span& value);
    void ElementEnd(const Span& name);
    bool Finish(std::vector<uint8_t>& table);

private:
    uint8_t* At(uint32_t offset) { return &m_Buffer[offset]; }
    uint32_t SurfaceEnd() const { return uint32_t(HeaderSize + SurfaceSize * m_SurfaceCount); }
    uint32_t GroupEnd() const { return SurfaceEnd() + uint32_t(GroupSize * m_GroupCount); }
    bool Fits(uint64_t end);

    void BeginSurface();
    void BeginGroup();
    void BeginImage();
    void BeginPart();
    void SurfaceAttribute(const Span& name, const char* value, size_t length);
    void PartAttribute(const Span& name, const char* value);
    void ImageAttribute(const Span& name, const char* value, size_t length);
    void GroupAttribute(const Span& name, const char* value, size_t length);
    void SortSurfaces();
    void FinishImage();
    void MeasureSurface(uint32_t offset);
    bool MakeGrid(Frames& frames, bool hasParts);
    void LogRejection(const char* reason);

    std::vector<uint8_t> m_Buffer;
    uint32_t m_SurfaceCount = 0;
    uint32_t m_GroupCount = 0;
    uint32_t m_Surface = 0; // current records by offset, 0 = none
    uint32_t m_Group = 0;
    bool m_InImage = false;
    PartRect* m_Part = nullptr;
    bool m_Overflow = false;
    std::vector<uint32_t> m_GroupStack;
    StagingImage m_Image;
    std::map<ImageId, std::vector<uint8_t>, StringLess> m_Images;
};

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

void CTableBuilder::ElementBegin(const Span& name, const Span* parent, int depth)
{
    if (name.Is("surface") && depth == 2 && parent->Is("surfaces"))
        BeginSurface();
    else if (name.Is("group"))
        BeginGroup();
    else if (name.Is("image"))
        BeginImage();
    else if (name.Is("part") && parent && parent->Is("image") && m_InImage)
        BeginPart();
}

void CTableBuilder::BeginSurface()
{
    // Surfaces and groups share the front of the table: a surface behind a
    // group would overwrite it.
    if (m_GroupCount > 0)
    {
        Log("A surface declared after the first group is left out");
        return;
    }
    if (!Fits(uint64_t(SurfaceEnd()) + SurfaceSize))
        return;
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
    core::WriteU32LE(At(m_Group + GroupParent), m_GroupStack.empty() ? 0 : m_GroupStack.back());
    ++m_GroupCount;
    m_GroupStack.push_back(m_Group);
}

void CTableBuilder::BeginImage()
{
    const uint32_t group = m_GroupStack.empty() ? 0 : m_GroupStack.back();
    m_Image.Reset(group, group ? core::ReadU32LE(At(group + GroupFlags)) : 0);
    m_InImage = true;
}

void CTableBuilder::BeginPart()
{
    if (m_Image.partCount == MaxParts)
    {
        m_Image.Reject("more than 512 parts");
        return;
    }
    m_Part = &m_Image.parts[m_Image.partCount++];
    *m_Part = PartRect{0, 0, 0, 0};
}

void CTableBuilder::Attribute(const Span& name, const Span& value)
{
    if (value.length >= kMaxValue)
    {
        if (m_InImage)
            m_Image.Reject("an attribute value of 1024 characters or more");
        else
            Log("Attribute \"%.*s\" of 1024 characters or more is ignored",
                int(std::min<size_t>(name.length, 64)), name.text);
        return;
    }
    // Values are zero-terminated texts: a zero byte inside one ends it.
    char text[kMaxValue];
    std::memcpy(text, value.text, value.length);
    text[value.length] = 0;
    const size_t length = std::strlen(text);
    if (m_Surface)
        SurfaceAttribute(name, text, length);
    else if (m_Part)
        PartAttribute(name, text);
    else if (m_InImage)
        ImageAttribute(name, text, length);
    else if (m_Group)
        GroupAttribute(name, text, length);
}

void CTableBuilder::SurfaceAttribute(const Span& name, const char* value, size_t length)
{
    uint8_t* record = At(m_Surface);
    if (name.Is("path"))
    {
        if (length > kPathRoom)
        {
            Log("Surface path longer than %u characters is ignored: \"%s\"", unsigned(kPathRoom), value);
            return;
        }
        WriteStringImage(record, 120, value, uint16_t(length), ComputeStringHash(value, length));
        uint8_t format = FormatARGB8888;
        if (Contains(value, ".pvr") && !GetPvrInfo(value, nullptr, nullptr, &format))
            format = FormatARGB8888;
        core::WriteU16LE(record + SurfaceRecordFormat, format);
    }
    else if (name.Is("width"))
        core::WriteU16LE(record + SurfaceRecordWidth, uint16_t(std::atoi(value)));
    else if (name.Is("height"))
        core::WriteU16LE(record + SurfaceRecordHeight, uint16_t(std::atoi(value)));
}

void CTableBuilder::PartAttribute(const Span& name, const char* value)
{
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
            m_Part->*f.field = int16_t(std::atoi(value));
}

// A byte-wide attribute; values outside 0..255 do not fit the record.
bool ReadByte(const char* value, uint8_t& out)
{
    const int number = std::atoi(value);
    if (number < 0 || number > 255)
        return false;
    out = uint8_t(number);
    return true;
}

void CTableBuilder::ImageAttribute(const Span& name, const char* value, size_t length)
{
    StagingImage& image = m_Image;
    if (name.Is("id"))
    {
        if (length > kIdRoom)
            image.Reject("an id longer than 87 characters");
        else
            image.id.AssignRange(value, length);
    }
    else if (name.Is("anim_type"))
    {
        for (size_t i = 0; i < sizeof kAnimTypes / sizeof kAnimTypes[0]; ++i)
            if (IsPrefixNoCase(value, length, kAnimTypes[i]))
            {
                image.animType = uint32_t(i + 1);
                break;
            }
    }
    else if (name.Is("cols") || name.Is("rows"))
    {
        if (!ReadByte(value, name.Is("cols") ? image.cols : image.rows))
            image.Reject("cols or rows outside 0..255");
    }
    else if (name.Is("frame_map"))
    {
        if (!ReadNumberList<uint8_t>(value, image.sequence, MaxDelays, SequenceEnd))
            image.Reject("more than 32 frame_map entries");
    }
    else if (name.Is("frame_delay"))
    {
        if (!ReadNumberList<uint16_t>(value, image.delays, MaxDelays, DelayEnd))
            image.Reject("more than 32 frame_delay entries");
    }
    else if (name.Is("path"))
    {
        for (uint32_t i = 0; i < m_SurfaceCount; ++i)
        {
            const uint32_t offset = uint32_t(HeaderSize + SurfaceSize * i);
            if (CompareStringImage(At(offset), value) == 0)
            {
                image.surfaceOffset = offset;
                break;
            }
        }
    }
}

void CTableBuilder::GroupAttribute(const Span& name, const char* value, size_t length)
{
    uint8_t* record = At(m_Group);
    if (name.Is("id"))
    {
        if (length > kIdRoom)
            Log("Group id longer than 87 characters is ignored: \"%s\"", value);
        else
            WriteStringImage(record, 88, value, uint16_t(length), ComputeStringHash(value, length));
    }
    else if (name.Is("flags"))
        core::WriteU32LE(record + GroupFlags, Contains(value, "load_on_demand") ? GroupLoadOnDemand : 0);
}

void CTableBuilder::ElementEnd(const Span& name)
{
    if (name.Is("group"))
    {
        m_Group = 0;
        if (!m_GroupStack.empty())
            m_GroupStack.pop_back();
    }
    else if (name.Is("surface"))
        m_Surface = 0;
    else if (name.Is("surfaces"))
        SortSurfaces();
    else if (name.Is("part"))
        m_Part = nullptr;
    else if (name.Is("image") && m_InImage)
    {
        FinishImage();
        m_InImage = false;
        m_Part = nullptr;
    }
}

void CTableBuilder::SortSurfaces()
{
    std::vector<std::vector<uint8_t>> records(m_SurfaceCount);
    for (uint32_t i = 0; i < m_SurfaceCount; ++i)
    {
        const uint8_t* at = At(uint32_t(HeaderSize + SurfaceSize * i));
        records[i].assign(at, at + SurfaceSize);
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
                     { return CompareStringImage(a.data(), StringImageChars(b.data())) < 0; });
    for (uint32_t i = 0; i < m_SurfaceCount; ++i)
        std::memcpy(At(uint32_t(HeaderSize + SurfaceSize * i)), records[i].data(), SurfaceSize);
}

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

bool CTableBuilder::MakeGrid(Frames& frames, bool hasParts)
{
    StagingImage& image = m_Image;
    const unsigned cells = unsigned(image.cols) * image.rows;
    const bool pingPong = image.animType == AnimPingPong || image.animType == AnimBackwardPingPong;
    if (cells > MaxDelays || (pingPong && cells > 2 && 2 * cells - 2 > MaxDelays))
    {
        image.Reject("more than 32 frames in its animation");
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
            if (!hasParts)
                frames.rects.push_back(
                    {Ratio(k * fw, w), Ratio(i * fh, h), Ratio(k * fw + fw, w), Ratio((i + 1) * fh, h)});
            if (!ended && c < MaxDelays && image.delays[c] != DelayEnd)
                last = image.delays[c];
            else
                ended = true;
            frames.delays[frames.delayCount++] = last;
        }
    if (image.sequence[0] != SequenceEnd)
    {
        while (frames.sequenceLength < MaxDelays && image.sequence[frames.sequenceLength] != SequenceEnd)
        {
            // A frame number indexes the 32 delays of the record.
            if (image.sequence[frames.sequenceLength] >= MaxDelays)
            {
                image.Reject("a frame_map entry above 31");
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

void CTableBuilder::LogRejection(const char* reason)
{
    Log("Image \"%s\" is left out of the table: %s", m_Image.id.c_str(), reason);
}

void CTableBuilder::FinishImage()
{
    StagingImage& image = m_Image;
    Frames frames;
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
        if (image.cols == 0 || image.rows == 0)
            image.Reject("cols and rows must be at least 1 for an image without parts");
        else if (surface)
        {
            MeasureSurface(image.surfaceOffset);
            frames.width = uint16_t(core::ReadU16LE(surface + SurfaceRecordWidth) / image.cols);
            frames.height = uint16_t(core::ReadU16LE(surface + SurfaceRecordHeight) / image.rows);
        }
    }
    const bool animated = unsigned(image.cols) * image.rows > 1 && image.animType != AnimNone;
    if (!image.rejection && animated)
        MakeGrid(frames, hasParts);
    else if (!animated)
    {
        if (!hasParts)
            frames.rects.push_back({0.0f, 0.0f, 1.0f, 1.0f});
        frames.delays[0] = 0;
        frames.delayCount = 1;
        frames.sequence[0] = 0;
        frames.sequenceLength = 1;
    }
    if (image.rejection)
    {
        LogRejection(image.rejection);
        return;
    }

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
    if (frames.delayCount && frames.sequenceLength)
        for (unsigned j = 0; j < frames.sequenceLength; ++j)
            total = uint16_t(total + view.Delay(view.SequenceEntry(j)));
    record.SetTotalTime(total);
    m_Images[image.id] = std::move(bytes);
}

bool CTableBuilder::Finish(std::vector<uint8_t>& table)
{
    const uint32_t indexStart = GroupEnd();
    const uint64_t imageCount = m_Images.size();
    uint64_t end = uint64_t(indexStart) + IndexSize * imageCount;
    for (const auto& entry : m_Images)
        end += entry.second.size();
    if (m_Overflow || !Fits(end))
        return false;
    uint32_t index = indexStart;
    uint32_t place = uint32_t(indexStart + IndexSize * imageCount);
    for (auto& entry : m_Images)
    {
        std::vector<uint8_t>& bytes = entry.second;
        const uint32_t group = core::ReadU32LE(&bytes[ImageGroup]);
        ImageRecordWriter(bytes.data()).SetFlags(group ? core::ReadU32LE(At(group + GroupFlags)) : 0);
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
// ParseXml callbacks: the element names of the open levels are in the level array.
using core::XmlLevel;
using core::XmlSpan;

Span NameOf(const XmlLevel& level)
{
    return {level.Name, size_t(level.NameLength)};
}

void OnElementBegin(void* context, XmlLevel* levels, int depth)
{
    const Span parent = depth > 0 ? NameOf(levels[depth - 1]) : Span{"", 0};
    static_cast<CTableBuilder*>(context)->ElementBegin(NameOf(levels[depth]), depth > 0 ? &parent : nullptr,
                                                       depth);
}

void OnAttribute(void* context, XmlLevel*, int, const XmlSpan& name, const XmlSpan& value, bool)
{
    static_cast<CTableBuilder*>(context)->Attribute({name.Ptr, size_t(name.Length)},
                                                    {value.Ptr, size_t(value.Length)});
}

void OnElementEnd(void* context, XmlLevel* levels, int depth)
{
    static_cast<CTableBuilder*>(context)->ElementEnd(NameOf(levels[depth]));
}
} // namespace

bool BuildTextureTable(const char* xml, size_t size, std::vector<uint8_t>& table)
{
    CTableBuilder builder;
    if (!core::ParseXml(xml, size, &builder, OnElementBegin, OnAttribute, nullptr, OnElementEnd, nullptr,
                        "properties/resources.xml"))
        return false;
    return builder.Finish(table);
}
} // namespace graphics
} // namespace bw
