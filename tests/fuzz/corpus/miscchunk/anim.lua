local c = bw.misc.anim.CClip(); c.Load('x', true); local i = bw.misc.anim.CImageObject('id'); i.SetTime(5, true); x = i.GetState(); y = c.FindObject('a')
local v = bw.misc.anim.CClipViewObject(bw.StringA88('v')); v.AddFlipFlags(3); v.SetPath(nil)
