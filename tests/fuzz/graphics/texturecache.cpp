// The texture table cache reader over arbitrary bytes: a refused table is
// left alone; an accepted one is walked record by record and every image
// looked up by its id, so that any read outside the bytes shows.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/texture.h"
#include "graphics/texturedecl.h"
#include "tests/fuzz/fuzzsupport.h"

using namespace bw::graphics;

namespace
{
void Walk(const uint8_t* table)
{
    const uint32_t surfaces = bw::core::ReadU32LE(table + 4), groups = bw::core::ReadU32LE(table + 8),
                   images = bw::core::ReadU32LE(table + 12);
    const uint8_t* index =
        table + texlayout::HeaderSize + texlayout::SurfaceSize * surfaces + texlayout::GroupSize * groups;
    unsigned sink = 0;
    for (uint32_t i = 0; i < images; ++i)
    {
        const uint8_t* entry = index + texlayout::IndexSize * i;
        const ImageRecord image(table + bw::core::ReadU32LE(entry + texlayout::IndexImage));
        for (unsigned j = 0; j < image.SequenceLength(); ++j)
            sink += image.Delay(image.SequenceEntry(j));
        for (unsigned j = 0; j < image.DelayCount(); ++j)
            sink += image.Delay(j);
        for (unsigned j = 0; j < image.RectCount(); ++j)
            sink += unsigned(image.Rect(j).u2 > 0);
        if (image.SurfaceOffset())
            sink += bw::core::ReadU16LE(table + image.SurfaceOffset() + texlayout::SurfaceRecordWidth);
        if (image.GroupOffset())
            sink += bw::core::ReadU32LE(table + image.GroupOffset() + texlayout::GroupFlags);
        sink +=
            unsigned(FindStringRecord(index, images, texlayout::IndexSize, ImageId(StringImageChars(entry))));
    }
    volatile unsigned keep = sink;
    (void)keep;
}
} // namespace

BWFUZZ_SCRATCH_FOLDER_WITH_LOG("texturecache")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bwfuzz::InputScope scope;
    // A copy of exactly the input's size, so that reading one byte past it is caught.
    std::vector<uint8_t> table(data, data + size);
    if (CheckTextureTable(table.data(), table.size()) == nullptr)
        Walk(table.data());
    return 0;
}
