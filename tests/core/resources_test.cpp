/*
 * Tests how font declarations are read from XML text into a tree of groups. All tests but the last
 * hand a body to Parse, which wraps it into a document, and then read groups and fonts back. Two
 * of them also create a LogCapture before parsing, because refused or altered values are reported
 * there and not through the return value. One CResourceDeclarations can take several documents in
 * turn and collects from each. The last test goes through LoadXml, with a temporary folder as the
 * working directory.
 */
#include "core/resources.h"

#include "core/fsutils.h"
#include "core/textconvert.h"
#include "tests/core/logcapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using bw::core::CDeclarationGroup;
using bw::core::CResourceDeclarations;
using bw::core::FontDeclaration;
using bw::graphics::Color;

std::string Xml(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + body;
}

// The wrapped text is a local that dies on return, so whatever a test reads afterwards has to be
// held by the declarations themselves. An empty group name puts fonts straight into the root,
// another name into a child group of that name. The source name is what log lines start with.
bool Parse(CResourceDeclarations& declarations, const std::string& body, const char* group = "",
           const char* source = "properties/fonts.xml")
{
    const std::string xml = Xml(body);
    return declarations.Parse(xml.data(), xml.size(), bw::Identifier(group), source);
}

// Suits only input known to give at least one child group: a wrong count is reported but does not
// stop the function, which then returns the front element. The result is a reference, so the
// declarations must outlive it.
const CDeclarationGroup& OnlyChild(const CDeclarationGroup& group)
{
    EXPECT_EQ(group.GetChildGroups().size(), 1u);
    return group.GetChildGroups().front();
}

// Tag and attribute names match in any case, as FONT ID and Font Id show. A font without a color
// is opaque white, whereas a written 0 is taken as it stands and is fully transparent.
TEST(ResourceDeclarations, FontsWithTheirAttributes)
{
    CResourceDeclarations declarations;
    ASSERT_TRUE(
        Parse(declarations,
              "<fonts><font id=\"arial\" image=\"arial_tex\" file=\"fonts/arial.xml\" color=\"-16777216\"/>"
              "<FONT ID=\"plain\"/><Font Id=\"white\" COLOR=\"-1\"/><font id=\"clear\" color=\"0\"/>"
              "<font id=\"unsigned\" color=\"4294901760\"/></fonts>"));
    const std::vector<FontDeclaration>& fonts = declarations.GetDeclarations();
    ASSERT_EQ(fonts.size(), 5u);
    EXPECT_STREQ(fonts[0].GetId().c_str(), "arial");
    EXPECT_STREQ(fonts[0].GetImage().c_str(), "arial_tex");
    EXPECT_EQ(fonts[0].GetFile(), "fonts/arial.xml");
    // The number is a 32-bit value with alpha in the top byte, then red, green and blue: -16777216
    // is 0xFF000000, so alpha 255 and black.
    EXPECT_EQ(fonts[0].GetColor(), Color(0, 0, 0, 255));
    EXPECT_STREQ(fonts[1].GetId().c_str(), "plain");
    EXPECT_TRUE(fonts[1].GetImage().empty());
    EXPECT_EQ(fonts[1].GetFile(), "");
    EXPECT_EQ(fonts[1].GetColor(), Color(255, 255, 255, 255));
    EXPECT_EQ(fonts[2].GetColor(), Color(255, 255, 255, 255));
    EXPECT_EQ(fonts[3].GetColor(), Color(0, 0, 0, 0));
    // The same bits may be written unsigned: 4294901760 is 0xFFFF0000, alpha 255 and red 255.
    EXPECT_EQ(fonts[4].GetColor(), Color(255, 0, 0, 255));
    // Pooled: the same id text is the same record.
    EXPECT_EQ(&fonts[0].GetId(), bw::InternString(bw::Identifier("arial")));
}

TEST(ResourceDeclarations, TheFirstDeclarationOfAnIdWinsWithinOneFile)
{
    bwtest::LogCapture log;
    CResourceDeclarations declarations;
    ASSERT_TRUE(Parse(declarations,
                      "<fonts><font id=\"arial\" image=\"first\"/><font id=\"arial\" image=\"second\"/>"
                      "<font id=\"other\"/></fonts>"));
    ASSERT_EQ(declarations.GetDeclarations().size(), 2u);
    EXPECT_STREQ(declarations.GetDeclarations()[0].GetImage().c_str(), "first");
    EXPECT_STREQ(declarations.GetDeclarations()[1].GetId().c_str(), "other");
    const char* const duplicate = "fonts/font[arial]: attribute \"id\" is a duplicate: \"arial\", the first "
                                  "declaration is used";
    EXPECT_EQ(log.CountLines("resdecl", 2, std::string("properties/fonts.xml: ") + duplicate), 1u)
        << log.Text();

    // Duplicates are looked for within one parse only. The same id from a later document is
    // appended to the two fonts already there, giving three, and no duplicate is reported for
    // more.xml.
    ASSERT_TRUE(Parse(declarations, "<fonts><font id=\"arial\" image=\"third\"/></fonts>", "", "more.xml"));
    EXPECT_EQ(declarations.GetDeclarations().size(), 3u);
    EXPECT_EQ(log.Text().find(std::string("more.xml: ") + duplicate), std::string::npos);
}

// What the declarations do not take as written is told with its element.
TEST(ResourceDeclarations, AValueNotTakenAsWrittenIsTold)
{
    bwtest::LogCapture log;
    CResourceDeclarations declarations;
    // 6 + 90 + 4 = 100 characters, so the cut to 87 keeps the folder part and 81 of the f's.
    const std::string longFile = "fonts/" + std::string(90, 'f') + ".xml";
    ASSERT_TRUE(Parse(declarations, "<fonts><group id=\"menu\" flags=\"bold\"><font color=\"red\" id=\"a\"/>"
                                    "<font id=\"b\" color=\"99999999999\"/><font id=\"c\" file=\"" +
                                        longFile + "\" color=\"4294967295\"/></group></fonts>"));
    const CDeclarationGroup& menu = OnlyChild(declarations);
    ASSERT_EQ(menu.GetDeclarations().size(), 3u);
    EXPECT_EQ(menu.GetFlags(), 0u);
    // Text that is no number gives 0, which is transparent black and not the opaque white of a
    // missing attribute.
    EXPECT_EQ(menu.GetDeclarations()[0].GetColor(), Color(0, 0, 0, 0));
    // 4294967295 is the largest unsigned 32-bit value and still in range, so nothing is logged for
    // it.
    EXPECT_EQ(menu.GetDeclarations()[2].GetColor(), Color(255, 255, 255, 255));
    // A number out of range keeps its low 32 bits: 99999999999 - 23 * 4294967296 = 1215752191. The
    // place shows the id even for font[a], where color is written before id.
    const std::string lines[] = {
        "fonts/group[menu]: attribute \"flags\" is ignored: \"bold\", 0 is used",
        "fonts/group[menu]/font[a]: attribute \"color\" is not a number: \"red\", 0 is used",
        "fonts/group[menu]/font[b]: attribute \"color\" is out of range: \"99999999999\", 1215752191 is used",
        "fonts/group[menu]/font[c]: attribute \"file\" is longer than 87 characters: \"" + longFile +
            "\", \"" + longFile.substr(0, 87) + "\" is used"};
    log.ExpectEachOnce("resdecl", 2, "properties/fonts.xml: ", lines);
    EXPECT_EQ(log.Text().find("font[c]: attribute \"color\""), std::string::npos);
}

TEST(ResourceDeclarations, NamedTargetGroupsMergeFiles)
{
    CResourceDeclarations declarations;
    ASSERT_TRUE(Parse(declarations, "<a><font id=\"one\"/></a>", "fonts"));
    ASSERT_TRUE(Parse(declarations, "<b><font id=\"two\"/></b>", "fonts"));
    // Group names, unlike tags, are compared with their case, so this makes a second group beside
    // the first.
    ASSERT_TRUE(Parse(declarations, "<c><font id=\"three\"/></c>", "Fonts"));
    ASSERT_EQ(declarations.GetChildGroups().size(), 2u);
    const CDeclarationGroup& fonts = declarations.GetChildGroups().front();
    EXPECT_STREQ(fonts.GetName().c_str(), "fonts");
    ASSERT_EQ(fonts.GetDeclarations().size(), 2u);
    EXPECT_STREQ(fonts.GetDeclarations()[1].GetId().c_str(), "two");
    EXPECT_STREQ(declarations.GetChildGroups().back().GetName().c_str(), "Fonts");
    EXPECT_TRUE(declarations.GetDeclarations().empty());
}

// The root's own tag does not matter, an element that is neither font nor group hides its whole
// content, and a font inside another font is passed over.
TEST(ResourceDeclarations, GroupsNestAndCarryFlagsOfZero)
{
    CResourceDeclarations declarations;
    ASSERT_TRUE(Parse(declarations, "<root><GROUP id=\"menu\" flags=\"7\"><font id=\"title\"/>"
                                    "<group id=\"inner\"><font id=\"small\"/></group></GROUP>"
                                    "<other><font id=\"hidden\"/><group id=\"lost\"/></other>"
                                    "<font id=\"top\"><font id=\"nested\"/></font></root>"));
    EXPECT_TRUE(declarations.GetName().empty());
    const CDeclarationGroup& menu = OnlyChild(declarations);
    EXPECT_STREQ(menu.GetName().c_str(), "menu");
    // The 7 in the file is not carried over; the group reports 0 just as it does for flags that
    // are no number.
    EXPECT_EQ(menu.GetFlags(), 0u);
    ASSERT_EQ(menu.GetDeclarations().size(), 1u);
    EXPECT_EQ(menu.GetDeclarations()[0].GetFlags(), 0u);
    const CDeclarationGroup& inner = OnlyChild(menu);
    EXPECT_STREQ(inner.GetName().c_str(), "inner");
    ASSERT_EQ(inner.GetDeclarations().size(), 1u);
    EXPECT_STREQ(inner.GetDeclarations()[0].GetId().c_str(), "small");
    ASSERT_EQ(declarations.GetDeclarations().size(), 1u);
    EXPECT_STREQ(declarations.GetDeclarations()[0].GetId().c_str(), "top");
}

TEST(ResourceDeclarations, ValuesAreCutToAnIdentifiersRoom)
{
    CResourceDeclarations declarations;
    ASSERT_TRUE(Parse(declarations, "<r><font id=\"x\" file=\"" + std::string(100, 'f') + "\"/></r>"));
    EXPECT_EQ(declarations.GetDeclarations()[0].GetFile(), std::string(87, 'f'));
}

TEST(ResourceDeclarations, LoadXmlReadsThroughThePackAndSkipsMissingFiles)
{
    bwtest::TempDir dir;
    std::wstring previous;
    ASSERT_TRUE(bw::core::GetWorkingDirectory(previous));
    // LoadXml gets bare file names below, which resolve against the working directory, so this has
    // to come before the first load.
    ASSERT_TRUE(bw::core::SetWorkingDirectory(bw::misc::Utf8ToWide(dir.Path())));
    bwtest::LogCapture log;
    bwtest::WriteFile(dir.File("fonts.xml"), Xml("<fonts><font id=\"arial\"/></fonts>"));
    CResourceDeclarations declarations;
    EXPECT_TRUE(declarations.LoadXml("fonts.xml", bw::Identifier("fonts")));
    // A missing file only yields false: the group from the first load keeps its one font and no
    // resdecl line appears.
    EXPECT_FALSE(declarations.LoadXml("missing.xml", bw::Identifier("fonts")));
    EXPECT_EQ(OnlyChild(declarations).GetDeclarations().size(), 1u);
    EXPECT_EQ(log.Text().find("[resdecl]"), std::string::npos);
    // The working directory belongs to the whole process, so it is put back for later tests, and
    // before dir is destroyed.
    bw::core::SetWorkingDirectory(previous);
}
} // namespace
