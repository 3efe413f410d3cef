// The renderer's drawing state: five stacks of 32 levels (transform, colour,
// clip polygon, blend mode, pixel shader), the source-to-window matrix and the
// screen size. It turns vertices in source (design) coordinates into window
// pixels and cuts them against the current clip polygon, for the renderer, the
// text renderer and the particle system alike. Main thread only.
//
// Limits, kept safe: a push beyond 32 levels is counted and undone by its pop
// without touching the stack; a pop never removes the level Reset made; a clip
// polygon that would pass 12 points loses its least significant corners
// (the clip only shrinks); clipping never writes past the caller's capacity.
//
// PushOffset is a push and a translation whose copy of the levels waits: the
// translation moves the top matrix in place and PopOffset puts it back. Any
// other change of the state first makes the waiting pushes real, in order, so
// every change and every pop lands where a plain push would have put it.
#pragma once

#include "core/color.h"
#include "core/geometry.h"
#include "graphics/rendervertex.h"

#include <algorithm>

#include <cstdint>
#include <cstring>

namespace bw
{
namespace graphics
{
class CPixelShader;

// A convex polygon in window pixels.
struct ClipPolygon
{
    static constexpr int MaxPoints = 12;
    misc::Vector<float> points[MaxPoints];
    int last = -1; // index of the last point; -1 = empty

    int Count() const { return last + 1; }
};

// An axis-parallel rectangle: left <= right, top <= bottom.
struct ClipBounds
{
    float left, top, right, bottom;
};

// What a clip leaves of something drawn.
enum class ClipOutcome
{
    Whole,   // all of it
    Nothing, // none of it
    Part     // the general clipping decides
};

// A rectangle's corners in window pixels, moved onto pixel centres: (x1, y1)
// from its left and top, (x2, y2) from its right and bottom.
struct WindowRectangle
{
    float x1, y1, x2, y2;
};

// A window transform that only scales and moves: x' = x * scaleX + moveX,
// y' = y * scaleY + moveY.
struct AxisScale
{
    float scaleX, scaleY, moveX, moveY;
};

// Levels of one state, copied upward by a push.
template <typename T> class CStateLevels
{
public:
    static constexpr int Capacity = 32;

    void Clear()
    {
        m_Top = -1;
        m_Overflow = 0;
    }
    void Put(const T& value)
    {
        if (m_Top + 1 < Capacity)
            m_Levels[++m_Top] = value;
    }
    void Push()
    {
        if (m_Top < 0)
            return;
        if (m_Top + 1 >= Capacity)
            ++m_Overflow;
        else
            m_Levels[m_Top + 1] = m_Levels[m_Top], ++m_Top;
    }
    // Never below `floor` (0 keeps the base level, -1 allows empty).
    void Pop(int floor)
    {
        if (m_Overflow > 0)
            --m_Overflow;
        else if (m_Top > floor)
            --m_Top;
    }
    bool IsEmpty() const { return m_Top < 0; }
    int Depth() const { return m_Top + 1; }
    T& Top() { return m_Levels[m_Top]; }
    const T& Top() const { return m_Levels[m_Top]; }

private:
    T m_Levels[Capacity];
    int m_Top = -1;
    int m_Overflow = 0;
};

class CRenderStateStack
{
public:
    // The vertex buffer every caller hands in, unless it says otherwise.
    static constexpr unsigned VertexBufferSize = 64;
    // The most vertices clipping can make of `count` triangle-list vertices:
    // a triangle cut by a 12-point polygon keeps at most 15 points, a fan of
    // 13 triangles.
    static unsigned MaxClippedVertices(unsigned count) { return count / 3 * 39 + (count % 3 ? 2 : 0); }

    CRenderStateStack();

    // One level each: identity, opaque white, BlendNormal, no shader; no clip.
    void Reset();
    // The renderer's PushState and PopState.
    void Push()
    {
        CommitOffsets();
        PushLevels();
    }
    void Pop();
    void PushMatrix()
    {
        CommitOffsets();
        m_Matrices.Push();
    }
    void PopMatrix()
    {
        CommitOffsets();
        m_Matrices.Pop(0);
        m_Window &= ~WindowKnown;
        ++m_Changes;
    }
    void PushColor()
    {
        CommitOffsets();
        m_Colors.Push();
    }
    void PopColor()
    {
        CommitOffsets();
        m_Colors.Pop(0);
        ++m_Changes;
    }
    void PushBlendMode()
    {
        CommitOffsets();
        m_BlendModes.Push();
    }
    void PopBlendMode()
    {
        CommitOffsets();
        m_BlendModes.Pop(0);
        ++m_Changes;
    }
    // Push then ApplyMatrix of the translation by offset, the copy of the levels
    // put off; false, with nothing done, when the stacks are too deep for it
    // (the caller pushes and applies instead).
    inline bool PushOffset(const misc::Vector<float>& offset);
    bool PushOffset(float x, float y) { return PushOffset(misc::Vector<float>(x, y)); }
    // Pops the level of the last PushOffset (a plain Pop once it was made real).
    inline void PopOffset();

    // top := m x top (m acts in the local coordinates of the current transform).
    void ApplyMatrix(const misc::FloatMatrix& m);
    const misc::FloatMatrix& GetMatrix() const { return m_Matrices.Top(); }
    void SetColor(const Color& color)
    {
        CommitOffsets();
        m_Colors.Top() = color;
        ++m_Changes;
    }
    const Color& GetColor() const { return m_Colors.Top(); }
    void SetBlendMode(BlendModes mode)
    {
        CommitOffsets();
        m_BlendModes.Top() = static_cast<uint32_t>(mode);
        ++m_Changes;
    }
    BlendModes GetBlendMode() const { return static_cast<BlendModes>(m_BlendModes.Top()); }
    CPixelShader* GetShader() const { return m_Shaders.Top(); }
    // Counts the changes of what the top levels hold, of the window transform
    // and of the screen size (a push copies the top and is none): two draws
    // at the same count are made under the same state.
    uint32_t Changes() const { return m_Changes; }

    void SetScreenSize(float width, float height);
    // source-to-window := scale(k) x translate(offset).
    void SetAspectTransform(const misc::Vector<float>& k, const misc::Vector<float>& offset);
    const misc::FloatMatrix& GetSourceToWindow() const { return m_SourceToWindow; }
    // top x source-to-window, combined once per change of either.
    const misc::FloatMatrix& GetWindowTransform()
    {
        if (!(m_Window & WindowKnown))
            CombineWindowTransform();
        return m_WindowTransform;
    }
    // The window transform when it only scales and moves (rectangles stay
    // axis-parallel rectangles, x' = x * m[0] + m[6], y' = y * m[4] + m[7]),
    // else null.
    const misc::FloatMatrix* GetAxisAlignedTransform()
    {
        if (!(m_Window & WindowKnown))
            CombineWindowTransform();
        return (m_Window & WindowAxisAligned) ? &m_WindowTransform : nullptr;
    }

    // Intersects the current clip with poly (source coordinates, under the top
    // matrix); the first clip of a level is pushed.
    void IntersectClipPoly(const misc::Poly4& poly);
    // The current clip, or null when there is none.
    const ClipPolygon* GetClip() const { return m_Clips.IsEmpty() ? nullptr : &m_Clips.Top(); }
    int GetClipDepth() const { return m_Clips.Depth() + (m_Clips.IsEmpty() ? 0 : m_OffsetCount); }

    // Source coordinates to window pixels, clipped (unless noClip), with pixel
    // centres moved onto Direct3D 9's; only x, y, u and v change. `vertices`
    // holds room for `capacity` vertices.
    void TransformVertices(RenderVertex* vertices, unsigned& count, bool noClip, bool skipOffscreenTest,
                           unsigned capacity = VertexBufferSize);
    // The window transform only moves points (the identity among them):
    // the sums of TransformVertices are an addition of its offset, or none.
    bool IsWindowTranslation()
    {
        if (!(m_Window & WindowKnown))
            CombineWindowTransform();
        return (m_Window & WindowTranslation) != 0;
    }
    // The rest of TransformVertices for vertices already in window pixels.
    void FinishVertices(RenderVertex* vertices, unsigned& count, bool noClip, bool skipOffscreenTest,
                        unsigned capacity = VertexBufferSize);
    // Clipping alone, of a triangle list or of one line (two vertices). Every
    // vertex made takes the colour of the first one.
    void ClipVertices(RenderVertex* vertices, unsigned& count, unsigned capacity = VertexBufferSize);
    // What ClipVertices leaves of a run of triangles whose vertices span box
    // (window pixels): Whole without a clip or inside a rectangular one,
    // Nothing when the clip is empty or the box lies beyond one of its edges;
    // Part for the rest.
    ClipOutcome ClassifyBox(const ClipBounds& box) const;
    // What TransformVertices, clipping and without the off-screen test (as
    // every draw of the renderer), makes of the rectangle from (left, top)
    // to (right, bottom) as two triangles: Whole with its corners in *out
    // when the window transform only scales and moves it and the clip keeps
    // it whole, the same corners the general road gives; Nothing when the
    // clip drops it; Part when only the general road can tell (any other
    // transform, or a clip that cuts it).
    ClipOutcome PlaceRectangle(float left, float top, float right, float bottom, WindowRectangle* out)
    {
        const misc::FloatMatrix* m = GetAxisAlignedTransform();
        if (!m)
            return ClipOutcome::Part;
        const WindowRectangle w = Scaled(AxisScaleOf(*m), left, top, right, bottom);
        if (GetClip())
        {
            const ClipOutcome outcome = ClassifyBox(ClipBounds{std::min(w.x1, w.x2), std::min(w.y1, w.y2),
                                                               std::max(w.x1, w.x2), std::max(w.y1, w.y2)});
            if (outcome != ClipOutcome::Whole)
                return outcome;
        }
        *out = OnPixelCentres(w);
        return ClipOutcome::Whole;
    }
    // The window transform PlaceRectangle last placed with, and the corners
    // it gives under it to a rectangle the clip keeps whole.
    AxisScale GetAxisScale() const { return AxisScaleOf(m_WindowTransform); }
    static WindowRectangle PlaceWhole(const AxisScale& s, float left, float top, float right, float bottom)
    {
        return OnPixelCentres(Scaled(s, left, top, right, bottom));
    }
    // The same under a window transform that neither scales nor moves.
    static WindowRectangle PlaceWhole(float left, float top, float right, float bottom)
    {
        return OnPixelCentres(WindowRectangle{left, top, right, bottom});
    }
    static bool IsUnit(const AxisScale& s)
    {
        return s.scaleX == 1 && s.scaleY == 1 && s.moveX == 0 && s.moveY == 0;
    }

private:
    // What is known of the window transform, one bit each; the last two
    // hold of its first two rows, which a translation leaves as they are.
    enum WindowBits : uint8_t
    {
        WindowKnown = 1,
        WindowIdentity = 2,
        WindowTranslation = 4,
        WindowAxisAligned = 8,
        WindowLinearAxisAligned = 16,
        WindowLinearUnit = 32
    };
    // What PopOffset puts back: the last row of the top matrix and the
    // window transform's bits as they were.
    struct OffsetLevel
    {
        float row[3];
        uint8_t window;
    };

    static AxisScale AxisScaleOf(const misc::FloatMatrix& m)
    {
        return AxisScale{m.m[0], m.m[4], m.m[6], m.m[7]};
    }
    static WindowRectangle Scaled(const AxisScale& s, float left, float top, float right, float bottom)
    {
        return WindowRectangle{left * s.scaleX + s.moveX, top * s.scaleY + s.moveY,
                               right * s.scaleX + s.moveX, bottom * s.scaleY + s.moveY};
    }
    static WindowRectangle OnPixelCentres(const WindowRectangle& w)
    {
        return WindowRectangle{w.x1 - 0.5f, w.y1 - 0.5f, w.x2 - 0.5f, w.y2 - 0.5f};
    }
    void PushLevels();
    // Makes the waiting offset pushes real pushes.
    void CommitOffsets()
    {
        if (m_OffsetCount > 0)
            CommitOffsetLevels();
    }
    void CommitOffsetLevels();
    // How many offset pushes fit above the deepest of the stacks.
    int MeasureOffsetRoom() const;
    // row 6..8 of top := (x, y, 1) x top, the sums ApplyMatrix makes for a translation.
    static void Translate(misc::FloatMatrix& top, float x, float y)
    {
        top.m[6] = x * top.m[0] + y * top.m[3] + top.m[6];
        top.m[7] = x * top.m[1] + y * top.m[4] + top.m[7];
        top.m[8] = x * top.m[2] + y * top.m[5] + top.m[8];
    }
    // The flags of the window transform, which becomes known.
    void ClassifyWindowTransform()
    {
        const misc::FloatMatrix& w = m_WindowTransform;
        m_Window = static_cast<uint8_t>((IsLinearAxisAligned(w) ? WindowLinearAxisAligned : 0) |
                                        (w.m[0] == 1.0f && w.m[4] == 1.0f ? WindowLinearUnit : 0));
        ClassifyMovedWindowTransform();
    }
    // The same after a change of the last row alone.
    void ClassifyMovedWindowTransform()
    {
        const misc::FloatMatrix& w = m_WindowTransform;
        const unsigned linear = m_Window & (WindowLinearAxisAligned | WindowLinearUnit);
        // The first two rows' bits that hold of the whole matrix.
        const unsigned whole = Bits(w.m[8]) == 0x3F800000u ? linear : 0;
        const unsigned moves = whole == (WindowLinearAxisAligned | WindowLinearUnit) ? WindowTranslation : 0;
        // Both offsets 0 (+0 or -0): no bit set but the sign's.
        const unsigned still = moves && ((Bits(w.m[6]) | Bits(w.m[7])) << 1) == 0 ? WindowIdentity : 0;
        m_Window = static_cast<uint8_t>(
            linear | WindowKnown | (whole & WindowLinearAxisAligned ? WindowAxisAligned : 0) | moves | still);
    }
    // The bits of one entry.
    static uint32_t Bits(const float& value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
    // The first two rows keep x' depending on x alone and y' on y alone: the
    // terms left out are products with +0, which add nothing. The bits are
    // compared (a -0 takes the general road).
    static bool IsLinearAxisAligned(const misc::FloatMatrix& m)
    {
        return (Bits(m.m[1]) | Bits(m.m[2]) | Bits(m.m[3]) | Bits(m.m[5])) == 0;
    }
    // A matrix that scales and moves only.
    static bool IsAxisAligned(const misc::FloatMatrix& m)
    {
        return Bits(m.m[8]) == 0x3F800000u && IsLinearAxisAligned(m);
    }
    // A matrix that only moves points: the product with it reduces to sums.
    static bool IsTranslation(const misc::FloatMatrix& m)
    {
        return IsAxisAligned(m) && m.m[0] == 1.0f && m.m[4] == 1.0f;
    }
    void CombineWindowTransform();
    void MoveToWindow(RenderVertex* vertices, unsigned count);
    bool IsOffscreen(const RenderVertex* vertices, unsigned count) const;
    bool RectangleShortcut(const ClipPolygon& clip, const RenderVertex* vertices, unsigned& count) const;
    void ClipLine(const ClipPolygon& clip, RenderVertex* vertices, unsigned& count) const;
    void ClipTriangles(const ClipPolygon& clip, RenderVertex* vertices, unsigned& count, unsigned capacity);

    CStateLevels<misc::FloatMatrix> m_Matrices;
    CStateLevels<Color> m_Colors;
    CStateLevels<ClipPolygon> m_Clips;
    CStateLevels<uint32_t> m_BlendModes;
    CStateLevels<CPixelShader*> m_Shaders;
    float m_ScreenWidth, m_ScreenHeight;
    misc::FloatMatrix m_SourceToWindow;
    misc::FloatMatrix m_WindowTransform;
    uint8_t m_Window = 0;
    uint32_t m_Changes = 0;
    bool m_SourceToWindowIsIdentity;
    // The offset pushes waiting, outermost first.
    int m_OffsetCount = 0;
    // MeasureOffsetRoom at the first of them.
    int m_OffsetRoom = 0;
    OffsetLevel m_Offsets[CStateLevels<misc::FloatMatrix>::Capacity];
    // Output of ClipTriangles before it replaces the input.
    static constexpr unsigned ScratchSize = 1024;
    RenderVertex m_Scratch[ScratchSize];
};

inline bool CRenderStateStack::PushOffset(const misc::Vector<float>& offset)
{
    // The pushes, when made real, must all fit, as plain ones would have.
    // The depths change only once the waiting pushes are made real, so their
    // room is measured at the first of them.
    if (m_OffsetCount == 0)
        m_OffsetRoom = MeasureOffsetRoom();
    if (__builtin_expect(m_OffsetCount >= m_OffsetRoom, false))
        return false;
    // Without a source-to-window scale the window transform is the top
    // matrix: made known here, it follows the last row, the one that moves.
    if (m_SourceToWindowIsIdentity && !(m_Window & WindowKnown))
        CombineWindowTransform();
    OffsetLevel& level = m_Offsets[m_OffsetCount++];
    misc::FloatMatrix& top = m_Matrices.Top();
    level.row[0] = top.m[6];
    level.row[1] = top.m[7];
    level.row[2] = top.m[8];
    level.window = m_Window;
    // Read after the calls above: nothing to keep across them.
    Translate(top, offset.X, offset.Y);
    ++m_Changes;
    if (m_SourceToWindowIsIdentity)
    {
        m_WindowTransform.m[6] = top.m[6];
        m_WindowTransform.m[7] = top.m[7];
        m_WindowTransform.m[8] = top.m[8];
        ClassifyMovedWindowTransform();
    }
    else
        m_Window &= ~WindowKnown;
    return true;
}

inline void CRenderStateStack::PopOffset()
{
    if (m_OffsetCount == 0)
    {
        Pop();
        return;
    }
    const OffsetLevel& level = m_Offsets[--m_OffsetCount];
    misc::FloatMatrix& top = m_Matrices.Top();
    top.m[6] = level.row[0];
    top.m[7] = level.row[1];
    top.m[8] = level.row[2];
    ++m_Changes;
    // The window transform was known with this top matrix: the rest of it
    // has not moved since.
    if (m_SourceToWindowIsIdentity)
    {
        m_WindowTransform.m[6] = level.row[0];
        m_WindowTransform.m[7] = level.row[1];
        m_WindowTransform.m[8] = level.row[2];
        m_Window = level.window;
    }
    else
        m_Window &= ~WindowKnown;
}

// Convex polygon clipping of `subject` (count points) against `clip`, as the
// clip stack does it; writes at most `capacity` points and returns how many.
int ClipConvexPolygon(const misc::Vector<float>* subject, int count, const ClipPolygon& clip,
                      misc::Vector<float>* out, int capacity);
// Drops the corners that cut the least area until the polygon fits
// ClipPolygon::MaxPoints; the result lies inside the original.
int ReducePolygon(misc::Vector<float>* points, int count);
} // namespace graphics
} // namespace bw
