/*
 * Checks how sound declarations get from XML into a packed table, to a cache file and back, and
 * what is logged on the way. Each test runs in a fresh working folder whose properties/sounds.xml
 * is written first, so the relative paths of the table and of the tests meet there. Load takes a
 * valid properties/sounds.bindump and otherwise compiles the XML; LoadXml goes to the XML
 * directly. WriteBindump saves only a table that came from the XML, which is why the cache tests
 * compile, save and then load through a second table. The logging tests open their LogCapture
 * before the load they examine.
 */
#include "sound/sounddeclarations.h"

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "core/datareport.h"
#include "core/littleendian.h"
#include "tests/core/logcapture.h"
#include "tests/support/testsupport.h"

using bw::sound::CSoundDeclarations;
using bw::sound::SoundDeclaration;

namespace
{
// Six sounds, in document order: loose, outer, inner, deep, worded and loose again. They cover a
// full set of attributes, nested groups, a foreign element inside a group, a flag word in a list,
// malformed numbers, an unknown attribute and a repeated id. Tests address the records by index,
// so inserting or moving an element shifts their expectations.
const char* const Declarations = R"(<?xml version="1.0" encoding="utf-8"?>
<anything>
  <sound id="loose" file="Sounds\Loose.OGG" group_template="sfx" volume="55.5" balance="-0.25" priority="3"
         repeat="2" max_concurrent_sound_play="4" concurrent_sound_play_delay="12.5" speed="1.5" flags="load_on_demand"/>
  <sound_group flags="load_on_demand">
    <sound id="outer" file="a.ogg"/>
    <sound_group>
      <sound id="inner" file="b.ogg" volume="12abc" priority="x7"/>
    </sound_group>
    <other><sound id="deep" file="c.ogg" unknown="1"/></other>
  </sound_group>
  <sound_group flags="stream, load_on_demand, preload">
    <sound id="worded" file="d.ogg"/>
  </sound_group>
  <sound id="loose" file="again.ogg"/>
</anything>
)";

// Runs each test in a folder of its own, as the game runs in its data folder.
class SoundDeclarationsTest : public ::testing::Test
{
protected:
    // Leaves no cache behind, so the first Load of a test reads the XML unless the test puts a
    // bindump there itself.
    void SetUp() override
    {
        std::filesystem::create_directories("properties");
        bwtest::WriteFile("properties/sounds.xml", Declarations);
    }

    // Being a member, it is constructed before SetUp runs, so the relative paths used there
    // already fall inside the test's own folder.
    bwtest::WorkingDir m_Dir;
};

// Floats are compared exactly, not within a tolerance: the cache holds the same bytes as the
// table, so a round trip may not change a single bit.
void ExpectSameRecord(const SoundDeclaration& a, const SoundDeclaration& b)
{
    EXPECT_STREQ(a.file.c_str(), b.file.c_str());
    EXPECT_STREQ(a.id.c_str(), b.id.c_str());
    EXPECT_STREQ(a.group.c_str(), b.group.c_str());
    EXPECT_EQ(a.balance, b.balance);
    EXPECT_EQ(a.volume, b.volume);
    EXPECT_EQ(a.priority, b.priority);
    EXPECT_EQ(a.repeat, b.repeat);
    EXPECT_EQ(a.maximumConcurrent, b.maximumConcurrent);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.playDelay, b.playDelay);
    EXPECT_EQ(a.speed, b.speed);
}

TEST_F(SoundDeclarationsTest, XmlGivesOneRecordPerSoundElementInOrder)
{
    CSoundDeclarations table;
    ASSERT_TRUE(table.Load()); // no cache yet: the XML
    // The repeated id "loose" does not merge or replace anything: both elements keep a record, at
    // index 0 and index 5.
    ASSERT_EQ(6, table.GetCount());
    // An 8-byte header (the four magic bytes, then the count) and 352 bytes for each record: 8 + 6
    // * 352 = 2120.
    EXPECT_EQ(8u + 6 * 352, table.GetSize());
    EXPECT_EQ(0, std::memcmp(table.GetData(), "SNDS", 4));

    const SoundDeclaration loose = table.GetRecord(0);
    // The XML says Sounds\Loose.OGG: the loader lowers the case and turns backslashes into
    // slashes.
    EXPECT_STREQ("sounds/loose.ogg", loose.file.c_str());
    EXPECT_STREQ("loose", loose.id.c_str());
    EXPECT_STREQ("sfx", loose.group.c_str());
    EXPECT_FLOAT_EQ(55.5f, loose.volume);
    EXPECT_FLOAT_EQ(-0.25f, loose.balance);
    EXPECT_EQ(3, loose.priority);
    EXPECT_EQ(2, loose.repeat);
    EXPECT_EQ(4, loose.maximumConcurrent);
    EXPECT_FLOAT_EQ(12.5f, loose.playDelay);
    EXPECT_FLOAT_EQ(1.5f, loose.speed);
    EXPECT_EQ(0, loose.flags); // a sound's own flags attribute means nothing

    // Flag 1 is load_on_demand, taken from the nearest enclosing sound_group. "inner" gets 0
    // because its own group has no flags and the outer group's are not inherited. "deep" gets 1:
    // the element between is no group, and the outer flags apply again once the nested group has
    // closed. "worded" gets 1 from a word in the middle of a list whose other words add nothing.
    const struct
    {
        int index;
        const char* id;
        int flags;
    } groups[] = {{1, "outer", 1}, {2, "inner", 0}, {3, "deep", 1}, {4, "worded", 1}, {5, "loose", 0}};
    for (const auto& g : groups)
    {
        EXPECT_STREQ(g.id, table.GetRecord(g.index).id.c_str());
        EXPECT_EQ(g.flags, table.GetRecord(g.index).flags) << g.id;
    }
    // Malformed numbers give their leading number or 0.
    EXPECT_FLOAT_EQ(12.0f, table.GetRecord(2).volume);
    // "x7" has no leading digits, so it gives 0, not the -2 of an absent attribute.
    EXPECT_EQ(0, table.GetRecord(2).priority);
}

// An attribute that is missing must stay distinguishable from one that was given, so the numbers
// become -2 and not 0. The record "outer" has just an id and a file, which leaves each number at
// that value.
TEST_F(SoundDeclarationsTest, AbsentNumbersTakeTheKeepValue)
{
    CSoundDeclarations table;
    ASSERT_TRUE(table.LoadXml("properties/sounds.xml"));
    const SoundDeclaration outer = table.GetRecord(1);
    EXPECT_EQ(-2.0f, outer.balance);
    EXPECT_EQ(-2.0f, outer.volume);
    EXPECT_EQ(-2, outer.priority);
    EXPECT_EQ(-2, outer.repeat);
    EXPECT_EQ(-2, outer.maximumConcurrent);
    EXPECT_EQ(-2.0f, outer.playDelay);
    EXPECT_EQ(-2.0f, outer.speed);
    EXPECT_STREQ("", outer.group.c_str());
}

TEST_F(SoundDeclarationsTest, CacheReloadsTheSameRecords)
{
    CSoundDeclarations fromXml;
    ASSERT_TRUE(fromXml.Load());
    ASSERT_TRUE(fromXml.WriteBindump());
    const std::string cache = bwtest::ReadFile("properties/sounds.bindump");
    // The file is the table's memory image byte for byte, with nothing added, so GetData and
    // GetSize describe the cache format as well.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(fromXml.GetData()), fromXml.GetSize()), cache);

    // The XML is gone: only the cache can give the records now.
    std::filesystem::remove("properties/sounds.xml");
    CSoundDeclarations fromCache;
    ASSERT_TRUE(fromCache.Load());
    ASSERT_EQ(fromXml.GetCount(), fromCache.GetCount());
    for (int i = 0; i < fromXml.GetCount(); ++i)
        ExpectSameRecord(fromXml.GetRecord(i), fromCache.GetRecord(i));
    // A table read from the cache is not written back.
    EXPECT_FALSE(fromCache.WriteBindump());
}

// A save that fails (here a folder stands where the cache goes) says why.
TEST_F(SoundDeclarationsTest, AFailedSaveIsLogged)
{
    bwtest::LogCapture log;
    // A folder of that name cannot be opened for writing as a file, which makes the save fail
    // without touching permissions.
    std::filesystem::create_directories("properties/sounds.bindump");
    CSoundDeclarations table;
    // The folder must not stop the load either: it gives no usable cache, so the records come from
    // the XML.
    ASSERT_TRUE(table.Load());
    EXPECT_FALSE(table.WriteBindump());
    // WriteBindump also returns false for a table that came from the cache, so the log line is
    // what shows that a save was tried and failed. The reason after the last colon is left
    // unchecked.
    EXPECT_NE(log.Text().find("[sound][3]: Cannot save sounds bindump \"properties/sounds.bindump\": "),
              std::string::npos)
        << log.Text();
}

// Each case spoils one thing in an otherwise good image. IsValidImage must refuse it, and Load
// must still succeed from the XML, say so once, and leave a table that can replace the bad cache.
TEST_F(SoundDeclarationsTest, CorruptCacheIsRefusedForTheXml)
{
    CSoundDeclarations good;
    ASSERT_TRUE(good.LoadXml("properties/sounds.xml"));
    const std::string image(reinterpret_cast<const char*>(good.GetData()), good.GetSize());
    std::string badMagic = image;
    badMagic[0] = 'X';
    std::string hugeCount = image;
    // Byte 7 is the top byte of the little-endian count, so 6 becomes 0x7F000006, or 2130706438
    // records. At 352 bytes each that no longer fits 32 bits, so a size check in 32-bit arithmetic
    // could wrap.
    hugeCount[7] = 0x7F;
    std::string negativeCount = image;
    // The count becomes 0x80000006, which is -2147483642 as a signed number.
    negativeCount[7] = static_cast<char>(0x80);
    std::string badString = image;
    badString[8 + 128] = 100; // the id's length beyond its 88 units
    // Puts a float into a copy of the good image; field is the byte offset inside the first
    // record, which starts after the 8-byte header.
    auto withFloat = [&image](size_t field, float value)
    {
        std::string bytes = image;
        bw::core::WriteF32LE(reinterpret_cast<unsigned char*>(&bytes[8 + field]), value);
        return bytes;
    };
    // The size must match the count exactly: 2119 and 2121 bytes are both refused where 2120 is
    // right, and 5 bytes do not even hold the header. The float offsets follow the record layout,
    // with speed at 348 filling the last four of its 352 bytes.
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {{"magic", badMagic},
                 {"count beyond the data", hugeCount},
                 {"negative count", negativeCount},
                 {"cut short", image.substr(0, image.size() - 1)},
                 {"a byte too many", image + "x"},
                 {"header only", image.substr(0, 5)},
                 {"string length", badString},
                 {"balance not a number", withFloat(320, std::nanf(""))},
                 {"volume not a number", withFloat(324, std::nanf(""))},
                 {"infinite delay", withFloat(344, INFINITY)},
                 {"speed not a number", withFloat(348, -std::nanf(""))}};
    for (const auto& c : cases)
    {
        EXPECT_FALSE(CSoundDeclarations::IsValidImage(c.bytes.data(), c.bytes.size())) << c.name;
        bwtest::WriteFile("properties/sounds.bindump", c.bytes);
        // Opened anew for each case, so that the count of one below belongs to this load alone.
        bwtest::LogCapture log;
        CSoundDeclarations table;
        ASSERT_TRUE(table.Load()) << c.name;
        EXPECT_EQ(6, table.GetCount()) << c.name; // from the XML
        EXPECT_EQ(
            log.CountLines("sound", 3,
                           "properties/sounds.bindump refused: sounds compiled from properties/sounds.xml "
                           "instead"),
            1u)
            << c.name;
        // Succeeds because the table came from the XML, and puts a good cache over the bad one;
        // the next case overwrites it again.
        EXPECT_TRUE(table.WriteBindump()) << c.name;
    }
    // The unspoiled image passes, so each refusal above is due to the one change made in that
    // case.
    EXPECT_TRUE(CSoundDeclarations::IsValidImage(image.data(), image.size()));
}

// What the table refuses, clamps, replaces or ignores is told once, with the
// element, the attribute, what was found and what is used instead; the values
// stay what the loader always made of them.
TEST_F(SoundDeclarationsTest, EveryWrongValueIsToldWithItsElementAndAttribute)
{
    // The file exists, though empty, so that only the sound named "lost" is reported as missing.
    std::filesystem::create_directories("sounds");
    bwtest::WriteFile("sounds/a.ogg", "");
    const std::string longName(130, 'n');
    bwtest::WriteFile("properties/sounds.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<sounds>
  <sound volume="nan" id="odd" file="sounds/a.ogg" balance="inf" concurrent_sound_play_delay="1e999" speed="-nan"/>
  <sound id="loud" file="sounds/a.ogg" volume="150" balance="-3" priority="-5" repeat="-7" speed="2"/>
  <sound id="words" file="sounds/a.ogg" volume="12abc" priority="x7" repeat="" max_concurrent_sound_play="99999999999"/>
  <sound_group flags="load_on_demand">
    <sound id="many" file="sounds/a.ogg" max_concurrent_sound_play="2147483647"/>
    <sound id="none" file="sounds/a.ogg" max_concurrent_sound_play="0"/>
  </sound_group>
  <sound id="lost" file="Sounds\Lost.ogg" flags="load_on_demand" volumne="50"/>
  <sound id="odd" file="sounds/a.ogg" volume="40" repeat="-2" speed="1"/>
  <sound id=")" + longName + R"(" file="sounds/a.ogg" group_template="g"/>
</sounds>)");
    bwtest::LogCapture log;
    CSoundDeclarations table;
    ASSERT_TRUE(table.LoadXml("properties/sounds.xml"));
    ASSERT_EQ(8, table.GetCount());
    // Records count across groups: odd 0, loud 1, words 2, many 3, none 4, lost 5, the second odd
    // 6 and the long id 7.
    const SoundDeclaration odd = table.GetRecord(0), words = table.GetRecord(2);
    // Values that are not finite, or overflow like 1e999, are stored as -2, the same as absent
    // ones; this is the default the messages speak of.
    EXPECT_EQ(-2.0f, odd.volume);
    EXPECT_EQ(-2.0f, odd.balance);
    EXPECT_EQ(-2.0f, odd.playDelay);
    EXPECT_EQ(-2.0f, odd.speed);
    EXPECT_EQ(12.0f, words.volume);
    EXPECT_EQ(0, words.priority);
    EXPECT_EQ(0, words.repeat);
    // The record keeps the largest int although the message names 64 as the number used: the limit
    // is reported here but not written into the table.
    EXPECT_EQ(2147483647, words.maximumConcurrent);
    // The id field has 88 units but keeps 87 characters, so 43 of the 130 are dropped.
    EXPECT_EQ(std::string(87, 'n'), table.GetRecord(7).id.c_str());
    EXPECT_EQ(40.0f, table.GetRecord(6).volume);

    const std::string cut = "\"" + std::string(87, 'n') + "\"";
    // The place names the element by its full id, while the message ends with the shortened one.
    const std::string cutPlace = "sounds/sound[" + longName + "]: ";
    // One attribute can earn two lines: 99999999999 is first cut to 2147483647 for not fitting an
    // int, and that result is then above the 64 channels.
    const char* const lines[] = {
        "sounds/sound[odd]: attribute \"volume\" is not a number: \"nan\", the default is used",
        "sounds/sound[odd]: attribute \"balance\" is not a number: \"inf\", the default is used",
        "sounds/sound[odd]: attribute \"concurrent_sound_play_delay\" is out of range: \"1e999\", the "
        "default is "
        "used",
        "sounds/sound[odd]: attribute \"speed\" is not a number: \"-nan\", the default is used",
        "sounds/sound[loud]: attribute \"volume\" is out of range: \"150\", 100 is used",
        "sounds/sound[loud]: attribute \"balance\" is out of range: \"-3\", -1 is used",
        "sounds/sound[loud]: attribute \"priority\" is out of range: \"-5\", 0 is used",
        "sounds/sound[loud]: attribute \"repeat\" is out of range: \"-7\", -1 (endless) is used",
        "sounds/sound[loud]: attribute \"speed\" is ignored: \"2\", 1 (sounds play at their own speed) is "
        "used",
        "sounds/sound[words]: attribute \"volume\" is not a number: \"12abc\", 12 is used",
        "sounds/sound[words]: attribute \"priority\" is not a number: \"x7\", 0 is used",
        "sounds/sound[words]: attribute \"repeat\" is not a number: \"\", 0 is used",
        "sounds/sound[words]: attribute \"max_concurrent_sound_play\" is out of range: \"99999999999\", "
        "2147483647 is used",
        "sounds/sound[words]: attribute \"max_concurrent_sound_play\" is out of range: \"2147483647\", 64 "
        "(the "
        "channels that play at once) is used",
        "sounds/sound_group/sound[many]: attribute \"max_concurrent_sound_play\" is out of range: "
        "\"2147483647\", "
        "64 (the channels that play at once) is used",
        "sounds/sound_group/sound[none]: attribute \"max_concurrent_sound_play\" lets no instance play: "
        "\"0\"",
        "sounds/sound[lost]: attribute \"file\" names a missing file: \"sounds/lost.ogg\", no sound is used",
        "sounds/sound[lost]: attribute \"flags\" is ignored: \"load_on_demand\", the enclosing sound_group's "
        "flag "
        "word is used",
        "sounds/sound[lost]: attribute \"volumne\" is ignored: \"50\"",
        "sounds/sound[odd]: attribute \"id\" is a duplicate: \"odd\", the last declaration is used",
    };
    log.ExpectEachOnce("sound", 2, "properties/sounds.xml: ", lines);
    EXPECT_EQ(log.CountLines("sound", 2,
                             "properties/sounds.xml: " + cutPlace +
                                 "attribute \"id\" is longer than 87 characters: \"" + longName + "\", " +
                                 cut + " is used"),
              1u)
        << log.Text();
    // The second "odd" holds only values the sounds take as they stand.
    EXPECT_EQ(log.Text().find("sound[odd]: attribute \"volume\" is out of range"), std::string::npos);
    // Values out of range, such as a volume of 150, do not spoil an image. A stored NaN or
    // infinity would, which is why those had to become -2.
    EXPECT_TRUE(CSoundDeclarations::IsValidImage(table.GetData(), table.GetSize()));

    // Loaded again, nothing is told twice.
    ASSERT_TRUE(table.LoadXml("properties/sounds.xml"));
    // The log has been open since before the first load, so a count of one means the second load
    // added nothing.
    EXPECT_EQ(
        log.CountLines("sound", 2,
                       "properties/sounds.xml: sounds/sound[lost]: attribute \"file\" names a missing file: "
                       "\"sounds/lost.ogg\", no sound is used"),
        1u);
}

// A cache holds no elements: its records are named by their ids.
TEST_F(SoundDeclarationsTest, ACacheTellsWhatItHoldsByTheRecordsIds)
{
    // A volume of -1 is a wrong value to report, unlike -2, which stands for an absent one.
    bwtest::WriteFile("properties/sounds.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<sounds><sound id="twice" file="a.ogg"/><sound id="twice" file="a.ogg" volume="-1"/></sounds>)");
    {
        // This table comes from the XML, which WriteBindump requires; its scope ends before the
        // cache is read.
        CSoundDeclarations compiled;
        ASSERT_TRUE(compiled.Load());
        ASSERT_TRUE(compiled.WriteBindump());
    }
    // Created before the cache is loaded, so that no missing file is reported for either record.
    bwtest::WriteFile("a.ogg", "");
    // Reports are told once, so those made while compiling are forgotten before the load under
    // test.
    bw::diag::ForgetDataReports();
    bwtest::LogCapture log;
    CSoundDeclarations table;
    ASSERT_TRUE(table.Load());
    // Confirms that the records came from the cache; the XML is still there and would have given
    // the same two.
    ASSERT_FALSE(table.IsOwned());
    // The path of enclosing elements, as in sounds/sound[...], is known only when reading XML;
    // from a cache just the id is left.
    EXPECT_EQ(table.GetPlace(1), "properties/sounds.bindump: sound[twice]");
    EXPECT_TRUE(
        log.HasLine("sound", 2,
                    "properties/sounds.bindump: sound[twice]: attribute \"id\" is a duplicate: \"twice\", "
                    "the last declaration is used"))
        << log.Text();
    EXPECT_TRUE(log.HasLine(
        "sound", 2,
        "properties/sounds.bindump: sound[twice]: attribute \"volume\" is out of range: \"-1\", 0 is used"));
    EXPECT_EQ(log.Text().find("properties/sounds.bindump: sound[twice]: attribute \"file\""),
              std::string::npos)
        << log.Text();
}

// With neither cache nor XML the load fails and the table stays empty, and there is nothing to
// save.
TEST_F(SoundDeclarationsTest, NoFileMeansNoSounds)
{
    std::filesystem::remove("properties/sounds.xml");
    CSoundDeclarations table;
    EXPECT_FALSE(table.Load());
    EXPECT_FALSE(table.IsLoaded());
    EXPECT_EQ(0, table.GetCount());
    EXPECT_FALSE(table.WriteBindump());
}

// The text breaks off inside the second sound's file attribute, yet Load succeeds with what came
// before.
TEST_F(SoundDeclarationsTest, MalformedXmlKeepsTheRecordsBeforeTheFault)
{
    bwtest::WriteFile(
        "properties/sounds.xml",
        "<?xml version=\"1.0\"?>\n<s><sound id=\"one\" file=\"a.ogg\"/><sound id=\"two\" file=\"b.ogg");
    CSoundDeclarations table;
    ASSERT_TRUE(table.Load());
    // At least one, not exactly one: whether the unfinished second element yields a record is left
    // open.
    ASSERT_GE(table.GetCount(), 1);
    EXPECT_STREQ("one", table.GetRecord(0).id.c_str());
}
} // namespace
