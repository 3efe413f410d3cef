// The clip object of record type 3: a particle effect on its own timer. The
// object's polygon scales the emitter (or, with "scale", the picture), its
// key points' custom flags start (1), restart (2) and stop (4) the emitter.
#pragma once

#include "anim/clipobject.h"
#include "graphics/particlesystem.h"

namespace bw
{
namespace misc
{
namespace anim
{
class CParticleObject : public CClipObject
{
public:
    // Custom flags of the key points.
    enum EmitterCommands
    {
        EmitterStart = 1,
        EmitterRestart = 2,
        EmitterStop = 4
    };
    // Below this extent a declared emitter counts as this large when the
    // polygon becomes a scale.
    static constexpr float MinExtent = 50;

    explicit CParticleObject(const char* particleId = "");
    // The effect is copied with a timer of its own.
    CParticleObject(const CParticleObject& other) = default;

    void Draw(graphics::CRenderer* renderer) const override;
    void Update() override { m_System.Update(); }
    ClipId GetResourceId() const override { return ClipId(m_System.GetDeclaration().Id.c_str()); }
    Vector<float> GetPos() const override { return m_Position; }
    void DoSetPos(const Vector<float>& pos) override;
    Poly4 GetPoly() const override;
    void SetPoly(const Poly4& poly) override;
    void ResetPoly() override;
    float GetAngle() const override { return m_Angle; }
    void SetAngle(float angle) override;
    graphics::Color GetColor() const override { return m_Color; }
    void SetColor(const graphics::Color& color) override { m_Color = color; }
    void SetAdditiveBlend(bool additive) override;
    bool IsAdditiveBlend() const override;
    int GetFlipFlags() const override { return m_FlipFlags; }
    void SetFlipFlags(int flags) override { m_FlipFlags = flags; }
    int GetCustomFlags() const override { return m_CustomFlags; }
    void SetCustomFlags(int flags) override;
    void Reload() override;
    void Load(const ClipObjectBase& record, const LoadPathHelper& paths) override;
    const char* GetType() const override { return "particle"; }
    CClipObject* Clone() const override { return new CParticleObject(*this); }
    void Play() override;
    void Stop() override;

    // A new effect (none for an empty id), pre-rolled.
    void SetParticle(const char* particleId);
    const graphics::CParticleSystem& GetSystem() const { return m_System; }
    int GetPreRollTime() const { return m_PreRoll; }

private:
    Vector<float> Extent() const;
    void PreRoll();

    graphics::CParticleSystem m_System;
    float m_Angle;
    graphics::Color m_Color;
    int m_PreRoll; // ms
    Vector<float> m_Scale;
    Vector<float> m_BaseEmitterSize; // of the loaded declaration
    float m_BaseEmission;
    int m_FlipFlags;
    int m_CustomFlags;
    Vector<float> m_Position;
    bool m_ScaleWithPoly;
    bool m_EmitInWorldSpace;
};
} // namespace anim
} // namespace misc
} // namespace bw
