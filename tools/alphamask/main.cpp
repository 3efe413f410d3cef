// Builds the sample game's "properties/texturesalpha.bindump" from its
// pictures: for every declared image, the opacity (alpha not 0) of its first
// frame. Usage: bw_alphamask <data folder>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/littleendian.h"
#include "graphics/imagedecoder.h"
#include "graphics/texturedecl.h"
#include "tools/alphamask/maskwriter.h"

using namespace bw;
using namespace bw::graphics;

namespace
{
// The first frame of an image cut from its decoded surface picture.
bool MaskOf(const CTexturesBindump& table, const uint8_t* index, tools::MaskPicture& out)
{
    // The picture comes from the surface that the record's offset leads to, and the id and the
    // frame size from the record itself. A false return leaves the caller to report the image.
    const ImageRecord image = table.GetImage(index);
    const long surface = table.SurfaceNumber(image.SurfaceOffset());
    // Rect(0) is read further down, so an image without rectangles has to be turned away here.
    if (surface < 0 || image.RectCount() == 0)
        return false;
    misc::imagelib::CImageBuffer picture;
    if (!misc::imagelib::LoadImage(StringImageChars(table.GetSurface(uint32_t(surface))), &picture))
        return false;
    const UVRect frame = image.Rect(0);
    // u1 and v1 are fractions of the whole picture: u1 = 0.25 in a picture 512 pixels wide starts
    // the frame at x0 = 128.
    const int x0 = int(std::trunc(picture.m_Width * frame.u1));
    const int y0 = int(std::trunc(picture.m_Height * frame.v1));
    out.id = image.Id();
    out.width = image.FrameWidth();
    out.height = image.FrameHeight();
    out.opaque.assign(size_t(out.width) * size_t(out.height), false);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
        {
            const int px = x0 + x, py = y0 + y;
            // Alpha is the top byte of a pixel, so 0x01FFFFFF counts as opaque and 0x00FFFFFF does
            // not. Where the frame reaches past the right or bottom edge, the mask keeps its
            // initial false.
            if (px < picture.m_Width && py < picture.m_Height)
                out.opaque[size_t(y) * size_t(out.width) + size_t(x)] =
                    (picture.m_Pixels[size_t(py) * size_t(picture.m_Width) + size_t(px)] >> 24) != 0;
        }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
        return 2;
    }
    std::error_code error;
    // The output path below is relative, so the data folder has to become the current one first.
    std::filesystem::current_path(argv[1], error);
    CTexturesBindump table;
    if (error || !table.Load())
    {
        std::fprintf(stderr, "cannot load the texture table of %s\n", argv[1]);
        return 1;
    }
    std::vector<tools::MaskPicture> pictures;
    for (uint32_t i = 0; i < table.GetImageCount(); ++i)
    {
        tools::MaskPicture picture;
        if (MaskOf(table, table.GetIndex(i), picture))
            pictures.push_back(std::move(picture));
        else
            std::fprintf(stderr, "no picture for image %s\n", StringImageChars(table.GetIndex(i)));
    }
    std::vector<std::string> skipped;
    const std::vector<uint8_t> file = tools::WriteAlphaMaskFile(std::move(pictures), &skipped);
    for (const std::string& id : skipped)
        std::fprintf(stderr, "image %s does not fit a mask entry\n", id.c_str());
    std::ofstream out("properties/texturesalpha.bindump", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    // A file that could not be opened ends up here too, as writing to it puts the stream in its
    // failed state.
    if (!out)
    {
        std::fprintf(stderr, "cannot write properties/texturesalpha.bindump\n");
        return 1;
    }
    // Bytes 4 to 7 hold the number of entries kept, so skipped pictures and repeated ids are not
    // counted.
    std::printf("%zu masks written\n", file.empty() ? size_t(0) : size_t(core::ReadU32LE(&file[4])));
    return 0;
}
