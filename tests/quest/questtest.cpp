#include "tests/quest/questtest.h"

#include <filesystem>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "anim/clipsloader.h"
#include "graphics/alphamask.h"
#include "graphics/texturedecl.h"
#include "graphics/texturemanager.h"
#include "script/callluafunction.h"
#include "tests/support/testsupport.h"
#include "tools/alphamask/maskwriter.h"
#include "tools/samplepictures/picturefile.h"

namespace questtest
{
namespace
{
const bw::tools::Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kClear{0, 0, 0, 0};

bw::tools::Canvas Ring()
{
    bw::tools::Canvas ring(32, 32, kBlue);
    ring.FillRect(8, 8, 16, 16, kClear);
    return ring;
}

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
    "\n";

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

class DataEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_Dir.reset(new bwtest::TempDir());
        m_Previous = std::filesystem::current_path();
        std::filesystem::current_path(m_Dir->Path());
        std::filesystem::create_directories("textures");
        bw::tools::WritePng("textures/red.png", bw::tools::Canvas(16, 16, kRed));
        bw::tools::WritePng("textures/ring.png", Ring());
        bw::tools::Canvas halves(32, 16, kGreen);
        halves.FillRect(16, 0, 16, 16, kRed);
        bw::tools::WritePng("textures/halves.png", halves);
        WriteDataFile("properties/resources.xml",
                      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources><surfaces>"
                      "<surface path=\"textures/red.png\" width=\"16\" height=\"16\"/>"
                      "<surface path=\"textures/ring.png\" width=\"32\" height=\"32\"/>"
                      "<surface path=\"textures/halves.png\" width=\"32\" height=\"16\"/>"
                      "</surfaces><group id=\"g\">"
                      "<image id=\"red\" path=\"textures/red.png\" cols=\"1\" rows=\"1\"/>"
                      "<image id=\"ring\" path=\"textures/ring.png\" cols=\"1\" rows=\"1\"/>"
                      "<image id=\"left_half\" path=\"textures/halves.png\"><part rect_x=\"0\" rect_y=\"0\""
                      " rect_w=\"16\" rect_h=\"16\"/></image>"
                      "<image id=\"right_half\" path=\"textures/halves.png\"><part rect_x=\"16\" rect_y=\"0\""
                      " rect_w=\"16\" rect_h=\"16\"/></image>"
                      "</group></resources>\n");
        ASSERT_TRUE(bw::graphics::CTexturesBindump::Instance()->Load());
        bw::core::CTextureManager::Instance()->SetAllOnDemand(false);
        bw::core::CTextureManager::Instance()->CreateTextureInfo(bw::graphics::CTexturesBindump::Instance());
        WriteDataFile("properties/clips.xml", kClips);
        ASSERT_TRUE(bw::misc::anim::CClipsLoader::GetInstance()->Load());
    }
    void TearDown() override
    {
        std::filesystem::current_path(m_Previous);
        m_Dir.reset();
    }

private:
    std::unique_ptr<bwtest::TempDir> m_Dir;
    std::filesystem::path m_Previous;
};

::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new DataEnvironment());
} // namespace

void WriteDataFile(const std::string& relative, const std::string& bytes)
{
    const std::filesystem::path path(relative);
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    bwtest::WriteFile(relative, bytes);
}

void RemoveQuestFiles()
{
    std::filesystem::remove("properties/quest.xml");
    std::filesystem::remove("properties/quest.bindump");
}

void LoadMasks()
{
    const std::vector<uint8_t> file = bw::tools::WriteAlphaMaskFile(
        {Mask("ring", Ring()), Mask("red", bw::tools::Canvas(16, 16, kRed))}, nullptr);
    WriteDataFile("properties/texturesalpha.bindump", std::string(file.begin(), file.end()));
    ASSERT_TRUE(bw::graphics::CTexturesAlpha::Instance()->Load("properties/texturesalpha.bindump"));
}

void UnloadMasks()
{
    bw::graphics::CTexturesAlpha::Instance()->Unload();
    ASSERT_FALSE(bw::graphics::CTexturesAlpha::Instance()->IsLoaded());
}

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

LevelLua::LevelLua() : m_Lua("qe_level", false)
{
    Reset();
}

LevelLua::~LevelLua() = default;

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

void LevelLua::Record(const std::string& names)
{
    std::istringstream list(names);
    std::string name;
    while (list >> name)
    {
        std::string path;
        for (size_t dot = name.find('.'); dot != std::string::npos; dot = name.find('.', dot + 1))
        {
            path = name.substr(0, dot);
            m_Lua.Run(path + " = " + path + " or {}");
        }
        m_Lua.Run(name + " = __stub('" + name + "')");
    }
}

std::string LevelLua::Calls()
{
    m_Lua.Run("function __joined() return table.concat(__calls, '; ') end");
    return m_Lua.CallLuaFunction<std::string>("__joined");
}
} // namespace questtest
