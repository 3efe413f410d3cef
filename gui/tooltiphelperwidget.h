// An invisible child that gives its parent a tool tip: after the pointer has
// rested inside the parent's rectangle for more than 500 ms the top window
// shows the text under the pointer; leaving the rectangle hides it.
#pragma once

#include "core/stringtable.h"
#include "gui/widget.h"

#include <string>

namespace bw
{
namespace core
{
class CTimeManager;
}

namespace gui
{
class CToolTipHelperWidget : public CWidget
{
public:
    static const unsigned WaitMs = 500;
    static const int BelowPointer = 30;

    CToolTipHelperWidget();
    ~CToolTipHelperWidget() override;

    bool OnMouseMove(const misc::Vector<int>& point, int modifiers, bool broadcast) override;
    void DoUpdate() override;
    void SetParent(CBaseWidget* parent) override;

    void SetText(const std::wstring& text);
    const wchar_t* GetText() const { return m_Text.c_str(); }
    // Cancels a pending tool tip.
    void StopShowToolTip() { m_HoverStart = 0; }
    bool IsShown() const { return m_Shown; }

    // The clock of every helper (null: the process's time manager).
    static void SetTimeManager(core::CTimeManager* manager);

private:
    unsigned m_HoverStart;
    bool m_Shown;
    int m_PointerX;
    int m_PointerY;
    misc::CLocalString m_Text;
};
} // namespace gui
} // namespace bw
