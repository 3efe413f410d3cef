#include "anim/particleobject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "anim/clip.h"
#include "core/timemanager.h"
#include "graphics/particledecl.h"
#include "tests/anim/animtest.h"
#include "tests/anim/clipdrawtest.h"
#include "tests/anim/probeobject.h"

using namespace bw::misc::anim;
using animtest::Black;
using animtest::White;
using bw::graphics::ParticleDeclaration;
using bw::misc::Vector;

namespace
{
// "dot": one motionless white 4 x 4 particle per 100 ms at the emitter point.
// "field": a 20 x 20 rectangle emitting 10 per second.
std::vector<ParticleDeclaration> Declarations()
{
    ParticleDeclaration dot;
    dot.Id.Assign("dot");
    dot.TexId.Assign("white");
    dot.LifeTimeMax = dot.LifeTimeMin = 1000;
    dot.MaxLifeParticles = 16;
    dot.Emission = 10;
    dot.Flags = bw::graphics::particleflags::Continuous;
    dot.EmiterType = 2;
    dot.Size[0] = dot.Size[1] = dot.Size[2] = 1;
    dot.BaseVarColor = bw::graphics::Color(0, 0, 0, 0);
    ParticleDeclaration field = dot;
    field.Id.Assign("field");
    field.EmiterType = 0;
    field.EmiterWidth = field.EmiterHeight = 20;
    return {dot, field};
}

const std::string kSquare100 = " py=\"-50 -50 50 -50 50 50 -50 50\"";
// A scale of 1 for "dot" (its emitter point counts as 50 x 50).
const std::string kSquare50 = " py=\"-25 -25 25 -25 25 25 -25 25\"";

const std::string kClips =
    "<Clip id=\"c\" w=\"64\" h=\"64\">"
    "<particle id=\"grown\" p_id=\"field\" fix_emit=\"true\" vis=\"true\"" +
    kSquare100 +
    "/>"
    "<particle id=\"pictured\" p_id=\"field\" fix_emit=\"true\" scale=\"true\" vis=\"true\"" +
    kSquare100 +
    "/>"
    "<particle id=\"waiting\" p_id=\"dot\" fix_emit=\"true\" adv_time=\"300\" vis=\"true\"" +
    kSquare50 +
    ">"
    "<kp t=\"0\" cf=\"1\" c=\"-1\"" +
    kSquare50 + "/><kp t=\"500\" cf=\"2\" c=\"-1\"" + kSquare50 + "/><kp t=\"1000\" cf=\"4\" c=\"-1\"" +
    kSquare50 +
    "/></particle>"
    "<particle id=\"prerolled\" p_id=\"dot\" adv_time=\"500\" vis=\"true\"" +
    kSquare50 +
    "/>"
    "<particle id=\"local\" p_id=\"dot\" p=\"20 30\" vis=\"true\"" +
    kSquare50 +
    "/>"
    "<particle id=\"placed\" p_id=\"dot\" fix_emit=\"true\" p=\"40 10\" vis=\"true\"" +
    kSquare50 +
    "/>"
    "<particle id=\"flat\" p_id=\"dot\" fix_emit=\"true\" vis=\"true\"/>"
    "</Clip>";

class ParticleObjectTest : public animtest::ClipDrawTest
{
protected:
    void SetUp() override
    {
        Open(64, 64, 64, 64);
        bw::graphics::CParticlesBindump::Instance()->Build(Declarations());
        animtest::LoadClips(kClips);
        ASSERT_TRUE(m_Clip.Load(ClipId("c")));
    }
    CParticleObject& Object(const char* id)
    {
        return *const_cast<CParticleObject*>(static_cast<const CParticleObject*>(m_Clip.FindObject(id)));
    }
    // The effects' own timers run 100 ms; each emits a particle.
    void RunFrame()
    {
        bw::core::CTimeManager::GetInstance()->GetRootGroup()->Update(100);
        m_Clip.Update();
    }

    CClip m_Clip;
    animtest::CPathList m_Paths;
};
} // namespace

// A 20 x 20 emitter counts as 50 x 50: a 100 x 100 polygon is a scale of 2,
// a twice larger emitter with four times the emission; with "scale" the
// effect is scaled as a picture instead.
TEST_F(ParticleObjectTest, ThePolygonScalesTheEmitterOrThePicture)
{
    const CParticleObject& grown = Object("grown");
    EXPECT_EQ(grown.GetSystem().GetEmiterSize(), Vector<float>(40, 40));
    EXPECT_FLOAT_EQ(grown.GetSystem().GetEmission(), 40);
    EXPECT_EQ(grown.GetPoly().Points[2], Vector<float>(50, 50));
    const CParticleObject& pictured = Object("pictured");
    EXPECT_EQ(pictured.GetSystem().GetEmiterSize(), Vector<float>(40, 40));
    EXPECT_FLOAT_EQ(pictured.GetSystem().GetEmission(), 10);
    EXPECT_STREQ(grown.GetResourceId().c_str(), "field");
    EXPECT_STREQ(grown.GetType(), "particle");
    // A polygon of no size emits nothing.
    EXPECT_FLOAT_EQ(Object("flat").GetSystem().GetEmission(), 0);
}

// The effect is pre-rolled by the record's own time, not the one before.
TEST_F(ParticleObjectTest, ThePreRollIsTheRecordsOwn)
{
    EXPECT_EQ(Object("prerolled").GetSystem().GetAge(), 500u);
    CParticleObject object;
    object.Load(animtest::Record("c", 3), m_Paths);
    ASSERT_STREQ(object.GetId().c_str(), "prerolled");
    EXPECT_EQ(object.GetPreRollTime(), 500);
    EXPECT_EQ(object.GetSystem().GetAge(), 500u);
    EXPECT_GT(object.GetSystem().GetLifeParticlesCount(), 0);
}

// Custom flags of the key points drive the emitter: 1 starts a waiting one
// (pre-rolled), 2 restarts it, 4 stops it.
TEST_F(ParticleObjectTest, KeyPointsStartRestartAndStopTheEmitter)
{
    CParticleObject& waiting = Object("waiting");
    EXPECT_TRUE(waiting.GetSystem().IsPaused());
    EXPECT_EQ(waiting.GetSystem().GetAge(), 0u);
    waiting.SetTime(0, true);
    EXPECT_FALSE(waiting.GetSystem().IsPaused());
    EXPECT_EQ(waiting.GetSystem().GetAge(), 300u);
    RunFrame();
    EXPECT_EQ(waiting.GetSystem().GetAge(), 400u);
    waiting.MoveTime(500, true);
    EXPECT_EQ(waiting.GetSystem().GetAge(), 300u); // restarted
    waiting.MoveTime(1000, true);
    EXPECT_TRUE(waiting.GetSystem().IsPaused());
    EXPECT_EQ(waiting.GetSystem().GetLifeParticlesCount(), 0);
    // A stopped object leaves its emitter running.
    waiting.Stop();
    EXPECT_FALSE(waiting.GetSystem().IsPaused());
    // Pausing the object does not pause the effect.
    waiting.Play();
    EXPECT_TRUE(waiting.GetSystem().IsPaused()); // waiting for its key point again
    waiting.SetTime(0, true);
    waiting.Pause();
    RunFrame();
    EXPECT_EQ(waiting.GetSystem().GetAge(), 400u);
}

// Emitting in the object's own space the effect is drawn at the object's
// place; in world space the emitter itself moves there.
TEST_F(ParticleObjectTest, ParticlesAreDrawnAtTheObjectsPlace)
{
    RunFrame();
    const bwtest::Frame local = Draw(Object("local"));
    EXPECT_EQ(local.Count(White, 18, 28, 4, 4), 16u);
    EXPECT_EQ(local.Count(White, 0, 0, 64, 64), 16u);
    const bwtest::Frame placed = Draw(Object("placed"));
    EXPECT_EQ(placed.Count(White, 38, 8, 4, 4), 16u);
    EXPECT_EQ(placed.Count(White, 0, 0, 64, 64), 16u);
    // Moved in world space, new particles are born at the new place.
    Object("placed").DoSetPos(Vector<float>(10, 50));
    RunFrame();
    const bwtest::Frame moved = Draw(Object("placed"));
    EXPECT_EQ(moved.Count(White, 8, 48, 4, 4), 16u);
    // A transparent object draws nothing; a tinted one tints.
    Object("local").SetColor(bw::graphics::Color(255, 255, 255, 0));
    EXPECT_EQ(Draw(Object("local")).Count(Black, 0, 0, 64, 64), 64u * 64u);
    Object("local").SetColor(bw::graphics::Color(255, 0, 0, 255));
    EXPECT_EQ(Draw(Object("local")).Count(animtest::Red, 18, 28, 4, 4), 16u);
}

TEST_F(ParticleObjectTest, ACopyRunsOnATimerOfItsOwn)
{
    CParticleObject& placed = Object("placed");
    std::unique_ptr<CClipObject> copy(placed.Clone());
    const CParticleObject& twin = static_cast<const CParticleObject&>(*copy);
    EXPECT_NE(twin.GetSystem().GetTimer(), placed.GetSystem().GetTimer());
    EXPECT_STREQ(twin.GetResourceId().c_str(), "dot");
    placed.SetAdditiveBlend(true);
    EXPECT_TRUE(placed.IsAdditiveBlend());
    EXPECT_FALSE(twin.IsAdditiveBlend());
}
