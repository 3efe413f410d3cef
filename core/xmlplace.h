// Where an element of a document read with ParseXml's callbacks stands, told
// as a settings tree tells an element's place (CSettingsGroup::GetLocation):
// "<file>: <tag>[<id>]/<tag>[<id>]", the open elements' tags from the root,
// each with the id it was given. A loader calls Begin at every element's
// begin, so that the depths line up, and SetId with the element's id.
//
// What the loader tells of an element (core/datareport.h, on the channel
// given) names that place: at once, or held until the element's start tag
// ends, so that the place names an id that comes after the attribute.
#pragma once

#include "core/xml.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace bw
{
namespace core
{
class CXmlPlaces
{
public:
    CXmlPlaces(const char* channel, std::string file);

    void Begin(const XmlLevel* levels, int depth);
    void SetId(int depth, const char* text, size_t length);
    void SetId(int depth, const std::string& text) { SetId(depth, text.data(), text.size()); }

    // "<file>: a/b[x]/c" for the element open at depth.
    std::string Location(int depth) const;

    // Told at once, for the element at depth.
    void Report(int depth, const char* attribute, const char* problem, const std::string& found,
                const std::string& used);
    // Told at Flush, when the element's start tag ends.
    void Hold(int depth, const char* attribute, const char* problem, const std::string& found,
              const std::string& used);
    void Flush(int depth);
    // While deferred, what is told is kept instead, until Tell (which tells
    // it) or Drop: for a loader that learns only at the end whether its file
    // is the kind it reads.
    void Defer() { m_Deferred = true; }
    void Tell();
    void Drop();

private:
    struct Step
    {
        std::string tag;
        std::string id;
    };
    struct Told
    {
        int depth;
        std::string attribute, problem, found, used;
    };

    const char* m_Channel;
    std::string m_File;
    std::vector<Step> m_Steps;
    std::vector<Told> m_Held;
    bool m_Deferred = false;
    std::vector<std::pair<std::string, Told>> m_Kept; // where, and what
};
} // namespace core
} // namespace bw
