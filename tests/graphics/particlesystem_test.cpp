/*
 * Checks the particle simulation without drawing: each test installs declarations, loads a system
 * by id, moves time and inspects the live particles. Time moves either through direct Step() and
 * Emit() calls or through a timer whose clock the test controls, followed by Update(). The
 * declarations sit in one table shared by the process, so they must be installed before
 * LoadById(). The fixture reseeds the random generator for each test, which keeps results
 * independent of test order. The last tests cover who owns a timer when systems are copied or
 * timers are destroyed.
 */
#include "graphics/particlesystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/timemanager.h"
#include "tests/core/logcapture.h"

using namespace bw::graphics;
using namespace bw::graphics::particleflags;
using bw::core::CTimeManager;
using bw::core::CTimer;

namespace
{
const float kPi = 3.14159265f;

// A declaration that emits motionless particles at (0, 0), living 1000 ms.
ParticleDeclaration Still(const char* id)
{
    // Speeds and forces keep their defaults, so a particle stays where it was born and its
    // position shows the emitter alone. Ten per second means one birth per 100 ms, the figure most
    // counts below rest on.
    ParticleDeclaration d;
    d.Id.Assign(id);
    d.LifeTimeMax = d.LifeTimeMin = 1000;
    d.MaxLifeParticles = 512;
    d.Emission = 10;
    d.Flags = Continuous;
    d.EmiterType = 2;
    d.Size[0] = d.Size[1] = d.Size[2] = 1;
    return d;
}

// Installs the declarations as the process's table.
void Declare(std::vector<ParticleDeclaration> records)
{
    // A test may call this repeatedly, as the table-driven ones do for each case.
    CParticlesBindump::Instance()->Build(std::move(records));
}

// A time manager on a clock the test moves, and systems on its timers.
class ParticleSystemTest : public ::testing::Test
{
protected:
    // m_Now is declared before m_Manager, so the clock has a value by the time the manager is
    // built with it.
    ParticleSystemTest() : m_Now(0), m_Manager([this] { return m_Now; }) { bw::core::SetRandomSeed(7); }

    CTimer* NewTimer() { return m_Manager.AttachTimer(nullptr); }
    void Advance(double ms)
    {
        // Update() hands the new clock value to the timers. A particle system moves only when its
        // own Update() is called afterwards.
        m_Now += ms;
        m_Manager.Update();
    }

    double m_Now;
    CTimeManager m_Manager;
};

// Expected state of one live particle, compared by index, so the order in the table matters as
// much as the values. Colours list alpha first, as Channels() does.
struct GoldenParticle
{
    float x, y;
    int age, life;
    int start[4], mid[4], end[4]; // alpha, red, green, blue
    float size, angle;
};

// Computed apart from the engine, in double precision, from the emission
// and motion rules: seed 7, eight steps of 130 ms; 20 particles were born
// and 4 have died, their slots taken by the last live ones.
const GoldenParticle kGolden[] = {
    {112.893f,
     160.588f,
     476,
     852,
     {206, 174, 109, 50},
     {128, 67, 153, 250},
     {0, 27, 23, 30},
     1.2702f,
     0.9524f},
    {99.642f,
     181.378f,
     216,
     688,
     {191, 207, 116, 50},
     {128, 66, 158, 250},
     {0, 26, 28, 30},
     1.6023f,
     0.4513f},
    {102.571f,
     188.165f,
     433,
     1125,
     {132, 176, 117, 50},
     {128, 54, 155, 250},
     {0, 14, 25, 30},
     1.8255f,
     0.7629f},
    {125.709f,
     179.376f,
     390,
     653,
     {161, 171, 115, 50},
     {128, 68, 155, 250},
     {0, 28, 25, 30},
     1.4281f,
     1.3234f},
    {157.023f,
     139.839f,
     866,
     1362,
     {192, 149, 116, 50},
     {128, 60, 157, 250},
     {0, 20, 27, 30},
     1.2852f,
     1.2491f},
    {119.263f,
     184.124f,
     650,
     1484,
     {198, 177, 119, 50},
     {128, 65, 158, 250},
     {0, 25, 28, 30},
     1.9471f,
     0.9326f},
    {189.612f,
     172.230f,
     715,
     1362,
     {144, 194, 111, 50},
     {128, 57, 154, 250},
     {0, 17, 24, 30},
     1.6038f,
     1.1102f},
    {165.773f,
     141.031f,
     520,
     1063,
     {183, 200, 106, 50},
     {128, 59, 153, 250},
     {0, 19, 23, 30},
     2.0517f,
     0.9940f},
    {126.332f,
     186.390f,
     563,
     1002,
     {175, 163, 106, 50},
     {128, 51, 152, 250},
     {0, 11, 22, 30},
     1.5724f,
     1.1963f},
    {133.127f,
     172.442f,
     606,
     707,
     {170, 191, 117, 50},
     {128, 58, 157, 250},
     {0, 18, 27, 30},
     0.8015f,
     1.6273f},
    {117.618f,
     178.980f,
     260,
     922,
     {239, 173, 112, 50},
     {128, 55, 152, 250},
     {0, 15, 22, 30},
     1.7244f,
     0.8344f},
    {117.944f,
     176.522f,
     325,
     656,
     {149, 176, 105, 50},
     {128, 58, 151, 250},
     {0, 18, 21, 30},
     1.9844f,
     0.8876f},
    {92.491f,
     193.805f,
     130,
     1183,
     {230, 193, 111, 50},
     {128, 57, 154, 250},
     {0, 17, 24, 30},
     1.4207f,
     0.5826f},
    {117.906f,
     184.066f,
     173,
     1448,
     {253, 137, 111, 50},
     {128, 60, 153, 250},
     {0, 20, 23, 30},
     1.4757f,
     0.2807f},
    {107.104f, 204.639f, 0, 557, {229, 205, 107, 50}, {128, 65, 153, 250}, {0, 25, 23, 30}, 1.5643f, 0.0916f},
    {104.881f,
     206.819f,
     65,
     1362,
     {182, 164, 114, 50},
     {128, 54, 155, 250},
     {0, 14, 25, 30},
     1.3118f,
     0.3572f},
};

// Gives speeds, accelerations, gravity, wind, life, shape and colours real ranges, so a draw that
// is dropped or taken out of order changes the resulting particles.
ParticleDeclaration GoldenDeclaration()
{
    ParticleDeclaration d;
    d.Id.Assign("golden");
    d.PosX = 100;
    d.PosY = 200;
    d.Direction = 0.5f;
    d.Spread = 1;
    d.StartSpeedMax = 150;
    d.StartSpeedMin = 50;
    d.RadAccMax = 20;
    d.RadAccMin = 10;
    d.TangAccMax = 5;
    d.TangAccMin = 0;
    d.GravMax = 60;
    d.GravMin = 30;
    d.WindMax = 10;
    d.WindMin = 5;
    d.LifeTimeMax = 1500;
    d.LifeTimeMin = 500;
    d.MaxLifeParticles = 100;
    d.Emission = 20;
    d.SystemLifeTime = 10000;
    d.Flags = Continuous | Wind;
    d.WindDirection = 0.3f;
    d.EmiterType = 0;
    d.EmiterWidth = 40;
    d.EmiterHeight = 20;
    d.EmiterAngle = 0.2f;
    // The first three entries are the values at birth, mid-life and end. The last two are zero in
    // the tests that need exact values and nonzero here to bring in randomness.
    const float spin[5] = {0, 1, 2, 0.5f, 0.1f}, size[5] = {1, 2, 0.5f, 0.5f, 0.2f};
    std::copy(spin, spin + 5, d.Spin);
    std::copy(size, size + 5, d.Size);
    d.StartColor = Color(200, 100, 50, 255);
    d.MidColor = Color(50, 150, 250, 128);
    d.EndColor = Color(10, 20, 30, 0);
    d.VarColor = Color(128, 64, 0, 255);
    // One random offset per channel is added to both the middle and the end colour of a particle.
    // In the first golden row red gains 17 in each (50 to 67, 10 to 27) and green gains 3 (150 to
    // 153, 20 to 23).
    d.BaseVarColor = Color(20, 10, 0, 0);
    return d;
}

// Alpha comes first to match the arrays in GoldenParticle, and a vector lets one comparison cover
// the four channels.
std::vector<int> Channels(const ParticleColor& c)
{
    return {c.Alpha, c.Red, c.Green, c.Blue};
}
} // namespace

TEST_F(ParticleSystemTest, SeededEmitterFollowsTheGoldenList)
{
    Declare({GoldenDeclaration()});
    CParticleSystem system(NewTimer());
    ASSERT_TRUE(system.LoadById(ParticleId("golden")));
    EXPECT_EQ(system.GetCapacity(), 45); // 20 per second over 1.5 s, times 1.5
    for (int i = 0; i < 8; ++i)
    {
        // Ageing comes before emission, so particles born in a step are not aged by it. At 50 ms
        // per birth the eighth step emits two, of ages 0 and 65; the seventh step's three then
        // stand at 130, 173 and 216. Swapping the two calls would shift these ages by 130.
        system.Step(130);
        system.Emit(130);
    }
    // Fatal on purpose: with a different count the loop below would read past the end of kGolden
    // or compare the wrong rows.
    ASSERT_EQ(system.GetLifeParticlesCount(), int(sizeof kGolden / sizeof kGolden[0]));
    for (int i = 0; i < system.GetLifeParticlesCount(); ++i)
    {
        const Particle& p = system.GetParticle(i);
        const GoldenParticle& g = kGolden[i];
        // The table was worked out in double precision, so positions, sizes and angles get a small
        // tolerance, while ages, lives and colours must match exactly.
        EXPECT_NEAR(p.X, g.x, 0.01) << i;
        EXPECT_NEAR(p.Y, g.y, 0.01) << i;
        EXPECT_EQ(p.Age, g.age) << i;
        EXPECT_EQ(p.Life, g.life) << i;
        EXPECT_EQ(Channels(p.StartColor), std::vector<int>(g.start, g.start + 4)) << i;
        EXPECT_EQ(Channels(p.MidColor), std::vector<int>(g.mid, g.mid + 4)) << i;
        EXPECT_EQ(Channels(p.EndColor), std::vector<int>(g.end, g.end + 4)) << i;
        EXPECT_NEAR(p.Size, g.size, 0.001) << i;
        EXPECT_NEAR(p.Angle, g.angle, 0.001) << i;
    }
    // 20 particles of 21 draws each.
    EXPECT_EQ(bw::core::GetRandomSeed(), 3495025959u);
}

TEST_F(ParticleSystemTest, RateEmissionKeepsTheRemainder)
{
    Declare({Still("rate")});
    CParticleSystem system(NewTimer());
    ASSERT_TRUE(system.LoadById(ParticleId("rate")));
    system.Emit(250);
    EXPECT_EQ(system.GetLifeParticlesCount(), 2); // 2.5 rounded down, 50 ms kept
    // The 50 ms kept from before make 300 ms, enough for three births.
    system.Emit(250);
    EXPECT_EQ(system.GetLifeParticlesCount(), 5);
    // Emitted during one step: as old as their emission point lies back in it.
    EXPECT_EQ(system.GetParticle(2).Age, 0);
    // Three births over a step of 250 ms lie 250 / 3 ms apart, with the fraction dropped: 0, 83
    // and 166. The newest comes first.
    EXPECT_EQ(system.GetParticle(3).Age, 83);
    EXPECT_EQ(system.GetParticle(4).Age, 166);

    // StopEmit wins over Continuous; 1000 ms would otherwise bring ten more.
    system.SetFlags(Continuous | StopEmit);
    system.Emit(1000);
    EXPECT_EQ(system.GetLifeParticlesCount(), 5);
}

TEST_F(ParticleSystemTest, BurstEmitsOnceUntilReset)
{
    ParticleDeclaration d = Still("burst");
    d.Flags = Burst;
    // For a burst this is a number of particles and not a rate, so Emit(20) releases all 20 at
    // once although only 20 ms pass.
    d.Emission = 20;
    Declare({d});
    CParticleSystem system(NewTimer());
    ASSERT_TRUE(system.LoadById(ParticleId("burst")));
    EXPECT_EQ(system.GetCapacity(), 20);
    // A system without live particles counts as dead even before its first burst, so callers
    // cannot read IsDead() as proof that it has run.
    EXPECT_TRUE(system.IsDead());
    system.Emit(20);
    EXPECT_EQ(system.GetLifeParticlesCount(), 20);
    EXPECT_FALSE(system.IsDead());
    system.Step(500);
    system.Emit(500);
    EXPECT_EQ(system.GetLifeParticlesCount(), 20);
    // Brings the particles to age 1100, past their life of 1000. The Emit() after it shows that an
    // emptied burst does not restart by itself.
    system.Step(600);
    EXPECT_EQ(system.GetLifeParticlesCount(), 0);
    EXPECT_TRUE(system.IsDead());
    system.Emit(20);
    EXPECT_EQ(system.GetLifeParticlesCount(), 0);
    // Reset() is what arms the burst again.
    system.Reset();
    system.Emit(20);
    EXPECT_EQ(system.GetLifeParticlesCount(), 20);
}

// One row gives the declaration's inputs, the capacity expected after loading, a new emission
// rate, and the capacity expected once that rate is set.
struct CapacityCase
{
    float lifeMax, emission, systemLife;
    int flags, maxLive;
    int capacity;
    float grownTo; // SetEmission
    int capacityAfter;
};

// Capacity is the emission rate times the seconds counted times 1.5. A system that is not
// continuous counts no more than its own lifetime: min(2000, 1000) ms at 100 per second gives 150.
// A continuous one counts the full 2 s and gets 300. The row with a maximum of -1 gets 512
// outright, though its rate alone would give 150.
TEST_F(ParticleSystemTest, CapacityFollowsLifeAndEmission)
{
    const CapacityCase cases[] = {
        {2000, 100, 1000, 0, 1000, 150, 200, 300},         // 1 s of life counted, times 1.5
        {2000, 100, 1000, 0, 100, 100, 200, 100},          // the declared maximum holds
        {2000, 100, 1000, Continuous, 1000, 300, 50, 300}, // never shrinks
        {2000, 100, 1000, 0, 1000, 150, 1000, 512},        // at most 512
        {2000, 100, 1000, 0, -1, 512, 200, 512},           // a negative maximum is 512
        {2000, 30, 1000, Burst, 1000, 30, 40, 40},         // a burst holds one burst
    };
    for (const CapacityCase& c : cases)
    {
        ParticleDeclaration d = Still("cap");
        d.LifeTimeMax = c.lifeMax;
        d.Emission = c.emission;
        d.SystemLifeTime = c.systemLife;
        d.Flags = c.flags;
        d.MaxLifeParticles = c.maxLive;
        Declare({d});
        CParticleSystem system(NewTimer());
        ASSERT_TRUE(system.LoadById(ParticleId("cap")));
        EXPECT_EQ(system.GetCapacity(), c.capacity) << c.maxLive << " " << c.flags;
        system.SetEmission(c.grownTo);
        EXPECT_EQ(system.GetCapacity(), c.capacityAfter) << c.maxLive << " " << c.flags;
        // The requested rate is stored as given even where the capacity was capped, as with 1000
        // per second and 512 places.
        EXPECT_EQ(system.GetEmission(), c.grownTo);
    }
}

TEST_F(ParticleSystemTest, LiveParticlesNeverExceedTheCapacity)
{
    ParticleDeclaration d = Still("crowd");
    // At this rate 16 ms call for 1600 births, so the first Emit() already asks for more than
    // there is room for. The long life keeps any from dying during the loop.
    d.Emission = 100000;
    d.LifeTimeMax = d.LifeTimeMin = 60000;
    Declare({d});
    CParticleSystem system(NewTimer());
    ASSERT_TRUE(system.LoadById(ParticleId("crowd")));
    EXPECT_EQ(system.GetCapacity(), CParticleSystem::MaxParticles);
    for (int i = 0; i < 20; ++i)
    {
        // The clock stands still here, so Update() has no time to pass on, and the two calls below
        // do the work.
        system.Update();
        system.Step(16);
        system.Emit(16);
        EXPECT_LE(system.GetLifeParticlesCount(), CParticleSystem::MaxParticles);
    }
    EXPECT_EQ(system.GetLifeParticlesCount(), CParticleSystem::MaxParticles);
    // A rate of zero is accepted and read back, even on a full system.
    system.SetEmission(0);
    EXPECT_EQ(system.GetEmission(), 0);
}

TEST_F(ParticleSystemTest, SecondHalfOfLifeUsesTheSecondRates)
{
    ParticleDeclaration d = Still("halves");
    // The zeros at the end switch off the random part, so the values can be computed by hand.
    const float size[5] = {1, 2, 5, 0, 0}, spin[5] = {0, 1, 3, 0, 0};
    std::copy(size, size + 5, d.Size);
    std::copy(spin, spin + 5, d.Spin);
    Declare({d});
    CParticleSystem system(NewTimer());
    ASSERT_TRUE(system.LoadById(ParticleId("halves")));
    system.Emit(100);
    ASSERT_EQ(system.GetLifeParticlesCount(), 1);
    system.Step(400); // age 400: first half, 1 -> 2 over 500 ms
    EXPECT_NEAR(system.GetParticle(0).Size, 1.8f, 1e-5);
    EXPECT_NEAR(system.GetParticle(0).Angle, 0.8f, 1e-5);
    // The step crosses mid-life at 500 ms, but all 200 ms run at the second rate, because the rate
    // is picked once per step from the new age. Size becomes 1.8 + 1.2 = 3.0, where splitting the
    // step at 500 would give 2.6.
    system.Step(200); // age 600: second half, 2 -> 5 over 500 ms
    EXPECT_NEAR(system.GetParticle(0).Size, 1.8f + 200 * 3.0f / 500, 1e-5);
    EXPECT_NEAR(system.GetParticle(0).Angle, 0.8f + 200 * 2.0f / 500, 1e-5);
}

TEST_F(ParticleSystemTest, ParticleAtItsLifeLivesOneStepMore)
{
    ParticleDeclaration d = Still("ages");
    // One birth per 500 ms, so each Emit(500) below adds a single particle.
    d.Emission = 2;
    Declare({d});
    CParticleSystem system(NewTimer());
    ASSERT_TRUE(system.LoadById(ParticleId("ages")));
    system.Emit(500);
    system.Step(250);
    system.Emit(500);
    ASSERT_EQ(system.GetLifeParticlesCount(), 2);
    // Ages become 1000 and 750. A particle dies when its age exceeds its life, so being equal to
    // it still counts as alive.
    system.Step(750);
    ASSERT_EQ(system.GetLifeParticlesCount(), 2);
    EXPECT_EQ(system.GetParticle(0).Age, 1000);
    // The first reaches 1001 and dies. Removal fills the hole from the end of the list, so an
    // index does not identify a particle across steps.
    system.Step(1);
    // The last live particle took the slot of the one that died.
    ASSERT_EQ(system.GetLifeParticlesCount(), 1);
    EXPECT_EQ(system.GetParticle(0).Age, 751);
}

// Particles live at least 2 ms, so that half a life is a whole millisecond
// and every rate is finite.
TEST_F(ParticleSystemTest, LivesBelowTwoMillisecondsAreClamped)
{
    ParticleDeclaration d;
    d.Id.Assign("short");
    d.LifeTimeMax = 1;
    d.Flags = Continuous;
    d.Emission = 1000;
    d.MaxLifeParticles = 10;
    const float size[5] = {1, 2, 3, 0, 0};
    std::copy(size, size + 5, d.Size);
    Declare({d});
    CParticleSystem system(NewTimer());
    ASSERT_TRUE(system.LoadById(ParticleId("short")));
    // At 1000 per second one millisecond is exactly one birth.
    system.Emit(1);
    ASSERT_EQ(system.GetLifeParticlesCount(), 1);
    const Particle& p = system.GetParticle(0);
    EXPECT_EQ(p.Life, CParticleSystem::MinLife);
    EXPECT_TRUE(std::isfinite(p.SizeRate1));
    // With a life of 2 the first half lasts 1 ms, so growing from 1 to 2 is a rate of 1 per ms. A
    // half of 0 ms would have meant dividing by zero.
    EXPECT_FLOAT_EQ(p.SizeRate1, 1.0f);
    // Age 2 equals the clamped life, so the particle survives this step and dies in the next.
    system.Step(2);
    EXPECT_EQ(system.GetLifeParticlesCount(), 1);
    system.Step(1);
    EXPECT_EQ(system.GetLifeParticlesCount(), 0);
}

TEST_F(ParticleSystemTest, MovingRightTurnsTheEmissionLeft)
{
    ParticleDeclaration d = Still("follow");
    d.Flags = Continuous | FollowMovement;
    // Equal limits fix the speed, so the velocity shows the direction alone.
    d.StartSpeedMax = d.StartSpeedMin = 100;
    Declare({d});
    CParticleSystem system(NewTimer());
    ASSERT_TRUE(system.LoadById(ParticleId("follow")));
    system.MoveTo(50, 0);
    // The emission points opposite to the movement, like exhaust: moving right gives -pi/2 and a
    // velocity of (-100, 0).
    EXPECT_NEAR(system.GetMovementAngle(), -kPi / 2, 1e-5);
    system.Emit(100);
    ASSERT_EQ(system.GetLifeParticlesCount(), 1);
    EXPECT_NEAR(system.GetParticle(0).VX, -100, 1e-3);
    EXPECT_NEAR(system.GetParticle(0).VY, 0, 1e-3);

    // From (50, 0) these move down, up and left in turn, giving angles of 0, pi and pi/2. Each
    // depends on the position before it, so the order of the list matters.
    const std::vector<std::vector<float>> moves = {{50, 50, 0}, {50, -50, kPi}, {0, -50, kPi / 2}};
    for (const std::vector<float>& m : moves)
    {
        system.MoveTo(m[0], m[1]);
        EXPECT_NEAR(system.GetMovementAngle(), m[2], 1e-5) << m[0] << " " << m[1];
    }
    // Without the flag the emission keeps its direction.
    system.SetFlags(Continuous);
    // This move also goes right, and with the flag set it would give -pi/2 again.
    system.MoveTo(100, -50);
    EXPECT_EQ(system.GetMovementAngle(), 0);
}

TEST_F(ParticleSystemTest, MovesCarryBirthPointsAndOnRequestParticles)
{
    ParticleDeclaration d = Still("carry");
    // The half pixels show that birth points are kept as whole numbers with the fraction dropped,
    // while X and Y keep theirs.
    d.PosX = 10.5f;
    d.PosY = 20.5f;
    Declare({d});
    CParticleSystem system(NewTimer());
    ASSERT_TRUE(system.LoadById(ParticleId("carry")));
    system.Emit(100);
    ASSERT_EQ(system.GetLifeParticlesCount(), 1);
    EXPECT_EQ(system.GetParticle(0).BirthX, 10);
    EXPECT_EQ(system.GetParticle(0).BirthY, 20);
    system.MoveTo(13.9f, 15.5f); // by (3.4, -5)
    // The birth point follows the emitter in either mode: 10 + 3.4 is stored as 13, and 20 - 5 as
    // 15. The particle itself stays at 10.5 until MoveWithEmitter is set.
    EXPECT_EQ(system.GetParticle(0).BirthX, 13);
    EXPECT_EQ(system.GetParticle(0).BirthY, 15);
    EXPECT_FLOAT_EQ(system.GetParticle(0).X, 10.5f);

    system.SetFlags(Continuous | MoveWithEmitter);
    system.MoveTo(23.9f, 15.5f);
    // The emitter moved by 10, and the particle is carried by the same amount, from 10.5 to 20.5.
    EXPECT_NEAR(system.GetParticle(0).X, 20.5f, 1e-4);
    EXPECT_EQ(system.GetParticle(0).BirthX, 23);
}

TEST_F(ParticleSystemTest, EmissionSpreadsAlongTheMoveOfOneStep)
{
    ParticleDeclaration d = Still("trail");
    d.Emission = 40;
    Declare({d});
    CParticleSystem system(NewTimer());
    ASSERT_TRUE(system.LoadById(ParticleId("trail")));
    system.MoveTo(0, 0); // the first move only records the position
    system.MoveTo(100, 0);
    // Spreading the births over the distance moved keeps a fast emitter from leaving clumps. They
    // land at 100, 75, 50 and 25; the old position itself is not used.
    system.Emit(100); // four particles, at f = 0, 1/4, 2/4, 3/4 back towards the old position
    ASSERT_EQ(system.GetLifeParticlesCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(system.GetParticle(i).X, 100 - 25.0f * float(i)) << i;

    // Forgets the previous position, so the jump to 300 leaves no trail and the four births share
    // one point. Needed wherever an emitter is relocated instead of moved.
    system.DropOldPos();
    system.MoveTo(300, 0);
    system.Emit(100);
    ASSERT_EQ(system.GetLifeParticlesCount(), 8);
    for (int i = 4; i < 8; ++i)
        EXPECT_FLOAT_EQ(system.GetParticle(i).X, 300) << i;
}

// Pairs an emitter type and its flags with a test for the permitted offsets. The pointer also
// serves to recognise the point cases, by comparing it with AtCentre.
struct ShapeCase
{
    int type;
    int flags;
    // Whether an offset lies where the shape allows, for a 40 by 20 emitter.
    bool (*inside)(float x, float y);
};

bool OnRectangleOutline(float x, float y)
{
    // Half the sizes are 20 and 10. A point must lie on one pair of edges and within the length of
    // that edge; the tolerance absorbs float rounding.
    const bool onVertical = std::fabs(std::fabs(x) - 20) < 1e-3 && std::fabs(y) <= 10 + 1e-3;
    const bool onHorizontal = std::fabs(std::fabs(y) - 10) < 1e-3 && std::fabs(x) <= 20 + 1e-3;
    return onVertical || onHorizontal;
}
bool InRectangle(float x, float y)
{
    return std::fabs(x) <= 20 && std::fabs(y) <= 10;
}
bool OnEllipse(float x, float y)
{
    // The semi-axes are 20 and 10, so x*x/400 + y*y/100 is 1 on the curve and smaller inside it.
    return std::fabs(x * x / 400 + y * y / 100 - 1) < 1e-3;
}
bool InEllipse(float x, float y)
{
    return x * x / 400 + y * y / 100 <= 1 + 1e-4;
}
bool AtCentre(float x, float y)
{
    // Exact equality works because no offset is added to the emitter's position of (0, 0).
    return x == 0 && y == 0;
}

TEST_F(ParticleSystemTest, EmitterShapes)
{
    // Type 0 is a rectangle, 1 an ellipse and 2 a point. An unknown type such as -1 behaves as a
    // point, even with Outline set.
    const ShapeCase cases[] = {{0, 0, InRectangle}, {0, Outline, OnRectangleOutline},
                               {1, 0, InEllipse},   {1, Outline, OnEllipse},
                               {2, 0, AtCentre},    {-1, Outline, AtCentre}};
    for (const ShapeCase& c : cases)
    {
        ParticleDeclaration d = Still("shape");
        d.EmiterType = c.type;
        d.EmiterWidth = 40;
        d.EmiterHeight = 20;
        d.Flags = Continuous | c.flags;
        d.Emission = 200;
        Declare({d});
        CParticleSystem system(NewTimer());
        ASSERT_TRUE(system.LoadById(ParticleId("shape")));
        // Births within the step have different ages, but they do not move, so each position is
        // the pure offset from the emitter.
        system.Emit(1000);
        ASSERT_EQ(system.GetLifeParticlesCount(), 200);
        float spanX = 0;
        for (int i = 0; i < system.GetLifeParticlesCount(); ++i)
        {
            const Particle& p = system.GetParticle(i);
            EXPECT_TRUE(c.inside(p.X, p.Y)) << c.type << " " << c.flags << ": " << p.X << ", " << p.Y;
            // Tracks the farthest reach along x. Without it, an emitter that put every particle
            // near the middle would still pass the inside tests.
            spanX = std::max(spanX, std::fabs(p.X));
        }
        // The whole shape is used.
        EXPECT_TRUE(c.inside == AtCentre || spanX > 15) << c.type << " " << c.flags;
    }
}

TEST_F(ParticleSystemTest, EmitterAngleAndRotationTurnTheShape)
{
    ParticleDeclaration d = Still("turned");
    d.EmiterType = 0;
    d.EmiterWidth = 40;
    // Zero height reduces the rectangle to a line, which makes its orientation visible in the
    // coordinates.
    d.EmiterHeight = 0;
    d.EmiterAngle = kPi / 2;
    Declare({d});
    CParticleSystem system(NewTimer());
    ASSERT_TRUE(system.LoadById(ParticleId("turned")));
    system.Emit(1000);
    for (int i = 0; i < system.GetLifeParticlesCount(); ++i)
        EXPECT_NEAR(system.GetParticle(i).X, 0, 1e-4) << i; // a horizontal line stood upright
    // Rotation is added to the declared angle: pi/2 + pi/2 is half a turn, which lays the line
    // flat again.
    system.SetRotation(kPi / 2);                            // turns it back
    system.Emit(1000);
    // The first ten particles came from the Emit() before the rotation and keep their upright
    // positions, so checking starts after them.
    for (int i = 10; i < system.GetLifeParticlesCount(); ++i)
        EXPECT_NEAR(system.GetParticle(i).Y, 0, 1e-4) << i;
}

// Flags under test and the velocity expected from them. Since the step lasts one second, the
// velocities equal the accelerations in number.
struct ForceCase
{
    int flags;
    float vx, vy; // after one second
};

// Gravity 100 and wind 10 towards +x on a particle of size 2.
TEST_F(ParticleSystemTest, GravityAndWindScaleWithSize)
{
    // At size 2 the BySize flag doubles the force, and adding DividedBySize halves it instead.
    // DividedBySize alone changes nothing, and wind has no effect without the Wind flag.
    const ForceCase cases[] = {
        {0, 0, 100},
        {GravityBySize, 0, 200},
        {GravityBySize | GravityDividedBySize, 0, 50},
        {GravityDividedBySize, 0, 100},
        {Wind, 10, 100},
        {Wind | WindBySize, 20, 100},
        {Wind | WindBySize | WindDividedBySize, 5, 100},
    };
    for (const ForceCase& c : cases)
    {
        ParticleDeclaration d = Still("forces");
        d.GravMin = d.GravMax = 100;
        d.WindMin = d.WindMax = 10;
        d.Size[0] = d.Size[1] = d.Size[2] = 2;
        d.LifeTimeMax = d.LifeTimeMin = 5000;
        d.Flags = Continuous | c.flags;
        Declare({d});
        CParticleSystem system(NewTimer());
        ASSERT_TRUE(system.LoadById(ParticleId("forces")));
        system.Emit(100);
        ASSERT_EQ(system.GetLifeParticlesCount(), 1);
        system.Step(1000);
        EXPECT_NEAR(system.GetParticle(0).VX, c.vx, 1e-3) << c.flags;
        EXPECT_NEAR(system.GetParticle(0).VY, c.vy, 1e-3) << c.flags;
        // Y equals the velocity because the step updates the velocity first and then moves by the
        // new value for the full second. Moving first would leave Y at 0, so the order inside
        // Step() is fixed by this check.
        EXPECT_NEAR(system.GetParticle(0).Y, c.vy, 1e-3) << c.flags;
    }
}

TEST_F(ParticleSystemTest, RadialAccelerationPointsAwayFromTheCentre)
{
    ParticleDeclaration d = Still("radial");
    d.RadAccMin = d.RadAccMax = 100;
    d.EmiterType = 0;
    d.EmiterWidth = 40;
    d.EmiterHeight = 0;
    // Keeps the emitter's centre apart from the origin, so an acceleration measured from (0, 0)
    // would show up as a wrong sign on the left half.
    d.PosX = 100;
    d.LifeTimeMax = d.LifeTimeMin = 5000;
    d.Flags = Continuous | AccelerateFromEmitter;
    Declare({d});
    CParticleSystem system(NewTimer());
    ASSERT_TRUE(system.LoadById(ParticleId("radial")));
    system.Emit(100);
    ASSERT_EQ(system.GetLifeParticlesCount(), 1);
    // The birth point is random along the line, so the expected sign is read from the side the
    // particle landed on.
    const float side = system.GetParticle(0).X > 100 ? 1.0f : -1.0f;
    system.Step(1000);
    EXPECT_NEAR(system.GetParticle(0).VX, 100 * side, 1e-3);
    EXPECT_NEAR(system.GetParticle(0).VY, 0, 1e-3);
}

TEST_F(ParticleSystemTest, NonContinuousSystemEndsAfterItsLife)
{
    ParticleDeclaration d = Still("finite");
    d.Flags = 0;
    d.SystemLifeTime = 300;
    d.LifeTimeMax = d.LifeTimeMin = 200;
    Declare({d});
    CParticleSystem system(NewTimer());
    ASSERT_TRUE(system.LoadById(ParticleId("finite")));
    // Takes the system to age 300, the end of its declared life, with emission along the way.
    for (int i = 0; i < 3; ++i)
    {
        system.Step(100);
        system.Emit(100);
    }
    const int emitted = system.GetLifeParticlesCount();
    EXPECT_GT(emitted, 0);
    system.Step(100);
    system.Emit(100); // age 400: emits no more
    EXPECT_LE(system.GetLifeParticlesCount(), emitted);
    // The particle emitted at system age 200 is now 200 ms old, exactly its life, so it still
    // counts. A system is dead only when it has stopped emitting and its last particle is gone.
    EXPECT_FALSE(system.IsDead());
    system.Step(300);
    EXPECT_EQ(system.GetLifeParticlesCount(), 0);
    EXPECT_TRUE(system.IsDead());
}

TEST_F(ParticleSystemTest, SimulateStepsTheTimerAlong)
{
    Declare({Still("pre")});
    CParticleSystem system(NewTimer());
    ASSERT_TRUE(system.LoadById(ParticleId("pre")));
    // Starting from a time other than zero shows that Simulate() adds to the timer instead of
    // setting it.
    system.GetTimer()->SetTime(1000);
    system.Simulate(100, 30); // 30, 30, 30 and 10
    EXPECT_EQ(system.GetTimer()->GetTime(), 1100);
    EXPECT_EQ(system.GetAge(), 100u);
    // None of the four steps is long enough for a birth, so the single particle shows that the
    // remainder is carried from one step to the next.
    EXPECT_EQ(system.GetLifeParticlesCount(), 1);

    // A step of 0 is one step of the whole time, not an endless loop.
    system.Simulate(200, 0);
    EXPECT_EQ(system.GetTimer()->GetTime(), 1300);
    EXPECT_EQ(system.GetAge(), 300u);
    EXPECT_EQ(system.GetLifeParticlesCount(), 3);

    // Zero and negative durations are ignored: neither moves the age or adds a step.
    system.Simulate(0, 20);
    system.Simulate(-50, 20);
    EXPECT_EQ(system.GetAge(), 300u);
}

TEST_F(ParticleSystemTest, UpdateFollowsTheTimerForwardOnly)
{
    Declare({Still("timed")});
    CParticleSystem system(NewTimer());
    ASSERT_TRUE(system.LoadById(ParticleId("timed")));
    Advance(250);
    system.Update();
    EXPECT_EQ(system.GetAge(), 250u);
    EXPECT_EQ(system.GetLifeParticlesCount(), 2);

    // A factor of -1 makes the frame delta negative, as when time is played in reverse. Update()
    // then leaves both the age and the particles as they are.
    system.GetTimer()->SetK(-1); // running backwards: nothing moves
    Advance(250);
    ASSERT_LT(system.GetTimer()->GetFrameDelta(), 0);
    system.Update();
    EXPECT_EQ(system.GetAge(), 250u);
    EXPECT_EQ(system.GetParticle(0).Age, 0);

    system.Pause(true);
    EXPECT_TRUE(system.IsPaused());
    // Reset() clears the timer, the age and the particles, and does so even while the system is
    // paused.
    system.Reset();
    EXPECT_EQ(system.GetTimer()->GetTime(), 0);
    EXPECT_EQ(system.GetAge(), 0u);
    EXPECT_EQ(system.GetLifeParticlesCount(), 0);
}

TEST_F(ParticleSystemTest, CopiesOwnTheirTimer)
{
    Declare({Still("copied")});
    CParticleSystem system(NewTimer());
    ASSERT_TRUE(system.LoadById(ParticleId("copied")));
    system.Simulate(500, 100);
    {
        // The copy takes over the time, the timer group and the live particles, but on a timer of
        // its own. Sharing one would let the destruction of either system take the timer from the
        // other.
        CParticleSystem copy(system);
        EXPECT_NE(copy.GetTimer(), system.GetTimer());
        EXPECT_EQ(copy.GetTimer()->GetTime(), system.GetTimer()->GetTime());
        EXPECT_EQ(copy.GetTimer()->GetGroup(), system.GetTimer()->GetGroup());
        ASSERT_EQ(copy.GetLifeParticlesCount(), system.GetLifeParticlesCount());
        EXPECT_EQ(copy.GetParticle(2).Life, system.GetParticle(2).Life);
        // Stepping the copy must not touch the original's particles, which proves that the
        // particle storage is separate.
        copy.Step(100);
        EXPECT_NE(copy.GetParticle(0).Age, system.GetParticle(0).Age);
    }
    // The copy's timer went with it; the original's still runs.
    Advance(100);
    system.Update();
    // 500 ms from Simulate() and 100 ms from the clock, so the original's timer was undisturbed by
    // the end of the copy.
    EXPECT_EQ(system.GetTimer()->GetTime(), 600);

    // The system now reads the replacement, which starts from zero; the time already simulated is
    // not carried over.
    system.SetTimer(NewTimer());
    EXPECT_EQ(system.GetTimer()->GetTime(), 0);
}

TEST_F(ParticleSystemTest, UnknownIdIsLogged)
{
    bwtest::LogCapture log;
    Declare({Still("known")});
    CParticleSystem system(NewTimer());
    // An empty id fails without a message, which the count of zero further down confirms. An id
    // that names no declaration is logged.
    EXPECT_FALSE(system.LoadById(ParticleId("")));
    EXPECT_FALSE(system.LoadById(ParticleId("unknown")));
    EXPECT_TRUE(log.HasLine("particle", 3, "cannot load particle: unknown"));
    EXPECT_EQ(log.CountLines("particle", 3, "cannot load particle: "), 0u);
    // Still the default declaration.
    EXPECT_EQ(system.GetEmission(), 0);
}

TEST(ParticleSystemTimers, ATimerRemovedElsewhereLeavesTheSystemWithoutOne)
{
    double now = 0;
    CTimeManager manager([&now] { return now; });
    CTimer* timer = manager.AttachTimer(nullptr);
    CParticleSystem system(timer);
    ASSERT_EQ(system.GetTimer(), timer);
    // The timer can be destroyed from outside while a system still holds it. The system then drops
    // its pointer, and Update() does nothing instead of using a dead timer.
    timer->Destroy();
    EXPECT_EQ(system.GetTimer(), nullptr);
    system.Update();
    EXPECT_EQ(system.GetLifeParticlesCount(), 0);
}

TEST(ParticleSystemTimers, ATimerThatAnotherSystemOwnsIsRefused)
{
    bwtest::LogCapture log;
    double now = 0;
    CTimeManager manager([&now] { return now; });
    CTimer* timer = manager.AttachTimer(nullptr);
    // Passing a timer to the constructor makes this system its owner, and a timer has one owner at
    // a time.
    CParticleSystem first(timer);
    CParticleSystem second(nullptr);
    // The refusal leaves the second system without a timer and the first one's ownership intact,
    // so the timer is not destroyed twice.
    second.SetTimer(timer);
    EXPECT_EQ(first.GetTimer(), timer);
    EXPECT_EQ(second.GetTimer(), nullptr);
    EXPECT_NE(log.Text().find("[particle][2]: timer refused: another object owns it"), std::string::npos);
    // The copy gets a timer of its own.
    CParticleSystem copy(first);
    ASSERT_NE(copy.GetTimer(), nullptr);
    EXPECT_NE(copy.GetTimer(), timer);
}
