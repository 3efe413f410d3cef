local s = std.string('hello')
local it = s.begin() + 2
it.value = 'L'
local r = s.rbegin(); r.inc(); x = r.value
s.erase(s.begin(), s._end())
y = it.value
local w = std.wstring('wide'); w.append(w.rbegin(), w.rend())
