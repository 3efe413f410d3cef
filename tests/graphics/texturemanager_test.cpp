#include "graphics/texturemanager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "backends/d3d9/d3d9seam.h"
#include "core/gamepack.h"
#include "core/timemanager.h"
#include "graphics/image.h"
#include "graphics/imagedecoder.h"
#include "graphics/texturedecl.h"
#include "tests/graphics/datafolder.h"
#include "tests/graphics/fontfixture.h"
#include "tests/graphics/rendertestsupport.h"
#include "tests/support/isolation.h"

using namespace bw::graphics;
using bw::core::CTextureManager;
using bwtest::DataFolder;

namespace
{
const uint32_t kMB = 1024 * 1024;

std::string Xml(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n" + body + "</resources>\n";
}

bw::tools::Rgba ToRgba(uint32_t argb)
{
    return {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)};
}

// Renders on a 64x64 window with the folder's table turned into textures.
class TextureManagerTest : public bwtest::RendererTest
{
protected:
    void TearDown() override
    {
        bwtest::ForgetTextureInfo();
        RendererTest::TearDown();
    }

    CTextureManager* Manager() { return CTextureManager::Instance(); }

    // Declares one whole-picture image per (id, path, size, colour).
    struct Picture
    {
        std::string id, path;
        int width, height;
        uint32_t colour;
    };
    void Declare(const std::vector<Picture>& pictures, bool allOnDemand = true)
    {
        std::string surfaces, images;
        for (const Picture& p : pictures)
        {
            m_Data.Picture(p.path, p.width, p.height, ToRgba(p.colour));
            surfaces += "<surface path=\"" + p.path + "\" width=\"" + std::to_string(p.width) +
                        "\" height=\"" + std::to_string(p.height) + "\"/>";
            images += "<image id=\"" + p.id + "\" path=\"" + p.path + "\" cols=\"1\" rows=\"1\"/>";
        }
        ASSERT_NO_FATAL_FAILURE(Build(
            "<surfaces>" + surfaces + "</surfaces><group id=\"g\">" + images + "</group>", allOnDemand));
    }
    void Build(const std::string& body, bool allOnDemand = true)
    {
        m_Data.Write("properties/resources.xml", Xml(body));
        ASSERT_TRUE(CTexturesBindump::Instance()->Load());
        Manager()->SetAllOnDemand(allOnDemand);
        Manager()->CreateTextureInfo(CTexturesBindump::Instance());
    }
    // One frame at this application time with the image drawn over the window.
    bwtest::Frame DrawAt(int time, const char* id)
    {
        bw::core::CTimeManager::GetInstance()->GetRootGroup()->SetTime(time);
        EXPECT_TRUE(m_Renderer->BeginScene());
        CImage image(Manager()->GetItem(id));
        image.Draw(m_Renderer.get(), bw::misc::Rect<float>(0, 0, 64, 64));
        return Present();
    }
    CSurface* SurfaceOf(const char* id) { return Manager()->GetItem(id)->GetSurface(); }

    DataFolder m_Data;
};

// The process's pack takes the language of the locale while this lives, and
// the environment's again after: it asks when it is made, which an earlier
// test may have done.
class PackLanguage
{
public:
    explicit PackLanguage(const char* locale)
    {
        m_Locale.emplace("LC_ALL", locale);
        bw::core::CGamePack::GetInstance()->SetUpLanguage();
    }
    ~PackLanguage()
    {
        m_Locale.reset();
        bw::core::CGamePack::GetInstance()->SetUpLanguage();
    }

private:
    std::optional<bwtest::ScopedEnv> m_Locale;
};

bool IsLoaded(const CSurface* s)
{
    return s->IsValid() && !(s->GetFlags() & SurfaceUnloaded);
}
} // namespace

// Surfaces get their texture on first draw; past 128 MB the least recently
// used on-demand surfaces go until 96 MB are left, and come back with the same
// pixels when drawn again.
TEST_F(TextureManagerTest, LoadsOnFirstDrawEvictsPastTheBudgetAndReloads)
{
    Open(64, 64, 64, 64);
    const uint32_t colours[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    std::vector<Picture> pictures;
    for (int i = 0; i < 6; ++i)
        pictures.push_back(
            {"d" + std::to_string(i + 1), "big/d" + std::to_string(i + 1) + ".png", 2048, 2048, colours[i]});
    ASSERT_NO_FATAL_FAILURE(Declare(pictures));
    for (int i = 1; i <= 6; ++i)
    {
        const CSurface* s = SurfaceOf(("d" + std::to_string(i)).c_str());
        EXPECT_EQ(s->GetFlags(), SurfaceOnDemand | SurfaceUnloaded);
        EXPECT_FALSE(s->IsValid());
    }
    // 48 MB that are not on demand and stay.
    CSurface* pad = Manager()->CreateSurface(4096, 3072);
    ASSERT_NE(pad, nullptr);
    ASSERT_EQ(Manager()->GetMemoryUse(), 48 * kMB);

    for (int i = 1; i <= 4; ++i)
    {
        const std::string id = "d" + std::to_string(i);
        EXPECT_EQ(DrawAt(10 * i, id.c_str()).At(32, 32), colours[i - 1]) << id;
        EXPECT_TRUE(IsLoaded(SurfaceOf(id.c_str()))) << id;
    }
    EXPECT_EQ(Manager()->GetMemoryUse(), 112 * kMB);
    DrawAt(50, "d1"); // d1 becomes the most recently used
    DrawAt(60, "d5"); // 128 MB: at the limit, nothing goes
    EXPECT_EQ(Manager()->GetMemoryUse(), 128 * kMB);
    EXPECT_EQ(DrawAt(70, "d6").At(10, 10), colours[5]);
    // 144 MB: d2, d3 and d4, the least recently used, go; 96 MB are left.
    EXPECT_EQ(Manager()->GetMemoryUse(), 96 * kMB);
    for (const char* gone : {"d2", "d3", "d4"})
    {
        EXPECT_FALSE(SurfaceOf(gone)->IsValid()) << gone;
        EXPECT_TRUE(SurfaceOf(gone)->GetFlags() & SurfaceUnloaded) << gone;
    }
    for (const char* kept : {"d1", "d5", "d6"})
        EXPECT_TRUE(IsLoaded(SurfaceOf(kept))) << kept;
    EXPECT_TRUE(pad->IsValid());

    const bwtest::Frame again = DrawAt(80, "d3");
    EXPECT_EQ(again.Count(colours[2], 0, 0, 64, 64), 64u * 64u);
    EXPECT_TRUE(IsLoaded(SurfaceOf("d3")));
    EXPECT_EQ(Manager()->GetMemoryUse(), 112 * kMB);
}

TEST_F(TextureManagerTest, AllOnDemandOffLeavesDeclaredFlags)
{
    Open(64, 64, 64, 64);
    m_Data.Picture("a!nearest.png", 4, 4, {255, 0, 0, 255});
    ASSERT_NO_FATAL_FAILURE(Build("<surfaces><surface path=\"a!nearest.png\" width=\"4\" "
                                  "height=\"4\"/></surfaces><group id=\"g\">"
                                  "<image id=\"a\" path=\"a!nearest.png\" cols=\"1\" rows=\"1\"/></group>",
                                  false));
    EXPECT_EQ(SurfaceOf("a")->GetFlags(), texlayout::SurfaceRecordNearest);
    EXPECT_EQ(DrawAt(5, "a").At(0, 0), 0xFFFF0000u);
    EXPECT_TRUE(SurfaceOf("a")->IsValid());
}

// Look-ups; an image whose path names no declared surface is logged and draws
// nothing.
TEST_F(TextureManagerTest, LookUps)
{
    Open(64, 64, 64, 64);
    EXPECT_EQ(Manager()->GetItem("a"), nullptr); // before the table
    m_Data.Picture("a.png", 8, 8, {0, 0, 255, 255});
    ASSERT_NO_FATAL_FAILURE(Build("<surfaces><surface path=\"a.png\" width=\"8\" "
                                  "height=\"8\"/></surfaces><group id=\"g\">"
                                  "<image id=\"a\" path=\"a.png\" cols=\"1\" rows=\"1\"/><image "
                                  "id=\"lost\" path=\"b.png\" cols=\"1\" "
                                  "rows=\"1\"/></group>"));
    ASSERT_NE(Manager()->GetItem("a"), nullptr);
    EXPECT_STREQ(Manager()->GetItemId(*Manager()->GetItem("a")), "a");
    EXPECT_EQ(Manager()->GetItem(""), nullptr);
    EXPECT_EQ(Manager()->GetItem(nullptr), nullptr);
    EXPECT_EQ(Manager()->GetItem("b"), nullptr);
    EXPECT_EQ(Manager()->GetItem(std::string(100, 'a').c_str()), nullptr);
    EXPECT_STREQ(Manager()->GetItemId(CTexture()), "");

    CTexture* lost = Manager()->GetItem("lost");
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->GetSurface(), nullptr);
    EXPECT_EQ(DrawAt(5, "lost").Count(0xFF000000, 0, 0, 64, 64), 64u * 64u);
}

// An image whose path names no declared surface is told once: with its
// element by the table built from XML, by the texture manager when the table
// comes from its cache.
TEST_F(TextureManagerTest, AnImageWithoutSurfaceIsToldOnceWhereverItsTableComesFrom)
{
    Open(64, 64, 64, 64);
    m_Data.Picture("a.png", 8, 8, {0, 0, 255, 255});
    const auto count = [](const std::string& text, const std::string& line)
    {
        size_t found = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++found;
        return found;
    };
    const std::string fromXml =
        "[texman][2]: properties/resources.xml: resources/group[g]/image[lost]: "
        "attribute \"path\" names no declared surface: \"b.png\", no surface is used\n";
    const std::string fromCache = "[texman][2]: properties/resources.bindump: has an image that names no "
                                  "declared surface: \"lost\", no surface is used\n";
    ASSERT_NO_FATAL_FAILURE(Build("<surfaces><surface path=\"a.png\" width=\"8\" height=\"8\"/></surfaces>"
                                  "<group id=\"g\"><image id=\"lost\" path=\"b.png\" cols=\"1\" rows=\"1\"/>"
                                  "</group>"));
    EXPECT_EQ(Manager()->GetItem("lost")->GetSurface(), nullptr);
    const std::string built = m_Data.LogText();
    EXPECT_EQ(count(built, fromXml), 1u) << built;
    EXPECT_EQ(count(built, "lost"), 1u) << built;

    ASSERT_TRUE(CTexturesBindump::Instance()->Save());
    Manager()->DestroyTextureInfo();
    for (int start = 0; start < 2; ++start)
    {
        ASSERT_TRUE(CTexturesBindump::Instance()->Load());
        Manager()->CreateTextureInfo(CTexturesBindump::Instance());
        EXPECT_EQ(Manager()->GetItem("lost")->GetSurface(), nullptr);
        Manager()->DestroyTextureInfo();
    }
    const std::string cached = m_Data.LogText().substr(built.size());
    EXPECT_NE(cached.find("textures read from properties/resources.bindump"), std::string::npos) << cached;
    EXPECT_EQ(count(cached, fromCache), 1u) << cached;
    EXPECT_EQ(count(cached, "lost"), 1u) << cached;
}

TEST_F(TextureManagerTest, PicturesThatCannotBeLoadedAreLoggedAndDrawNothing)
{
    Open(64, 64, 64, 64);
    m_Data.Picture("small.png", 16, 16, {255, 255, 255, 255});
    // Declared larger than the picture, with a part, so that it is not measured.
    ASSERT_NO_FATAL_FAILURE(Build("<surfaces><surface path=\"small.png\" width=\"64\" height=\"64\"/>"
                                  "<surface path=\"gone.png\" width=\"8\" "
                                  "height=\"8\"/></surfaces><group id=\"g\">"
                                  "<image id=\"small\" path=\"small.png\"><part rect_w=\"16\" "
                                  "rect_h=\"16\"/></image>"
                                  "<image id=\"gone\" path=\"gone.png\"><part rect_w=\"8\" "
                                  "rect_h=\"8\"/></image></group>"));
    EXPECT_EQ(DrawAt(5, "small").Count(0xFFFFFFFF, 0, 0, 64, 64), 0u);
    EXPECT_EQ(DrawAt(6, "gone").Count(0xFFFFFFFF, 0, 0, 64, 64), 0u);
    const std::string log = m_Data.LogText();
    EXPECT_NE(log.find("[graphics][2]: small.png: does not fit its surface of 64x64: \"16x16\"\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("[graphics][2]: gone.png: cannot be read: \"there is no such file\"\n"),
              std::string::npos)
        << log;
}

namespace
{
size_t CountOf(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

std::string Png(int width, int height)
{
    return bw::tools::EncodePng(bw::tools::Canvas(width, height, bw::tools::Rgba{0, 255, 0, 255}));
}

// Cut in the middle of its picture data: the header and tables are whole.
std::string CutJpeg(int width, int height)
{
    const std::string jpeg = bw::tools::EncodeJpeg(
        bw::tools::RgbSamples(bw::tools::Canvas(width, height, bw::tools::Rgba{0, 0, 255, 255})), 90);
    const size_t scan = jpeg.find("\xFF\xDA");
    return jpeg.substr(0, scan + (jpeg.size() - scan) / 2);
}
} // namespace

// A picture that cannot be read or decoded is told once for the file for the
// life of the process: over 300 frames, whichever road draws it (an image, a
// texture, a surface, a font page, a picture loaded as the logos are),
// after its surface was unloaded and loaded again, and after the textures
// were made again from a new table.
TEST_F(TextureManagerTest, APictureThatCannotBeDrawnIsToldOnceForTheFile)
{
    Open(64, 64, 64, 64);
    const std::string png = Png(32, 32);
    std::string crc = png;
    crc[crc.find("IHDR") + 6] ^= 0x55;
    const struct
    {
        const char* path;
        bool present;
        std::string bytes;
        const char* line;
    } pictures[] = {
        {"t/missing.png", false, "", "cannot be read: \"there is no such file\""},
        {"t/empty.png", true, "", "cannot be read: \"the file is empty or unreadable\""},
        {"t/cut.png", true, png.substr(0, png.size() / 2), "cannot be decoded: \"PNG: Read Error\""},
        {"t/crc.png", true, crc, "cannot be decoded: \"PNG: IHDR: CRC error\""},
        {"t/huge.png", true, Png(65535, 1), "cannot be decoded: \"PNG: Invalid IHDR data\""},
        {"t/cut.jpg", true, CutJpeg(64, 64),
         "is damaged: \"JPEG: Premature end of JPEG file\", what could be decoded is used"},
    };
    std::string surfaces, images;
    for (const auto& p : pictures)
    {
        if (p.present)
            m_Data.Write(p.path, p.bytes);
        // Measured when the table is built, as a whole-picture image is.
        surfaces += std::string("<surface path=\"") + p.path + "\"/>";
        images += std::string("<image id=\"") + p.path + "\" path=\"" + p.path + "\" cols=\"1\" rows=\"1\"/>";
    }
    const std::string body = "<surfaces>" + surfaces + "</surfaces><group id=\"g\">" + images + "</group>";
    ASSERT_NO_FATAL_FAILURE(Build(body));

    bwtest::TestFont font(bwtest::LayoutFontSpec(), 32, 32);
    for (int frame = 0; frame < 300; ++frame)
    {
        bw::core::CTimeManager::GetInstance()->GetRootGroup()->SetTime(frame * 10);
        ASSERT_TRUE(m_Renderer->BeginScene());
        for (const auto& p : pictures)
        {
            CTexture* texture = Manager()->GetItem(p.path);
            ASSERT_NE(texture, nullptr) << p.path;
            switch (frame % 5)
            {
            case 0:
                CImage(texture).Draw(m_Renderer.get(), bw::misc::Rect<float>(0, 0, 64, 64));
                break;
            case 1:
                m_Renderer->RenderTexture(texture, bw::misc::Rect<float>(0, 0, 64, 64), 0u,
                                          Color(255, 255, 255, 255));
                break;
            case 2:
                if (texture->GetSurface())
                    texture->GetSurface()->GetD3DTexture();
                break;
            case 3:
                font.Font().SetTexture(texture);
                m_Renderer->RenderText(&font.Font(), L"ab", bw::misc::Rect<int>(0, 0, 64, 64), 0, 0,
                                       Color(255, 255, 255, 255), Color(0, 0, 0, 0), Color(0, 0, 0, 0),
                                       Color(0, 0, 0, 0), -1, -1);
                break;
            default:
            {
                // The logos' road: measured, decoded and uploaded by hand.
                bw::misc::imagelib::CImageBuffer picture;
                int width = 0, height = 0;
                bw::misc::imagelib::GetImageSize(p.path, &width, &height);
                bw::misc::imagelib::LoadImage(p.path, &picture);
                break;
            }
            }
        }
        Present();
        if (frame == 100)
            Manager()->UnloadAllOnDemandSurfaces();
        if (frame == 200)
        {
            // New surfaces and textures over a table built again.
            bwtest::ForgetTextureInfo();
            ASSERT_NO_FATAL_FAILURE(Build(body));
        }
    }
    const std::string log = m_Data.LogText();
    for (const auto& p : pictures)
    {
        EXPECT_EQ(CountOf(log, std::string("[graphics][2]: ") + p.path + ": " + p.line + "\n"), 1u)
            << p.path << "\n"
            << log;
        EXPECT_EQ(CountOf(log, p.path), 1u) << "one line names " << p.path << "\n" << log;
    }
    // The part of the JPEG that is there still draws: its first rows are
    // blue, within the tolerance of the encoding.
    const uint32_t top = DrawAt(5000, "t/cut.jpg").At(32, 2);
    EXPECT_LE(top & 0xFFFF00, 0x040400u) << std::hex << top;
    EXPECT_GE(top & 0xFF, 0xF8u) << std::hex << top;
}

// A device that cannot make a surface's texture is logged once, until the
// surface loads. A picture that does not fit its surface is told once for
// what it is: the same misfit again is not news, another one is.
TEST_F(TextureManagerTest, ASurfaceThatCannotBeLoadedIsReportedOnce)
{
    Open(64, 64, 64, 64);
    m_Data.Picture("small.png", 16, 16, {255, 255, 255, 255});
    ASSERT_NO_FATAL_FAILURE(
        Build("<surfaces><surface path=\"small.png\" width=\"64\" height=\"64\"/>"
              "<surface path=\"gone.png\"/></surfaces><group id=\"g\">"
              "<image id=\"small\" path=\"small.png\"><part rect_w=\"16\" rect_h=\"16\"/></image>"
              "<image id=\"gone\" path=\"gone.png\" cols=\"1\" rows=\"1\"/></group>"));
    for (int frame = 0; frame < 4; ++frame)
    {
        DrawAt(5 + frame, "small");
        DrawAt(5 + frame, "gone");
    }
    const std::string misfit = "[graphics][2]: small.png: does not fit its surface of 64x64: ";
    std::string log = m_Data.LogText();
    EXPECT_EQ(1u, CountOf(log, misfit + "\"16x16\"\n")) << log;
    EXPECT_EQ(1u, CountOf(log, "gone.png")) << log;
    EXPECT_EQ(0u, CountOf(log, "Can't create surface")) << log;

    m_Data.Picture("small.png", 64, 64, {255, 255, 255, 255});
    SurfaceOf("small")->ReleaseTexture();
    EXPECT_EQ(DrawAt(9, "small").Count(0xFFFFFFFF, 0, 0, 64, 64), 64u * 64u);
    for (int side : {16, 32, 16})
    {
        m_Data.Picture("small.png", side, side, {255, 255, 255, 255});
        SurfaceOf("small")->ReleaseTexture();
        DrawAt(10 + side, "small");
    }
    log = m_Data.LogText();
    EXPECT_EQ(1u, CountOf(log, misfit + "\"16x16\"\n")) << log;
    EXPECT_EQ(1u, CountOf(log, misfit + "\"32x32\"\n")) << log;

    // The device refuses the texture: logged once until the surface loads.
    m_Data.Picture("small.png", 64, 64, {255, 255, 255, 255});
    SurfaceOf("small")->ReleaseTexture();
    EXPECT_EQ(DrawAt(39, "small").Count(0xFFFFFFFF, 0, 0, 64, 64), 64u * 64u);
    d3d9seam::FailNext(d3d9seam::Call::CreateTexture, E_FAIL, 3);
    SurfaceOf("small")->ReleaseTexture();
    for (int frame = 0; frame < 4; ++frame)
        DrawAt(40 + frame, "small");
    EXPECT_TRUE(SurfaceOf("small")->IsValid());
    EXPECT_EQ(1u, CountOf(m_Data.LogText(), "[texman][3]: Can't create surface\n")) << m_Data.LogText();
}

TEST_F(TextureManagerTest, PreloadingLoadsTheSurfacesUnderAPrefix)
{
    Open(64, 64, 64, 64);
    ASSERT_NO_FATAL_FAILURE(Declare({{"a", "pre/a.png", 8, 8, 0xFFFF0000},
                                     {"b", "pre/b.png", 8, 8, 0xFF00FF00},
                                     {"c", "other/c.png", 8, 8, 0xFF0000FF}}));
    Manager()->PreloadSurfacesByPrefix("nothing/");
    EXPECT_FALSE(Manager()->IsPreloading());
    Manager()->Update();
    Manager()->PreloadSurfacesByPrefix("pre");
    EXPECT_TRUE(Manager()->IsPreloading());
    while (Manager()->IsPreloading())
        Manager()->Update();
    EXPECT_TRUE(SurfaceOf("a")->IsValid());
    EXPECT_TRUE(SurfaceOf("b")->IsValid());
    EXPECT_FALSE(SurfaceOf("c")->IsValid());
}

// A surface whose picture has a variant in the language folder takes that
// picture's size, and its images become one whole-surface frame (half size
// for "_2!" pictures).
TEST_F(TextureManagerTest, LocalizedSurfacesTakeTheLanguageFoldersPicture)
{
    const PackLanguage german("de_DE.UTF-8");
    Open(64, 64, 64, 64);
    m_Data.Picture("!langs/de/map.png", 100, 50, {0, 255, 0, 255});
    m_Data.Picture("!langs/de/map_2!.png", 100, 50, {0, 0, 255, 255});
    ASSERT_NO_FATAL_FAILURE(Build("<surfaces><surface path=\"map.png\" width=\"1024\" height=\"512\"/>"
                                  "<surface path=\"map_2!.png\" width=\"1024\" "
                                  "height=\"512\"/></surfaces><group id=\"g\">"
                                  "<image id=\"map\" path=\"map.png\"><part rect_x=\"10\" rect_w=\"20\" "
                                  "rect_h=\"20\"/></image>"
                                  "<image id=\"half\" path=\"map_2!.png\"><part rect_w=\"20\" "
                                  "rect_h=\"20\"/></image></group>"));
    const CTexture* map = Manager()->GetItem("map");
    EXPECT_EQ(map->GetSurface()->GetWidth(), 100u);
    EXPECT_EQ(map->GetSurface()->GetHeight(), 50u);
    EXPECT_EQ(map->GetWidth(), 100);
    EXPECT_EQ(map->GetHeight(), 50);
    EXPECT_EQ(map->GetSurfaceRect().u1, 0.0f);
    EXPECT_EQ(map->GetSurfaceRect().u2, 1.0f);
    EXPECT_STREQ(Manager()->GetItemId(*map), "map");
    EXPECT_EQ(Manager()->GetItem("half")->GetWidth(), 50);
    EXPECT_EQ(Manager()->GetItem("half")->GetHeight(), 25);
    EXPECT_EQ(DrawAt(5, "map").At(32, 32), 0xFF00FF00u);
}

// The table the textures point into is not loaded a second time (from its
// XML or from a cache): the call is refused, logged, and the textures keep
// drawing what they drew.
TEST_F(TextureManagerTest, TheTableInUseIsNotLoadedAgain)
{
    Open(64, 64, 64, 64);
    ASSERT_NO_FATAL_FAILURE(Declare({{"a", "a.png", 8, 8, 0xFFFF0000}}));
    CTexture* texture = Manager()->GetItem("a");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(DrawAt(5, "a").At(32, 32), 0xFFFF0000u);

    m_Data.Picture("b.png", 8, 8, ToRgba(0xFF0000FF));
    m_Data.Write("properties/resources.xml",
                 Xml("<surfaces><surface path=\"b.png\" width=\"8\" height=\"8\"/></surfaces>"
                     "<group id=\"g\"><image id=\"b\" path=\"b.png\" cols=\"1\" rows=\"1\"/></group>"));
    CTexturesBindump* table = CTexturesBindump::Instance();
    const uint8_t* bytes = table->GetTable();
    EXPECT_FALSE(table->Load());
    const std::string xml = bwtest::ReadFile(m_Data.Path() + "/properties/resources.xml");
    EXPECT_FALSE(table->BuildFromXml(xml.data(), xml.size()));
    EXPECT_EQ(table->GetTable(), bytes);
    EXPECT_EQ(Manager()->GetItem("a"), texture);
    EXPECT_EQ(Manager()->GetItem("b"), nullptr);
    EXPECT_EQ(DrawAt(6, "a").At(32, 32), 0xFFFF0000u);
    const std::string refused =
        "[texman][3]: Textures table is in use by the texture manager: it is not loaded again\n";
    const std::string log = m_Data.LogText();
    ASSERT_NE(log.find(refused), std::string::npos) << log;
    // The second refusal, the same line again, is folded into the log's count.
    EXPECT_NE(log.find("[texman][3]: ... repeated 1 time\n", log.find(refused)), std::string::npos)
        << "each refusal is logged\n"
        << log;

    // Another table is free to load: the maintenance run writes its own.
    CTexturesBindump fresh;
    EXPECT_TRUE(fresh.Load());
    EXPECT_NE(fresh.FindImage(bw::graphics::ImageId("b")), nullptr);
}
