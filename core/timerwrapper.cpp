/*
 * Writes the warning a wrapper gives when BindHolder turns its timer or group down.
 */
#include "core/timerwrapper.h"

#include "core/log.h"

namespace bw
{
namespace core
{
void LogRefusedTimer(const char* what)
{
    diag::CLog::GetInstance()->Write("timer", diag::LogWarning, "%s refused: another object owns it", what);
}
} // namespace core
} // namespace bw
