#include "gui/cursor.h"

namespace bw
{
namespace gui
{
CCursor* CCursor::Instance()
{
    static CCursor cursor;
    return &cursor;
}

void CCursor::Update()
{
    if (m_Hidden || !m_SetSystemCursor)
        return;
    int type = (m_Kind >= KindArrow && m_Kind <= KindWait) ? m_Kind : KindArrow;
    m_SetSystemCursor(type, true);
}
} // namespace gui
} // namespace bw
