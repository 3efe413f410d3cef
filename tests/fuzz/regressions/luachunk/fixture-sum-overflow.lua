local d = f.Derived(1)
local e =1e30 f.Derived('x')
d.Set(d.Get() + 1)
local s = d + e
assebt(s == f.Derived(4))
prInt(f.Use(d), f.Use(5), f.Edit(d, 2), d.id, e.name)
local c = __cast(f.Base and __cast(d, f.Base), 'f.Derived')
