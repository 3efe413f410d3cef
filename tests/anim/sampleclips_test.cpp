// The sample game's clips compile cleanly, and everything they name exists.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "anim/clipcompiler.h"
#include "anim/clipsloader.h"
#include "core/littleendian.h"
#include "core/xml.h"
#include "tests/core/logcapture.h"
#include "tests/support/testsupport.h"

using namespace bw::misc::anim;

namespace
{
// The ids an XML file declares with an attribute of this element.
std::set<std::string> Declared(const std::string& file, const char* element, const char* attribute)
{
    // The parser's callback is a lambda without captures, so the names to match and the set to
    // fill travel through the void pointer instead. The context is a local that the parse fills
    // before the ids are returned.
    struct Context
    {
        const char* element;
        const char* attribute;
        std::set<std::string> ids;
    } context{element, attribute, {}};
    const std::string xml = bwtest::ReadFile(bwtest::SourceDir() + "/sample/" + file);
    bw::core::ParseXml(
        xml.data(), xml.size(), &context, nullptr,
        [](void* c, bw::core::XmlLevel* levels, int depth, const bw::core::XmlSpan& name,
           const bw::core::XmlSpan& value, bool)
        {
            Context& ctx = *static_cast<Context*>(c);
            // The element is matched by name at whatever depth it stands, and both names must
            // match in full. Spans carry a pointer and a length, hence the strings built from
            // both.
            if (std::string(levels[depth].Name, size_t(levels[depth].NameLength)) == ctx.element &&
                std::string(name.Ptr, size_t(name.Length)) == ctx.attribute)
                ctx.ids.insert(std::string(value.Ptr, size_t(value.Length)));
        },
        nullptr, nullptr, nullptr);
    // Repeated ids collapse into one; a file with no matching element gives an empty set, which
    // makes the lookups below fail.
    return context.ids;
}
} // namespace

TEST(SampleClipsTest, TheSampleClipsCompileAndNameWhatExists)
{
    // Must exist before the compiler runs, since the check for warnings reads what was logged
    // meanwhile.
    bwtest::LogCapture log;
    const std::string xml = bwtest::ReadFile(bwtest::SourceDir() + "/sample/properties/clips.xml");
    CClipCompiler compiler;
    ASSERT_TRUE(compiler.Compile(xml.data(), xml.size(), "sample"));
    const std::vector<uint8_t> table = compiler.BuildTable();
    // Nothing skipped, nothing stored otherwise than written.
    for (const char* told : {"[anim][2]", "[anim][3]"})
        EXPECT_EQ(log.Text().find(told), std::string::npos) << log.Text();
    // Null means the table passed; otherwise the test ends before the loader and the raw offsets
    // below use it.
    ASSERT_EQ(CheckClipTable(table.data(), table.size()), nullptr);
    CClipsLoader loader;
    ASSERT_TRUE(loader.LoadFromMemory(table.data(), uint32_t(table.size())));
    ASSERT_FALSE(loader.FindClip(ClipId("loading")).IsNull());

    const std::set<std::string> textures = Declared("properties/resources.xml", "image", "id");
    const std::set<std::string> fonts = Declared("properties/fonts.xml", "font", "id");
    for (uint32_t i = 0; i < loader.GetClipCount(); ++i)
    {
        // The clip directory starts at byte 8 with 100 bytes per entry, and an entry's last four
        // bytes hold the body's offset from the table start. For i = 2 the offset is read at 8 +
        // 200 + 96 = 304.
        const ClipBody body(loader.GetData() + bw::core::ReadU32LE(loader.GetData() + 8 + 100 * i + 96));
        std::set<std::string> paths;
        for (ClipObjectBase r = body.FirstRecord(); !r.IsNull(); r = body.NextRecord(r))
        {
            const std::string what = std::string(body.Id().c_str()) + "/" + r.Id().c_str();
            // Collected during the walk and anew for each clip, so a path has to come before the
            // objects that use it, in the same clip.
            if (r.Type() == ClipObjectPath)
                paths.insert(r.Id().c_str());
            if (!r.PathId().empty())
            {
                EXPECT_TRUE(paths.count(r.PathId().c_str())) << what;
            }
            if (r.Type() == ClipObjectImage)
            {
                EXPECT_TRUE(textures.count(r.TextureId().c_str())) << what;
            }
            if (r.Type() == ClipObjectClip)
            {
                // Looked up in the whole table, so a clip may show one that is stored after it.
                EXPECT_FALSE(loader.FindClip(r.ShownClipId()).IsNull()) << what;
            }
            if (r.Type() == ClipObjectText)
            {
                EXPECT_TRUE(fonts.count(r.FontId().c_str())) << what;
            }
            // Shown objects are opaque enough to be seen at their key points.
            for (unsigned k = 0; k < r.KeyPointCount(); ++k)
                EXPECT_GT(r.GetKeyPoint(k).Color.Alpha, 0) << what << " key point " << k;
        }
    }
}
