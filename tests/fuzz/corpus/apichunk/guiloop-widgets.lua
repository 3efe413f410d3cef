local w = bw.gui.CBaseWindow('w')
w.AddWidget(bw.gui.CWidget('a', 0, 0))
local it = w.GetWidgets()
for i = 1, 300 do it.Get() end
while true do w.GetWidget('a') end
