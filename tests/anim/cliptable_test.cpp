/*
 * Checks the compiled clip table from both ends: what the loader makes of XML, and which binary
 * images it accepts. Most tests write clip XML through LoadClips, let the loader singleton compile
 * it, and then read the result back through FindClip and the record accessors or as raw bytes. The
 * cache tests write such bytes, intact or altered, to the bindump file and load again. The loader
 * is shared by the tests and keeps one current table, so each test loads its own before looking at
 * it. Warnings and message boxes are captured by the fixture and compared as text.
 */
#include "anim/cliptable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "anim/clipsloader.h"
#include "core/littleendian.h"
#include "core/messagebox.h"
#include "tests/anim/animtest.h"
#include "tests/core/logcapture.h"
#include "tests/support/testsupport.h"

using namespace bw::misc::anim;
using bw::graphics::Color;
using bw::misc::Poly4;
using bw::misc::Rect;
using bw::misc::Vector;

namespace
{
CClipsLoader* Loader()
{
    return CClipsLoader::GetInstance();
}

// A copy of the current table, so that it can be compared with, or altered apart from, what a
// later load puts in its place.
std::vector<uint8_t> TableBytes()
{
    return std::vector<uint8_t>(Loader()->GetData(), Loader()->GetData() + Loader()->GetSize());
}

// The records of a clip, in body order.
std::vector<ClipObjectBase> Records(const char* clip)
{
    // An unknown clip gives an empty list, which the size checks of the callers turn into a
    // failure. Otherwise the walk goes from record to record until a null one marks the end of the
    // body.
    std::vector<ClipObjectBase> records;
    const ClipBody body = Loader()->FindClip(ClipId(clip));
    if (body.IsNull())
        return records;
    for (ClipObjectBase r = body.FirstRecord(); !r.IsNull(); r = body.NextRecord(r))
        records.push_back(r);
    return records;
}

std::vector<std::string> ObjectIds(const char* clip)
{
    // The ids are copied into strings, so that a whole clip can be compared with one expected
    // list, order included.
    std::vector<std::string> ids;
    for (const ClipObjectBase& r : Records(clip))
        ids.push_back(r.Id().c_str());
    return ids;
}

std::string Repeat(const std::string& element, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += element;
    return s;
}

// Every kind of object with every attribute it stores.
const char* const kFullClip =
    "<Clip id=\"full\" x=\"1.5\" y=\"2\" w=\"300\" h=\"200\">"
    "<path id=\"road\" p=\"10 20\" py=\"0 0 100 0 100 50 0 50\" a=\"0.25\" closed=\"2\" vis=\"true\">"
    "<p p1=\"0.1 0.2\" p2=\"0.3 0.4\" a=\"0 0\"/><p p1=\"0.5 0.6\" p2=\"0.7 0.8\" a=\"1 1\"/></path>"
    "<image id=\"pic\" i_id=\"red\" p=\"5 6\" c=\"-16711936\" flip=\"3\" uflags=\"42\" at=\"1\" ad=\"1\" "
    "path=\"road\" snap=\"true\" add_b=\"true\" vis=\"true\">"
    "<kp t=\"0\" p=\"1 2\" k=\"0.5\" py=\"1 2 3 4 5 6 7 8\" a=\"0.5\" c=\"-1\" fl=\"1\" cf=\"4\" "
    "itpl=\"true\"/>"
    "<kp t=\"1000\" p=\"3 4\"/><sd k=\"1000\" id=\"bell\"/><sd k=\"-1\" id=\"hum\"/></image>"
    "<particle id=\"smoke\" p_id=\"fog\" adv_time=\"500\" fix_emit=\"true\" scale=\"true\" vis=\"true\"/>"
    "<clip id=\"inner\" clip_id=\"other\" vis=\"true\"/>"
    "<text id=\"label\" ft=\"main\" tx_fl=\"4242\" bnd=\"1 2 30 40\" bk=\"white\" bk_c=\"-2147483648\" "
    "ins=\"1 2 3 4\" tx=\"Gr\xC3\xBC\xC3\x9F"
    "e\" vis=\"true\"/>"
    "</Clip>"
    "<Clip id=\"other\" w=\"10\" h=\"10\"/>";

// Holds for the table compiled from kFullClip and for the one read back from its cache, so the
// round trip test runs it after both loads.
void ExpectFullClip()
{
    const ClipBody body = Loader()->FindClip(ClipId("full"));
    ASSERT_FALSE(body.IsNull());
    EXPECT_STREQ(body.Id().c_str(), "full");
    EXPECT_EQ(body.View(), Rect<float>(1.5f, 2, 300, 200));
    const std::vector<ClipObjectBase> r = Records("full");
    ASSERT_EQ(r.size(), 5u);

    EXPECT_EQ(r[0].Type(), uint32_t(ClipObjectPath));
    // A record's size is a fixed part plus its points: a path has 280 bytes and 24 for each path
    // point, here 280 + 48 = 328.
    EXPECT_EQ(r[0].Size(), 280u + 2 * 24);
    EXPECT_EQ(r[0].Pos(), Vector<float>(10, 20));
    EXPECT_EQ(r[0].Poly().Points[2], Vector<float>(100, 50));
    EXPECT_FLOAT_EQ(r[0].Angle(), 0.25f);
    // Any number but 0 would not be proved by this, but "2" shows that closed is not limited to 1.
    EXPECT_TRUE(r[0].IsClosed());
    ASSERT_EQ(r[0].PathPointCount(), 2u);
    EXPECT_EQ(r[0].GetPathPoint(1).P1, Vector<float>(0.5f, 0.6f));
    EXPECT_EQ(r[0].GetPathPoint(1).P2, Vector<float>(0.7f, 0.8f));
    EXPECT_EQ(r[0].GetPathPoint(1).A, Vector<float>(1, 1));

    const ClipObjectBase& image = r[1];
    // An image has 372 fixed bytes, 72 for each key point and 100 for each sound point: 372 + 144
    // + 200 = 716.
    EXPECT_EQ(image.Size(), 372u + 2 * 72 + 2 * 100);
    EXPECT_STREQ(image.TextureId().c_str(), "red");
    // Colours are written as signed 32-bit numbers in the order alpha, red, green, blue: -16711936
    // is 0xFF00FF00, opaque green.
    EXPECT_EQ(image.Color(), Color(0, 255, 0, 255));
    EXPECT_EQ(image.FlipFlags(), 3);
    EXPECT_EQ(image.UserFlags(), 42);
    EXPECT_EQ(image.AnimationType(), 1);
    EXPECT_EQ(image.AnimationDirection(), 1);
    EXPECT_STREQ(image.PathId().c_str(), "road");
    EXPECT_TRUE(image.IsSnapToPath());
    EXPECT_TRUE(image.IsAdditive());
    EXPECT_TRUE(image.IsVisible());
    ASSERT_EQ(image.KeyPointCount(), 2u);
    const KeyPoint k = image.GetKeyPoint(0);
    EXPECT_EQ(k.Time, 0);
    EXPECT_EQ(k.Pos, Vector<float>(1, 2));
    EXPECT_FLOAT_EQ(k.PathK, 0.5f);
    EXPECT_EQ(k.Poly.Points[3], Vector<float>(7, 8));
    EXPECT_FLOAT_EQ(k.Angle, 0.5f);
    EXPECT_EQ(k.Color, Color(255, 255, 255, 255));
    EXPECT_EQ(k.FlipFlags, 1);
    EXPECT_EQ(k.CustomFlags, 4);
    EXPECT_TRUE(k.Interpolate);
    EXPECT_EQ(image.GetKeyPoint(1).Time, 1000);
    ASSERT_EQ(image.SoundPointCount(), 2u);
    // Sound points keep the order of the document and are not sorted by key: 1000 stays before -1,
    // and the negative key is stored as it is.
    EXPECT_EQ(image.SoundPointKey(0), 1000);
    EXPECT_STREQ(image.SoundPointId(0).c_str(), "bell");
    EXPECT_EQ(image.SoundPointKey(1), -1);

    EXPECT_STREQ(r[2].ParticleId().c_str(), "fog");
    EXPECT_EQ(r[2].PreRollTime(), 500);
    EXPECT_TRUE(r[2].IsEmitInWorldSpace());
    EXPECT_TRUE(r[2].IsScaleWithPoly());
    EXPECT_EQ(r[2].Size(), 380u);
    EXPECT_STREQ(r[3].ShownClipId().c_str(), "other");

    const ClipObjectBase& text = r[4];
    EXPECT_EQ(text.Size(), 576u);
    EXPECT_STREQ(text.FontId().c_str(), "main");
    EXPECT_EQ(text.TextFlags(), 4242u);
    EXPECT_EQ(text.Bounds(), Rect<float>(1, 2, 30, 40));
    EXPECT_STREQ(text.BackgroundId().c_str(), "white");
    // The lowest int, -2147483648, is 0x80000000: alpha 128 and no red, green or blue.
    EXPECT_EQ(text.BackgroundColor(), Color(0, 0, 0, 128));
    float insets[4];
    text.Insets(insets);
    EXPECT_EQ(insets[3], 4.0f);
    // The literal is split before the "e" because a hex escape takes in all hex digits that
    // follow, and "e" is one of them.
    EXPECT_STREQ(text.Text().c_str(), "Gr\xC3\xBC\xC3\x9F"
                                      "e");
}

// Both recorders are members, and the framework makes a new fixture for each test, so the counts
// of boxes and log lines start at zero. Within one test they add up over all its loads.
class ClipTableTest : public ::testing::Test
{
protected:
    void TearDown() override { animtest::RemoveClipFiles(); }

    bw::diag::message::CMessageBoxRecorder m_Boxes;
    bwtest::LogCapture m_Log;
};
} // namespace

// XML -> table -> cache -> table again: the same bytes and the same clips.
TEST_F(ClipTableTest, CacheWrittenFromXmlLoadsBackTheSameClips)
{
    animtest::LoadClips(kFullClip);
    ASSERT_TRUE(Loader()->IsOwned());
    ExpectFullClip();
    // Taken before the cache is written and loaded, as the reference for both the file and the
    // table read back.
    const std::vector<uint8_t> compiled = TableBytes();
    ASSERT_TRUE(Loader()->SaveBindump());
    const std::string file = bwtest::ReadFile("properties/clips.bindump");
    EXPECT_EQ(file, std::string(compiled.begin(), compiled.end()));

    // With the XML gone, the cache is the only source left, so the load below can't succeed by
    // compiling again.
    std::remove("properties/clips.xml");
    ASSERT_TRUE(Loader()->Load());
    // A compiled table is owned by the loader, one read from the cache is not; this tells which
    // way the clips came.
    EXPECT_FALSE(Loader()->IsOwned());
    EXPECT_EQ(TableBytes(), compiled);
    ExpectFullClip();
    // Only a compiled table is written.
    EXPECT_FALSE(Loader()->SaveBindump());
    EXPECT_TRUE(m_Boxes.Boxes().empty());
    EXPECT_TRUE(m_Log.HasLine("anim", 1, "Clips loaded"));
}

TEST_F(ClipTableTest, HeaderAndIndexFollowTheLayout)
{
    // Written out of order on purpose: the index is sorted by id, so the entries come back as a,
    // b, c.
    animtest::LoadClips("<Clip id=\"b\"/><Clip id=\"a\"/><Clip id=\"c\"/>");
    const std::vector<uint8_t> t = TableBytes();
    using bw::core::ReadU32LE;
    // The first word, low byte first, has the format version 1 in its last byte; the clip count
    // follows at offset 4.
    EXPECT_EQ(bw::core::ReadU32LE(t.data()), 0x01504C43u);
    ASSERT_EQ(bw::core::ReadU32LE(t.data() + 4), 3u);
    const char* expected[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i)
    {
        // Entries start after the 8 header bytes and take 100 bytes each: the hash at 4, the id
        // text at 8 and the offset of the body at 96. Entry 1 thus starts at 108.
        const uint8_t* entry = t.data() + 8 + 100 * i;
        EXPECT_STREQ(reinterpret_cast<const char*>(entry + 8), expected[i]);
        EXPECT_EQ(bw::core::ReadU16LE(entry + 4), bw::ComputeStringHash(expected[i], 1));
        // A body of a clip without objects: header, view and the zero word.
        EXPECT_EQ(bw::core::ReadU32LE(entry + 96), 8u + 300u + 120u * i);
        // The first word of a body is its own size. The bodies follow the index in its order, 120
        // bytes each, at 308, 428 and 548, which makes a table of 668 bytes.
        EXPECT_EQ(bw::core::ReadU32LE(t.data() + bw::core::ReadU32LE(entry + 96)), 120u);
    }
    EXPECT_EQ(t.size(), 8u + 300u + 360u);
    for (const char* id : expected)
        EXPECT_STREQ(Loader()->FindClip(ClipId(id)).Id().c_str(), id);
    EXPECT_TRUE(Loader()->FindClip(ClipId("d")).IsNull());
    EXPECT_TRUE(Loader()->FindClip(ClipId("")).IsNull());
}

TEST_F(ClipTableTest, ATableOfOneClipFindsIt)
{
    animtest::LoadClips("<Clip id=\"only\" w=\"5\" h=\"6\"/>");
    EXPECT_EQ(Loader()->GetClipCount(), 1u);
    EXPECT_EQ(Loader()->FindClip(ClipId("only")).View(), Rect<float>(0, 0, 5, 6));
}

TEST_F(ClipTableTest, MissingAttributesKeepTheDefaults)
{
    // Only the exact word "true" switches a flag on: "yes" for itpl and "True" with a capital for
    // vis both read as false.
    animtest::LoadClips("<Clip id=\"d\"><image id=\"i\"><kp t=\"5\" itpl=\"yes\"/></image>"
                        "<text id=\"t\" vis=\"True\"/></Clip>");
    const std::vector<ClipObjectBase> r = Records("d");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_FALSE(r[0].IsVisible());
    EXPECT_FALSE(r[1].IsVisible());
    EXPECT_EQ(r[0].Color(), Color(255, 255, 255, 255));
    EXPECT_EQ(r[1].BackgroundColor(), Color(255, 255, 255, 255));
    const KeyPoint k = r[0].GetKeyPoint(0);
    EXPECT_FALSE(k.Interpolate);
    // The defaults differ by level: an object without a colour is opaque white, a key point
    // without one is 0 in all four channels.
    EXPECT_EQ(k.Color, Color(0, 0, 0, 0));
    EXPECT_EQ(k.Pos, Vector<float>(0, 0));
    // An id the XML leaves empty keeps the hash field 0.
    EXPECT_EQ(bw::core::ReadU16LE(r[0].Bytes() + cliplayout::ImageTexture + 4), 0);
}

TEST_F(ClipTableTest, ValuesAreReadAsTheLibraryReadsThem)
{
    animtest::LoadClips("<Clip id=\"v\"><image id=\"i\" p=\"7\" py=\"1 2 x\" a=\"nan\" flip=\"12abc\" "
                        "uflags=\"99999999999\" c=\"4278190335\"><kp t=\"3000000000\"/><kp t=\"-5\"/>"
                        "</image></Clip>");
    // The at call throws when the clip has no record, so a load gone wrong ends the test here
    // instead of reading past an empty list.
    const ClipObjectBase r = Records("v").at(0);
    // A list that ends early or meets something that is no number keeps 0 for the rest: "7" gives
    // (7, 0), and "1 2 x" fills the first corner only.
    EXPECT_EQ(r.Pos(), Vector<float>(7, 0));
    EXPECT_EQ(r.Poly().Points[0], Vector<float>(1, 2));
    EXPECT_EQ(r.Poly().Points[1], Vector<float>(0, 0));
    EXPECT_EQ(r.Angle(), 0.0f); // not a number: 0
    // Whole numbers are read up to the first character that does not fit, so "12abc" is 12; a
    // value too large for an int stops at the largest one.
    EXPECT_EQ(r.FlipFlags(), 12);
    EXPECT_EQ(r.UserFlags(), 0x7FFFFFFF);
    EXPECT_EQ(r.Color(), Color(0, 0, 255, 255)); // the unsigned form of 0xFF0000FF
    // Key times have a lower ceiling than int: 3000000000 becomes MaxKeyTime, while a negative
    // time such as -5 is kept.
    EXPECT_EQ(r.GetKeyPoint(0).Time, cliplayout::MaxKeyTime);
    EXPECT_EQ(r.GetKeyPoint(1).Time, -5);
}

// Flag words are bit fields: the lowest int is bit 31 alone.
TEST_F(ClipTableTest, AFlagWordWithOnlyTheTopBitIsKept)
{
    animtest::LoadClips(
        "<Clip id=\"f\"><text id=\"t\" uflags=\"-2147483648\" tx_fl=\"-2147483648\"/></Clip>");
    const ClipObjectBase r = Records("f").at(0);
    // Compared as unsigned, since the accessor of the user flags gives a signed value and that of
    // the text flags an unsigned one.
    EXPECT_EQ(uint32_t(r.UserFlags()), 0x80000000u);
    EXPECT_EQ(r.TextFlags(), 0x80000000u);
}

TEST_F(ClipTableTest, ALaterClipOfTheSameIdWins)
{
    animtest::LoadClips("<Clip id=\"x\" w=\"1\"/><Clip id=\"y\"/><Clip id=\"x\" w=\"2\"/>");
    // The repeated id takes one index entry, not two: three Clip elements leave two clips, and the
    // width 2 shows which "x" stayed.
    EXPECT_EQ(Loader()->GetClipCount(), 2u);
    EXPECT_EQ(Loader()->FindClip(ClipId("x")).View().Width, 2.0f);
}

TEST_F(ClipTableTest, WithoutClipsXmlEveryFileOfTheFolderButGroupsIsCompiled)
{
    // Must come first, as a clips.xml or a cache left in the folder would be loaded in place of
    // the single files.
    animtest::RemoveClipFiles();
    animtest::WriteDataFile("clips/a.xml", animtest::ClipXml("<Clip id=\"a\"/>"));
    // The odd case of the name shows that the groups file is recognised whatever its letters'
    // case; the .txt file below is passed over for its extension.
    animtest::WriteDataFile("clips/Groups.XML", animtest::ClipXml("<Clip id=\"g\"/>"));
    animtest::WriteDataFile("clips/b.xml", animtest::ClipXml("<Clip id=\"b\"/><Clip id=\"a\" w=\"9\"/>"));
    animtest::WriteDataFile("clips/notes.txt", "<Clip id=\"n\"/>");
    ASSERT_TRUE(Loader()->Load());
    EXPECT_TRUE(Loader()->IsCompiledFromXml());
    EXPECT_EQ(Loader()->GetClipCount(), 2u);
    EXPECT_TRUE(Loader()->FindClip(ClipId("g")).IsNull());
    EXPECT_EQ(Loader()->FindClip(ClipId("a")).View().Width, 9.0f); // b.xml comes later
    EXPECT_TRUE(m_Log.HasLine("anim", 3, "Can't load clip: 'properties/clips.xml'"));
    // Counts the Clip elements read, not the clips kept: "a" twice and "b" once make 3, while the
    // table holds 2.
    EXPECT_TRUE(m_Log.HasLine("anim", 0, "Found 3 clips"));
    EXPECT_TRUE(m_Log.HasLine("anim", 0, "Loaded clip: 'clips\\b.xml'"));
}

TEST_F(ClipTableTest, NoCacheAndNoXmlGiveAnEmptyTable)
{
    animtest::RemoveClipFiles();
    // Having no source at all is not a failure: the load succeeds with a table of no clips, unlike
    // a damaged cache without XML.
    ASSERT_TRUE(Loader()->Load());
    EXPECT_EQ(Loader()->GetClipCount(), 0u);
    EXPECT_TRUE(Loader()->FindClip(ClipId("a")).IsNull());
    // Nothing to write a cache from.
    EXPECT_FALSE(Loader()->IsCompiledFromXml());
}

TEST_F(ClipTableTest, APathOpensAnObjectOnlyAsADirectChildOfTheClip)
{
    animtest::LoadClips("<Clip id=\"p\"><group><path id=\"deep\"/><image id=\"deep image\"/></group>"
                        "<path id=\"top\"/></Clip>");
    // An unknown element such as group does not hide the image inside it, but the path "deep" is
    // no direct child of the Clip and leaves no record.
    EXPECT_EQ(ObjectIds("p"), (std::vector<std::string>{"deep image", "top"}));
}

// More than 255 points in one object: that object is left out, with an error
// in the log; the clip keeps its other objects.
TEST_F(ClipTableTest, AnObjectWithMoreThan255PointsIsLeftOut)
{
    struct Case
    {
        const char* element;
        const char* point;
        const char* message;
    } cases[] = {
        {"image", "<kp/>",
         "ClipsLoader - clip can't have more than 255 keypoints: object 'many' of clip 'c' "
         "of 'properties/clips.xml' skipped"},
        {"image", "<sd/>",
         "ClipsLoader - clip can't have more than 255 soundpoints: object 'many' of clip "
         "'c' of 'properties/clips.xml' skipped"},
        {"path", "<p/>",
         "ClipsLoader - path can't have more than 255 points: object 'many' of clip 'c' of "
         "'properties/clips.xml' skipped"},
    };
    for (const Case& c : cases)
    {
        // Both sides of the limit: 255 points are kept, one more drops the whole object and not
        // just the extra point.
        for (int n : {255, 256})
        {
            const std::string many =
                std::string("<") + c.element + " id=\"many\">" + Repeat(c.point, n) + "</" + c.element + ">";
            animtest::LoadClips("<Clip id=\"c\"><image id=\"first\"/>" + many +
                                "<image id=\"last\"/></Clip>");
            if (n == 255)
                EXPECT_EQ(ObjectIds("c"), (std::vector<std::string>{"first", "many", "last"})) << c.point;
            else
                EXPECT_EQ(ObjectIds("c"), (std::vector<std::string>{"first", "last"})) << c.point;
        }
        // The log covers both counts of this case, so exactly one line shows that 256 points were
        // reported and 255 were not.
        EXPECT_EQ(m_Log.CountLines("anim", 3, c.message), 1u) << c.point;
    }
    EXPECT_TRUE(m_Boxes.Boxes().empty());
}

TEST_F(ClipTableTest, AnIdLongerThan87CharactersLeavesOutItsObjectOrClip)
{
    // The id field of an index entry runs from offset 8 to 96, which is 88 bytes: 87 characters
    // and the terminator.
    const std::string id87(87, 'x'), id88(88, 'y');
    animtest::LoadClips("<Clip id=\"c\"><image id=\"" + id87 + "\"/><image id=\"" + id88 +
                        "\"/><image id=\"s\"><sd id=\"" + id88 +
                        "\"/></image><image id=\"ok\"/></Clip>"
                        "<Clip id=\"" +
                        id88 + "\"/>");
    // The object "s" is missing as well, though its own id is short: a sound id that is too long
    // drops the object that holds it.
    EXPECT_EQ(ObjectIds("c"), (std::vector<std::string>{id87, "ok"}));
    EXPECT_EQ(Loader()->GetClipCount(), 1u);
    // The clip is named '' in the message because its id was not accepted. Only the end of the
    // line is searched, as the id itself stands before it.
    EXPECT_NE(m_Log.Text().find("is longer than 87 characters: clip '' of 'properties/clips.xml' skipped"),
              std::string::npos);
}

TEST_F(ClipTableTest, ElementsOutsideTheFormatAreSkipped)
{
    animtest::LoadClips(
        "<Clip id=\"c\"><kp t=\"5\"/>"
        "<image id=\"i\"><p a=\"0 0\"/><kp t=\"1\"/><image id=\"nested\"><kp t=\"2\"/></image>"
        "<Clip id=\"inner\"/><kp t=\"3\"/></image>"
        "<path id=\"r\"><kp t=\"9\"/><p a=\"1 1\"/></path></Clip>"
        "<image id=\"outside\"/>");
    const std::vector<ClipObjectBase> r = Records("c");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_STREQ(r[0].Id().c_str(), "i");
    // The key points at 1 and 3 belong to "i". The one at 2 is dropped with the nested image, and
    // after that element closes, points go to the outer image again.
    ASSERT_EQ(r[0].KeyPointCount(), 2u);
    EXPECT_EQ(r[0].GetKeyPoint(1).Time, 3);
    // Path points come first in the record whatever the document order.
    EXPECT_EQ(r[1].PathPointCount(), 1u);
    EXPECT_EQ(r[1].GetPathPoint(0).A, Vector<float>(1, 1));
    // A path takes key points as well as path points, and the two are counted apart.
    EXPECT_EQ(r[1].GetKeyPoint(0).Time, 9);
    EXPECT_TRUE(Loader()->FindClip(ClipId("inner")).IsNull());
    const std::string log = m_Log.Text();
    for (const char* why :
         {"a point outside an object in clip 'c'", "a path point outside a path in object 'i'",
          "an object inside an object in object 'i'", "a Clip inside a clip in object 'i'"})
        EXPECT_NE(log.find(std::string("ClipsLoader - ") + why), std::string::npos) << why;
}

TEST_F(ClipTableTest, ATextLongerThan55BytesIsCutAtACharacter)
{
    // 54 letters and a two-byte character make 56 bytes. A cut at 55 would split that character,
    // so the whole of it goes and 54 bytes remain.
    const std::string text = std::string(54, 'a') + "\xC3\xBC" + "tail";
    animtest::LoadClips("<Clip id=\"c\"><text id=\"t\" tx=\"" + text + "\"/><text id=\"u\" tx=\"" +
                        std::string(55, 'b') + "\"/></Clip>");
    const std::vector<ClipObjectBase> r = Records("c");
    EXPECT_EQ(std::string(r[0].Text().c_str()), std::string(54, 'a'));
    EXPECT_EQ(std::string(r[1].Text().c_str()), std::string(55, 'b'));
    EXPECT_TRUE(
        m_Log.HasLine("anim", 2,
                      "properties/clips.xml: Clip[c]/text[t]: attribute \"tx\" is longer than 55 bytes: \"" +
                          text + "\", \"" + std::string(54, 'a') + "\" is used"))
        << m_Log.Text();
    // Exactly 55 bytes fit, so the second text is stored whole and gives no warning.
    EXPECT_EQ(m_Log.Text().find("text[u]"), std::string::npos);
}

// What the table does not store as written, and what names nothing, is told
// once with file, element and attribute; the records hold what they always did.
TEST_F(ClipTableTest, AValueNotStoredAsWrittenIsToldWithItsElement)
{
    animtest::LoadClips(
        "<Clip id=\"c\" w=\"1e39\" h=\"wide\">"
        "<image path=\"nowhere\" id=\"i\" vis=\"yes\" p=\"1 nan\" py=\"1 2 3 4 5 6 7 8 9\" a=\"1e39\" "
        "c=\"red\" uflags=\"99999999999\">"
        "<kp t=\"1e30\"/><kp t=\"nan\"/><kp t=\"99999999999\" itpl=\"1\"/><kp t=\"5\" c=\"-1\"/><sd k=\"x\" "
        "id=\"s\"/>"
        "</image>"
        "<path id=\"road\" closed=\"yes\"/><image id=\"on\" path=\"road\"/><image id=\"i\"/>"
        "<clip id=\"view\" clip_id=\"lost\"/><clip id=\"view2\" clip_id=\"d\"/>"
        "</Clip>"
        "<Clip id=\"d\"/><Clip id=\"d\" x=\"2\"/>");
    const std::vector<ClipObjectBase> r = Records("c");
    // The second image "i" is reported as a duplicate but still has its record, so six objects
    // remain. Clips differ: of two with the same id the later replaces the earlier.
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(Loader()->FindClip(ClipId("c")).View(), Rect<float>(0, 0, 0, 0));
    EXPECT_EQ(r[0].Pos(), Vector<float>(1, 0));
    EXPECT_EQ(r[0].Angle(), 0.0f);
    EXPECT_EQ(r[0].Color(), Color(0, 0, 0, 0));
    // Key times are read as whole numbers, so "1e30" stops at the "e" and gives 1, whereas "1e39"
    // for a float attribute is out of range and gives 0.
    EXPECT_EQ(r[0].GetKeyPoint(0).Time, 1);
    EXPECT_EQ(r[0].GetKeyPoint(1).Time, 0);
    EXPECT_EQ(r[0].GetKeyPoint(2).Time, cliplayout::MaxKeyTime);
    EXPECT_FALSE(r[0].IsVisible());
    EXPECT_EQ(Loader()->FindClip(ClipId("d")).View().X, 2.0f);
    // The element is named by its id even where the id comes after the faulty attribute, as with
    // path="nowhere" on the first image.
    const char* const lines[] = {
        "Clip[c]: attribute \"w\" is out of range: \"1e39\", 0 is used",
        "Clip[c]: attribute \"h\" is not a number: \"wide\", 0 is used",
        "Clip[c]/image[i]: attribute \"vis\" is not \"true\" or \"false\": \"yes\", false is used",
        "Clip[c]/image[i]: attribute \"p\" is not a number: \"1 nan\", 1 0 is used",
        "Clip[c]/image[i]: attribute \"py\" is not a number: \"1 2 3 4 5 6 7 8 9\", 1 2 3 4 5 6 7 8 is used",
        "Clip[c]/image[i]: attribute \"a\" is out of range: \"1e39\", 0 is used",
        "Clip[c]/image[i]: attribute \"c\" is not a number: \"red\", 0 is used",
        "Clip[c]/image[i]: attribute \"uflags\" is out of range: \"99999999999\", 2147483647 is used",
        "Clip[c]/image[i]/kp: attribute \"t\" is not a number: \"1e30\", 1 is used",
        "Clip[c]/image[i]/kp: attribute \"t\" is not a number: \"nan\", 0 is used",
        "Clip[c]/image[i]/kp: attribute \"t\" is out of range: \"99999999999\", 1000000000 is used",
        "Clip[c]/image[i]/kp: attribute \"itpl\" is not \"true\" or \"false\": \"1\", false is used",
        "Clip[c]/image[i]/sd[s]: attribute \"k\" is not a number: \"x\", 0 is used",
        "Clip[c]/image[i]: attribute \"path\" names no path of the clip: \"nowhere\", no path is used",
        "Clip[c]/path[road]: attribute \"closed\" is not a number: \"yes\", open is used",
        "Clip[c]/image[i]: attribute \"id\" is a duplicate: \"i\", the first object is used",
        "Clip[c]/clip[view]: attribute \"clip_id\" names no clip of the table: \"lost\", no clip is used",
        "Clip[d]: attribute \"id\" is a duplicate: \"d\", the later clip is used",
    };
    m_Log.ExpectEachOnce("anim", 2, "properties/clips.xml: ", lines);
    const std::string log = m_Log.Text();
    // References that resolve must stay silent. "view2" names the clip "d", which stands later in
    // the document, so such names can only be checked once the later clips are known.
    for (const char* quiet : {"image[on]", "clip[view2]", "attribute \"c\" is", "kp: attribute \"c\""})
        EXPECT_EQ(log.find(std::string("Clip[c]/") + quiet), std::string::npos) << quiet;
}

TEST_F(ClipTableTest, AParseErrorKeepsTheClipsFinishedBeforeIt)
{
    animtest::LoadClips("<Clip id=\"a\"/><Clip id=\"b\"><image id=\"i\" p=\"1 2\"</Clip>");
    // The broken tag lies inside "b", which never reaches its end, so only "a", closed before the
    // error, is in the table.
    EXPECT_EQ(Loader()->GetClipCount(), 1u);
    EXPECT_FALSE(Loader()->FindClip(ClipId("a")).IsNull());
}

// A cache that does not hold together is refused whole: a box, and, with no
// XML to compile instead, no table; Load reports the failure.
TEST_F(ClipTableTest, CorruptCachesAreRefused)
{
    animtest::LoadClips(kFullClip);
    const std::vector<uint8_t> good = TableBytes();
    std::remove("properties/clips.xml");
    using bw::core::ReadU32LE;
    using bw::core::WriteU32LE;
    // Offsets are taken from the intact table rather than written as numbers: index entry 0 gives
    // the body, and its records start 116 bytes in. The first is the path, whose size word leads
    // to the image. The image has no path points, so its key points follow its 372 fixed bytes.
    const uint32_t full = bw::core::ReadU32LE(good.data() + 8 + 96); // "full" sorts before "other"
    const uint32_t firstRecord = full + 116;
    const uint32_t image = firstRecord + bw::core::ReadU32LE(good.data() + firstRecord);
    const uint32_t imageKeys = image + 372;
    typedef std::function<void(std::vector<uint8_t>&)> Damage;
    struct Case
    {
        const char* why;
        Damage damage;
    } cases[] = {
        {"the image is shorter than its header", [](std::vector<uint8_t>& t) { t.resize(6); }},
        {"the index runs past the image",
         [](std::vector<uint8_t>& t) { bw::core::WriteU32LE(t.data() + 4, 0x10000000); }},
        {"a body offset points into the index",
         [](std::vector<uint8_t>& t) { bw::core::WriteU32LE(t.data() + 104, 12); }},
        {"a clip body lies outside the image",
         [](std::vector<uint8_t>& t) { bw::core::WriteU32LE(t.data() + 104, uint32_t(t.size()) - 8); }},
        {"a clip body's size runs past the image",
         [full](std::vector<uint8_t>& t) { bw::core::WriteU32LE(t.data() + full, 0x7FFFFFF0); }},
        {"an object record runs past its clip body",
         [firstRecord](std::vector<uint8_t>& t) { bw::core::WriteU32LE(t.data() + firstRecord, 0x100000); }},
        {"a record's size is not that of its points",
         [image](std::vector<uint8_t>& t) { t[image + 271] = 3; }},
        {"an object or path id is not terminated",
         [image](std::vector<uint8_t>& t) { bw::core::WriteU16LE(t.data() + image + 8, 200); }},
        {"an index id's hash is wrong", [](std::vector<uint8_t>& t) { t[8 + 4] ^= 1; }},
        {"the index is not sorted or repeats an id",
         [](std::vector<uint8_t>& t)
         {
             // Turns "other" into "ather", which sorts before "full" and breaks the order of the
             // index. The hash is set to 0 so that the hash check does not refuse the entry first.
             t[8 + 100 + 8] = 'a';
             bw::core::WriteU16LE(t.data() + 8 + 100 + 4, 0); // a hash yet to compute
         }},
        {"an index entry names a body of another id",
         [full](std::vector<uint8_t>& t) { t[full + 12] = 'g'; }},
        {"an object's shape is not a number", [image](std::vector<uint8_t>& t)
         { bw::core::WriteF32LE(t.data() + image + 144, std::numeric_limits<float>::infinity()); }},
        {"a key-point time is out of range",
         [imageKeys](std::vector<uint8_t>& t) { bw::core::WriteU32LE(t.data() + imageKeys, 0x7FFFFFFF); }},
        {"a clip body does not end in a zero word", [full](std::vector<uint8_t>& t)
         { bw::core::WriteU32LE(t.data() + full + bw::core::ReadU32LE(t.data() + full) - 4, 4); }},
    };
    // The unaltered table passes, so each refusal below comes from the damage done to it.
    ASSERT_TRUE(CheckClipTable(good.data(), good.size()) == nullptr);
    for (const Case& c : cases)
    {
        // A new copy for each case keeps the damages apart; with two in one table, the first check
        // to fail would hide the other.
        std::vector<uint8_t> bad = good;
        c.damage(bad);
        EXPECT_STREQ(CheckClipTable(bad.data(), bad.size()), c.why);
        animtest::WriteDataFile("properties/clips.bindump", std::string(bad.begin(), bad.end()));
        ASSERT_FALSE(Loader()->Load()) << c.why;
        // A refused cache leaves the loader without a table, so clips can't be found in one loaded
        // earlier either.
        EXPECT_FALSE(Loader()->IsLoaded());
        EXPECT_TRUE(Loader()->FindClip(ClipId("full")).IsNull());
        ASSERT_FALSE(m_Boxes.Boxes().empty());
        // The boxes of earlier cases are still in the recorder, so the last one belongs to this
        // case; the count after the loop shows one box for each.
        EXPECT_EQ(m_Boxes.Boxes().back().caption, "Error");
        EXPECT_EQ(m_Boxes.Boxes().back().text,
                  std::string("'properties/clips.bindump' is corrupted: ") + c.why);
    }
    EXPECT_EQ(m_Boxes.Boxes().size(), sizeof cases / sizeof cases[0]);
}

// A refused cache gives way to the XML beside it.
TEST_F(ClipTableTest, ACacheOfAnotherVersionIsReportedAndTheXmlCompiledInstead)
{
    animtest::LoadClips("<Clip id=\"a\"/>");
    std::vector<uint8_t> table = TableBytes();
    // Byte 3 is the format version, the top byte of the first word; the message below repeats the
    // 2 written here.
    table[3] = 2;
    animtest::WriteDataFile("properties/clips.bindump", std::string(table.begin(), table.end()));
    ASSERT_TRUE(Loader()->Load());
    // Owned means compiled from the XML: the refused cache was not used, although the load as a
    // whole succeeds.
    EXPECT_TRUE(Loader()->IsOwned());
    EXPECT_FALSE(Loader()->FindClip(ClipId("a")).IsNull());
    ASSERT_EQ(m_Boxes.Boxes().size(), 1u);
    EXPECT_EQ(m_Boxes.Boxes()[0].text,
              "'properties/clips.bindump' has wrong format version or is corrupted.\n"
              "Supported format: 1, format in bindump: 2");
    EXPECT_EQ(
        m_Log.CountLines("anim", 3,
                         "properties/clips.bindump refused: clips compiled from properties/clips.xml or "
                         "clips/*.xml instead"),
        1u);
    // One line from LoadClips and one from the second load, which ends as a normal load in spite
    // of the box.
    EXPECT_EQ(m_Log.CountLines("anim", 1, "Clips loaded"), 2u);
}

TEST_F(ClipTableTest, AnUnknownRecordTypeIsKeptButNotRead)
{
    animtest::LoadClips("<Clip id=\"u\"><image id=\"i\"/></Clip>");
    std::vector<uint8_t> table = TableBytes();
    // Entry 0 gives the body, and 116 bytes on is its first record, whose second word is the type.
    const uint32_t record = bw::core::ReadU32LE(table.data() + 8 + 96) + 116;
    bw::core::WriteU32LE(table.data() + record + 4, 9);
    ASSERT_TRUE(Loader()->LoadFromMemory(table.data(), uint32_t(table.size())));
    EXPECT_EQ(Records("u").at(0).Type(), 9u);
    // The record can still be reached and shows its type, but a type the table does not know has
    // no data of its own to read.
    EXPECT_EQ(Records("u").at(0).TypeDataSize(), 0u);
}
