-- Calls every callable of the state (listed by the host: callables() gives
-- {kind, owner, name, parameters, texts, const} rows) with nil, each wrong
-- type and extreme numbers in every argument position, and objects of the
-- parameter's class built with extreme contents; on live objects of the
-- row's class (derived ones through a cast, const ones for const rows), on
-- objects whose owner let them go, and on what pointed into owners that the
-- suite let go of: every few rows it drops its references to the objects it
-- made for the calls (the owners), collects, and then uses every holder
-- those calls left (the objects that took them, and what the calls handed
-- out from them).
-- skip(row) tells what must not run here (true: it would block or leave the
-- test) or runs only with plausible arguments ('plausible': the rows of
-- other namespaces, which give objects and let them go).
-- seeds holds objects of the state to start from: under a class name (an
-- object taken as its base class), or in its list part under its own type.
-- reportcount() gives the number of reports the state made so far.
-- Runs as a coroutine that yields after a call ran out of script memory.
-- Gives per row (by its index in rows) {attempts, returned, reported, failed,
-- memory}, and the number of calls made and of objects kept.
local rows, skip, seeds = ...

local probes = {n = 20, nil, true, false, '', 'x', {}, function() end, 0, -1, 0.5, 2 ^ 31 - 1, -2 ^ 31,
                2 ^ 32 - 1, 1e30, -1e30, 0 / 0, 1 / 0, -1 / 0, 'a much longer text than any fixed string holds ' ..
                string.rep('z', 300)}
-- What objects of value classes are built with, in every number of them.
local extremeNumbers = {2 ^ 31, -2 ^ 31, 2 ^ 31 - 1, 1e30, -1e30, 0 / 0, 1 / 0, -1 / 0}

-- Methods that let go of the object or of what it holds: each class's run
-- last, so that the others find the object as it was.
local releases = {Destroy = true, Clear = true, clear = true, RemoveAllWidgets = true, RemoveAllEffects = true,
                  Release = true, pop_back = true, pop_front = true, RemoveChildWindow = true, ClearStates = true,
                  ClearObjectsList = true, RemoveAllNodes = true, Stop = true, RemoveTimer = true,
                  RemoveGroupTimer = true}

local stats = {}
for i = 1, #rows do stats[i] = {attempts = 0, returned = 0, reported = 0, failed = 0, memory = 0} end

-- Objects by class name, from seeds and results; kept for the whole run.
-- Classes new to it wait in newClasses until their bases are learned.
local pool, poolSize, newClasses = {}, 0, {}
local function keep(value, as)
  if type(value) ~= 'userdata' then return end
  local name = as or __get_type(value)
  local list = pool[name]
  if not list then
    list = {}
    pool[name] = list
    newClasses[#newClasses + 1] = {name, value}
  end
  if #list < 3 then list[#list + 1] = value; poolSize = poolSize + 1 end
end

-- The class a parameter text names ("const bw.gui.CWidget&" -> bw.gui.CWidget).
local function classOf(text)
  return (text:gsub('^const ', ''):gsub('[&*]$', ''))
end
local numberTypes = {int = true, unsigned = true, float = true, double = true, short = true}
local function simpleValue(text)
  local bare = classOf(text)
  if numberTypes[bare] or bare:find('^enum ') or bare:find('unsigned') or bare:find('long') then return true, 1 end
  if bare == 'bool' then return true, true end
  if bare == 'char' or bare == 'wchar_t' then return true, 'a' end
  if text:find('char%*') or bare:find('string') or bare:find('String') then return true, 'a' end
  return false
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
for _, row in ipairs(rows) do row.list = split(row.texts, row.parameters) end

local calls, memoryErrors = 0, 0
local function callAndKeep(f, args, count)
  local results = {pcall(f, unpack(args, 1, count))}
  if not results[1] then return false, results[2] end
  local out = {}
  for i = 2, #results do
    if type(results[i]) == 'userdata' then out[#out + 1] = results[i] end
  end
  return true, out
end
-- One call of row i; its results (objects) or nil. Each call ends as a
-- normal return, a report, or (counted as failed) neither.
local function call(i, f, args, count)
  calls = calls + 1
  local s = stats[i]
  s.attempts = s.attempts + 1
  local before = reportcount()
  -- Taking a call's results in is plain Lua, which raises its own memory
  -- error outside the call: that is caught here too.
  local ran, ok, out = pcall(callAndKeep, f, args, count)
  local reported = reportcount() > before
  local failure = ran and out or ok
  if ran and ok then
    if reported then s.reported = s.reported + 1 else s.returned = s.returned + 1 end
  elseif tostring(failure):find('not enough memory') then
    -- The engine takes its reserve of memory for bound calls anew when it
    -- runs the suite on: a call that ran out waits for that.
    s.memory = s.memory + 1
    memoryErrors = memoryErrors + 1
    collectgarbage()
    coroutine.yield()
  elseif reported then
    s.reported = s.reported + 1
  else
    s.failed = s.failed + 1
    s.lastFailure = tostring(failure)
  end
  if calls % 64 == 0 then collectgarbage() else collectgarbage('step') end
  if ran and ok then return out end
end

-- The rows of each class; the method rows in the order they run in: every
-- class's releasing methods after its others.
local constructorsOf, methodsOf, methodOrder = {}, {}, {}
for pass = 1, 2 do
  for i, row in ipairs(rows) do
    local isMethod = row.kind == 'method' or row.kind == 'operator'
    local releasing = row.kind == 'method' and releases[row.name] ~= nil
    if row.kind == 'constructor' and pass == 1 then
      constructorsOf[row.owner] = constructorsOf[row.owner] or {}
      table.insert(constructorsOf[row.owner], i)
    elseif isMethod and releasing == (pass == 2) then
      methodsOf[row.owner] = methodsOf[row.owner] or {}
      table.insert(methodsOf[row.owner], i)
    end
  end
end
for pass = 1, 2 do
  for i, row in ipairs(rows) do
    if (row.kind == 'method' or row.kind == 'operator') and
       (row.kind == 'method' and releases[row.name] ~= nil) == (pass == 2) then
      methodOrder[#methodOrder + 1] = i
    end
  end
end

-- The classes an object's class converts to (its bases, learned once per
-- class from one object), and the other way round the classes of the pool
-- that convert to a class.
local basesOf, derivedOf = {}, {}
local function learnBases(object)
  local class = __get_type(object)
  if basesOf[class] then return basesOf[class] end
  local bases = {}
  basesOf[class] = bases
  for owner in pairs(methodsOf) do
    if owner ~= class and __cast(object, owner) ~= nil then bases[#bases + 1] = owner end
  end
  return bases
end
local function noteClass(name, object)
  for _, base in ipairs(learnBases(object)) do
    derivedOf[base] = derivedOf[base] or {}
    table.insert(derivedOf[base], name)
  end
end
-- Derived objects stand for their bases through a cast; a const view is
-- another userdata of the same object.
local function viewAs(object, class, const)
  local view = object
  if __get_type(object) ~= class or const then view = __cast(object, class) end
  if view and const then __const(view) end
  return view
end
local function learnNewClasses()
  while #newClasses > 0 do
    local entry = table.remove(newClasses)
    noteClass(entry[1], entry[2])
  end
end
-- Up to limit objects of the class (or of classes that convert to it).
local function objectsOf(class, const, limit)
  learnNewClasses()
  local found = {}
  for _, object in ipairs(pool[class] or {}) do
    if #found >= limit then return found end
    found[#found + 1] = viewAs(object, class, const)
  end
  for _, name in ipairs(derivedOf[class] or {}) do
    if #found >= limit then break end
    local view = viewAs(pool[name][1], class, const)
    if view then found[#found + 1] = view end
  end
  return found
end

for name, value in pairs(seeds or {}) do
  if type(name) == 'number' then keep(value) else keep(value, name) end
end

-- A new object of the class that only the suite holds (an owner it can let
-- go of), from a constructor whose parameters are all plain values; nil when
-- the class has none.
local freshRow = {}
local function fresh(class)
  if freshRow[class] == false then return nil end
  for _, i in ipairs(constructorsOf[class] or {}) do
    local row = rows[i]
    if (freshRow[class] == nil or freshRow[class] == i) and skip(row) ~= true then
      local args, plain = {}, true
      for p = 1, row.parameters do
        local simple, value = simpleValue(row.list[p])
        plain = plain and simple
        args[p] = value
      end
      if plain then
        local made = call(i, _G.callall_lookup(row.owner), args, row.parameters)
        if made and made[1] and __get_type(made[1]) == class then
          freshRow[class] = i
          return made[1]
        end
      end
    end
  end
  freshRow[class] = false
  return nil
end

-- Objects of value classes with extreme contents: every number of a
-- constructor that takes numbers only set to one extreme, and constructors
-- of such objects.
local extremeCache = {}
local function extremes(class)
  if extremeCache[class] then return extremeCache[class] end
  local made = {}
  extremeCache[class] = made
  for _, i in ipairs(constructorsOf[class] or {}) do
    local row = rows[i]
    if row.parameters > 0 and skip(row) ~= true then
      local numeric, fromClasses = true, true
      for p = 1, row.parameters do
        local bare = classOf(row.list[p])
        numeric = numeric and numberTypes[bare] ~= nil
        fromClasses = fromClasses and not simpleValue(row.list[p]) and bare ~= class
      end
      for k, e in ipairs(extremeNumbers) do
        local args = {}
        for p = 1, row.parameters do
          if numeric then args[p] = e
          elseif fromClasses then
            local inner = extremeCache[classOf(row.list[p])]
            args[p] = inner and inner[k]
          end
        end
        if numeric or (fromClasses and args[1] ~= nil) then
          local out = call(i, _G.callall_lookup(row.owner), args, row.parameters)
          if out and out[1] then made[#made + 1] = out[1] end
        end
      end
    end
  end
  return made
end

-- A plausible value for a parameter, or an object that only the suite holds
-- (listed in owners) when lend is set and the class has a plain constructor.
-- A text parameter whose class is declared takes an object of it when the
-- pool has one: it chooses that overload over one for another text.
local function plausible(text, lend, owners, textObject)
  local class = classOf(text)
  local simple, value = simpleValue(text)
  if simple then
    local list = pool[class]
    if textObject and list and list[textObject] then return list[textObject] end
    return value
  end
  if lend then
    local object = fresh(class)
    if object then
      owners[#owners + 1] = object
      return object
    end
  end
  local found = objectsOf(class, text:find('^const ') ~= nil, 1)
  return found[1]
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

-- Owners to let go of and holders to use afterwards.
local owners, holders, pending = {}, {}, 0
local function hold(list)
  for _, object in ipairs(list or {}) do holders[#holders + 1] = object end
end

-- Every method row of the object's class (and of its bases), once, with
-- plausible arguments.
local function use(object)
  local class = __get_type(object)
  local classes = {class}
  for _, base in ipairs(learnBases(object)) do classes[#classes + 1] = base end
  for _, owner in ipairs(classes) do
    local list = methodsOf[owner]
    if list then
      for _, i in ipairs(list) do
        local row = rows[i]
        if skip(row) ~= true then
          local view = viewAs(object, owner, row.const)
          if view then
            local args = {}
            for p = 1, row.parameters do args[p] = plausible(row.list[p]) end
            if row.kind == 'method' then
              call(i, function(...) return view[row.name](...) end, args, row.parameters)
            else
              -- An operator's first operand is the object (the row's texts name it too).
              local meta = getmetatable(view)
              local op = meta and meta[row.name]
              if op and row.parameters > 0 then
                args[1] = view
                call(i, op, args, row.parameters)
              end
            end
          end
        end
      end
    end
  end
  return class
end
-- Drops the owners, collects (a handle that keeps another goes one round
-- after it was finalised), then uses the holders.
local function letGo()
  owners = {}
  for _ = 1, 6 do collectgarbage() end
  local list = holders
  holders = {}
  for _, object in ipairs(list) do use(object) end
  collectgarbage()
  pending = 0
end
local function step()
  pending = pending + 1
  if pending >= 16 then letGo() end
end

-- Every argument position with every probe, objects of other classes and,
-- for value classes, objects with extreme contents; the others plausible;
-- then all plausible. target(args, n) makes the call.
local function exercise(row, target, self, light)
  local base = {}
  for p = 1, row.parameters do base[p] = plausible(row.list[p]) end
  -- An operator's first operand is the object (the row's texts name it too).
  if self ~= nil and row.parameters > 0 then base[1] = self end
  local results = target(base, row.parameters)
  -- Text parameters as objects of their declared classes too (each of the
  -- pool's: one may have gone with its container).
  for k = 1, 3 do
    local objects, any = {}, false
    for p = 1, row.parameters do
      objects[p] = plausible(row.list[p], false, nil, k)
      any = any or (type(objects[p]) == 'userdata' and type(base[p]) ~= 'userdata')
    end
    if self ~= nil and row.parameters > 0 then objects[1] = self end
    if any then target(objects, row.parameters) end
  end
  if skip(row) == 'plausible' or light then return results end
  local function vary(p, value)
    local args = {}
    for q = 1, row.parameters do args[q] = base[q] end
    args[p] = value
    target(args, row.parameters)
  end
  for p = 1, row.parameters do
    for k = 1, probes.n do vary(p, probes[k]) end
    -- Objects of a few other classes in that position, a different few each time.
    for _ = 1, 4 do
      local other = foreign()
      if other ~= nil then vary(p, other) end
    end
    if not simpleValue(row.list[p]) then
      for _, object in ipairs(extremes(classOf(row.list[p]))) do vary(p, object) end
    end
  end
  -- One argument too many and none at all.
  local more = {}
  for q = 1, row.parameters do more[q] = base[q] end
  more[row.parameters + 1] = 1
  target(more, row.parameters + 1)
  target({}, 0)
  return results
end

local function lookup(path)
  local value = _G
  for part in path:gmatch('[^%.]+') do
    if type(value) ~= 'table' and type(value) ~= 'userdata' then return nil end
    value = value[part]
  end
  return value
end
_G.callall_lookup = lookup

-- Arguments the suite alone holds, for a call whose result keeps them.
local function lent(row)
  local args = {}
  for p = 1, row.parameters do args[p] = plausible(row.list[p], true, owners) end
  return args
end

-- Functions by their full name, constructors through their class table; what
-- they make keeps the owners they were given.
local function runGlobals(kind, path, light)
  for i, row in ipairs(rows) do
    if row.kind == kind and skip(row) ~= true then
      local f = lookup(path(row))
      if f then
        local out = exercise(row, function(args, n) return call(i, f, args, n) end, nil, light)
        for _, object in ipairs(out or {}) do keep(object) end
        if not light then
          hold(call(i, f, lent(row), row.parameters))
          step()
        end
      end
    end
  end
end

local function methodTarget(i, row, object)
  if row.kind == 'method' then
    return function(args, n) return call(i, function(...) return object[row.name](...) end, args, n) end
  end
  local meta = getmetatable(object)
  local op = meta and meta[row.name]
  if not op then return nil end
  return function(args, n) return call(i, op, args, n) end, object
end

-- Methods and operators on the pool's objects; then on an object that only
-- the suite holds: it keeps the owners it was given, and what it hands out
-- keeps it.
local function runMethods(withOwners)
  for _, i in ipairs(methodOrder) do
    local row = rows[i]
    if skip(row) ~= true then
      for _, object in ipairs(objectsOf(row.owner, row.const, 3)) do
        local target, self = methodTarget(i, row, object)
        if target then
          local out = exercise(row, target, self)
          for _, made in ipairs(out or {}) do keep(made) end
        end
      end
      if withOwners then
        local own = fresh(row.owner)
        if own then
          local view = viewAs(own, row.owner, row.const)
          local target, self = nil, nil
          if view then target, self = methodTarget(i, row, view) end
          if target then
            holders[#holders + 1] = own
            local args = lent(row)
            if self ~= nil and row.parameters > 0 then args[1] = self end
            target(args, row.parameters)
          end
          -- And a second one that goes, whose results stay.
          local other = fresh(row.owner)
          view = other and viewAs(other, row.owner, row.const)
          target, self = nil, nil
          if view then target, self = methodTarget(i, row, view) end
          if target then
            local args = {}
            for p = 1, row.parameters do args[p] = plausible(row.list[p]) end
            if self ~= nil and row.parameters > 0 then args[1] = self end
            hold(target(args, row.parameters))
            owners[#owners + 1] = other
          end
          own, other, view, target, self = nil, nil, nil, nil, nil
          step()
        end
      end
    end
  end
  letGo()
end

-- Objects first (constructors, then what functions and methods give), then
-- everything on them; then the engine lets go of what it owns and every
-- method runs again on what the script still holds.
runGlobals('constructor', function(row) return row.owner end)
runGlobals('function', function(row) return row.name end)
letGo()
runMethods(true)
-- Once more with the objects the pool has gained since.
runGlobals('constructor', function(row) return row.owner end, true)
runGlobals('function', function(row) return row.name end, true)
for i, row in ipairs(rows) do
  if row.kind == 'method' and row.parameters == 0 and releases[row.name] and skip(row) ~= true then
    for _, object in ipairs(pool[row.owner] or {}) do call(i, function() return object[row.name]() end, {}, 0) end
  end
end
for _ = 1, 6 do collectgarbage() end
runMethods(false)
return stats, calls, poolSize, memoryErrors
