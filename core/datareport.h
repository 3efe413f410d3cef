// What a loader of a game's data refuses, clamps, replaces or ignores is told
// once: one warning naming the file and the element, the attribute, what was
// found and what is used instead. The same report (channel, place, attribute
// and found text) is written once for the life of the process, so a value
// read again at every frame or every load is told once.
#pragma once

#include "core/log.h"

#include <string>

namespace bw
{
namespace core
{
class CSettingsGroup;
}

namespace diag
{
// The usual problems, as the line says them.
extern const char* const NotANumber;   // "is not a number"
extern const char* const OutOfRange;   // "is out of range"
extern const char* const DuplicateId;  // "is a duplicate"
extern const char* const MissingFile;  // "names a missing file"
extern const char* const IgnoredValue; // "is ignored"
extern const char* const RefusedValue; // "is refused"

// Writes "<where>: attribute "<attribute>" <problem>: "<found>", <used> is used"
// (no attribute part for an empty attribute, no ", ... is used" for an empty
// used) on channel, unless the same report was written before. True when it
// was written now.
bool ReportData(const char* channel, const std::string& where, const char* attribute, const char* problem,
                const std::string& found, const std::string& used, int level = LogWarning);
// The same for an element of a settings tree: where is its location ("file:
// path").
bool ReportData(const char* channel, const core::CSettingsGroup& element, const char* attribute,
                const char* problem, const std::string& found, const std::string& used,
                int level = LogWarning);

// The process forgets what it told (tests start again from nothing).
void ForgetDataReports();
} // namespace diag
} // namespace bw
