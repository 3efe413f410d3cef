-- Calls every callable of the state (listed by the host: callables() gives
-- {kind, owner, name, parameters, texts, const} rows) with nil, each wrong
-- type and extreme numbers in every argument position, on live objects and
-- on objects whose owner let them go, collecting garbage between calls.
-- skip(row) tells what must not run here (true: it would block or leave the
-- test) or runs only with plausible arguments ('plausible': the rows of
-- other namespaces, which give objects and let them go).
-- seeds holds objects of the state to start from: under a class name (an
-- object taken as its base class), or in its list part under its own type.
-- Runs as a coroutine that yields after a call ran out of script memory.
-- Gives the number of calls made, of objects kept, of calls that ran out
-- of memory and of rows called with every probe.
local rows, skip, seeds = ...

local probes = {n = 20, nil, true, false, '', 'x', {}, function() end, 0, -1, 0.5, 2 ^ 31 - 1, -2 ^ 31,
                2 ^ 32 - 1, 1e30, -1e30, 0 / 0, 1 / 0, -1 / 0, 'a much longer text than any fixed string holds ' ..
                string.rep('z', 300)}

-- Objects by class name, from constructors and results.
local pool, poolSize = {}, 0
local function keep(value, as)
  if type(value) ~= 'userdata' then return end
  local name = as or __get_type(value)
  local list = pool[name]
  if not list then list = {}; pool[name] = list end
  if #list < 3 then list[#list + 1] = value; poolSize = poolSize + 1 end
end

for name, value in pairs(seeds or {}) do
  if type(name) == 'number' then keep(value) else keep(value, name) end
end

-- The class a parameter text names ("const bw.gui.CWidget&" -> bw.gui.CWidget).
local function classOf(text)
  return (text:gsub('^const ', ''):gsub('[&*]$', ''))
end
local numberTypes = {int = true, unsigned = true, float = true, double = true, short = true, char = false}
local function plausible(text)
  local bare = classOf(text)
  if numberTypes[bare] or bare:find('^enum ') or bare:find('unsigned') or bare:find('long') then return 1 end
  if bare == 'bool' then return true end
  if bare == 'char' or bare == 'wchar_t' then return 'a' end
  if text:find('char%*') or bare:find('string') or bare:find('String') then return 'a' end
  local list = pool[bare]
  if list and #list > 0 then return list[1] end
  return nil
end
local function split(texts, count)
  local out = {}
  if count == 0 then return out end
  -- Types hold no ', ' except inside template brackets.
  local depth, start = 0, 1
  for i = 1, #texts do
    local c = texts:sub(i, i)
    if c == '<' then depth = depth + 1 elseif c == '>' then depth = depth - 1
    elseif c == ',' and depth == 0 and texts:sub(i + 1, i + 1) == ' ' then
      out[#out + 1] = texts:sub(start, i - 1); start = i + 2
    end
  end
  out[#out + 1] = texts:sub(start)
  return out
end

-- The next object of the pool, going round the classes.
local cursor
local function foreign()
  if next(pool) == nil then return nil end
  local name, list = next(pool, cursor)
  if name == nil then name, list = next(pool) end
  cursor = name
  return list[#list]
end

local calls, memoryErrors, exercised = 0, 0, 0
local function callAndKeep(f, args, count)
  local results = {pcall(f, unpack(args, 1, count))}
  if not results[1] then return false, results[2] end
  for i = 2, #results do keep(results[i]) end
  return true
end
local function call(f, args, count)
  calls = calls + 1
  -- Taking a call's results in is plain Lua, which raises its own memory
  -- error outside the call: that is caught here too.
  local ran, ok, err = pcall(callAndKeep, f, args, count)
  local failure = ran and err or ok
  -- The engine takes its reserve of memory for bound calls anew when it
  -- runs the suite on: a call that ran out waits for that.
  if not (ran and ok) and tostring(failure):find('not enough memory') then
    memoryErrors = memoryErrors + 1
    collectgarbage()
    coroutine.yield()
  end
  if calls % 64 == 0 then collectgarbage() else collectgarbage('step') end
end

-- Every argument position with every probe, the others plausible; then
-- all plausible. target(args) makes the call.
local function exercise(row, target)
  local texts = split(row.texts, row.parameters)
  local base = {}
  for p = 1, row.parameters do base[p] = plausible(texts[p] or '') end
  target(base, row.parameters)
  if skip(row) == 'plausible' then return end
  exercised = exercised + 1
  for p = 1, row.parameters do
    for k = 1, probes.n do
      local args = {}
      for q = 1, row.parameters do args[q] = base[q] end
      args[p] = probes[k]
      target(args, row.parameters)
    end
    -- Objects of a few other classes in that position, a different few each time.
    for k = 1, 4 do
      local other = foreign()
      if other ~= nil then
        local args = {}
        for q = 1, row.parameters do args[q] = base[q] end
        args[p] = other
        target(args, row.parameters)
      end
    end
  end
  -- One argument too many and none at all.
  local more = {}
  for q = 1, row.parameters do more[q] = base[q] end
  more[row.parameters + 1] = 1
  target(more, row.parameters + 1)
  target({}, 0)
end

local function lookup(path)
  local value = _G
  for part in path:gmatch('[^%.]+') do
    if type(value) ~= 'table' and type(value) ~= 'userdata' then return nil end
    value = value[part]
  end
  return value
end

-- Functions by their full name, constructors through their class table.
local function runGlobals(kind, path)
  for _, row in ipairs(rows) do
    if row.kind == kind and skip(row) ~= true then
      local f = lookup(path(row))
      if f then exercise(row, function(args, n) call(f, args, n) end) end
    end
  end
end
local function runMethods()
  for _, row in ipairs(rows) do
    if (row.kind == 'method' or row.kind == 'operator') and skip(row) ~= true then
      for _, object in ipairs(pool[row.owner] or {}) do
        if row.kind == 'method' then
          exercise(row, function(args, n)
            call(function(...) return object[row.name](...) end, args, n)
          end)
        else
          local meta = getmetatable(object)
          local op = meta and meta[row.name]
          if op then
            exercise(row, function(args, n) call(op, args, n) end)
          end
        end
      end
    end
  end
end

-- Objects first (constructors, then what functions and methods give), then
-- everything on them; then the engine lets go of what it owns and every
-- method runs again on what the script still holds.
runGlobals('constructor', function(row) return row.owner end)
runGlobals('function', function(row) return row.name end)
runMethods()
local releases = {Destroy = true, Clear = true, clear = true, RemoveAllWidgets = true, RemoveAllEffects = true,
                  Release = true, pop_back = true, pop_front = true, RemoveChildWindow = true, ClearStates = true,
                  ClearObjectsList = true, RemoveAllNodes = true, Stop = true}
for _, row in ipairs(rows) do
  if row.kind == 'method' and row.parameters == 0 and releases[row.name] and skip(row) ~= true then
    for _, object in ipairs(pool[row.owner] or {}) do call(function() return object[row.name]() end, {}, 0) end
  end
end
collectgarbage(); collectgarbage()
runMethods()
return calls, poolSize, memoryErrors, exercised
