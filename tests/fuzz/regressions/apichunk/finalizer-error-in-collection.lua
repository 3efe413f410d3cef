local w = bw.gui.CBaseWindow('w'); w.AddWidget(bw.gui.CWidget('a', 0, 0))
for k = 1, 200 do
  pcall(function()
    for i = 1, 50 do local p = newproxy(true); getmetatable(p).__gc = function() error('gc') end end
    for j = 1, 100 do w.GetWidget('a') end
  end)
  collectgarbage()
end
w = nil
