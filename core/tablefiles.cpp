/*
 * Turns the outcome of a table's load into one log line on the channel of that table's loader,
 * keeping no state of its own.
 */
#include "core/tablefiles.h"

#include "core/log.h"

namespace bw
{
namespace core
{
void LogReadFromCache(const TableFiles& files)
{
    diag::CLog::GetInstance()->Write(files.channel, diag::LogInfo, "%s read from %s", files.table,
                                     files.cache);
}

void LogCompiled(const TableFiles& files, bool cacheRefused, bool compiled)
{
    diag::CLog* log = diag::CLog::GetInstance();
    // A refused cache is logged as an error even when the XML made up for it; a merely missing one
    // is at worst a warning.
    if (cacheRefused && compiled)
        log->Write(files.channel, diag::LogError, "%s refused: %s compiled from %s instead", files.cache,
                   files.table, files.xml);
    else if (cacheRefused)
        log->Write(files.channel, diag::LogError, "%s refused and no %s could be compiled from %s",
                   files.cache, files.table, files.xml);
    else if (compiled)
        log->Write(files.channel, diag::LogInfo, "%s compiled from %s", files.table, files.xml);
    else
        log->Write(files.channel, diag::LogWarning, "%s: no %s, and nothing compiled from %s", files.table,
                   files.cache, files.xml);
}
} // namespace core
} // namespace bw
