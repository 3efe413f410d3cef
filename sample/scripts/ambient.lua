-- The level's ambient sounds, run in the level's state "qe_level" through
-- the game's ambient sounds (game.g_BackgroundSounds): each sound has a
-- volume factor per scene and is silent in the others; the garden has its
-- loop. The level's window holds a Lua widget of this table: each frame it
-- follows the scene that the quest script shows (quest.scene_id) and steps
-- the sounds.
ambient = ambient or {}

-- Each sound: its id (properties/sounds.xml) and its factor per scene.
local sounds = {
    { id = 'ambient_garden', scenes = { garden = 1.0 } },
}

local function Sounds()
    return game.g_BackgroundSounds.Instance()
end

-- The widget uses this table itself.
function ambient.__CreateInstance()
end

-- Every ambient sound stops.
function ambient.Stop()
    for _, sound in ipairs(sounds) do
        Sounds().Stop(sound.id)
    end
    ambient.scene = nil
end

-- A sound starts when a scene gives it volume; a loop that stops (the audio
-- manager wanted its channel) plays again after a pause of half a second to
-- two seconds. The widget that steps them goes into the window the level
-- plays in (quest.window).
function ambient.Start()
    ambient.Stop()
    local background = Sounds()
    background.Init()
    for _, sound in ipairs(sounds) do
        local slot = background.InsertSound(sound.id, -1, 500, 2000, true)
        for scene, factor in pairs(sound.scenes) do
            background.AddSceneInfoToSound(slot, scene, factor)
        end
    end
    local stepper = bw.gui.CLuaWidget('ambient', 0, 0)
    stepper.SetLua('qe_level')
    stepper.SetOverloadTable('ambient')
    quest.window.AddWidget(stepper)
end

function ambient.DoUpdate(widget)
    local scene = quest and quest.scene_id
    if scene and scene ~= ambient.scene then
        ambient.scene = scene
        Sounds().UpdateSoundsVolume(scene)
    end
    Sounds().Update()
    return false
end
