local w = bw.gui.CBaseWindow('w'); w.AddWidget(bw.gui.CWidget('a', 0, 0)); local it = w.GetWidgets(); while true do it.Get() end
