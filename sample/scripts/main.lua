-- The sample game's flow: Init runs at start-up with the application, Run
-- when the loading window hands over (it opens the main menu), quest.OnClose
-- when the window closes.
quest = quest or {}
bw.lua.CLua.GetLua('main').LoadScript('scripts/level.lua')
bw.lua.CLua.GetLua('main').LoadScript('scripts/menu.lua')

function Init(app)
    sample = { app = app, state = app.GetState(), runs = 0 }
end

function Run()
    sample.runs = sample.runs + 1
    OpenMainMenu()
end

function quest.OnClose()
    sample.closed = true
end
