#include "graphics/xmlplace.h"

#include "core/datareport.h"
#include "core/numbers.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace bw
{
namespace graphics
{
CXmlPlace::CXmlPlace(const char* channel, std::string file) : m_Channel(channel), m_File(std::move(file)) {}

void CXmlPlace::Enter(const core::XmlLevel* levels, int depth)
{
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

namespace
{
bool OnlyBlanks(const char* p)
{
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        ++p;
    return *p == 0;
}

// Whether the whole text is one integer (blanks around it aside); an empty
// text counts as 0.
bool IsWholeInt(const char* text, int base = 10)
{
    char* end = nullptr;
    (void)std::strtoll(text, &end, base);
    return !*text || (end != text && OnlyBlanks(end));
}
} // namespace

NumberText ReadIntText(const char* text, long long low, long long high, long long* value, int base)
{
    errno = 0;
    const long long read = std::strtoll(text, nullptr, base);
    const bool beyond = errno == ERANGE;
    *value = std::max(low, std::min(high, read));
    if (!IsWholeInt(text, base))
        return NumberText::NotANumber;
    return beyond || *value != read ? NumberText::OutOfRange : NumberText::Whole;
}

NumberText ReadIntText(const char* text, long long low, long long high, int32_t* value)
{
    bool beyond = false;
    const int32_t read = misc::ParseSaturatedInt(text, &beyond);
    *value = int32_t(std::max(low, std::min(high, static_cast<long long>(read))));
    if (!IsWholeInt(text))
        return NumberText::NotANumber;
    return beyond || *value != read ? NumberText::OutOfRange : NumberText::Whole;
}

NumberText ReadFloatText(const char* text, float low, float high, float* value)
{
    char* end = nullptr;
    errno = 0;
    double read = std::strtod(text, &end);
    const bool partial = *text && (end == text || !OnlyBlanks(end));
    const bool notFinite = std::isnan(read) || (std::isinf(read) && errno != ERANGE);
    if (notFinite || end == text)
        read = 0;
    const double clamped = std::max(double(low), std::min(double(high), read));
    *value = float(clamped);
    if (partial || notFinite)
        return NumberText::NotANumber;
    return clamped != read ? NumberText::OutOfRange : NumberText::Whole;
}

const char* ProblemOf(NumberText read)
{
    return read == NumberText::OutOfRange ? diag::OutOfRange : diag::NotANumber;
}

std::string FloatText(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", double(value));
    return text;
}
} // namespace graphics
} // namespace bw
