// PNG and JPEG pictures as 32-bit pixels for surfaces, decoded from memory
// through libpng and libjpeg, and their size without decoding. Files come
// through the pack file system. Every input (palette, grey, grey+alpha, 16
// bits per channel, interlaced PNG; grey, colour, CMYK JPEG) ends as 8-bit
// B, G, R, A bytes, so that the result always holds width * height pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bw
{
namespace misc
{
namespace imagelib
{
// Larger pictures are refused before anything is allocated.
const int kMaxImageSide = 16384;
const size_t kMaxImagePixels = size_t(1) << 26;

// A decoded picture: rows from the top, each pixel the value
// A * 2^24 + R * 2^16 + G * 2^8 + B (bytes B, G, R, A in memory), allocated
// with malloc.
class CImageBuffer
{
public:
    CImageBuffer();
    ~CImageBuffer();
    CImageBuffer(const CImageBuffer&) = delete;
    CImageBuffer& operator=(const CImageBuffer&) = delete;

    int m_Width;
    int m_Height;
    uint32_t* m_Pixels;
    int m_Components; // 3; the decoders leave it alone
};

class CImageDecoder
{
public:
    virtual ~CImageDecoder() = default;

    virtual bool GetImageSize(const void* data, size_t size, int* width, int* height);
    // false when the file is missing. A file that is there but cannot be
    // read, or is refused or damaged, is reported (ReportPicture).
    virtual bool GetImageSizeFromFile(const char* path, int* width, int* height);
    // false for data the library rejects (GetFailure says why); the image is
    // then left as it was. Bytes are not reported: the file forms do that.
    virtual bool Decode(const void* data, size_t size, CImageBuffer* image);
    virtual bool DecodeFile(const char* path, CImageBuffer* image);

    // Why the last call refused its data, as "PNG: ..." or "JPEG: ...";
    // empty when it read them.
    const std::string& GetFailure() const { return m_Failure; }
    // What was wrong with data the last call still read (a JPEG cut short
    // decodes, the missing rows grey); empty when nothing was.
    const std::string& GetDamage() const { return m_Damage; }

    // Copies up to count bytes from the current position onward and advances;
    // returns how many were copied.
    size_t ReadBytes(void* out, size_t count);
    bool AtStart() const { return m_Position == 0; }

protected:
    // The size, and unless sizeOnly the pixels (malloc'ed), of the picture in
    // the bytes; false, with m_Failure set, when the library rejects them.
    virtual bool Read(const void* data, size_t size, bool sizeOnly, int* width, int* height,
                      uint32_t** pixels) = 0;
    // Also forgets the last call's failure and damage.
    void Begin(const void* data, size_t size);
    // Replaces the image's pixels by a decoded block (malloc'ed).
    static void Store(CImageBuffer* image, int width, int height, uint32_t* pixels);

    const unsigned char* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Position = 0;
    std::string m_Failure;
    std::string m_Damage;
};

class CPNGDecoder : public CImageDecoder
{
protected:
    bool Read(const void* data, size_t size, bool sizeOnly, int* width, int* height,
              uint32_t** pixels) override;
};

class CJPEGDecoder : public CImageDecoder
{
protected:
    bool Read(const void* data, size_t size, bool sizeOnly, int* width, int* height,
              uint32_t** pixels) override;
};

// Picks the decoder by the text from the path's last "." (".png", ".jpg",
// any case); other paths give false without decoding anything (reported when
// the file is there).
bool LoadImage(const char* path, CImageBuffer* image);
bool GetImageSize(const char* path, int* width, int* height);

// A picture that cannot be drawn as it is, told once for the life of the
// process whichever road reads it (a surface of the texture table, a font
// page, a cursor, a logo, a picture loaded at run time), however often it is
// read again: one warning on "graphics",
//   <path>: <problem>: "<why>"[, <used> is used]
// The decoders tell what they find in a file; the callers what only they
// know: that it is missing, or not the size its surface was declared with.
void ReportPicture(const char* path, const char* problem, const std::string& why,
                   const std::string& used = std::string());
extern const char* const PictureUnreadable;  // "cannot be read"
extern const char* const PictureUndecodable; // "cannot be decoded"
extern const char* const PictureDamaged;     // "is damaged"
extern const char* const PictureMissingWhy;  // "there is no such file"
// Reports the picture as missing when the pack has no such file; true then.
bool ReportIfMissing(const char* path);
// The bytes of a picture file through the pack (to be handed back with
// FreeFile), null when there are none; a file that is there but gives no
// bytes is reported.
const void* LoadPictureFile(const char* path, uint32_t* size);
} // namespace imagelib
} // namespace misc
} // namespace bw
