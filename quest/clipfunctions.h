// Script functions that fit an animation clip to a scene: find a nested
// clip, replace a text or an image inside a clip, and lay a clip over the
// bounding box of a scene object or area. They look at a clip's top-level
// objects only.
#pragma once

#include "quest/sceneobject.h"

#include <optional>
#include <string>

namespace bw
{
namespace misc
{
namespace anim
{
class CClip;
}
} // namespace misc
} // namespace bw

namespace qe
{
using bw::misc::anim::CClip;

// The clip inside the first "clip" object of that id, or null.
CClip* FindChildClipById(CClip& clip, const ObjectId& id);
// Every "text" object of that id gets the text; true when one did.
bool ReplaceTextInClip(CClip& clip, const ObjectId& id, const std::string& text);
// Every "image" object of that id shows the texture; true when one did.
bool ReplaceImageInClip(CClip& clip, const ObjectId& id, const ObjectId& textureId);
// The clip centred on the object's box moved by offset, each top-level
// object taking the box as its contour, from time 0 on; a group without a
// visible state leaves the clip as it is.
void InitObjectEffectS14(CClip& clip, const CBaseSceneObject& object, const FloatVector& offset);
void InitLeaveAreaEffectS15(CClip& clip, const CBaseSceneObject& object);

struct EffectBox
{
    float Left, Top, Right, Bottom;
};
// What the clip effects cover: an area's points (5000, 5000, -5000, -5000
// without points), a group's first visible state (none without one), any
// other object's size about its centre.
std::optional<EffectBox> GetEffectBox(const CBaseSceneObject& object);
} // namespace qe
