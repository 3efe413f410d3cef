-- Neither a finalizer of the script's own nor a hook of its own can be made.
local p = newproxy and newproxy(true)
if p then getmetatable(p).__gc = function() while true do end end end
p = nil
if debug.sethook then debug.sethook(function() while true do end end, '', 1) end
collectgarbage()
while true do end
