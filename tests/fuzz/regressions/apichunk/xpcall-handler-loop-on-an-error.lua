-- A handler that loops on an ordinary error is counted like any code.
while true do
  xpcall(error, function() while true do end end)
end
