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
#pragma once

#include "core/color.h"
#include "core/geometry.h"
#include "graphics/rendervertex.h"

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
    void Push();
    void Pop();
    void PushMatrix() { m_Matrices.Push(); }
    void PopMatrix()
    {
        m_Matrices.Pop(0);
        m_WindowTransformKnown = false;
    }
    void PushColor() { m_Colors.Push(); }
    void PopColor() { m_Colors.Pop(0); }
    void PushBlendMode() { m_BlendModes.Push(); }
    void PopBlendMode() { m_BlendModes.Pop(0); }

    // top := m x top (m acts in the local coordinates of the current transform).
    void ApplyMatrix(const misc::FloatMatrix& m);
    const misc::FloatMatrix& GetMatrix() const { return m_Matrices.Top(); }
    void SetColor(const Color& color) { m_Colors.Top() = color; }
    const Color& GetColor() const { return m_Colors.Top(); }
    void SetBlendMode(BlendModes mode) { m_BlendModes.Top() = static_cast<uint32_t>(mode); }
    BlendModes GetBlendMode() const { return static_cast<BlendModes>(m_BlendModes.Top()); }
    CPixelShader* GetShader() const { return m_Shaders.Top(); }

    void SetScreenSize(float width, float height);
    // source-to-window := scale(k) x translate(offset).
    void SetAspectTransform(const misc::Vector<float>& k, const misc::Vector<float>& offset);
    const misc::FloatMatrix& GetSourceToWindow() const { return m_SourceToWindow; }
    // top x source-to-window, combined once per change of either.
    const misc::FloatMatrix& GetWindowTransform()
    {
        if (!m_WindowTransformKnown)
            CombineWindowTransform();
        return m_WindowTransform;
    }
    // The window transform when it only scales and moves (rectangles stay
    // axis-parallel rectangles, x' = x * m[0] + m[6], y' = y * m[4] + m[7]),
    // else null.
    const misc::FloatMatrix* GetAxisAlignedTransform()
    {
        if (!m_WindowTransformKnown)
            CombineWindowTransform();
        return m_WindowTransformIsAxisAligned ? &m_WindowTransform : nullptr;
    }

    // Intersects the current clip with poly (source coordinates, under the top
    // matrix); the first clip of a level is pushed.
    void IntersectClipPoly(const misc::Poly4& poly);
    // The current clip, or null when there is none.
    const ClipPolygon* GetClip() const { return m_Clips.IsEmpty() ? nullptr : &m_Clips.Top(); }
    int GetClipDepth() const { return m_Clips.Depth(); }

    // Source coordinates to window pixels, clipped (unless noClip), with pixel
    // centres moved onto Direct3D 9's; only x, y, u and v change. `vertices`
    // holds room for `capacity` vertices.
    void TransformVertices(RenderVertex* vertices, unsigned& count, bool noClip, bool skipOffscreenTest,
                           unsigned capacity = VertexBufferSize);
    // Clipping alone, of a triangle list or of one line (two vertices). Every
    // vertex made takes the colour of the first one.
    void ClipVertices(RenderVertex* vertices, unsigned& count, unsigned capacity = VertexBufferSize);
    // What ClipVertices leaves of a run of triangles whose vertices span box
    // (window pixels): Whole without a clip or inside a rectangular one,
    // Nothing when the clip is empty or the box lies beyond one of its edges;
    // Part for the rest.
    ClipOutcome ClassifyBox(const ClipBounds& box) const;

private:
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
    bool m_WindowTransformKnown;
    bool m_WindowTransformIsIdentity;
    bool m_WindowTransformIsTranslation;
    bool m_WindowTransformIsAxisAligned;
    bool m_SourceToWindowIsIdentity;
    // Output of ClipTriangles before it replaces the input.
    static constexpr unsigned ScratchSize = 1024;
    RenderVertex m_Scratch[ScratchSize];
};

// Convex polygon clipping of `subject` (count points) against `clip`, as the
// clip stack does it; writes at most `capacity` points and returns how many.
int ClipConvexPolygon(const misc::Vector<float>* subject, int count, const ClipPolygon& clip,
                      misc::Vector<float>* out, int capacity);
// Drops the corners that cut the least area until the polygon fits
// ClipPolygon::MaxPoints; the result lies inside the original.
int ReducePolygon(misc::Vector<float>* points, int count);
} // namespace graphics
} // namespace bw
