-- The sample game's flow: Init runs at start-up with the application, Run
-- when the loading window hands over (the player's profile, then the main
-- menu), quest.OnClose when the window closes. "play" on the menu hides it
-- and plays the level in the game's window; when every object is found the
-- profile records the level as finished and the game saves; the window that
-- says so goes back to the menu.
quest = quest or {}
bw.lua.CLua.GetLua('main').LoadScript('scripts/level.lua')
bw.lua.CLua.GetLua('main').LoadScript('scripts/menu.lua')

-- The level of the sample, as the profile names it.
sample_level_id = 'sample_level'

function Init(app)
    sample = { app = app, state = app.GetState(), runs = 0 }
end

local function Profiles()
    return game.g_ProfileManager.Instance()
end

-- "saves.xml" is written only where the game keeps its saves (a game whose
-- scripts disabled saving has no saves folder).
function SaveProfiles()
    if Profiles().GetSavesFolder().c_str() == '' then
        return false
    end
    return Profiles().Save()
end

-- A first start makes the player's profile and keeps it.
function EnsurePlayerProfile()
    local profiles = Profiles()
    if profiles.EnumProfiles() == 0 then
        profiles.CreateProfile('Player', true)
        SaveProfiles()
    elseif not profiles.GetCurrentProfile() then
        profiles.SetCurrentProfile(0)
    end
    return profiles.GetCurrentProfile()
end

function Run()
    sample.runs = sample.runs + 1
    EnsurePlayerProfile()
    OpenMainMenu()
end

-- The profile's step is the level, in game while it is played.
local function RecordLevelState(state)
    local profile = Profiles().GetCurrentProfile()
    if not profile then
        return nil
    end
    profile.SetStepType(game.CProfile.GameStepTypeLevel)
    profile.SetStep(sample_level_id)
    profile.SetLevelState(state)
    return profile
end

-- "play": the menu goes and the level plays in a window of the desktop.
function PlayLevel()
    RecordLevelState(game.CProfile.LevelStateTypeInGame)
    StartGame(OpenLevelWindow())
end

-- found: the objects found; misses: the clicks on nothing.
function LevelEnded(found, misses)
    level_result = { found = found, misses = misses }
    local profile = RecordLevelState(game.CProfile.LevelStateTypeFinished)
    if profile then
        profile.SetLevelStepAvailable(sample_level_id)
        local stats = profile.GetAchievementsStats()
        stats.HogObjectsFoundInSuccess = stats.HogObjectsFoundInSuccess + found
        level_result.position = AddLevelRecord(profile, found, misses)
        level_result.saved = SaveProfiles()
    end
    ShowLevelDone(found, misses)
end

function quest.OnClose()
    sample.closed = true
end
