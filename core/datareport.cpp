/*
 * Formats a report about loaded data as one line and writes it to the log unless the process has
 * already told it. Both ReportData forms end in the same one, which records the line in a shared
 * set under a mutex before writing it. ForgetDataReports empties that set, after which the same
 * reports are written again.
 */
#include "core/datareport.h"

#include "core/settings.h"

#include <mutex>
#include <set>

namespace bw
{
namespace diag
{
const char* const NotANumber = "is not a number";
const char* const OutOfRange = "is out of range";
const char* const DuplicateId = "is a duplicate";
const char* const MissingFile = "names a missing file";
const char* const IgnoredValue = "is ignored";
const char* const RefusedValue = "is refused";

namespace
{
struct Told
{
    std::mutex lock;
    std::set<std::string> reports;
};

Told& TheTold()
{
    // Built on first use, so a report made during static initialisation finds it ready.
    static Told told;
    return told;
}

std::string Line(const std::string& where, const char* attribute, const char* problem,
                 const std::string& found, const std::string& used)
{
    std::string line = where + ": ";
    // A null attribute is left out just like an empty one.
    if (attribute && *attribute)
        line += std::string("attribute \"") + attribute + "\" ";
    line += std::string(problem) + ": \"" + found + "\"";
    if (!used.empty())
        line += ", " + used + " is used";
    return line;
}
} // namespace

bool ReportData(const char* channel, const std::string& where, const char* attribute, const char* problem,
                const std::string& found, const std::string& used, int level)
{
    const std::string line = Line(where, attribute, problem, found, used);
    Told& told = TheTold();
    {
        // The lock covers only the set and is released before the log is written.
        std::lock_guard<std::mutex> hold(told.lock);
        // The key holds the whole line, so a different problem or replacement value is a new
        // report; the level is not part of it, so a repeat at another level is dropped.
        if (!told.reports.insert(std::string(channel) + '\n' + line).second)
            return false;
    }
    // The line goes through "%s" because text found in the data may contain percent signs.
    CLog::GetInstance()->Write(channel, level, "%s", line.c_str());
    return true;
}

bool ReportData(const char* channel, const core::CSettingsGroup& element, const char* attribute,
                const char* problem, const std::string& found, const std::string& used, int level)
{
    return ReportData(channel, element.GetLocation(), attribute, problem, found, used, level);
}

void ForgetDataReports()
{
    Told& told = TheTold();
    std::lock_guard<std::mutex> hold(told.lock);
    told.reports.clear();
}
} // namespace diag
} // namespace bw
