/*
 * Builds the data folder the anim tests run in. A global test environment, set up before the first
 * test, makes a working folder, fills it with one-colour pictures and the XML that declares them,
 * then loads those declarations and a font. The free functions write and remove clip files by
 * relative path, so they count on that folder being current. LoadClips puts them together: old
 * clip files go, new XML is written and the loader singleton reads it.
 */
#include "tests/anim/animtest.h"

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "core/resources.h"
#include "graphics/fontmanager.h"
#include "graphics/texturedecl.h"
#include "graphics/texturemanager.h"
#include "tests/graphics/fontfixture.h"
#include "tests/support/testsupport.h"
#include "tools/samplepictures/picturefile.h"

namespace animtest
{
namespace
{
struct Picture
{
    const char* id;
    int size;
    bw::tools::Rgba colour;
};

const Picture kPictures[] = {{"red", 16, {255, 0, 0, 255}},
                             {"green", 16, {0, 255, 0, 255}},
                             {"blue", 16, {0, 0, 255, 255}},
                             {"white", 4, {255, 255, 255, 255}},
                             {"glyphs", 512, {255, 255, 255, 255}}};

class DataEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Comes first, because the pictures and XML files below are written by relative path and
        // land in whatever folder is current.
        m_Dir.reset(new bwtest::WorkingDir());
        std::string surfaces, images;
        for (const Picture& p : kPictures)
        {
            const std::string path = std::string("textures/") + p.id + ".png";
            std::filesystem::create_directories("textures");
            // The size is the width; the height follows it up to 64, so "red" is 16 x 16 and
            // "glyphs" 512 x 64.
            const int height = p.size > 64 ? 64 : p.size;
            bw::tools::WritePng(path, bw::tools::Canvas(p.size, height, p.colour));
            surfaces += "<surface path=\"" + path + "\" width=\"" + std::to_string(p.size) + "\" height=\"" +
                        std::to_string(height) + "\"/>";
            images += std::string("<image id=\"") + p.id + "\" path=\"" + path + "\" cols=\"1\" rows=\"1\"/>";
        }
        WriteDataFile("properties/resources.xml",
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources><surfaces>" + surfaces +
                          "</surfaces><group id=\"g\">" + images + "</group></resources>\n");
        // The texture manager takes its information from these declarations, so they are loaded
        // before it, and the font, which names the image "glyphs", comes last.
        ASSERT_TRUE(bw::graphics::CTexturesBindump::Instance()->Load());
        bw::core::CTextureManager::Instance()->SetAllOnDemand(false);
        bw::core::CTextureManager::Instance()->CreateTextureInfo(bw::graphics::CTexturesBindump::Instance());
        LoadFont();
    }
    // The font "main" over "glyphs": the layout font of the text tests.
    void LoadFont()
    {
        WriteDataFile("fonts/main.xml", bwtest::FontXml(bwtest::LayoutFontSpec()));
        const std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<fonts><font id=\"main\" "
                                "image=\"glyphs\" file=\"fonts/main.xml\"/></fonts>";
        ASSERT_TRUE(m_Fonts.Parse(xml.data(), xml.size(), bw::Identifier()));
        bw::core::CFontManager::Instance()->Load(m_Fonts, nullptr);
        ASSERT_NE(bw::core::CFontManager::Instance()->GetItem("main"), nullptr);
    }
    void TearDown() override { m_Dir.reset(); }

private:
    std::unique_ptr<bwtest::WorkingDir> m_Dir;
    bw::core::CResourceDeclarations m_Fonts;
};

::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new DataEnvironment());
} // namespace

std::string ClipXml(const std::string& elements)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + elements + "\n";
}

void WriteDataFile(const std::string& relative, const std::string& bytes)
{
    const std::filesystem::path path(relative);
    // A bare file name has an empty parent path, and then there is no folder to make.
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    bwtest::WriteFile(relative, bytes);
}

void RemoveClipFiles()
{
    // Removing a name that does not exist is no error, so this can run when no clip file was
    // written.
    std::filesystem::remove("properties/clips.xml");
    std::filesystem::remove("properties/clips.bindump");
    std::filesystem::remove_all("clips");
}

void LoadClips(const std::string& elements)
{
    // A cache left by an earlier load would be taken before the XML, and the test would see the
    // old clips.
    RemoveClipFiles();
    WriteDataFile("properties/clips.xml", ClipXml(elements));
    ASSERT_TRUE(bw::misc::anim::CClipsLoader::GetInstance()->Load());
}
} // namespace animtest
