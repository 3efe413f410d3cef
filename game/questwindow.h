// The window class of the game's scripted windows: a GUI window that can
// ignore the broadcast pass of mouse input, and that hides and disables its
// child "tutorial_widget" each time it is loaded.
#pragma once

#include "gui/window.h"

namespace game
{
// A window of class T whose mouse move, press and release handlers turn the
// broadcast pass away while broadcasting is switched off.
template <class T> class CUnBroadcast : public T
{
public:
    typedef bw::gui::CBaseWidget::MouseButtons MouseButtons;

    void ToggleBroadcast(bool enabled) { m_BroadcastEnabled = enabled; }
    bool IsBroadcastEnabled() const { return m_BroadcastEnabled; }

    bool OnMouseMove(const bw::misc::Vector<int>& point, int modifiers, bool broadcast) override
    {
        return Passes(broadcast) && T::OnMouseMove(point, modifiers, broadcast);
    }
    bool OnMouseDown(const bw::misc::Vector<int>& point, MouseButtons button, int modifiers,
                     bool broadcast) override
    {
        return Passes(broadcast) && T::OnMouseDown(point, button, modifiers, broadcast);
    }
    bool OnMouseUp(const bw::misc::Vector<int>& point, MouseButtons button, int modifiers,
                   bool broadcast) override
    {
        return Passes(broadcast) && T::OnMouseUp(point, button, modifiers, broadcast);
    }

private:
    bool Passes(bool broadcast) const { return m_BroadcastEnabled || !broadcast; }

    bool m_BroadcastEnabled = true;
};

class CQuestWindow : public CUnBroadcast<bw::gui::CWindow>
{
public:
    static const char* const TutorialWidget;

    // A layout without "tutorial_widget" loads as it is.
    void Load(const bw::core::CSettingsGroup& element, const bw::core::CSettingsGroup& templates) override;
};

typedef boost::intrusive_ptr<CQuestWindow> QuestWindowPtr;
} // namespace game
