// A window: a widget that can be the root of the tree or the child window of
// another window. While it has a child window, that window gets all input; it
// keeps the focused widget that gets the key events: one of its widgets that,
// with every widget above it, is neither hidden nor disabled nor dead.
#pragma once

#include "gui/basewidget.h"

namespace bw
{
namespace gui
{
class CBaseWindow;
typedef boost::intrusive_ptr<CBaseWindow> BaseWindowPtr;

class CBaseWindow : public CBaseWidget
{
public:
    explicit CBaseWindow(const Identifier& id = Identifier());
    ~CBaseWindow() override;

    misc::Vector<float> GetAbsPos(bool throughWindows) const override;
    // A widget that cannot take the focus takes it from the focused one
    // but keeps none.
    void SetChildFocused(CWidget* widget) override;
    BW_GUI_HANDLER_OVERRIDES;
    // A window that is this one or has it down its chain of child windows is
    // refused (logged), by DoModal too.
    virtual void AddChildWindow(const BaseWindowPtr& window);
    virtual void RemoveChildWindow();
    // The window became a child window or the main window.
    virtual void OnOpen();
    // The window is about to go; true lets it go now.
    virtual bool OnClose();

    // Makes the window the child window and runs the nested message loop
    // until EndModal on it; then removes it and returns its result.
    int DoModal(const BaseWindowPtr& window);
    // On the modal window itself: stores the result, ends the innermost loop.
    void EndModal(int result);

    BaseWindowPtr GetChildWindow() const { return m_ChildWindow; }
    CBaseWindow* GetParentWindow() const { return m_ParentWindow; }
    CWidget* GetFocusedWidget() const { return m_FocusedWidget; }
    int GetModalResult() const { return m_ModalResult; }

    // This window is the window or one of the child windows down its chain.
    bool IsInWindowChain(const CBaseWindow& window) const;
    // The widget lies in this window and neither it nor a widget above it
    // is hidden, disabled or dead.
    bool CanFocus(const CWidget& widget) const;
    // The focus of the widget's window goes when it is the widget or lies
    // under it.
    static void ReleaseFocusWithin(const CBaseWidget& widget);

private:
    friend class CWidget;
    friend void ReleaseFocusInSubtree(CWidget& root);

    // The child window when it takes input (neither disabled nor dead).
    template <typename Call> bool ToChildWindow(Call call);
    template <typename Call> bool KeyToFocus(Call call);
    void ForgetFocused(CWidget* widget);
    // Logs and answers true for a window that would close a chain of child windows.
    bool RefusesChildWindow(const CBaseWindow& window, const char* caller) const;

    int m_ModalResult;
    CBaseWindow* m_ParentWindow;
    BaseWindowPtr m_ChildWindow;
    CWidget* m_FocusedWidget;
};
} // namespace gui
} // namespace bw
