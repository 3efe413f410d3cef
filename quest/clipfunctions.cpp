/*
 * Fits animation clips to scene objects on behalf of scripts. One half picks a clip's top-level
 * objects by type name and id, to hand out a nested clip or to change texts and images in place.
 * The other half reduces a scene object to an upright box, which then gives the clip its position
 * and its parts their contour. Nested clips are not searched; a caller reaches their parts by
 * passing the clip that FindChildClipById returns.
 */
#include "quest/clipfunctions.h"

#include "anim/clip.h"
#include "anim/clipviewobject.h"
#include "anim/imageobject.h"
#include "anim/textobject.h"
#include "quest/area.h"
#include "quest/scenegroup.h"

#include <algorithm>
#include <cstring>

namespace qe
{
namespace
{
using bw::misc::anim::CClipObject;

const float kNoPoint = 5000;

bool IsObject(const CClipObject& object, const char* type, const ObjectId& id)
{
    return std::strcmp(object.GetType(), type) == 0 && object.GetId() == id;
}

// Calls change on every top-level object of that type and id; true when
// there was one.
template <class T, class Change>
bool ChangeEach(CClip& clip, const char* type, const ObjectId& id, Change change)
{
    bool changed = false;
    for (CClipObject* object : clip.GetObjects())
        if (IsObject(*object, type, id))
        {
            // The cast is unchecked and rests on the type name alone, so a caller must pair T with
            // the string that GetType returns for it.
            change(static_cast<T&>(*object));
            changed = true;
        }
    return changed;
}

EffectBox CentredBox(const CBaseSceneObject& object)
{
    // The object's angle plays no part: position (100, 50) with size (40, 20) gives 80, 40, 120,
    // 60.
    const FloatVector p = object.GetPos(), s = object.GetSize();
    return EffectBox{p.X - s.X / 2, p.Y - s.Y / 2, p.X + s.X / 2, p.Y + s.Y / 2};
}
} // namespace

std::optional<EffectBox> GetEffectBox(const CBaseSceneObject& object)
{
    // Areas are measured point by point, because their GetPos is the average of the points and
    // need not be the middle of the box.
    if (const CArea* area = dynamic_cast<const CArea*>(&object))
    {
        EffectBox box{kNoPoint, kNoPoint, -kNoPoint, -kNoPoint};
        for (const AreaPointPtrT& point : area->GetPoints())
        {
            const FloatVector p = point->GetPos();
            box = EffectBox{std::min(box.Left, p.X), std::min(box.Top, p.Y), std::max(box.Right, p.X),
                            std::max(box.Bottom, p.Y)};
        }
        return box;
    }
    if (object.GetType() == CBaseSceneObject::GroupType)
    {
        const CSceneGroup& group = static_cast<const CSceneGroup&>(object);
        const CBaseSceneObject* state = group.GetStateById(group.GetFirstVisibleState());
        if (!state)
            return std::nullopt;
        return CentredBox(*state);
    }
    return CentredBox(object);
}

CClip* FindChildClipById(CClip& clip, const ObjectId& id)
{
    for (CClipObject* object : clip.GetObjects())
        if (IsObject(*object, "clip", id))
            return &static_cast<bw::misc::anim::CClipViewObject*>(object)->GetClip();
    return nullptr;
}

bool ReplaceTextInClip(CClip& clip, const ObjectId& id, const std::string& text)
{
    return ChangeEach<bw::misc::anim::CTextObject>(clip, "text", id, [&text](auto& o) { o.SetText(text); });
}

bool ReplaceImageInClip(CClip& clip, const ObjectId& id, const ObjectId& textureId)
{
    return ChangeEach<bw::misc::anim::CImageObject>(clip, "image", id,
                                                    [&textureId](auto& o) { o.SetImage(textureId.c_str()); });
}

void InitObjectEffectS14(CClip& clip, const CBaseSceneObject& object, const FloatVector& offset)
{
    const std::optional<EffectBox> found = GetEffectBox(object);
    if (!found)
        return;
    const EffectBox& box = *found;
    const float left = box.Left + offset.X, top = box.Top + offset.Y, right = box.Right + offset.X,
                bottom = box.Bottom + offset.Y;
    const FloatVector centre((left + right) / 2, (top + bottom) / 2);
    clip.SetPos(centre);
    // The contour is relative to the clip's position: a box from 100 to 300 moved by 10 gives
    // centre 210 and edges -100 and 100. Taking min and max also orders an inverted box: an area
    // without points, at offset 0, yields centre 0 and edges -5000 and 5000.
    const float x0 = std::min(left, right) - centre.X, x1 = std::max(left, right) - centre.X;
    const float y0 = std::min(top, bottom) - centre.Y, y1 = std::max(top, bottom) - centre.Y;
    const bw::misc::Poly4 contour(FloatVector(x0, y0), FloatVector(x1, y0), FloatVector(x1, y1),
                                  FloatVector(x0, y1));
    for (CClipObject* part : clip.GetObjects())
    {
        part->SetPoly(contour);
        // The key point at time 0 stores a contour of its own, so it is given the one SetPoly has
        // just left in the state.
        if (bw::misc::anim::KeyPoint* start = part->GetKeyPointByTime(0))
            start->Poly = part->GetState().Poly;
    }
}

void InitLeaveAreaEffectS15(CClip& clip, const CBaseSceneObject& object)
{
    InitObjectEffectS14(clip, object, FloatVector(0, 0));
}
} // namespace qe
