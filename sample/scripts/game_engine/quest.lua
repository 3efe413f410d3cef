-- The quest script of a hidden-object level, run in the state "qe_level":
-- qe.StartLevel calls quest.StartLevel with the level; the scene widget
-- turns clicks into the click protocol below; a found object goes into the
-- inventory, leaves its scene and is struck off the list of what to find;
-- the chest opens by the lock's mini-game (chestlock.lua); when every object
-- to find is found the level ends and "main" is told through LevelEnded,
-- with the finds, the misses and the clicks that did something.
quest = {}

local Flags = qe.CBaseSceneObject
local Widget = bw.gui.CBaseWidget

bw.lua.CLua.GetLua('qe_level').LoadScript('scripts/game_engine/chestlock.lua')

-- Texts reach the script as strings or as std.string objects.
local function Text(value)
    if type(value) == 'userdata' then
        return value.c_str()
    end
    return value
end

-- A number of the layout's element, or the default.
local function Number(element, name, default)
    return tonumber(Text(element.GetValue(name))) or default
end

-- A colour of the layout's element ("#A R G B"), or the default.
local function ColourOf(element, name, default)
    local a, r, g, b = string.match(Text(element.GetValue(name)), '#(%d+)%s+(%d+)%s+(%d+)%s+(%d+)')
    if not b then
        return default
    end
    return bw.graphics.Color(tonumber(a), tonumber(r), tonumber(g), tonumber(b))
end

local function Templates()
    return bw.core.g_Application.GetSettings().GetChild('GUITemplates', false)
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

-- A click in a scene that did something (found, opened, went elsewhere).
function quest.right_click(position)
    quest.right_clicks = quest.right_clicks + 1
end

function wrong_click(position)
    quest.misses = quest.misses + 1
end

function clear_cursor()
    qe.g_Cursor.Instance().ClearCursor(false)
end

-- ---- The pointer and the hint.

-- The pointer shows a hand over what can be clicked. The level calls
-- SetGameCursor and DropGameCursor when the object under the mouse changes;
-- every mouse move sets the pointer back, so the widget of this table (over
-- the whole level, taking no clicks) sets the hand again on each move over
-- an object, and draws the object's hint beside the mouse.
cursor_lua_widget = {}

local function SetPointer(hand)
    local cursor = bw.gui.CCursor
    bw.gui.g_Cursor.Instance().SetCursor(hand and cursor.CursorHand or cursor.CursorPointer)
end

-- One table serves the one widget.
function cursor_lua_widget.__CreateInstance()
    return ''
end

function cursor_lua_widget.AllowChangeCursor()
    return true
end

function cursor_lua_widget.SetGameCursor(id)
    SetPointer(true)
end

function cursor_lua_widget.DropGameCursor()
    SetPointer(false)
end

-- True while a window (the lock) lies over the level's.
local function Covered()
    local child = quest.window.GetChildWindow()
    return child and child.get() ~= nil
end

-- The object under the mouse; none while the level is covered.
local function FocusedObject()
    return quest.level and not quest.done and not Covered() and quest.level.GetFocusedObject()
end

function cursor_lua_widget.OnMouseMove(widget, position, modifiers, broadcast)
    if broadcast then
        quest.mouse = bw.misc.IntVector(position.X, position.Y)
        if FocusedObject() then
            SetPointer(true)
        end
    end
    return false
end

-- The hint as the quest cursor would draw it (left and top at the mouse plus
-- the hint offset, kept inside the work area's right edge), outlined in
-- black, at the mouse of the level's own input (the quest cursor's Draw
-- reads the system pointer, which a played back game does not move).
local HintText = bw.graphics.Color(255, 255, 255)
local HintOutline = bw.graphics.Color(20, 14, 10)
local Transparent = bw.graphics.Color(0, 0, 0, 0)
local Outline = { { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 } }

function cursor_lua_widget.DoDraw(widget, renderer)
    local cursor = qe.g_Cursor.Instance()
    local text = cursor.GetHintText()
    local font = quest.hint_font
    if Covered() then
        -- The mouse moves over that window now; its place is known again at the next move.
        quest.mouse = nil
    end
    if not quest.mouse or not font or not FocusedObject() or text.length() == 0 or not cursor.GetShowHints() or
        cursor.GetDisableHints() then
        return true
    end
    local offset = cursor.GetHintOffset()
    local left = math.min(quest.mouse.X + offset.X, 1024 - font.GetStringWidth(text))
    local top = quest.mouse.Y + offset.Y
    for _, shift in ipairs(Outline) do
        renderer.RenderString(font, text, left + shift[1], top + shift[2], -1, -1, 0, HintOutline, Transparent)
    end
    renderer.RenderString(font, text, left, top, -1, -1, 0, HintText, Transparent)
    return true
end

local function AddCursorWidget(window)
    local widget = bw.gui.CLuaWidget('cursor', 20, bw.gui.CWidget.BroadcastOnMouseMove)
    widget.SetLua('qe_level')
    widget.SetOverloadTable('cursor_lua_widget')
    window.AddWidget(widget)
    quest.hint_font = bw.core.g_Application.GetFontManager().GetItem('sans16')
    qe.g_Cursor.Instance().SetHintFont('sans16')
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

-- The game's window lost or took the focus; the engine pauses the time and
-- the sounds itself.
function game.OnActivate(active)
end

-- ---- The level.

-- Visits what a walk of holders holds, in order.
local function Each(walk, visit)
    while not walk.IsEnd() do
        visit(walk.Get().get())
        walk.Next()
    end
end

-- The objects a player must find, in the order of the level's scenes: every
-- object that takes clicks and is needed, groups included.
local function ObjectsToFind(level)
    local found = {}
    Each(level.GetScenes(), function(scene)
        Each(scene.GetObjects(), function(object)
            if not object.ReadObjectFlag(Flags.ObjectFlagDisable) and
                not object.ReadObjectFlag(Flags.ObjectFlagDoNotNeed) then
                found[#found + 1] = object
            end
        end)
    end)
    return found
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

-- ---- The list of what to find (the "find_list" of the level's layout).

-- A child of the window (at any depth) as the class named, or nil.
function quest.Child(window, id, class)
    local held = window.GetWidget(id, true)
    local widget = held and held.get()
    return widget and __cast(widget, class)
end

local function ShowProgress()
    local label = quest.Child(quest.window, 'progress', 'bw.gui.CLabelWidget')
    if label then
        label.SetText(string.format('%d of %d found', quest.found_count, quest.to_find))
        label.ResizeToFitText(false)
    end
end

local function AddFindList(layout, objects)
    quest.find_list = {}
    if not layout then
        return
    end
    local columnWidth = Number(layout, 'column_width', 128)
    local rowHeight = Number(layout, 'row_height', 24)
    local rows = Number(layout, 'rows', 3)
    local x, y = Number(layout, 'x', 0), Number(layout, 'y', 0)
    local layer = Number(layout, 'layer', 0)
    for index, object in ipairs(objects) do
        local label = bw.gui.CLabelWidget()
        label.Load(layout, Templates())
        label.SetText(object.GetHint())
        label.ResizeToFitText(false)
        local left = x + math.floor((index - 1) / rows) * columnWidth
        local top = y + ((index - 1) % rows) * rowHeight
        label.SetOffset(left, top)
        quest.window.AddWidget(label)
        local strike = bw.gui.CImageWidget(Text(layout.GetValue('strike_image')), 'strike', layer + 1, 0)
        strike.SetSize(label.GetSize().X + 6, 3)
        strike.SetOffset(left - 3, top + math.floor(label.GetSize().Y / 2))
        strike.AddFlags(Widget.FlagHidden)
        quest.window.AddWidget(strike)
        quest.find_list[Text(object.GetFullId())] = { label = label, strike = strike }
    end
    quest.found_color = ColourOf(layout, 'found_color', bw.graphics.Color(255, 255, 255))
end

-- The object's line of the list is struck through and greyed.
local function StrikeOff(object)
    local line = quest.find_list[Text(object.GetFullId())]
    if line then
        line.strike.RemFlags(Widget.FlagHidden)
        line.label.SetColor(quest.found_color)
    end
end

-- The game's state "main" runs the call, when it is there.
function quest.TellGame(call)
    local main = bw.lua.CLua.GetLua('main')
    if main then
        main.Run(call)
    end
end

-- The scene stays, under the window the game opens to say the level is done.
-- The click that found the last object is a right click too, though the
-- scene widget tells it only after the object's script, so after this.
local function Finish()
    quest.done = true
    SetPointer(false)
    quest.TellGame(string.format('if LevelEnded then LevelEnded(%d, %d, %d) end', quest.found_count, quest.misses,
        quest.right_clicks + 1))
end

-- Puts the object into the inventory, behind the last one, takes it out of
-- its scene and strikes it off the list.
local function Take(object)
    local box = quest.box
    local count = box.EnumObjects()
    local last = count > 0 and box.GetObject(count - 1).Item.get() or nil
    box.InsertObject(object, last)
    object.RaiseObjectFlag(Flags.ObjectFlagRemoved)
    -- What left the scene is under the mouse no more.
    quest.level.UpdateFocusedObject(nil)
    quest.SetModifyFlag(true)
    quest.found_count = quest.found_count + 1
    StrikeOff(object)
    ShowProgress()
    if quest.found_count == quest.to_find then
        Finish()
    end
end

-- window: nil, or the window to play in; level: the level to play; id: the
-- scene to show first; settings: the level's layout ("inventory",
-- "find_list").
function quest.StartLevel(window, level, id, settings, first, second, flag)
    qe.g_LuaThreadManager.Instance().SetLua(bw.lua.CLua.GetLua('qe_level'))
    quest.level = level
    -- Area outlines are the editor's; a player sees only the scene.
    level.SetShowChildSceneAreas(false)
    quest.found_count = 0
    quest.misses = 0
    quest.right_clicks = 0
    quest.done = false
    local objects = ObjectsToFind(level)
    quest.to_find = #objects
    Each(level.GetScenes(), function(scene) scene.UpdateTotalChildList() end)

    quest.window = LevelWindow(window)
    -- The scene lies under what the window shows already (a widget of layer 0
    -- would go on top).
    quest.scene_widget = qe.CSceneWidget()
    quest.scene_widget.SetLayer(1)
    quest.window.AddWidget(quest.scene_widget)

    quest.box = qe.CObjectsBox()
    quest.inventory = qe.CObjectsBoxWidget()
    if settings then
        quest.inventory.Load(settings.GetChild('inventory', true), Templates())
    end
    quest.inventory.SetObjectsBox(quest.box)
    quest.window.AddWidget(quest.inventory)
    AddFindList(settings and settings.GetChild('find_list', true), objects)
    AddCursorWidget(quest.window)
    ShowProgress()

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

-- The closed chest opens by its lock's mini-game; the open one is taken.
function quest.open_chest(object)
    local chest = __cast(object, 'qe.CSceneGroup')
    quest.SetModifyFlag(true)
    if chest.IsCurrent('closed') then
        quest.chest = chest
        chest_lock.Open(quest.window)
    else
        Take(object)
    end
end

-- The lock's game is won: the chest shows its open state.
function quest.unlock_chest()
    if quest.chest then
        quest.chest.SetCurrent('open', false, 0, nil)
    end
end
