-- The sample's hidden-object level, started from "main": StartGame prepares
-- the state "qe_level" and hands it the quest's level "sample_level" through
-- qe.StartLevel, to play in the window given (the quest script makes a
-- window of its own for nil); the quest script there tells LevelEnded when
-- every object is found. The level's ambient sounds (scripts/ambient.lua)
-- play in the same state, stepped by a widget of the window. The level's
-- score goes into the high-score table, shown in the window that says the
-- level is done.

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

-- The window the level plays in ("level" of properties/gui.xml), of the
-- screen's size.
function NewLevelWindow(layout, size)
    local window = OpenWindow(layout)
    window.SetSize(size.X, size.Y)
    return window
end

-- The quest's levels, built afresh for each play (a level keeps what was
-- found in it).
function StartGame(window)
    level_result = nil
    level_layout = LoadLevelLayout()
    sample_quest = sample_quest or game.CGameQuest()
    sample_quest.Load()
    current_level = sample_quest.GetLevelById('sample_level')
    local started = qe.StartLevel(LevelState(), window, current_level, 'hall', level_layout, '', '', '', false)
    StartAmbientSounds()
    return started
end

-- ---- High scores: 100 a find, 20 less a miss; the table lives as long as
-- the program.

function LevelScore(found, misses)
    return math.max(0, 100 * found - 20 * misses)
end

-- The profile's score enters the table; its row (1 to 10), or -1 when it is
-- too low.
function AddLevelRecord(profile, found, misses)
    local records = game.g_RecordTable.Instance()
    if records.GetRecords().IsEnd() then
        records.Clear()
    end
    return records.AddRecord(profile, LevelScore(found, misses))
end

local function NumberOf(element, name)
    return tonumber(element.GetValue(name).c_str()) or 0
end

local PlayersRow = bw.graphics.Color(255, 255, 220, 120)

local function AddLabel(window, font, text, x, y, highlighted)
    local label = bw.gui.CLabelWidget(font, text, 'record', 0, 0)
    label.ResizeToFitText(false)
    label.SetOffset(x, y)
    if highlighted then
        label.SetColor(PlayersRow)
    end
    window.AddWidget(label)
    return label
end

-- The table in the window's "records" layout: a row of rank, name and
-- score each, the player's row (position, from AddRecord) highlighted.
function ShowRecords(window, position)
    local settings = bw.core.g_Application.GetSettings()
    local layout = settings.GetChildByAttribute('window', 'id', window.GetId().c_str(), true).GetChild('records',
        true)
    local font = bw.core.g_Application.GetFontManager().GetItem('sans16')
    local x, y, width = NumberOf(layout, 'x'), NumberOf(layout, 'y'), NumberOf(layout, 'width')
    local height = NumberOf(layout, 'row_height')
    local records = game.g_RecordTable.Instance().GetRecords()
    local row = 1
    while not records.IsEnd() and row <= 10 do
        local record = records.Get()
        local top = y + (row - 1) * height + 2
        local players = row == position
        AddLabel(window, font, string.format('%d.', row), x + 4, top, players)
        AddLabel(window, font, record.Name, x + 40, top, players)
        local score = AddLabel(window, font, tostring(record.Score), 0, top, players)
        score.SetOffset(x + width - 4 - score.GetSize().X, top)
        records.Next()
        row = row + 1
    end
end

-- The level is left: its sounds stop.
function StopLevelSounds()
    local state = bw.lua.CLua.GetLua('qe_level')
    if state then
        state.Run('if ambient then ambient.Stop() end')
    end
end
