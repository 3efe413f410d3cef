-- The quest script of a hidden-object level, run in the state "qe_level":
-- qe.StartLevel calls quest.StartLevel with the level; the scene widget
-- turns clicks into the click protocol below; a found object goes into the
-- inventory and leaves its scene; when every object to find is found the
-- level ends and "main" is told through LevelEnded.
quest = {}

local Flags = qe.CBaseSceneObject

-- Texts reach the script as strings or as std.string objects.
local function Text(value)
    if type(value) == 'userdata' then
        return value.c_str()
    end
    return value
end

-- ---- Script threads: object scripts run as coroutines, stepped each tick.

local threads = {}

function CreateScript(name, object)
    local thread = coroutine.create(_G[name])
    local ok, message = coroutine.resume(thread, object)
    if not ok then
        error(message)
    end
    if coroutine.status(thread) ~= 'dead' then
        threads[#threads + 1] = thread
    end
end

function ManageThreads()
    local running = {}
    for _, thread in ipairs(threads) do
        local ok, message = coroutine.resume(thread)
        if not ok then
            error(message)
        end
        if coroutine.status(thread) ~= 'dead' then
            running[#running + 1] = thread
        end
    end
    threads = running
end

-- A click waits while an object script still runs.
function IsClikThread()
    return #threads > 0
end

-- ---- The click protocol of the scene widget.

local modified = false

function quest.SetModifyFlag(value)
    modified = value
end

function quest.GetModifyFlag()
    return modified
end

function quest.SetClickPos(position)
    quest.click_pos = position
end

function quest.SetScriptObject(object)
    quest.script_object = object
end

function empty_script_function()
end

function pre_click_event()
end

function post_click_event()
end

function wrone_item_click()
end

function quest.right_click(position)
end

function wrong_click(position)
    quest.misses = quest.misses + 1
end

function clear_cursor()
    qe.g_Cursor.Instance().ClearCursor(false)
end

-- The pointer shows a hand over what can be clicked.
cursor_lua_widget = {}

function cursor_lua_widget.AllowChangeCursor()
    return true
end

function cursor_lua_widget.SetGameCursor(id)
    bw.gui.g_Cursor.Instance().SetCursor(bw.gui.CCursor.CursorHand)
end

function cursor_lua_widget.DropGameCursor()
    bw.gui.g_Cursor.Instance().SetCursor(bw.gui.CCursor.CursorPointer)
end

function quest._OnCloseScene(widget, flag)
end

function quest.OnCloseScene(widget, flag)
end

function quest.OnLevelChanged()
end

function quest.OnClose()
    return true
end

-- ---- The level.

-- Visits what a walk of holders holds, in order.
local function Each(walk, visit)
    while not walk.IsEnd() do
        visit(walk.Get().get())
        walk.Next()
    end
end

-- The objects a player must find: every object of the level's scenes that
-- takes clicks and is needed, groups included.
local function CountObjectsToFind(level)
    local count = 0
    Each(level.GetScenes(), function(scene)
        Each(scene.GetObjects(), function(object)
            if not object.ReadObjectFlag(Flags.ObjectFlagDisable) and
                not object.ReadObjectFlag(Flags.ObjectFlagDoNotNeed) then
                count = count + 1
            end
        end)
    end)
    return count
end

-- The window the level plays in: the one given, else a window of its own
-- that becomes the application's main window.
local function LevelWindow(window)
    if window then
        return window
    end
    local own = bw.gui.CBaseWindow('level')
    own.SetSize(1024, 768)
    bw.core.g_Application.SetMainWindow(own)
    return own
end

local function Finish()
    quest.done = true
    quest.window.RemoveWidget(quest.scene_widget)
    local main = bw.lua.CLua.GetLua('main')
    if main then
        main.Run(string.format('if LevelEnded then LevelEnded(%d, %d) end', quest.found_count, quest.misses))
    end
end

-- Puts the object into the inventory, behind the last one, and takes it out
-- of its scene.
local function Take(object)
    local box = quest.box
    local count = box.EnumObjects()
    local last = count > 0 and box.GetObject(count - 1).Item.get() or nil
    box.InsertObject(object, last)
    object.RaiseObjectFlag(Flags.ObjectFlagRemoved)
    quest.SetModifyFlag(true)
    quest.found_count = quest.found_count + 1
    if quest.found_count == quest.to_find then
        Finish()
    end
end

-- window: nil, or the window to play in; level: the level to play; id: the
-- scene to show first; settings: the level's layout ("inventory").
function quest.StartLevel(window, level, id, settings, first, second, flag)
    qe.g_LuaThreadManager.Instance().SetLua(bw.lua.CLua.GetLua('qe_level'))
    quest.level = level
    -- Area outlines are the editor's; a player sees only the scene.
    level.SetShowChildSceneAreas(false)
    quest.found_count = 0
    quest.misses = 0
    quest.done = false
    quest.to_find = CountObjectsToFind(level)
    Each(level.GetScenes(), function(scene) scene.UpdateTotalChildList() end)

    quest.window = LevelWindow(window)
    quest.scene_widget = qe.CSceneWidget()
    quest.window.AddWidget(quest.scene_widget)

    quest.box = qe.CObjectsBox()
    quest.inventory = qe.CObjectsBoxWidget()
    if settings then
        quest.inventory.Load(settings.GetChild('inventory', true), bw.core.CSettingsGroup('templates'))
    end
    quest.inventory.SetObjectsBox(quest.box)
    quest.window.AddWidget(quest.inventory)

    quest.first_scene = Text(id)
    level.RunLevelScript()
    level.RunStartLevelScript()
    -- A level whose start script shows no scene starts in the one named.
    if not quest.scene_widget.GetScene() then
        quest.show_scene(quest.first_scene)
    end
    return 1
end

-- ---- What the level's data calls (properties/quest.xml).

function quest.start_level(id)
    quest.level_id = id
end

function quest.show_scene(id)
    local scene = quest.level.GetSceneById(id)
    if not scene then
        return
    end
    quest.scene_widget.SetScene(scene)
    scene.RunSceneScript()
    quest.SetModifyFlag(true)
end

function quest.enter_scene(scene)
    quest.scene_id = Text(scene.GetId())
end

function quest.found(object)
    Take(object)
end

-- The chest opens at the first click and is taken at the next.
function quest.open_chest(object)
    local chest = __cast(object, 'qe.CSceneGroup')
    if chest.IsCurrent('closed') then
        chest.SetCurrent('open', false, 0, nil)
        quest.SetModifyFlag(true)
    else
        Take(object)
    end
end
