// Where an element of a document read with ParseXml's callbacks stands, told
// as a settings tree tells an element's place (CSettingsGroup::GetLocation):
// "<file>: <tag>[<id>]/<tag>[<id>]", the open elements' tags from the root,
// each with the id it was given. A loader calls Begin at every element's
// begin, so that the depths line up, and SetId with the element's id.
#pragma once

#include "core/xml.h"

#include <cstddef>
#include <string>
#include <vector>

namespace bw
{
namespace core
{
class CXmlPlaces
{
public:
    explicit CXmlPlaces(std::string file);

    void Begin(const XmlLevel* levels, int depth);
    void SetId(int depth, const char* text, size_t length);
    void SetId(int depth, const std::string& text) { SetId(depth, text.data(), text.size()); }

    // "<file>: a/b[x]/c" for the element open at depth.
    std::string Location(int depth) const;
    const std::string& File() const { return m_File; }

private:
    struct Step
    {
        std::string tag;
        std::string id;
    };

    std::string m_File;
    std::vector<Step> m_Steps;
};
} // namespace core
} // namespace bw
