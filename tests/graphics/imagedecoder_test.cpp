// PNG and JPEG decoding of files these tests make themselves with libpng and
// libjpeg: every layout ends as 8-bit B, G, R, A pixels.
#include "graphics/imagedecoder.h"
#include "tests/core/logcapture.h"
#include "tests/support/testsupport.h"
#include "tools/samplepictures/picturefile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using bw::misc::imagelib::CImageBuffer;
using bw::misc::imagelib::CJPEGDecoder;
using bw::misc::imagelib::CPNGDecoder;
using bw::tools::JpegSamples;

uint32_t Argb(unsigned a, unsigned r, unsigned g, unsigned b)
{
    return a << 24 | r << 16 | g << 8 | b;
}

// ---- PNG files ----

struct PngLayout
{
    const char* name;
    int colorType;
    int bitDepth;
    bool interlaced;
    int width = 7; // odd, so that rows of low bit depths end in a partial byte
    int height = 5;
};

void PrintTo(const PngLayout& layout, std::ostream* os)
{
    *os << layout.name;
}

int ChannelCount(int colorType)
{
    switch (colorType)
    {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGBA:
        return 4;
    default:
        return 1; // grey, palette index
    }
}

// The 8-bit value a test pixel's channel is meant to decode to.
unsigned Wanted8(int x, int y, int channel)
{
    return static_cast<unsigned>((x * 37 + y * 71 + channel * 101 + 13) % 256);
}

const int kPaletteSize = 6;
const int kTransparentEntries = 3; // entries 0..2 carry alpha

png_color PaletteEntry(int index)
{
    return png_color{static_cast<png_byte>(index * 40), static_cast<png_byte>(255 - index * 30),
                     static_cast<png_byte>(index * index * 7)};
}

png_byte PaletteAlpha(int index)
{
    return static_cast<png_byte>(index * 60);
}

// Sample as stored, and what it decodes to in 8 bits.
unsigned StoredSample(const PngLayout& layout, int x, int y, int channel)
{
    if (layout.colorType == PNG_COLOR_TYPE_PALETTE)
        return static_cast<unsigned>((x + y * 2) % kPaletteSize);
    unsigned v = Wanted8(x, y, channel);
    if (layout.bitDepth == 16)
        return v * 257; // exact in 8 bits after scaling
    return v >> (8 - layout.bitDepth);
}

unsigned Decoded8(const PngLayout& layout, unsigned stored)
{
    if (layout.bitDepth == 16)
        return stored / 257;
    return stored * 255 / ((1u << layout.bitDepth) - 1);
}

uint32_t ExpectedPixel(const PngLayout& layout, int x, int y)
{
    if (layout.colorType == PNG_COLOR_TYPE_PALETTE)
    {
        int index = static_cast<int>(StoredSample(layout, x, y, 0));
        png_color c = PaletteEntry(index);
        unsigned alpha = index < kTransparentEntries ? PaletteAlpha(index) : 255;
        return Argb(alpha, c.red, c.green, c.blue);
    }
    unsigned v[4];
    int channels = ChannelCount(layout.colorType);
    for (int c = 0; c < channels; ++c)
        v[c] = Decoded8(layout, StoredSample(layout, x, y, c));
    switch (layout.colorType)
    {
    case PNG_COLOR_TYPE_GRAY:
        return Argb(255, v[0], v[0], v[0]);
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return Argb(v[1], v[0], v[0], v[0]);
    case PNG_COLOR_TYPE_RGB:
        return Argb(255, v[0], v[1], v[2]);
    default:
        return Argb(v[3], v[0], v[1], v[2]);
    }
}

void AppendToString(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp) {}

// Packs samples MSB first at the layout's depth (16 bits big-endian).
std::vector<png_byte> PackRow(const PngLayout& layout, int y)
{
    const int channels = ChannelCount(layout.colorType);
    const size_t bits = static_cast<size_t>(layout.width) * channels * layout.bitDepth;
    std::vector<png_byte> row((bits + 7) / 8, 0);
    size_t bit = 0;
    for (int x = 0; x < layout.width; ++x)
        for (int c = 0; c < channels; ++c, bit += layout.bitDepth)
        {
            unsigned s = StoredSample(layout, x, y, c);
            if (layout.bitDepth == 16)
            {
                row[bit / 8] = static_cast<png_byte>(s >> 8);
                row[bit / 8 + 1] = static_cast<png_byte>(s);
            }
            else
                row[bit / 8] |= static_cast<png_byte>(s << (8 - layout.bitDepth - bit % 8));
        }
    return row;
}

std::string EncodePng(const PngLayout& layout)
{
    std::string file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
    {
        ADD_FAILURE() << "libpng could not write the test picture";
        png_destroy_write_struct(&png, &info);
        return std::string();
    }
    png_set_write_fn(png, &file, AppendToString, NoFlush);
    png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colorType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    if (layout.colorType == PNG_COLOR_TYPE_PALETTE)
    {
        for (int i = 0; i < kPaletteSize; ++i)
            palette.push_back(PaletteEntry(i));
        for (int i = 0; i < kTransparentEntries; ++i)
            alphas.push_back(PaletteAlpha(i));
        png_set_PLTE(png, info, palette.data(), kPaletteSize);
        png_set_tRNS(png, info, alphas.data(), kTransparentEntries, nullptr);
    }
    std::vector<std::vector<png_byte>> rows;
    std::vector<png_bytep> rowPointers;
    for (int y = 0; y < layout.height; ++y)
        rows.push_back(PackRow(layout, y));
    for (auto& row : rows)
        rowPointers.push_back(row.data());
    png_set_rows(png, info, rowPointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return file;
}

class PngLayouts : public testing::TestWithParam<PngLayout>
{
};

TEST_P(PngLayouts, DecodeToExactBgraPixels)
{
    const PngLayout& layout = GetParam();
    const std::string file = EncodePng(layout);
    CPNGDecoder decoder;
    CImageBuffer image;
    ASSERT_TRUE(decoder.Decode(file.data(), file.size(), &image));
    ASSERT_EQ(image.m_Width, layout.width);
    ASSERT_EQ(image.m_Height, layout.height);
    EXPECT_EQ(image.m_Components, 3);
    for (int y = 0; y < layout.height; ++y)
        for (int x = 0; x < layout.width; ++x)
            ASSERT_EQ(image.m_Pixels[y * layout.width + x], ExpectedPixel(layout, x, y))
                << std::hex << "at " << std::dec << x << "," << y;
    // In memory the bytes run B, G, R, A.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(image.m_Pixels);
    uint32_t first = ExpectedPixel(layout, 0, 0);
    EXPECT_EQ(bytes[0], first & 0xFF);
    EXPECT_EQ(bytes[3], first >> 24);
}

const PngLayout kPngLayouts[] = {
    {"Rgb8", PNG_COLOR_TYPE_RGB, 8, false},
    {"Rgba8", PNG_COLOR_TYPE_RGBA, 8, false},
    {"Grey8", PNG_COLOR_TYPE_GRAY, 8, false},
    {"Grey1", PNG_COLOR_TYPE_GRAY, 1, false},
    {"Grey2", PNG_COLOR_TYPE_GRAY, 2, false},
    {"Grey4", PNG_COLOR_TYPE_GRAY, 4, false},
    {"GreyAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
    {"Palette8WithAlpha", PNG_COLOR_TYPE_PALETTE, 8, false},
    {"Palette4WithAlpha", PNG_COLOR_TYPE_PALETTE, 4, false},
    {"Rgb16", PNG_COLOR_TYPE_RGB, 16, false},
    {"Rgba16", PNG_COLOR_TYPE_RGBA, 16, false},
    {"Grey16", PNG_COLOR_TYPE_GRAY, 16, false},
    {"GreyAlpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false},
    {"InterlacedRgba8", PNG_COLOR_TYPE_RGBA, 8, true, 19, 13},
    {"InterlacedRgb16", PNG_COLOR_TYPE_RGB, 16, true, 19, 13},
    {"InterlacedPalette", PNG_COLOR_TYPE_PALETTE, 8, true, 19, 13},
};

INSTANTIATE_TEST_SUITE_P(Table, PngLayouts, testing::ValuesIn(kPngLayouts),
                         [](const testing::TestParamInfo<PngLayout>& test) { return test.param.name; });

TEST(PngDecoder, TellsTheSizeWithoutDecoding)
{
    const std::string file = EncodePng({"Rgb8", PNG_COLOR_TYPE_RGB, 8, false, 33, 21});
    CPNGDecoder decoder;
    int width = 0, height = 0;
    ASSERT_TRUE(decoder.GetImageSize(file.data(), file.size(), &width, &height));
    EXPECT_EQ(width, 33);
    EXPECT_EQ(height, 21);
}

struct BadFile
{
    const char* name;
    std::string bytes;
    const char* failure;
};

void PrintTo(const BadFile& bad, std::ostream* os)
{
    *os << bad.name;
}

// Refused bytes leave the image as it was (empty) and say why; bytes from
// memory name no file, so the log is left to the file forms.
void ExpectRejected(bw::misc::imagelib::CImageDecoder& decoder, const BadFile& bad)
{
    bwtest::LogCapture log;
    CImageBuffer image;
    EXPECT_FALSE(decoder.Decode(bad.bytes.data(), bad.bytes.size(), &image));
    EXPECT_EQ(image.m_Pixels, nullptr);
    EXPECT_EQ(image.m_Width, 0);
    EXPECT_EQ(decoder.GetFailure(), bad.failure);
    EXPECT_EQ(log.Text().find("[graphics]"), std::string::npos) << log.Text();
}

std::string ValidPng()
{
    return EncodePng({"Rgba8", PNG_COLOR_TYPE_RGBA, 8, false, 16, 16});
}

// The file with one byte changed at an offset from the start of a chunk's
// type.
std::string DamagedPng(const char* chunk, size_t offset)
{
    std::string file = ValidPng();
    size_t at = file.find(chunk) + offset;
    file[at] = static_cast<char>(file[at] ^ 0x55);
    return file;
}

class BadPngs : public testing::TestWithParam<BadFile>
{
};

TEST_P(BadPngs, AreRejectedWithALogLineAndLeaveTheImage)
{
    CPNGDecoder decoder;
    ExpectRejected(decoder, GetParam());
}

const BadFile kBadPngs[] = {
    {"Empty", "", "PNG: Read Error"},
    {"CutInTheHeader", ValidPng().substr(0, 20), "PNG: Read Error"},
    {"CutInTheData", ValidPng().substr(0, ValidPng().find("IDAT") + 20), "PNG: Read Error"},
    {"WithoutEnd", ValidPng().substr(0, ValidPng().size() - 12), "PNG: Read Error"},
    {"NotAPng", "GIF89a and then some more bytes", "PNG: Not a PNG file"},
    {"DamagedData", DamagedPng("IDAT", 6), "PNG: IDAT: invalid block type"},
    {"DamagedChecksum", DamagedPng("IHDR", 17), "PNG: IHDR: CRC error"},
};

INSTANTIATE_TEST_SUITE_P(Table, BadPngs, testing::ValuesIn(kBadPngs),
                         [](const testing::TestParamInfo<BadFile>& test) { return test.param.name; });

TEST(PngDecoder, AFailedDecodeKeepsThePictureItReplaces)
{
    const std::string good = ValidPng();
    CPNGDecoder decoder;
    CImageBuffer image;
    ASSERT_TRUE(decoder.Decode(good.data(), good.size(), &image));
    const uint32_t* pixels = image.m_Pixels;
    const std::string cut = good.substr(0, good.size() / 2);
    EXPECT_FALSE(decoder.Decode(cut.data(), cut.size(), &image));
    EXPECT_EQ(image.m_Pixels, pixels);
    EXPECT_EQ(image.m_Width, 16);
    EXPECT_EQ(decoder.GetFailure(), "PNG: Read Error");
    // The next call starts without the last one's failure.
    ASSERT_TRUE(decoder.Decode(good.data(), good.size(), &image));
    EXPECT_EQ(decoder.GetFailure(), "");
}

TEST(PngDecoder, RefusesPicturesBeyondTheSizeLimit)
{
    // A header claiming 20000 x 1 pixels: refused before any pixel memory.
    std::string file = EncodePng({"Rgb8", PNG_COLOR_TYPE_RGB, 8, false, 20000, 1});
    CPNGDecoder decoder;
    CImageBuffer image;
    EXPECT_FALSE(decoder.Decode(file.data(), file.size(), &image));
    EXPECT_EQ(decoder.GetFailure(), "PNG: Invalid IHDR data");
    int width = 0, height = 0;
    EXPECT_FALSE(decoder.GetImageSize(file.data(), file.size(), &width, &height));
    EXPECT_EQ(decoder.GetFailure(), "PNG: Invalid IHDR data");
}

// ---- JPEG files ----

// Smooth gradients, which JPEG keeps closely at full quality.
JpegSamples Gradient(int width, int height, int components, J_COLOR_SPACE space)
{
    JpegSamples picture{width, height, components, space, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                picture.samples.push_back(
                    static_cast<unsigned char>(40 + (x * 160 / width + y * 40 / height + c * 50) % 200));
    return picture;
}

// At full quality and resolution, so that the decoded pixels stay close.
std::string EncodeJpeg(const JpegSamples& picture)
{
    return bw::tools::EncodeJpeg(picture, 100, true);
}

unsigned Channel(uint32_t pixel, int shift)
{
    return (pixel >> shift) & 0xFF;
}

// The decoded pixels, each channel within tolerance of what the picture
// holds (after conversion to R, G, B).
template <typename ToRgb>
void ExpectPixelsNear(const CImageBuffer& image, const JpegSamples& picture, ToRgb toRgb, unsigned tolerance)
{
    ASSERT_EQ(image.m_Width, picture.width);
    ASSERT_EQ(image.m_Height, picture.height);
    for (int i = 0; i < picture.width * picture.height; ++i)
    {
        const unsigned char* s = &picture.samples[static_cast<size_t>(i) * picture.components];
        unsigned rgb[3];
        toRgb(s, rgb);
        uint32_t pixel = image.m_Pixels[i];
        ASSERT_EQ(pixel >> 24, 0xFFu);
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(Channel(pixel, 16 - 8 * c), rgb[c], tolerance) << "pixel " << i << " channel " << c;
    }
}

TEST(JpegDecoder, DecodesColourWithinTolerance)
{
    const JpegSamples picture = Gradient(24, 16, 3, JCS_RGB);
    const std::string file = EncodeJpeg(picture);
    CJPEGDecoder decoder;
    CImageBuffer image;
    ASSERT_TRUE(decoder.Decode(file.data(), file.size(), &image));
    ExpectPixelsNear(
        image, picture,
        [](const unsigned char* s, unsigned* rgb) { rgb[0] = s[0], rgb[1] = s[1], rgb[2] = s[2]; }, 4);
}

TEST(JpegDecoder, DecodesGreyToEqualChannelsInAFullSizeBuffer)
{
    const JpegSamples picture = Gradient(24, 16, 1, JCS_GRAYSCALE);
    const std::string file = EncodeJpeg(picture);
    CJPEGDecoder decoder;
    CImageBuffer image;
    ASSERT_TRUE(decoder.Decode(file.data(), file.size(), &image));
    ExpectPixelsNear(
        image, picture, [](const unsigned char* s, unsigned* rgb) { rgb[0] = rgb[1] = rgb[2] = s[0]; }, 2);
    for (int i = 0; i < 24 * 16; ++i)
    {
        uint32_t pixel = image.m_Pixels[i];
        ASSERT_EQ(Channel(pixel, 0), Channel(pixel, 8));
        ASSERT_EQ(Channel(pixel, 8), Channel(pixel, 16));
    }
}

TEST(JpegDecoder, DecodesCmykAsInvertedInk)
{
    const JpegSamples picture = Gradient(16, 8, 4, JCS_CMYK);
    const std::string file = EncodeJpeg(picture);
    CJPEGDecoder decoder;
    CImageBuffer image;
    ASSERT_TRUE(decoder.Decode(file.data(), file.size(), &image));
    ExpectPixelsNear(
        image, picture,
        [](const unsigned char* s, unsigned* rgb)
        {
            for (int c = 0; c < 3; ++c)
                rgb[c] = s[c] * s[3] / 255u;
        },
        4);
}

TEST(JpegDecoder, TellsTheSizeWithoutDecoding)
{
    const std::string file = EncodeJpeg(Gradient(40, 30, 3, JCS_RGB));
    CJPEGDecoder decoder;
    int width = 0, height = 0;
    ASSERT_TRUE(decoder.GetImageSize(file.data(), file.size(), &width, &height));
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 30);
}

// A JPEG cut short still decodes (an end marker is supplied): what is
// missing is kept as the damage, for the file forms to report.
TEST(JpegDecoder, AFileCutShortStillDecodesAndTellsTheDamage)
{
    const std::string whole = EncodeJpeg(Gradient(24, 16, 3, JCS_RGB));
    ASSERT_EQ(whole.substr(whole.size() - 2), "\xFF\xD9");
    const size_t scan = whole.find("\xFF\xDA");
    ASSERT_NE(scan, std::string::npos);
    for (const std::string& file :
         {whole.substr(0, whole.size() - 2), whole.substr(0, (scan + whole.size()) / 2)})
    {
        CJPEGDecoder decoder;
        CImageBuffer image;
        EXPECT_TRUE(decoder.Decode(file.data(), file.size(), &image)) << file.size();
        EXPECT_EQ(image.m_Width, 24);
        EXPECT_EQ(decoder.GetDamage(), "JPEG: Premature end of JPEG file") << file.size();
    }
    CJPEGDecoder decoder;
    CImageBuffer image;
    ASSERT_TRUE(decoder.Decode(whole.data(), whole.size(), &image));
    EXPECT_EQ(decoder.GetDamage(), "");
}

std::string ValidJpeg()
{
    return EncodeJpeg(Gradient(16, 16, 3, JCS_RGB));
}

class BadJpegs : public testing::TestWithParam<BadFile>
{
};

TEST_P(BadJpegs, AreRejectedWithALogLineAndLeaveTheImage)
{
    CJPEGDecoder decoder;
    ExpectRejected(decoder, GetParam());
}

const BadFile kBadJpegs[] = {
    {"Empty", "", "JPEG: Empty input file"},
    {"CutInTheHeader", ValidJpeg().substr(0, 40), "JPEG: JPEG datastream contains no image"},
    {"NotAJpeg", "\x89PNG and then some more bytes", "JPEG: Not a JPEG file: starts with 0x89 0x50"},
};

INSTANTIATE_TEST_SUITE_P(Table, BadJpegs, testing::ValuesIn(kBadJpegs),
                         [](const testing::TestParamInfo<BadFile>& test) { return test.param.name; });

// ---- files and the choice by extension ----

TEST(ImageFiles, TheExtensionPicksTheDecoderWhateverItsCase)
{
    bwtest::TempDir dir;
    bwtest::WriteFile(dir.File("PICTURE.PNG"), ValidPng());
    bwtest::WriteFile(dir.File("photo.jpg"), ValidJpeg());
    bwtest::WriteFile(dir.File("photo.jpeg"), ValidJpeg());
    bwtest::WriteFile(dir.File("photo"), ValidJpeg());
    CImageBuffer png, jpg, other;
    EXPECT_TRUE(bw::misc::imagelib::LoadImage(dir.File("PICTURE.PNG").c_str(), &png));
    EXPECT_EQ(png.m_Width, 16);
    EXPECT_TRUE(bw::misc::imagelib::LoadImage(dir.File("photo.jpg").c_str(), &jpg));
    EXPECT_EQ(jpg.m_Height, 16);
    EXPECT_FALSE(bw::misc::imagelib::LoadImage(dir.File("photo.jpeg").c_str(), &other));
    EXPECT_FALSE(bw::misc::imagelib::LoadImage(dir.File("photo").c_str(), &other));
    EXPECT_FALSE(bw::misc::imagelib::LoadImage(dir.File("missing.png").c_str(), &other));
    EXPECT_EQ(other.m_Pixels, nullptr);
    int width = 0, height = 0;
    EXPECT_TRUE(bw::misc::imagelib::GetImageSize(dir.File("photo.jpg").c_str(), &width, &height));
    EXPECT_EQ(width, 16);
    EXPECT_FALSE(bw::misc::imagelib::GetImageSize(dir.File("photo.jpeg").c_str(), &width, &height));
}
// A file that is there but cannot be drawn is reported once, naming the
// file, however often and whichever way it is read; a missing one is left to
// the caller (it may only be asking whether there is one).
TEST(ImageFiles, AFileThatCannotBeReadIsReportedOnceWhateverReadsIt)
{
    const std::string jpeg = ValidJpeg();
    const std::string cutJpeg = jpeg.substr(0, (jpeg.find("\xFF\xDA") + jpeg.size()) / 2);
    const struct
    {
        const char* name;
        std::string bytes;
        bool decodes; // as far as a picture
        const char* line;
    } cases[] = {
        {"empty.png", "", false, "cannot be read: \"the file is empty or unreadable\""},
        {"empty.jpg", "", false, "cannot be read: \"the file is empty or unreadable\""},
        {"cut.png", ValidPng().substr(0, ValidPng().size() / 2), false,
         "cannot be decoded: \"PNG: Read Error\""},
        {"crc.png", DamagedPng("IHDR", 17), false, "cannot be decoded: \"PNG: IHDR: CRC error\""},
        {"huge.png", EncodePng({"Rgb8", PNG_COLOR_TYPE_RGB, 8, false, 65535, 1}), false,
         "cannot be decoded: \"PNG: Invalid IHDR data\""},
        {"cut.jpg", cutJpeg, true,
         "is damaged: \"JPEG: Premature end of JPEG file\", what could be decoded is used"},
        {"notajpeg.jpg", "GIF89a and then some more bytes", false,
         "cannot be decoded: \"JPEG: Not a JPEG file: starts with 0x47 0x49\""},
        {"photo.jpeg", jpeg, false, "cannot be decoded: \"only .png and .jpg pictures are decoded\""},
    };
    for (const auto& c : cases)
    {
        bwtest::TempDir dir;
        const std::string path = dir.File(c.name);
        bwtest::WriteFile(path, c.bytes);
        bwtest::LogCapture log;
        for (int i = 0; i < 3; ++i)
        {
            CImageBuffer picture;
            int width = 0, height = 0;
            EXPECT_EQ(bw::misc::imagelib::LoadImage(path.c_str(), &picture), c.decodes) << c.name;
            bw::misc::imagelib::GetImageSize(path.c_str(), &width, &height);
        }
        EXPECT_EQ(log.CountLines("graphics", bw::diag::LogWarning, path + ": " + c.line), 1u)
            << c.name << "\n"
            << log.Text();
        const std::string text = log.Text();
        EXPECT_EQ(text.find(path), text.rfind(path)) << "one line names the file\n" << text;
    }

    bwtest::TempDir dir;
    bwtest::LogCapture log;
    CImageBuffer picture;
    EXPECT_FALSE(bw::misc::imagelib::LoadImage(dir.File("missing.png").c_str(), &picture));
    EXPECT_EQ(std::string::npos, log.Text().find("missing.png"));
    EXPECT_EQ(picture.m_Pixels, nullptr);
    EXPECT_TRUE(bw::misc::imagelib::ReportIfMissing(dir.File("missing.png").c_str()));
    EXPECT_TRUE(bw::misc::imagelib::ReportIfMissing(dir.File("missing.png").c_str()));
    EXPECT_EQ(log.CountLines("graphics", bw::diag::LogWarning,
                             dir.File("missing.png") + ": cannot be read: \"there is no such file\""),
              1u)
        << log.Text();
}
} // namespace
