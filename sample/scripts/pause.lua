-- The pause window over the level ("pause" of properties/gui.xml): Escape or
-- the bar's "pause" opens it while no other window covers the level, Escape
-- or "resume" closes it; "options" opens the options over it, "menu" leaves
-- the level for the main menu. While it is open the scene is dimmed and the
-- play's clock stands still (scripts/progress.lua).

-- The window's child window, or nil.
local function ChildOf(window)
    local child = window.GetChildWindow()
    return child and child.get()
end

function OpenPause(levelWindow)
    if ChildOf(levelWindow) then
        return nil
    end
    local pause = Centred(OpenWindow('pause'), levelWindow)
    DimScene(levelWindow, true)
    PausePlayClock(true)
    levelWindow.AddChildWindow(pause)
    return pause
end

-- The pause window closes with its effect; the level goes on.
function ClosePause(levelWindow)
    DimScene(levelWindow, false)
    PausePlayClock(false)
    levelWindow.RemoveChildWindow()
end

-- The level's window hears every key before its child windows do, and the
-- actions of its widgets (its handler table, properties/gui.xml).
level_window = {}

local function IsPause(window)
    return window and window.GetId().c_str() == 'pause'
end

function level_window.OnKeyDown(window, key, modifiers, keyData, broadcast)
    if key == bw.gui.BW_ESC and not broadcast then
        local child = ChildOf(window)
        if not child then
            OpenPause(window)
            return true
        end
        if IsPause(child) and not ChildOf(child) then
            ClosePause(window)
            return true
        end
    end
    return window.SuperOnKeyDown(key, modifiers, keyData, broadcast)
end

function level_window.OnChildAction(window, action, sender)
    if action == 'pressed' and sender.GetId().c_str() == 'pause' then
        OpenPause(window)
    end
end

local pauseButtons = {
    resume = function(pause) ClosePause(pause.GetParentWindow()) end,
    options = function(pause) OpenOptions(pause) end,
    menu = function() ReturnToMenu() end,
}

-- (ButtonPresses: scripts/menu.lua.)
pause_action = ButtonPresses(pauseButtons)
