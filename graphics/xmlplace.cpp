/*
 * Tracks the open XML elements and turns them into the place named in data reports. A loader calls
 * Enter at each element's begin and SetKey when it meets the id. Problems go through Report, or
 * through Hold and a later Flush once the key is known. After Defer, Report stores them until Tell
 * or Drop.
 */
#include "graphics/xmlplace.h"

#include "core/datareport.h"

#include <algorithm>

namespace bw
{
namespace graphics
{
CXmlPlace::CXmlPlace(const char* channel, std::string file) : m_Channel(channel), m_File(std::move(file)) {}

void CXmlPlace::Enter(const core::XmlLevel* levels, int depth)
{
    // Cutting the list to depth + 1 forgets deeper elements that have closed; a sibling overwrites
    // the entry of the one before it.
    m_Levels.resize(size_t(depth) + 1);
    m_Levels.back() = Level{std::string(levels[depth].Name, size_t(levels[depth].NameLength)), std::string()};
}

void CXmlPlace::SetKey(int depth, const char* text, size_t length)
{
    if (depth >= 0 && size_t(depth) < m_Levels.size())
        m_Levels[size_t(depth)].key.assign(text, length);
}

std::string CXmlPlace::Where(int depth) const
{
    std::string path;
    for (size_t i = 0; i < m_Levels.size() && i <= size_t(depth); ++i)
    {
        if (!path.empty())
            path += '/';
        path += m_Levels[i].name;
        if (!m_Levels[i].key.empty())
            path += "[" + m_Levels[i].key + "]";
    }
    return m_File + ": " + path;
}

void CXmlPlace::Report(int depth, const char* attribute, const char* problem, const std::string& found,
                       const std::string& used)
{
    // The place is turned into text now, because m_Levels will have moved on by the time Tell
    // runs.
    if (m_Deferred)
        m_Kept.emplace_back(Where(depth), Held{depth, attribute, problem, found, used});
    else
        diag::ReportData(m_Channel, Where(depth), attribute, problem, found, used);
}

void CXmlPlace::Hold(int depth, const char* attribute, const char* problem, const std::string& found,
                     const std::string& used)
{
    m_Held.push_back(Held{depth, attribute, problem, found, used});
}

void CXmlPlace::Flush(int depth)
{
    for (const Held& held : m_Held)
        Report(std::min(held.depth, depth), held.attribute.c_str(), held.problem.c_str(), held.found,
               held.used);
    m_Held.clear();
}

void CXmlPlace::Tell()
{
    // Sent directly, since Report would store them again while m_Deferred is set.
    for (const auto& kept : m_Kept)
        diag::ReportData(m_Channel, kept.first, kept.second.attribute.c_str(), kept.second.problem.c_str(),
                         kept.second.found, kept.second.used);
    Drop();
}

void CXmlPlace::Drop()
{
    m_Kept.clear();
    m_Deferred = false;
}
} // namespace graphics
} // namespace bw
