-- Loops of pcalls inside loops of pcalls end at the same budget.
while true do
  pcall(function()
    while true do pcall(function() while true do end end) end
  end)
end
