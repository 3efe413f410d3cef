/*
 * Runs a particle effect whose emitter or picture follows the object's polygon. SetParticle
 * records the effect's own emitter size and emission, and SetPoly derives the scaled values from
 * these, so repeated calls do not compound. In world space the position and angle go into the
 * particle system itself; otherwise Draw applies them with a matrix. Custom flags act as emitter
 * commands only while the object is playing.
 */
#include "anim/particleobject.h"

#include <algorithm>
#include <cmath>

#include "anim/colormodulate.h"
#include "anim/location.h"
#include "core/timemanager.h"
#include "graphics/renderer.h"

namespace bw
{
namespace misc
{
namespace anim
{
namespace
{
// Pre-roll steps, ms.
const int kPreRollStep = 20;
// Longer pre-rolls only stall the load: every particle has died and been
// replaced many times over by then.
const int kMaxPreRoll = 600000;

core::CTimer* NewRootTimer()
{
    core::CTimeManager* time = core::CTimeManager::GetInstance();
    return time->AttachTimer(time->GetRootGroup());
}
} // namespace

CParticleObject::CParticleObject(const char* particleId)
    : m_System(NewRootTimer()), m_Angle(0), m_PreRoll(0), m_Scale(1, 1), m_BaseEmission(0), m_FlipFlags(0),
      m_CustomFlags(0), m_ScaleWithPoly(false), m_EmitInWorldSpace(true)
{
    DoSetPos(GetPos());
    m_System.DropOldPos();
    SetAngle(GetAngle());
    SetPoly(GetPoly());
    SetParticle(particleId);
}

void CParticleObject::PreRoll()
{
    // With the cap, 20 ms steps make at most 30000 of them.
    m_System.Simulate(std::min(m_PreRoll, kMaxPreRoll), kPreRollStep);
}

void CParticleObject::SetParticle(const char* particleId)
{
    m_System.Reset();
    const graphics::ParticleId id(particleId);
    if (!id.empty())
        m_System.LoadById(id);
    PreRoll();
    // The polygon is not applied again here; Load calls SetPoly after this for that reason.
    m_BaseEmitterSize = m_System.GetEmiterSize();
    m_BaseEmission = m_System.GetEmission();
}

Vector<float> CParticleObject::Extent() const
{
    // The lower bound keeps SetPoly from dividing by zero or by a tiny emitter. A point emitter
    // counts as 50 wide, so a polygon 100 wide gives a scale of 2.
    return Vector<float>(std::max(MinExtent, m_BaseEmitterSize.X), std::max(MinExtent, m_BaseEmitterSize.Y));
}

void CParticleObject::DoSetPos(const Vector<float>& pos)
{
    m_Position = pos;
    if (m_EmitInWorldSpace)
        m_System.MoveTo(pos.X, pos.Y);
}

Poly4 CParticleObject::GetPoly() const
{
    const Vector<float> e = Extent();
    return CentredRect(Vector<float>(m_Scale.X * e.X, m_Scale.Y * e.Y));
}

void CParticleObject::SetPoly(const Poly4& poly)
{
    const Vector<float> e = Extent();
    m_Scale = Vector<float>(std::fabs(poly.Points[2].X - poly.Points[0].X) / e.X,
                            std::fabs(poly.Points[2].Y - poly.Points[0].Y) / e.Y);
    // For a 100 x 100 emitter, a 200 x 150 polygon gives a scale of 2 x 1.5 and three times the
    // emission, which keeps the density of particles.
    if (!m_ScaleWithPoly)
    {
        // A larger polygon: a larger emitter with proportionally more particles.
        m_System.SetEmission(m_BaseEmission * m_Scale.X * m_Scale.Y);
        m_System.SetScale(1, 1);
    }
    else if (m_EmitInWorldSpace)
        m_System.SetScale(m_Scale.X, m_Scale.Y);
    else
    {
        // Scaled as a picture by the drawing matrix.
        m_System.SetEmission(m_BaseEmission);
        m_System.SetScale(1, 1);
        m_System.SetEmiterSize(m_BaseEmitterSize);
    }
    // The emitter takes the polygon's scale in each mode but the picture-scaled one, where the
    // matrix would scale it a second time.
    if (m_EmitInWorldSpace || !m_ScaleWithPoly)
        m_System.SetEmiterSize(m_Scale.X * m_BaseEmitterSize.X, m_Scale.Y * m_BaseEmitterSize.Y);
}

void CParticleObject::ResetPoly()
{
    // With a scale of 1, GetPoly returns the plain extent, and SetPoly then carries that scale
    // into the system.
    m_Scale = Vector<float>(1, 1);
    SetPoly(GetPoly());
}

void CParticleObject::SetAngle(float angle)
{
    m_Angle = angle;
    // In object space the system stays unturned, because the matrix in Draw already holds the
    // angle.
    m_System.SetRotation(m_EmitInWorldSpace ? angle : 0);
}

void CParticleObject::SetAdditiveBlend(bool additive)
{
    const int flags = m_System.GetFlags();
    m_System.SetFlags(additive ? flags | graphics::particleflags::Additive
                               : flags & ~graphics::particleflags::Additive);
}

bool CParticleObject::IsAdditiveBlend() const
{
    return (m_System.GetFlags() & graphics::particleflags::Additive) != 0;
}

void CParticleObject::SetCustomFlags(int flags)
{
    // Outside playback the flags command nothing and the emitter is simply left running.
    if (GetAnimationState() != AnimationStatePlaying)
        m_System.Pause(false);
    else
    {
        // The order of the three tests matters for combined flags. Start acts only on a paused
        // emitter, restart and stop only on a running one, so start with stop (5) on a paused
        // emitter starts it and ends paused again.
        if (m_System.IsPaused() && (flags & EmitterStart))
        {
            m_System.Pause(false);
            PreRoll();
        }
        if (!m_System.IsPaused() && (flags & EmitterRestart))
        {
            m_System.Reset();
            PreRoll();
        }
        if (!m_System.IsPaused() && (flags & EmitterStop))
        {
            m_System.Reset();
            m_System.Pause(true);
        }
    }
    m_CustomFlags = flags;
}

void CParticleObject::Reload()
{
    // Only the texture is set again; scale and emission are not touched.
    m_System.SetTexture(m_System.GetDeclaration().TexId);
}

void CParticleObject::Load(const ClipObjectBase& record, const LoadPathHelper& paths)
{
    // The record's pre-roll before the effect that it pre-rolls.
    m_PreRoll = record.PreRollTime();
    SetParticle(record.ParticleId().c_str());
    // Set before the calls below, which choose by this flag whether the system or the drawing
    // matrix gets the position, angle and scale. GetPoly builds on the kept m_Scale, so the scale
    // carries over to the new effect's extent.
    m_EmitInWorldSpace = record.IsEmitInWorldSpace();
    DoSetPos(GetPos());
    m_System.DropOldPos();
    SetAngle(GetAngle());
    SetPoly(GetPoly());
    // The polygon is applied once more because this flag decides whether it changes the emission,
    // the emitter size or the system's scale.
    m_ScaleWithPoly = record.IsScaleWithPoly();
    SetPoly(GetPoly());
    CClipObject::Load(record, paths);
}

void CParticleObject::Play()
{
    // Only a start from the stopped state resets the effect; resuming from a pause keeps it as it
    // was. The state is read before the base call takes over.
    if (GetAnimationState() == AnimationStateStopped)
    {
        bool waits = false;
        for (unsigned i = 0; i < GetKeyPointCount() && !waits; ++i)
            waits = (GetKeyPoint(i).CustomFlags & EmitterStart) != 0;
        m_System.Reset();
        // An emitter started by a key point waits for it.
        m_System.Pause(waits);
        // A waiting emitter is not pre-rolled here, since SetCustomFlags does that when the start
        // flag arrives.
        if (!waits)
            PreRoll();
    }
    CClipObject::Play();
}

void CParticleObject::Stop()
{
    // A stop command or a wait for a start flag may have left the emitter paused, and that must
    // not outlast playback.
    if (m_System.IsPaused())
        m_System.Pause(false);
    CClipObject::Stop();
}

void CParticleObject::Draw(graphics::CRenderer* renderer) const
{
    if (!IsVisible() || m_Color.Alpha == 0)
        return;
    // Full white is skipped, as multiplying by 255 changes nothing. Otherwise the tint combines
    // with the renderer's colour: alpha 128 on 128 gives 64.
    const bool tinted = m_Color.Red < 255 || m_Color.Green < 255 || m_Color.Blue < 255 || m_Color.Alpha < 255;
    if (tinted)
    {
        renderer->PushColor();
        renderer->SetColor(ModulateColor(renderer->GetColor(), m_Color));
    }
    const bool flipped = (m_FlipFlags & (FlipHorizontal | FlipVertical)) != 0;
    // An unflipped world-space effect needs no matrix, because its system already has the position
    // and angle.
    const bool placed = !m_EmitInWorldSpace || flipped;
    if (placed)
    {
        const float fx = (m_FlipFlags & FlipHorizontal) ? -1.0f : 1.0f;
        const float fy = (m_FlipFlags & FlipVertical) ? -1.0f : 1.0f;
        const graphics::ParticleDeclaration& d = m_System.GetDeclaration();
        // Brings the effect's declared position to the origin first, so that the turn and scale
        // work about that point before the last translation puts it at the object's position.
        FloatMatrix m = MatrixTranslation(-d.PosX, -d.PosY);
        if (m_EmitInWorldSpace)
            m *= MatrixScale(fx, fy);
        else
        {
            m *= MatrixRotation(m_Angle);
            if (m_ScaleWithPoly)
                m *= MatrixScale(fx * m_Scale.X, fy * m_Scale.Y);
        }
        m *= MatrixTranslation(m_Position.X, m_Position.Y);
        renderer->PushMatrix();
        renderer->ApplyMatrix(m);
    }
    m_System.Render(renderer);
    // Tests the same condition as the push, so the matrix stack stays balanced.
    if (placed)
        renderer->PopMatrix();
    if (tinted)
        renderer->PopColor();
}
} // namespace anim
} // namespace misc
} // namespace bw
