#include "graphics/fontmanager.h"

#include "core/littleendian.h"
#include "core/messagebox.h"
#include "core/resources.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "tests/graphics/datafolder.h"
#include "tests/graphics/fontfixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace
{
using bw::core::CFontManager;
using bw::diag::message::CMessageBoxRecorder;
using bw::graphics::CFont;
using bw::graphics::CSurface;
using bw::graphics::CTexture;
using bw::graphics::FontData;
using bw::graphics::FontGlyph;

const char* const kBadCache = "'fonts/main.xml.bindump' has wrong format version or is corrupted.";

// The textures the managers under test find, by image id.
std::map<std::string, const CTexture*>& Textures()
{
    static std::map<std::string, const CTexture*> textures;
    return textures;
}

const CTexture* FindTexture(const char* id)
{
    auto found = Textures().find(id);
    return found == Textures().end() ? nullptr : found->second;
}

std::string Declarations(const std::string& fonts)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<fonts>" + fonts + "</fonts>";
}

std::string Font(const std::string& id, const std::string& image, const std::string& file)
{
    return "<font id=\"" + id + "\" image=\"" + image + "\" file=\"" + file + "\"/>";
}

bwtest::FontSpec KernedSpec()
{
    bwtest::FontSpec spec = bwtest::LayoutFontSpec();
    spec.kernPairs = "AV VA Aa";
    spec.kernData = "-2 -1 3";
    return spec;
}

class FontManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Surface.reset(new CSurface(512, 64, 0));
        m_Texture.reset(new CTexture(m_Surface.get(), 0, 0));
        m_Surface2.reset(new CSurface(256, 128, 0));
        m_Animated.reset(new CTexture(
            m_Surface2.get(), 64, 64,
            {bw::graphics::UVRect{0, 0, 0.25f, 0.5f}, bw::graphics::UVRect{0.25f, 0, 0.5f, 0.5f}}));
        Textures() = {{"glyphs", m_Texture.get()}, {"frames", m_Animated.get()}};
        m_Data.Write("fonts/main.xml", bwtest::FontXml(KernedSpec()));
    }
    void TearDown() override
    {
        Textures().clear();
        m_Managers.clear();
        m_Texture.reset();
        m_Animated.reset();
    }

    // A manager over the data folder's loose files, loaded with fonts.
    CFontManager& Load(const std::string& fonts)
    {
        m_Pack.reset(new bw::core::CGamePack("game.pack"));
        m_Managers.emplace_back(new CFontManager(*m_Pack, &FindTexture));
        m_Declarations.reset(new bw::core::CResourceDeclarations());
        const std::string xml = Declarations(fonts);
        EXPECT_TRUE(m_Declarations->Parse(xml.data(), xml.size(), bw::Identifier()));
        m_Managers.back()->Load(*m_Declarations, nullptr);
        return *m_Managers.back();
    }

    bwtest::DataFolder m_Data;
    CMessageBoxRecorder m_Boxes;
    std::unique_ptr<CSurface> m_Surface, m_Surface2;
    std::unique_ptr<CTexture> m_Texture, m_Animated;
    std::unique_ptr<bw::core::CGamePack> m_Pack;
    std::unique_ptr<bw::core::CResourceDeclarations> m_Declarations;
    std::vector<std::unique_ptr<CFontManager>> m_Managers;
};

void ExpectSameTables(const FontData& a, const FontData& b)
{
    EXPECT_EQ(a.GetMetrics().PixHeight, b.GetMetrics().PixHeight);
    EXPECT_EQ(a.GetMetrics().Baseline, b.GetMetrics().Baseline);
    EXPECT_EQ(a.GetMetrics().Padding.Top, b.GetMetrics().Padding.Top);
    ASSERT_EQ(a.GetGlyphs().size(), b.GetGlyphs().size());
    for (size_t i = 0; i < a.GetGlyphs().size(); ++i)
    {
        const FontGlyph& x = a.GetGlyphs()[i];
        const FontGlyph& y = b.GetGlyphs()[i];
        EXPECT_EQ(0, std::memcmp(&x, &y, sizeof x)) << "glyph " << i;
    }
    ASSERT_EQ(a.GetPairs().size(), b.GetPairs().size());
    for (size_t i = 0; i < a.GetPairs().size(); ++i)
    {
        EXPECT_EQ(a.GetPairs()[i].Previous, b.GetPairs()[i].Previous);
        EXPECT_EQ(a.GetPairs()[i].Amount, b.GetPairs()[i].Amount);
    }
}

TEST_F(FontManagerTest, CacheWrittenFromXmlLoadsTheSameGlyphsAndKerning)
{
    CFontManager& fromXml = Load(Font("main", "glyphs", "fonts/main.xml"));
    const CFont* font = fromXml.GetItem("main");
    ASSERT_NE(nullptr, font);
    EXPECT_EQ(-2, font->GetStringWidth(L"AV") - 12 - 11);
    EXPECT_FLOAT_EQ(15.0f / 512, font->FindGlyph('b')->U2 - font->FindGlyph('b')->U1);
    ASSERT_TRUE(fromXml.SaveBindumps());
    const std::string cache = bwtest::ReadFile(m_Data.Path() + "/fonts/main.xml.bindump");
    ASSERT_EQ(bwtest::TestFont(KernedSpec()).Block(), std::vector<unsigned char>(cache.begin(), cache.end()));

    // The XML is gone: only the cache can give the font now.
    std::filesystem::remove(m_Data.Path() + "/fonts/main.xml");
    CFontManager& fromCache = Load(Font("main", "glyphs", "fonts/main.xml"));
    const CFont* cached = fromCache.GetItem("main");
    ASSERT_NE(nullptr, cached);
    ExpectSameTables(*font->GetData(), *cached->GetData());
    EXPECT_EQ(font->GetStringWidth(L"AVa VAa"), cached->GetStringWidth(L"AVa VAa"));
    EXPECT_TRUE(m_Boxes.Boxes().empty());
    // A table read from a cache is not written again.
    std::filesystem::remove(m_Data.Path() + "/fonts/main.xml.bindump");
    EXPECT_TRUE(fromCache.SaveBindumps());
    EXPECT_FALSE(std::filesystem::exists(m_Data.Path() + "/fonts/main.xml.bindump"));
}

TEST_F(FontManagerTest, BadCacheIsReportedAndTheXmlRead)
{
    std::vector<unsigned char> block = bwtest::TestFont(KernedSpec()).Block();
    // Size field one less than the length; then a glyph's pairs beyond the end.
    bw::core::WriteU32LE(&block[4], static_cast<uint32_t>(block.size() - 1));
    std::vector<unsigned char> offsets = bwtest::TestFont(KernedSpec()).Block();
    bw::core::WriteU32LE(&offsets[48 + 36 * 2 + 32], static_cast<uint32_t>(offsets.size()));
    bw::core::WriteU32LE(&offsets[48 + 36 * 2 + 28], 1);
    for (const auto& bad : {block, offsets})
    {
        m_Data.Write("fonts/main.xml.bindump", std::string(bad.begin(), bad.end()));
        const size_t before = m_Boxes.Boxes().size();
        const CFont* font = Load(Font("main", "glyphs", "fonts/main.xml")).GetItem("main");
        ASSERT_EQ(before + 1, m_Boxes.Boxes().size());
        EXPECT_EQ("Error", m_Boxes.Boxes().back().caption);
        EXPECT_EQ(kBadCache, m_Boxes.Boxes().back().text);
        ASSERT_NE(nullptr, font);
        EXPECT_EQ(12 + 11 - 2, font->GetStringWidth(L"AV"));
        EXPECT_NE(
            m_Data.LogText().find("[font][3]: fonts/main.xml.bindump refused: font glyphs compiled from "
                                  "fonts/main.xml instead\n"),
            std::string::npos);
    }
}

TEST_F(FontManagerTest, LanguageOverlayXmlWinsOverTheCache)
{
    bw::core::SetUserLanguageQuery(
        [](char* language)
        {
            std::strcpy(language, "de");
            return true;
        });
    const std::vector<unsigned char> block = bwtest::TestFont(KernedSpec()).Block();
    m_Data.Write("fonts/main.xml.bindump", std::string(block.begin(), block.end()));
    bwtest::FontSpec german = KernedSpec();
    german.glyphs.push_back({0xDF, 13});
    m_Data.Write("!langs/de/fonts/main.xml", bwtest::FontXml(german));
    const CFont* font = Load(Font("main", "glyphs", "fonts/main.xml")).GetItem("main");
    bw::core::SetUserLanguageQuery(nullptr);
    ASSERT_NE(nullptr, font);
    EXPECT_NE(nullptr, font->FindGlyph(0xDF));
}

TEST_F(FontManagerTest, DeclarationsOfOneFileShareOneTable)
{
    CFontManager& fonts =
        Load(Font("big", "glyphs", "fonts/main.xml") +
             "<group id=\"more\"><font id=\"small\" image=\"glyphs\" file=\"fonts/main.xml\" "
             "color=\"-16776961\"/></group>");
    const CFont* big = fonts.GetItem("big");
    const CFont* small = fonts.GetItem("small");
    ASSERT_NE(nullptr, big);
    ASSERT_NE(nullptr, small);
    EXPECT_EQ(big->GetData(), small->GetData());
    EXPECT_EQ(bw::graphics::Color(0, 0, 255, 255), small->GetColor());
    EXPECT_EQ(bw::graphics::Color(255, 255, 255, 255), big->GetColor());
    EXPECT_EQ(std::string("small"), small->GetName().c_str());
    EXPECT_EQ(m_Texture.get(), small->GetTexture());
    EXPECT_EQ(20, small->PixHeight);
    EXPECT_EQ(10, small->SpaceWidth);
    EXPECT_EQ(5, small->LineSpacing);
    EXPECT_STREQ("small", fonts.GetItemId(*small));
    const CFont copy = *small;
    EXPECT_EQ(nullptr, fonts.GetItemId(copy));
    EXPECT_EQ(nullptr, fonts.GetItem("unknown"));
}

TEST_F(FontManagerTest, FontsWithoutTextureOrTableAreLoggedAndLeftOut)
{
    m_Data.Write("fonts/broken.xml", "<?xml version=\"1.0\"?>\n<Font><Char Code=\"A\"</Font>");
    CFontManager& fonts =
        Load(Font("a", "missing", "fonts/main.xml") + Font("b", "glyphs", "fonts/none.xml") +
             Font("c", "frames", "fonts/main.xml") + Font("d", "glyphs", "fonts/broken.xml") +
             Font("e", "glyphs", "fonts/main.xml"));
    for (const char* id : {"a", "b", "c", "d"})
        EXPECT_EQ(nullptr, fonts.GetItem(id)) << id;
    EXPECT_NE(nullptr, fonts.GetItem("e"));
    const std::string log = m_Data.LogText();
    EXPECT_NE(std::string::npos, log.find("[font][3]: Cannot find 'a' font's texture 'missing'\n"));
    EXPECT_NE(std::string::npos,
              log.find("[font][3]: Cannot find 'b' font's properties file 'fonts/none.xml'\n"));
    EXPECT_NE(std::string::npos, log.find("[font][3]: Font 'c' texture 'frames' has more than one frame\n"));
    EXPECT_NE(std::string::npos,
              log.find("[font][3]: Cannot read 'd' font's properties file 'fonts/broken.xml'\n"));
}

// A file that gives a font no glyph is refused with one line naming the file,
// the element and the attribute: a declaration naming the declarations' own
// file, or a font file without Char. The declarations file read as a font's
// is not told of line by line.
TEST_F(FontManagerTest, AGlyphFileWithoutGlyphsIsRefusedAndTold)
{
    const std::string declarations =
        Declarations(Font("self", "glyphs", "properties/fonts.xml") +
                     Font("bare", "glyphs", "fonts/bare.xml") + Font("main", "glyphs", "fonts/main.xml"));
    m_Data.Write("properties/fonts.xml", declarations);
    m_Data.Write("fonts/bare.xml", "<?xml version=\"1.0\"?>\n<Font Space=\"5\"/>");
    m_Pack.reset(new bw::core::CGamePack("game.pack"));
    m_Managers.emplace_back(new CFontManager(*m_Pack, &FindTexture));
    m_Declarations.reset(new bw::core::CResourceDeclarations());
    ASSERT_TRUE(m_Declarations->LoadXml("properties/fonts.xml", bw::Identifier()));
    CFontManager& fonts = *m_Managers.back();
    fonts.Load(*m_Declarations, nullptr);
    fonts.Load(*m_Declarations, nullptr);
    EXPECT_EQ(nullptr, fonts.GetItem("self"));
    EXPECT_EQ(nullptr, fonts.GetItem("bare"));
    EXPECT_NE(nullptr, fonts.GetItem("main"));
    const std::string log = m_Data.LogText();
    const std::string self =
        "[font][2]: properties/fonts.xml: fonts/font[self]: attribute \"file\" names the "
        "declarations' own file as the glyphs': \"properties/fonts.xml\", no font is used\n";
    const std::string bare =
        "[font][2]: fonts/bare.xml: Font: holds no Char for font: \"bare\", no font is used\n";
    for (const std::string& line : {self, bare})
    {
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
        EXPECT_EQ(log.find(line), log.rfind(line)) << line;
    }
    EXPECT_EQ(log.find("properties/fonts.xml: fonts/font[main]"), std::string::npos) << log;
    EXPECT_EQ(log.find("is ignored"), std::string::npos) << log;
}

TEST_F(FontManagerTest, ReloadKeepsLoadedFontsInPlaceAndCountsEveryDeclaration)
{
    CFontManager& fonts = Load(Font("main", "glyphs", "fonts/main.xml"));
    const CFont* before = fonts.GetItem("main");
    bw::core::CResourceDeclarations more;
    const std::string xml =
        Declarations(Font("main", "glyphs", "fonts/main.xml") + Font("extra", "glyphs", "fonts/main.xml") +
                     Font("lost", "missing", "fonts/main.xml"));
    ASSERT_TRUE(more.Parse(xml.data(), xml.size(), bw::Identifier()));
    int progress = 0;
    fonts.Reload(more, &progress);
    EXPECT_EQ(3, progress);
    EXPECT_EQ(before, fonts.GetItem("main"));
    EXPECT_NE(nullptr, fonts.GetItem("extra"));
    EXPECT_EQ(nullptr, fonts.GetItem("lost"));
    progress = 0;
    fonts.Load(more, &progress);
    EXPECT_EQ(3, progress);
    CFont reloaded;
    EXPECT_TRUE(fonts.ReloadItem(more.GetDeclarations()[2], reloaded));
}

TEST_F(FontManagerTest, CacheThatCannotBeWrittenIsReportedAndTheOthersWritten)
{
    m_Data.Write("fonts/other.xml", bwtest::FontXml(bwtest::LayoutFontSpec()));
    std::filesystem::create_directories(m_Data.Path() + "/fonts/main.xml.bindump");
    CFontManager& fonts =
        Load(Font("main", "glyphs", "fonts/main.xml") + Font("other", "glyphs", "fonts\\other.xml"));
    EXPECT_FALSE(fonts.SaveBindumps());
    EXPECT_NE(std::string::npos,
              m_Data.LogText().find("[font][3]: Cannot write font cache 'fonts/main.xml.bindump': "));
    EXPECT_TRUE(std::filesystem::is_regular_file(m_Data.Path() + "/fonts/other.xml.bindump"));
}
} // namespace
