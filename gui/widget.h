// A widget that lives inside another one: its parent link, its layer among
// the siblings, the events it wants in the broadcast pass, its anchors and its
// focus mark. Every widget class but the windows derives from it.
#pragma once

#include "gui/basewidget.h"

namespace bw
{
namespace gui
{
class CBaseWindow;

class CWidget : public CBaseWidget
{
public:
    enum Layers : unsigned
    {
        LayerTop = 0,
        LayerAlwaysOnTop = 0xFFFFFFFFu
    };
    enum Anchors
    {
        AnchorLeft = 1,
        AnchorRight = 2,
        AnchorTop = 4,
        AnchorBottom = 8,
        // Every edge: the widget stretches with its parent.
        AnchorAll = AnchorLeft | AnchorRight | AnchorTop | AnchorBottom
    };
    enum BroadcastBits
    {
        BroadcastOnChar = 1,
        BroadcastOnKeyDown = 2,
        BroadcastOnKeyUp = 4,
        BroadcastOnMouseMove = 8,
        BroadcastOnMouseDrag = 16,
        BroadcastOnMouseDown = 32,
        BroadcastOnMouseUp = 64,
        BroadcastOnDoubleClick = 128,
        BroadcastOnMouseWheel = 256
    };

    CWidget(const Identifier& id, unsigned layer, int broadcastMask);
    ~CWidget() override;

    misc::Vector<float> GetAbsPos(bool throughWindows) const override;
    void SetChildFocused(CWidget* widget) override;
    void OnChildAction(const char* action, CWidget* sender) override;
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;
    virtual void SetParent(CBaseWidget* parent);
    virtual void DetachFromParent();

protected:
    // The window's news that this widget got or lost its focus: only the
    // window tells it, so that the two agree.
    virtual void SetFocused(bool focused);

public:
    virtual void OnParentResized(float oldWidth, float oldHeight);

    CBaseWidget* GetParentWidget() const { return m_Parent; }
    unsigned GetLayer() const { return m_Layer; }
    void SetLayer(unsigned layer);
    void LayInFront(const CWidget& other);
    bool IsFocused() const { return m_Focused; }
    int GetBroadcastMask() const { return m_BroadcastMask; }
    int GetAnchors() const { return m_Anchors; }
    void SetAnchors(int anchors) { m_Anchors = anchors; }

protected:
    // Tells the parent, when there is one, of an action of this widget.
    void SendAction(const char* action);
    // Widget classes add the events they want in the broadcast pass.
    void SetBroadcastMask(int mask);

private:
    friend class CBaseWindow;
    friend void ReleaseFocusInSubtree(CWidget& root);

    CBaseWidget* m_Parent;
    unsigned m_Layer;
    int m_BroadcastMask;
    int m_Anchors;
    bool m_Focused;
    // The window whose focused widget this is; it forgets the link when this
    // widget leaves the tree or dies.
    CBaseWindow* m_FocusWindow;
};

// Tells the window holding the focus of a widget in this subtree to drop it
// (the subtree left the tree).
void ReleaseFocusInSubtree(CWidget& root);
} // namespace gui
} // namespace bw
