-- A pcall in a loop once caught the budget's error and gave the next loop a
-- budget of its own: the input never ended.
while true do
  pcall(function() while true do end end)
end
