/*
 * Keeps the tag and id of each open element and turns them into a readable path for data reports.
 * Begin must run for an element before SetId or a report can name it. Hold parks a report until
 * Flush, which passes it to Report; Report sends it on at once or, while deferred, keeps it for
 * Tell.
 */
#include "core/xmlplace.h"

#include "core/datareport.h"

#include <algorithm>

namespace bw
{
namespace core
{
CXmlPlaces::CXmlPlaces(const char* channel, std::string file) : m_Channel(channel), m_File(std::move(file)) {}

void CXmlPlaces::Begin(const XmlLevel* levels, int depth)
{
    if (depth < 0)
        return;
    // Cuts off deeper elements that have closed; the step at depth is then replaced, so a sibling
    // does not inherit the previous id.
    m_Steps.resize(size_t(depth) + 1);
    const XmlLevel& level = levels[depth];
    m_Steps[size_t(depth)] =
        Step{std::string(level.Name, size_t(level.NameLength > 0 ? level.NameLength : 0)), std::string()};
}

void CXmlPlaces::SetId(int depth, const char* text, size_t length)
{
    // An id for a depth that Begin has not reached is ignored.
    if (depth >= 0 && size_t(depth) < m_Steps.size())
        m_Steps[size_t(depth)].id.assign(text, length);
}

std::string CXmlPlaces::Location(int depth) const
{
    std::string path;
    // A negative depth gives the root, one too deep the whole path.
    for (size_t d = 0; d < m_Steps.size() && d <= size_t(depth < 0 ? 0 : depth); ++d)
    {
        if (!path.empty())
            path += '/';
        path += m_Steps[d].tag;
        if (!m_Steps[d].id.empty())
            path += "[" + m_Steps[d].id + "]";
    }
    return m_File.empty() ? path : m_File + ": " + path;
}

void CXmlPlaces::Report(int depth, const char* attribute, const char* problem, const std::string& found,
                        const std::string& used)
{
    if (m_Deferred)
        m_Kept.emplace_back(Location(depth), Told{depth, attribute, problem, found, used});
    else
        diag::ReportData(m_Channel, Location(depth), attribute, problem, found, used);
}

void CXmlPlaces::Hold(int depth, const char* attribute, const char* problem, const std::string& found,
                      const std::string& used)
{
    m_Held.push_back(Told{depth, attribute, problem, found, used});
}

void CXmlPlaces::Flush(int depth)
{
    for (const Told& held : m_Held)
        Report(std::min(held.depth, depth), held.attribute.c_str(), held.problem.c_str(), held.found,
               held.used);
    m_Held.clear();
}

void CXmlPlaces::Tell()
{
    for (const auto& kept : m_Kept)
        diag::ReportData(m_Channel, kept.first, kept.second.attribute.c_str(), kept.second.problem.c_str(),
                         kept.second.found, kept.second.used);
    // Also ends the deferral, so later reports go out at once.
    Drop();
}

void CXmlPlaces::Drop()
{
    m_Kept.clear();
    m_Deferred = false;
}
} // namespace core
} // namespace bw
