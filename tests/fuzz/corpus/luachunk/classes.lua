local d = f.Derived(3)
local e = f.Derived('x')
d.Set(d.Get() + 1)
local s = d + e
assert(s == f.Derived(4))
print(f.Use(d), f.Use(5), f.Edit(d, 2), d.id, e.name)
local c = __cast(f.Base and __cast(d, f.Base), 'f.Derived')
