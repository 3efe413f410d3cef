// Clips for scripts in bw.misc.anim: CClip, the clip objects and, so that
// GetState and GetPath can deliver, the key point and the path kind.
//
// Drawing with a nil renderer draws nothing. An object or path that its clip
// let go of is reported at its next use.
#include "bindings/bindmisc.h"
#include "bindings/lifetimes.h"

#include "anim/clip.h"
#include "anim/clipobject.h"
#include "anim/clipviewobject.h"
#include "anim/imageobject.h"
#include "anim/pathobject.h"
#include "core/color.h"
#include "graphics/renderer.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace bw
{
namespace bindings
{
namespace misc
{
namespace
{
using namespace raderero;
using bw::graphics::Color;
using bw::graphics::CRenderer;
using bw::misc::Vector;
using namespace bw::misc::anim;

// Registered as CClip's Draw in place of the member function, so the pointer is tested before it
// reaches the clip.
void DrawClip(const CClip& clip, CRenderer* renderer)
{
    if (renderer)
        clip.Draw(renderer);
}
// The same guard for clip objects. CImageObject, CClipViewObject and CPathObject name CClipObject
// as their base and register no Draw of their own, so this is the Draw declared for them too.
void DrawObject(const CClipObject& object, CRenderer* renderer)
{
    if (renderer)
        object.Draw(renderer);
}
// The record by pointer, as scripts give it; none is refused.
void LoadObject(CClipObject& object, const ClipObjectBase* record, const CClipObject::LoadPathHelper& paths)
{
    // This has to come before the load: CClipObject::Load is given the record by dereferencing the
    // pointer, and dereferencing null is undefined behaviour. Throwing here also leaves the object
    // as it was, since nothing has been touched yet.
    if (!record)
        throw std::invalid_argument("a clip object loads from a record, not nil");
    object.Load(*record, paths);
}
// A copy, not the clip's own position.
const Vector<float> ClipPos(const CClip& clip)
{
    // The copy is made by the return type, which is a value and not a reference. A script that
    // changes the vector it received leaves the clip where it is, and has to call SetPos to move
    // it.
    return clip.GetPos();
}
// Registered under the name Load beside CClip::Load itself, so a script may give the id alone. A
// pointer to a member function carries no default arguments, so the shorter call needs a function
// of its own.
void LoadWithReset(CClip& clip, const ClipId& id)
{
    // Load(id) from a script thus does the same as Load(id, true); only the two-argument form can
    // pass false.
    clip.Load(id, true);
}
// Values beyond the enumerations change nothing (and never become one).
void SetAnimationType(CClipObject& object, int type)
{
    // The test relies on AnimationTypeOnce being the lowest enumerator and AnimationTypePingPong
    // the highest, with no gaps between them. A number one above AnimationTypePingPong fails the
    // second comparison, and the call returns with the type unchanged. An enumerator added outside
    // these bounds would be ignored until the bounds are moved.
    if (type >= CClipObject::AnimationTypeOnce && type <= CClipObject::AnimationTypePingPong)
        object.SetAnimationType(static_cast<CClipObject::AnimationTypes>(type));
}
// Takes a plain int because the number comes from a script; the cast to the enumeration happens
// only after the range check.
void SetAnimationDirection(CClipObject& object, int direction)
{
    // Forward must stay the lowest direction and Backward the highest for this check to hold.
    if (direction >= CClipObject::AnimationDirectionForward &&
        direction <= CClipObject::AnimationDirectionBackward)
        object.SetAnimationDirection(static_cast<CClipObject::AnimationDirections>(direction));
}
// Objects and paths go when their clip is cleared or loaded again: scripts
// holding them find out at the next use.
bool ClipHolds(const void* clip, const void* object)
{
    // The cast back from void is valid because FindObject stores the address of a const CClip. The
    // clip is dereferenced here, so it must still be alive when the check runs.
    const std::vector<CClipObject*>& objects = static_cast<const CClip*>(clip)->GetObjects();
    // Only addresses are compared and the object is never dereferenced, so the question can be
    // asked about an object that is already destroyed. The cast goes to CClipObject, the type the
    // pointer had before it became void; casting to a derived class could give another address.
    // The search is linear in the number of objects of the clip.
    return std::find(objects.begin(), objects.end(), static_cast<const CClipObject*>(object)) !=
           objects.end();
}
// Returns the object together with the means to check it later: the pointer, the test, and the
// clip that the test asks.
Anchored<const CClipObject> FindObject(const CClip& clip, const char* id)
{
    // Mind the order: the object comes first here and the clip last, while ClipHolds takes the
    // clip first and the object second. Both are void pointers there, so the compiler would not
    // notice a swap.
    return {clip.FindObject(id), &ClipHolds, &clip};
}
// The test for a path, with the clip object as the owner. Once SetPath has given the object
// another path, GetPath returns a different address and a reference to the old path no longer
// passes.
bool ObjectHoldsPath(const void* object, const void* path)
{
    // The path is compared by address alone, but the object is dereferenced, so it has to be alive
    // when this runs.
    return static_cast<const CClipObject*>(object)->GetPath() == path;
}
// The path is tied to the object that uses it and not to the clip, so exchanging the path is
// enough to end the script's reference. The object comes in as const, yet the path goes out
// non-const and can be changed by the script.
Anchored<CPathObject> PathOf(const CClipObject& object)
{
    return {object.GetPath(), &ObjectHoldsPath, &object};
}
void ReloadClips() {}
// A free function in the nested namespace CImageObject, so a script can ask for the class type
// without having an object. The returned literal lives as long as the program.
const char* ImageClassType()
{
    return "image";
}
// The counterpart for CClipViewObject, whose type string is "clip" and not the name of the class.
const char* ClipClassType()
{
    return "clip";
}
} // namespace

// Builds the declaration of the anim namespace and returns it. Nothing is handed to Lua here,
// unlike in BindCore, which declares its own namespace at its end.
NamespaceDeclaration& AnimNamespace()
{
    typedef CClipObject O;
    NamespaceDeclaration& anim = NamespaceDeclaration::Create("anim");
    // A class with nested names is declared twice under one name: once by AddClass for its
    // methods, once by AddNamespace for what hangs below it, such as CClipObject.LoadPathHelper or
    // CClip.ReloadClips. CClipObject comes before the classes that name it as Base. It and
    // CPathObject register no constructor, while images, clip views, key points and clips can be
    // made by scripts. Overload picks the const GetSize and GetColor, because the bare address of
    // an overloaded member is ambiguous. Methods bound to free functions go through the checks
    // above; a direct member binding would skip them.
    anim.AddClass(Class<O>("CClipObject")
                      .Constant("AnimationStatePlaying", O::AnimationStatePlaying)
                      .Constant("AnimationStatePaused", O::AnimationStatePaused)
                      .Constant("AnimationStateStopped", O::AnimationStateStopped)
                      .Constant("AnimationTypeOnce", O::AnimationTypeOnce)
                      .Constant("AnimationTypeLoop", O::AnimationTypeLoop)
                      .Constant("AnimationTypePingPong", O::AnimationTypePingPong)
                      .Constant("AnimationDirectionForward", O::AnimationDirectionForward)
                      .Constant("AnimationDirectionBackward", O::AnimationDirectionBackward)
                      .Constant("FlipHorizontal", O::FlipHorizontal)
                      .Constant("FlipVertical", O::FlipVertical)
                      .Method("Play", &O::Play)
                      .Method("Pause", &O::Pause)
                      .Method("Stop", &O::Stop)
                      .Method("SetAnimationType", &SetAnimationType)
                      .Method("GetAnimationState", &O::GetAnimationState)
                      .Method("SetAnimationDirection", &SetAnimationDirection)
                      .Method("GetAnimationDirection", &O::GetAnimationDirection)
                      .Method("SetTime", &O::SetTime)
                      .Method("GetTime", &O::GetTime)
                      .Method("GetPeriodTime", &O::GetPeriodTime)
                      .Method("GetSound", &O::GetSound)
                      .Method("Reload", &O::Reload)
                      .Method("Load", &LoadObject)
                      .Method("Draw", &DrawObject)
                      .Method("Update", &O::Update)
                      .Method("GetId", &O::GetId)
                      .Method("SetPos", &O::SetPos)
                      .Method("GetPos", &O::GetPos)
                      .Method("GetPoly", &O::GetPoly)
                      .Method("SetPoly", &O::SetPoly)
                      .Method("ResetPoly", &O::ResetPoly)
                      .Method("SetAngle", &O::SetAngle)
                      .Method("GetAngle", &O::GetAngle)
                      .Method("SetColor", &O::SetColor)
                      .Method("GetColor", &O::GetColor)
                      .Method("SetAdditiveBlend", &O::SetAdditiveBlend)
                      .Method("IsAdditiveBlend", &O::IsAdditiveBlend)
                      .Method("GetFlipFlags", &O::GetFlipFlags)
                      .Method("AddFlipFlags", &O::AddFlipFlags)
                      .Method("RemFlipFlags", &O::RemFlipFlags)
                      .Method("SetFlipFlags", &O::SetFlipFlags)
                      .Method("GetCustomFlags", &O::GetCustomFlags)
                      .Method("AddCustomFlags", &O::AddCustomFlags)
                      .Method("RemCustomFlags", &O::RemCustomFlags)
                      .Method("SetCustomFlags", &O::SetCustomFlags)
                      .Method("GetLocation", &O::GetLocation)
                      .Method("IsContains", &O::IsContains)
                      .Method("SnapToPath", &O::SnapToPath)
                      .Method("IsSnapToPath", &O::IsSnapToPath)
                      .Method("SetPath", &O::SetPath)
                      .Method("GetPath", &PathOf)
                      .Method("SetUserFlags", &O::SetUserFlags)
                      .Method("GetUserFlags", &O::GetUserFlags)
                      .Method("SetVisible", &O::SetVisible)
                      .Method("IsVisible", &O::IsVisible)
                      .Method("GetType", &O::GetType)
                      .Method("GetState", &O::GetState)
                      .Method("GetResourceId", &O::GetResourceId)
                      .Method("DisableSounds", &O::DisableSounds)
                      .Method("StopAllSounds", &O::StopAllSounds))
        .AddNamespace(
            NamespaceDeclaration::Create("CClipObject").AddClass(Class<O::LoadPathHelper>("LoadPathHelper")))
        .AddClass(Class<CPathObject>("CPathObject").Base<O>())
        .AddClass(Class<KeyPoint>("KeyPoint")
                      .Constructor<>()
                      .Member("Time", &KeyPoint::Time)
                      .Member("Pos", &KeyPoint::Pos)
                      .Member("PathK", &KeyPoint::PathK)
                      .Member("Poly", &KeyPoint::Poly)
                      .Member("Angle", &KeyPoint::Angle)
                      .Member("Color", &KeyPoint::Color)
                      .Member("FlipFlags", &KeyPoint::FlipFlags)
                      .Member("CustomFlags", &KeyPoint::CustomFlags)
                      .Member("Interpolate", &KeyPoint::Interpolate))
        .AddClass(Class<CImageObject>("CImageObject")
                      .Base<O>()
                      .Constructor<>()
                      .Constructor<const char*>()
                      .Method("SetImage", &CImageObject::SetImage)
                      .Method("GetImageId", &CImageObject::GetResourceId))
        .AddNamespace(NamespaceDeclaration::Create("CImageObject")
                          .AddFunction(Function("GetClassType", &ImageClassType)))
        .AddClass(Class<CClipViewObject>("CClipViewObject")
                      .Base<O>()
                      .Constructor<>()
                      .Constructor<const ClipId&>()
                      .Method("SetClip", &CClipViewObject::SetClip)
                      .Method("GetClipId", &CClipViewObject::GetResourceId))
        .AddNamespace(NamespaceDeclaration::Create("CClipViewObject")
                          .AddFunction(Function("GetClassType", &ClipClassType)))
        .AddClass(Class<CClip>("CClip")
                      .Constructor<>()
                      .ExplicitConstructor<const CClip&>()
                      .Constant("FlipHorizontal", CClip::FlipHorizontal)
                      .Constant("FlipVertical", CClip::FlipVertical)
                      .Method("Update", &CClip::Update)
                      .Method("Draw", &DrawClip)
                      .Method("GetViewSize", &CClip::GetViewSize)
                      .Method("SetPos", &CClip::SetPos)
                      .Method("GetPos", &ClipPos)
                      .Method("SetSize", &CClip::SetSize)
                      .Method("GetSize", Overload<const Vector<float>&() const>(&CClip::GetSize))
                      .Method("SetAngle", &CClip::SetAngle)
                      .Method("GetAngle", &CClip::GetAngle)
                      .Method("SetColor", &CClip::SetColor)
                      .Method("GetColor", Overload<const Color&() const>(&CClip::GetColor))
                      .Method("DisableSounds", &CClip::DisableSounds)
                      .Method("Play", &CClip::Play)
                      .Method("Stop", &CClip::Stop)
                      .Method("Pause", &CClip::Pause)
                      .Method("Clear", &CClip::Clear)
                      .Method("SetTime", &CClip::SetTime)
                      .Method("MoveTime", &CClip::MoveTime)
                      .Method("FindObject", &FindObject)
                      .Method("Load", &CClip::Load)
                      .Method("Load", &LoadWithReset))
        .AddNamespace(
            NamespaceDeclaration::Create("CClip").AddFunction(Function("ReloadClips", &ReloadClips)));
    // The declaration is returned by reference and must outlive this call, so it cannot be turned
    // into a local object.
    return anim;
}
} // namespace misc
} // namespace bindings
} // namespace bw
