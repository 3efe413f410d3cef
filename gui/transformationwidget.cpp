/*
 * Turns mouse input over a set of handles into changes of m_Location: a position, an angle and
 * four contour corners relative to that position. A press picks a handle and BeginDrag takes a
 * snapshot; broadcast moves then run a step method, which computes a new state and, if it is
 * accepted, re-centres the handles and notifies the parent. Transforming locations take a second
 * path: FitLocation converts them to coordinates relative to m_Location, and they are read back as
 * absolute ones after it has changed.
 */
#include "gui/transformationwidget.h"

#include "anim/location.h"
#include "core/settings.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "graphics/texturemanager.h"
#include "gui/attributes.h"
#include "gui/cursor.h"
#include "gui/imagewidget.h"
#include "gui/keycodes.h"

#include <algorithm>
#include <cmath>

namespace bw
{
namespace gui
{
using misc::Location;
using misc::Vector;
typedef Vector<float> Point;

namespace
{
const int kShown = 0;
const int kHiddenAndDisabled = CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled;
// Slightly less than a quarter turn's half: the cursor images point along
// their diagonal.
const float kCursorAngle = 0.785375f;
// Corners come before edges, so a press where two handles overlap takes the corner; with last set
// in HitResizeHandle the latest match in this order wins instead.
const int kPressOrder[8] = {0, 2, 4, 6, 1, 3, 5, 7};
const int kDrawOrderCorners[4] = {6, 4, 2, 0};
const int kDrawOrderEdges[4] = {7, 5, 3, 1};

float Length(const Point& p)
{
    return std::sqrt(p.X * p.X + p.Y * p.Y);
}

Point Turned(const Point& p, float angle, const Point& about)
{
    return p * misc::MatrixRotation(angle, about.X, about.Y);
}

Point Foot(const Point& p, const Point& a, const Point& b)
{
    return misc::GetOrthogonalPos(a, b, p);
}

Point Truncated(const Point& p)
{
    return Point(std::trunc(p.X), std::trunc(p.Y));
}

graphics::CTexture* FindTexture(const core::CSettingsGroup& group, const char* name)
{
    return core::CTextureManager::Instance()->GetItem(group.GetValue(Identifier(name)).c_str());
}

// The eight handle points of a contour: corners at even indices, edge
// midpoints at odd ones; indices wrap around.
struct HandlePoints
{
    Point p[8];

    explicit HandlePoints(const misc::Poly4& contour)
    {
        for (int c = 0; c < 4; ++c)
        {
            p[2 * c] = contour.Point(c);
            p[2 * c + 1] = (contour.Point(c) + contour.Point(c + 1)) * 0.5f;
        }
    }
    // Masking with 7 also wraps negative indices: for corner 0 the neighbour i - 2 is -2, and -2 &
    // 7 is 6.
    Point& operator[](int k) { return p[k & 7]; }
    const Point& operator[](int k) const { return p[k & 7]; }
};

// The point on the line that keeps its distance from the line's far end in
// proportion: the neighbour of a dragged corner following it.
bool Follow(const Point& moved, const Point& from, const Point& neighbour, const Point& lineA,
            const Point& lineB, Point& out)
{
    // Example: corner (10,10) of a square from (0,0) is dragged to (15,15), and its neighbour
    // (10,0) lies on the x axis. The feet are (10,0) and (15,0), the heights 10 and 15, so the
    // neighbour becomes (15,0) + (0,0) * 1.5 = (15,0).
    const Point f1 = Foot(from, lineA, lineB);
    const Point f2 = Foot(moved, lineA, lineB);
    const float base = Length(from - f1);
    // A corner already on the line has no height to scale by; the negated test also refuses NaN.
    // ResizeStep then gives up the whole step.
    if (!(base > 0.0f))
        return false;
    out = f2 + (neighbour - f1) * (Length(moved - f2) / base);
    return true;
}

bool IsFinite(const Point& p)
{
    return std::isfinite(p.X) && std::isfinite(p.Y);
}

// Every diagonal crossing lies within its diagonal's length of the far
// corner: the quad stays convex.
bool IsConvex(const HandlePoints& n)
{
    for (int c = 0; c < 4; ++c)
    {
        // NaN compares false below and would pass as convex, so it has to be caught first.
        if (!IsFinite(n[2 * c]))
            return false;
        Point x;
        // Opposite corners share the same crossing and test it from either end, so it must lie
        // between them. When no crossing is found, the contour's origin is used in its place.
        if (!misc::GetLinesIntersect(n[2 * c], n[2 * c + 4], n[2 * c + 2], n[2 * c - 2], x))
            x = Point();
        if (Length(n[2 * c + 4] - x) > Length(n[2 * c] - n[2 * c + 4]))
            return false;
    }
    return true;
}
} // namespace

// A handle: an image at its natural size, owned and drawn by the gizmo.
class CTransformationWidget::CHandle : public CImageWidget
{
public:
    // Shown until the gizmo's flags say otherwise.
    CHandle() { RemFlags(FlagDisabled); }

    void SetTexture(const graphics::CTexture* texture, float scale)
    {
        GetImage().SetTexture(texture, true);
        const Vector<int> size = GetImage().GetTextureSize();
        // A scaled handle keeps its size but loses its image: the rotation areas take hits without
        // being drawn. The size has to be read before the image is cleared.
        if (scale != 1.0f)
            GetImage().SetTexture(misc::CLiveRef<const graphics::CTexture>(), true);
        SetSize(size.X * scale, size.Y * scale);
    }
    bool IsShown() const { return (GetFlags() & kHiddenAndDisabled) == 0; }
    Point GetCentre() const { return GetOffset() + GetSize() * 0.5f; }
    void CentreOn(const Point& point)
    {
        const Point offset = point - GetSize() * 0.5f;
        SetOffset(offset.X, offset.Y);
    }
    // Half-open on the right and bottom, over the polygon's corners 0 and 2.
    bool IsHit(const Vector<int>& point) const
    {
        const misc::Poly4 poly = GetPoly();
        const Point& a = poly.Points[0];
        const Point& b = poly.Points[2];
        const float x = float(point.X), y = float(point.Y);
        return IsShown() && x >= std::min(a.X, b.X) && x < std::max(a.X, b.X) && y >= std::min(a.Y, b.Y) &&
               y < std::max(a.Y, b.Y);
    }
};

CTransformationWidget::CTransformationWidget(const Identifier& id)
    : CWidget(id, 0, BroadcastOnMouseMove | BroadcastOnMouseUp),
      m_TransformFlags(FlagCanResize | FlagCanRotate | FlagCanDistort), m_LinesColor(255, 255, 255, 255),
      m_DragType(NoDrag), m_DragIndex(0), m_DragModifiers(0), m_Modifiers(0), m_CursorIndex(0),
      m_TransformingIterator(m_TransformingLocations.end()), m_FitAngle(0)
{
    for (HandlePtr& handle : m_ResizeHandles)
        handle.reset(new CHandle());
    for (HandlePtr& handle : m_RotateHandles)
        handle.reset(new CHandle());
    m_PivotHandle.reset(new CHandle());
}

CTransformationWidget::~CTransformationWidget() = default;

const CWidget& CTransformationWidget::GetResizeHandle(int index) const
{
    return *m_ResizeHandles[index & 7];
}

const CWidget& CTransformationWidget::GetRotateHandle(int index) const
{
    return *m_RotateHandles[index & 3];
}

const CWidget& CTransformationWidget::GetPivotHandle() const
{
    return *m_PivotHandle;
}

void CTransformationWidget::Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates)
{
    CWidget::Load(element, templates);
    const core::CSettingsGroup& look = FindTemplate(templates, "transformation_template", element);
    SetHandleTextures(FindTexture(look, "resize_point_image"), FindTexture(look, "pivot_point_image"));
    SetCursorTexture(CursorImageResize, FindTexture(look, "resize_cursor_image"));
    SetCursorTexture(CursorImageRotate, FindTexture(look, "rotate_cursor_image"));
    SetCursorTexture(CursorImageDistort, FindTexture(look, "distort_cursor_image"));
    m_LinesColor = Color::FromString(look.GetValue(Identifier("color_lines")).c_str());
    UpdateHandles();
    UpdateHandleVisibility();
}

void CTransformationWidget::SetHandleTextures(const graphics::CTexture* resize,
                                              const graphics::CTexture* pivot)
{
    for (const HandlePtr& handle : m_ResizeHandles)
        handle->SetTexture(resize, 1.0f);
    for (const HandlePtr& handle : m_RotateHandles)
        handle->SetTexture(resize, 2.0f);
    m_PivotHandle->SetTexture(pivot, 1.0f);
    // Centring depends on the handle's size: at 100 a handle 16 wide has offset 92, and 84 once it
    // is 32 wide.
    UpdateHandles();
}

void CTransformationWidget::SetCursorTexture(CursorImages index, const graphics::CTexture* texture)
{
    m_CursorImages[index].SetTexture(texture, true);
}

void CTransformationWidget::SetLocation(const Location& location)
{
    m_Location = location;
    UpdateHandles();
}

void CTransformationWidget::SetPivot(const Point& pivot)
{
    m_Pivot = pivot;
    UpdateHandles();
}

void CTransformationWidget::PivotToCenter()
{
    m_Pivot = misc::anim::GetAbsPos(m_Location, Point(0.5f, 0.5f));
    UpdateHandles();
}

void CTransformationWidget::SetTransformFlags(int flags)
{
    m_TransformFlags = flags;
    UpdateHandleVisibility();
}

void CTransformationWidget::BeginMoving(const Point& point)
{
    const Point start = Truncated(point);
    BeginDrag(start.X, start.Y, DragAll, 0);
}

void CTransformationWidget::Move(const Point& delta)
{
    m_Location.Pos = m_Location.Pos + delta;
    m_Pivot = m_Pivot + delta;
    UpdateHandles();
    Notify("changed");
}

// Contour corners are unturned offsets from Pos, so each is moved to Pos and then turned about it
// by Angle. The pivot is already an absolute point and is not turned. Code that changes the
// location, the pivot or a handle's size has to call this or centre the handles itself, or hits
// and drawing use old places.
void CTransformationWidget::UpdateHandles()
{
    const misc::FloatMatrix turn = misc::MatrixRotation(m_Location.Angle, m_Location.Pos.X, m_Location.Pos.Y);
    const misc::Poly4& contour = m_Location.Contour;
    for (int c = 0; c < 4; ++c)
    {
        const Point corner = (m_Location.Pos + contour.Point(c)) * turn;
        const Point middle = (m_Location.Pos + (contour.Point(c) + contour.Point(c + 1)) * 0.5f) * turn;
        m_ResizeHandles[2 * c]->CentreOn(corner);
        m_RotateHandles[c]->CentreOn(corner);
        m_ResizeHandles[2 * c + 1]->CentreOn(middle);
    }
    m_PivotHandle->CentreOn(m_Pivot);
}

void CTransformationWidget::UpdateHandleVisibility()
{
    const bool resize = (m_TransformFlags & FlagCanResize) != 0;
    const bool ratio = (m_TransformFlags & FlagMaintainRatio) != 0;
    const int rotate = (m_TransformFlags & FlagCanRotate) ? kShown : kHiddenAndDisabled;
    for (int k = 0; k < 8; ++k)
    {
        // Edge handles have odd indices. They stretch one direction alone, so they disappear when
        // the ratio is to be kept.
        const bool shown = resize && (k % 2 == 0 || !ratio);
        m_ResizeHandles[k]->SetFlags(shown ? kShown : kHiddenAndDisabled);
    }
    for (const HandlePtr& handle : m_RotateHandles)
        handle->SetFlags(rotate);
    m_PivotHandle->SetFlags(rotate);
}

void CTransformationWidget::DoDraw(graphics::CRenderer* renderer)
{
    CWidget::DoDraw(renderer);
    for (int k = 0; k < 8; k += 2)
        renderer->RenderLine(m_ResizeHandles[k]->GetCentre(), m_ResizeHandles[(k + 2) & 7]->GetCentre(),
                             m_LinesColor);
    auto draw = [renderer](CHandle& handle)
    {
        if (handle.IsShown())
            handle.Draw(renderer);
    };
    for (int c = 3; c >= 0; --c)
        draw(*m_RotateHandles[c]);
    draw(*m_PivotHandle);
    for (int k : kDrawOrderCorners)
        draw(*m_ResizeHandles[k]);
    for (int k : kDrawOrderEdges)
        draw(*m_ResizeHandles[k]);
    m_CursorImages[m_CursorIndex].Draw(renderer, 0, 0);
}

int CTransformationWidget::HitResizeHandle(const Vector<int>& point, bool last) const
{
    int found = -1;
    for (int k : kPressOrder)
        if (m_ResizeHandles[k]->IsHit(point))
        {
            found = k;
            if (!last)
                break;
        }
    return found;
}

int CTransformationWidget::HitRotateHandle(const Vector<int>& point, bool last) const
{
    int found = -1;
    for (int c = 0; c < 4; ++c)
        if (m_RotateHandles[c]->IsHit(point))
        {
            found = c;
            if (!last)
                break;
        }
    return found;
}

// Resize handles are tested first: a rotation area has the same centre as its corner and twice the
// size, so it would otherwise swallow the corner's presses. What remains of it is the ring around
// the corner.
bool CTransformationWidget::OnMouseDown(const Vector<int>& point, MouseButtons, int modifiers, bool)
{
    DragTypes type = DragResizePoint;
    int index = HitResizeHandle(point, false);
    if (index < 0)
    {
        type = DragRotatePoint;
        index = HitRotateHandle(point, false);
    }
    if (index < 0 && m_PivotHandle->IsHit(point))
    {
        type = DragPivotPoint;
        index = 0;
    }
    if (index < 0)
        return false;
    BeginDrag(float(point.X), float(point.Y), type, index);
    m_DragModifiers = modifiers;
    return true;
}

bool CTransformationWidget::OnMouseMove(const Vector<int>& point, int modifiers, bool broadcast)
{
    if (!broadcast)
        return false;
    m_DragCurrent = Point(point);
    // A changed modifier restarts the drag from the present shape: what was done so far stays, and
    // the new mode applies to movement from here on. Without this, pressing Alt would mirror the
    // whole drag in retrospect.
    if (m_DragType != NoDrag && m_DragModifiers != modifiers)
    {
        BeginDrag(m_DragCurrent.X, m_DragCurrent.Y, m_DragType, m_DragIndex);
        m_DragModifiers = modifiers;
    }
    m_Modifiers = modifiers;
    const int resizeCursor = (modifiers & ControlPressed) ? CursorImageDistort : CursorImageResize;
    bool handled = true;
    switch (m_DragType)
    {
    case DragResizePoint:
        ResizeStep();
        m_CursorIndex = resizeCursor;
        break;
    case DragRotatePoint:
        RotateStep();
        m_CursorIndex = CursorImageRotate;
        break;
    case DragPivotPoint:
        PivotStep();
        m_CursorIndex = CursorImageNone;
        break;
    case DragAll:
        MoveAllStep();
        m_CursorIndex = CursorImageNone;
        break;
    case NoDrag:
    {
        m_CursorIndex = CursorImageNone;
        int index = HitResizeHandle(point, true);
        if (index >= 0)
            m_CursorIndex = resizeCursor;
        else if ((index = HitRotateHandle(point, true)) >= 0)
            m_CursorIndex = CursorImageRotate;
        // UpdateCursor needs the hovered index to find the opposite handle, so it is stored before
        // a press.
        if (index >= 0)
            m_DragIndex = index;
        handled = index >= 0;
        break;
    }
    }
    UpdateCursor();
    return handled;
}

bool CTransformationWidget::OnMouseUp(const Vector<int>&, MouseButtons, int, bool broadcast)
{
    if (!broadcast || m_DragType == NoDrag)
        return false;
    const bool pivot = m_DragType == DragPivotPoint;
    // Cleared before the action is sent, so a handler that asks GetDragType sees NoDrag. A pivot
    // drag ends without transform_ended, since the location did not change.
    m_DragType = NoDrag;
    if (!pivot)
        Notify("transform_ended");
    return true;
}

void CTransformationWidget::BeginDrag(float x, float y, DragTypes type, int index)
{
    m_DragType = type;
    m_DragIndex = index;
    m_DragStart = Point(x, y);
    // The resize and move steps compute from this snapshot and not from the previous step's
    // result, so rounding does not add up and a refused resize leaves nothing to undo.
    m_StartLocation = m_Location;
    m_StartPivot = m_Pivot;
}

void CTransformationWidget::MoveAllStep()
{
    const Point d = m_DragCurrent - m_DragStart;
    m_Location.Pos = m_StartLocation.Pos + d;
    m_Pivot = m_StartPivot + d;
    UpdateHandles();
    Notify("changed");
}

void CTransformationWidget::PivotStep()
{
    m_Pivot = m_StartPivot + (m_DragCurrent - m_DragStart);
    m_PivotHandle->CentreOn(m_Pivot);
    Notify("pivot_moved");
}

void CTransformationWidget::RotateStep()
{
    const Point& p = m_Pivot;
    const Point& c = m_DragCurrent;
    // Here a is the pointer seen from the pivot and b the point one equal movement further on.
    // With the pivot at (0,0), start (10,0) and current (10,1), a is (10,1), b is (10,2) and the
    // turn is about 0.098.
    const Point a = c - p;
    Point b = c + (c - m_DragStart) - p;
    const float lengthA = Length(a), lengthB = Length(b);
    // Too close to the pivot there is no direction, and lengthB is a divisor below.
    if (lengthA < 0.001f || lengthB < 0.001f)
        return;
    b = b * (lengthA / lengthB);
    // Law of cosines with both sides lengthA long. Rounding can give a little over 1, for which
    // acos returns NaN, hence the clamp.
    const float cosine = (a.ModSqr() + b.ModSqr() - (a - b).ModSqr()) / (2 * lengthA * lengthA);
    const float theta = std::acos(std::max(-1.0f, std::min(1.0f, cosine)));
    const Point target = p + b;
    // The arc cosine has no sign, so both directions are tried and the one that lands nearer to
    // the target is taken.
    const float plus = Length(Turned(c, theta, p) - target);
    const float minus = Length(Turned(c, -theta, p) - target);
    const float turn = minus < plus ? -theta : theta;
    m_Location.Angle = m_StartLocation.Angle + turn;
    // Angle turns the contour about Pos; Pos itself has to travel around the pivot by the same
    // angle.
    m_Location.Pos = Turned(m_StartLocation.Pos, turn, p);
    const Point start = Truncated(c);
    // Each step turns by the latest movement alone, so pointer and location are taken as the new
    // start.
    BeginDrag(start.X, start.Y, DragRotatePoint, m_DragIndex);
    UpdateHandles();
    Notify("changed");
}

void CTransformationWidget::ResizeStep()
{
    const float angle = m_Location.Angle;
    // Both points are turned back by Angle, so d is the movement along the contour's own unturned
    // axes; at angle 0 it is the pointer's movement itself.
    const Point d =
        Turned(m_DragCurrent, -angle, m_Location.Pos) - Turned(m_DragStart, -angle, m_Location.Pos);
    const HandlePoints orig(m_StartLocation.Contour);
    HandlePoints next = orig;
    const int i = m_DragIndex;
    const Point t = orig[i] + d;
    next[i] = t;
    const bool shift = (m_DragModifiers & ShiftPressed) != 0;
    const bool control = (m_DragModifiers & ControlPressed) != 0;
    const bool alt = (m_DragModifiers & AltPressed) != 0;
    const bool ratio = (m_TransformFlags & FlagMaintainRatio) != 0;
    const bool canDistort = control && (m_TransformFlags & FlagCanDistort) != 0;
    if (i % 2 == 0)
    {
        const bool distorting = canDistort && !ratio;
        if (shift || ratio)
        {
            next[i] = Foot(t, orig[i + 4], orig[i]);
            if (control && !ratio)
            {
                const Point before = Foot(t, orig[i - 2], orig[i]);
                const Point after = Foot(t, orig[i + 2], orig[i]);
                // With Control as well, the corner slides along one of its two edges, the one
                // whose line is nearer to the pointer.
                const bool nearerBefore = Length(before - t) < Length(after - t);
                next[i] = nearerBefore ? before : after;
                if (alt)
                {
                    const int far = nearerBefore ? i - 2 : i + 2;
                    // Alt mirrors the edge's other end about the edge's midpoint: with ends 0 and
                    // 10 and midpoint 5, moving 10 to 12 puts the other at 10 - 12 = -2.
                    next[far] = orig[nearerBefore ? i - 1 : i + 1] * 2.0f - next[i];
                }
            }
        }
        // A plain resize pulls both neighbours along so the sides keep their directions; a
        // distortion leaves them in place.
        if (!distorting)
            for (int n : {i - 2, i + 2})
                if (!Follow(next[i], orig[i], orig[n], orig[i + 4], orig[n], next[n]))
                    return;
        if (alt && !(distorting && shift))
        {
            // The opposite corner moves the other way and the neighbours follow it too. In a
            // square from (0,0) to (10,10) with the last corner dragged to (12,12), the opposite
            // goes to (-2,-2) and the neighbour at (10,0) to (12,0), then (12,-2), which keeps the
            // centre at (5,5).
            next[i + 4] = orig[i + 4] - (next[i] - orig[i]);
            if (!distorting)
                for (int n : {i - 2, i + 2})
                    if (!Follow(next[i + 4], orig[i + 4], next[n], next[i], next[n], next[n]))
                        return;
        }
    }
    else
    {
        // An edge free to distort goes where the pointer goes, or along its own line with Shift;
        // otherwise it moves on the axis through both edge midpoints. Pointer (13,6) on the right
        // edge of a 10 by 10 square gives (13,5), so both its corners move by (3,0).
        if (canDistort)
            next[i] = shift ? Foot(t, orig[i - 1], orig[i + 1]) : t;
        else
            next[i] = Foot(t, orig[i + 4], orig[i]);
        const Point moved = next[i] - orig[i];
        next[i - 1] = orig[i - 1] + moved;
        next[i + 1] = orig[i + 1] + moved;
        if (alt)
        {
            next[i + 4] = orig[i + 4] - moved;
            next[i + 3] = orig[i + 3] - moved;
            next[i + 5] = orig[i + 5] - moved;
        }
    }
    // A refused shape changes nothing and sends nothing: the last accepted one stays until the
    // pointer comes back.
    if (!IsConvex(next))
        return;
    m_Location.Contour = misc::Poly4(next[0], next[2], next[4], next[6]);
    // The pivot keeps its relative place: its coordinates in the starting quad are mapped through
    // the new contour, so a centred pivot stays centred. The new contour must already be stored.
    m_Pivot = misc::anim::GetAbsPos(m_Location, misc::anim::GetPolyPos(m_StartLocation, m_StartPivot));
    UpdateHandles();
    Notify("changed");
}

void CTransformationWidget::UpdateCursor()
{
    if (m_CursorIndex == CursorImageNone)
        return;
    CCursor* cursor = CCursor::Instance();
    if (cursor->GetCursor() != CCursor::CursorNone)
        cursor->SetCursor(CCursor::CursorNone);
    const Point& c = m_DragCurrent;
    float angle = 0;
    if (m_CursorIndex != CursorImageDistort)
    {
        const Point v = m_CursorIndex == CursorImageResize
                            ? (c - m_ResizeHandles[(m_DragIndex + 4) & 7]->GetCentre()) * 0.5f
                            : c - m_PivotHandle->GetCentre();
        angle = std::atan2(v.Y, v.X) + kCursorAngle;
    }
    graphics::CImage& image = m_CursorImages[m_CursorIndex];
    const Point half = Point(image.GetTextureSize()) * 0.5f;
    // First puts the image's middle on the pointer, then turns it about the pointer.
    image.SetTransformationMatrix(misc::MatrixTranslation(c.X - half.X, c.Y - half.Y) *
                                  misc::MatrixRotation(angle, c.X, c.Y));
}

void CTransformationWidget::Notify(const char* action)
{
    SendAction(action);
}

void CTransformationWidget::AddTransformingLocation(const Location& location)
{
    m_TransformingLocations.push_back(location);
}

void CTransformationWidget::ResetTransformingLocations()
{
    m_TransformingLocations.clear();
    m_TransformingIterator = m_TransformingLocations.end();
}

void CTransformationWidget::AdaptTransformingLocations()
{
    const bool single = m_TransformingLocations.size() == 1;
    for (Location& location : m_TransformingLocations)
    {
        // Corners go first, because turning them into absolute points needs the old absolute Pos.
        // A second run on the same list would take the converted values for absolute ones, so this
        // belongs once after filling.
        for (Point& corner : location.Contour.Points)
            corner = misc::anim::GetPolyPos(m_Location,
                                            Turned(location.Pos + corner, location.Angle, location.Pos));
        location.Pos = single ? Point(0.5f, 0.5f) : misc::anim::GetPolyPos(m_Location, location.Pos);
    }
}

void CTransformationWidget::FitLocation(bool force)
{
    if (m_TransformingLocations.empty())
        return;
    // A single location lends its own angle and shape to the gizmo; several, or force, get an
    // upright box around them.
    if (m_TransformingLocations.size() == 1 && !force)
        SetLocation(m_TransformingLocations.front());
    else
    {
        static const Point kCorners[4] = {Point(0, 0), Point(1, 0), Point(1, 1), Point(0, 1)};
        Point low = misc::anim::GetAbsPos(m_TransformingLocations.front(), kCorners[0]);
        Point high = low;
        for (const Location& location : m_TransformingLocations)
            for (const Point& uv : kCorners)
            {
                const Point p = misc::anim::GetAbsPos(location, uv);
                low = Point(std::min(low.X, p.X), std::min(low.Y, p.Y));
                high = Point(std::max(high.X, p.X), std::max(high.Y, p.Y));
            }
        Location box;
        box.Pos = (low + high) * 0.5f;
        box.Contour = misc::Poly4(low - box.Pos, Point(high.X, low.Y) - box.Pos, high - box.Pos,
                                  Point(low.X, high.Y) - box.Pos);
        m_Location = box;
    }
    AdaptTransformingLocations();
    m_Pivot = misc::anim::GetAbsPos(m_Location, Point(0.5f, 0.5f));
    UpdateHandles();
    // ReadBack adds just the turn made since this moment, so the angle is noted once the box is
    // set.
    m_FitAngle = m_Location.Angle;
}

bool CTransformationWidget::GetFirstTransformingLocation(Location& out)
{
    m_TransformingIterator = m_TransformingLocations.begin();
    return ReadBack(out);
}

bool CTransformationWidget::GetNextTransformingLocation(Location& out)
{
    if (m_TransformingIterator == m_TransformingLocations.end())
        return false;
    ++m_TransformingIterator;
    return ReadBack(out);
}

bool CTransformationWidget::ReadBack(Location& out) const
{
    if (m_TransformingIterator == m_TransformingLocations.end())
        return false;
    const Location& stored = *m_TransformingIterator;
    // Undoes the conversion against the box as it is now. A stored angle of 0.2, fitted at 0 and
    // turned to 0.5, comes back as 0.7. Angle and Pos are set first because the corners are turned
    // back and offset with them.
    out.Angle = stored.Angle + (m_Location.Angle - m_FitAngle);
    out.Pos = misc::anim::GetAbsPos(m_Location, stored.Pos);
    for (int c = 0; c < 4; ++c)
        out.Contour.Points[c] =
            Turned(misc::anim::GetAbsPos(m_Location, stored.Contour.Points[c]), -out.Angle, out.Pos) -
            out.Pos;
    return true;
}
} // namespace gui
} // namespace bw
