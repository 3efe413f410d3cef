/*
 * Keeps the stacked drawing state and uses it to bring vertices from source coordinates to clipped
 * window pixels. Vertices pass through the combined matrix, an offscreen test, the clip polygon
 * and a half-pixel shift, in that order. Clips are stored in window pixels, so later matrix
 * changes do not move them. Translations may wait in m_Offsets instead of taking up levels at
 * once, and code that changes the stacks must commit them first. A change of matrix clears
 * WindowKnown, which marks the combined transform as out of date.
 */
#include "graphics/renderstatestack.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace bw
{
namespace graphics
{
namespace
{
using misc::FloatMatrix;
using misc::Vector;

// Side values are the distance from the line times the edge's length, so this is no pixel
// distance: on an edge 100 pixels long it amounts to 0.001 pixel.
const float g_OnLine = 0.1f;     // |s| below this: the point lies on the edge line
const float g_SameCorner = 0.5f; // clip corners this close are the same corner
const int g_WorkPoints = 64;     // room of the working polygons

// The line through a and b as A*x + B*y + C; inside is s > -0.1.
struct EdgeLine
{
    float A, B, C;
    EdgeLine(const Vector<float>& a, const Vector<float>& b)
        : A(b.Y - a.Y), B(a.X - b.X), C(-(b.Y - a.Y) * a.X - (a.X - b.X) * a.Y)
    {
    }
    float Side(const Vector<float>& q) const { return A * q.X + B * q.Y + C; }
    bool Inside(const Vector<float>& q) const { return Side(q) > -g_OnLine; }
    // Where the segment prev-cur crosses this line (Cramer's rule).
    Vector<float> Crossing(const Vector<float>& prev, const Vector<float>& cur) const
    {
        const float a2 = cur.Y - prev.Y, b2 = prev.X - cur.X, c2 = -a2 * prev.X - b2 * prev.Y;
        const float det = A * b2 - a2 * B;
        // Parallel lines have no crossing, and dividing by zero would put infinities into the
        // polygon.
        if (det == 0.0f)
            return cur;
        return Vector<float>((B * c2 - b2 * C) / det, (a2 * C - A * c2) / det);
    }
};

// Clips the polygon against one edge line into out; returns the new count.
int ClipAgainstEdge(const EdgeLine& edge, const Vector<float>* in, int count, Vector<float>* out,
                    int capacity)
{
    // One pass of Sutherland-Hodgman clipping. The out array must not be the in array, because
    // corners are still read after others have been written.
    if (count < 2)
        return 0;
    int n = 0;
    auto emit = [&](const Vector<float>& p)
    {
        if (n < capacity)
            out[n++] = p;
    };
    for (int i = 0; i < count; ++i)
    {
        const Vector<float>& cur = in[i];
        const Vector<float>& prev = in[(i + count - 1) % count];
        const float sCur = edge.Side(cur), sPrev = edge.Side(prev);
        const bool curIn = edge.Inside(cur), prevIn = edge.Inside(prev);
        // Corners on the line are kept as they are. When the previous corner lies on the line it
        // was already emitted, so computing a crossing would only add a near duplicate of it.
        if (std::fabs(sCur) < g_OnLine)
            emit(cur);
        else if (std::fabs(sPrev) < g_OnLine)
        {
            if (curIn)
                emit(cur);
        }
        else if (curIn && prevIn)
            emit(cur);
        else if (curIn)
        {
            emit(edge.Crossing(prev, cur));
            emit(cur);
        }
        else if (prevIn)
            emit(edge.Crossing(prev, cur));
    }
    return n;
}

// The edges of a clip polygon in the order that puts the inside on the
// positive side, whatever its winding.
template <typename Visit> void ForEachEdge(const ClipPolygon& clip, Visit visit)
{
    const Vector<float>* p = clip.points;
    const int last = clip.last;
    // The sign of the first turn tells the winding. For (0,0), (10,0), (10,10), (0,10) it is 100,
    // so the edges are walked backwards; the first, from (0,0) to (0,10), gives a side value of
    // 10*x, positive inside. The clip needs at least three points and must be convex.
    const float cross = (p[2].Y - p[0].Y) * (p[1].X - p[0].X) - (p[1].Y - p[0].Y) * (p[2].X - p[0].X);
    if (cross > g_OnLine)
    {
        visit(EdgeLine(p[0], p[last]));
        for (int i = last; i > 0; --i)
            visit(EdgeLine(p[i], p[i - 1]));
    }
    else
    {
        visit(EdgeLine(p[last], p[0]));
        for (int i = 0; i < last; ++i)
            visit(EdgeLine(p[i], p[i + 1]));
    }
}

// The bounds of a clip polygon that is an axis-parallel rectangle in its
// point order; false for any other clip.
bool RectangleBounds(const ClipPolygon& clip, ClipBounds* bounds)
{
    const Vector<float>* p = clip.points;
    // The first side must be horizontal and the second vertical, each within half a pixel. A
    // rectangle listed the other way round returns false and takes the general polygon path, which
    // handles it too.
    if (clip.last != 3 || std::fabs(p[0].Y - p[1].Y) >= g_SameCorner ||
        std::fabs(p[2].Y - p[3].Y) >= g_SameCorner || std::fabs(p[0].X - p[3].X) >= g_SameCorner ||
        std::fabs(p[1].X - p[2].X) >= g_SameCorner)
        return false;
    *bounds = ClipBounds{std::min(p[0].X, p[1].X), std::min(p[0].Y, p[2].Y), std::max(p[0].X, p[1].X),
                         std::max(p[0].Y, p[2].Y)};
    return true;
}

// The box grown to take (x, y); a NaN spoils it, so that no test passes.
void Widen(ClipBounds* box, float x, float y)
{
    box->left = x >= box->left ? box->left : x;
    box->right = x <= box->right ? box->right : x;
    box->top = y >= box->top ? box->top : y;
    box->bottom = y <= box->bottom ? box->bottom : y;
}

// What a rectangular clip leaves of vertices spanning box: a clip thinner
// than half a pixel leaves nothing; vertices within it (edges included) are
// kept whole, and vertices all at or beyond one of its edges are dropped.
ClipOutcome ClassifyAgainstRectangle(const ClipBounds& clip, const ClipBounds& box)
{
    if (clip.right - clip.left < g_SameCorner || clip.bottom - clip.top < g_SameCorner)
        return ClipOutcome::Nothing;
    // This test has to come before the one for dropping: a vertical line exactly on the right edge
    // is within the clip and is kept, though the next test would drop it.
    if (box.left >= clip.left && box.right <= clip.right && box.top >= clip.top && box.bottom <= clip.bottom)
        return ClipOutcome::Whole;
    if (box.right <= clip.left || box.left >= clip.right || box.bottom <= clip.top || box.top >= clip.bottom)
        return ClipOutcome::Nothing;
    return ClipOutcome::Part;
}

float TriangleArea(const Vector<float>& a, const Vector<float>& b, const Vector<float>& c)
{
    return std::fabs((b.X - a.X) * (c.Y - a.Y) - (c.X - a.X) * (b.Y - a.Y)) * 0.5f;
}

// The plane value = a + dx * (x - x0) + dy * (y - y0) through three points.
struct AffineMap
{
    float x0, y0, base, dx, dy;
    AffineMap(const RenderVertex* t, float RenderVertex::*field)
        : x0(t[0].x), y0(t[0].y), base(t[0].*field), dx(0), dy(0)
    {
        const float x1 = t[1].x - x0, y1 = t[1].y - y0, x2 = t[2].x - x0, y2 = t[2].y - y0;
        const float f1 = t[1].*field - base, f2 = t[2].*field - base;
        const float det = x1 * y2 - x2 * y1;
        // A triangle without area has no slope, so the field stays at the first vertex's value.
        if (std::fabs(det) < 1e-12f)
            return;
        dx = (f1 * y2 - f2 * y1) / det;
        dy = (x1 * f2 - x2 * f1) / det;
    }
    float At(float x, float y) const
    {
        // The result is held to 0..1, so a corner that the tolerance leaves just outside the
        // triangle cannot go past the texture's edge. Coordinates beyond that range are cut as
        // well.
        return std::min(1.0f, std::max(0.0f, base + dx * (x - x0) + dy * (y - y0)));
    }
};
} // namespace

// The two work arrays swap roles after each edge, and from names the one holding the latest
// result. Since out is written only after the last edge, it may overlap the subject. Subjects
// beyond 64 points are cut short, as is a result beyond capacity.
int ClipConvexPolygon(const Vector<float>* subject, int count, const ClipPolygon& clip, Vector<float>* out,
                      int capacity)
{
    Vector<float> work[2][g_WorkPoints];
    int n = std::min(count, g_WorkPoints);
    std::copy(subject, subject + n, work[0]);
    int from = 0;
    ForEachEdge(clip,
                [&](const EdgeLine& edge)
                {
                    n = ClipAgainstEdge(edge, work[from], n, work[from ^ 1], g_WorkPoints);
                    from ^= 1;
                });
    n = std::min(n, capacity);
    std::copy(work[from], work[from] + n, out);
    return n;
}

// Removes the corner that forms the smallest triangle with its two neighbours until the polygon
// fits a ClipPolygon. Dropping a corner of a convex polygon can only shrink it, so the reduced
// clip does not let through anything the full one would cut.
int ReducePolygon(Vector<float>* points, int count)
{
    while (count > ClipPolygon::MaxPoints)
    {
        int weakest = 0;
        float smallest = -1;
        for (int i = 0; i < count; ++i)
        {
            const float area =
                TriangleArea(points[(i + count - 1) % count], points[i], points[(i + 1) % count]);
            if (smallest < 0 || area < smallest)
                smallest = area, weakest = i;
        }
        std::copy(points + weakest + 1, points + count, points + weakest);
        --count;
    }
    return count;
}

CRenderStateStack::CRenderStateStack() : m_ScreenWidth(0), m_ScreenHeight(0), m_SourceToWindowIsIdentity(true)
{
    Reset();
}

// Puts one base level on each stack except the clips, whose emptiness stands for no clipping.
// Waiting offsets are discarded, not committed, as the levels they belong to are gone.
void CRenderStateStack::Reset()
{
    m_Matrices.Clear();
    m_Colors.Clear();
    m_Clips.Clear();
    m_BlendModes.Clear();
    m_Shaders.Clear();
    m_Matrices.Put(FloatMatrix());
    m_Colors.Put(Color(255, 255, 255, 255));
    m_BlendModes.Put(BlendNormal);
    m_Shaders.Put(nullptr);
    m_Window &= ~WindowKnown;
    m_OffsetCount = 0;
    ++m_Changes;
}

void CRenderStateStack::PushLevels()
{
    m_Matrices.Push();
    m_Colors.Push();
    m_BlendModes.Push();
    m_Shaders.Push();
    m_Clips.Push();
}

void CRenderStateStack::Pop()
{
    // Waiting translations stand for levels not yet pushed; without the commit, Pop would remove a
    // level beneath them.
    CommitOffsets();
    m_Matrices.Pop(0);
    m_Window &= ~WindowKnown;
    m_Colors.Pop(0);
    m_BlendModes.Pop(0);
    m_Shaders.Pop(0);
    m_Clips.Pop(-1);
    ++m_Changes;
}

// A widget's offset, the usual case, changes only the last row: the same sums
// as the full product, without the terms that multiply by 0 or 1.
void CRenderStateStack::ApplyMatrix(const FloatMatrix& m)
{
    if (m_OffsetCount > 0)
    {
        // m may be the top matrix itself, which the commit moves up a level.
        const FloatMatrix held = m;
        CommitOffsetLevels();
        ApplyMatrix(held);
        return;
    }
    FloatMatrix& top = m_Matrices.Top();
    if (IsTranslation(m))
        Translate(top, m.m[6], m.m[7]);
    else
        top = m * top;
    m_Window &= ~WindowKnown;
    ++m_Changes;
}

void CRenderStateStack::SetScreenSize(float width, float height)
{
    m_ScreenWidth = width;
    m_ScreenHeight = height;
    ++m_Changes;
}

void CRenderStateStack::SetAspectTransform(const Vector<float>& k, const Vector<float>& offset)
{
    // The window transforms the waiting levels put back were made with the old one.
    CommitOffsets();
    // Maps x to k.X * x + offset.X and y likewise: with k (2,2) and offset (0,60), (100,50)
    // becomes (200,160).
    m_SourceToWindow = FloatMatrix(k.X, 0, 0, 0, k.Y, 0, offset.X, offset.Y, 1);
    m_SourceToWindowIsIdentity = m_SourceToWindow == FloatMatrix();
    m_Window &= ~WindowKnown;
    ++m_Changes;
}

void CRenderStateStack::CombineWindowTransform()
{
    m_WindowTransform = m_SourceToWindowIsIdentity ? m_Matrices.Top() : m_Matrices.Top() * m_SourceToWindow;
    ClassifyWindowTransform();
}

// Level i below the top gets the row it had before the i-th waiting
// translation; the top keeps all of them.
void CRenderStateStack::CommitOffsetLevels()
{
    const int count = m_OffsetCount;
    m_OffsetCount = 0;
    // With waiting translations of 10 and 5 in x, the top row starts with 15 and the saved rows
    // with 0 and 10. The loop writes 0, pushes, writes 10 and pushes; the last copy puts 15 back
    // on the new top. The top row is saved first because the loop overwrites it. Only the last row
    // differs between these levels, so the push must carry over the rest.
    const FloatMatrix& top = m_Matrices.Top();
    const float row[3] = {top.m[6], top.m[7], top.m[8]};
    for (int i = 0; i < count; ++i)
    {
        FloatMatrix& below = m_Matrices.Top();
        std::copy(m_Offsets[i].row, m_Offsets[i].row + 3, below.m + 6);
        PushLevels();
    }
    std::copy(row, row + 3, m_Matrices.Top().m + 6);
}

int CRenderStateStack::MeasureOffsetRoom() const
{
    // A committed translation pushes a level on all five stacks, so the fullest one sets the
    // limit.
    const int deepest = std::max(
        {m_Matrices.Depth(), m_Colors.Depth(), m_BlendModes.Depth(), m_Shaders.Depth(), m_Clips.Depth()});
    return CStateLevels<FloatMatrix>::Capacity - deepest;
}

void CRenderStateStack::IntersectClipPoly(const misc::Poly4& poly)
{
    // The clip must land on the level the caller sees. Left uncommitted, it would go to a level
    // below the waiting ones and outlive the Pop meant to remove it.
    CommitOffsets();
    ++m_Changes;
    misc::Poly4 window = poly;
    window.Transform(m_Matrices.Top());
    window.Transform(m_SourceToWindow);
    ClipPolygon q;
    std::copy(window.Points, window.Points + 4, q.points);
    q.last = 3;
    if (m_Clips.IsEmpty())
    {
        m_Clips.Put(q);
        return;
    }
    ClipPolygon& top = m_Clips.Top();
    // An empty clip stays empty, whatever it is intersected with.
    if (top.last < 0)
        return;
    if (top.last == 3)
    {
        bool same = true;
        for (int i = 0; i < 4; ++i)
            same = same && std::fabs(q.points[i].X - top.points[i].X) <= g_SameCorner &&
                   std::fabs(q.points[i].Y - top.points[i].Y) <= g_SameCorner;
        // Setting nearly the same rectangle again just replaces it, which spares the polygon work
        // and keeps the corners from gathering rounding errors.
        if (same)
        {
            top = q;
            return;
        }
    }
    Vector<float> result[g_WorkPoints];
    int n = ClipConvexPolygon(q.points, 4, top, result, g_WorkPoints);
    n = ReducePolygon(result, n);
    // Fewer than three corners enclose no area; last = -1 records a clip that hides everything,
    // unlike an empty stack, which hides nothing.
    if (n < 3)
    {
        top.last = -1;
        return;
    }
    std::copy(result, result + n, top.points);
    top.last = n - 1;
}

// Source coordinates to window pixels; a moving transform adds its offset.
void CRenderStateStack::MoveToWindow(RenderVertex* vertices, unsigned count)
{
    // Fetched before the flags are tested, since they describe the combined matrix and may be
    // stale until it is up to date.
    const FloatMatrix& c = GetWindowTransform();
    if (m_Window & WindowIdentity)
        return;
    if (m_Window & WindowTranslation)
    {
        const float dx = c[6], dy = c[7];
        for (unsigned i = 0; i < count; ++i)
        {
            vertices[i].x += dx;
            vertices[i].y += dy;
        }
        return;
    }
    for (unsigned i = 0; i < count; ++i)
    {
        float x, y;
        c.TransformPoint(vertices[i].x, vertices[i].y, x, y);
        vertices[i].x = x;
        vertices[i].y = y;
    }
}

// True when no vertex lies on the screen, borders included. A primitive that spans the screen with
// all its corners outside also counts as offscreen, which is what skipOffscreenTest is for.
bool CRenderStateStack::IsOffscreen(const RenderVertex* vertices, unsigned count) const
{
    for (unsigned i = 0; i < count; ++i)
        if (vertices[i].x >= 0 && vertices[i].x <= m_ScreenWidth && vertices[i].y >= 0 &&
            vertices[i].y <= m_ScreenHeight)
            return false;
    return true;
}

void CRenderStateStack::TransformVertices(RenderVertex* vertices, unsigned& count, bool noClip,
                                          bool skipOffscreenTest, unsigned capacity)
{
    MoveToWindow(vertices, count);
    FinishVertices(vertices, count, noClip, skipOffscreenTest, capacity);
}

// Expects vertices already in window pixels. The half-pixel shift comes last because the screen
// bounds and clip polygons are in unshifted pixels.
void CRenderStateStack::FinishVertices(RenderVertex* vertices, unsigned& count, bool noClip,
                                       bool skipOffscreenTest, unsigned capacity)
{
    if (!skipOffscreenTest && IsOffscreen(vertices, count))
    {
        count = 0;
        return;
    }
    if (!noClip)
        ClipVertices(vertices, count, capacity);
    // Pixel centres meet texel centres under Direct3D 9.
    for (unsigned i = 0; i < count; ++i)
    {
        vertices[i].x -= 0.5f;
        vertices[i].y -= 0.5f;
    }
}

// Settles the whole batch by its bounding box. True means nothing is left to clip, with count 0 if
// all was dropped; false sends the batch to the exact clipping. Needs at least one vertex.
bool CRenderStateStack::RectangleShortcut(const ClipPolygon& clip, const RenderVertex* vertices,
                                          unsigned& count) const
{
    ClipBounds bounds;
    if (!RectangleBounds(clip, &bounds))
        return false;
    ClipBounds box{vertices[0].x, vertices[0].y, vertices[0].x, vertices[0].y};
    for (unsigned i = 1; i < count; ++i)
        Widen(&box, vertices[i].x, vertices[i].y);
    switch (ClassifyAgainstRectangle(bounds, box))
    {
    case ClipOutcome::Whole:
        return true;
    case ClipOutcome::Nothing:
        count = 0;
        return true;
    case ClipOutcome::Part:
        break;
    }
    return false;
}

// Box must be in window pixels, like the clip. For a clip that is not a rectangle the answer is
// Part, so the caller has to clip exactly.
ClipOutcome CRenderStateStack::ClassifyBox(const ClipBounds& box) const
{
    const ClipPolygon* clip = GetClip();
    if (!clip)
        return ClipOutcome::Whole;
    if (clip->Count() < 3)
        return ClipOutcome::Nothing;
    ClipBounds bounds;
    return RectangleBounds(*clip, &bounds) ? ClassifyAgainstRectangle(bounds, box) : ClipOutcome::Part;
}

void CRenderStateStack::ClipVertices(RenderVertex* vertices, unsigned& count, unsigned capacity)
{
    const ClipPolygon* clip = GetClip();
    if (!clip)
        return;
    if (clip->Count() < 3)
    {
        count = 0;
        return;
    }
    if (count < 2 || RectangleShortcut(*clip, vertices, count))
        return;
    // Two vertices are taken as a line and larger counts as a triangle list, so strips and fans
    // must not come here as such.
    if (count == 2)
        ClipLine(*clip, vertices, count);
    else
        ClipTriangles(*clip, vertices, count, capacity);
}

// The part of the segment inside every edge, by its parameter range.
void CRenderStateStack::ClipLine(const ClipPolygon& clip, RenderVertex* vertices, unsigned& count) const
{
    const Vector<float> a(vertices[0].x, vertices[0].y), b(vertices[1].x, vertices[1].y);
    float enter = 0, leave = 1;
    ForEachEdge(clip,
                [&](const EdgeLine& edge)
                {
                    // A segment from x = -50 to 150 against a clip from 0 to 100 enters at about
                    // 0.25 and leaves at about 0.75. With both ends outside one edge the range
                    // becomes 1 to 0, and later edges can only narrow it, so it stays empty.
                    const float sa = edge.Side(a) + g_OnLine, sb = edge.Side(b) + g_OnLine;
                    if (sa <= 0 && sb <= 0)
                        enter = 1, leave = 0;
                    else if (sa <= 0)
                        enter = std::max(enter, sa / (sa - sb));
                    else if (sb <= 0)
                        leave = std::min(leave, sa / (sa - sb));
                });
    if (enter >= leave)
    {
        count = 0;
        return;
    }
    // Copied because the loop overwrites vertices[0]; both ends take their colour and texture
    // coordinates from it.
    const RenderVertex from = vertices[0];
    for (int i = 0; i < 2; ++i)
    {
        const float t = i == 0 ? enter : leave;
        vertices[i] = from;
        vertices[i].x = a.X + (b.X - a.X) * t;
        vertices[i].y = a.Y + (b.Y - a.Y) * t;
    }
}

void CRenderStateStack::ClipTriangles(const ClipPolygon& clip, RenderVertex* vertices, unsigned& count,
                                      unsigned capacity)
{
    // The output can outgrow the input and would overwrite triangles not yet read, so it is built
    // in m_Scratch and must fit both there and in the caller's array.
    const unsigned room = std::min(capacity, ScratchSize);
    const RenderVertex& model = vertices[0];
    unsigned made = 0;
    for (unsigned t = 0; t + 3 <= count; t += 3)
    {
        const RenderVertex* triangle = vertices + t;
        const Vector<float> corners[3] = {Vector<float>(triangle[0].x, triangle[0].y),
                                          Vector<float>(triangle[1].x, triangle[1].y),
                                          Vector<float>(triangle[2].x, triangle[2].y)};
        Vector<float> points[g_WorkPoints];
        const int n = ClipConvexPolygon(corners, 3, clip, points, g_WorkPoints);
        // A clipped polygon of n corners becomes n - 2 triangles, so four corners need 6 vertices.
        // A triangle that does not fit is left out whole, never cut in the middle.
        if (n < 3 || made + 3 * static_cast<unsigned>(n - 2) > room)
            continue;
        const AffineMap u(triangle, &RenderVertex::u), v(triangle, &RenderVertex::v);
        auto emit = [&](const Vector<float>& q)
        {
            RenderVertex& out = m_Scratch[made++];
            // Fields other than position, u and v come from the batch's first vertex, not from the
            // triangle being clipped.
            out = model;
            out.x = q.X;
            out.y = q.Y;
            out.u = u.At(q.X, q.Y);
            out.v = v.At(q.X, q.Y);
        };
        // A fan around points[0] covers the polygon because it is convex.
        for (int k = 1; k + 1 < n; ++k)
        {
            emit(points[0]);
            emit(points[k]);
            emit(points[k + 1]);
        }
    }
    std::copy(m_Scratch, m_Scratch + made, vertices);
    count = made;
}
} // namespace graphics
} // namespace bw
