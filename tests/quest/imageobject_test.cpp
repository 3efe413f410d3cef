/*
 * Tests pictures and clips placed in a scene: which points hit them, what they draw, and which
 * sizes, times and switches they report. A hit on a picture is decided by its pixels, read from
 * alpha masks or from the texture, and one table of expected hits is run through both ways. The
 * masks are shared between tests, so a test that wants the texture path unloads them first.
 * Drawing is checked by counting pixels of an exact colour in a 64 x 64 frame.
 */
#include "quest/imageobject.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/timemanager.h"
#include "graphics/texturemanager.h"
#include "quest/clipobject.h"
#include "tests/core/logcapture.h"
#include "tests/graphics/rendertestsupport.h"
#include "tests/gui/guitestsupport.h"
#include "tests/quest/questtest.h"

using namespace qe;
using questtest::MakeImage;

namespace
{
// Points are relative to the centre of the picture. For the 32 x 32 texture the pixel is (point +
// size / 2) * 32 / size: at size 64, x = 10 gives 42 * 32 / 64 = 21, in the hole, and x = 20 gives
// 26, on the border. The right edge is outside, since x = 16 at size 32 would be pixel 32, one
// past the last.
struct HitCase
{
    FloatVector size;
    FloatVector point;
    bool hit;
};

// "ring" at the origin: its centre square is transparent.
const HitCase kRingHits[] = {
    {{32, 32}, {-10, -10}, true}, // pixel (6, 6) of the border
    {{32, 32}, {0, 0}, false},    // pixel (16, 16) of the hole
    {{32, 32}, {7, -7}, false},   // pixel (23, 9)
    {{32, 32}, {9, 0}, true},     // pixel (25, 16)
    {{32, 32}, {16, 0}, false},   // on the edge of the rectangle
    {{64, 64}, {10, 10}, false},  // pixel (21, 21) at twice the size
    {{64, 64}, {20, 20}, true},   // pixel (26, 26)
    {{64, 64}, {-31, 0}, true},   // pixel (0, 16)
};

// The caller chooses where the pixels come from, by loading or unloading the masks before the
// call.
void ExpectRingHits()
{
    for (const HitCase& c : kRingHits)
    {
        auto ring = MakeImage("ring", "ring", FloatVector(0, 0), c.size);
        EXPECT_EQ(ring->IsContains(c.point), c.hit) << c.size.X << " " << c.point.X << "," << c.point.Y;
    }
}
} // namespace

typedef questtest::DrawTest ImagePixelTest;

// Derives from RendererTest directly, so that the test itself decides when Open makes the device.
class ImageBeforeTheDeviceTest : public bwtest::RendererTest
{
};

// Before there is a device no pixel can be read, and the try leaves no blank
// copy behind: once the device is there the ring is drawn, and hit.
TEST_F(ImageBeforeTheDeviceTest, NoPixelIsReadAndThePictureShowsOnceTheDeviceIsThere)
{
    questtest::UnloadMasks();
    auto ring = MakeImage("ring", "ring", FloatVector(32, 32), FloatVector(64, 64));
    ring->GetTexture()->DropBuffer(); // the copy an earlier test made
    // (4, 4) is pixel (2, 2) of the border, so false means that no pixel was read, not that the
    // hole was met.
    EXPECT_FALSE(ring->IsContains(FloatVector(4, 4)));
    Open(64, 64, 64, 64);
    ASSERT_TRUE(m_Renderer->BeginScene());
    ring->DrawGame(m_Renderer.get());
    EXPECT_EQ(Present().Count(questtest::Blue, 0, 0, 64, 12), 64u * 12u);
    EXPECT_TRUE(ring->IsContains(FloatVector(4, 4)));
}

TEST_F(ImagePixelTest, HitThroughTheTexturePixels)
{
    questtest::UnloadMasks();
    ExpectRingHits();
}

// Opens no renderer: the masks alone must give the same answers as the texture. They are unloaded
// at the end so that they cannot answer for it in a later test.
TEST(ImageObject, HitThroughTheAlphaMasks)
{
    questtest::LoadMasks();
    ExpectRingHits();
    questtest::UnloadMasks();
}

TEST_F(ImagePixelTest, ATurnedImageIsTestedInItsOwnPixels)
{
    // An eighth of a turn: the square stands on a corner.
    auto image = MakeImage("h", "red", FloatVector(0, 0), FloatVector(16, 16));
    image->SetAngle(0.7853982f);
    // The half diagonal is 8 * 1.414 = 11.3, so this point is inside now, though it is outside the
    // upright square.
    EXPECT_TRUE(image->IsContains(FloatVector(0, 10)));
    // Seen along the turned axes this point is 9.9 from the centre, past the half side of 8,
    // although the upright square would contain it.
    EXPECT_FALSE(image->IsContains(FloatVector(7, 7)));
}

TEST(ImageObject, UnknownTextureIsLoggedAndForgotten)
{
    bwtest::LogCapture log;
    auto image = MakeImage("a", "red", FloatVector(0, 0), FloatVector(16, 16));
    EXPECT_EQ(image->GetSourceSize(), FloatVector(16, 16));
    EXPECT_EQ(image->GetSourceId().CompareChars("red"), 0);
    image->SetTextureId(ObjectId("nope"));
    EXPECT_TRUE(log.HasLine("quest", 2, "Error using texture tex_id=nope"));
    EXPECT_EQ(image->GetTexture(), nullptr);
    EXPECT_TRUE(image->GetTextureId().empty());
    EXPECT_EQ(image->GetSourceSize(), FloatVector(0, 0));
    EXPECT_FALSE(image->IsContains(FloatVector(0, 0)));
}

TEST(ImageObject, TheSameTextureIdKeepsTheSourceSize)
{
    auto image = MakeImage("a", "red", FloatVector(0, 0), FloatVector(16, 16));
    // SetTexture does not work out a source size, as NoSourceSizeDrawsNothing shows. The size that
    // came with the id must survive both this call and setting the same id again.
    image->SetTexture(bw::core::CTextureManager::Instance()->GetItem("red"));
    image->SetTextureId(ObjectId("red"));
    EXPECT_EQ(image->GetSourceSize(), FloatVector(16, 16));
}

namespace
{
// A picture with its own far test in reach, beside the limit it keeps.
class FarProbe : public CImageObject
{
public:
    using CObject::IsFarFrom;
};

// Points around the picture, near and far, agree on both tests.
void ExpectKeptFarLimit(const FarProbe& probe, const char* change)
{
    // 17 offsets on each axis give 289 points. They are added to the present position, so they
    // surround the picture wherever the change has put it.
    const float offsets[] = {-400, -150, -100, -60, -36, -30, -20, -9, 0, 9, 20, 30, 36, 60, 100, 150, 400};
    const FloatVector centre = probe.GetPos();
    for (float dx : offsets)
        for (float dy : offsets)
        {
            const FloatVector pt = centre + FloatVector(dx, dy);
            EXPECT_EQ(probe.IsBeyondFarLimit(pt), probe.IsFarFrom(pt)) << change << " at " << dx << "," << dy;
        }
}
} // namespace

// The far limit a picture keeps for the scene widget is the one its own test
// works out, after every way of placing it.
TEST(ImageObject, TheKeptFarLimitFollowsEveryMoveAndResize)
{
    struct Row
    {
        const char* change;
        std::function<void(FarProbe&)> apply;
    };
    const auto load = [](const char* xml, bool stateOnly)
    {
        // Both values are captured by copy, because the returned function runs after load has
        // ended.
        return [xml, stateOnly](FarProbe& probe)
        {
            const std::unique_ptr<bw::core::CSettings> settings = bwtest::ParseXml(xml);
            probe.Load(&settings->GetFirstChild(), stateOnly);
        };
    };
    // The distant positions expose a limit left over from (20, 20): it would call the new centre
    // far, while the direct test does not.
    const Row rows[] = {
        {"placed", [](FarProbe&) {}},
        {"moved far", [](FarProbe& probe) { probe.SetPos(FloatVector(1e5f, 1e5f)); }},
        {"resized", [](FarProbe& probe) { probe.SetSize(FloatVector(200, 10)); }},
        {"loaded", load("<object type='image' id='a' offset='2e5 -3e5' size='50 70'/>", false)},
        {"state loaded", load("<object type='image' id='a' offset='2e5 -3e5' object_flags='32'/>", true)},
    };
    for (const Row& row : rows)
    {
        FarProbe probe;
        probe.SetPos(FloatVector(20, 20));
        probe.SetSize(FloatVector(16, 16));
        row.apply(probe);
        ExpectKeptFarLimit(probe, row.change);
        // A copy must have a limit that fits its position without being placed again.
        const FarProbe copy(probe);
        ExpectKeptFarLimit(copy, row.change);
    }
}

typedef questtest::DrawTest ImageDrawTest;

TEST_F(ImageDrawTest, ScaledToItsSizeAndCentredOnItsPosition)
{
    auto ring = MakeImage("ring", "ring", FloatVector(32, 32), FloatVector(64, 64));
    bwtest::Frame frame = DrawGame(*ring);
    // Away from the hole's edges, which filtering blends.
    EXPECT_EQ(frame.Count(questtest::Blue, 0, 0, 64, 12), 64u * 12u);
    EXPECT_EQ(frame.Count(questtest::Blue, 0, 20, 12, 24), 12u * 24u);
    EXPECT_EQ(frame.Count(questtest::Black, 20, 20, 24, 24), 24u * 24u);
    auto red = MakeImage("red", "red", FloatVector(20, 10), FloatVector(32, 16));
    frame = DrawGame(*red);
    // Left is 20 - 32 / 2 = 4 and top is 10 - 16 / 2 = 2. The same count over the whole frame
    // shows that no red lies outside.
    EXPECT_EQ(frame.Count(questtest::Red, 4, 2, 32, 16), 32u * 16u);
    EXPECT_EQ(frame.Count(questtest::Red, 0, 0, 64, 64), 32u * 16u);
}

TEST_F(ImageDrawTest, APartOfASurfaceShowsThatPart)
{
    auto right = MakeImage("r", "right_half", FloatVector(32, 32), FloatVector(16, 16));
    const bwtest::Frame frame = DrawGame(*right);
    // The count takes exact colours, so green blended in from the other half would lower the 16 x
    // 16 = 256 red pixels.
    EXPECT_EQ(frame.Count(questtest::Red, 24, 24, 16, 16), 256u);
    EXPECT_EQ(frame.Count(questtest::Green, 0, 0, 64, 64), 0u);
}

TEST_F(ImageDrawTest, NoSourceSizeDrawsNothing)
{
    // Without an id there is no source size, and the texture set next does not supply one. Drawing
    // and the hit test both need that size, so even the centre is not hit.
    auto image = MakeImage("a", nullptr, FloatVector(32, 32), FloatVector(16, 16));
    image->SetTexture(bw::core::CTextureManager::Instance()->GetItem("red"));
    ASSERT_EQ(image->GetSourceSize(), FloatVector(0, 0));
    const bwtest::Frame frame = DrawGame(*image);
    EXPECT_EQ(frame.Count(questtest::Black, 0, 0, 64, 64), 64u * 64u);
    EXPECT_FALSE(image->IsContains(FloatVector(32, 32)));
}

// A looping clip reports -1, which callers must tell apart from the 0 given for no clip at all.
TEST(ClipObject, StandsAtTheEndOfItsLongestOneShotAnimation)
{
    CClipObject once;
    once.SetClipId(ObjectId("ringclip"));
    EXPECT_EQ(once.GetClipTime(), 400.0f);
    EXPECT_EQ(GetClipTime(&once.GetClip()), 400.0f);
    EXPECT_EQ(once.GetSourceSize(), FloatVector(32, 32));
    EXPECT_EQ(once.GetSourceId().CompareChars("ringclip"), 0);
    CClipObject loop;
    loop.SetClipId(ObjectId("loopclip"));
    EXPECT_EQ(loop.GetClipTime(), -1.0f);
    EXPECT_EQ(GetClipTime(nullptr), 0.0f);
    CClipObject none;
    none.SetClipId(ObjectId("nope"));
    EXPECT_EQ(none.GetSourceSize(), FloatVector(0, 0));
    EXPECT_FALSE(none.IsContains(FloatVector(0, 0)));
}

TEST_F(ImagePixelTest, UseAlphaHitsOnlyThePicture)
{
    questtest::UnloadMasks();
    CClipObject clip;
    clip.SetClipId(ObjectId("ringclip"));
    clip.SetSize(FloatVector(32, 32));
    const struct
    {
        FloatVector point;
        bool withAlpha, withoutAlpha;
    } cases[] = {
        {{0, 0}, false, true}, {{-12, -12}, true, true}, {{12, 0}, true, true},
        {{5, 5}, false, true}, {{17, 0}, false, false},
    };
    // Both modes are asked in turn on one object, so the switch must take effect at once. Without
    // alpha the rectangle decides: the hole at (0, 0) is hit, while (17, 0) is past the half width
    // of 16 and misses either way.
    for (const auto& c : cases)
    {
        clip.UseAlpha(true);
        EXPECT_EQ(clip.IsContains(c.point), c.withAlpha) << c.point.X << "," << c.point.Y;
        clip.UseAlpha(false);
        EXPECT_EQ(clip.IsContains(c.point), c.withoutAlpha) << c.point.X << "," << c.point.Y;
    }
    // Twice the size: the hole is twice as large.
    clip.UseAlpha(true);
    clip.SetSize(FloatVector(64, 64));
    // Both answers depend on the new size: (15, 15) is now pixel 23, in the hole, but was pixel
    // 31, on the border, and (20, 0) used to be outside the rectangle.
    EXPECT_FALSE(clip.IsContains(FloatVector(15, 15)));
    EXPECT_TRUE(clip.IsContains(FloatVector(20, 0)));
}

TEST(ClipObject, TheSoundSwitchFollowsTheClipsOwn)
{
    // The clip's switch changed behind the object (a script holding the
    // clip): the object still switches it as asked.
    CClipObject clip;
    clip.SetClipId(ObjectId("ringclip"));
    clip.GetClip().DisableSounds(true);
    // The object's own switch was never turned on, so a comparison with that alone would skip the
    // change and leave the clip silent.
    clip.DisableSounds(false);
    EXPECT_FALSE(clip.GetClip().AreSoundsDisabled());
    clip.DisableSounds(true);
    clip.GetClip().DisableSounds(false);
    clip.Update();
    EXPECT_TRUE(clip.GetClip().AreSoundsDisabled());
}

TEST(ClipObject, DisabledSoundsStayDisabledWhenShownAgain)
{
    CClipObject clip;
    clip.SetClipId(ObjectId("ringclip"));
    clip.DisableSounds(true);
    clip.RaiseObjectFlag(CBaseSceneObject::ObjectFlagHidden);
    clip.Update();
    clip.ClearObjectFlag(CBaseSceneObject::ObjectFlagHidden);
    clip.Update();
    EXPECT_TRUE(clip.IsSoundsDisabled());
    // A copy takes over the switch, and its clip holds its one object once, not twice.
    boost::intrusive_ptr<CBaseSceneObject> copy(clip.Clone());
    EXPECT_TRUE(static_cast<CClipObject&>(*copy).IsSoundsDisabled());
    EXPECT_EQ(static_cast<CClipObject&>(*copy).GetClip().GetObjects().size(), 1u);
}

TEST_F(ImageDrawTest, AClipIsScaledToItsSize)
{
    CClipObject clip;
    clip.SetClipId(ObjectId("ringclip"));
    clip.SetPos(FloatVector(32, 32));
    clip.SetSize(FloatVector(64, 64));
    const bwtest::Frame frame = DrawGame(clip);
    EXPECT_EQ(frame.Count(questtest::Blue, 0, 0, 64, 12), 64u * 12u);
    EXPECT_EQ(frame.Count(questtest::Black, 20, 20, 24, 24), 24u * 24u);
}

TEST(ImageObject, AnimationTimeStartsAtMinusOne)
{
    auto image = MakeImage("a", "red", FloatVector(0, 0), FloatVector(16, 16));
    EXPECT_EQ(image->GetAnimationTime(), -1);
    // One frame: the time does not run.
    image->Update();
    EXPECT_EQ(image->GetAnimationTime(), -1);
    // Playing moves the time to 0, which tells a started picture from one that has not been
    // played.
    image->PlayFromStart();
    EXPECT_EQ(image->GetAnimationTime(), 0);
    EXPECT_EQ(image->GetTotalTime(), 0.0f);
}
