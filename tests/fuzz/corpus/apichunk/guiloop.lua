local w = bw.gui.CBaseWindow('w'); w.AddWidget(bw.gui.CWidget('a', 0, 0))
local it = w.GetWidgets()
for i = 1, 2000 do w.GetWidget('a'); it.Get() end
while true do w.GetWidget('a') end
