// Fuzzes both picture decoders on the same bytes: sizes and decodes must fail
// cleanly or yield exactly width * height pixels.
#include "graphics/imagedecoder.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
void Check(bw::misc::imagelib::CImageDecoder& decoder, const uint8_t* data, size_t size)
{
    int width = 0, height = 0;
    bool sized = decoder.GetImageSize(data, size, &width, &height);
    bw::misc::imagelib::CImageBuffer image;
    if (!decoder.Decode(data, size, &image))
        return;
    if (!sized || image.m_Width != width || image.m_Height != height || !image.m_Pixels)
        std::abort();
    // Touch every pixel, so that a short buffer shows under ASan.
    volatile uint32_t sum = 0;
    for (size_t i = 0; i < size_t(image.m_Width) * size_t(image.m_Height); ++i)
        sum = sum + image.m_Pixels[i];
}
} // namespace

BWFUZZ_SCRATCH_FOLDER_WITH_LOG("imagedecoder")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bwfuzz::InputScope scope;
    bw::misc::imagelib::CPNGDecoder png;
    bw::misc::imagelib::CJPEGDecoder jpeg;
    Check(png, data, size);
    Check(jpeg, data, size);
    return 0;
}
