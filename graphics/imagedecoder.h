// PNG and JPEG pictures as 32-bit pixels for surfaces, decoded from memory
// through libpng and libjpeg, and their size without decoding. Files come
// through the pack file system. Every input (palette, grey, grey+alpha, 16
// bits per channel, interlaced PNG; grey, colour, CMYK JPEG) ends as 8-bit
// B, G, R, A bytes, so that the result always holds width * height pixels.
#pragma once

#include <cstddef>
#include <cstdint>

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
    // false when the file is missing.
    virtual bool GetImageSizeFromFile(const char* path, int* width, int* height);
    // false, with a log line, for data the library rejects; the image is then
    // left as it was.
    virtual bool Decode(const void* data, size_t size, CImageBuffer* image);
    virtual bool DecodeFile(const char* path, CImageBuffer* image);

    // Copies up to count bytes from the current position onward and advances;
    // returns how many were copied.
    size_t ReadBytes(void* out, size_t count);
    bool AtStart() const { return m_Position == 0; }

protected:
    // The size, and unless sizeOnly the pixels (malloc'ed), of the picture in
    // the bytes; false, with a log line, when the library rejects them.
    virtual bool Read(const void* data, size_t size, bool sizeOnly, int* width, int* height,
                      uint32_t** pixels) = 0;
    void Begin(const void* data, size_t size);
    // Replaces the image's pixels by a decoded block (malloc'ed).
    static void Store(CImageBuffer* image, int width, int height, uint32_t* pixels);

    const unsigned char* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Position = 0;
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
// any case); other paths give false without opening anything.
bool LoadImage(const char* path, CImageBuffer* image);
bool GetImageSize(const char* path, int* width, int* height);
} // namespace imagelib
} // namespace misc
} // namespace bw
