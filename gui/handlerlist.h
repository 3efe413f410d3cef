// The input handlers of the widget tree, one line each: the name, then the
// parameters. The base widget declares them from this list, and the classes
// that take over every handler (windows, Lua widgets) declare their overrides
// and name their script handlers from it: a new handler is one more line here.
#pragma once

#define BW_GUI_INPUT_HANDLERS(X)                                                                             \
    X(OnChar, (int character, int modifiers, int keyData, bool broadcast))                                   \
    X(OnKeyDown, (int key, int modifiers, int keyData, bool broadcast))                                      \
    X(OnKeyUp, (int key, int modifiers, int keyData, bool broadcast))                                        \
    X(OnMouseMove, (const misc::Vector<int>& point, int modifiers, bool broadcast))                          \
    X(OnMouseDown, (const misc::Vector<int>& point, MouseButtons button, int modifiers, bool broadcast))     \
    X(OnMouseUp, (const misc::Vector<int>& point, MouseButtons button, int modifiers, bool broadcast))       \
    X(OnDoubleClick, (const misc::Vector<int>& point, int modifiers, bool broadcast))                        \
    X(OnMouseWheel, (const misc::Vector<int>& point, int steps, int modifiers, bool broadcast))

#define BW_GUI_VIRTUAL_INPUT_HANDLER(name, parameters) virtual bool name parameters;
#define BW_GUI_OVERRIDE_INPUT_HANDLER(name, parameters) bool name parameters override;

// What a window and a Lua widget take over: every input handler, the drawing
// and the update (written with the semicolon that ends it).
#define BW_GUI_HANDLER_OVERRIDES                                                                             \
    BW_GUI_INPUT_HANDLERS(BW_GUI_OVERRIDE_INPUT_HANDLER)                                                     \
    void DoDraw(graphics::CRenderer* renderer) override;                                                     \
    void DoUpdate() override
