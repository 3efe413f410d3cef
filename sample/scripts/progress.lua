-- The player's progress, kept in the current profile and written with it to
-- "saves.xml" whenever a level is left (finished, by the pause window's
-- "main menu", or with the game closing):
-- - the level's state (in game while played and after leaving it unfinished,
--   finished when done) and its level step, set once it was ever finished;
-- - the best score of each level (the variable "best_" .. level id) and the
--   points, the sum of those best scores: playing again can raise them only;
-- - the statistics: the time played in levels (GameTime) and, of it, the time
--   in the hidden-object scenes, the lock's mini-game left out (HogTime), both
--   in whole seconds of the game's time, paused time not counted; and, of the
--   finished levels, the clicks that did something in the scenes
--   (RightClicksInSuccess) and the objects found (HogObjectsFoundInSuccess);
--   a finished level counts as easy or hard by the difficulty it was played at.

local function Profile()
    return game.g_ProfileManager.Instance().GetCurrentProfile()
end

local function BestName(level)
    return 'best_' .. level
end

-- The play's clock: two timers of the game's time (which stops while the
-- game's window is in the background), the first stopped while the play is
-- paused, the second also while the lock's mini-game is open.
local function NewTimer()
    return bw.core.CTimerWrapper(bw.core.g_Application.GetTimeManager().AttachTimer(nil))
end

local function StartPlayClock()
    sample.play = { game = NewTimer(), hog = NewTimer(), paused = false, in_mini_game = false, stopped = {} }
end

-- Each timer stops while what it leaves out lasts (a timer counts its pauses:
-- each is paused or resumed once a change).
local function ShowClock(play)
    local stops = { game = play.paused, hog = play.paused or play.in_mini_game }
    for name, stop in pairs(stops) do
        if (play.stopped[name] or false) ~= stop then
            play.stopped[name] = stop
            play[name].Get().Pause(stop)
        end
    end
end

-- What the play is doing (paused, in_mini_game) changes, and its clock with it.
local function SetPlay(field, value)
    if sample.play then
        sample.play[field] = value
        ShowClock(sample.play)
    end
end

function PausePlayClock(paused)
    SetPlay('paused', paused)
end

-- The level's state tells of its mini-game (scripts/game_engine/chestlock.lua).
function MiniGameShown(shown)
    SetPlay('in_mini_game', shown)
end

-- The play's times go into the statistics once, as whole seconds.
local function KeepPlayTimes(stats)
    local play = sample.play
    if not play or play.kept then
        return
    end
    play.kept = true
    stats.GameTime = stats.GameTime + math.floor(play.game.Get().GetTime() / 1000)
    stats.HogTime = stats.HogTime + math.floor(play.hog.Get().GetTime() / 1000)
end

-- The profile's step is the level, in the state given.
local function RecordLevelState(level, state)
    local profile = Profile()
    if not profile then
        return nil
    end
    profile.SetStepType(game.CProfile.GameStepTypeLevel)
    profile.SetStep(level)
    profile.SetLevelState(state)
    return profile
end

-- The high-score table tells games apart by their game GUID: a profile
-- plays one game of the sample, named by the profile's own GUID.
local function NameTheGame(profile)
    if profile.GetGameGUID().c_str() == '' then
        profile.SetGameGUID(profile.GetGUID())
    end
end

-- The level starts: the profile's step is the level, in game; the clock runs.
function StartPlay(level)
    local profile = RecordLevelState(level, game.CProfile.LevelStateTypeInGame)
    if profile then
        NameTheGame(profile)
    end
    StartPlayClock()
end

-- The level left before its end: its times are kept; whether the profile
-- was written (nil where there are no saves).
function KeepUnfinishedPlay()
    local profile = Profile()
    if not profile or not sample.play or sample.play.kept then
        return nil
    end
    KeepPlayTimes(profile.GetAchievementsStats())
    return SaveProfiles()
end

-- The level finished with this score: the profile records it as finished,
-- its best score, points and statistics; whether it was written.
function KeepFinishedPlay(level, score, found, rightClicks)
    local profile = RecordLevelState(level, game.CProfile.LevelStateTypeFinished)
    if not profile then
        return nil
    end
    profile.SetLevelStepAvailable(level)
    local best = profile.GetVariableValue(BestName(level))
    if score > best then
        profile.SetPointsCount(profile.GetPointsCount() + score - best)
        profile.SetVariableValue(BestName(level), score)
    end
    local stats = profile.GetAchievementsStats()
    stats.HogObjectsFoundInSuccess = stats.HogObjectsFoundInSuccess + found
    stats.RightClicksInSuccess = stats.RightClicksInSuccess + rightClicks
    if game.g_GameOptions.Instance().GetDificultyLevel() == game.CGameOptions.DificultyLevelHard then
        stats.AddHardLevel(level)
    else
        stats.AddEasyLevel(level)
    end
    KeepPlayTimes(stats)
    return SaveProfiles()
end

-- What the menu tells of a level: finished (ever), begun or new; its best score.
function LevelProgress(level)
    local profile = Profile()
    if not profile then
        return 'new', 0
    end
    local best = profile.GetVariableValue(BestName(level))
    if profile.IsLevelStepAvailable(level) then
        return 'finished', best
    end
    if profile.GetStep().c_str() == level and profile.GetLevelState() == game.CProfile.LevelStateTypeInGame then
        return 'begun', best
    end
    return 'new', best
end
