// The least of the widget tree that the application and the widget manager
// need: a reference-counted widget with flags and input handlers, and the
// window that can be the main window.
#pragma once

#include "core/geometry.h"
#include "core/refcounted.h"

#include <boost/intrusive_ptr.hpp>

namespace bw
{
namespace graphics
{
class CRenderer;
}

namespace gui
{
class CBaseWidget : public misc::CRefCountedObj
{
public:
    enum MouseButtons
    {
        LeftButton = 0,
        RightButton = 1,
        MiddleButton = 2
    };
    enum Flags
    {
        FlagDisabled = 2,
        FlagDead = 8
    };

    CBaseWidget() : m_Flags(0) {}

    unsigned GetFlags() const { return m_Flags; }
    bool HasFlag(unsigned flag) const { return (m_Flags & flag) != 0; }
    void SetFlag(unsigned flag, bool on) { m_Flags = on ? (m_Flags | flag) : (m_Flags & ~flag); }

    virtual void Update() {}
    virtual void Draw(graphics::CRenderer* renderer) { (void)renderer; }
    // Converts a point of the parent's space into the widget's own.
    virtual misc::Vector<int> AdaptPos(const misc::Vector<int>& point) const { return point; }

    virtual void OnMouseDown(const misc::Vector<int>& point, MouseButtons button, int modifiers, bool broadcast);
    virtual void OnMouseUp(const misc::Vector<int>& point, MouseButtons button, int modifiers, bool broadcast);
    virtual void OnMouseMove(const misc::Vector<int>& point, int modifiers, bool broadcast);
    virtual void OnDoubleClick(const misc::Vector<int>& point, int modifiers, bool broadcast);
    virtual void OnMouseWheel(const misc::Vector<int>& point, int steps, int modifiers, bool broadcast);
    virtual void OnKeyDown(int key, int modifiers, int keyData, bool broadcast);
    virtual void OnKeyUp(int key, int modifiers, int keyData, bool broadcast);
    virtual void OnChar(int character, int modifiers, int keyData, bool broadcast);

private:
    unsigned m_Flags;
};

class CBaseWindow;
typedef boost::intrusive_ptr<CBaseWindow> BaseWindowPtr;

class CBaseWindow : public CBaseWidget
{
public:
    virtual void OnOpen() {}
    // The result (whether the window agreed to close) is not used here.
    virtual bool OnClose() { return true; }
    // The modal child window, or null.
    virtual BaseWindowPtr GetChildWindow() const { return m_ChildWindow; }
    void SetChildWindow(const BaseWindowPtr& child) { m_ChildWindow = child; }

private:
    BaseWindowPtr m_ChildWindow;
};

// Registers the GUI's widget kinds in the widget factory (none yet).
void RegisterGuiWidgets();
} // namespace gui
} // namespace bw
