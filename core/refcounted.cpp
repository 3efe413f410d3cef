/*
 * Marks an object whose count AddRef found already at MaxRefs; from then on Release returns before
 * it decrements or deletes.
 */
#include "core/refcounted.h"

#include "core/log.h"

namespace bw
{
namespace misc
{
void CRefCountedObj::OnSaturated() const
{
    m_Saturated = true;
    diag::CLog::GetInstance()->Write("core", diag::LogError,
                                     "reference count of object %p passed 255; the object is kept alive",
                                     static_cast<const void*>(this));
}
} // namespace misc
} // namespace bw
