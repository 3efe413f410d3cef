// The walk modules of the text renderer: each does one job at the steps of
// the layout walk that it overrides.
#pragma once

#include "backends/d3d9/d3d9.h"
#include "graphics/rendervertex.h"
#include "graphics/textrender.h"

#include <vector>

namespace bw
{
namespace graphics
{
class CRenderBatch;

// The glyph quads of one call, handed to the batch together at the end, after
// every background, selection and line of the call (OnWalkStart, OnLinePlaced
// for the line backgrounds, OnChar, OnWalkEnd).
class WalkModuleNormalRender : public CTextRender::WalkModule
{
public:
    void Start(CRenderer* renderer, CRenderStateStack* stack);
    bool OnWalkStart(CTextRender::WalkContext& context) override;
    bool OnLinePlaced(CTextRender::WalkContext& context, int line, int y, int x, int width) override;
    bool OnChar(CTextRender::WalkContext& context, const CTextRender::CharInfo& info) override;
    bool OnChars(CTextRender::WalkContext& context, const CTextRender::CharInfo* chars,
                 unsigned count) override;
    bool OnWalkEnd(CTextRender::WalkContext& context) override;

private:
    void PlaceGlyph(const CTextRender::WalkContext& context, const CTextRender::CharInfo& info);
    // Room for count more vertices at the end of the list.
    RenderVertex* Room(const CTextRender::WalkContext& context, size_t count)
    {
        if (__builtin_expect(m_Used + count > m_Vertices.size(), false))
            Grow(context, count);
        return m_Vertices.data() + m_Used;
    }
    void Grow(const CTextRender::WalkContext& context, size_t count);
    void SubmitGlyphs();

    CRenderBatch* m_Batch = nullptr;
    CRenderStateStack* m_Stack = nullptr;
    CRenderer* m_Renderer = nullptr;
    IDirect3DTexture9* m_Texture = nullptr;
    // The glyphs in window pixels, clipped: the first m_Used of the list,
    // which keeps its length from call to call.
    std::vector<RenderVertex> m_Vertices;
    size_t m_Used = 0;
    uint32_t m_Colour = 0;
    uint32_t m_SelectedColour = 0;
};

// One filled rectangle per line's selected run (OnWalkStart, OnLinePlaced,
// OnChar, OnWalkEnd).
class WalkModuleSelectionRender : public CTextRender::WalkModule
{
public:
    void Start(CRenderer* renderer) { m_Renderer = renderer; }
    bool OnWalkStart(CTextRender::WalkContext& context) override;
    bool OnLinePlaced(CTextRender::WalkContext& context, int line, int y, int x, int width) override;
    bool OnChar(CTextRender::WalkContext& context, const CTextRender::CharInfo& info) override;
    bool OnWalkEnd(CTextRender::WalkContext& context) override;

private:
    void Close(const CTextRender::WalkContext& context);

    CRenderer* m_Renderer = nullptr;
    bool m_Open = false;
    misc::Rect<float> m_Rect;
};

// A stroke across each line of text, as wide as the line, at a depth below
// its top (OnLinePlaced).
class WalkModuleLineRender : public CTextRender::WalkModule
{
public:
    void Start(CRenderer* renderer) { m_Renderer = renderer; }
    bool OnLinePlaced(CTextRender::WalkContext& context, int line, int y, int x, int width) override;

protected:
    // Pixels from the line's top to the stroke, for the font's baseline.
    virtual int Depth(int baseline) const = 0;

private:
    CRenderer* m_Renderer = nullptr;
};

// A line under each line of text.
class WalkModuleUnderlineRender : public WalkModuleLineRender
{
protected:
    int Depth(int baseline) const override;
};

// A line through each line of text.
class WalkModuleStrikethroughRender : public WalkModuleLineRender
{
protected:
    int Depth(int baseline) const override;
};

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
    // Only the line that holds the point can be hit, in either mode.
    bool WantsChars(CTextRender::WalkContext& context, int y) override;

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
    bool WantsChars(CTextRender::WalkContext&, int) override { return false; }

private:
    misc::Vector<int>* m_Out = nullptr;
};
} // namespace graphics
} // namespace bw
