-- Asked once at start-up, before options and profiles are loaded.
function ShoudDisableSaves()
    return false
end
