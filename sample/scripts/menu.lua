-- The sample game's menus, built through bw.gui from their layouts in
-- properties/gui.xml: the main menu (play, options, exit) and the options.

-- A window of properties/gui.xml.
function OpenWindow(id)
    local settings = bw.core.g_Application.GetSettings()
    local window = bw.gui.CWindow()
    window.Load(settings.GetChildByAttribute('window', 'id', id, true), settings.GetChild('GUITemplates', false))
    return window
end

-- The main menu opens over an empty desktop that becomes the application's
-- window (a main window that is disabled, as a window is while its show
-- effect runs, would be neither updated nor drawn), in the middle of the
-- screen.
function OpenMainMenu()
    local design = bw.core.g_Application.GetRenderer().GetSourceResolution()
    local desktop = bw.gui.CWindow()
    desktop.SetSize(design.X, design.Y)
    local menu = OpenWindow('main_menu')
    menu.SetOffset((design.X - menu.GetSize().X) / 2, (design.Y - menu.GetSize().Y) / 2)
    desktop.AddChildWindow(menu)
    bw.core.g_Application.SetMainWindow(desktop)
end

local menuButtons = {
    play = function() StartGame() end,
    options = function(menu) menu.AddChildWindow(OpenWindow('options')) end,
    exit = function() bw.core.g_Application.Stop() end,
}

function main_menu_action(menu, action, sender)
    local press = action == 'pressed' and menuButtons[sender.GetId().c_str()]
    if press then
        press(menu)
    end
end

-- The options window goes at the parent's next update.
function options_action(options, action, sender)
    if action == 'pressed' and sender.GetId().c_str() == 'back' then
        options.AddFlags(bw.gui.CBaseWidget.FlagDead)
    end
end

-- The level's scripts define StartGame; until they do, "play" only counts
-- its presses.
if not StartGame then
    function StartGame()
        sample.played = (sample.played or 0) + 1
    end
end
