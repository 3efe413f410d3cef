/*
 * Turns picture files or bytes into pixel buffers or sizes, and reports pictures that fail. The
 * path functions choose a decoder by extension, and WithFile loads the bytes, runs the decoder on
 * them, hands them back and reports its failure or damage text. Both the size and the pixel
 * requests go through the virtual Read, which each format implements and which starts with Begin
 * to reset the read position and the texts.
 */
#include "graphics/imagedecoder.h"

#include "core/datareport.h"
#include "core/gamepack.h"
#include "core/textutils.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace bw
{
namespace misc
{
namespace imagelib
{
CImageBuffer::CImageBuffer() : m_Width(0), m_Height(0), m_Pixels(nullptr), m_Components(3) {}

CImageBuffer::~CImageBuffer()
{
    std::free(m_Pixels);
}

// Null data counts as empty whatever size says, so ReadBytes never copies from a null pointer.
void CImageDecoder::Begin(const void* data, size_t size)
{
    m_Data = static_cast<const unsigned char*>(data);
    m_Size = data ? size : 0;
    m_Position = 0;
    m_Failure.clear();
    m_Damage.clear();
}

// The image takes over the block and its destructor frees it with free, so pixels must come from
// malloc.
void CImageDecoder::Store(CImageBuffer* image, int width, int height, uint32_t* pixels)
{
    std::free(image->m_Pixels);
    image->m_Width = width;
    image->m_Height = height;
    image->m_Pixels = pixels;
}

bool CImageDecoder::GetImageSize(const void* data, size_t size, int* width, int* height)
{
    return Read(data, size, true, width, height, nullptr);
}

bool CImageDecoder::Decode(const void* data, size_t size, CImageBuffer* image)
{
    // Read fills locals first, so a refused picture leaves the image untouched.
    int width = 0, height = 0;
    uint32_t* pixels = nullptr;
    if (!Read(data, size, false, &width, &height, &pixels))
        return false;
    Store(image, width, height, pixels);
    return true;
}

size_t CImageDecoder::ReadBytes(void* out, size_t count)
{
    // Position never passes size, so the subtraction cannot wrap. With 5000 bytes and requests of
    // 4096, the calls return 4096, 904 and then 0, which marks the end.
    size_t n = count < m_Size - m_Position ? count : m_Size - m_Position;
    if (n)
        std::memcpy(out, m_Data + m_Position, n);
    m_Position += n;
    return n;
}

// These constants have external linkage only because the header declares them extern; a const
// pointer at namespace scope is otherwise local to its file.
const char* const PictureUnreadable = "cannot be read";
const char* const PictureUndecodable = "cannot be decoded";
const char* const PictureDamaged = "is damaged";
const char* const PictureMissingWhy = "there is no such file";

void ReportPicture(const char* path, const char* problem, const std::string& why, const std::string& used)
{
    diag::ReportData("graphics", path, "", problem, why, used);
}

// Asks only whether the file exists; one that is there but unreadable gives false here and is
// reported by LoadPictureFile.
bool ReportIfMissing(const char* path)
{
    if (core::CGamePack::GetInstance()->IsFileExist(path))
        return false;
    ReportPicture(path, PictureUnreadable, PictureMissingWhy);
    return true;
}

const void* LoadPictureFile(const char* path, uint32_t* size)
{
    core::CGamePack* pack = core::CGamePack::GetInstance();
    const void* data = pack->LoadFile(path, size);
    // A missing picture is the caller's to report (it may be asking whether
    // there is one); one that is there but gives no bytes is damaged like any
    // other.
    if (!data && pack->IsFileExist(path))
        ReportPicture(path, PictureUnreadable, "the file is empty or unreadable");
    return data;
}

namespace
{
// Runs action on the bytes of a pack file, which is handed back afterwards,
// and reports what the decoder found wrong with them.
template <typename Action> bool WithFile(CImageDecoder& decoder, const char* path, Action action)
{
    uint32_t size = 0;
    const void* data = LoadPictureFile(path, &size);
    if (!data)
        return false;
    bool result = action(data, size);
    // The bytes can go back before reporting because the decoder keeps its failure and damage
    // texts in strings of its own.
    core::CGamePack::GetInstance()->FreeFile(data);
    if (!result)
        ReportPicture(path, PictureUndecodable, decoder.GetFailure());
    else if (!decoder.GetDamage().empty())
        ReportPicture(path, PictureDamaged, decoder.GetDamage(), "what could be decoded");
    return result;
}
} // namespace

bool CImageDecoder::GetImageSizeFromFile(const char* path, int* width, int* height)
{
    return WithFile(*this, path,
                    [&](const void* data, size_t size) { return GetImageSize(data, size, width, height); });
}

bool CImageDecoder::DecodeFile(const char* path, CImageBuffer* image)
{
    return WithFile(*this, path, [&](const void* data, size_t size) { return Decode(data, size, image); });
}

namespace
{
struct DecoderByExtension
{
    const char* extension; // lower case
    std::unique_ptr<CImageDecoder> (*create)();
};

// Gives each decoder a plain function with the same signature, so that the table can hold it as a
// pointer.
template <typename Decoder> std::unique_ptr<CImageDecoder> New()
{
    return std::make_unique<Decoder>();
}

// Extensions must be lower case and include the dot. A new format also needs its name in the
// message in DecoderFor.
const DecoderByExtension kDecoders[] = {{".png", New<CPNGDecoder>}, {".jpg", New<CJPEGDecoder>}};

// None for a path of another extension, which is reported when there is
// such a file.
std::unique_ptr<CImageDecoder> DecoderFor(const char* path)
{
    if (!path)
        return nullptr;
    // Only the last dot counts, so "a.b.PNG" is matched as ".PNG". A path without a dot falls
    // through to the report.
    const char* dot = std::strrchr(path, '.');
    if (dot)
        for (const DecoderByExtension& entry : kDecoders)
            if (EqualsIgnoringCase(dot, std::strlen(dot), entry.extension))
                return entry.create();
    if (core::CGamePack::GetInstance()->IsFileExist(path))
        ReportPicture(path, PictureUndecodable, "only .png and .jpg pictures are decoded");
    return nullptr;
}
} // namespace

// The decoder lives only for this call, and its failure text with it; callers get the bool, and
// the reason goes into the report.
bool LoadImage(const char* path, CImageBuffer* image)
{
    std::unique_ptr<CImageDecoder> decoder = DecoderFor(path);
    return decoder && decoder->DecodeFile(path, image);
}

bool GetImageSize(const char* path, int* width, int* height)
{
    std::unique_ptr<CImageDecoder> decoder = DecoderFor(path);
    return decoder && decoder->GetImageSizeFromFile(path, width, height);
}
} // namespace imagelib
} // namespace misc
} // namespace bw
