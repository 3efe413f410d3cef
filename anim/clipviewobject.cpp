/*
 * Wraps one clip so that it can be placed and played as an object of another. Loading embeds the
 * record's clip first and only then hands the record to the base class. Timeline and sound calls
 * go first to the base and then to the embedded clip, which is not given the apply flag.
 */
#include "anim/clipviewobject.h"

#include <cmath>

#include "anim/location.h"

namespace bw
{
namespace misc
{
namespace anim
{
CClipViewObject::CClipViewObject(const ClipId& id)
{
    SetClip(id);
}

void CClipViewObject::SetClip(const ClipId& id)
{
    m_ClipId = id;
    m_Clip.Load(id, true);
}

void CClipViewObject::Draw(graphics::CRenderer* renderer) const
{
    if (IsVisible())
        m_Clip.Draw(renderer);
}

void CClipViewObject::SetPoly(const Poly4& poly)
{
    // Opposite corners (50, -20) and (-50, 20) give a size of 100 x 40. Only the size is kept, so
    // GetPoly returns a centred rectangle wherever the given polygon lay.
    m_Clip.SetSize(Vector<float>(std::fabs(poly.Points[2].X - poly.Points[0].X),
                                 std::fabs(poly.Points[2].Y - poly.Points[0].Y)));
}

Poly4 CClipViewObject::GetPoly() const
{
    return CentredRect(m_Clip.GetSize());
}

void CClipViewObject::ResetPoly()
{
    SetPoly(CentredRect(m_Clip.GetViewSize()));
}

void CClipViewObject::Load(const ClipObjectBase& record, const LoadPathHelper& paths)
{
    SetClip(record.ShownClipId());
    CClipObject::Load(record, paths);
}

void CClipViewObject::DisableSounds(bool disable)
{
    CClipObject::DisableSounds(disable);
    m_Clip.DisableSounds(disable);
}

void CClipViewObject::StopAllSounds()
{
    CClipObject::StopAllSounds();
    m_Clip.StopAllSounds();
}

void CClipViewObject::SetTime(int ms, bool apply)
{
    CClipObject::SetTime(ms, apply);
    m_Clip.SetTime(ms);
}

void CClipViewObject::MoveTime(int ms, bool apply)
{
    CClipObject::MoveTime(ms, apply);
    m_Clip.MoveTime(ms);
}

void CClipViewObject::Play()
{
    CClipObject::Play();
    m_Clip.Play();
}

void CClipViewObject::Pause()
{
    CClipObject::Pause();
    m_Clip.Pause();
}

void CClipViewObject::Stop()
{
    CClipObject::Stop();
    m_Clip.Stop();
}
} // namespace anim
} // namespace misc
} // namespace bw
