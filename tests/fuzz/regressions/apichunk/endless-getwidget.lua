local w = bw.gui.CBaseWindow('w'); w.AddWidget(bw.gui.CWidget('a', 0, 0)); while true do w.GetWidget('a') end
