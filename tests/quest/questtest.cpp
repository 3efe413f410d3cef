/*
 * Builds the data and helpers that the quest tests share. A gtest environment writes textures,
 * declarations, clips and a font into a working directory, then loads them into process-wide
 * managers before any test runs. Free functions add or remove further files and alpha masks, build
 * image objects, and flatten a level into text that a test can compare as one string. LevelLua
 * replaces named Lua functions with stubs that log their arguments, so script calls can also be
 * checked as text. The managers are singletons, so whatever a test loads into them stays visible
 * to later tests until it is unloaded.
 */
#include "tests/quest/questtest.h"

#include <filesystem>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "anim/clipsloader.h"
#include "core/resources.h"
#include "core/textconvert.h"
#include "graphics/alphamask.h"
#include "graphics/fontmanager.h"
#include "graphics/texturedecl.h"
#include "graphics/texturemanager.h"
#include "quest/clipobject.h"
#include "quest/scripthooks.h"
#include "script/callluafunction.h"
#include "tests/graphics/fontfixture.h"
#include "tests/support/testsupport.h"
#include "tools/alphamask/maskwriter.h"
#include "tools/samplepictures/picturefile.h"

namespace questtest
{
namespace
{
// kClear is the only one with zero alpha, so it is the only one that Mask turns into non-opaque
// pixels.
const bw::tools::Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kClear{0, 0, 0, 0};

// The hole covers pixels 8 to 23 in both directions, leaving a solid border 8 pixels wide: (4, 4)
// is opaque blue, while the centre (16, 16) is clear.
bw::tools::Canvas Ring()
{
    bw::tools::Canvas ring(32, 32, kBlue);
    ring.FillRect(8, 8, 16, 16, kClear);
    return ring;
}

// The corners in py are offsets from p: 16 16 with -16..16 spans 0..32, the full clip. The first
// two clips differ only in id and in the image's at value. In effectclip two texts and one image
// share the id "label", so a lookup by that id is ambiguous on purpose of the data, while nesting
// runs outer to nest to inner to ringclip.
const char* const kClips =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<Clip id=\"ringclip\" w=\"32\" h=\"32\">"
    "<image id=\"ring\" i_id=\"ring\" vis=\"true\" at=\"0\" p=\"16 16\""
    " py=\"-16 -16 16 -16 16 16 -16 16\" c=\"-1\">"
    "<kp t=\"0\" p=\"16 16\" py=\"-16 -16 16 -16 16 16 -16 16\" c=\"-1\"/>"
    "<kp t=\"400\" p=\"16 16\" py=\"-16 -16 16 -16 16 16 -16 16\" c=\"-1\"/></image></Clip>"
    "<Clip id=\"loopclip\" w=\"32\" h=\"32\">"
    "<image id=\"ring\" i_id=\"ring\" vis=\"true\" at=\"1\" p=\"16 16\""
    " py=\"-16 -16 16 -16 16 16 -16 16\" c=\"-1\">"
    "<kp t=\"0\" p=\"16 16\" py=\"-16 -16 16 -16 16 16 -16 16\" c=\"-1\"/>"
    "<kp t=\"400\" p=\"16 16\" py=\"-16 -16 16 -16 16 16 -16 16\" c=\"-1\"/></image></Clip>"
    "<Clip id=\"effectclip\" w=\"32\" h=\"32\">"
    "<text id=\"label\" ft=\"main\" vis=\"true\" tx=\"a\" py=\"0 0 10 0 10 12 0 12\"/>"
    "<text id=\"label\" ft=\"main\" vis=\"true\" tx=\"b\" py=\"0 0 10 0 10 12 0 12\"/>"
    "<image id=\"label\" i_id=\"red\" vis=\"true\" py=\"-8 -8 8 -8 8 8 -8 8\"/>"
    "<image id=\"pic\" i_id=\"red\" vis=\"true\" py=\"-8 -8 8 -8 8 8 -8 8\">"
    "<kp t=\"0\" py=\"-8 -8 8 -8 8 8 -8 8\"/><kp t=\"400\" py=\"-8 -8 8 -8 8 8 -8 8\"/></image>"
    "<clip id=\"outer\" clip_id=\"nest\" vis=\"true\"/></Clip>"
    "<Clip id=\"nest\" w=\"16\" h=\"16\"><clip id=\"inner\" clip_id=\"ringclip\" vis=\"true\"/></Clip>"
    "\n";

// Any non-zero alpha counts as opaque, so even alpha 1 sets the bit. The flags keep the order of
// the canvas pixels, one for each pixel.
bw::tools::MaskPicture Mask(const char* id, const bw::tools::Canvas& canvas)
{
    bw::tools::MaskPicture mask;
    mask.id = id;
    mask.width = canvas.width;
    mask.height = canvas.height;
    for (const bw::tools::Rgba& p : canvas.pixels)
        mask.opaque.push_back(p.a != 0);
    return mask;
}

// These are copied from the sample's own textures. The last two .jpg files and hidden.png are also
// the ones whose declarations SampleLevelResources picks out, so the two lists have to agree.
const char* const kSampleFiles[] = {"donut.png", "gems.png",   "ball.png",  "backdrop.jpg",
                                    "hall.jpg",  "garden.jpg", "hidden.png"};

// The sample level's pictures as the sample declares them: its lines that
// name the level's files (one declaration a line).
struct SampleLevelDeclarations
{
    std::string surfaces, images;
};

// Matches whole lines of text rather than parsing XML, so a declaration split over several lines
// would be copied only in part. A line with "<surface" goes to surfaces and any other match to
// images. If nothing matches, both strings stay empty and no error is raised here.
SampleLevelDeclarations SampleLevelResources()
{
    SampleLevelDeclarations found;
    std::istringstream in(bwtest::ReadFile(bwtest::SourceDir() + "/sample/properties/resources.xml"));
    for (std::string line; std::getline(in, line);)
        for (const char* file : {"textures/hall.jpg", "textures/garden.jpg", "textures/hidden.png"})
            if (line.find(file) != std::string::npos)
                (line.find("<surface") != std::string::npos ? found.surfaces : found.images) += line;
    return found;
}

// Registered by a static initialiser below, so linking this code into a test program is enough to
// have it run. gtest owns the object and calls SetUp once before the first test and TearDown once
// after the last. The steps in SetUp depend on each other: files first, then textures, then clips
// and fonts that refer to images by id.
class DataEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Has to exist before the first relative path below is used, and is held until TearDown
        // because tests go on writing files through relative paths.
        m_Dir.reset(new bwtest::WorkingDir());
        std::filesystem::create_directories("textures");
        bw::tools::WritePng("textures/red.png", bw::tools::Canvas(16, 16, kRed));
        bw::tools::WritePng("textures/ring.png", Ring());
        // Green fills x 0 to 15 and red x 16 to 31, matching the rectangles of left_half and
        // right_half in the declarations. Swapping the fill would swap what those two images show.
        bw::tools::Canvas halves(32, 16, kGreen);
        halves.FillRect(16, 0, 16, 16, kRed);
        bw::tools::WritePng("textures/halves.png", halves);
        bw::tools::WritePng("textures/glyphs.png",
                            bw::tools::Canvas(512, 64, bw::tools::Rgba{255, 255, 255, 255}));
        for (const char* sample : kSampleFiles)
            bwtest::WriteFile(std::string("textures/") + sample,
                              bwtest::ReadFile(bwtest::SourceDir() + "/sample/textures/" + sample));
        const SampleLevelDeclarations level = SampleLevelResources();
        // The surface sizes repeat the canvas sizes used above and must change with them.
        // Rectangles are in surface pixels: gems.png, 128 by 128, is cut into four 64 by 64
        // quarters, and ball.png, 256 wide in 4 columns, gives frames 64 wide. The sample level's
        // lines are spliced into the matching sections, surfaces before the groups and images
        // inside the "sample" group.
        WriteDataFile(
            "properties/resources.xml",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources><surfaces>"
            "<surface path=\"textures/red.png\" width=\"16\" height=\"16\"/>"
            "<surface path=\"textures/ring.png\" width=\"32\" height=\"32\"/>"
            "<surface path=\"textures/halves.png\" width=\"32\" height=\"16\"/>"
            "<surface path=\"textures/glyphs.png\" width=\"512\" height=\"64\"/>"
            "<surface path=\"textures/donut.png\" width=\"128\" height=\"128\"/>"
            "<surface path=\"textures/gems.png\" width=\"128\" height=\"128\"/>"
            "<surface path=\"textures/ball.png\" width=\"256\" height=\"64\"/>"
            "<surface path=\"textures/backdrop.jpg\" width=\"256\" height=\"192\"/>" +
                level.surfaces +
                "</surfaces><group id=\"g\">"
                "<image id=\"red\" path=\"textures/red.png\" cols=\"1\" rows=\"1\"/>"
                "<image id=\"ring\" path=\"textures/ring.png\" cols=\"1\" rows=\"1\"/>"
                "<image id=\"glyphs\" path=\"textures/glyphs.png\" cols=\"1\" rows=\"1\"/>"
                "<image id=\"left_half\" path=\"textures/halves.png\"><part rect_x=\"0\" rect_y=\"0\""
                " rect_w=\"16\" rect_h=\"16\"/></image>"
                "<image id=\"right_half\" path=\"textures/halves.png\"><part rect_x=\"16\" rect_y=\"0\""
                " rect_w=\"16\" rect_h=\"16\"/></image>"
                "</group><group id=\"sample\">"
                "<image id=\"backdrop\" path=\"textures/backdrop.jpg\" cols=\"1\" rows=\"1\"/>"
                "<image id=\"donut\" path=\"textures/donut.png\" cols=\"1\" rows=\"1\"/>"
                "<image id=\"ball\" path=\"textures/ball.png\" cols=\"4\" rows=\"1\"/>"
                "<image id=\"gem_green\" path=\"textures/gems.png\"><part rect_x=\"0\" rect_y=\"0\""
                " rect_w=\"64\" rect_h=\"64\"/></image>"
                "<image id=\"gem_blue\" path=\"textures/gems.png\"><part rect_x=\"64\" rect_y=\"0\""
                " rect_w=\"64\" rect_h=\"64\"/></image>"
                "<image id=\"gem_pink\" path=\"textures/gems.png\"><part rect_x=\"0\" rect_y=\"64\""
                " rect_w=\"64\" rect_h=\"64\"/></image>"
                "<image id=\"gem_yellow\" path=\"textures/gems.png\"><part rect_x=\"64\" rect_y=\"64\""
                " rect_w=\"64\" rect_h=\"64\"/></image>" +
                level.images + "</group></resources>\n");
        // Runs only once resources.xml is on disk, and the texture manager is then filled from
        // these loaded declarations. A failed ASSERT leaves SetUp at once, and gtest does not run
        // the tests after a fatal failure here.
        ASSERT_TRUE(bw::graphics::CTexturesBindump::Instance()->Load());
        bw::core::CTextureManager::Instance()->SetAllOnDemand(false);
        bw::core::CTextureManager::Instance()->CreateTextureInfo(bw::graphics::CTexturesBindump::Instance());
        WriteDataFile("properties/clips.xml", kClips);
        ASSERT_TRUE(bw::misc::anim::CClipsLoader::GetInstance()->Load());
        // The font's layout file is written before the manager loads the declaration that names
        // it. The declaration also uses the image "glyphs", which the resources above define.
        WriteDataFile("fonts/main.xml", bwtest::FontXml(bwtest::LayoutFontSpec()));
        const std::string fonts = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<fonts><font id=\"main\" "
                                  "image=\"glyphs\" file=\"fonts/main.xml\"/></fonts>";
        ASSERT_TRUE(m_Fonts.Parse(fonts.data(), fonts.size(), bw::Identifier()));
        bw::core::CFontManager::Instance()->Load(m_Fonts, nullptr);
        // Checks the result by id, so a font that did not register stops the run here instead of
        // surfacing later in a text test.
        ASSERT_NE(bw::core::CFontManager::Instance()->GetItem("main"), nullptr);
    }
    // Releases the directory while the test program is still running; otherwise it would last
    // until gtest deletes the environment.
    void TearDown() override { m_Dir.reset(); }

private:
    std::unique_ptr<bwtest::WorkingDir> m_Dir;
    // A member rather than a local of SetUp, so the declarations handed to the font manager live
    // as long as the environment.
    bw::core::CResourceDeclarations m_Fonts;
};

::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new DataEnvironment());
} // namespace

// Directories that already exist are not an error, so tests may call this repeatedly. A bare file
// name has an empty parent path, and directory creation is skipped for it.
void WriteDataFile(const std::string& relative, const std::string& bytes)
{
    const std::filesystem::path path(relative);
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    bwtest::WriteFile(relative, bytes);
}

// Removing a file that does not exist is not an error, so this works whichever of the two forms a
// test wrote, or neither.
void RemoveQuestFiles()
{
    std::filesystem::remove("properties/quest.xml");
    std::filesystem::remove("properties/quest.bindump");
}

// Only "ring" and "red" get a mask; other images have none in this file. The masks go into a
// singleton, so a test that calls this should pair it with UnloadMasks. The ASSERT returns from
// this function only, and the calling test carries on after a failure.
void LoadMasks()
{
    const std::vector<uint8_t> file = bw::tools::WriteAlphaMaskFile(
        {Mask("ring", Ring()), Mask("red", bw::tools::Canvas(16, 16, kRed))}, nullptr);
    // Built from an iterator range, so zero bytes in the binary data are kept.
    WriteDataFile("properties/texturesalpha.bindump", std::string(file.begin(), file.end()));
    ASSERT_TRUE(bw::graphics::CTexturesAlpha::Instance()->Load("properties/texturesalpha.bindump"));
}

void UnloadMasks()
{
    bw::graphics::CTexturesAlpha::Instance()->Unload();
    ASSERT_FALSE(bw::graphics::CTexturesAlpha::Instance()->IsLoaded());
}

// The local state must be created before GetLevelLua is called, so that the call happens while a
// "qe_level" state exists. That state is gone again when the function returns.
void ForgetLevelStateReport()
{
    bw::lua::CLua level("qe_level", false);
    qe::GetLevelLua();
}

// A null texture leaves the texture id unset, which gives an image object without a source. The id
// itself must not be null-tested by callers' expectation: it is used unconditionally.
boost::intrusive_ptr<qe::CImageObject> MakeImage(const char* id, const char* texture, qe::FloatVector pos,
                                                 qe::FloatVector size)
{
    boost::intrusive_ptr<qe::CImageObject> image(new qe::CImageObject());
    image->SetId(qe::ObjectId(id));
    if (texture)
        image->SetTextureId(qe::ObjectId(texture));
    image->SetPos(pos);
    image->SetSize(size);
    return image;
}

// Covers escaped markup, UTF-8 text, a type spelled "Image", a group with two states, a scene
// without child elements and one with empty ones. The colour -16116706 is 0xFF0A141E as an
// unsigned 32-bit value, bytes 255, 10, 20, 30, the same numbers as the key's "#255 10 20 30". In
// ud the letter after \x9F is written \x65, because a hex escape would swallow a plain e as a
// further digit.
const char* const kQuestXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Quest>\n"
    "<level id=\"house\" s1=\"if a &lt; b then x = 1 end\" s2=\"start()\">\n"
    "<scene id=\"hall\" flags=\"1\" size=\"1024 768\" offset=\"10 20\" script=\"show()\" "
    "group_id=\"rooms\">\n"
    "<objects>\n"
    "<object type=\"image\" id=\"key\" object_flags=\"8\" hint=\"\xD0\x9A\xD0\xBB\xD1\x8E\xD1\x87\" "
    "ud=\"Gr\xC3\xBC\xC3\x9F\x65 &amp; &lt;x&gt;\" editor_flags=\"3\" s1=\"take()\" s2=\"enter()\" "
    "s3=\"leave()\" s4=\"inv()\" offset=\"100 200\" angle=\"0.5\" size=\"32 32\" color=\"#255 10 20 30\" "
    "image_id=\"ring\"/>\n"
    "<object type=\"Image\" id=\"skipped\" image_id=\"red\"/>\n"
    "<object type=\"clip\" id=\"spinner\" offset=\"300 300\" size=\"64 64\" clip_id=\"ringclip\" "
    "use_alpha=\"true\"/>\n"
    "<group id=\"door\" hint=\"A door\" s1=\"open()\">\n"
    "<object type=\"image\" id=\"closed\" offset=\"500 400\" size=\"16 16\" image_id=\"red\"/>\n"
    "<object type=\"image\" id=\"open\" object_flags=\"2\" offset=\"520 400\" size=\"16 16\" "
    "image_id=\"red\" color=\"-16116706\"/>\n"
    "</group>\n"
    "<object type=\"image\" id=\"plain\" offset=\"1 2\" size=\"3 4\" image_id=\"red\"/>\n"
    "</objects>\n"
    "<areas>\n"
    "<area id=\"exit\" hint=\"Go out\" s1=\"go()\"><point offset=\"0 0\"/><point offset=\"100 0\"/>"
    "<point offset=\"100 100\"/></area>\n"
    "</areas>\n"
    "</scene>\n"
    "<scene id=\"cellar\"/>\n"
    "</level>\n"
    "<level id=\"garden\"><scene id=\"lawn\"><objects/><areas/></scene></level>\n"
    "</Quest>\n";

namespace
{
// Default stream formatting drops trailing zeros, so 100 and 0.5 print as "100 0.5", and values
// are cut to six significant digits.
std::string Vec(const qe::FloatVector& v)
{
    std::ostringstream out;
    out << v.X << " " << v.Y;
    return out.str();
}

// Writes one line for the object, then recurses into a group's states. The casts add details only
// for the types that have them.
void DescribeObject(std::ostringstream& out, const qe::CBaseSceneObject& object, bool editor,
                    const char* indent)
{
    using qe::CBaseSceneObject;
    const qe::Color c = object.GetColor();
    out << indent << object.GetId().c_str() << " type " << object.GetType() << " flags "
        << object.GetObjectFlags() << " hint '" << bw::misc::WideToUtf8(object.GetHint()) << "'";
    // Printed numbers start at 1 to match the s1, s2 attributes in the XML, while the script index
    // starts at 0.
    for (int i = 0; i < CBaseSceneObject::ScriptCount; ++i)
        out << " s" << i + 1 << " '" << object.GetLuaScript(i) << "'";
    out << " pos " << Vec(object.GetPos()) << " size " << Vec(object.GetSize()) << " angle "
        << object.GetAngle() << " colour " << c.Red << "," << c.Green << "," << c.Blue << "," << c.Alpha;
    if (const auto* image = dynamic_cast<const qe::CImageObject*>(&object))
        out << " image " << image->GetSourceId().c_str();
    if (const auto* clip = dynamic_cast<const qe::CClipObject*>(&object))
        out << " clip " << clip->GetSourceId().c_str() << " alpha " << clip->IsUsingAlpha();
    if (const auto* area = dynamic_cast<const qe::CArea*>(&object))
        for (const qe::AreaPointPtrT& point : area->GetPoints())
            out << " (" << Vec(point->GetPos()) << ")";
    if (editor)
        out << " ud '" << object.GetUserData() << "' editor " << object.GetFlags();
    // The line ends before the states are described, so each state starts on a line of its own.
    out << "\n";
    if (const auto* group = dynamic_cast<const qe::CSceneGroup*>(&object))
        for (const qe::SceneObjectPtrT& state : group->GetChilds())
        {
            // A broken back link adds an extra line and a correct one adds nothing, so comparing
            // the text also checks the links.
            if (state->GetParentGroup() != group)
                out << "    (state without its group)\n";
            DescribeObject(out, *state, editor, "    ");
        }
}
} // namespace

// Follows container order, so two levels with the same items in a different order give different
// text. Scene group ids, user data and editor flags appear only when withEditorData is true; the
// rest is the same either way.
std::string Describe(const qe::CLevel& level, bool withEditorData)
{
    std::ostringstream out;
    out << "level " << level.GetId().c_str() << " s1 '" << level.GetLuaScript(0) << "' s2 '"
        << level.GetLuaScript(1) << "'\n";
    for (const qe::ScenePtrT& scene : level.GetScenes())
    {
        out << "scene " << scene->GetId().c_str() << " flags " << scene->GetFlags() << " size "
            << Vec(scene->GetSize()) << " offset " << Vec(scene->GetOffset()) << " script '"
            << scene->GetScript() << "'";
        if (withEditorData)
            out << " group " << scene->GetGroupId().c_str();
        out << " childs " << scene->EnumChilds() << "\n";
        if (scene->GetParentLevel() != &level)
            out << "  (scene without its level)\n";
        for (const qe::SceneObjectPtrT& object : scene->GetObjects())
            DescribeObject(out, *object, withEditorData, "  ");
        // The prefix tells areas apart from objects, since both go through the same function.
        for (const qe::SceneObjectPtrT& area : scene->GetAreas())
            DescribeObject(out, *area, withEditorData, "  area ");
    }
    return out.str();
}

bwtest::Frame DrawTest::DrawGame(qe::CBaseSceneObject& object)
{
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void and this one
    // returns a frame.
    EXPECT_TRUE(m_Renderer->BeginScene());
    object.DrawGame(m_Renderer.get());
    return Present();
}

// Installs the Lua helpers straight away, so Record and Calls can be used on a new object.
LevelLua::LevelLua() : m_Lua("qe_level", false)
{
    Reset();
}

LevelLua::~LevelLua() = default;

// Empties the log but leaves stubs already recorded in place; they look up __calls when called, so
// they write to the new table. Userdata is logged as "object" because its tostring form usually
// holds an address that changes between runs. Counting with select('#') keeps nil arguments, so
// f(1, nil) is logged as "f(1,nil)".
void LevelLua::Reset()
{
    m_Lua.Run("__calls = {}\n"
              "function __describe(v)\n"
              "  if type(v) == 'userdata' then return 'object' end\n"
              "  return tostring(v)\n"
              "end\n"
              "function __stub(name)\n"
              "  return function(...)\n"
              "    local parts = {}\n"
              "    for i = 1, select('#', ...) do parts[#parts + 1] = __describe(select(i, ...)) end\n"
              "    __calls[#__calls + 1] = name .. '(' .. table.concat(parts, ',') .. ')'\n"
              "  end\n"
              "end\n");
}

// Takes names separated by whitespace and replaces each with a stub that logs the call and returns
// nothing. Names are pasted into Lua source, so they must be valid Lua paths.
void LevelLua::Record(const std::string& names)
{
    std::istringstream list(names);
    std::string name;
    while (list >> name)
    {
        std::string path;
        // Creates each enclosing table in turn: for "a.b.c" it makes a, then a.b, before the stub
        // is assigned to a.b.c. The "or {}" keeps a table that already exists, along with
        // functions recorded in it earlier.
        for (size_t dot = name.find('.'); dot != std::string::npos; dot = name.find('.', dot + 1))
        {
            path = name.substr(0, dot);
            m_Lua.Run(path + " = " + path + " or {}");
        }
        m_Lua.Run(name + " = __stub('" + name + "')");
    }
}

// Joins the log in call order, as in "f(1); g(object)", and gives an empty string when nothing was
// called. The log is not cleared, so a second call repeats the same entries until Reset.
std::string LevelLua::Calls()
{
    m_Lua.Run("function __joined() return table.concat(__calls, '; ') end");
    return m_Lua.CallLuaFunction<std::string>("__joined");
}
} // namespace questtest
