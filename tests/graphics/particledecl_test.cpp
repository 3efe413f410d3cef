/*
 * Checks how particle declarations travel from XML text into a table sorted by id, out to a binary
 * cache and back. Small helpers build both kinds of input, an XML document or a cache image whose
 * header may disagree with its records, and turn records into byte strings for comparison. Tests
 * of Load work inside a DataFolder, which holds the input files and gives back the log, while a
 * recorder catches the message boxes. The rule running through them is that an accepted cache wins
 * over the XML, and a refused one makes Load turn to the XML instead.
 */
#include "graphics/particledecl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "core/littleendian.h"
#include "core/messagebox.h"
#include "graphics/particlesystem.h"
#include "tests/graphics/datafolder.h"

using namespace bw::graphics;
using bw::diag::message::CMessageBoxRecorder;
using bwtest::DataFolder;
typedef ParticleDeclaration Decl;

namespace
{
// Ends just before the number, so a test appends the format it expects to be shown, for instance 2
// for a cache of revision 2.
const char* const kWrongFormat = "'properties/particles.bindump' has wrong format version or is corrupted.\n"
                                 "Supported format: 1, format in bindump: ";

// The body has to bring its own line ends and be a run of sibling elements, since it goes straight
// inside the root element.
std::string Xml(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<particles>\n" + body + "</particles>\n";
}

// Every attribute the table knows, each with a value of its own.
const char* const kFullParticle =
    "<particle id=\"sparks\" pos=\"10 20\" direction=\"0.5\" spread=\"1.5\" start_speed_max=\"200\" "
    "start_speed_min=\"100\" rad_acc_max=\"3\" rad_acc_min=\"-3\" tang_acc_max=\"4\" tang_acc_min=\"-4\" "
    "grav_max=\"50\" grav_min=\"40\" wind_max=\"7\" wind_min=\"6\" life_time_max=\"2000\" "
    "life_time_min=\"1000\" "
    "max_life_particles=\"300\" emission=\"25\" system_life_time=\"5000\" flags=\"2560\" "
    "wind_direction=\"1.25\" emiter_type=\"1\" emiter_size=\"30 40\" emiter_angle=\"0.25\" "
    "spin=\"1 2 3 0.5 0.25\" size=\"0.5 1 1.5 0.1 0.2\" start_color=\"-16711936\" mid_color=\"-65536\" "
    "end_color=\"16777215\" var_color=\"-2139062144\" base_var_color=\"0\" tex_id=\"spark\" "
    "unknown=\"9\"/>\n";

// Built from the iterator pair, so zero bytes inside the image are kept rather than ending the
// string.
std::string Bytes(const std::vector<uint8_t>& image)
{
    return std::string(image.begin(), image.end());
}

// Two records are the same when their images are.
std::string RecordImage(const ParticleDeclaration& d)
{
    // The buffer starts out zeroed, so the comparison depends on what WriteParticleRecord stores
    // and not on leftover memory.
    std::vector<uint8_t> image(particlelayout::RecordSize);
    WriteParticleRecord(d, image.data());
    return Bytes(image);
}

// Count goes into the header while records decides how many are really written, so a caller can
// make the two disagree. With count 4, records 3 and extra 100 the header claims 8 + 384 * 4 =
// 1544 bytes, but the image has only 8 + 384 * 3 + 100 = 1260. The extra bytes stay zero.
std::string Cache(uint32_t magic, uint32_t count, size_t records, size_t extra)
{
    std::vector<uint8_t> bytes(particlelayout::HeaderSize + particlelayout::RecordSize * records + extra);
    bw::core::WriteU32LE(bytes.data(), magic);
    bw::core::WriteU32LE(bytes.data() + 4, count);
    for (size_t i = 0; i < records; ++i)
    {
        ParticleDeclaration d;
        // Ids run "a", "b", "c" and so on, which leaves the records already in the sorted order
        // that a look-up by bisection needs.
        d.Id.Assign(std::string(1, char('a' + i)).c_str());
        // The result is dropped on purpose: the call makes the id work out its hash before the
        // record is written.
        d.Id.GetHash();
        WriteParticleRecord(d, bytes.data() + particlelayout::HeaderSize + particlelayout::RecordSize * i);
    }
    return Bytes(bytes);
}
} // namespace

TEST(ParticleTable, EveryAttributeSetsItsField)
{
    std::vector<ParticleDeclaration> records;
    const std::string xml = Xml(kFullParticle);
    ASSERT_TRUE(ParseParticleXml(xml.data(), xml.size(), nullptr, records));
    // ASSERT rather than EXPECT, because records[0] below would read past the end of an empty
    // vector.
    ASSERT_EQ(records.size(), 1u);
    const ParticleDeclaration& d = records[0];
    EXPECT_STREQ(d.Id.c_str(), "sparks");
    EXPECT_NE(d.Id.CachedHash(), 0);
    // Gathered in one list so that a single comparison covers the plain float fields; the order
    // here must match the expected list below it. The fields pos and emiter_size each fill two
    // entries.
    const std::vector<float> floats = {
        d.PosX,          d.PosY,        d.Direction,    d.Spread,      d.StartSpeedMax, d.StartSpeedMin,
        d.RadAccMax,     d.RadAccMin,   d.TangAccMax,   d.TangAccMin,  d.GravMax,       d.GravMin,
        d.WindMax,       d.WindMin,     d.LifeTimeMax,  d.LifeTimeMin, d.Emission,      d.SystemLifeTime,
        d.WindDirection, d.EmiterWidth, d.EmiterHeight, d.EmiterAngle};
    EXPECT_EQ(floats, (std::vector<float>{10, 20, 0.5f, 1.5f, 200,  100, 3,    -3,    4,  -4, 50,
                                          40, 7,  6,    2000, 1000, 25,  5000, 1.25f, 30, 40, 0.25f}));
    EXPECT_EQ(std::vector<float>(d.Spin, d.Spin + 5), (std::vector<float>{1, 2, 3, 0.5f, 0.25f}));
    EXPECT_EQ(std::vector<float>(d.Size, d.Size + 5), (std::vector<float>{0.5f, 1, 1.5f, 0.1f, 0.2f}));
    EXPECT_EQ(d.MaxLifeParticles, 300);
    EXPECT_EQ(d.Flags, 2560);
    EXPECT_EQ(d.EmiterType, 1);
    // Colours are written as signed decimal numbers holding alpha, red, green and blue from the
    // top byte down. Here -16711936 is 0xFF00FF00, so alpha is 255, red 0, green 255 and blue 0,
    // while Color takes alpha last.
    EXPECT_EQ(d.StartColor, Color(0, 255, 0, 255));
    EXPECT_EQ(d.MidColor, Color(255, 0, 0, 255));
    // 16777215 is 0x00FFFFFF: white with an alpha of zero, which shows that alpha is read from the
    // value and not assumed opaque.
    EXPECT_EQ(d.EndColor, Color(255, 255, 255, 0));
    EXPECT_EQ(d.VarColor, Color(128, 128, 128, 128));
    EXPECT_EQ(d.BaseVarColor, Color(0, 0, 0, 0));
    EXPECT_STREQ(d.TexId.c_str(), "spark");
    // No attribute in the XML sets this field or WindCos, so both must still have their defaults
    // after parsing.
    EXPECT_FLOAT_EQ(d.Unused, 0.0001f);
    EXPECT_EQ(d.WindCos, 0);
}

TEST(ParticleTable, DefaultsAndPartlyReadableNumbers)
{
    std::vector<ParticleDeclaration> records;
    // Reading a list stops at the first part that is no number: spin gives 1 and 2, then the "x"
    // leaves the last three at 0, even though 4 and 5 follow it. A lone pos value fills only PosX.
    const std::string xml = Xml("<particle id=\"a\" pos=\"10\" spin=\"1 2 x 4 5\" emission=\"fast\"/>\n"
                                "<other id=\"ignored\"/>\n"
                                "<particle id=\"b\"><note pos=\"5 5\"/></particle>\n");
    ASSERT_TRUE(ParseParticleXml(xml.data(), xml.size(), nullptr, records));
    // Two, not three: the "other" element is passed over without failing the parse.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].PosX, 10);
    EXPECT_EQ(records[0].PosY, 0);
    EXPECT_EQ(std::vector<float>(records[0].Spin, records[0].Spin + 5), (std::vector<float>{1, 2, 0, 0, 0}));
    EXPECT_EQ(records[0].Emission, 0);
    // Attributes of a child element belong to no record.
    EXPECT_EQ(records[1].PosX, 0);
    EXPECT_TRUE(records[1].TexId.empty());
    // Colours that are not given default to opaque white, not to zero like the numbers above.
    for (const Color& c : {records[1].StartColor, records[1].MidColor, records[1].EndColor})
        EXPECT_EQ(c, Color(255, 255, 255, 255));
}

// The value is read whole, however long: no fixed buffer to run past.
TEST(ParticleTable, OverlongValuesAreReadSafely)
{
    std::vector<ParticleDeclaration> records;
    const std::string xml = Xml("<particle id=\"" + std::string(1000, 'x') + "\" emission=\"" +
                                std::string(600, ' ') + "12\" tex_id=\"" + std::string(300, 't') + "\"/>\n");
    ASSERT_TRUE(ParseParticleXml(xml.data(), xml.size(), nullptr, records));
    ASSERT_EQ(records.size(), 1u);
    // An id holds 88 characters with its terminator, so 87 of the 1000 survive. The texture id
    // below is cut in the same way.
    EXPECT_EQ(records[0].Id.c_str(), std::string(87, 'x'));
    EXPECT_EQ(records[0].TexId.c_str(), std::string(87, 't'));
    // The 600 leading blanks are skipped and the number behind them is still found.
    EXPECT_EQ(records[0].Emission, 12);
}

TEST(ParticleTable, XmlToCacheAndBackGivesTheSameRecords)
{
    DataFolder data;
    // Two particles share the id "b" and differ only in emission, so the order of equal ids can be
    // seen after sorting.
    data.Write("properties/particle.xml",
               Xml(std::string(kFullParticle) + "<particle id=\"b\" emission=\"1\"/>\n<particle id=\"a\"/>\n"
                                                "<particle id=\"b\" emission=\"2\"/>\n"));
    CParticlesBindump built;
    ASSERT_TRUE(built.Load());
    EXPECT_TRUE(built.IsOwned());
    ASSERT_EQ(built.GetCount(), 4u);
    // Sorted by id; equal ids keep their declaration order.
    EXPECT_STREQ(built.GetRecord(0).Id.c_str(), "a");
    // An unstable sort could swap these two, and the table built from the same XML would then not
    // be the same each time.
    EXPECT_EQ(built.GetRecord(1).Emission, 1);
    EXPECT_EQ(built.GetRecord(2).Emission, 2);
    EXPECT_STREQ(built.GetRecord(3).Id.c_str(), "sparks");
    // A header of 8 bytes, then 384 for each of the four records: 1544 in all.
    EXPECT_EQ(built.GetImage().size(), 8u + 384u * 4);
    // Read low byte first, the value is the characters "PAR" followed by the revision, 1.
    EXPECT_EQ(bw::core::ReadU32LE(built.GetImage().data()), 0x01524150u);

    // Written with a backslash in its path, found again by the reader.
    ASSERT_TRUE(built.Save());
    EXPECT_EQ(bwtest::ReadFile("properties/particles.bindump"), Bytes(built.GetImage()));

    CParticlesBindump reloaded;
    ASSERT_TRUE(reloaded.Load());
    // The XML is still there, but the cache just saved is taken before it. IsOwned tells the two
    // sources apart: true for a table built from XML, false for one read from a cache.
    EXPECT_FALSE(reloaded.IsOwned());
    ASSERT_EQ(reloaded.GetCount(), built.GetCount());
    // Comparing whole record images covers every stored field without naming them one by one.
    for (size_t i = 0; i < built.GetCount(); ++i)
        EXPECT_EQ(RecordImage(reloaded.GetRecord(i)), RecordImage(built.GetRecord(i))) << i;
    const ParticleDeclaration* sparks = reloaded.Find(ParticleId("sparks"));
    ASSERT_NE(sparks, nullptr);
    EXPECT_EQ(sparks->Spin[4], 0.25f);
    EXPECT_EQ(sparks->VarColor, Color(128, 128, 128, 128));
    // Only a table built from XML is written.
    EXPECT_FALSE(reloaded.Save());
}

// A save that fails (here a folder stands where the cache goes) says why.
TEST(ParticleTable, AFailedSaveIsLogged)
{
    DataFolder data;
    data.Write("properties/particle.xml", Xml("<particle id=\"a\"/>\n"));
    // The path is relative, like the ones the table uses, so it has to be created after the
    // DataFolder is set up. A folder in the cache's place does not stop Load from reading the XML.
    std::filesystem::create_directories("properties/particles.bindump");
    CParticlesBindump built;
    ASSERT_TRUE(built.Load());
    EXPECT_FALSE(built.Save());
    // The text ends at the colon because the reason that follows comes from the system and is not
    // compared.
    EXPECT_NE(data.LogText().find(
                  "[particle][3]: Cannot save particles bindump \"properties/particles.bindump\": "),
              std::string::npos)
        << data.LogText();
}

TEST(ParticleTable, FolderOfDeclarationsWhenThereIsNoSingleFile)
{
    DataFolder data;
    data.Write("properties/particles/b.xml", Xml("<particle id=\"two\"/>\n"));
    data.Write("properties/particles/a.xml", Xml("<particle id=\"one\"/>\n<particle id=\"three\"/>\n"));
    // Only files ending in .xml are read. This one holds a well-formed declaration, so it would
    // show up in the table if the extension were ignored.
    data.Write("properties/particles/notes.txt", Xml("<particle id=\"not read\"/>\n"));
    CParticlesBindump table;
    ASSERT_TRUE(table.Load());
    EXPECT_TRUE(table.IsCompiledFromXml());
    // The records of both files are merged into one table: two from a.xml and one from b.xml.
    ASSERT_EQ(table.GetCount(), 3u);
    EXPECT_NE(table.Find(ParticleId("one")), nullptr);
    EXPECT_NE(table.Find(ParticleId("two")), nullptr);
    EXPECT_NE(table.Find(ParticleId("three")), nullptr);
    EXPECT_EQ(table.Find(ParticleId("not read")), nullptr);
}

TEST(ParticleTable, NoCacheAndNoXmlGiveAnEmptyTable)
{
    DataFolder data;
    CParticlesBindump table;
    // Having nothing to read counts as success with an empty table. That differs from a refused
    // cache with no XML beside it, where Load fails and HasTable is false.
    EXPECT_TRUE(table.Load());
    EXPECT_TRUE(table.HasTable());
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_EQ(table.Find(ParticleId("a")), nullptr);
    // Nothing to write a cache from.
    EXPECT_FALSE(table.IsCompiledFromXml());
    // No "properties" folder to write the cache into.
    EXPECT_FALSE(table.Save());
}

TEST(ParticleTable, FindBisectsEveryRecord)
{
    std::vector<ParticleDeclaration> records(7);
    // Deliberately out of order, since Build has to sort the records before Find can bisect them.
    const char* ids[] = {"g", "c", "e", "a", "f", "b", "d"};
    for (size_t i = 0; i < records.size(); ++i)
        records[i].Id.Assign(ids[i]);
    CParticlesBindump table;
    table.Build(records);
    // Looking up each id in turn reaches the first, middle and last places, where a wrong bound in
    // the bisection would miss a record.
    for (const char* id : ids)
    {
        const ParticleDeclaration* found = table.Find(ParticleId(id));
        ASSERT_NE(found, nullptr) << id;
        EXPECT_STREQ(found->Id.c_str(), id);
    }
    // "h" sorts behind the last id, so the search runs off the upper end and must give null.
    EXPECT_EQ(table.Find(ParticleId("h")), nullptr);
    EXPECT_EQ(table.Find(ParticleId("")), nullptr);
}

// One cache image and how Load should judge it. The number in formatShown is the one the message
// box reports, and is not looked at when the cache is accepted.
struct CacheCase
{
    const char* name;
    std::string bytes;
    bool accepted;
    int formatShown;
};

// Size and count must agree (extra bytes short of a record are allowed);
// magic and revision are compared as one value. A refused cache gives way
// to the XML beside it.
TEST(ParticleTable, CacheChecks)
{
    // The format shown is the image's fourth byte, whatever the reason for refusal: a wrong count
    // or other magic still shows 1, and 0x02524150 shows 2. An image of three bytes has no fourth,
    // so 0 is shown.
    const std::vector<CacheCase> cases = {
        {"three records and 100 bytes more", Cache(0x01524150, 3, 3, 100), true, 0},
        {"counted four, holds three", Cache(0x01524150, 4, 3, 100), false, 1},
        {"revision 2", Cache(0x02524150, 3, 3, 0), false, 2},
        {"other magic", Cache(0x01584554, 3, 3, 0), false, 1},
        {"shorter than its header", std::string("PAR\x01", 4), false, 1},
        {"three bytes", std::string("PAR", 3), false, 0},
    };
    for (const CacheCase& c : cases)
    {
        DataFolder data;
        data.Write("properties/particle.xml", Xml("<particle id=\"a\"/>\n"));
        data.Write("properties/particles.bindump", c.bytes);
        // Has to exist before Load, so that the box raised for a refused cache is recorded here.
        CMessageBoxRecorder boxes;
        CParticlesBindump table;
        EXPECT_TRUE(table.Load()) << c.name;
        EXPECT_TRUE(table.HasTable()) << c.name;
        // The XML declares a single particle and the accepted cache three, so this flag and the
        // count below both tell which source was used.
        EXPECT_EQ(table.IsOwned(), !c.accepted) << c.name;
        if (c.accepted)
        {
            EXPECT_TRUE(boxes.Boxes().empty()) << c.name;
            EXPECT_EQ(table.GetCount(), 3u) << c.name;
            EXPECT_NE(table.Find(ParticleId("c")), nullptr) << c.name;
            continue;
        }
        // The table of the XML beside the refused cache.
        EXPECT_EQ(table.GetCount(), 1u) << c.name;
        EXPECT_NE(table.Find(ParticleId("a")), nullptr) << c.name;
        EXPECT_NE(
            data.LogText().find("[particle][3]: properties/particles.bindump refused: particles compiled "
                                "from properties/particle.xml or properties/particles/*.xml instead\n"),
            std::string::npos)
            << c.name << data.LogText();
        ASSERT_EQ(boxes.Boxes().size(), 1u) << c.name;
        EXPECT_EQ(boxes.Boxes()[0].caption, "Error");
        EXPECT_EQ(boxes.Boxes()[0].text, kWrongFormat + std::to_string(c.formatShown)) << c.name;
    }
}

TEST(ParticleTable, CacheWithAnUnterminatedIdIsRefused)
{
    // A sound image with two records, damaged below only in the second, so that the check must go
    // beyond the first record.
    std::string bytes = Cache(0x01524150, 2, 2, 0);
    // Second record: length 88, no terminator inside the 88 characters.
    const size_t second = particlelayout::HeaderSize + particlelayout::RecordSize;
    // The length is stored low byte first and was 1 for the id "b", so changing this one byte
    // makes it 88.
    bytes[second] = 88;
    // The characters start 8 bytes into the record and end at 96, where pos begins, so no other
    // field is touched.
    std::memset(&bytes[second + 8], 'z', 88);
    DataFolder data;
    data.Write("properties/particles.bindump", bytes);
    CMessageBoxRecorder boxes;
    CParticlesBindump table;
    // No XML to build from instead: no table.
    EXPECT_FALSE(table.Load());
    EXPECT_FALSE(table.HasTable());
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    // Records are counted from zero in the log, so the second one is record 1.
    EXPECT_NE(data.LogText().find("[particle][3]: particles bindump: record 1 has a malformed id\n"),
              std::string::npos)
        << data.LogText();
}

TEST(ParticleTable, LoadReplacesThePreviousTable)
{
    DataFolder data;
    data.Write("properties/particle.xml", Xml("<particle id=\"first\"/>\n"));
    CParticlesBindump table;
    ASSERT_TRUE(table.Load());
    data.Write("properties/particle.xml", Xml("<particle id=\"second\"/>\n"));
    // Nothing was saved in between, so there is no cache to prefer and the changed XML is read.
    // The old record must be gone, not merged with the new one.
    ASSERT_TRUE(table.Load());
    EXPECT_EQ(table.GetCount(), 1u);
    EXPECT_EQ(table.Find(ParticleId("first")), nullptr);
    EXPECT_NE(table.Find(ParticleId("second")), nullptr);
}

// Values a declaration cannot take as they stand are told once each, naming
// the file, the particle and the attribute, with what is used: numbers that
// are none keep the field's default, numbers beyond their range are clamped.
// A system loaded from the table has what the lines say.
TEST(ParticleTable, ValuesItCannotTakeAreToldWithWhatIsUsed)
{
    const std::string at = "properties/particle.xml: particles/particle[p]: ";
    const struct
    {
        // The attribute text goes into the XML as it stands, and line is the part of the log entry
        // that follows the file and the particle.
        std::string attributes;
        float Decl::*field; // when the case checks a float field
        float value;
        std::string line;
    } cases[] = {
        {"emission=\"nan\"", &ParticleDeclaration::Emission, 0,
         "attribute \"emission\" is not a number: \"nan\", 0 is used"},
        {"emission=\"1e30\"", &ParticleDeclaration::Emission, 1000000,
         "attribute \"emission\" is out of range: \"1e30\", 1000000 is used"},
        {"emission=\"-2147483648\"", &ParticleDeclaration::Emission, 0,
         "attribute \"emission\" is out of range: \"-2147483648\", 0 is used"},
        {"emission=\"inf\"", &ParticleDeclaration::Emission, 0,
         "attribute \"emission\" is not a number: \"inf\", 0 is used"},
        {"life_time_max=\"70000\"", &ParticleDeclaration::LifeTimeMax, 65500,
         "attribute \"life_time_max\" is out of range: \"70000\", 65500 is used"},
        {"system_life_time=\"-5\"", &ParticleDeclaration::SystemLifeTime, 0,
         "attribute \"system_life_time\" is out of range: \"-5\", 0 is used"},
        {"grav_max=\"1e39\"", &ParticleDeclaration::GravMax, std::numeric_limits<float>::max(),
         "attribute \"grav_max\" is out of range: \"1e39\", 3.40282347e+38 is used"},
        {"spread=\"12abc\"", &ParticleDeclaration::Spread, 12,
         "attribute \"spread\" is not a number: \"12abc\", 12 is used"},
        {"pos=\"nan 5\"", &ParticleDeclaration::PosX, 0,
         "attribute \"pos\" is not a number: \"nan 5\", 0 0 is used"},
        {"pos=\"3 4 5\"", &ParticleDeclaration::PosY, 4, "attribute \"pos\" is ignored: \"5\""},
        {"emiter_size=\"2 1e39\"", &ParticleDeclaration::EmiterHeight, std::numeric_limits<float>::max(),
         "attribute \"emiter_size\" is out of range: \"2 1e39\", 2 3.40282347e+38 is used"},
        {"spin=\"1 2 x 4 5\"", nullptr, 0,
         "attribute \"spin\" is not a number: \"1 2 x 4 5\", 1 2 0 0 0 is used"},
        {"flags=\"0x800\"", nullptr, 0, "attribute \"flags\" is not a number: \"0x800\", 0 is used"},
        {"max_life_particles=\"99999999999\"", nullptr, 0,
         "attribute \"max_life_particles\" is out of range: \"99999999999\", 2147483647 is used"},
        {"start_color=\"white\"", nullptr, 0,
         "attribute \"start_color\" is not a number: \"white\", 0 is used"},
        {"end_color=\"4294967296\"", nullptr, 0,
         "attribute \"end_color\" is out of range: \"4294967296\", 0 is used"},
        {"emision=\"10\"", nullptr, 0, "attribute \"emision\" is ignored: \"10\""},
        {"tex_id=\"" + std::string(90, 't') + "\"", nullptr, 0,
         "attribute \"tex_id\" is longer than 87 characters: \"" + std::string(90, 't') + "\", \"" +
             std::string(87, 't') + "\" is used"},
    };
    // The ranges show in the cases: emission is held to 0 through 1000000 and life_time_max to at
    // most 65500, while 1e39 does not fit a float and becomes the largest one. Text with a numeric
    // start keeps that part, so "12abc" gives 12, and "0x800" gives the 0 before the x.
    for (const auto& c : cases)
    {
        DataFolder data;
        // The id comes after the attribute under test, yet the log line must still name the
        // particle. The second particle is sound and must add no line.
        data.Write("properties/particle.xml",
                   Xml("<particle " + c.attributes + " id=\"p\"/>\n<particle id=\"q\"/>\n"));
        // The shared instance is needed because LoadById below is given only an id and no table.
        CParticlesBindump* table = CParticlesBindump::Instance();
        ASSERT_TRUE(table->Load()) << c.attributes;
        // Loaded a second time on purpose: the same file must not have its line logged again.
        ASSERT_TRUE(table->Load()) << c.attributes;
        const std::string log = data.LogText();
        const std::string line = "[particle][2]: " + at + c.line + "\n";
        EXPECT_NE(log.find(line), std::string::npos) << c.attributes << "\n" << log;
        // Equal first and last positions mean a single entry at this level. Both would also be
        // equal if there were none, which the check above rules out.
        EXPECT_EQ(log.find("[particle][2]: "), log.rfind("[particle][2]: ")) << "one line, once\n" << log;
        if (!c.field)
            continue;
        const ParticleDeclaration* p = table->Find(ParticleId("p"));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->*c.field, c.value) << c.attributes;
        // Goes one step further than the table: the declaration a system works with must hold the
        // corrected value too.
        CParticleSystem system(nullptr);
        ASSERT_TRUE(system.LoadById(ParticleId("p")));
        EXPECT_EQ(system.GetDeclaration().*c.field, c.value) << c.attributes;
    }
}

// Both declarations of an id stay in the table (a look-up finds one of
// them): the other is told, with the file it came from.
TEST(ParticleTable, ADuplicateIdIsTold)
{
    DataFolder data;
    data.Write("properties/particles/a.xml", Xml("<particle id=\"fire\" emission=\"1\"/>\n"));
    data.Write("properties/particles/b.xml",
               Xml("<particle id=\"fire\" emission=\"2\"/>\n<particle id=\"x\"/>\n"));
    CParticlesBindump table;
    ASSERT_TRUE(table.Load());
    EXPECT_EQ(table.GetCount(), 3u);
    const ParticleDeclaration* found = table.Find(ParticleId("fire"));
    ASSERT_NE(found, nullptr);
    // Which of the two is found is left open, so the emission tells the file: 1 means a.xml was
    // found and the line must name b.xml. Files are read in name order, so b.xml is then told that
    // the one before it is used.
    const std::string other = found->Emission == 1 ? "b" : "a";
    const std::string log = data.LogText();
    EXPECT_NE(
        log.find("[particle][2]: properties/particles/" + other +
                 ".xml: particles/particle[fire]: attribute \"id\" is a duplicate: \"fire\", one declared " +
                 (other == "b" ? "before" : "after") + " it is used\n"),
        std::string::npos)
        << log;
    // The particle "x" is no duplicate, so the clash must be the only entry at this level.
    EXPECT_EQ(log.find("[particle][2]: "), log.rfind("[particle][2]: ")) << log;
    // Where gives the origin of the record that was found, in the same form that starts the log
    // lines, so it names the opposite file from the entry above.
    EXPECT_EQ(table.Where(found), std::string("properties/particles/") + (other == "b" ? "a" : "b") +
                                      ".xml: particles/particle[fire]");
}

// A cache holding a number the XML reader would not give (NaN, an infinity,
// beyond its field's range) is damaged: refused, the XML beside it read.
TEST(ParticleTable, ACacheHoldingANumberTheXmlCannotGiveIsRefused)
{
    // Offsets count from the start of a record. The last case adds 8 to the start of size, which
    // is the third of its five floats, so values inside a list are checked as well as the first.
    const struct
    {
        const char* field;
        size_t offset;
        float value;
    } cases[] = {
        {"emission", 164, std::numeric_limits<float>::quiet_NaN()},
        {"emission", 164, 1e30f},
        {"life_time_max", 152, -1},
        {"pos", 96, std::numeric_limits<float>::infinity()},
        {"size", 220 + 8, std::numeric_limits<float>::quiet_NaN()},
    };
    for (const auto& c : cases)
    {
        std::string bytes = Cache(0x01524150, 2, 2, 0);
        // Overwrites one float in the second record. For emission that is byte 8 + 384 + 164 = 556
        // of the image.
        bw::core::WriteF32LE(reinterpret_cast<uint8_t*>(
                                 &bytes[particlelayout::HeaderSize + particlelayout::RecordSize + c.offset]),
                             c.value);
        DataFolder data;
        data.Write("properties/particle.xml", Xml("<particle id=\"a\"/>\n"));
        data.Write("properties/particles.bindump", bytes);
        CMessageBoxRecorder boxes;
        CParticlesBindump table;
        ASSERT_TRUE(table.Load()) << c.field;
        EXPECT_TRUE(table.IsOwned()) << c.field;
        // The cache holds two records and the XML one, so a count of 1 proves that nothing was
        // kept from the refused cache.
        EXPECT_EQ(table.GetCount(), 1u) << c.field;
        EXPECT_EQ(boxes.Boxes().size(), 1u) << c.field;
        EXPECT_NE(data.LogText().find(std::string("[particle][3]: particles bindump: record 1 holds a ") +
                                      c.field + " the XML cannot give\n"),
                  std::string::npos)
            << data.LogText();
    }
    // The counterpart to the cases above: the same image without the planted number is accepted,
    // so it was the number that got it refused. The string and the table are both temporaries that
    // live until the whole expression ends, so the bytes stay valid during the call.
    EXPECT_TRUE(CParticlesBindump().ReadCache(
        reinterpret_cast<const uint8_t*>(Cache(0x01524150, 2, 2, 0).data()), 8 + 384 * 2));
}
