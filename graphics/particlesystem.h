// One particle emitter with its particles: a copy of a particle declaration
// (particledecl.h) whose fields are the system's settings, driven by a timer
// of the time manager. It emits at a rate or in one burst from a rectangle,
// an ellipse or a point, moves its particles with speed, radial and
// tangential acceleration, gravity and wind, interpolates their size, angle
// and colour over their life, and draws each as a textured, coloured, rotated
// quad through the render batch. Random numbers come from the engine's shared
// generator (core/random.h). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "core/geometry.h"
#include "core/liveobject.h"
#include "graphics/particledecl.h"

namespace bw
{
namespace core
{
class CTimer;
}

namespace graphics
{
class CRenderer;
class CTexture;

// Behaviour flags of a declaration ("flags").
namespace particleflags
{
const int32_t Additive = 0x200;
const int32_t Continuous = 0x800; // emits for ever, never dead
const int32_t Burst = 0x1000;     // emission particles once after construction or Reset
const int32_t FollowMovement = 0x2000;
const int32_t StopEmit = 0x8000;
const int32_t RandomSpinDirection = 0x20000;
const int32_t GravityBySize = 0x40000;
const int32_t GravityDividedBySize = 0x80000; // with GravityBySize
const int32_t Wind = 0x100000;
const int32_t WindBySize = 0x200000;
const int32_t WindDividedBySize = 0x400000; // with WindBySize
const int32_t MoveWithEmitter = 0x800000;
const int32_t Outline = 0x1000000;
const int32_t AccelerateFromEmitter = 0x2000000;
} // namespace particleflags

struct ParticleColor
{
    uint8_t Red, Green, Blue, Alpha;
};

// One particle; times in milliseconds.
struct Particle
{
    float Angle;      // radians
    float AngleRate1; // per millisecond in the first half of life
    float AngleRate2; // and in the second
    float Size;       // multiplies the texture's frame size
    float SizeRate1, SizeRate2;
    float Gravity;    // pixels per second squared along +y
    float Wind;       // along the declaration's wind direction
    float Radial;     // away from the centre
    float Tangential; // perpendicular to the radial direction
    uint16_t Life;    // 2 to 65,500
    uint16_t Age;
    ParticleColor StartColor, MidColor, EndColor;
    float X, Y;   // pixels
    float VX, VY; // pixels per second
    int16_t BirthX, BirthY;
};

class CParticleSystem
{
public:
    // Script constants.
    static constexpr int IsStopEmit = particleflags::StopEmit;
    static constexpr int IsContinuous = particleflags::Continuous;
    static constexpr int MaxParticles = 512;
    static constexpr int MaxLife = MaxLifeTime;
    // The shortest particle life: half of it must be a whole millisecond.
    static constexpr int MinLife = 2;

    // The default declaration and the given timer, which the system owns.
    explicit CParticleSystem(core::CTimer* timer);
    // Particles and settings are copied; the timer is cloned into its group.
    CParticleSystem(const CParticleSystem& other);
    CParticleSystem& operator=(const CParticleSystem&) = delete;
    ~CParticleSystem();

    // Copies the declaration with this id and sizes the particle store; false
    // (logged) for an unknown id, silently for an empty one.
    bool LoadById(const ParticleId& id);
    // The texture manager's texture of this id; false when there is none.
    bool SetTexture(const ParticleId& name);
    const CTexture* GetTexture() const { return m_Texture.Get(); }

    // Step, then Emit, by the timer's frame delta.
    void Update();
    // total milliseconds in steps of step (a step of 0 or less is one step of
    // total), the timer following.
    void Simulate(int total, int step);
    void Step(unsigned dt);
    void Emit(unsigned dt);
    void Render(CRenderer* renderer) const;

    // Timer time 0, age 0, a burst pending, no particle alive.
    void Reset();
    // The old timer is destroyed.
    // The system owns its timer from here on; a timer that another object
    // owns already is refused (logged) and the system keeps none.
    void SetTimer(core::CTimer* timer);
    core::CTimer* GetTimer() const { return m_Timer; }
    void Pause(bool pause);
    bool IsPaused() const;

    void SetEmission(float emission);
    float GetEmission() const { return m_Declaration.Emission; }
    void SetLocation(float x, float y) { MoveTo(x, y); }
    void MoveTo(float x, float y);
    void SetEmiterSize(const misc::Vector<float>& size) { SetEmiterSize(size.X, size.Y); }
    void SetEmiterSize(float width, float height);
    misc::Vector<float> GetEmiterSize() const;
    void SetFlags(int flags) { m_Declaration.Flags = flags; }
    int GetFlags() const { return m_Declaration.Flags; }
    bool IsDead() const;
    // The next move does not spread emission along a jump.
    void DropOldPos() { m_OldPosValid = false; }
    int GetLifeParticlesCount() const { return m_LiveCount; }

    // Set by the clip particle object: radians added to the emission
    // direction, spin and shape angle; factors of the drawn size.
    void SetRotation(float radians) { m_Rotation = radians; }
    float GetRotation() const { return m_Rotation; }
    void SetScale(float x, float y);

    const ParticleDeclaration& GetDeclaration() const { return m_Declaration; }
    // Most live particles (the declaration's max_life_particles field).
    int GetCapacity() const { return m_Declaration.MaxLifeParticles; }
    // The live particles are the first GetLifeParticlesCount().
    const Particle& GetParticle(int i) const { return m_Particles[size_t(i)]; }
    float GetMovementAngle() const { return m_MovementAngle; }
    uint32_t GetAge() const { return m_Age; }

    // The application's debug level; above 1 drawn particles are counted in
    // the render statistics. The application installs it (default: 0).
    typedef unsigned (*DebugLevelQuery)();
    static void SetDebugLevelQuery(DebugLevelQuery query);

private:
    // Takes ownership of timer (or none); the timer clears m_Timer when it goes.
    void TakeTimer(core::CTimer* timer);

    static unsigned DebugLevel();
    void SizeStore();
    void Move(Particle& particle, unsigned dt) const;
    int CountEmission(unsigned dt);
    void EmitOne(float f, unsigned dt);
    misc::Vector<float> ShapeOffset() const;
    void SetColors(Particle& particle) const;
    void SetCurves(Particle& particle) const;
    // The point radial acceleration points away from, x or y.
    float Centre(const Particle& particle, bool x) const;

    std::vector<Particle> m_Particles;
    ParticleDeclaration m_Declaration;
    core::CTimer* m_Timer;
    // The declared image's texture: a checked handle.
    misc::CLiveRef<const CTexture> m_Texture;
    float m_MovementAngle;
    uint32_t m_Age; // milliseconds stepped since construction or Reset
    float m_OldX, m_OldY;
    float m_CapacityFactor; // particles per unit of emission; -1: fixed capacity
    float m_Accumulator;    // milliseconds not yet turned into particles
    float m_Rotation;
    float m_ScaleX, m_ScaleY;
    bool m_BurstPending;
    bool m_AutoCapacity;
    bool m_Interpolate;
    bool m_OldPosValid;
    uint16_t m_LiveCount;
};
} // namespace graphics
} // namespace bw
