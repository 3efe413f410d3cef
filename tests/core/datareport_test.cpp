/*
 * Checks the reports about faulty data. A report names a place, an attribute, a problem, the value
 * found and the value used instead, and it is written once however often it is repeated. The place
 * is given as text or derived from a settings element.
 */
#include "core/datareport.h"
#include "core/settings.h"
#include "tests/core/logcapture.h"

#include <gtest/gtest.h>

using bw::diag::ReportData;
using bwtest::LogCapture;

TEST(DataReport, AReportIsWrittenOnceForItsPlaceAndValue)
{
    LogCapture log;
    // Data may be read again in each frame; three rounds of the same three reports must still
    // leave three lines.
    for (int frame = 0; frame < 3; ++frame)
    {
        ReportData("graphics", "properties/textures.xml: textures/texture[a]", "width", bw::diag::NotANumber,
                   "1e30x", "0");
        ReportData("graphics", "properties/textures.xml: textures/texture[a]", "width", bw::diag::NotANumber,
                   "nan", "0");
        // Without an attribute and a replacement value, the line leaves out both of these parts.
        ReportData("graphics", "textures/title.png", "", "cannot be decoded", "empty file", "");
    }
    const char* const lines[] = {
        "properties/textures.xml: textures/texture[a]: attribute \"width\" is not a number: "
        "\"1e30x\", 0 is used",
        "properties/textures.xml: textures/texture[a]: attribute \"width\" is not a number: "
        "\"nan\", 0 is used",
        "textures/title.png: cannot be decoded: \"empty file\"",
    };
    log.ExpectEachOnce("graphics", 2, "", lines);
}

TEST(DataReport, AnElementIsNamedByItsFileAndPath)
{
    LogCapture log;
    bw::core::CSettings root;
    const std::string xml = "<?xml version=\"1.0\"?><sounds><sound id=\"a\"/><sound id=\"a\"/></sounds>";
    ASSERT_TRUE(root.MergeXml(xml.data(), xml.size(), "sounds.xml"));
    const bw::core::CSettingsGroup& sounds = root.GetChild(bw::Identifier("sounds"));
    // Both elements have the id "a", so the path sounds/sound[a] is the same for either of them.
    const bw::core::CSettingsGroup* second = sounds.GetFirstChild().GetNextSiblingRef();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(ReportData("sound", *second, "id", bw::diag::DuplicateId, "a", "the first"));
    // The result tells whether a line was written, so the repetition gives false.
    EXPECT_FALSE(ReportData("sound", *second, "id", bw::diag::DuplicateId, "a", "the first"));
    EXPECT_TRUE(log.HasLine(
        "sound", 2, "sounds.xml: sounds/sound[a]: attribute \"id\" is a duplicate: \"a\", the first is used"))
        << log.Text();
    // Forgetting clears the memory of earlier reports, and the same one counts as new again.
    bw::diag::ForgetDataReports();
    EXPECT_TRUE(ReportData("sound", *second, "id", bw::diag::DuplicateId, "a", "the first"));
}
