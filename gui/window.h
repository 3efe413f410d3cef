// A window loaded from the GUI description: its look from a window template
// (box-drawn background, open and close sounds, show and hide effects, tile
// steps, insets, a tool tip), dragging with the mouse, and script handlers
// that take over its input handlers, actions, drawing and update.
#pragma once

#include "gui/basewindow.h"
#include "gui/guisound.h"
#include "gui/imagewidget.h"
#include "gui/labelwidget.h"
#include "gui/scripthandlers.h"
#include "script/statelink.h"

#include <string>

namespace bw
{
namespace gui
{
class CWindow;
typedef boost::intrusive_ptr<CWindow> WindowPtr;

class CWindow : public CBaseWindow
{
public:
    CWindow();
    CWindow(const graphics::CImage& background, const Identifier& id);
    ~CWindow() override;

    void SetSize(float width, float height) override;
    misc::Vector<float> GetPreferredSize() const override;
    void OnChildAction(const char* action, CWidget* sender) override;
    void Load(const core::CSettingsGroup& element, const core::CSettingsGroup& templates) override;
    BW_GUI_HANDLER_OVERRIDES;
    void OnOpen() override;
    bool OnClose() override;

    void SetCanDrag(bool canDrag) { m_CanDrag = canDrag; }
    bool IsCanDrag() const { return m_CanDrag; }
    bool IsDragging() const { return m_Dragging; }
    // Shows the tool tip centred under the point, kept inside the window.
    void ShowToolTip(const misc::Vector<int>& point, const std::wstring& text);
    void HideToolTip();

    // Null without a state, or once the state has gone.
    lua::CLua* GetLua() const { return m_Lua.Get(); }
    const std::string& GetHandlerTable() const { return m_HandlerTable; }
    const ImageWidgetPtr& GetBackground() const { return m_Background; }
    const LabelWidgetPtr& GetToolTipLabel() const { return m_ToolTipLabel; }
    const ImageWidgetPtr& GetToolTipBackground() const { return m_ToolTipBackground; }

private:
    explicit CWindow(const Identifier& id);
    // A script handler is used when the window has a script state, a handler
    // table and the table defines it (looked up once after each Load).
    bool HasHandler(ScriptHandler handler);
    template <class R, class... A> R CallHandler(ScriptHandler handler, const A&... args);
    void DragTo(const misc::Vector<int>& point);
    void SetBackground(const ImageWidgetPtr& background);
    void LoadToolTip(const core::CSettingsGroup& look, const core::CSettingsGroup& templates);
    void RunEffect(std::wstring& name);

    lua::CStateLink m_Lua;
    std::string m_ActionFunction;
    std::string m_HandlerTable;
    ImageWidgetPtr m_Background;
    ImageWidgetPtr m_ToolTipBackground;
    misc::Insets<int> m_ToolTipInsets;
    LabelWidgetPtr m_ToolTipLabel;
    bool m_CanDrag;
    bool m_Dragging;
    misc::Vector<float> m_DragAnchor;
    std::wstring m_ShowEffect;
    std::wstring m_HideEffect;
    SoundName m_OpenSound;
    SoundName m_CloseSound;
    int m_TileStepX;
    int m_TileStepY;
    CScriptHandlerCache m_Handlers;
};

// The size rounded so that the part inside the box image's borders (two
// thirds of the texture) is a multiple of the tile steps (0: no rounding).
misc::Vector<float> TileStepSize(const misc::Vector<float>& size, const misc::Vector<int>& texture, int stepX,
                                 int stepY);
} // namespace gui
} // namespace bw
