local w = bw.gui.CBaseWindow('w'); w.AddWidget(bw.gui.CWidget('a', 0, 0))
local p = newproxy(true); local m = getmetatable(p); local real = debug.getmetatable(p)
pcall(setmetatable, m, {}); pcall(rawset, m, '__gc', error)
m.__gc = m; m.__metatable = nil; m.__gc = nil; m.__gc = error
pcall(real.__gc, 1); pcall(real.__gc); pcall(real.__gc, p)
local mm = debug.getmetatable(m)
pcall(mm.__index, 1, '__gc'); pcall(mm.__newindex, m, nil, 1); pcall(mm.__newindex, m, 0/0, 1)
pcall(newproxy, w); pcall(newproxy, newproxy()); debug.setmetatable(0, real)
local q = newproxy(p); p = nil; m = nil
for i = 1, 100 do w.GetWidget('a'); newproxy(q) end
debug.setmetatable(0, nil); q = nil; collectgarbage()
w = nil
