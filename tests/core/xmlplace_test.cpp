/*
 * Parses a small document and records, as each start tag ends, the place that CXmlPlaces reports
 * for it. The parser's callbacks share one PlaceProbe through the context pointer. For each
 * element the begin callback opens the level, the attribute callback hands over an id if there is
 * one, and the tag-end callback asks for the location, so an id counts only when it is set before
 * that.
 */
#include "core/xmlplace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
struct PlaceProbe
{
    bw::core::CXmlPlaces places{"test", "properties/x.xml"};
    std::vector<std::string> seen;
};
} // namespace

// An element's place is its tags from the root, each with the id it was given.
TEST(XmlPlaces, AnElementIsNamedAsTheSettingsTreeNamesIt)
{
    const char xml[] = "<?xml version=\"1.0\"?><root><group id=\"g\"><item id=\"a\" x=\"1\"/><item/></group>"
                       "<item id=\"b\"/></root>";
    PlaceProbe probe;
    auto begin = [](void* context, bw::core::XmlLevel* levels, int depth)
    { static_cast<PlaceProbe*>(context)->places.Begin(levels, depth); };
    auto attribute = [](void* context, bw::core::XmlLevel*, int depth, const bw::core::XmlSpan& name,
                        const bw::core::XmlSpan& value, bool)
    {
        if (name.Length == 2 && std::memcmp(name.Ptr, "id", 2) == 0)
            static_cast<PlaceProbe*>(context)->places.SetId(depth, value.Ptr, size_t(value.Length));
    };
    auto tagEnd = [](void* context, bw::core::XmlLevel*, int depth)
    {
        PlaceProbe& p = *static_cast<PlaceProbe*>(context);
        p.seen.push_back(p.places.Location(depth));
    };
    // The length leaves out the literal's terminating NUL, which is not part of the document.
    ASSERT_TRUE(bw::core::ParseXml(xml, sizeof xml - 1, &probe, begin, attribute, tagEnd, nullptr, nullptr));
    // The second item has no id, so it must not inherit "a" from the sibling that used the same
    // level before it.
    const std::vector<std::string> expected = {"properties/x.xml: root", "properties/x.xml: root/group[g]",
                                               "properties/x.xml: root/group[g]/item[a]",
                                               "properties/x.xml: root/group[g]/item",
                                               "properties/x.xml: root/item[b]"};
    EXPECT_EQ(probe.seen, expected);
}
