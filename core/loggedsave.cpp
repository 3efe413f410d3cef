/*
 * Saves through a CAtomicFile that lives for the one call and, when Save fails, puts its LastError
 * text into a single log line; a successful save logs nothing.
 */
#include "core/loggedsave.h"

#include "core/atomicfile.h"
#include "core/log.h"

namespace bw
{
namespace core
{
bool SaveFileLogged(const char* channel, const char* what, const std::string& systemPath, const void* data,
                    size_t size)
{
    CAtomicFile file;
    if (file.Save(systemPath, data, size))
        return true;
    diag::CLog::GetInstance()->Write(channel, diag::LogError, "Cannot save %s \"%s\": %s", what,
                                     systemPath.c_str(), file.LastError().c_str());
    return false;
}
} // namespace core
} // namespace bw
