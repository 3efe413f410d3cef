/*
 * A texture couples a counted use of a surface, which holds the pixels, with an image record that
 * gives frame size, frame rectangles and timing. The record is either borrowed or owned, and
 * m_OwnsRecord decides whether ReleaseRecord deletes it. Queries read through GetInfo, which puts
 * an empty record in place of a missing one. For pixel work CreateBuffer comes first, then
 * LoadBuffer fills the buffer from the Direct3D texture, GetPixelAddress leads into it and
 * CommitBits uploads it. That buffer belongs to the surface, so textures on the same surface share
 * it.
 */
#include "graphics/texture.h"

#include <cmath>
#include <cstring>

#include "core/littleendian.h"
#include "core/log.h"
#include "graphics/surface.h"
#include "platform/win32/wintypes.h"

namespace bw
{
namespace graphics
{
using namespace texlayout;

namespace
{
// The record of a texture without one: all zero, an empty id of capacity 88.
const uint8_t* EmptyRecord()
{
    static uint8_t record[ImageHeaderSize] = {0, 0, 88};
    return record;
}

// 16-bit surface formats read back as 32-bit ARGB: the bit field of each
// channel.
struct PixelLayout
{
    int format;
    int bytes;
    uint8_t alphaBits, alphaShift, redBits, redShift, greenBits, greenShift, blueBits, blueShift;
};

const PixelLayout kReadableFormats[] = {
    {1, 4, 8, 24, 8, 16, 8, 8, 8, 0},
    {3, 2, 4, 12, 4, 8, 4, 4, 4, 0},
    {5, 2, 0, 0, 5, 11, 6, 5, 5, 0},
    {6, 2, 1, 15, 5, 10, 5, 5, 5, 0},
};

const PixelLayout* FindLayout(int format)
{
    for (const PixelLayout& layout : kReadableFormats)
        if (layout.format == format)
            return &layout;
    return nullptr;
}

uint32_t Channel(uint32_t value, uint8_t bits, uint8_t shift, uint32_t absent)
{
    if (bits == 0)
        return absent;
    // Scales the field to 0..255: 5 bits holding 16 give 16 * 255 / 31 = 131, and a full field
    // gives 255.
    const uint32_t max = (1u << bits) - 1;
    return ((value >> shift) & max) * 255 / max;
}

uint32_t ToArgb(const uint8_t* at, const PixelLayout& l)
{
    const uint32_t v = l.bytes == 4 ? core::ReadU32LE(at) : core::ReadU16LE(at);
    if (l.bytes == 4)
        return v;
    // A layout without alpha bits reads as opaque: 0xF800 in the 5-6-5 layout becomes 0xFFFF0000.
    return Channel(v, l.alphaBits, l.alphaShift, 255) << 24 | Channel(v, l.redBits, l.redShift, 0) << 16 |
           Channel(v, l.greenBits, l.greenShift, 0) << 8 | Channel(v, l.blueBits, l.blueShift, 0);
}
} // namespace

// The caller owns the returned array, which has to be released with delete[]. With a delay count
// of 1, GetFrameByTime answers 0 before it looks at the sequence.
uint8_t* NewStillRecord(const UVRect* frames, unsigned count, uint16_t width, uint16_t height)
{
    uint8_t* record = new uint8_t[ImageHeaderSize + FrameRectSize * count]();
    ImageRecordWriter writer(record);
    writer.SetId("", 0, 0);
    writer.SetRects(frames, count);
    const uint16_t zero = 0;
    writer.SetDelays(&zero, 1);
    writer.SetSequence(nullptr, 0);
    writer.SetFrameSize(width, height);
    return record;
}

CTexture::CTexture() : m_Surface(nullptr), m_Record(nullptr), m_OwnsRecord(false) {}

CTexture::CTexture(CSurface* surface, int width, int height)
    : CTexture(surface, width, height, std::vector<UVRect>{UVRect{0, 0, 1, 1}})
{
}

CTexture::CTexture(CSurface* surface, int width, int height, const std::vector<UVRect>& frames)
    : m_Surface(nullptr), m_Record(nullptr), m_OwnsRecord(false)
{
    // Both setters release what the members held before, so the members have to be null by now. A
    // width or height of 0 or less takes the surface's, or 0 without a surface.
    SetSurface(surface);
    SetPrivateRecord(NewStillRecord(frames.data(), unsigned(frames.size()),
                                    uint16_t(width > 0 ? unsigned(width)
                                             : surface ? surface->GetWidth()
                                                       : 0),
                                    uint16_t(height > 0 ? unsigned(height)
                                             : surface  ? surface->GetHeight()
                                                        : 0)));
}

CTexture::CTexture(const CTexture& other)
    : CLiveObject(other), m_Surface(nullptr), m_Record(nullptr), m_OwnsRecord(false)
{
    *this = other;
}

CTexture& CTexture::operator=(const CTexture& other)
{
    // Without this, ReleaseRecord could delete the very record that CopyRecord then reads.
    if (this == &other)
        return *this;
    SetSurface(other.m_Surface);
    ReleaseRecord();
    CopyRecord(other);
    return *this;
}

CTexture::~CTexture()
{
    SetSurface(nullptr);
    ReleaseRecord();
}

void CTexture::SetSurface(CSurface* surface)
{
    // The new use is taken before the old one is dropped, so setting the same surface again never
    // leaves it without this texture's use in between.
    if (surface)
        surface->AddUse();
    if (m_Surface)
        m_Surface->DropUse();
    m_Surface = surface;
}

void CTexture::ReleaseRecord()
{
    if (m_OwnsRecord)
        delete[] m_Record;
    m_Record = nullptr;
    m_OwnsRecord = false;
}

// A null record or one flagged shared is shared; any other is copied.
void CTexture::CopyRecord(const CTexture& other)
{
    // Expects ReleaseRecord to have run: sharing leaves m_OwnsRecord false, so the borrowed record
    // must outlive this texture.
    if (!other.m_Record || (ImageRecord(other.m_Record).Flags() & ImageShared))
    {
        m_Record = other.m_Record;
        return;
    }
    const ImageRecord source(other.m_Record);
    uint8_t* copy = new uint8_t[source.Size()];
    std::memcpy(copy, other.m_Record, source.Size());
    m_Record = copy;
    m_OwnsRecord = true;
}

void CTexture::SetTableRecord(const uint8_t* record)
{
    ReleaseRecord();
    m_Record = record;
}

// Takes over an array made with new uint8_t[], which ReleaseRecord later deletes.
void CTexture::SetPrivateRecord(uint8_t* record)
{
    ReleaseRecord();
    m_Record = record;
    m_OwnsRecord = true;
}

ImageRecord CTexture::GetInfo() const
{
    return ImageRecord(m_Record ? m_Record : EmptyRecord());
}

int CTexture::GetWidth() const
{
    return GetInfo().FrameWidth();
}

int CTexture::GetHeight() const
{
    return GetInfo().FrameHeight();
}

unsigned CTexture::GetFrameCount() const
{
    return GetInfo().RectCount();
}

UVRect CTexture::GetSurfaceRect() const
{
    const ImageRecord info = GetInfo();
    return info.RectCount() ? info.Rect(0) : UVRect{0, 0, 0, 0};
}

UVRect CTexture::GetFrameSurfaceRect(unsigned frame) const
{
    const ImageRecord info = GetInfo();
    return frame < info.RectCount() ? info.Rect(frame) : GetSurfaceRect();
}

bool CTexture::IsAnimated() const
{
    return GetInfo().DelayCount() > 1;
}

unsigned CTexture::EnumFrames() const
{
    // Counts delays, where GetFrameCount counts rectangles.
    return GetInfo().DelayCount();
}

short CTexture::GetAnimTime() const
{
    return short(GetInfo().TotalTime());
}

// step is a position in the sequence, not a frame: with the sequence 0, 1, 0 and delays of 100 and
// 50, step 2 gives 100 + 50 = 150.
short CTexture::GetTimeByFrame(unsigned step) const
{
    const ImageRecord info = GetInfo();
    if (step >= info.SequenceLength())
        return 0;
    uint16_t time = 0;
    for (unsigned i = 0; i < step; ++i)
        time = uint16_t(time + info.Delay(info.SequenceEntry(i)));
    return short(time);
}

unsigned CTexture::GetFrameByTime(int ms) const
{
    const ImageRecord info = GetInfo();
    const unsigned length = info.SequenceLength();
    // The value -1 tells that no frame can be chosen, as here without delays or below with several
    // delays but no sequence.
    if (info.DelayCount() == 0)
        return unsigned(-1);
    if (info.DelayCount() == 1)
        return 0;
    if (length == 0)
        return unsigned(-1);
    if (length == 1)
        return info.SequenceEntry(0);
    const int total = info.TotalTime();
    if (ms >= total)
    {
        if (info.AnimType() == AnimOnce)
            return info.SequenceEntry(length - 1);
        // All delays 0: nothing to wrap by, the animation rests on its first frame.
        if (total == 0)
            return info.SequenceEntry(0);
        ms %= total;
    }
    // Takes off each step's delay until the time runs out: with the sequence 0, 1, 0 and delays of
    // 100 and 50, a time of 120 leaves 20 after the first step and -30 after the second, so frame
    // 1 is returned.
    for (unsigned i = 0; i < length; ++i)
    {
        ms -= info.Delay(info.SequenceEntry(i));
        if (ms < 0)
            return info.SequenceEntry(i);
    }
    return unsigned(-1);
}

void CTexture::CreateBuffer() const
{
    if (m_Surface && !m_Surface->GetBuffer())
        m_Surface->CreateBuffer();
}

bool CTexture::LoadBuffer() const
{
    if (!m_Surface)
        return false;
    IDirect3DTexture9* texture = m_Surface->GetD3DTexture();
    uint32_t* pixels = m_Surface->GetBuffer();
    // The buffer must already exist: it is filled here but not created.
    if (!texture || !pixels)
        return false;
    const PixelLayout* layout = FindLayout(m_Surface->GetFormat());
    if (!layout)
    {
        diag::CLog::GetInstance()->Write("texman", diag::LogError,
                                         "Pixels of surface format %d cannot be read back",
                                         m_Surface->GetFormat());
        return false;
    }
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
        return false;
    const unsigned width = m_Surface->GetWidth(), height = m_Surface->GetHeight();
    // Rows of the locked texture lie Pitch bytes apart, which can be more than the width times the
    // pixel size, while the buffer is packed by width.
    const uint8_t* row = static_cast<const uint8_t*>(locked.pBits);
    for (unsigned y = 0; y < height; ++y, row += locked.Pitch)
        for (unsigned x = 0; x < width; ++x)
            pixels[size_t(y) * width + x] = ToArgb(row + size_t(x) * layout->bytes, *layout);
    texture->UnlockRect(0);
    return true;
}

bool CTexture::CommitBits()
{
    return m_Surface && m_Surface->UploadBuffer();
}

void CTexture::DropBuffer() const
{
    if (m_Surface)
        m_Surface->FreeBuffer();
}

bool CTexture::SurfaceIsBuffer() const
{
    return m_Surface && m_Surface->GetBuffer();
}

// x and y count from the frame's corner. On a surface of 256 by 128 with u1 0.25 and v1 0.5 that
// corner is (64, 64), so x 10 and y 2 address element 74 + 256 * 66 = 16970.
uint32_t* CTexture::GetPixelAddress(unsigned x, unsigned y, unsigned frame) const
{
    if (!m_Surface || !m_Surface->GetBuffer())
        return nullptr;
    const ImageRecord info = GetInfo();
    if (x >= info.FrameWidth() || y >= info.FrameHeight())
        return nullptr;
    const UVRect rect = GetFrameSurfaceRect(frame);
    const double w = m_Surface->GetWidth(), h = m_Surface->GetHeight();
    // The range check that follows is a negated condition, so a rectangle holding NaN fails it too
    // and is never converted to an index.
    const double left = std::trunc(w * rect.u1), top = std::trunc(h * rect.v1);
    // A frame reaching outside its surface addresses nothing there.
    if (!(left >= 0 && top >= 0 && x + left < w && y + top < h))
        return nullptr;
    return m_Surface->GetBuffer() + size_t(x + left) + size_t(w) * size_t(y + top);
}
} // namespace graphics
} // namespace bw
