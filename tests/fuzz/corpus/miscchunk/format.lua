local s = FormatString('%5d|%-4s|%x', 42, 'ab')
local t = std.string('abc'); t.append('x', 9); t.insert(1, 'yy'); x = t.at(7)
local v = bw.misc.IntVector(7, -7) / 0
local p = bw.misc.Poly4().Point(5)
local m = bw.misc.MatrixIdentity().Elem(1, 3)
local f = bw.StringA24(string.rep('z', 40)) + bw.StringA24('q')
