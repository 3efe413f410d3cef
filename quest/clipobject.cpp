/*
 * Shows an animation clip as a scene object and answers whether a point hits one of its opaque
 * pixels. SetClipId loads the clip and records its view size, which Draw then uses to stretch the
 * clip to the object's size. The pixel test runs the other way: a scene point is turned and scaled
 * into the clip's view, then passed down through nested clips until an image's texture can be
 * asked. Update keeps the clip's sound in step with the object's visibility before advancing it.
 */
#include "quest/clipobject.h"

#include "anim/clipobject.h"
#include "anim/clipviewobject.h"
#include "anim/imageobject.h"
#include "core/numbers.h"
#include "core/settings.h"
#include "core/xmlwriter.h"
#include "graphics/alphamask.h"
#include "graphics/renderer.h"
#include "graphics/texture.h"
#include "quest/imageobject.h"
#include "quest/questxml.h"
#include "quest/scenegroup.h"

#include <cmath>
#include <cstring>

namespace qe
{
namespace anim = bw::misc::anim;
using bw::misc::FloatMatrix;
using bw::misc::MatrixRotation;
using bw::misc::MatrixScale;

namespace
{
// The longest period among the objects that pass the filter; -1 for none.
template <class Filter> float LongestOnce(const anim::CClip& clip, Filter filter)
{
    // Starting at -1 lets callers tell a clip without one-shot animations from one whose longest
    // period is 0.
    int longest = -1;
    for (const anim::CClipObject* object : clip.GetObjects())
        if (object->GetAnimationType() == anim::CClipObject::AnimationTypeOnce && filter(*object))
            longest = std::max(longest, object->GetPeriodTime());
    return static_cast<float>(longest);
}

// (q - pos) turned by -angle and scaled into a view of the given size, plus
// half the view.
FloatVector IntoView(const FloatVector& q, const FloatVector& pos, float angle, float sx, float sy,
                     const FloatVector& half)
{
    // Undoes the object's rotation first and scales afterwards, so sx and sy act along the
    // object's own axes. With angle 0, pos (100, 100), scale 2 and half (50, 50), the point (110,
    // 95) becomes (70, 40).
    const FloatMatrix m = MatrixRotation(-angle) * MatrixScale(sx, sy);
    return (q - pos) * m + half;
}

bool IsImagePixelOpaque(const anim::CImageObject& image, const FloatVector& q)
{
    if (!image.GetLocation().IsContains(q))
        return false;
    const bw::graphics::CTexture* texture = image.GetTexture();
    const bw::misc::Poly4 poly = image.GetPoly();
    // Points 0 and 2 are taken as opposite corners, so their distance along each axis is the drawn
    // size. It divides the texture size below, hence the refusal of extents up to 0.1.
    const float pw = std::fabs(poly.Points[2].X - poly.Points[0].X);
    const float ph = std::fabs(poly.Points[2].Y - poly.Points[0].Y);
    if (!texture || pw <= 0.1f || ph <= 0.1f)
        return false;
    const int tw = texture->GetWidth(), th = texture->GetHeight();
    const FloatVector local = IntoView(q, image.GetPos(), image.GetAngle(), tw / pw, th / ph,
                                       FloatVector(float(tw / 2), float(th / 2)));
    return bw::graphics::IsTexturePixelOpaque(texture, bw::misc::SaturateToInt(local.X),
                                              bw::misc::SaturateToInt(local.Y), image.GetAnimationTime());
}
} // namespace

float GetClipTime(const anim::CClip* clip)
{
    if (!clip)
        return 0;
    // Hidden objects are left out here, whereas the member GetClipTime counts them too.
    return LongestOnce(*clip, [](const anim::CClipObject& object) { return object.IsVisible(); });
}

bool IsClipPixelOpaque(const anim::CClip& clip, const FloatVector& q)
{
    const FloatVector size = clip.GetSize();
    if (std::fabs(size.X) <= 0.1f || std::fabs(size.Y) <= 0.1f)
        return false;
    // One opaque part is enough for a hit, so the order of the objects does not change the answer.
    // Parts that are neither clips nor images are never hit.
    for (const anim::CClipObject* object : clip.GetObjects())
    {
        if (!object->IsVisible())
            continue;
        const char* type = object->GetType();
        if (std::strcmp(type, "clip") == 0)
        {
            const anim::CClip& nested = static_cast<const anim::CClipViewObject*>(object)->GetClip();
            if (!object->IsContains(q))
                continue;
            const FloatVector view = nested.GetViewSize(), nestedSize = nested.GetSize();
            if (std::fabs(nestedSize.X) <= 0.1f || std::fabs(nestedSize.Y) <= 0.1f)
                continue;
            // The nested clip's position and size are in this clip's coordinates, while the
            // recursive call expects q in the nested clip's view, so the point is converted at
            // each level.
            const FloatVector local = IntoView(q, nested.GetPos(), nested.GetAngle(), view.X / nestedSize.X,
                                               view.Y / nestedSize.Y, view * 0.5f);
            if (IsClipPixelOpaque(nested, local))
                return true;
        }
        else if (std::strcmp(type, "image") == 0)
        {
            if (IsImagePixelOpaque(*static_cast<const anim::CImageObject*>(object), q))
                return true;
        }
    }
    return false;
}

float CClipObject::GetClipTime() const
{
    return LongestOnce(m_Clip, [](const anim::CClipObject&) { return true; });
}

void CClipObject::SetClipId(const ObjectId& id)
{
    m_ClipId = id;
    // The comparison is with the id the clip itself reports; an empty one never matches, so a clip
    // without an id goes on to load.
    if (!m_Clip.GetId().empty() && m_Clip.GetId() == m_ClipId)
        return;
    m_Clip.Load(m_ClipId, true);
    // Sounds stay off while the clip is run to its end, so that the jump is silent; whatever was
    // started is stopped before they are enabled again.
    m_Clip.DisableSounds(true);
    m_Clip.SetTime(0);
    const int t = bw::misc::SaturateToInt(GetClipTime());
    // Without one-shot animations the time is -1 and the clip stays at 0.
    if (t > 0)
        m_Clip.MoveTime(t);
    m_Clip.StopAllSounds();
    m_Clip.DisableSounds(false);
    m_SourceSize = m_Clip.GetViewSize();
}

void CClipObject::DisableSounds(bool disable)
{
    if (disable != m_Clip.AreSoundsDisabled())
        m_Clip.DisableSounds(disable);
    m_SoundsDisabled = disable;
}

void CClipObject::Update()
{
    const CSceneGroup* group = GetParentGroup();
    // A hidden object, or one in a hidden group, is muted without touching m_SoundsDisabled, so
    // the chosen setting returns when it is shown again. This comes before the clip's Update so
    // that the step already runs with the right setting.
    const bool mute = m_SoundsDisabled || ReadObjectFlag(ObjectFlagHidden) ||
                      (group && group->ReadObjectFlag(ObjectFlagHidden));
    if (mute != m_Clip.AreSoundsDisabled())
        m_Clip.DisableSounds(mute);
    m_Clip.Update();
}

void CClipObject::Draw(CRenderer* renderer) const
{
    // The source size is a divisor below; while either side is 0 nothing is drawn.
    if (m_SourceSize.X == 0 || m_SourceSize.Y == 0)
        return;
    renderer->PushMatrix();
    renderer->ApplyMatrix(MatrixScale(m_Size.X / m_SourceSize.X, m_Size.Y / m_SourceSize.Y));
    m_Clip.Draw(renderer);
    renderer->PopMatrix();
}

bool CClipObject::IsContains(const FloatVector& pt)
{
    if (!m_UseAlpha)
        return CObject::IsContains(pt);
    if (!GetPoly().IsContains(pt) || std::fabs(m_Size.X) <= 0.1f || std::fabs(m_Size.Y) <= 0.1f)
        return false;
    const FloatVector view = m_Clip.GetViewSize();
    // Reverses the stretch made by Draw: with a 400 by 300 view shown at 200 by 150 around (100,
    // 100) and no rotation, the point (110, 100) becomes (220, 150).
    const FloatVector q =
        IntoView(pt, m_Position, m_Angle, view.X / m_Size.X, view.Y / m_Size.Y, view * 0.5f);
    return IsClipPixelOpaque(m_Clip, q);
}

void CClipObject::Save(CXmlElement& parent, bool stateOnly)
{
    CXmlElement element(parent, "object");
    SaveTyped(element, "clip", stateOnly);
    if (!stateOnly)
    {
        // The id written is the one the loaded clip reports, not m_ClipId.
        xml::Attr(element, "clip_id", GetSourceId().c_str());
        element.Attr("use_alpha", bw::misc::XmlFormatBool(m_UseAlpha));
    }
    element.Flush();
}

void CClipObject::Load(const CSettingsGroup* node, bool stateOnly)
{
    if (!LoadTyped(node, stateOnly))
        return;
    SetClipId(xml::Id(node, "clip_id"));
    // Only the exact text "true" turns the pixel test on.
    m_UseAlpha = xml::Text(node, "use_alpha") == "true";
}
} // namespace qe
