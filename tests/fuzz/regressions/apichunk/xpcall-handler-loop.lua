-- The handler of an error raised by the budget would run unhooked: it is
-- not called for that error.
while true do
  xpcall(function() while true do end end, function() while true do end end)
end
