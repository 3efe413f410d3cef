-- The chest's lock, a mini-game of the level's state ("chest_lock" of
-- properties/gui.xml, a quest window over the level's window): three dials,
-- each turning through the four gems at a click, open the lock when each
-- shows the colour of its mark (the studs on the chest's lid show them too,
-- tools/samplepictures). The game is won when the last dial is right: the
-- widget tells its window "end_game", the window closes and the chest opens.
-- "leave" closes the window with the chest still locked; the tutorial line
-- shows after six turns that did not open the lock. The game hears when the
-- lock opens and closes (its play's time in the scenes leaves it out).
chest_lock = {
    gems = { 'gem_green', 'gem_blue', 'gem_pink', 'gem_yellow' },
    marks = { 1, 2, 3 },
    start = { 4, 1, 2 },
    hint_after = 6,
}

local Widget = bw.gui.CBaseWidget

local function Image(widget, id)
    return quest.Child(widget, id, 'bw.gui.CImageWidget')
end

local function ShowDial(widget, index)
    Image(widget, 'dial_' .. index).SetImage(chest_lock.gems[chest_lock.dials[index]])
end

local function Solved()
    for index, mark in ipairs(chest_lock.marks) do
        if chest_lock.dials[index] ~= mark then
            return false
        end
    end
    return true
end

-- The dial under the widget's point, or nil.
local function DialAt(widget, position)
    for index = 1, #chest_lock.marks do
        local dial = Image(widget, 'dial_' .. index)
        local at, size = dial.GetOffset(), dial.GetSize()
        if position.X >= at.X and position.X < at.X + size.X and position.Y >= at.Y and position.Y < at.Y + size.Y then
            return index
        end
    end
    return nil
end

-- The lock opens over the level's window, its dials as they were left.
function chest_lock.Open(levelWindow)
    chest_lock.dials = chest_lock.dials or { unpack(chest_lock.start) }
    chest_lock.turns = 0
    local settings = bw.core.g_Application.GetSettings()
    local window = game.CQuestWindow()
    window.Load(settings.GetChildByAttribute('window', 'id', 'chest_lock', true),
        settings.GetChild('GUITemplates', false))
    local design = bw.core.g_Application.GetRenderer().GetSourceResolution()
    window.SetOffset((design.X - window.GetSize().X) / 2, (design.Y - window.GetSize().Y) / 2)
    chest_lock.window = window
    levelWindow.AddChildWindow(window)
    quest.TellGame('if MiniGameShown then MiniGameShown(true) end')
end

function chest_lock.Close()
    local window = chest_lock.window
    chest_lock.window = nil
    if window and window.GetParentWindow() then
        window.GetParentWindow().RemoveChildWindow()
    end
    quest.TellGame('if MiniGameShown then MiniGameShown(false) end')
end

-- Run by the widget once it is loaded: the handlers, the marks and the dials.
function chest_lock.OnLoad(widget)
    widget.SetGroupScriptName('chest_lock.')
    widget.SetOnMouseDownScriptName('OnMouseDown')
    widget.SetOnDoubleClickScriptName('OnDoubleClick')
    for index, mark in ipairs(chest_lock.marks) do
        Image(widget, 'mark_' .. index).SetImage(chest_lock.gems[mark])
        ShowDial(widget, index)
    end
end

local function Turn(widget, position)
    local index = DialAt(widget, position)
    if not index then
        return false
    end
    chest_lock.dials[index] = chest_lock.dials[index] % #chest_lock.gems + 1
    ShowDial(widget, index)
    chest_lock.turns = chest_lock.turns + 1
    if Solved() then
        widget.SetGameResult(1)
        widget.OnEndGame()
    elseif chest_lock.turns == chest_lock.hint_after and chest_lock.window then
        local tutorial = quest.Child(chest_lock.window, 'tutorial_widget', 'bw.gui.CLabelWidget')
        tutorial.RemFlags(Widget.FlagHidden + Widget.FlagDisabled)
    end
    return true
end

function chest_lock.OnMouseDown(widget, position, button, modifiers, broadcast)
    return not broadcast and button == Widget.LeftButton and Turn(widget, position)
end

function chest_lock.OnDoubleClick(widget, position, modifiers, broadcast)
    return not broadcast and Turn(widget, position)
end

-- The window's actions: the game won, or "leave".
function chest_lock_action(window, action, sender)
    if action == 'end_game' then
        chest_lock.Close()
        chest_lock.dials = nil
        quest.unlock_chest()
    elseif action == 'pressed' and sender.GetId().c_str() == 'leave' then
        chest_lock.Close()
    end
end
