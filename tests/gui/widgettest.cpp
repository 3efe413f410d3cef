/*
 * Prepares the data that the widget tests share. Before the first test, the sample game's folder
 * is copied into a working directory, its resource and font declarations are extended with
 * generated pictures, and the global texture and font managers are filled from the result. The
 * files are edited in the copy before the managers load, and the widget kinds are registered last.
 * The rest serves single tests: a recorder that takes the place of the GUI's sound player, and
 * script states whose id getters return text.
 */
#include "tests/gui/widgettest.h"

#include "core/resources.h"
#include "graphics/fontmanager.h"
#include "graphics/texturedecl.h"
#include "graphics/texturemanager.h"
#include "gui/luawidget.h"
#include "gui/widgetfactory.h"
#include "gui/window.h"
#include "script/declare.h"
#include "tests/graphics/fontfixture.h"
#include "tests/support/testsupport.h"
#include "tools/samplepictures/picturefile.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace widgettest
{
namespace
{
using bw::tools::Canvas;
using bw::tools::Rgba;

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kGrey{128, 128, 128, 255},
    kWhite{255, 255, 255, 255}, kClear{0, 0, 0, 0};

std::string ReadText(const std::string& path)
{
    // Binary mode keeps line endings as they are, so text that is read, extended and written back
    // changes only where something was inserted.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    bwtest::WriteFile(path, text);
}

// Inserts in front of the first occurrence, so a closing tag as marker makes the new elements the
// last in their parent. The marker must occur: otherwise find gives npos and insert throws
// std::out_of_range.
void Insert(std::string& text, const std::string& before, const std::string& what)
{
    text.insert(text.find(before), what);
}

Canvas Strip()
{
    Canvas strip(64, 16, kRed);
    // Leaves columns 4 to 15 of the first look red, which gives pixel hit tests a transparent edge
    // to miss.
    strip.FillRect(0, 0, 4, 16, kClear);
    strip.FillRect(16, 0, 16, 16, kGreen);
    strip.FillRect(32, 0, 16, 16, kBlue);
    strip.FillRect(48, 0, 16, 16, kGrey);
    return strip;
}

// The id names both the PNG file and the image, and one pair of sizes feeds both the file and its
// surface declaration, so the two agree.
struct Picture
{
    const char* id;
    int width, height;
};
const Picture kWhitePictures[] = {{"frame", 30, 30},  {"wide", 200, 100},  {"small", 50, 40},
                                  {"long", 300, 100}, {"glyphs", 512, 64}, {"box", 20, 20},
                                  {"mark", 10, 10}};

class DataEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Comes first because the paths below are relative: they must reach the copy, not the
        // source tree.
        m_Dir.reset(new bwtest::WorkingDir());
        std::filesystem::copy(SampleDir(), m_Dir->Path(), std::filesystem::copy_options::recursive);
        // Without alpha masks the buttons test the pixels of their looks.
        std::filesystem::remove("properties/texturesalpha.bindump");
        std::string resources = ReadText("properties/resources.xml");
        std::string surfaces = "<surface path=\"textures/strip.png\" width=\"64\" height=\"16\"/>";
        std::string images = "<group id=\"widget_tests\"><image id=\"strip\" path=\"textures/strip.png\" "
                             "cols=\"1\" rows=\"1\"/>";
        bw::tools::WritePng("textures/strip.png", Strip());
        for (const Picture& p : kWhitePictures)
        {
            const std::string path = std::string("textures/") + p.id + ".png";
            bw::tools::WritePng(path, Canvas(p.width, p.height, kWhite));
            surfaces += "<surface path=\"" + path + "\" width=\"" + std::to_string(p.width) + "\" height=\"" +
                        std::to_string(p.height) + "\"/>";
            images += std::string("<image id=\"") + p.id + "\" path=\"" + path + "\" cols=\"1\" rows=\"1\"/>";
        }
        Insert(resources, "</surfaces>", surfaces);
        // The group opened in images is closed only here, after the loop has added its pictures.
        Insert(resources, "</resources>", images + "</group>");
        WriteText("properties/resources.xml", resources);
        // A failed ASSERT leaves SetUp at once, and googletest then runs no tests.
        ASSERT_TRUE(bw::graphics::CTexturesBindump::Instance()->Load());
        bw::core::CTextureManager::Instance()->SetAllOnDemand(false);
        bw::core::CTextureManager::Instance()->CreateTextureInfo(bw::graphics::CTexturesBindump::Instance());

        WriteText("fonts/main.xml", bwtest::FontXml(bwtest::LayoutFontSpec()));
        std::string fonts = ReadText("properties/fonts.xml");
        Insert(fonts, "</fonts>", "<font id=\"main\" image=\"glyphs\" file=\"fonts/main.xml\"/>");
        // The extended font list is parsed from memory; unlike resources.xml it is not written
        // back.
        ASSERT_TRUE(m_Fonts.Parse(fonts.data(), fonts.size(), bw::Identifier()));
        bw::core::CFontManager::Instance()->Load(m_Fonts, nullptr);
        ASSERT_NE(bw::core::CFontManager::Instance()->GetItem("main"), nullptr);
        // Not added above, so finding it shows that the sample's own fonts survived the insertion.
        ASSERT_NE(bw::core::CFontManager::Instance()->GetItem("sans16"), nullptr);
        bw::gui::RegisterGuiWidgets();
    }
    void TearDown() override { m_Dir.reset(); }

private:
    std::unique_ptr<bwtest::WorkingDir> m_Dir;
    bw::core::CResourceDeclarations m_Fonts;
};

::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new DataEnvironment());

std::string WidgetId(bw::gui::CWidget& widget)
{
    return widget.GetId().c_str();
}
std::string LuaWidgetId(const bw::gui::CLuaWidget& widget)
{
    return widget.GetId().c_str();
}
std::string SettingsValue(const bw::core::CSettingsGroup& group, const std::string& name)
{
    return group.GetValue(bw::Identifier(name.c_str()));
}
std::string WindowId(bw::gui::CWindow& window)
{
    return window.GetId().c_str();
}
} // namespace

std::string SampleDir()
{
    return BW_SAMPLE_DIR;
}

// The player captures this, so the recorder must stay at its address while installed. m_Played is
// declared before m_Previous and thus exists before the player can be called.
SoundRecorder::SoundRecorder()
    : m_Previous(bw::gui::SetGuiSoundPlayer([this](const bw::gui::SoundName& name)
                                            { m_Played.push_back(name.c_str()); }))
{
}

// Puts back the player found at construction, so nested recorders must end in reverse order.
SoundRecorder::~SoundRecorder()
{
    bw::gui::SetGuiSoundPlayer(m_Previous);
}

std::unique_ptr<bw::lua::CLua> NewScriptState()
{
    using namespace raderero;
    std::unique_ptr<bw::lua::CLua> lua(new bw::lua::CLua("main", false));
    // Opened before the first declaration and closed on return; returning moves only the pointer,
    // so the state it refers to stays in place.
    Registration scope(*lua);
    NamespaceDeclaration& ns = NamespaceDeclaration::Create("test");
    ns.AddClass(Class<bw::gui::CWidget>("CWidget").Method("GetId", &WidgetId));
    ns.AddClass(Class<bw::gui::CWindow>("CWindow").Method("GetId", &WindowId));
    ns.AddClass(Class<bw::gui::CLuaWidget>("CLuaWidget").Method("GetId", &LuaWidgetId));
    ns.AddClass(Class<bw::core::CSettingsGroup>("CSettingsGroup").Method("GetValue", &SettingsValue));
    ns.AddClass(Class<bw::misc::Vector<int>>("Vector")
                    .Member("X", &bw::misc::Vector<int>::X)
                    .Member("Y", &bw::misc::Vector<int>::Y));
    lua->Declare(ns);
    return lua;
}
} // namespace widgettest
