-- The sample game's windows, built through bw.gui from their layouts in
-- properties/gui.xml: the main menu (play, options, exit, and the player's
-- progress on its slate), the options (scripts/options.lua), the level's
-- window with its pause window (scripts/pause.lua), the window that tells
-- the level is done over the scene dimmed, and the notice that tells the
-- player what went wrong.

-- A window of properties/gui.xml.
function OpenWindow(id)
    local settings = bw.core.g_Application.GetSettings()
    local window = bw.gui.CWindow()
    window.Load(settings.GetChildByAttribute('window', 'id', id, true), settings.GetChild('GUITemplates', false))
    return window
end

local function DesignSize()
    return bw.core.g_Application.GetRenderer().GetSourceResolution()
end

-- Where the window lies on the screen: a child window's offset is its
-- parent's.
local function ScreenOffset(window)
    local x, y = 0, 0
    while window do
        local at = window.GetOffset()
        x, y = x + at.X, y + at.Y
        window = window.GetParentWindow()
    end
    return x, y
end

-- The window in the middle of the screen, to be the child window of the
-- parent given.
function Centred(window, parent)
    local design = DesignSize()
    local x, y = ScreenOffset(parent)
    window.SetOffset((design.X - window.GetSize().X) / 2 - x, (design.Y - window.GetSize().Y) / 2 - y)
    return window
end

-- The empty desktop that is the application's window, made once; its child
-- window is the menu or the level (a main window that is disabled, as a
-- window is while its show effect runs, would be neither updated nor drawn).
local function Desktop()
    if not sample.desktop then
        local design = DesignSize()
        sample.desktop = bw.gui.CWindow()
        sample.desktop.SetSize(design.X, design.Y)
        bw.core.g_Application.SetMainWindow(sample.desktop)
    end
    return sample.desktop
end

local function Label(window, id)
    return __cast(window.GetWidget(id, true).get(), 'bw.gui.CLabelWidget')
end

-- The label shows the text, in the middle of its window's width.
local function CentreText(window, id, text)
    local label = Label(window, id)
    if text then
        label.SetText(text)
    end
    label.ResizeToFitText(false)
    label.SetOffset(math.floor((window.GetSize().X - label.GetSize().X) / 2), label.GetOffset().Y)
end

local levelTexts = {
    finished = 'The sample level: finished',
    begun = 'The sample level: begun, not finished',
    new = 'The sample level: not played yet',
}

-- The slate tells the player's name, how far the level is and, once it was
-- finished, its best score; a finished level is played again.
local function ShowProgress(menu)
    local profile = game.g_ProfileManager.Instance().GetCurrentProfile()
    local state, best = LevelProgress(sample_level_id)
    CentreText(menu, 'title')
    CentreText(menu, 'player', profile and 'Player: ' .. profile.GetName().c_str() or '')
    CentreText(menu, 'level_state', levelTexts[state])
    CentreText(menu, 'best_score', state == 'finished' and string.format('Best score: %d', best) or '')
    local play = __cast(menu.GetWidget('play', true).get(), 'bw.gui.CButtonWidget')
    play.SetText(state == 'finished' and 'Play again' or 'Play')
end

-- The main menu fills the screen in place of what the desktop showed (a
-- window opens once with its effects: each time a new one).
function OpenMainMenu()
    sample.menu = OpenWindow('main_menu')
    ShowProgress(sample.menu)
    Desktop().AddChildWindow(sample.menu)
    ShowNotices(sample.menu)
    return sample.menu
end

-- The menu closes (with its effect) and a window of the screen's size takes
-- its place for the level.
function OpenLevelWindow()
    local desktop = Desktop()
    desktop.RemoveChildWindow()
    sample.level_window = NewLevelWindow('level', DesignSize())
    desktop.AddChildWindow(sample.level_window)
    return sample.level_window
end

-- The scene under a window that covers the level is dimmed: a widget of
-- the level's window between the scene and its bar.
scene_shade = {}
local Shade = bw.graphics.Color(150, 0, 0, 0)
local SceneArea = bw.misc.Poly4FromRect(bw.misc.FloatRect(0, 0, 1024, 680))

function scene_shade.__CreateInstance()
end

function scene_shade.DoDraw(widget, renderer)
    renderer.RenderFilledPoly4(SceneArea, Shade)
    return true
end

function DimScene(window, dim)
    local shade = window.GetWidget('scene_shade', false)
    if shade and shade.get() then
        window.RemoveWidget(shade)
    end
    if dim then
        shade = bw.gui.CLuaWidget('scene_shade', 3, 0)
        shade.SetLua('main')
        shade.SetOverloadTable('scene_shade')
        window.AddWidget(shade)
    end
end

-- Over the level's window, the scene dimmed: what was found and the high
-- scores; its button leads back to the menu.
function ShowLevelDone(found, misses)
    if not sample or not sample.level_window then
        return
    end
    DimScene(sample.level_window, true)
    local done = Centred(OpenWindow('level_done'), sample.level_window)
    local score = __cast(done.GetWidget('score', true).get(), 'bw.gui.CLabelWidget')
    if score then
        score.SetText(string.format('%d found, %d missed', found, misses))
        score.ResizeToFitText(false)
    end
    ShowRecords(done, level_result and level_result.position)
    sample.level_window.AddChildWindow(done)
    ShowNotices(done)
end

function ReturnToMenu()
    sample.level_window = nil
    bw.gui.g_Cursor.Instance().SetCursor(bw.gui.CCursor.CursorPointer)
    LeaveLevel()
    OpenMainMenu()
end

-- What the player is to be told goes into the notice over the next window
-- that opens; the notice becomes that window's child window (in place of
-- one it had), in the middle of the screen.
function TellPlayer(text)
    sample.notices[#sample.notices + 1] = text
end

function ShowNotices(window)
    if #sample.notices == 0 then
        return
    end
    local notice = OpenWindow('notice')
    local label = __cast(notice.GetWidget('text', true).get(), 'bw.gui.CLabelWidget')
    label.SetSize(224, 0)
    label.SetText(table.concat(sample.notices, ' '))
    label.ResizeToFitText(false)
    sample.notices = {}
    -- The notice stands in the middle of the screen over whichever window
    -- it opens on.
    window.AddChildWindow(Centred(notice, window))
end

function notice_action(notice, action, sender)
    if action == 'pressed' and sender.GetId().c_str() == 'ok' then
        notice.AddFlags(bw.gui.CBaseWidget.FlagDead)
    end
end

local menuButtons = {
    play = function() PlayLevel() end,
    options = function(menu) OpenOptions(menu) end,
    exit = function() bw.core.g_Application.Stop() end,
}

-- A window's action handler: the press of a button of buttons (by its id)
-- runs buttons[id](window).
function ButtonPresses(buttons)
    return function(window, action, sender)
        local press = action == 'pressed' and buttons[sender.GetId().c_str()]
        if press then
            press(window)
        end
    end
end

main_menu_action = ButtonPresses(menuButtons)

function level_done_action(done, action, sender)
    if action == 'pressed' and sender.GetId().c_str() == 'menu' then
        ReturnToMenu()
    end
end
