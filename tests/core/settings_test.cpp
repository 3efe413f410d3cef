/*
 * Tests the settings tree: groups with an identifier, sorted attributes and ordered children,
 * built from XML or by hand. Tests based on SettingsTest write files into a temporary working
 * folder, load them into one CSettings, and check the tree and often the captured log. The others
 * build groups directly or merge text from memory, and cover typed readers, removal, copying,
 * sibling walks and ownership. Attribute texts live in a pool shared by the whole process, so the
 * test that counts its bytes first clears what earlier tests left there.
 */
#include "core/settings.h"

#include "core/fsutils.h"
#include "core/textconvert.h"
#include "tests/core/logcapture.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <limits>
#include <string>

namespace
{
using bw::core::CSettings;
using bw::core::CSettingsGroup;
using bw::core::CSettingsRefCountedConstString;
using bw::core::SettingsGroupPtrT;

// Load puts this in front of each body, because a file without it is refused, as plain.xml shows
// further down.
const char* const Declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// The group is under shared ownership from the start, so a test can keep it alive after it has
// left its parent or the parent is gone.
SettingsGroupPtrT MakeGroup(const char* name)
{
    return SettingsGroupPtrT(new CSettingsGroup(bw::Identifier(name)));
}

// Loads files written into a fresh working folder.
class SettingsTest : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs against the wrong
    // folder.
    void SetUp() override
    {
        ASSERT_TRUE(bw::core::GetWorkingDirectory(m_Previous));
        ASSERT_TRUE(bw::core::SetWorkingDirectory(bw::misc::Utf8ToWide(m_Dir.Path())));
    }
    // Runs before the members are destroyed, so the process has left the folder by the time m_Dir
    // goes.
    void TearDown() override { bw::core::SetWorkingDirectory(m_Previous); }

    // The file is written through m_Dir but loaded by its bare name, which resolves against the
    // working folder and is also the name the log lines show. Repeated calls add to the same
    // m_Settings.
    bool Load(const std::string& body, const char* name = "test.xml")
    {
        bwtest::WriteFile(m_Dir.File(name), Declaration + body);
        return m_Settings.LoadXml(name);
    }

    // Declared first and therefore destroyed last, after the settings and the log.
    bwtest::TempDir m_Dir;
    bwtest::LogCapture m_Log;
    std::wstring m_Previous;
    CSettings m_Settings;
};

TEST_F(SettingsTest, EachFileAddsItsGroupsBesideThoseOfEarlierFiles)
{
    ASSERT_TRUE(Load("<settings debug=\"1\"><window width=\"800\" height='600'/></settings>", "a.xml"));
    ASSERT_TRUE(Load("<settings debug=\"2\"/>", "b.xml"));
    EXPECT_EQ(m_Settings.EnumChildren("settings"), 2u);
    // An empty name counts children of every tag.
    EXPECT_EQ(m_Settings.EnumChildren(""), 2u);
    // Of several groups with the same tag GetChild gives the first, here the one from a.xml; the
    // one from b.xml is reached as its next sibling.
    const CSettingsGroup& settings = m_Settings.GetChild("settings");
    EXPECT_EQ(settings.GetValue("debug"), "1");
    EXPECT_EQ(settings.GetChild("window").GetValue("height"), "600");
    EXPECT_EQ(settings.GetParent(), &m_Settings);
    EXPECT_EQ(settings.GetNextSibling().GetValue("debug"), "2");
    EXPECT_TRUE(m_Log.HasLine("core", 0, "CSettings::LoadXml loading a.xml"));
    EXPECT_TRUE(m_Log.HasLine("core", 0, "CSettings::LoadXml loading b.xml"));
}

// A named_object makes no group of its own. Its content joins the enclosing group in document
// order, and the name attribute becomes the key under which GetNamedChild finds that content.
TEST_F(SettingsTest, ANamedObjectRegistersItsContentInTheEnclosingGroup)
{
    ASSERT_TRUE(
        Load("<gui><Named_Object NAME=\"X\" ignored=\"1\"><panel a=\"1\"/><panel a=\"2\"/></Named_Object>"
             "<named_object name=\"Y\"><label/></named_object></gui>"));
    const CSettingsGroup& gui = m_Settings.GetChild("gui");
    // Two panels and one label; the two wrappers do not count.
    EXPECT_EQ(gui.EnumChildren(""), 3u);
    EXPECT_EQ(gui.EnumChildren("panel"), 2u);
    EXPECT_EQ(gui.GetChildRef("named_object"), nullptr);
    // Of the two panels inside X the lookup gives the first.
    const CSettingsGroup& x = gui.GetNamedChild("X");
    EXPECT_STREQ(x.GetId().c_str(), "panel");
    EXPECT_EQ(x.GetValue("a"), "1");
    EXPECT_STREQ(gui.GetNamedChild("Y").GetId().c_str(), "label");
    EXPECT_EQ(gui.GetNamedChildRef("ignored"), nullptr);
}

TEST_F(SettingsTest, ANamedObjectAtTheRootOrInsideAnotherUsesTheNearestGroup)
{
    ASSERT_TRUE(Load("<named_object name=\"Top\"><cfg v=\"1\"/></named_object>", "root.xml"));
    EXPECT_EQ(m_Settings.GetNamedChild("Top").GetValue("v"), "1");
    // At the top of a file the enclosing group is the CSettings object itself.
    EXPECT_EQ(m_Settings.GetChild("cfg").GetParent(), &m_Settings);

    ASSERT_TRUE(Load("<gui><named_object name=\"Outer\"><named_object name=\"Inner\"><w/></named_object>"
                     "</named_object></gui>",
                     "nested.xml"));
    const CSettingsGroup& gui = m_Settings.GetChild("gui");
    EXPECT_STREQ(gui.GetNamedChild("Inner").GetId().c_str(), "w");
    // Outer contains no element but the inner named_object, so nothing is registered under it; w
    // goes by the nearest name.
    EXPECT_EQ(gui.GetNamedChildRef("Outer"), nullptr);
}

TEST_F(SettingsTest, AnElementOutsideANamedObjectIsRegisteredUnderItsTag)
{
    ASSERT_TRUE(Load("<w><insets left=\"1\"/><insets left=\"2\"/><box><pad v=\"3\"/></box>"
                     "<named_object name=\"n\"><frame/></named_object></w>"));
    const CSettingsGroup& w = m_Settings.GetChild("w");
    // Both insets go by the same name, and the first one answers.
    EXPECT_EQ(w.GetNamedChild("insets").GetValue("left"), "1");
    // pad is registered in box, its own parent, so a lookup from w finds it only when told to
    // search deeper.
    EXPECT_EQ(w.GetNamedChildRef("pad"), nullptr);
    EXPECT_EQ(w.GetNamedChild("pad", true).GetValue("v"), "3");
    EXPECT_STREQ(w.GetNamedChild("n").GetId().c_str(), "frame");
    // Inside a named_object the given name replaces the tag as the key: frame is found as n and
    // not as frame.
    EXPECT_EQ(w.GetNamedChildRef("frame"), nullptr);
    EXPECT_EQ(&m_Settings.GetNamedChild("w"), &w);
}

TEST_F(SettingsTest, MissingGroupsAndValuesGiveTheEmptyGroupAndText)
{
    ASSERT_TRUE(Load("<settings a=\"\"/>"));
    const CSettingsGroup& missing = m_Settings.GetChild("nope");
    // Lookups that return a reference hand out one shared empty group instead of failing, so calls
    // can be chained through missing levels without checks. The Ref variants give null in the same
    // case.
    EXPECT_EQ(&missing, &CSettingsGroup::GetEmptyGroup());
    EXPECT_EQ(&missing.GetChild("x").GetNamedChild("y").GetFirstChild(), &CSettingsGroup::GetEmptyGroup());
    EXPECT_EQ(missing.GetValue("z"), "");
    EXPECT_TRUE(missing.GetId().empty());
    EXPECT_EQ(m_Settings.GetChildRef("nope"), nullptr);
    EXPECT_EQ(missing.GetNextSiblingRef(), nullptr);
    const CSettingsGroup& settings = m_Settings.GetChild("settings");
    // IsValue tells an attribute written as empty from one that is absent, where GetValue gives
    // empty text for both.
    EXPECT_TRUE(settings.IsValue("a"));
    EXPECT_FALSE(settings.IsValue("b"));
    EXPECT_EQ(settings.GetNextSiblingRef(), nullptr);
}

TEST_F(SettingsTest, AMissingFileFailsWithALogLine)
{
    EXPECT_FALSE(m_Settings.LoadXml("missing.xml"));
    EXPECT_TRUE(m_Log.HasLine("core", 3, "CSettings::LoadXml failed on file missing.xml"));
    EXPECT_EQ(m_Settings.EnumChildren(""), 0u);
}

TEST_F(SettingsTest, AMalformedFileFailsButKeepsWhatWasRead)
{
    EXPECT_FALSE(Load("<settings a=\"1\"><inner b=\"2\"/><broken", "bad.xml"));
    EXPECT_TRUE(m_Log.HasLine("core", 3, "CSettings::LoadXml failed on file bad.xml"));
    // Groups join the tree while the file is being read, so what came before the error stays, even
    // though settings was never closed. A caller must not take a failed load to mean an unchanged
    // tree.
    EXPECT_EQ(m_Settings.GetChild("settings").GetChild("inner").GetValue("b"), "2");

    // Written without Load, which would add the XML declaration; its absence is what makes this
    // otherwise well-formed file fail.
    bwtest::WriteFile(m_Dir.File("plain.xml"), "<settings a=\"1\"/>");
    EXPECT_FALSE(m_Settings.LoadXml("plain.xml"));
    EXPECT_TRUE(m_Log.HasLine("core", 3, "CSettings::LoadXml failed on file plain.xml"));
}

// What the tree does not keep as the file wrote it is told with its element.
TEST_F(SettingsTest, ATwiceGivenAttributeAndANameCutToItsRoomAreTold)
{
    // Both exceed the room of 87 characters, so the tag loses 13 of its 100 and the attribute name
    // 3 of its 90.
    const std::string longTag(100, 't'), longName(90, 'n');
    ASSERT_TRUE(Load("<constants><window id=\"w\" width=\"800\" width=\"640\"/><" + longTag + " " + longName +
                         "=\"1\"/></constants>",
                     "constants.xml"));
    const CSettingsGroup& constants = m_Settings.GetChild("constants");
    // A repeated attribute keeps its last value, and the log line quotes the value that is kept.
    EXPECT_EQ(constants.GetChild("window").GetValue("width"), "640");
    const std::string cutTag(87, 't'), cutName(87, 'n');
    EXPECT_EQ(constants.GetChild(bw::Identifier(cutTag.c_str())).GetValue(bw::Identifier(cutName.c_str())),
              "1");
    // The place names an element by its cut tag, with the id in brackets only where it has one.
    // The full name stands in quotes, so the file can still be searched for it.
    const std::string lines[] = {
        "constants.xml: constants/window[w]: attribute \"width\" is a duplicate: \"640\", the last value is "
        "used",
        "constants.xml: constants/" + cutTag + ": has a name longer than 87 characters: \"" + longTag +
            "\", \"" + cutTag + "\" is used",
        "constants.xml: constants/" + cutTag + ": has a name longer than 87 characters: \"" + longName +
            "\", \"" + cutName + "\" is used"};
    // The prefix is empty because each line already starts with the file name.
    m_Log.ExpectEachOnce("core", 2, "", lines);
}

TEST_F(SettingsTest, ValuesAreDecoded)
{
    ASSERT_TRUE(Load("<s v=\"a&amp;b &lt;c&gt; &quot;q&quot;\" w=\"caf\xC3\xA9\"/>"));
    const CSettingsGroup& s = m_Settings.GetChild("s");
    EXPECT_EQ(s.GetValue("v"), "a&b <c> \"q\"");
    // The file holds the last letter as the two UTF-8 bytes C3 A9; reading the value as a wide
    // string decodes them into the single character 0x00E9.
    EXPECT_EQ(s.GetValueAs<std::wstring>("w"), (std::wstring{L'c', L'a', L'f', 0x00E9}));
}

TEST_F(SettingsTest, LoadXmlDirectReadsFromDiskAgainstTheWorkingFolder)
{
    bwtest::WriteFile(m_Dir.File("direct.xml"), std::string(Declaration) + "<direct v=\"1\"/>");
    // Takes a wide path and logs the absolute one, for success and failure alike, where LoadXml
    // logs the name it was given.
    ASSERT_TRUE(m_Settings.LoadXmlDirect(L"direct.xml"));
    EXPECT_EQ(m_Settings.GetChild("direct").GetValue("v"), "1");
    // The working folder joined with the engine's separator, shown with the system's.
    const std::string absolute = m_Dir.Path() + "/direct.xml";
    EXPECT_TRUE(m_Log.HasLine("core", 0, "CSettings::LoadXml loading " + absolute));
    EXPECT_FALSE(m_Settings.LoadXmlDirect(L"gone.xml"));
    EXPECT_TRUE(m_Log.HasLine("core", 3, "CSettings::LoadXml failed on file " + m_Dir.Path() + "/gone.xml"));
}

TEST_F(SettingsTest, ChildLookups)
{
    ASSERT_TRUE(Load("<r><a><x id=\"1\"/><n/></a><x id=\"2\"/><named_object name=\"deep\"><holder>"
                     "<named_object name=\"leaf\"><y/></named_object></holder></named_object></r>"));
    const CSettingsGroup& r = m_Settings.GetChild("r");
    // Without the flag only direct children count, so the x inside a is not considered.
    EXPECT_EQ(r.GetChild("x").GetValue("id"), "2");
    // The deep search goes depth first in document order: it enters a before it reaches the direct
    // x, so id 1 is found and not 2.
    EXPECT_EQ(r.GetChild("x", true).GetValue("id"), "1");
    EXPECT_EQ(r.GetChildByAttribute("x", "id", "2").GetValue("id"), "2");
    EXPECT_EQ(r.GetChildByAttributeRef("x", "id", "1"), nullptr);
    EXPECT_EQ(r.GetChildByAttribute("x", "id", "1", true).GetValue("id"), "1");
    // An empty value is no wildcard: it matches neither x, as their ids are 1 and 2.
    EXPECT_EQ(r.GetChildByAttributeRef("x", "id", "", true), nullptr);
    // leaf is registered in holder, the group around it, so r finds it only with a deep search.
    EXPECT_EQ(r.GetNamedChildRef("leaf"), nullptr);
    EXPECT_STREQ(r.GetNamedChild("leaf", true).GetId().c_str(), "y");
    EXPECT_EQ(r.GetChild("n", true).GetParent(), r.GetChildRef("a"));
}

TEST_F(SettingsTest, ChildrenAreWalkedInDocumentOrder)
{
    ASSERT_TRUE(Load("<r><a/><b/><a/><c/></r>"));
    std::string order;
    // Siblings follow their place in the parent and are not grouped by tag, so the second a comes
    // after b.
    for (const CSettingsGroup* g = m_Settings.GetChild("r").GetFirstChildRef(); g; g = g->GetNextSiblingRef())
        order += g->GetId().c_str();
    EXPECT_EQ(order, "abac");
}

TEST(SettingsGroup, AttributesStaySortedAndAddValueReplaces)
{
    CSettingsGroup group(bw::Identifier("g"));
    group.AddValue("b", "1");
    group.AddValue("a", "2");
    group.AddValue(bw::Identifier("c"), std::string("3"));
    // b already exists, so its value is replaced and the count stays at three. The order comes
    // from the names and not from the calls.
    group.AddValue("b", "4");
    ASSERT_EQ(group.EnumAttributes(), 3u);
    EXPECT_STREQ(group.GetAttribute(0).c_str(), "a");
    EXPECT_STREQ(group.GetAttribute(1).c_str(), "b");
    EXPECT_STREQ(group.GetAttribute(2).c_str(), "c");
    // Valid indexes are 0 to 2; one past the end gives an empty identifier.
    EXPECT_TRUE(group.GetAttribute(3).empty());
    EXPECT_EQ(group.GetValue("b"), "4");
}

TEST(SettingsGroup, TypedReaders)
{
    CSettingsGroup group;
    group.AddValue("one", "1.5");
    group.AddValue("two", "2 -3.25");
    group.AddValue("colour", "#255 0 128 255");
    group.AddValue("id", std::string(100, 'i').c_str());
    typedef bw::misc::Vector<float> V;
    // A single number sets the first component, and the second becomes 0.
    EXPECT_EQ(group.GetValueAs<V>("one"), V(1.5f, 0));
    EXPECT_EQ(group.GetValueAs<V>("two"), V(2, -3.25f));
    EXPECT_EQ(group.GetValueAs<V>("missing"), V(0, 0));
    V target(7, 8);
    // A missing attribute leaves the target alone, so a caller can preset a default. GetValueAs
    // has no such target and gives zeros.
    group.ReadValue("missing", target);
    EXPECT_EQ(target, V(7, 8));
    // An attribute that is present overwrites both components: the 8 becomes 0 although the text
    // has only one number.
    group.ReadValue("one", target);
    EXPECT_EQ(target, V(1.5f, 0));
    // The text lists alpha first while the constructor takes it last: 255 0 128 255 is alpha 255,
    // red 0, green 128, blue 255.
    EXPECT_EQ(group.GetValueAs<bw::graphics::Color>("colour"), bw::graphics::Color(0, 128, 255, 255));
    EXPECT_EQ(group.GetValueAs<bw::graphics::Color>("missing"), bw::graphics::Color(0, 0, 0, 0));
    EXPECT_EQ(group.GetValueAs<bw::Identifier>("id").Length(), 87u);
    EXPECT_EQ(group.GetValueAs<std::string>("one"), "1.5");
}

// A pair read as "%f %f" reads it; what it cannot take is told with the
// element, and a line the same as one told before is not written again.
TEST(SettingsGroup, APairItCannotTakeIsToldWithWhatIsUsed)
{
    bwtest::LogCapture log;
    CSettings root;
    const std::string xml = "<?xml version=\"1.0\"?><gui><box id=\"b\" ok=\"1.5 -2\" one=\"4\" "
                            "word=\"left\" tail=\"1 2 3\" nan=\"nan 1\" far=\"1e39 2\" half=\"3 x\"/></gui>";
    // The third argument takes the part of the file name in the log lines.
    ASSERT_TRUE(root.MergeXml(xml.data(), xml.size(), "properties/gui.xml"));
    const CSettingsGroup& box = root.GetChild(bw::Identifier("gui")).GetFirstChild();
    typedef bw::misc::Vector<float> V;
    // What a number beyond the float range is replaced with: 1e39 is above the limit of about
    // 3.4e38.
    const float largest = std::numeric_limits<float>::max();
    // Each component is judged by itself. In "nan 1" the first becomes 0 and the 1 is kept, in "3
    // x" the 3 is kept and the second becomes 0, and in "1 2 3" the surplus is reported while 1 2
    // stands.
    const struct
    {
        const char* attribute;
        V value;
        const char* line; // after the element's place; null for none
    } cases[] = {
        {"ok", V(1.5f, -2), nullptr},
        {"one", V(4, 0), nullptr},
        {"missing", V(0, 0), nullptr},
        {"word", V(0, 0), "attribute \"word\" is not a number: \"left\", 0 0 is used"},
        {"tail", V(1, 2), "attribute \"tail\" is not a number: \"1 2 3\", 1 2 is used"},
        {"nan", V(0, 1), "attribute \"nan\" is not a number: \"nan 1\", 0 1 is used"},
        {"far", V(largest, 2), "attribute \"far\" is out of range: \"1e39 2\", 3.40282347e+38 2 is used"},
        {"half", V(3, 0), "attribute \"half\" is not a number: \"3 x\", 3 0 is used"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(box.GetValueAs<V>(c.attribute), c.value) << c.attribute;
        // The second read gives the same value and would repeat the same complaint; the count of 1
        // below shows that the repeat is not written.
        EXPECT_EQ(box.GetValueAs<V>(c.attribute), c.value) << c.attribute;
        if (c.line)
        {
            EXPECT_EQ(log.CountLines("core", 2, std::string("properties/gui.xml: gui/box[b]: ") + c.line), 1u)
                << log.Text();
        }
    }
    // Neither a full pair nor a single number is worth a line.
    EXPECT_EQ(log.Text().find("\"ok\""), std::string::npos) << log.Text();
    EXPECT_EQ(log.Text().find("\"one\""), std::string::npos) << log.Text();
}

TEST(SettingsGroup, RemoveChildDropsItFromBothLists)
{
    CSettingsGroup parent(bw::Identifier("p"));
    SettingsGroupPtrT child = MakeGroup("c");
    parent.AddChild(child, "first");
    parent.AddChild(MakeGroup("d"), "");
    EXPECT_EQ(parent.GetNamedChildRef("first"), child.get());
    // The test still holds child, so the group outlives its removal and can be asked for its
    // parent afterwards.
    parent.RemoveChild(*child);
    EXPECT_EQ(parent.GetNamedChildRef("first"), nullptr);
    EXPECT_EQ(parent.EnumChildren(""), 1u);
    EXPECT_EQ(child->GetParent(), nullptr);
    // Removing a group that is no longer a child changes nothing.
    parent.RemoveChild(*child);
    EXPECT_EQ(parent.EnumChildren(""), 1u);
}

TEST(SettingsGroup, CopyToCopiesDeeplyWithRegistrations)
{
    CSettingsGroup source(bw::Identifier("src"));
    source.AddValue("k", "v");
    SettingsGroupPtrT child = MakeGroup("child");
    child->AddValue("x", "1");
    child->AddChild(MakeGroup("grandchild"), "");
    source.AddChild(child, "reg");
    source.AddChild(MakeGroup("plain"), "");

    CSettingsGroup target(bw::Identifier("dst"));
    target.AddValue("old", "gone");
    target.AddChild(MakeGroup("kept"), "");
    source.CopyTo(target);
    // Done after the copy, to show further down that the copied child has attributes of its own
    // and still reads 1.
    child->AddValue("x", "changed");

    // The target's identifier and attributes are replaced, but its children stay and the copies
    // join them: kept plus two makes 3.
    EXPECT_STREQ(target.GetId().c_str(), "src");
    EXPECT_EQ(target.GetValue("k"), "v");
    EXPECT_FALSE(target.IsValue("old"));
    EXPECT_EQ(target.EnumChildren(""), 3u);
    EXPECT_NE(target.GetChildRef("kept"), nullptr);
    const CSettingsGroup& copied = target.GetNamedChild("reg");
    EXPECT_STREQ(copied.GetId().c_str(), "child");
    EXPECT_EQ(copied.GetValue("x"), "1");
    EXPECT_NE(copied.GetChildRef("grandchild"), nullptr);
    EXPECT_EQ(copied.GetParent(), &target);

    // Into itself: every child once more, without walking the copies.
    source.CopyTo(source);
    EXPECT_EQ(source.EnumChildren(""), 4u);
}

// The sibling after a group is the one after its first place in the
// parent's list, however the list changed since the group was added.
TEST(SettingsGroup, TheNextSiblingFollowsRemovalsAndRepeats)
{
    CSettingsGroup parent(bw::Identifier("p")), other(bw::Identifier("o"));
    SettingsGroupPtrT a = MakeGroup("a"), b = MakeGroup("b"), c = MakeGroup("c"), d = MakeGroup("d");
    // One-letter identifiers let the checks below compare a whole sequence of siblings as one
    // string.
    for (const SettingsGroupPtrT& g : {a, b, c, d})
        parent.AddChild(g, "");
    auto next = [](const SettingsGroupPtrT& g)
    {
        const CSettingsGroup* n = g->GetNextSiblingRef();
        return std::string(n ? n->GetId().c_str() : "-");
    };
    EXPECT_EQ(next(a) + next(b) + next(c) + next(d), "bcd-");
    // Removing the first group shifts the places of all the others, which must still find their
    // neighbours.
    parent.RemoveChild(*a);
    EXPECT_EQ(next(b) + next(c) + next(d), "cd-");
    parent.RemoveChild(*c);
    EXPECT_EQ(next(b) + next(d), "d-");
    auto walk = [&parent]()
    {
        std::string ids;
        // The longest walk expected is 4 groups, so the limit of 10 turns an endless cycle into a
        // wrong string instead of a hang.
        for (const CSettingsGroup* g = parent.GetFirstChildRef(); g && ids.size() < 10;
             g = g->GetNextSiblingRef())
            ids += g->GetId().c_str();
        return ids;
    };
    // b twice in the list (b d b): a walk visits each place once and ends.
    parent.AddChild(b, "");
    EXPECT_EQ(walk(), "bdb");
    // d also in another list, then back at the end of the first (b d b d).
    other.AddChild(d, "");
    // d now answers for the list it joined last, where it stands alone.
    EXPECT_EQ(next(d), "-");
    parent.AddChild(d, "");
    EXPECT_EQ(walk(), "bdbd");
}

TEST(SettingsGroup, AChildOutlivingItsParentHasNoParent)
{
    SettingsGroupPtrT child = MakeGroup("c");
    {
        // The inner block destroys the parent while the test still holds child. The link back has
        // to be cleared at that moment, or GetParent would give the address of a dead object.
        CSettingsGroup parent(bw::Identifier("p"));
        parent.AddChild(child, "");
        parent.AddChild(MakeGroup("d"), "");
        EXPECT_NE(child->GetNextSiblingRef(), nullptr);
    }
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_EQ(child->GetNextSiblingRef(), nullptr);
}

TEST(SettingsValuePool, OneNodePerTextCountingItsHolders)
{
    const std::string text = "a value shared by several attributes";
    {
        CSettingsGroup a, b;
        a.AddValue("x", text.c_str());
        a.AddValue("y", text.c_str());
        b.AddValue("x", text.c_str());
        // a holds the text under two names and b under one; holders are counted per attribute and
        // not per group.
        EXPECT_EQ(CSettingsRefCountedConstString::GetReferenceCount(text), 3);
        CSettingsGroup copy;
        a.CopyTo(copy);
        // The copy adds its own two attributes: 3 + 2 = 5.
        EXPECT_EQ(CSettingsRefCountedConstString::GetReferenceCount(text), 5);
    }
    // 0 means the text is still pooled without a holder, -1 that it has been collected. Which of
    // them applies depends on what else the pool holds, so both pass.
    EXPECT_LE(CSettingsRefCountedConstString::GetReferenceCount(text), 0);
}

// Collects whatever garbage earlier tests left, so that the pool holds only
// referenced texts.
void EmptyThePoolOfGarbage()
{
    for (int round = 0; round < 4; ++round)
    {
        const size_t total = CSettingsRefCountedConstString::GetTotalBytes();
        if (total == CSettingsRefCountedConstString::GetReferencedBytes())
            return;
        // With 500 bytes pooled the text has 8192 characters, with 2000 it has 20000. It is
        // released at the end of each round.
        CSettingsRefCountedConstString big(std::string(std::max<size_t>(total * 10, 8192), 'g'));
    }
}

TEST(SettingsValuePool, CollectsOnlyAboveFourKilobytesAndTenPercent)
{
    bwtest::LogCapture log;
    EmptyThePoolOfGarbage();
    ASSERT_EQ(CSettingsRefCountedConstString::GetTotalBytes(),
              CSettingsRefCountedConstString::GetReferencedBytes());
    const size_t base = CSettingsRefCountedConstString::GetTotalBytes();
    // Keeps the unsigned 4096 - base - 1 used below from wrapping around.
    ASSERT_LT(base, 4000u);

    // Exactly 4096 bytes, all unreferenced: nothing is collected.
    {
        // A text counts its length plus one byte, hence the - 1: the filler adds 4096 - base bytes
        // and the pool stands at exactly 4096.
        CSettingsRefCountedConstString filler(std::string(4096 - base - 1, 'f'));
    }
    EXPECT_EQ(CSettingsRefCountedConstString::GetTotalBytes(), 4096u);
    EXPECT_EQ(CSettingsRefCountedConstString::GetReferenceCount(std::string(4096 - base - 1, 'f')), 0);
    // One byte more: everything unreferenced goes.
    {
        // Its release starts the collection, which takes this text along with the filler.
        CSettingsRefCountedConstString more("m");
    }
    EXPECT_EQ(CSettingsRefCountedConstString::GetTotalBytes(), base);

    // 10000 bytes: releasing 1000 of them (10 %) keeps them; 100 more (11 %)
    // collects both.
    CSettingsRefCountedConstString held(std::string(8900 - base - 1, 'h'));
    // Held by pointer so that the test decides when each is released. With the extra byte they
    // count 1000 and 100, and 8900 + 1000 + 100 = 10000.
    auto tenPercent = std::make_unique<CSettingsRefCountedConstString>(std::string(999, 't'));
    auto onePercent = std::make_unique<CSettingsRefCountedConstString>(std::string(99, 'o'));
    ASSERT_EQ(CSettingsRefCountedConstString::GetTotalBytes(), 10000u);
    tenPercent.reset();
    EXPECT_EQ(CSettingsRefCountedConstString::GetTotalBytes(), 10000u);
    EXPECT_EQ(CSettingsRefCountedConstString::GetReferenceCount(std::string(999, 't')), 0);
    onePercent.reset();
    EXPECT_EQ(CSettingsRefCountedConstString::GetTotalBytes(), 8900u);
    // The text that was kept at 0 holders a moment ago is now gone from the pool, hence -1.
    EXPECT_EQ(CSettingsRefCountedConstString::GetReferenceCount(std::string(999, 't')), -1);
    EXPECT_TRUE(log.HasLine("core", 0, "CSettingsRefCountedConstString strings gc start. bytes: 10000"));
    EXPECT_TRUE(log.HasLine("core", 0, "CSettingsRefCountedConstString strings gc end. bytes: 8900"));
}
} // namespace

TEST(SettingsGroupTree, AGroupIsNeverItsOwnDescendant)
{
    bwtest::LogCapture log;
    auto root = boost::make_shared<CSettingsGroup>(bw::Identifier("root"));
    auto child = boost::make_shared<CSettingsGroup>(bw::Identifier("child"));
    root->AddChild(child, "child");
    // root is already the parent of child, so accepting it would close a ring: the shared pointers
    // would keep both groups alive for good, and a deep search would not end.
    child->AddChild(root, "loop");
    root->AddChild(root, "self");
    // A refusal leaves the lists as they were: child has no children, and root has only child.
    EXPECT_EQ(0u, child->EnumChildren(""));
    EXPECT_EQ(1u, root->EnumChildren(""));
    // A search below the children ends.
    EXPECT_EQ(nullptr, root->GetChildRef("missing", true));
    EXPECT_NE(std::string::npos, log.Text().find("[settings][2]: group root refused as a child of itself"));
}
