// An editing gizmo over a quadrilateral location: eight resize handles, four
// rotation areas, a pivot handle and an outline. Dragging them moves,
// resizes, distorts and turns the location; the parent hears "changed",
// "pivot_moved" and "transform_ended". A group of locations can be fitted
// into one box, transformed with it and read back.
#pragma once

#include "graphics/image.h"
#include "gui/widget.h"

#include <list>

namespace bw
{
namespace gui
{
class CTransformationWidget : public CWidget
{
public:
    enum TransformFlags
    {
        FlagCanResize = 1,
        FlagCanRotate = 2,
        FlagCanDistort = 4,
        FlagMaintainRatio = 8
    };
    enum DragTypes
    {
        NoDrag = 0,
        DragResizePoint = 1,
        DragRotatePoint = 2,
        DragPivotPoint = 3,
        DragAll = 4
    };
    enum CursorImages
    {
        CursorImageNone = 0,
        CursorImageResize = 1,
        CursorImageRotate = 2,
        CursorImageDistort = 3
    };

    explicit CTransformationWidget(const Identifier& id = Identifier());
    ~CTransformationWidget() override;

    bool OnMouseMove(const misc::Vector<int>& point, int modifiers, bool broadcast) override;
    bool OnMouseDown(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                     bool broadcast) override;
    bool OnMouseUp(const misc::Vector<int>& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;
    void DoDraw(graphics::CRenderer* renderer) override;

    void SetLocation(const misc::Location& location);
    const misc::Location& GetLocation() const { return m_Location; }
    void SetPivot(const misc::Vector<float>& pivot);
    const misc::Vector<float>& GetPivot() const { return m_Pivot; }
    void PivotToCenter();
    void SetTransformFlags(int flags);
    int GetTransformFlags() const { return m_TransformFlags; }
    void BeginMoving(const misc::Vector<float>& point);
    void EndMoving() { m_DragType = NoDrag; }
    void Move(const misc::Vector<float>& delta);
    DragTypes GetDragType() const { return m_DragType; }

    void AddTransformingLocation(const misc::Location& location);
    void ResetTransformingLocations();
    void AdaptTransformingLocations();
    void FitLocation(bool force);
    bool GetFirstTransformingLocation(misc::Location& out);
    bool GetNextTransformingLocation(misc::Location& out);

    // The handle images (Load takes them from the template): every resize
    // handle, the rotation areas at twice its size, the pivot handle.
    void SetHandleTextures(const graphics::CTexture* resize, const graphics::CTexture* pivot);
    void SetCursorTexture(CursorImages index, const graphics::CTexture* texture);
    void SetLinesColor(const Color& color) { m_LinesColor = color; }
    const Color& GetLinesColor() const { return m_LinesColor; }
    // The image shown at the pointer.
    int GetCursorIndex() const { return m_CursorIndex; }
    // Where a handle is drawn (offset and size), and whether it is shown.
    const CWidget& GetResizeHandle(int index) const;
    const CWidget& GetRotateHandle(int index) const;
    const CWidget& GetPivotHandle() const;

private:
    class CHandle;
    typedef boost::intrusive_ptr<CHandle> HandlePtr;
    typedef std::list<misc::Location> LocationList;

    void UpdateHandles();
    void UpdateHandleVisibility();
    void UpdateCursor();
    void BeginDrag(float x, float y, DragTypes type, int index);
    void ResizeStep();
    void RotateStep();
    void PivotStep();
    void MoveAllStep();
    // The handles a press or a hover tests, in their order, with their drag.
    int HitResizeHandle(const misc::Vector<int>& point, bool last) const;
    int HitRotateHandle(const misc::Vector<int>& point, bool last) const;
    void Notify(const char* action);
    bool ReadBack(misc::Location& out) const;

    int m_TransformFlags;
    misc::Location m_Location;
    misc::Vector<float> m_Pivot;
    Color m_LinesColor;
    HandlePtr m_ResizeHandles[8];
    HandlePtr m_RotateHandles[4];
    HandlePtr m_PivotHandle;
    DragTypes m_DragType;
    int m_DragIndex;
    misc::Vector<float> m_DragStart;
    misc::Vector<float> m_DragCurrent;
    int m_DragModifiers;
    int m_Modifiers;
    misc::Location m_StartLocation;
    misc::Vector<float> m_StartPivot;
    graphics::CImage m_CursorImages[4];
    int m_CursorIndex;
    LocationList m_TransformingLocations;
    LocationList::const_iterator m_TransformingIterator;
    float m_FitAngle;
};
} // namespace gui
} // namespace bw
