// The walk modules of the text renderer: each does one job at the steps of
// the layout walk that it overrides.
#pragma once

#include "graphics/textrender.h"

namespace bw
{
namespace graphics
{
// The cell of the wanted character (OnChar).
class WalkModuleCharPosCalculator : public CTextRender::WalkModule
{
public:
    void Start(misc::Rect<int>* out, uint32_t wanted)
    {
        m_Out = out;
        m_Wanted = wanted;
    }
    bool OnChar(CTextRender::WalkContext& context, const CTextRender::CharInfo& info) override;

private:
    misc::Rect<int>* m_Out = nullptr;
    uint32_t m_Wanted = 0;
};

// The character under a point (OnChar).
class WalkModuleHitTester : public CTextRender::WalkModule
{
public:
    struct Result
    {
        int* index;
        bool* leftHalf;
        bool* upperHalf;
    };
    void Start(const misc::Vector<int>* point, bool exact, const Result& result);
    bool OnChar(CTextRender::WalkContext& context, const CTextRender::CharInfo& info) override;

private:
    void Hit(const CTextRender::WalkContext& context, const CTextRender::CharInfo& info);

    uint32_t m_BestDistance = 1000000;
    bool m_Exact = false;
    Result m_Result = Result();
    const misc::Vector<int>* m_Point = nullptr;
};

// The widest line and the lowest line bottom (OnLinePlaced).
class WalkModuleTextSizeCalculator : public CTextRender::WalkModule
{
public:
    void Start(misc::Vector<int>* out) { m_Out = out; }
    bool OnLinePlaced(CTextRender::WalkContext& context, int line, int y, int x, int width) override;

private:
    misc::Vector<int>* m_Out = nullptr;
};
} // namespace graphics
} // namespace bw
