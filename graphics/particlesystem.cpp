/*
 * Simulates one emitter: Update takes the timer's frame delta, Step ages and moves the live
 * particles, and Emit then adds new ones. Live particles fill the first m_LiveCount slots of
 * m_Particles; slots behind them hold leftovers that EmitOne overwrites. Flags, wind direction and
 * emitter position are read on each step, so changing them also affects particles in flight, while
 * ranges, colours and curves are fixed at birth. LoadById replaces the settings and sizes the
 * store, and MoveTo records the previous position so that emission can be spread along the path.
 */
#include "graphics/particlesystem.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/datareport.h"
#include "core/log.h"
#include "core/random.h"
#include "core/timemanager.h"

namespace bw
{
namespace graphics
{
using namespace particleflags;

namespace
{
// Shared by all systems; while it is null, DebugLevel reports 0.
CParticleSystem::DebugLevelQuery g_DebugLevelQuery = nullptr;

// Each call uses up one number of the shared generator, so adding, dropping or reordering calls
// changes what later draws receive.
float Draw()
{
    return core::RandomUnit();
}

// min + r * (max - min): one draw.
float Between(float min, float max)
{
    return min + Draw() * (max - min);
}

// Truncated toward zero and held inside lo..hi; NaN gives lo.
int TruncClamped(float value, int lo, int hi)
{
    // Written as a negated comparison because NaN fails it too and so leaves here with lo.
    if (!(value > float(lo)))
        return lo;
    // float(INT_MAX) rounds up to 2147483648, so the comparison must include equality: converting
    // that value to int would be undefined.
    if (value >= float(hi))
        return hi;
    return int(value);
}

// A value scaled by the particle's size (or divided by it); none for a
// particle too small to carry it.
float BySize(float value, float size, bool scaled, bool divided)
{
    // The divided flag counts only together with scaled. With value 10 and size 2 the result is 10
    // unscaled, 20 scaled and 5 divided.
    if (!scaled)
        return value;
    if (size <= 0.00001f)
        return 0;
    return divided ? value / size : value * size;
}

// Offsets inside the emitter shape, W wide and H high, centred on the emitter.
typedef misc::Vector<float> Offset;

Offset RectangleOutline(float w, float h)
{
    // One draw picks a distance along the perimeter: top, right, bottom, then left side. With w =
    // 4 and h = 2 the perimeter is 12; a distance of 5 passes the top side and gives (2, 0), the
    // middle of the right side.
    const float s = Draw() * (2 * w + 2 * h);
    if (s < w)
        return Offset(w / 2 - s, -h / 2);
    if (s < w + h)
        return Offset(w / 2, h / 2 + w - s);
    if (s < 2 * w + h)
        return Offset(s - w - h - w / 2, h / 2);
    if (s < 2 * w + 2 * h)
        return Offset(-w / 2, s - 2 * w - h - h / 2);
    // Reached when the distance is the whole perimeter: the corner where the left side ends.
    return Offset(-w / 2, -h / 2);
}

Offset RectangleArea(float w, float h)
{
    // Separate statements fix the order of the draws, y before x; C++ leaves the order open for
    // function arguments.
    const float y = Draw() * h - h / 2;
    const float x = Draw() * w - w / 2;
    return Offset(x, y);
}

Offset EllipseOutline(float w, float h)
{
    // Slightly more than a full turn, so the outline has no gap. The angle is drawn evenly, not
    // the distance along the curve.
    const float a = Draw() * 6.29f;
    return Offset(std::cos(a) * w / 2, std::sin(a) * h / 2);
}

// Three tries inside the bounding rectangle, then a point on a vertical
// chord of the ellipse.
Offset EllipseArea(float w, float h)
{
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const float y = Draw() * h - h / 2;
        const float x = Draw() * w - w / 2;
        // About 79% of tries land inside, so all three miss about once in a hundred calls. With a
        // zero width or height the division gives NaN or infinity, the test fails, and the chord
        // below supplies the point.
        if (y * y / ((h / 2) * (h / 2)) + x * x / ((w / 2) * (w / 2)) <= 1)
            return Offset(x, y);
    }
    // Half a turn carries x across the full width; the sine gives half the chord's height there,
    // and the last draw picks a point between its two ends.
    const float a = Draw() * 3.145f;
    const float x = std::cos(a) * w / 2;
    const float y = std::fabs(std::sin(a) * h / 2) * (1 - 2 * Draw());
    return Offset(x, y);
}

Offset Point(float, float)
{
    return Offset(0, 0);
}

// The emitter type and the outline flag index this table, so the signatures must match; Point
// takes sizes it ignores for that reason.
typedef Offset (*ShapeFunction)(float w, float h);
// By emitter type, then filled / outline.
const ShapeFunction kShapes[2][2] = {{RectangleArea, RectangleOutline}, {EllipseArea, EllipseOutline}};

// Colour channels in the order their draws are taken.
int16_t Color::*const kDeclaredChannels[4] = {&Color::Alpha, &Color::Red, &Color::Green, &Color::Blue};
// Parallel to kDeclaredChannels: the same index must name the same channel in both, or SetColors
// would mix channels.
uint8_t ParticleColor::*const kParticleChannels[4] = {&ParticleColor::Alpha, &ParticleColor::Red,
                                                      &ParticleColor::Green, &ParticleColor::Blue};

uint8_t ToByte(float value)
{
    return uint8_t(TruncClamped(value, 0, 255));
}

// Birth points are stored in 16 bits; one further out is held at the end of the range instead of
// wrapping to the other side.
int16_t ToShort(float value)
{
    return int16_t(TruncClamped(value, INT16_MIN, INT16_MAX));
}
} // namespace

CParticleSystem::CParticleSystem(core::CTimer* timer)
    : m_Timer(nullptr), m_MovementAngle(0), m_Age(0), m_OldX(0), m_OldY(0), m_CapacityFactor(-1),
      m_Accumulator(0), m_Rotation(0), m_ScaleX(1), m_ScaleY(1), m_BurstPending(true), m_AutoCapacity(true),
      m_Interpolate(true), m_OldPosValid(false), m_LiveCount(0)
{
    TakeTimer(timer);
}

// The timer has a single owner, so its pointer can't be copied along with the rest: m_Timer starts
// null and the clone is bound to this object's own slot.
CParticleSystem::CParticleSystem(const CParticleSystem& other)
    : m_Particles(other.m_Particles), m_Declaration(other.m_Declaration), m_Timer(nullptr),
      m_Texture(other.m_Texture), m_MovementAngle(other.m_MovementAngle), m_Age(other.m_Age),
      m_OldX(other.m_OldX), m_OldY(other.m_OldY), m_CapacityFactor(other.m_CapacityFactor),
      m_Accumulator(other.m_Accumulator), m_Rotation(other.m_Rotation), m_ScaleX(other.m_ScaleX),
      m_ScaleY(other.m_ScaleY), m_BurstPending(other.m_BurstPending), m_AutoCapacity(other.m_AutoCapacity),
      m_Interpolate(other.m_Interpolate), m_OldPosValid(other.m_OldPosValid), m_LiveCount(other.m_LiveCount)
{
    if (other.m_Timer)
        TakeTimer(other.m_Timer->Clone(nullptr));
}

CParticleSystem::~CParticleSystem()
{
    if (m_Timer)
        m_Timer->DestroyHeld(&m_Timer);
}

void CParticleSystem::SetDebugLevelQuery(DebugLevelQuery query)
{
    g_DebugLevelQuery = query;
}

unsigned CParticleSystem::DebugLevel()
{
    return g_DebugLevelQuery ? g_DebugLevelQuery() : 0;
}

// Overwrites every setting made so far, position and emission included, but leaves live particles
// and the age alone. An unknown id returns before anything is changed.
bool CParticleSystem::LoadById(const ParticleId& id)
{
    if (id.empty())
        return false;
    const ParticleDeclaration* declaration = CParticlesBindump::Instance()->Find(id);
    if (!declaration)
    {
        diag::CLog::GetInstance()->Write("particle", diag::LogError, "cannot load particle: %s", id.c_str());
        return false;
    }
    m_Declaration = *declaration;
    // The old position belongs to the previous settings; without this the next emission would be
    // spread from there.
    m_OldPosValid = false;
    // Kept with the declaration so that Move needs no trigonometry for each particle.
    m_Declaration.WindCos = std::cos(m_Declaration.WindDirection);
    m_Declaration.WindSin = std::sin(m_Declaration.WindDirection);
    // Told once for the declaration, however often it is loaded.
    const ParticleId texture = m_Declaration.TexId;
    if (!texture.empty() && !SetTexture(texture))
        diag::ReportData("particle", CParticlesBindump::Instance()->Where(declaration), "tex_id",
                         "names no texture", texture.c_str(), "no texture");
    SizeStore();
    return true;
}

// The capacity follows life time and emission (auto capacity) unless the
// declared maximum is smaller; it never exceeds MaxParticles.
void CParticleSystem::SizeStore()
{
    // Example: 100 particles per second living at most 2000 ms give a factor of 2 * 1.5 = 3 and a
    // need of 300. A declared maximum of 400 shrinks to 300; one of 200 stays and the factor
    // returns to -1, which stops SetEmission from raising it.
    ParticleDeclaration& d = m_Declaration;
    int capacity = d.MaxLifeParticles;
    m_CapacityFactor = -1;
    if (m_AutoCapacity)
    {
        m_CapacityFactor = 1;
        // For a burst, Emission is a number of particles, not a rate, so the factor stays 1.
        if (!(d.Flags & Burst))
        {
            // A system that ends sooner than its particles can't pile up more than its own life
            // time allows.
            const float life =
                (d.Flags & Continuous) ? d.LifeTimeMax : std::min(d.LifeTimeMax, d.SystemLifeTime);
            m_CapacityFactor = life / 1000 * 1.5f;
        }
        const int need = TruncClamped(d.Emission * m_CapacityFactor, INT_MIN, INT_MAX);
        if (d.MaxLifeParticles < need)
            m_CapacityFactor = -1;
        else
            capacity = need;
    }
    if (capacity < 0 || capacity > MaxParticles)
        capacity = MaxParticles;
    d.MaxLifeParticles = capacity;
}

// Capacity only grows here, up to MaxParticles. With a factor of 3, an emission of 150 asks for
// 450 slots and one of 200 is held at 512. Zero, negative and NaN stop emission and leave the
// capacity as it is.
void CParticleSystem::SetEmission(float emission)
{
    if (!(emission > 0))
    {
        m_Declaration.Emission = 0;
        return;
    }
    if (m_CapacityFactor > 0)
        m_Declaration.MaxLifeParticles = std::max(m_Declaration.MaxLifeParticles,
                                                  TruncClamped(m_CapacityFactor * emission, 0, MaxParticles));
    m_Declaration.Emission = emission;
}

void CParticleSystem::SetEmiterSize(float width, float height)
{
    m_Declaration.EmiterWidth = width;
    m_Declaration.EmiterHeight = height;
}

misc::Vector<float> CParticleSystem::GetEmiterSize() const
{
    return misc::Vector<float>(m_Declaration.EmiterWidth, m_Declaration.EmiterHeight);
}

void CParticleSystem::SetScale(float x, float y)
{
    m_ScaleX = x;
    m_ScaleY = y;
}

void CParticleSystem::Reset()
{
    if (m_Timer)
        m_Timer->SetTime(0);
    m_Age = 0;
    m_BurstPending = true;
    // The slots stay allocated; the next Step finds nothing alive and clears them.
    m_LiveCount = 0;
}

void CParticleSystem::SetTimer(core::CTimer* timer)
{
    // Setting the same timer again must do nothing, since the code below would destroy it and then
    // bind it.
    if (timer == m_Timer)
        return;
    if (m_Timer)
        m_Timer->DestroyHeld(&m_Timer);
    TakeTimer(timer);
}

// Doesn't release a timer already held, so callers must do that first. The timer is given the
// address of m_Timer, which ties it to this object's place in memory.
void CParticleSystem::TakeTimer(core::CTimer* timer)
{
    m_Timer = nullptr;
    if (!timer)
        return;
    if (!timer->BindHolder(&m_Timer))
    {
        diag::CLog::GetInstance()->Write("particle", diag::LogWarning,
                                         "timer refused: another object owns it");
        return;
    }
    m_Timer = timer;
}

void CParticleSystem::Pause(bool pause)
{
    if (m_Timer)
        m_Timer->Pause(pause);
}

bool CParticleSystem::IsPaused() const
{
    return m_Timer && m_Timer->IsPaused();
}

bool CParticleSystem::IsDead() const
{
    // Tested before Continuous, so a system with both flags counts as a burst and dies with its
    // last particle.
    if (m_Declaration.Flags & Burst)
        return m_LiveCount == 0;
    if (m_Declaration.Flags & Continuous)
        return false;
    return float(m_Age) > m_Declaration.SystemLifeTime && m_LiveCount == 0;
}

void CParticleSystem::MoveTo(float x, float y)
{
    const float dx = x - m_Declaration.PosX;
    const float dy = y - m_Declaration.PosY;
    // Limited to about twice the 16-bit range, enough to cross it from end to end, so that the
    // integer sums below can't overflow.
    const int shiftX = TruncClamped(dx, INT16_MIN * 2, INT16_MAX * 2);
    const int shiftY = TruncClamped(dy, INT16_MIN * 2, INT16_MAX * 2);
    const bool carry = (m_Declaration.Flags & MoveWithEmitter) != 0;
    for (Particle& particle : m_Particles)
    {
        // Birth points follow the emitter even when the particles don't, which moves the centre of
        // their radial acceleration.
        particle.BirthX = ToShort(float(particle.BirthX + shiftX));
        particle.BirthY = ToShort(float(particle.BirthY + shiftY));
        if (carry)
        {
            particle.X += dx;
            particle.Y += dy;
        }
    }
    m_MovementAngle = 0;
    if ((m_Declaration.Flags & FollowMovement) && (std::fabs(dx) > 0.0001f || std::fabs(dy) > 0.0001f))
    {
        // 0 straight down, pi up, -pi/2 to the right.
        const float down = std::max(-1.0f, std::min(1.0f, dy / std::sqrt(dx * dx + dy * dy)));
        m_MovementAngle = dx <= 0 ? std::acos(down) : -std::acos(down);
    }
    // EmitOne spreads new particles between the old and the current position. The first move after
    // DropOldPos or LoadById sets both to the same point, so nothing is spread; so does a repeated
    // move to the same place.
    if (m_OldPosValid)
    {
        m_OldX = m_Declaration.PosX;
        m_OldY = m_Declaration.PosY;
    }
    else
    {
        m_OldX = x;
        m_OldY = y;
        m_OldPosValid = true;
    }
    m_Declaration.PosX = x;
    m_Declaration.PosY = y;
}

void CParticleSystem::Update()
{
    if (!m_Timer)
        return;
    // Particles do not run backwards: a timer running back steps nothing.
    const unsigned dt = unsigned(std::max(0, m_Timer->GetFrameDelta()));
    // Step comes first: Emit already gives new particles their age within this step, and stepping
    // them afterwards would age them twice.
    Step(dt);
    Emit(dt);
}

void CParticleSystem::Simulate(int total, int step)
{
    if (total <= 0)
        return;
    if (step <= 0)
        step = total;
    const int start = m_Timer ? m_Timer->GetTime() : 0;
    int64_t done = 0;
    // Runs all steps but the last, which takes the rest: total 100 and step 30 give 30, 30, 30 and
    // 10. The 64-bit counter can't overflow when total is close to INT_MAX.
    for (int64_t d = step; d < total; d += step)
    {
        if (m_Timer)
            m_Timer->SetTime(int(start + d));
        Step(unsigned(step));
        Emit(unsigned(step));
        done = d;
    }
    if (m_Timer)
        m_Timer->SetTime(start + total);
    Step(unsigned(total - done));
    Emit(unsigned(total - done));
}

// With AccelerateFromEmitter the centre is the emitter's current position and travels with it;
// otherwise it is the particle's own birth point.
float CParticleSystem::Centre(const Particle& particle, bool x) const
{
    if (m_Declaration.Flags & AccelerateFromEmitter)
        return x ? m_Declaration.PosX : m_Declaration.PosY;
    return x ? particle.BirthX : particle.BirthY;
}

void CParticleSystem::Move(Particle& p, unsigned dt) const
{
    const ParticleDeclaration& d = m_Declaration;
    const float t = float(dt) / 1000;
    // Step has already advanced Age. The whole dt uses one rate, even if the middle of life falls
    // inside it.
    if (p.Age < p.Life / 2)
    {
        p.Angle += p.AngleRate1 * float(dt);
        p.Size += p.SizeRate1 * float(dt);
    }
    else
    {
        p.Angle += p.AngleRate2 * float(dt);
        p.Size += p.SizeRate2 * float(dt);
    }
    float ux = p.X - Centre(p, true);
    float uy = p.Y - Centre(p, false);
    // At the centre there is no direction to normalise, and dividing would give NaN; the offset
    // stays near zero and so does this acceleration.
    if (std::fabs(ux) > 0.0001f || std::fabs(uy) > 0.0001f)
    {
        const float length = std::sqrt(ux * ux + uy * uy);
        ux /= length;
        uy /= length;
    }
    // The tangential part uses (-uy, ux), the outward direction turned by a quarter.
    float ax = p.Radial * ux - p.Tangential * uy;
    float ay = p.Radial * uy + p.Tangential * ux;
    if (d.Flags & Wind)
    {
        const float wind =
            BySize(p.Wind, p.Size, (d.Flags & WindBySize) != 0, (d.Flags & WindDividedBySize) != 0);
        ax += wind * d.WindCos;
        ay += wind * d.WindSin;
    }
    // Velocity changes before position, so this step's acceleration already shows in the movement.
    // Size was updated above, so wind and gravity use the new one.
    p.VX += ax * t;
    p.VY += ay * t;
    p.VY +=
        BySize(p.Gravity, p.Size, (d.Flags & GravityBySize) != 0, (d.Flags & GravityDividedBySize) != 0) * t;
    p.Y += p.VY * t;
    p.X += p.VX * t;
}

void CParticleSystem::Step(unsigned dt)
{
    // Ages beyond 16 bits are past every life.
    const uint32_t ageStep = std::min<uint32_t>(dt, 0x10000);
    for (int i = 0; i < m_LiveCount;)
    {
        Particle& particle = m_Particles[size_t(i)];
        const uint32_t age = particle.Age + ageStep;
        // A particle whose age equals its life still lives through this step.
        if (age > particle.Life)
        {
            // Removed by moving the last live particle into its slot.
            particle = m_Particles[size_t(m_LiveCount - 1)];
            --m_LiveCount;
            // i stays put, because the slot now holds a particle that hasn't been stepped yet.
            continue;
        }
        particle.Age = uint16_t(age);
        Move(particle, dt);
        ++i;
    }
    // Stops at the maximum instead of wrapping, which would make an expired system young again.
    m_Age = m_Age > UINT32_MAX - dt ? UINT32_MAX : m_Age + dt;
    if (m_LiveCount == 0)
        m_Particles.clear();
}

int CParticleSystem::CountEmission(unsigned dt)
{
    const ParticleDeclaration& d = m_Declaration;
    if (d.Flags & Burst)
    {
        if (!m_BurstPending)
            return 0;
        // Used up by this call even if capacity later cuts the burst short; Reset arms it again.
        m_BurstPending = false;
        return TruncClamped(d.Emission, 0, INT_MAX);
    }
    // Step has already added dt to the age, so the step that reaches SystemLifeTime emits nothing.
    if (!(d.Flags & Continuous) && !(float(m_Age) < d.SystemLifeTime))
        return 0;
    m_Accumulator += float(dt);
    if (!(d.Emission > 0) || (d.Flags & StopEmit))
    {
        // Dropping the saved time keeps emission from catching up in one go when it resumes.
        m_Accumulator = 0;
        return 0;
    }
    // At 50 per second the period is 20 ms. With 5 ms saved and a dt of 50, 55 / 20 gives 2
    // particles and 15 ms stay for the next step.
    const float period = 1000 / d.Emission;
    const int count = TruncClamped(m_Accumulator / period, 0, INT_MAX);
    m_Accumulator -= period * float(count);
    return count;
}

void CParticleSystem::Emit(unsigned dt)
{
    if (!(m_Declaration.Flags & FollowMovement))
        m_MovementAngle = 0;
    const int count = CountEmission(dt);
    const size_t capacity = size_t(m_Declaration.MaxLifeParticles);
    // The store is filled to capacity at once, so EmitOne can take slots without growing it.
    if (count > 0 && m_Particles.size() < capacity)
        m_Particles.resize(capacity);
    for (int i = 0; i < count; ++i)
    {
        // Spreads births over the step: 4 particles in 100 ms get f = 0, 0.25, 0.5 and 0.75, and
        // ages of 0, 25, 50 and 75 ms.
        const float f = float(i) / float(count);
        // Later particles lie further back in the step: none of them would live.
        if (f * float(dt) > m_Declaration.LifeTimeMax)
            break;
        // Particles beyond the capacity are lost, not postponed: CountEmission has already
        // deducted their time.
        if (m_LiveCount >= capacity)
            break;
        EmitOne(f, dt);
    }
}

misc::Vector<float> CParticleSystem::ShapeOffset() const
{
    const ParticleDeclaration& d = m_Declaration;
    const bool outline = (d.Flags & Outline) != 0;
    // Other emitter types use Point, which takes no draws.
    const ShapeFunction shape =
        d.EmiterType == 0 || d.EmiterType == 1 ? kShapes[d.EmiterType][outline] : Point;
    return shape(d.EmiterWidth, d.EmiterHeight);
}

void CParticleSystem::EmitOne(float f, unsigned dt)
{
    const ParticleDeclaration& d = m_Declaration;
    // Needs a free slot, which Emit checks. The slot may hold an old particle, so every field has
    // to be set below.
    Particle& p = m_Particles[m_LiveCount++];
    // As old as its emission point lies back in the step.
    p.Age = uint16_t(TruncClamped(f * float(dt), 0, UINT16_MAX));

    const misc::Vector<float> g = ShapeOffset();
    // The formula below turns by minus theta, so the angles subtracted here turn the shape the
    // same way as those added to the direction.
    const float theta = d.EmiterAngle - m_MovementAngle - m_Rotation;
    const float ox = g.X * std::cos(theta) + g.Y * std::sin(theta);
    const float oy = g.Y * std::cos(theta) - g.X * std::sin(theta);
    float px = d.PosX, py = d.PosY;
    if (m_Interpolate && m_OldPosValid)
    {
        // f = 0 lies at the current position, and larger f further back towards the old one.
        px += f * (m_OldX - px);
        py += f * (m_OldY - py);
    }
    p.X = px + ox;
    p.Y = py + oy;
    p.BirthX = ToShort(p.X);
    p.BirthY = ToShort(p.Y);

    p.Radial = Between(d.RadAccMin, d.RadAccMax);
    p.Gravity = Between(d.GravMin, d.GravMax);
    p.Wind = (d.Flags & Wind) ? Between(d.WindMin, d.WindMax) : 0;
    p.Tangential = Between(d.TangAccMin, d.TangAccMax);

    const float r = Draw();
    // Spread is centred on the direction: r = 0 gives half of it to one side, r = 1 half to the
    // other. Angle 0 points along -y.
    const float direction = d.Direction + m_MovementAngle + m_Rotation - d.Spread / 2 + r * d.Spread;
    const float speed = Between(d.StartSpeedMin, d.StartSpeedMax);
    p.VX = std::sin(direction) * speed;
    p.VY = -std::cos(direction) * speed;

    // Must precede SetCurves, which divides by half the life; MinLife keeps that at 1 or more.
    p.Life = uint16_t(TruncClamped(Between(d.LifeTimeMin, d.LifeTimeMax), MinLife, MaxLife));
    SetColors(p);
    SetCurves(p);
}

void CParticleSystem::SetColors(Particle& p) const
{
    const ParticleDeclaration& d = m_Declaration;
    float base[4];
    // One offset per channel, shared by start, middle and end, so it shifts the whole course of a
    // colour. All four are drawn before the variation draws.
    for (int c = 0; c < 4; ++c)
        base[c] = Draw() * float(d.BaseVarColor.*kDeclaredChannels[c]);
    for (int c = 0; c < 4; ++c)
    {
        const float start = float(d.StartColor.*kDeclaredChannels[c]);
        const float mid = float(d.MidColor.*kDeclaredChannels[c]);
        const float variation = float(d.VarColor.*kDeclaredChannels[c]);
        // Variation 255 lets the start reach anywhere towards the middle colour, 0 pins it. Start
        // 100, middle 200, variation 255 and a draw of 0.5 give 150, to which the offset is added.
        p.StartColor.*kParticleChannels[c] =
            ToByte(start + Draw() * (mid - start) * variation / 255 + base[c]);
        p.MidColor.*kParticleChannels[c] = ToByte(mid + base[c]);
        p.EndColor.*kParticleChannels[c] = ToByte(float(d.EndColor.*kDeclaredChannels[c]) + base[c]);
    }
}

void CParticleSystem::SetCurves(Particle& p) const
{
    const ParticleDeclaration& d = m_Declaration;
    const float half = float(p.Life) / 2;

    const float sizeAdd = Draw() * d.Size[4];
    p.Size = d.Size[0] + Draw() * (d.Size[1] - d.Size[0]) * d.Size[3] + sizeAdd;
    // Measured from the size actually drawn, so particles meet Size[1] plus their offset at half
    // life. With sizes 1, 2, 0, no variation and a life of 1000 ms, the rates are 0.002 and -0.004
    // per ms.
    p.SizeRate1 = (d.Size[1] + sizeAdd - p.Size) / half;
    p.SizeRate2 = (d.Size[2] - d.Size[1]) / half;

    const float turn = m_MovementAngle + m_Rotation;
    const float spinAdd = Draw() * d.Spin[4];
    p.Angle = d.Spin[0] + turn + Draw() * (d.Spin[1] - d.Spin[0]) * d.Spin[3] + spinAdd;
    // turn is part of both angles and cancels out, so rotating the emitter shifts the starting
    // angle but not the spin rate.
    p.AngleRate1 = (d.Spin[1] + spinAdd + turn - p.Angle) / half;
    p.AngleRate2 = (d.Spin[2] - d.Spin[1]) / half;

    // The draw is taken only when the flag is set. The starting angle stays; just the rotation
    // after it is mirrored.
    if ((d.Flags & RandomSpinDirection) && Draw() > 0.5f)
    {
        p.AngleRate1 = -p.AngleRate1;
        p.AngleRate2 = -p.AngleRate2;
    }
}
} // namespace graphics
} // namespace bw
