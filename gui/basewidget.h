// The node of the widget tree: geometry, colour, flags, the children (front-most
// first), the running effects and the layout box; it updates, draws with its
// transform, colour, clip and effects, and routes input by the hit pass and
// the broadcast pass. Windows derive from it directly, every other widget
// through CWidget.
#pragma once

#include "core/color.h"
#include "core/geometry.h"
#include "core/idpool.h"
#include "core/refcounted.h"
#include "gui/handlerlist.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace bw
{
namespace core
{
class CSettingsGroup;
}
namespace graphics
{
class CRenderer;
}

namespace gui
{
using graphics::Color;

class CWidget;
class CEffect;
typedef boost::intrusive_ptr<CWidget> WidgetPtr;
typedef boost::intrusive_ptr<CEffect> EffectPtr;
typedef std::vector<WidgetPtr> WidgetList;
typedef std::vector<EffectPtr> EffectList;

// Keeps a counted object alive across a call that may drop its last other
// holder; an object that nothing holds (one on the stack) is not taken.
template <class T> boost::intrusive_ptr<T> HoldForCall(T* object)
{
    return boost::intrusive_ptr<T>(object && object->GetRefCount() > 0 ? object : nullptr);
}

class alignas(64) CBaseWidget : public misc::CRefCountedObj
{
public:
    class CLayoutBox;
    typedef boost::shared_ptr<CLayoutBox> LayoutBoxPtr;

    // Any number a script gives can be held; handlers see only the three.
    enum MouseButtons : int
    {
        LeftButton = 0,
        RightButton = 1,
        MiddleButton = 2
    };
    enum Flags
    {
        FlagHidden = 1,
        FlagDisabled = 2,
        FlagClipDraw = 4,
        FlagDead = 8,
        FlagDrawFloatRect = 16
    };

    explicit CBaseWidget(const Identifier& id);
    ~CBaseWidget() override;
    CBaseWidget(const CBaseWidget&) = delete;
    CBaseWidget& operator=(const CBaseWidget&) = delete;

    // Virtual operations in their slot order (the script API relies on it).
    virtual void SetOffset(float x, float y);
    virtual misc::Vector<float> GetAbsPos(bool throughWindows) const = 0;
    virtual void SetSize(float width, float height);
    virtual misc::Vector<float> GetPreferredSize() const;
    virtual void SetRotation(const misc::FloatMatrix& rotation);
    virtual void SetColor(const Color& color);
    virtual void SetChildFocused(CWidget* widget);
    virtual void OnChildAction(const char* action, CWidget* sender);
    virtual void OnChildLayerChanged(CWidget* child);
    virtual void OnHiddenChanged(bool hidden);
    virtual void OnDisabledChanged(bool disabled);
    BW_GUI_INPUT_HANDLERS(BW_GUI_VIRTUAL_INPUT_HANDLER)
    virtual void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates);
    // Local point inside (0, 0, width, height), the size truncated to integers.
    virtual bool IsPointInside(const misc::Vector<int>& point) const;
    // The widget's own content and its children (back to front, hidden ones skipped).
    virtual void DoDraw(graphics::CRenderer* renderer);
    virtual void DoUpdate();

    const Identifier& GetId() const { return *m_Id; }
    const misc::Vector<float>& GetOffset() const { return m_Offset; }
    const misc::Vector<float>& GetSize() const { return m_Size; }
    const misc::FloatMatrix& GetRotation() const { return m_Rotation; }
    const Color& GetColor() const { return m_Color; }
    const misc::Insets<float>& GetInsets() const { return m_Insets; }
    void SetInsets(const misc::Insets<float>& insets) { m_Insets = insets; }

    int GetFlags() const { return m_Flags; }
    bool HasFlag(int flag) const { return (m_Flags & flag) != 0; }
    void SetFlags(int flags);
    void AddFlags(int flags) { SetFlags(m_Flags | flags); }
    void RemFlags(int flags) { SetFlags(m_Flags & ~flags); }
    // Neither disabled nor dead: the widget takes input.
    bool IsLive() const { return (m_Flags & (FlagDisabled | FlagDead)) == 0; }

    // A child that is this widget or holds it is refused (logged): the tree
    // would go round for ever.
    void AddWidget(const WidgetPtr& child);
    // This widget is the root or lies in its subtree.
    bool IsInSubtree(const CBaseWidget& root) const;
    // Marks the child dead; it leaves the list at this widget's next Update.
    bool RemoveWidget(CWidget* child);
    bool RemoveWidget(const WidgetPtr& child) { return RemoveWidget(child.get()); }
    void RemoveAllWidgets();
    // Drops the children marked dead now instead of at the next Update.
    void RemoveDeadWidgets() { RemoveDeadChildren(); }
    WidgetPtr GetWidget(const Identifier& id, bool recursive) const;
    const WidgetList& GetWidgets() const { return m_Children; }
    void LayChildWidgetInFront(CWidget* child, CWidget* other);

    // A tool-tip helper with the text, covering this widget, as a child.
    void AddToolTip(const std::wstring& text);

    void AddEffect(const EffectPtr& effect);
    void RemoveAllEffects();
    const EffectList& GetEffects() const { return m_Effects; }

    misc::Poly4 GetPoly() const;
    misc::Vector<int> AdaptPos(const misc::Vector<int>& point) const;
    void Draw(graphics::CRenderer* renderer);
    void Update();
    void UpdateLayout();
    void UpdateLayoutOffsets();
    int GetChildrenBroadcastMask() const;
    // The masks of all descendants, without this widget's own; kept up to
    // date as the tree changes, so the broadcast pass reads it in O(1).
    int DescendantsBroadcastMask() const { return m_DescendantsMask; }

    const LayoutBoxPtr& GetLayoutBox() const { return m_LayoutBox; }

protected:
    // The input passes over the children that the handlers of this class run.
    template <typename Call>
    bool RouteMouse(const misc::Vector<int>& point, int bit, bool broadcast, Call call);
    template <typename Call> void RouteKey(int bit, Call call);

private:
    friend class CWidget;

    // Recomputes the descendants' mask from the children and carries a
    // change up to the ancestors.
    void RefreshDescendantsMask();
    // Adds the bits of a new descendant here and in the ancestors.
    void MergeDescendantsMask(int mask);
    // The matrix Draw applies, made again when the offset, the rotation or
    // FlagDrawFloatRect change.
    void UpdateDrawMatrix();
    // Draw, inlined in the children's loop of DoDraw.
    inline void DrawInline(graphics::CRenderer* renderer);
    // Draw of a widget that takes a full level of the state: rotated,
    // coloured or clipped, or under a colour out of range.
    void DrawWithLevel(graphics::CRenderer* renderer);
    // m_OffsetDraw from the rotation, the colour and the flags.
    void UpdateOffsetDraw();
    // DoDraw between the effects' PreDrawWidget and PostDrawWidget, if any.
    inline void DrawContent(graphics::CRenderer* renderer);
    // DrawContent of a widget with effects.
    void DrawWithEffects(graphics::CRenderer* renderer);
    void RemoveDeadChildren();
    // The end of Update: DoUpdate unless disabled, then the order of the children.
    void UpdateSelf();
    void RemoveDeadEffects();
    void SortChildren();

    // What the update and draw of a widget read lies in its first cache line
    // (the class is aligned to one): the base's count, the flags, the offset
    // Draw moves by, the children and the colour.
    int m_Flags;
    bool m_ChildrenOrderDirty;
    // A rotation equal to the identity: points map by the offset alone.
    bool m_PlainRotation;
    // m_Effects is not empty.
    bool m_HasEffects;
    // A plain rotation, opaque white and no FlagClipDraw: under a colour in
    // range, Draw only moves the content.
    bool m_OffsetDraw;
    int m_DescendantsMask;
    // The last row of m_DrawMatrix: the offset as Draw applies it.
    misc::Vector<float> m_DrawOffset;
    WidgetList m_Children;
    Color m_Color;
    // The count of widgets marked dead when the children were last scanned.
    unsigned m_DeathsSeen;
    EffectList m_Effects;
    // The rotation, then the offset (each coordinate truncated toward zero
    // unless FlagDrawFloatRect).
    misc::FloatMatrix m_DrawMatrix;
    misc::Vector<float> m_Offset;
    misc::Vector<float> m_Size;
    const Identifier* m_Id;
    misc::FloatMatrix m_Rotation;
    misc::Insets<float> m_Insets;
    LayoutBoxPtr m_LayoutBox;
};
} // namespace gui
} // namespace bw
