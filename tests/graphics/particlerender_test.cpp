// Particle systems drawn into real frames on a hidden window, read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/timemanager.h"
#include "graphics/particlesystem.h"
#include "graphics/renderstats.h"
#include "graphics/texturedecl.h"
#include "graphics/texturemanager.h"
#include "tests/core/logcapture.h"
#include "tests/graphics/datafolder.h"
#include "tests/graphics/rendertestsupport.h"

using namespace bw::graphics;
using namespace bw::graphics::particleflags;
using bw::core::CTextureManager;
using bwtest::Frame;

namespace
{
// Pixels read back are alpha, red, green, blue from the highest byte down, so this is opaque
// black, the colour of a frame that nothing was drawn to.
const uint32_t kBlack = 0xFF000000;
const float kPi = 3.14159265f;

int Channel(uint32_t pixel, int shift)
{
    return int((pixel >> shift) & 0xFF);
}

// Compares blue, green and red (shifts 0, 8 and 16) with a tolerance of one step for rounding in
// the blend. Alpha is left out of the comparison.
void ExpectNear(uint32_t actual, uint32_t expected, const char* what)
{
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(Channel(actual, shift), Channel(expected, shift), 1)
            << what << std::hex << ": actual " << actual << ", expected " << expected;
}

bw::misc::Poly4 RectPoly(float x, float y, float w, float h)
{
    return bw::misc::Poly4FromRect(bw::misc::Rect<float>(x, y, w, h));
}

// The textures the particles use, declared in the folder's resources.xml:
//   "dot"   4x4 of (200, 100, 250) at alpha 128;
//   "white" 4x4 opaque white;
//   "bar"   8x2 opaque white;
//   "strip" two 4x4 frames, red then blue, 100 ms each, looping.
void DeclareTextures(const bwtest::DataFolder& data)
{
    data.Picture("t/dot.png", 4, 4, {200, 100, 250, 128});
    data.Picture("t/white.png", 4, 4, {255, 255, 255, 255});
    data.Picture("t/bar.png", 8, 2, {255, 255, 255, 255});
    bw::tools::Canvas strip(8, 4, {255, 0, 0, 255});
    strip.FillRect(4, 0, 4, 4, {0, 0, 255, 255});
    data.Picture("t/strip.png", strip);
    std::string surfaces, images;
    // names and sizes are parallel arrays, and index 3 must stay the animated strip, because the
    // loop below gives that index two columns and a frame delay.
    const char* names[] = {"dot", "white", "bar", "strip"};
    const int sizes[][2] = {{4, 4}, {4, 4}, {8, 2}, {8, 4}};
    for (int i = 0; i < 4; ++i)
    {
        const std::string path = std::string("t/") + names[i] + ".png";
        surfaces += "<surface path=\"" + path + "\" width=\"" + std::to_string(sizes[i][0]) + "\" height=\"" +
                    std::to_string(sizes[i][1]) + "\"/>";
        images += "<image id=\"" + std::string(names[i]) + "\" path=\"" + path + "\" " +
                  (i == 3 ? "cols=\"2\" rows=\"1\" anim_type=\"loop\" frame_delay=\"100\""
                          : "cols=\"1\" rows=\"1\"") +
                  "/>";
    }
    data.Write("properties/resources.xml",
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources><surfaces>" + surfaces +
                   "</surfaces><group id=\"g\">" + images + "</group></resources>\n");
    // The pictures and resources.xml have to be written before this load. A failed ASSERT leaves
    // just this function, so SetUp() wraps the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(CTexturesBindump::Instance()->Load());
    CTextureManager::Instance()->CreateTextureInfo(CTexturesBindump::Instance());
}

// One motionless particle per 100 ms of emission, of the texture's size,
// white all its life.
ParticleDeclaration Dot(const char* id, const char* texture, float x, float y)
{
    ParticleDeclaration d;
    d.Id.Assign(id);
    d.TexId.Assign(texture);
    d.PosX = x;
    d.PosY = y;
    d.LifeTimeMax = d.LifeTimeMin = 1000;
    d.MaxLifeParticles = 16;
    // Ten particles per second, which is what makes Emit(100) produce exactly one.
    d.Emission = 10;
    d.Flags = Continuous;
    d.EmiterType = 2;
    // The entries are the scale at birth, at mid-life and at the end. Equal values keep the size
    // constant, and 1 draws the texture pixel for pixel.
    d.Size[0] = d.Size[1] = d.Size[2] = 1;
    // A zero variation keeps random offsets out of the colours, so pixels can be compared with
    // computed values.
    d.BaseVarColor = Color(0, 0, 0, 0);
    return d;
}

// Fixture with a small window and a clock that stands at 0, so particles age just by the explicit
// Step() and Emit() calls of a test. SetUp() leaves a scene begun; a test draws into it and ends
// with Present(), which returns the pixels.
class ParticleDrawTest : public bwtest::RendererTest
{
protected:
    ParticleDrawTest() : m_Time([] { return 0.0; }) {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DeclareTextures(m_Data));
        Open(64, 48, 64, 48);
        ASSERT_TRUE(m_Renderer->BeginScene());
    }
    void TearDown() override
    {
        // The texture manager is a single instance for the process, so what this test registered
        // is dropped before the base class takes its part down.
        bwtest::ForgetTextureInfo();
        RendererTest::TearDown();
    }

    // Systems over these declarations, each with one particle of age 0.
    std::vector<std::unique_ptr<CParticleSystem>>
    Systems(const std::vector<ParticleDeclaration>& declarations)
    {
        // The table must hold the declarations before LoadById() can find them by id. Build()
        // takes the full list at once, hence one call ahead of the loop.
        CParticlesBindump::Instance()->Build(declarations);
        std::vector<std::unique_ptr<CParticleSystem>> systems;
        for (const ParticleDeclaration& d : declarations)
        {
            systems.emplace_back(new CParticleSystem(m_Time.AttachTimer(nullptr)));
            EXPECT_TRUE(systems.back()->LoadById(d.Id)) << d.Id.c_str();
            // 100 ms at ten per second gives one particle, and the newest particle of an Emit()
            // starts at age 0.
            systems.back()->Emit(100);
        }
        return systems;
    }
    void Background() { m_Renderer->RenderFilledPoly4(RectPoly(0, 0, 64, 48), Color(40, 80, 200, 255)); }

    bwtest::DataFolder m_Data;
    bw::core::CTimeManager m_Time;
};
} // namespace

TEST_F(ParticleDrawTest, NormalAndAdditiveBlending)
{
    ParticleDeclaration additive = Dot("additive", "dot", 30, 10);
    additive.Flags |= Additive;
    auto systems = Systems({Dot("normal", "dot", 10, 10), additive});
    // The background goes in first, since both blend modes read the colour already in the frame.
    Background();
    for (auto& system : systems)
        system->Render(m_Renderer.get());
    const Frame frame = Present();
    // Texel (200, 100, 250) at alpha a = 128/255 over (40, 80, 200).
    ExpectNear(frame.At(10, 10), 0xFF785AE1, "normal: s*a + d*(1 - a)");
    // Red is 200 * 128/255 + 40 = 140 and green is 50 + 80 = 130. Blue would be 125 + 200 = 325
    // and stops at 255.
    ExpectNear(frame.At(30, 10), 0xFF8C82FF, "additive: s*a + d, saturated");
    // Halfway between the two quads the background must be untouched, so this comparison is exact.
    EXPECT_EQ(frame.At(20, 10), 0xFF2850C8u);
    // The quad covers the 4x4 pixels around the particle.
    EXPECT_EQ(frame.Count(frame.At(10, 10), 6, 6, 8, 8), 16u);
}

TEST_F(ParticleDrawTest, ColourRunsFromMiddleToEndInTheSecondHalfOfLife)
{
    ParticleDeclaration d = Dot("fade", "white", 10, 10);
    // Black at birth would darken the result visibly if the first half's colours were still mixed
    // in at age 600.
    d.StartColor = Color(0, 0, 0, 255);
    d.MidColor = Color(100, 200, 50, 255);
    d.EndColor = Color(200, 0, 150, 255);
    ParticleDeclaration tinted = d;
    // Systems are loaded by id, so the second declaration needs an id of its own besides another
    // position.
    tinted.Id.Assign("tinted");
    tinted.PosX = 30;
    auto systems = Systems({d, tinted});
    // The middle colour is reached at 500 ms of 1000, so age 600 is (600 - 500) / 500 = 0.2 of the
    // way: red 100 + 20, green 200 - 40, blue 50 + 20.
    for (auto& system : systems)
        system->Step(600); // 20 percent of the way from middle to end
    systems[0]->Render(m_Renderer.get());
    m_Renderer->PushColor();
    // The renderer's current colour multiplies the particle's: green 160 * 128/255 is 80, or 0x50.
    // Push and pop confine it to the second system.
    m_Renderer->SetColor(Color(255, 128, 255, 255));
    systems[1]->Render(m_Renderer.get());
    m_Renderer->PopColor();
    const Frame frame = Present();
    ExpectNear(frame.At(10, 10), 0xFF78A046, "(120, 160, 70)");
    ExpectNear(frame.At(30, 10), 0xFF785046, "green times 128/255");
}

TEST_F(ParticleDrawTest, NothingUnderATransparentStateOrBelowATenthOfTheSize)
{
    ParticleDeclaration tiny = Dot("tiny", "white", 30, 10);
    // A scale of 0.05 would make the 4 pixel texture 0.2 pixels wide.
    tiny.Size[0] = tiny.Size[1] = tiny.Size[2] = 0.05f;
    auto systems = Systems({Dot("hidden", "white", 10, 10), tiny});
    m_Renderer->PushColor();
    m_Renderer->SetColor(Color(255, 255, 255, 0));
    systems[0]->Render(m_Renderer.get());
    m_Renderer->PopColor();
    // Drawn after PopColor(), so its size alone can be what keeps it off the frame.
    systems[1]->Render(m_Renderer.get());
    const Frame frame = Present();
    EXPECT_EQ(frame.Count(kBlack, 0, 0, 64, 48), 64u * 48u);
}

// A bar 8 wide and 2 high, turned upright by its angle, moved by the
// renderer's matrix and cut by its clip.
TEST_F(ParticleDrawTest, AngleMatrixAndClip)
{
    ParticleDeclaration upright = Dot("upright", "bar", 20, 20);
    // The first three entries are the angles at birth, mid-life and end. Equal values hold the bar
    // at a quarter turn, 2 wide and 8 high.
    upright.Spin[0] = upright.Spin[1] = upright.Spin[2] = kPi / 2;
    ParticleDeclaration clipped = upright;
    clipped.Id.Assign("clipped");
    clipped.PosX = 50;
    auto systems = Systems({upright, clipped});
    m_Renderer->PushState();
    // Moves the centre from x 20 to x 30. PopState() must follow before the second system, or that
    // one would be shifted too.
    m_Renderer->ApplyMatrix(bw::misc::MatrixTranslation(10, 0));
    systems[0]->Render(m_Renderer.get());
    m_Renderer->PopState();
    m_Renderer->PushState();
    // The upright bar spans y 16 to 23, and the clip ends at y 20, so 4 rows of 2 pixels remain.
    m_Renderer->SetClipPoly(RectPoly(0, 0, 64, 20));
    systems[1]->Render(m_Renderer.get());
    m_Renderer->PopState();
    const Frame frame = Present();
    const uint32_t white = 0xFFFFFFFF;
    // Centre (30, 20): x 29..30, y 16..23.
    EXPECT_EQ(frame.Count(white, 29, 16, 2, 8), 16u);
    // The wider column from x 20 to 39 holds the same 16 pixels, which shows that nothing was left
    // at the unshifted position.
    EXPECT_EQ(frame.Count(white, 20, 0, 20, 48), 16u);
    // Centre (50, 20), only above y 20.
    EXPECT_EQ(frame.Count(white, 49, 16, 2, 4), 8u);
    EXPECT_EQ(frame.Count(white, 40, 0, 24, 48), 8u);
}

TEST_F(ParticleDrawTest, AnimatedTexturesShowTheFrameOfEachParticlesAge)
{
    auto systems = Systems({Dot("strip", "strip", 10, 10)});
    CParticleSystem& system = *systems[0];
    // The first particle reaches 150 ms before the second is born. With frames of 100 ms, that
    // falls in the second one.
    system.Step(150);
    // Without MoveWithEmitter the existing particle stays at x 10, and the next one is born at x
    // 30.
    system.MoveTo(30, 10);
    system.Emit(100);
    ASSERT_EQ(system.GetLifeParticlesCount(), 2);
    system.Render(m_Renderer.get());
    const Frame frame = Present();
    EXPECT_EQ(frame.At(10, 10), 0xFF0000FFu); // 150 ms: the second frame
    EXPECT_EQ(frame.At(30, 10), 0xFFFF0000u); // 0 ms: the first
}

TEST_F(ParticleDrawTest, DrawnParticlesAreCountedAboveDebugLevelOne)
{
    ParticleDeclaration d = Dot("counted", "white", 20, 20);
    d.Size[0] = d.Size[1] = d.Size[2] = 2;
    auto systems = Systems({d});
    systems[0]->Emit(200); // three particles
    // A reference into the live statistics, so totals[0] is read afresh after each draw. The
    // statistics are shared by the process, hence the comparison with a value taken beforehand.
    const std::vector<float>& totals = CRenderStats::Instance().GetFillrateTotals();
    const float before = totals[0];
    systems[0]->Render(m_Renderer.get());
    EXPECT_EQ(totals[0], before);
    CParticleSystem::SetDebugLevelQuery([] { return 2u; });
    systems[0]->Render(m_Renderer.get());
    // The query is static and would otherwise stay in force for later tests.
    CParticleSystem::SetDebugLevelQuery(nullptr);
    // Each covers (2 x 4) x (2 x 4) pixels.
    EXPECT_EQ(totals[0], before + 3 * 64);
}

TEST_F(ParticleDrawTest, TexturesAreLookedUpByTheirId)
{
    // The capture has to exist before Systems(), whose LoadById() calls write the message.
    bwtest::LogCapture log;
    auto systems = Systems({Dot("plain", "", 10, 10), Dot("lost", "missing", 10, 10)});
    EXPECT_EQ(systems[0]->GetTexture(), nullptr);
    EXPECT_EQ(systems[1]->GetTexture(), nullptr);
    // Told once for the declaration, however often it is loaded.
    ASSERT_TRUE(systems[1]->LoadById(ParticleId("lost")));
    EXPECT_EQ(log.CountLines(
                  "particle", 2,
                  "particle[lost]: attribute \"tex_id\" names no texture: \"missing\", no texture is used"),
              1u)
        << log.Text();
    // Without texture a system still simulates but draws nothing.
    systems[1]->Render(m_Renderer.get());
    // The particle emitted in Systems() has survived both the second LoadById() and the draw.
    EXPECT_EQ(systems[1]->GetLifeParticlesCount(), 1);
    EXPECT_FALSE(systems[0]->SetTexture(ParticleId("missing")));
    ASSERT_TRUE(systems[0]->SetTexture(ParticleId("white")));
    EXPECT_EQ(systems[0]->GetTexture(), CTextureManager::Instance()->GetItem("white"));
    // SetTexture() also updates the system's own declaration, so the id and the texture pointer
    // stay in step.
    EXPECT_STREQ(systems[0]->GetDeclaration().TexId.c_str(), "white");
    systems[0]->Render(m_Renderer.get());
    const Frame frame = Present();
    EXPECT_EQ(frame.Count(0xFFFFFFFF, 0, 0, 64, 48), 16u);
}

namespace
{
// The sample game's data folder made the current folder.
class SampleFolder
{
public:
    // The old folder is saved in the initializer, before the body changes it. The current folder
    // belongs to the whole process, so the destructor must put it back.
    SampleFolder() : m_Previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(bwtest::SourceDir() + "/sample");
    }
    ~SampleFolder() { std::filesystem::current_path(m_Previous); }

private:
    std::filesystem::path m_Previous;
};

class SampleDrawTest : public bwtest::RendererTest
{
protected:
    void TearDown() override
    {
        bwtest::ForgetTextureInfo();
        RendererTest::TearDown();
    }

    // As a member it switches folders while the fixture is constructed, before the test body, and
    // switches back after TearDown().
    SampleFolder m_Folder;
};
} // namespace

// The sample game's fountain from its own data: sparks rise from near the
// bottom of the window towards the title and fall back.
TEST_F(SampleDrawTest, Fountain)
{
    // Textures are registered before the particles are loaded, because LoadById() looks up the
    // texture named by the declaration.
    ASSERT_TRUE(CTexturesBindump::Instance()->Load());
    CTextureManager::Instance()->CreateTextureInfo(CTexturesBindump::Instance());
    ASSERT_TRUE(CParticlesBindump::Instance()->Load());
    bw::core::CTimeManager time([] { return 0.0; });
    CParticleSystem fountain(time.AttachTimer(nullptr));
    ASSERT_TRUE(fountain.LoadById(ParticleId("fountain")));
    ASSERT_NE(fountain.GetTexture(), nullptr);
    // Runs 93 steps of 16 ms and a last one of 12 ms. Neither this nor the loading above needs an
    // open window.
    fountain.Simulate(1500, 16);
    EXPECT_GT(fountain.GetLifeParticlesCount(), 50);
    EXPECT_LE(fountain.GetLifeParticlesCount(), fountain.GetCapacity());

    Open(1024, 768, 1024, 768);
    ASSERT_TRUE(m_Renderer->BeginScene());
    fountain.Render(m_Renderer.get());
    const Frame frame = Present();
    // Counts lit pixels in total, above y 680, and outside the box x 312 to 712, y 460 to 760. The
    // test sets no random seed, so the limits below are loose bounds instead of exact pixels.
    unsigned lit = 0, litAbove = 0, litOutside = 0;
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
        {
            const bool on = frame.At(x, y) != kBlack;
            lit += on;
            litAbove += on && y < 680;
            litOutside += on && (x < 312 || x > 712 || y < 460 || y > 760);
        }
    EXPECT_GT(lit, 2000u);
    EXPECT_GT(litAbove, lit / 2);
    EXPECT_EQ(litOutside, 0u);
}
