-- The sample's hidden-object level, started from "main": StartGame prepares
-- the state "qe_level" and hands it the quest's level "sample_level" through
-- qe.StartLevel, to play in the window given (the quest script makes a
-- window of its own for nil); the quest script there tells LevelEnded when
-- every object is found. The level's ambient sounds (scripts/ambient.lua)
-- play in the same state, stepped by a widget of the window.

-- The level's layout (properties/level.xml) goes to the quest script as the
-- level's settings.
local function LoadLevelLayout()
    local layout = bw.core.CSettings()
    layout.LoadXml('properties/level.xml')
    return layout
end

-- The level's state, made once: the engine's API, the game's where "main"
-- has it; qe.StartLevel adds qe and the mini-games.
local function LevelState()
    local state = bw.lua.CLua.GetLua('qe_level')
    if state then
        return state
    end
    level_state = bw.lua.CLua('qe_level', true)
    bw.lua.BindBW(level_state)
    if __QEBindGame then
        __QEBindGame(level_state)
    end
    return level_state
end

-- The ambient sounds start in the level's window.
local function StartAmbientSounds()
    local state = LevelState()
    state.LoadScript('scripts/ambient.lua')
    state.Run('ambient.Start()')
end

function StartGame(window)
    level_result = nil
    level_layout = LoadLevelLayout()
    current_level = qe.CLevelPtrT(qe.g_QuestData.Instance().CreateLevel('sample_level'))
    local started = qe.StartLevel(LevelState(), window, current_level.get(), 'hall', level_layout, '', '', '',
        false)
    StartAmbientSounds()
    return started
end

-- The level is left: its sounds stop.
function StopLevelSounds()
    local state = bw.lua.CLua.GetLua('qe_level')
    if state then
        state.Run('if ambient then ambient.Stop() end')
    end
end
