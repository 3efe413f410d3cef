/*
 * Turns a list of opacity pictures into the bytes of one mask file: a header, a table of
 * fixed-size entries sorted by id, then the run data. Pictures that do not fit are dropped first,
 * the rest sorted and freed of repeated ids, since the table is sized from their final number.
 * Each entry then gets the offset at which its runs are appended.
 */
#include "tools/alphamask/maskwriter.h"

#include <algorithm>

#include "core/littleendian.h"
#include "graphics/alphamask.h"
#include "graphics/stringimage.h"

namespace bw
{
namespace tools
{
using namespace graphics;
using namespace graphics::masklayout;

namespace
{
bool Fits(const MaskPicture& p)
{
    // These limits come from the entry: an id field of 88 bytes and 16-bit width and height.
    return p.id.size() <= 87 && p.width >= 0 && p.height >= 0 && p.width <= 0xFFFF && p.height <= 0xFFFF &&
           p.opaque.size() == size_t(p.width) * size_t(p.height);
}

// Runs of at most 32767 pixels, bit 15 the value.
std::vector<uint16_t> EncodeRuns(const std::vector<bool>& opaque)
{
    std::vector<uint16_t> runs;
    size_t i = 0;
    while (i < opaque.size())
    {
        const bool value = opaque[i];
        size_t length = 0;
        // A longer stretch is split: 40000 opaque pixels give runs of 32767 and 7233, written as
        // 0xFFFF and 0x9C41.
        while (i < opaque.size() && opaque[i] == value && length < RunLength)
            ++i, ++length;
        runs.push_back(uint16_t(length | (value ? RunOpaque : 0)));
    }
    return runs;
}
} // namespace

std::vector<uint8_t> WriteAlphaMaskFile(std::vector<MaskPicture> pictures, std::vector<std::string>* skipped)
{
    std::vector<MaskPicture> kept;
    for (MaskPicture& p : pictures)
    {
        if (Fits(p))
            kept.push_back(std::move(p));
        else if (skipped)
            skipped->push_back(p.id);
    }
    // The stable sort keeps equal ids in input order, so that unique leaves the first picture
    // given.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const MaskPicture& a, const MaskPicture& b) { return a.id < b.id; });
    kept.erase(std::unique(kept.begin(), kept.end(),
                           [](const MaskPicture& a, const MaskPicture& b) { return a.id == b.id; }),
               kept.end());

    // The whole table is laid out before any run, which makes file.size() the offset of the next
    // mask's data.
    std::vector<uint8_t> file(HeaderSize + EntrySize * kept.size(), 0);
    core::WriteU32LE(&file[0], Magic);
    core::WriteU32LE(&file[4], uint32_t(kept.size()));
    for (size_t i = 0; i < kept.size(); ++i)
    {
        const MaskPicture& p = kept[i];
        const std::vector<uint16_t> runs = EncodeRuns(p.opaque);
        const size_t at = HeaderSize + EntrySize * i;
        ImageId id;
        id.AssignRange(p.id.c_str(), p.id.size());
        WriteStringImage(&file[at], 88, p.id.c_str(), uint16_t(p.id.size()), id.GetHash());
        core::WriteU16LE(&file[at + EntryWidth], uint16_t(p.width));
        core::WriteU16LE(&file[at + EntryHeight], uint16_t(p.height));
        const bool uniform = runs.size() <= 1;
        file[at + EntryUniform] = uniform ? 1 : 0;
        // An empty picture has no runs; it is stored as uniform with the value 0.
        file[at + EntryUniformValue] = uniform && !runs.empty() && (runs[0] & RunOpaque) ? 1 : 0;
        file[at + EntryOrder] = OrderRows;
        core::WriteU32LE(&file[at + EntryRunOffset], uint32_t(file.size()));
        core::WriteU32LE(&file[at + EntryRunSize], uniform ? 0 : uint32_t(2 * runs.size()));
        if (uniform)
            continue;
        for (uint16_t run : runs)
        {
            file.push_back(uint8_t(run));
            file.push_back(uint8_t(run >> 8));
        }
    }
    return file;
}
} // namespace tools
} // namespace bw
