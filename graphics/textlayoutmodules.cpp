/*
 * Walk modules turn the steps of a text walk into answers: the cell of one character, the
 * character under a point, or the size of the text. CTextRender starts a module with the pointers
 * it writes through, then the walk feeds it lines and characters. A false from OnChar ends the
 * walk once the answer is known.
 */
#include "graphics/font.h"
#include "graphics/textwalkmodules.h"

#include <algorithm>
#include <cstdlib>

namespace bw
{
namespace graphics
{
bool WalkModuleCharPosCalculator::OnChar(CTextRender::WalkContext& context, const CTextRender::CharInfo& info)
{
    const misc::Rect<int>& box = *context.box;
    *m_Out = misc::Rect<int>(box.X + info.x, box.Y + info.y, info.glyph->Advance, context.font->PixHeight);
    return static_cast<uint32_t>(info.index) < m_Wanted;
}

void WalkModuleHitTester::Start(const misc::Vector<int>* point, bool exact, const Result& result)
{
    m_BestDistance = 1000000;
    m_Exact = exact;
    m_Point = point;
    m_Result = result;
}

void WalkModuleHitTester::Hit(const CTextRender::WalkContext& context, const CTextRender::CharInfo& info)
{
    // With an advance of 7 the half is 3, so a point at info.x + 2 is left and one at info.x + 3
    // is right.
    const int half = info.glyph->Advance / 2;
    *m_Result.index = info.index;
    if (m_Result.leftHalf)
        *m_Result.leftHalf = m_Point->X < info.x + half;
    if (m_Result.upperHalf)
        *m_Result.upperHalf = info.y + context.lineHeight * 0.5f > m_Point->Y;
}

namespace
{
bool OnLine(const CTextRender::WalkContext& context, int py, int y)
{
    // Both ends count, so a point on an edge shared by two lines matches both; the walk meets the
    // upper one first.
    return py >= y && py <= y + context.lineHeight;
}
} // namespace

bool WalkModuleHitTester::WantsChars(CTextRender::WalkContext& context, int y)
{
    return OnLine(context, m_Point->Y, y);
}

bool WalkModuleHitTester::OnChar(CTextRender::WalkContext& context, const CTextRender::CharInfo& info)
{
    const int px = m_Point->X, py = m_Point->Y;
    const int advance = info.glyph->Advance;
    const bool onLine = OnLine(context, py, info.y);
    const bool inColumn = px >= info.x && px <= info.x + advance;
    if (m_Exact || inColumn)
    {
        if (!onLine || !inColumn)
            return true;
        Hit(context, info);
        return false;
    }
    if (!onLine)
        return true;
    // Distance to the character's centre: a point at 50 and a character at 20 with advance 10 give
    // |50 - 5 - 20| = 25. On a tie the earlier character stays.
    const uint32_t distance = static_cast<uint32_t>(std::abs(px - advance / 2 - info.x));
    if (distance < m_BestDistance)
    {
        m_BestDistance = distance;
        Hit(context, info);
    }
    return true;
}

bool WalkModuleTextSizeCalculator::OnLinePlaced(CTextRender::WalkContext& context, int, int y, int, int width)
{
    m_Out->X = std::max(m_Out->X, width);
    m_Out->Y = std::max(m_Out->Y, static_cast<int>(y + context.lineHeight));
    return true;
}
} // namespace graphics
} // namespace bw
