local l = f.ListT()
for i = 1, 5 do l.push_back(f.Derived(i)) end
local it = l.begin()
while not (it == l._end()) do it.value.id = it.value.id * 2; it.inc() end
l.erase(l.begin()); l.insert(l._end(), f.Make(9)); l.reverse()
local r = l.rbegin(); r.inc(); local x = r.value
l.pop_front(); l.remove(f.Derived(4)); l.front(); l.back()
