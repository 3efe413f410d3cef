-- The options window (properties/gui.xml, "options") over the main menu or
-- the pause window: it shows the player's options (game.g_GameOptions) and
-- applies each change at once: a volume is heard as its slider moves, the
-- screen mode, the proportions and the cursors change as their boxes are
-- ticked. "back" keeps what it shows in "options.xml" and closes the window.

local function Options()
    return game.g_GameOptions.Instance()
end

-- The sliders: each shows a volume (0..100) as a value 0..1; the voice's
-- slider says something at the new volume.
local volumes = {
    music_volume = { get = 'GetMusicVolume', set = 'SetMusicVolume' },
    sound_volume = { get = 'GetSoundVolume', set = 'SetSoundVolume' },
    voice_volume = { get = 'GetVoiceVolume', set = 'SetVoiceVolume', sample = 'voice_hello' },
}

-- The check boxes, each a switch of the screen options.
local switches = {
    full_screen = { get = 'GetFullScreenMode', set = 'SetFullScreenMode' },
    keep_proportions = { get = 'GetProportionsMode', set = 'SetProportionsMode' },
    custom_cursors = { get = 'IsCustomCursors', set = 'SetCustomCursors' },
}

local function Widget(window, id, class)
    return __cast(window.GetWidget(id, true).get(), class)
end

local function Slider(window, id)
    return Widget(window, id, 'bw.gui.CSliderWidget')
end

local function CheckBox(window, id)
    return Widget(window, id, 'bw.gui.CCheckboxWidget')
end

-- The widgets take the options' values; nothing is told to the script.
local function ShowOptions(window)
    local options = Options()
    for id, volume in pairs(volumes) do
        Slider(window, id).SetValue(options[volume.get]() / 100, false)
    end
    for id, switch in pairs(switches) do
        CheckBox(window, id).Check(options[switch.get](), false)
    end
end

-- The options open in the middle of the screen over the parent (the main
-- menu or the pause window).
function OpenOptions(parent)
    local window = Centred(OpenWindow('options'), parent)
    ShowOptions(window)
    parent.AddChildWindow(window)
    return window
end

local function ApplyVolume(window, id)
    local volume = volumes[id]
    Options()[volume.set](Slider(window, id).GetValue() * 100)
    Options().ApplyMusicChanges()
    if volume.sample then
        bw.core.g_Application.GetAudioManager().Play(volume.sample, -2, -2, -2, -2, -2)
    end
end

-- The boxes then show what the screen took (a refused full screen is
-- unticked again).
local function ApplySwitch(window, id)
    Options()[switches[id].set](CheckBox(window, id).IsChecked())
    Options().ApplyOptionsChanges()
    ShowOptions(window)
end

-- The options shown become the profile's and are written; the window goes
-- at the parent's next update, or the notice that they could not be written
-- takes its place over the parent.
local function KeepOptions(window)
    local options = Options()
    options.UpdateLocalSettings()
    if options.Save() then
        window.AddFlags(bw.gui.CBaseWidget.FlagDead)
        return
    end
    TellPlayer('The options could not be saved: they stay in effect until the game closes, '
        .. 'and the options saved before are kept.')
    ShowNotices(window.GetParentWindow())
end

-- Each action: the widgets it is heard from, and what it does.
local actions = {
    value_changed = { from = volumes, apply = ApplyVolume },
    check_changed = { from = switches, apply = ApplySwitch },
    pressed = { from = { back = true }, apply = KeepOptions },
}

function options_action(window, action, sender)
    local handler = actions[action]
    local id = sender.GetId().c_str()
    if handler and handler.from[id] then
        handler.apply(window, id)
    end
end
