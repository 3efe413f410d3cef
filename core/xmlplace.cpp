#include "core/xmlplace.h"

#include <utility>

namespace bw
{
namespace core
{
CXmlPlaces::CXmlPlaces(std::string file) : m_File(std::move(file)) {}

void CXmlPlaces::Begin(const XmlLevel* levels, int depth)
{
    if (depth < 0)
        return;
    m_Steps.resize(size_t(depth) + 1);
    const XmlLevel& level = levels[depth];
    m_Steps[size_t(depth)] =
        Step{std::string(level.Name, size_t(level.NameLength > 0 ? level.NameLength : 0)), std::string()};
}

void CXmlPlaces::SetId(int depth, const char* text, size_t length)
{
    if (depth >= 0 && size_t(depth) < m_Steps.size())
        m_Steps[size_t(depth)].id.assign(text, length);
}

std::string CXmlPlaces::Location(int depth) const
{
    std::string path;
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
} // namespace core
} // namespace bw
