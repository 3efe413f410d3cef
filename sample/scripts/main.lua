-- The sample game's flow: Init runs at start-up with the application, Run
-- when the loading window hands over (the music, the player's profile, then
-- the main menu), quest.OnClose when the window closes. "play" on the menu
-- hides it and plays the level in the game's window; Escape or the bar's
-- "pause" opens the pause window (scripts/pause.lua), whose "main menu"
-- leaves the level. When every object is found the profile records the
-- level as finished; the window that says so goes back to the menu. Leaving
-- a level, finished or not, keeps the player's progress in the profile and
-- saves it (scripts/progress.lua). The menu's theme and the level's
-- cross-fade on the way in and out. When the list of saved games or the
-- options were refused, or a save failed, a notice tells the player.
quest = quest or {}
bw.lua.CLua.GetLua('main').LoadScript('scripts/level.lua')
bw.lua.CLua.GetLua('main').LoadScript('scripts/menu.lua')
bw.lua.CLua.GetLua('main').LoadScript('scripts/options.lua')
bw.lua.CLua.GetLua('main').LoadScript('scripts/pause.lua')
bw.lua.CLua.GetLua('main').LoadScript('scripts/progress.lua')

-- The level of the sample, as the profile names it.
sample_level_id = 'sample_level'

function Init(app)
    sample = { app = app, state = app.GetState(), runs = 0, notices = {} }
end

local function Profiles()
    return game.g_ProfileManager.Instance()
end

-- "saves.xml" is written only where the game keeps its saves (a game whose
-- scripts disabled saving has no saves folder: nil, nothing to save);
-- otherwise whether it was written.
function SaveProfiles()
    if Profiles().GetSavesFolder().c_str() == '' then
        return nil
    end
    return Profiles().Save()
end

-- Where a refused file was kept, by its file name ('' when it was not).
local function KeptName(path)
    return string.match(path.c_str(), '[^/\\]*$')
end

-- Where the profile manager kept a list it refused ('' when it kept none).
local function KeptListName(profiles)
    return KeptName(profiles.GetRefusedFileName())
end

local function RefusedListNotice(profiles)
    local kept = KeptListName(profiles)
    if kept ~= '' then
        return 'The saved games could not be read. Their list is kept, untouched, as "' .. kept
            .. '" in the saves folder. A new player starts.'
    end
    return 'The saved games could not be read. A new player starts.'
end

local function DroppedProfileNotice(kept)
    return 'A saved game could not be read and was left out. The whole list as it was is kept as "' .. kept
        .. '" in the saves folder.'
end

local notSaved = 'The game could not be saved. The game goes on, and what was saved before is kept.'

-- Options that did not parse were read as far as they go; the player is
-- told, and where the file as it was is kept.
local function TellRefusedOptions()
    local options = game.g_GameOptions.Instance()
    if not options.IsFileRefused() then
        return
    end
    local text = 'The options could not be read; those that could not are set as at a first start.'
    local kept = KeptName(options.GetRefusedFileName())
    if kept ~= '' then
        text = text .. ' The file is kept, untouched, as "' .. kept .. '" in the saves folder.'
    end
    TellPlayer(text)
end

-- A first start, or a start whose list of saved games was refused, makes
-- the player's profile and keeps it; the player is told of a refused list
-- and of a save that failed.
function EnsurePlayerProfile()
    local profiles = Profiles()
    if profiles.EnumProfiles() == 0 then
        local refused = profiles.GetCorruptFlag()
        profiles.CreateProfile('Player', true)
        local saved = SaveProfiles()
        if refused then
            TellPlayer(RefusedListNotice(profiles))
        end
        if saved == false then
            TellPlayer(notSaved)
        end
    else
        if KeptListName(profiles) ~= '' then
            TellPlayer(DroppedProfileNotice(KeptListName(profiles)))
        end
        if not profiles.GetCurrentProfile() then
            profiles.SetCurrentProfile(0)
        end
    end
    return profiles.GetCurrentProfile()
end

-- Every group starts silent; the menu's theme fades in.
local function StartMusic()
    local tracks = game.g_TrackManager.Instance()
    tracks.InitTracks()
    tracks.SetActiveGroup('menu_music')
end

function Run()
    sample.runs = sample.runs + 1
    StartMusic()
    TellRefusedOptions()
    EnsurePlayerProfile()
    OpenMainMenu()
end

-- "play": the menu goes and the level plays in a window of the desktop, to
-- the level's theme.
function PlayLevel()
    StartPlay(sample_level_id)
    game.g_TrackManager.Instance().SetActiveGroup('level_music')
    StartGame(OpenLevelWindow())
end

-- A save that failed is told at the next window.
local function TellFailedSave(saved)
    if saved == false then
        TellPlayer(notSaved)
    end
    return saved
end

-- Back to the menu: the play's progress is kept (once), the level's sounds
-- stop and the menu's theme comes back.
function LeaveLevel()
    TellFailedSave(KeepUnfinishedPlay())
    sample.play = nil
    StopLevelSounds()
    game.g_TrackManager.Instance().SetActiveGroup('menu_music')
end

-- found: the objects found; misses: the clicks on nothing; rightClicks: the
-- clicks in the scenes that did something.
function LevelEnded(found, misses, rightClicks)
    level_result = { found = found, misses = misses, right_clicks = rightClicks or 0 }
    local profile = game.g_ProfileManager.Instance().GetCurrentProfile()
    if profile then
        level_result.score = LevelScore(found, misses)
        level_result.position = AddLevelRecord(profile, found, misses)
        level_result.saved =
            TellFailedSave(KeepFinishedPlay(sample_level_id, level_result.score, found, level_result.right_clicks))
    end
    ShowLevelDone(found, misses)
end

-- A level played when the game closes is left as by the pause window.
function quest.OnClose()
    sample.closed = true
    if sample.play then
        KeepUnfinishedPlay()
    end
end
