// Surfaces, the surface pool and PowerVR files (plain and LZO-compressed).
#include "backends/d3d9/d3d9seam.h"
#include "core/timemanager.h"
#include "graphics/pvrfile.h"
#include "graphics/renderdevice.h"
#include "graphics/surfacepool.h"
#include "graphics/texturemanager.h"
#include "tests/core/logcapture.h"
#include "tests/graphics/rendertestsupport.h"
#include "tools/samplepictures/picturefile.h"

#include <gtest/gtest.h>
#include <lzo/lzo1x.h>

#include <cstring>

namespace
{
using namespace bw::graphics;
using bw::core::CTextureManager;

// Overwrites four existing bytes, lowest first: 0x01020304 becomes 04 03 02 01. The string must
// already reach at + 4.
void Put32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// A version-2 PowerVR file: the header and `dataSize` bytes of data.
std::string Pvr(uint32_t width, uint32_t height, uint32_t type, uint32_t dataSize,
                const std::string& data = "")
{
    std::string file(CPvrFile::HeaderSize, '\0');
    Put32(file, 0, 52);
    // Height comes before width in the header, the reverse of this function's parameters. Fields
    // not written here stay zero.
    Put32(file, 4, height);
    Put32(file, 8, width);
    Put32(file, 16, type);
    Put32(file, 20, dataSize);
    std::memcpy(&file[44], "PVR!", 4);
    std::string pixels = data;
    // Pads short data with 0x5A and cuts long data, so the stated size matches the bytes present
    // until a test damages the file on purpose.
    pixels.resize(dataSize, '\x5A');
    return file + pixels;
}

// LZO1X of the whole file, then 4 unread bytes and the plain size.
std::string Lzo(const std::string& plain, uint32_t statedSize)
{
    std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
    // LZO can make incompressible input longer, and the compressor does not check the room it has.
    // This is its worst case: 116 bytes of input get 116 + 7 + 64 + 3 = 190.
    std::vector<unsigned char> out(plain.size() + plain.size() / 16 + 64 + 3);
    lzo_uint length = 0;
    EXPECT_EQ(lzo_init(), LZO_E_OK);
    EXPECT_EQ(lzo1x_1_compress(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), out.data(),
                               &length, work.data()),
              LZO_E_OK);
    std::string file(reinterpret_cast<const char*>(out.data()), length);
    file += std::string(4, '\x77');
    file += std::string(4, '\0');
    // The size goes into the last four bytes. It is a parameter of its own so that a test can
    // state one that the stream does not yield.
    Put32(file, file.size() - 4, statedSize);
    return file;
}

std::string Lzo(const std::string& plain)
{
    return Lzo(plain, static_cast<uint32_t>(plain.size()));
}

// The device and the texture manager are shared by the whole process, so each test brings the
// device up and empties the pool again. Surfaces made through Surface() are held by one use each
// until TearDown; a test must not drop that use itself.
class SurfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        d3d9seam::ClearFailures();
        ASSERT_TRUE(CRenderDevice::Instance().CreateOrReset(nullptr, 16, 16, true));
    }
    void TearDown() override
    {
        d3d9seam::ClearFailures();
        // Uses are dropped first so that the purge finds these surfaces unused. The device is
        // released last, after the textures created from it.
        for (CSurface* surface : m_Made)
            surface->DropUse();
        CTextureManager::Instance()->ReleaseAll();
        CTextureManager::Instance()->PurgeUnusedSurfaces();
        CRenderDevice::Instance().Release(false);
    }

    // Gives a surface without pixels or texture; these come with CreateD3DTexture, Upload or the
    // first GetD3DTexture. The format has to be set before any of them.
    CSurface* Surface(unsigned width, unsigned height, uint8_t flags = 0, uint8_t format = FormatARGB8888)
    {
        CSurface* surface = CTextureManager::Instance()->GetPool().CreateSurface(width, height, flags);
        surface->SetFormat(format);
        surface->AddUse();
        m_Made.push_back(surface);
        return surface;
    }

    // A file in the temporary folder, its path kept alive with the test.
    const char* File(const std::string& name, const std::string& bytes)
    {
        m_Paths.push_back(m_Dir.File(name));
        bwtest::WriteFile(m_Paths.back(), bytes);
        return m_Paths.back().c_str();
    }

    // Copies straight on from the first row and ignores the pitch, so it suits only textures whose
    // rows lie without padding. The surface must already have its texture.
    std::vector<uint8_t> LockedBits(CSurface* surface, size_t size)
    {
        D3DLOCKED_RECT locked;
        IDirect3DTexture9* texture = surface->PeekTexture();
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        const uint8_t* bits = static_cast<const uint8_t*>(locked.pBits);
        std::vector<uint8_t> copy(bits, bits + size);
        texture->UnlockRect(0);
        return copy;
    }

    bwtest::TempDir m_Dir;
    std::vector<std::string> m_Paths;
    std::vector<CSurface*> m_Made;
};
} // namespace

TEST_F(SurfaceTest, TextureMemoryIsCountedByFormat)
{
    // The count covers the whole process, so the checks compare against this starting value
    // instead of zero.
    const uint32_t before = CTextureManager::Instance()->GetMemoryUse();
    CSurface* dxt = Surface(256, 256, 0, FormatDXT1);
    CSurface* argb = Surface(256, 256, 0, FormatARGB8888);
    ASSERT_TRUE(CreateD3DTexture(dxt));
    ASSERT_TRUE(CreateD3DTexture(argb));
    // DXT1 packs 4x4 texels into 8 bytes: 64 x 64 blocks x 8 = 32768. The 32-bit surface takes 256
    // x 256 x 4 = 262144.
    EXPECT_EQ(dxt->GetMemory(), 32768u);
    EXPECT_EQ(argb->GetMemory(), 262144u);
    EXPECT_EQ(CTextureManager::Instance()->GetMemoryUse(), before + 32768u + 262144u);
    argb->ReleaseTexture();
    EXPECT_EQ(CTextureManager::Instance()->GetMemoryUse(), before + 32768u);
}

TEST_F(SurfaceTest, AFailedCreationCountsNoMemory)
{
    const uint32_t before = CTextureManager::Instance()->GetMemoryUse();
    CSurface* surface = Surface(64, 64);
    bwtest::LogCapture log;
    // Only the next texture creation fails, with this code; the log line below shows the same code
    // in hexadecimal.
    d3d9seam::FailNext(d3d9seam::Call::CreateTexture, D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_FALSE(CreateD3DTexture(surface));
    EXPECT_EQ(surface->GetMemory(), 0u);
    EXPECT_EQ(CTextureManager::Instance()->GetMemoryUse(), before);
    EXPECT_NE(log.Text().find("[graphics][3]: Create texture failed, result: 8876017c"), std::string::npos);
}

TEST_F(SurfaceTest, APvrtcSurfaceCannotBeATextureHere)
{
    bwtest::LogCapture log;
    CSurface* surface = Surface(4, 4, 0, FormatPVRTC4);
    EXPECT_FALSE(CreateD3DTexture(surface));
    EXPECT_FALSE(surface->IsValid());
    EXPECT_NE(log.Text().find("[texman][3]: unknown format for windows texture: 8"), std::string::npos);
    // A 4x4 picture fills one 8-byte block, but PVRTC needs at least two blocks each way, hence 4
    // x 8 = 32. Type 24 has blocks of 8x4 texels, so 64x32 makes 8 x 8 blocks of 8 bytes.
    EXPECT_EQ(PvrtcDataSize(25, 4, 4), 32u);
    EXPECT_EQ(PvrtcDataSize(24, 64, 32), 8u * 8u * 8u);
}

// A surface whose texture cannot be made is asked for it on every frame that
// draws it: its failure is logged once.
TEST_F(SurfaceTest, ASurfaceThatCannotBeMadeIsReportedOnce)
{
    bwtest::LogCapture log;
    CSurface* surface = Surface(4, 4, 0, FormatPVRTC4);
    // Each turn asks again and gets null, so the failure has to be remembered by the surface for
    // both messages to stay at one line.
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_EQ(surface->GetD3DTexture(), nullptr);
    EXPECT_EQ(log.CountLines("texman", 3, "unknown format for windows texture: 8"), 1u) << log.Text();
    EXPECT_EQ(log.CountLines("texman", 3, "Can't create surface"), 1u) << log.Text();
}

// The first GetD3DTexture of a surface puts it at the recent end of the list, so b ends up after
// a. Nothing here advances the application time, which is why the second use of a leaves the order
// alone.
TEST_F(SurfaceTest, TheRecencyListIsTouchedOncePerApplicationTime)
{
    CSurface* a = Surface(4, 4);
    CSurface* b = Surface(4, 4);
    ASSERT_NE(a->GetD3DTexture(), nullptr);
    ASSERT_NE(b->GetD3DTexture(), nullptr);
    EXPECT_EQ(CSurface::GetMostRecent(), b);
    a->GetD3DTexture(); // same application time: not moved again
    EXPECT_EQ(CSurface::GetMostRecent(), b);
    EXPECT_EQ(b->GetPrevRecent(), a);
    // Losing its texture takes a surface off the list; b is then both the most and the least
    // recent.
    a->ReleaseTexture();
    EXPECT_FALSE(a->IsInRecencyList());
    EXPECT_EQ(CSurface::GetLeastRecent(), b);
}

TEST_F(SurfaceTest, APixelCopyOutlivesTheTexture)
{
    CSurface* surface = Surface(2, 2);
    surface->CreateBuffer();
    ASSERT_NE(surface->GetBuffer(), nullptr);
    // The pixel copy does not go with the texture; it takes FreeBuffer to remove it.
    surface->ReleaseTexture();
    EXPECT_NE(surface->GetBuffer(), nullptr);
    surface->FreeBuffer();
    EXPECT_EQ(surface->GetBuffer(), nullptr);
}

TEST_F(SurfaceTest, AnUploadOfAnotherSizeOrTooFewBytesIsRefused)
{
    CSurface* surface = Surface(4, 4);
    std::vector<uint32_t> pixels(16, 0xFF123456);
    // The 64 bytes are more than enough for 4x2, so this is refused for the size of the picture
    // alone. The next call has the right size but is one byte short of 4 x 4 x 4 = 64.
    EXPECT_FALSE(surface->Upload(pixels.data(), 64, 4, 2, FormatARGB8888));
    EXPECT_FALSE(surface->Upload(pixels.data(), 63, 4, 4, FormatARGB8888));
    EXPECT_TRUE(surface->Upload(pixels.data(), 64, 4, 4, FormatARGB8888));
}

TEST_F(SurfaceTest, PowerVrFilesLoadIntoSurfacesInTheirFormat)
{
    struct Case
    {
        uint32_t type;
        uint8_t format;
        uint32_t bytes; // of a 4x4 picture
    };
    // Sizes for 16 texels: 4 bytes each for 32-bit pixels, 2 each for the 16-bit formats, and a
    // single block of 8 bytes for DXT1 or 16 for DXT5.
    const Case cases[] = {{5, FormatARGB8888, 64}, {2, FormatRGB565, 32}, {0, FormatARGB4444, 32},
                          {1, FormatARGB1555, 32}, {32, FormatDXT1, 8},   {36, FormatDXT5, 16}};
    for (const Case& c : cases)
    {
        std::string data;
        // The type shifts the pattern, so no two cases load the same bytes: type 5 starts 5, 12,
        // 19 and type 2 starts 2, 9, 16.
        for (uint32_t i = 0; i < c.bytes; ++i)
            data += static_cast<char>(i * 7 + c.type);
        for (bool compressed : {false, true})
        {
            // The type field carries a further bit above the pixel type. Reading it must not
            // change the format: 0x8005 still means ARGB8888.
            const std::string plain = Pvr(4, 4, c.type | 0x8000, c.bytes, data);
            // Every case writes over the same two files, so a format remembered by path from the
            // case before would show up as a wrong one here.
            const char* path = compressed ? File("picture.pvrlzo", Lzo(plain)) : File("picture.pvr", plain);
            unsigned width = 0, height = 0;
            uint8_t format = 0;
            ASSERT_TRUE(GetPvrInfo(path, &width, &height, &format)) << c.type;
            EXPECT_EQ(width, 4u);
            EXPECT_EQ(height, 4u);
            EXPECT_EQ(format, c.format);
            CSurface* surface = Surface(4, 4, 0, format);
            surface->SetPath(path);
            // SetPath only names the file; it is read at this point, and the bits compared below
            // are those of the texture itself.
            ASSERT_NE(surface->GetD3DTexture(), nullptr) << c.type;
            const std::vector<uint8_t> bits = LockedBits(surface, c.bytes);
            EXPECT_EQ(std::string(bits.begin(), bits.end()), data) << c.type << (compressed ? " lzo" : "");
        }
    }
}

TEST_F(SurfaceTest, AnUnloadedSurfaceLoadsAgainOnUse)
{
    // The on-demand flag is what lets UnloadAllOnDemandSurfaces take this surface.
    CSurface* surface = Surface(2, 2, SurfaceOnDemand);
    surface->SetPath(File("page.pvr", Pvr(2, 2, 5, 16, std::string(16, '\x11'))));
    ASSERT_NE(surface->GetD3DTexture(), nullptr);
    CTextureManager::Instance()->UnloadAllOnDemandSurfaces();
    EXPECT_TRUE(surface->GetFlags() & SurfaceUnloaded);
    EXPECT_FALSE(surface->IsValid());
    // Asking for the texture reads the file a second time and clears the unloaded flag, so callers
    // need not check for an unloaded surface first.
    ASSERT_NE(surface->GetD3DTexture(), nullptr);
    EXPECT_FALSE(surface->GetFlags() & SurfaceUnloaded);
    EXPECT_EQ(LockedBits(surface, 16), std::vector<uint8_t>(16, 0x11));
}

TEST_F(SurfaceTest, DecompressedFilesUpToTheLimitShareOneBuffer)
{
    // 255x255 ARGB pixels need 260100 bytes; the stated size pads the file.
    for (uint32_t fileSize : {262144u, 262145u})
    {
        // The limit applies to the whole decompressed file, header included, so the 52 header
        // bytes are taken off the data. That leaves 262092 bytes for the smaller file, 1992 more
        // than its pixels need.
        const std::string plain = Pvr(255, 255, 5, fileSize - 52);
        CPvrFile file;
        // Both temporaries live until Parse returns, and compressing the same input twice gives
        // equal bytes, so pointer and length belong together.
        ASSERT_TRUE(file.Parse(Lzo(plain).data(), Lzo(plain).size(), true, "big.pvrlzo"));
        EXPECT_EQ(file.UsesSharedBuffer(), fileSize <= CPvrFile::SharedBufferSize) << fileSize;
        EXPECT_EQ(file.GetDataSize(), fileSize - 52);
    }
}

TEST_F(SurfaceTest, DamagedPowerVrFilesAreRefusedWithALogLine)
{
    const std::string good = Pvr(4, 4, 5, 64);
    std::string badMagic = good;
    badMagic[44] = 'X';
    std::string hugeSize = good;
    // Close to the top of a signed 32-bit integer: adding the 52-byte header would pass it. The
    // size therefore has to be compared without such a sum wrapping round.
    Put32(hugeSize, 20, 0x7FFFFFF0);
    std::string lzoCorrupt = Lzo(good);
    // Spoils the start of the stream and leaves the trailer intact, so the size stated is still
    // the true 116.
    lzoCorrupt[0] = static_cast<char>(0xFF);
    lzoCorrupt[1] = static_cast<char>(0xFF);
    struct Case
    {
        std::string bytes;
        bool compressed;
        const char* reason;
    };
    // The good file has 52 + 64 = 116 bytes, and each case departs from it in one respect. Stated
    // sizes of 117 and 115 miss by one either way, so the stream must yield exactly what its
    // trailer says. The file with 32 data bytes agrees with its own header and fails only because
    // 4x4 pixels of 4 bytes need 64.
    const Case cases[] = {
        {good.substr(0, 40), false, "40 bytes cannot hold the 52-byte header"},
        {badMagic, false, "no \"PVR!\" magic"},
        {hugeSize, false, "2147483632 bytes of pixel data stated, 64 in the file"},
        {good.substr(0, 52 + 63), false, "64 bytes of pixel data stated, 63 in the file"},
        {Pvr(4, 4, 5, 32), false, "32 bytes of pixel data, 64 needed"},
        {Pvr(0, 4, 5, 0), false, "a picture of 0 by 4 pixels"},
        {Lzo(good, 200000000), true, "the trailer states 200000000 bytes for a stream of"},
        {Lzo(good, 117), true, "the LZO stream does not give the 117 bytes its trailer states"},
        {Lzo(good, 115), true, "the LZO stream does not give the 115 bytes its trailer states"},
        {lzoCorrupt, true, "the LZO stream does not give the 116 bytes its trailer states"},
        {Lzo(good).substr(0, 5), true, "5 bytes cannot hold the LZO trailer"},
    };
    for (const Case& c : cases)
    {
        bwtest::LogCapture log;
        CPvrFile file;
        EXPECT_FALSE(file.Parse(c.bytes.data(), c.bytes.size(), c.compressed, "bad.pvr")) << c.reason;
        // The reason is matched as the beginning of the message, since the case with the huge
        // trailer size goes on with a stream length that the table leaves out.
        EXPECT_NE(
            log.Text().find(std::string("[graphics][2]: bad.pvr: cannot be decoded: \"PowerVR: ") + c.reason),
            std::string::npos)
            << log.Text();
    }
}

// One line for the file, however often it is read: a damaged file, an empty
// one, a missing one, a pixel type without surface format, and one of
// another size than its surface.
TEST_F(SurfaceTest, APowerVrFileThatCannotBeLoadedIsReportedOnce)
{
    // Cutting the first file at 80 bytes leaves 80 - 52 = 28 of pixel data. The last file is sound
    // in itself, 8 x 4 x 4 = 128 bytes, and fails only against a 4x4 surface.
    const struct
    {
        const char* name;
        bool present;
        std::string bytes;
        const char* line;
    } cases[] = {
        {"short.pvr", true, Pvr(4, 4, 5, 64).substr(0, 80),
         "cannot be decoded: \"PowerVR: 64 bytes of pixel data stated, 28 in the file\""},
        {"empty.pvr", true, "", "cannot be read: \"the file is empty or unreadable\""},
        {"gone.pvr", false, "", "cannot be read: \"there is no such file\""},
        {"odd.pvr", true, Pvr(4, 4, 99, 64),
         "cannot be decoded: \"PowerVR: pixel type 99 has no surface format\""},
        {"wide.pvr", true, Pvr(8, 4, 5, 128), "does not fit its surface of 4x4: \"8x4\""},
    };
    for (const auto& c : cases)
    {
        bwtest::LogCapture log;
        const std::string path = c.present ? std::string(File(c.name, c.bytes)) : m_Dir.File(c.name);
        for (int frame = 0; frame < 5; ++frame)
        {
            // A new surface each time, so the single report cannot depend on a flag in the
            // surface: it has to be remembered for the file. GetPvrInfo comes to the same file by
            // another way and must not add a line either; it accepts null for results nobody
            // wants.
            CSurface* surface = Surface(4, 4);
            surface->SetPath(path.c_str());
            surface->GetD3DTexture();
            GetPvrInfo(path.c_str(), nullptr, nullptr, nullptr);
        }
        EXPECT_EQ(log.CountLines("graphics", 2, path + ": " + c.line), 1u) << c.name << "\n" << log.Text();
        const std::string text = log.Text();
        // First and last occurrence coincide when the path appears once in the log. This also
        // rules out a second message with other words, which CountLines would not see.
        EXPECT_EQ(text.find(path), text.rfind(path)) << "one line names the file\n" << text;
    }
}

TEST_F(SurfaceTest, ThePoolFindsSurfacesByPathAndTexture)
{
    CSurfacePool& pool = CTextureManager::Instance()->GetPool();
    CSurface* a = Surface(2, 2);
    a->SetPath("pictures/a.png");
    CSurface* b = Surface(2, 2);
    ASSERT_NE(b->GetD3DTexture(), nullptr);
    EXPECT_EQ(pool.FindSurfaceByPath("pictures/a.png"), a);
    EXPECT_EQ(pool.FindSurfaceByPath("pictures/b.png"), nullptr);
    EXPECT_EQ(pool.FindSurfaceByTexture(b->PeekTexture()), b);
    // Surface a was never loaded and has no texture, so a search for null must not settle on it.
    EXPECT_EQ(pool.FindSurfaceByTexture(nullptr), nullptr);
}

TEST_F(SurfaceTest, PicturesLoadIntoTheirSurfacesAndAMismatchedOneIsRefused)
{
    bw::tools::Canvas canvas(3, 2, bw::tools::Rgba{10, 20, 30, 255});
    // Row 1, column 2 of a picture 3 wide is index 1 x 3 + 2 = 5, checked below. Its colour must
    // arrive unscaled by alpha: 200, 100, 50 and 128 are C8, 64, 32 and 80 in hexadecimal.
    canvas.At(2, 1) = bw::tools::Rgba{200, 100, 50, 128};
    m_Paths.push_back(m_Dir.File("picture.png"));
    ASSERT_TRUE(bw::tools::WritePng(m_Paths.back(), canvas));
    const char* path = m_Paths.back().c_str();

    CSurface* surface = Surface(3, 2);
    surface->SetPath(path);
    ASSERT_NE(surface->GetD3DTexture(), nullptr);
    const std::vector<uint8_t> bits = LockedBits(surface, 24);
    const uint32_t* pixels = reinterpret_cast<const uint32_t*>(bits.data());
    EXPECT_EQ(pixels[0], 0xFF0A141Eu);
    EXPECT_EQ(pixels[5], 0x80C86432u);

    bwtest::LogCapture log;
    // A picture smaller than its surface is refused, not stretched or padded.
    CSurface* declaredLarger = Surface(4, 4);
    declaredLarger->SetPath(path);
    declaredLarger->GetD3DTexture();
    EXPECT_TRUE(log.HasLine("graphics", 2, std::string(path) + ": does not fit its surface of 4x4: \"3x2\""))
        << log.Text();
    CSurface* missing = Surface(4, 4);
    missing->SetPath("no/such/picture.png");
    missing->GetD3DTexture();
    EXPECT_TRUE(log.HasLine("graphics", 2, "no/such/picture.png: cannot be read: \"there is no such file\""));
}

// A surface is opaque when its last upload was: a format without alpha, or
// 32-bit pixels of alpha 255 throughout; no longer once its texture is gone.
TEST_F(SurfaceTest, IsOpaqueWhenEveryUploadedTexelIs)
{
    struct Case
    {
        const char* what;
        uint8_t format;
        uint32_t lastPixel;
        bool opaque;
    };
    // For 32-bit pixels a single alpha below 255 decides, even 254. For the 16-bit formats the
    // format decides alone: RGB565 is opaque with a zero pixel, and ARGB4444 is not even with all
    // bits set.
    const Case cases[] = {
        {"opaque pixels", FormatARGB8888, 0xFF102030, true},
        {"one pixel of alpha 254", FormatARGB8888, 0xFE102030, false},
        {"one pixel of alpha 0", FormatARGB8888, 0x00102030, false},
        {"a format without alpha", FormatRGB565, 0, true},
        {"a format with alpha", FormatARGB4444, 0xFFFFFFFF, false},
    };
    for (const Case& c : cases)
    {
        CSurface* surface = Surface(4, 2, 0, c.format);
        // Eight pixels of 4 bytes fill the 32 bytes passed to Upload. The 16-bit cases need only
        // 16 of them, and the surplus is accepted.
        std::vector<uint32_t> pixels(8, 0xFFFFFFFF);
        pixels.back() = c.lastPixel;
        // Before any upload the answer is false, so a surface is not taken for opaque while
        // nothing is known of its texels.
        EXPECT_FALSE(surface->IsOpaque()) << c.what;
        ASSERT_TRUE(surface->Upload(pixels.data(), 32, 4, 2, c.format)) << c.what;
        EXPECT_EQ(surface->IsOpaque(), c.opaque) << c.what;
        surface->ReleaseTexture();
        EXPECT_FALSE(surface->IsOpaque()) << c.what;
    }
}

// Pictures decoded from files: a JPEG and a PNG without translucent texels
// are opaque, a PNG with one is not.
TEST_F(SurfaceTest, PicturesWithoutTranslucentTexelsAreOpaque)
{
    bw::tools::Canvas canvas(3, 2, bw::tools::Rgba{10, 20, 30, 255});
    m_Paths.push_back(m_Dir.File("opaque.png"));
    ASSERT_TRUE(bw::tools::WritePng(m_Paths.back(), canvas));
    CSurface* opaque = Surface(3, 2);
    opaque->SetPath(m_Paths.back().c_str());
    // The canvas changes only after the first PNG is written. The JPEG below is written from the
    // changed canvas and is still expected to be opaque, because JPEG stores no alpha.
    canvas.At(1, 1) = bw::tools::Rgba{200, 100, 50, 128};
    m_Paths.push_back(m_Dir.File("translucent.png"));
    ASSERT_TRUE(bw::tools::WritePng(m_Paths.back(), canvas));
    CSurface* translucent = Surface(3, 2);
    translucent->SetPath(m_Paths.back().c_str());
    m_Paths.push_back(m_Dir.File("picture.jpg"));
    ASSERT_TRUE(bw::tools::WriteJpeg(m_Paths.back(), canvas));
    CSurface* jpeg = Surface(3, 2);
    jpeg->SetPath(m_Paths.back().c_str());
    // The files are read in this loop; opacity is known only once the texels have been uploaded.
    for (CSurface* surface : {opaque, translucent, jpeg})
        ASSERT_NE(surface->GetD3DTexture(), nullptr) << surface->GetPath();
    EXPECT_TRUE(opaque->IsOpaque());
    EXPECT_FALSE(translucent->IsOpaque());
    EXPECT_TRUE(jpeg->IsOpaque());
}
