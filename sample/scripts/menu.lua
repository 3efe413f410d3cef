-- The sample game's windows, built through bw.gui from their layouts in
-- properties/gui.xml: the main menu (play, options, exit), the options
-- (scripts/options.lua), the level's window, the window that tells the
-- level is done, and the notice that tells the player what went wrong.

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

-- The window in the middle of the screen.
local function Centred(window)
    local design = DesignSize()
    window.SetOffset((design.X - window.GetSize().X) / 2, (design.Y - window.GetSize().Y) / 2)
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

-- The main menu opens in the middle of the screen, in place of what the
-- desktop showed (a window opens once with its effects: each time a new one).
function OpenMainMenu()
    sample.menu = Centred(OpenWindow('main_menu'))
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

-- Over the level's window: what was found and the high scores; its button
-- leads back to the menu.
function ShowLevelDone(found, misses)
    if not sample or not sample.level_window then
        return
    end
    local done = Centred(OpenWindow('level_done'))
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
    -- A child window's offset is its parent's: the notice stands in the
    -- middle of the screen over whichever window it opens on.
    local design, parent = DesignSize(), window.GetOffset()
    notice.SetOffset((design.X - notice.GetSize().X) / 2 - parent.X, (design.Y - notice.GetSize().Y) / 2 - parent.Y)
    window.AddChildWindow(notice)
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

function main_menu_action(menu, action, sender)
    local press = action == 'pressed' and menuButtons[sender.GetId().c_str()]
    if press then
        press(menu)
    end
end

function level_done_action(done, action, sender)
    if action == 'pressed' and sender.GetId().c_str() == 'menu' then
        ReturnToMenu()
    end
end
