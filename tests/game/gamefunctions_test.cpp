// The game's free functions on clips, texts and the screen: phrase starts of
// the steps text, texts replaced in clips, the measured text height and a
// clip drawn with the screen filled around it (read back in pixels).
#include "game/gamefunctions.h"

#include "anim/clip.h"
#include "anim/clipobject.h"
#include "anim/clipsloader.h"
#include "anim/textobject.h"
#include "core/textconvert.h"
#include "graphics/textrender.h"
#include "tests/graphics/fontfixture.h"
#include "tests/graphics/rendertestsupport.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace
{
namespace anim = bw::misc::anim;
using bw::misc::Rect;

// Phrases of the steps text start at 100, 400 and 600; another text has its
// own phrases, which do not count.
const char* const Clips = R"(<?xml version="1.0" encoding="utf-8"?>
<Clip id="steps" w="40" h="30">
  <text id="other" ft="none" bnd="0 0 10 10" tx="o">
    <kp t="0" c="-1"/><kp t="50" c="0"/><kp t="60" c="-1"/><kp t="700" c="0"/></text>
  <text id="__show_steps_object" ft="none" bnd="0 0 10 10" tx="s">
    <kp t="0" c="0"/><kp t="100" c="-1"/><kp t="200" c="-16777216"/><kp t="300" c="16777215"/>
    <kp t="400" c="-1"/><kp t="500" c="0"/><kp t="600" c="-1"/><kp t="700" c="0"/></text>
  <text id="label" ft="none" bnd="0 0 10 10" tx="a"/>
  <text id="label" ft="none" bnd="0 0 10 10" tx="b"/>
</Clip>
<Clip id="plain" w="40" h="30"><text id="__show_steps" ft="none" bnd="0 0 10 10" tx="x">
  <kp t="0" c="0"/><kp t="100" c="-1"/></text></Clip>
<Clip id="empty" w="40" h="30"/>
)";

// SetUp writes the clips file and loads it for each test, At puts one clip of it at a chosen time,
// and the tests compare what the free functions return or draw.
class GameFunctionsTest : public bwtest::RendererTest
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories("properties");
        bwtest::WriteFile("properties/clips.xml", Clips);
        // Load is given no path, so the file must already be in place below the current folder.
        ASSERT_TRUE(anim::CClipsLoader::GetInstance()->Load());
    }
    // The clip held still at ms.
    void At(anim::CClip& clip, const char* id, int ms)
    {
        ASSERT_TRUE(clip.Load(anim::ClipId(id)));
        // Paused first, so that the time set next is not moved on by playback.
        clip.Pause();
        clip.SetTime(ms);
    }

    // As a member it exists before SetUp runs, which writes its relative paths under the current
    // folder.
    bwtest::WorkingDir m_Dir;
};

TEST_F(GameFunctionsTest, PhraseStartsOfTheStepsTextAroundTheCurrentTime)
{
    // A start is a key where the top (alpha) byte goes from zero to non-zero. The key at 200
    // (0xFF000000) follows an opaque one and starts nothing; the one at 300 (0x00FFFFFF) is
    // transparent though not zero, so 400 starts a phrase.
    const struct
    {
        int time;
        // Strictly later than the current time: at 400 it is 600, not 400.
        int next;
        // The start before the phrase under way, not that phrase's own: at 450 the phrase began at
        // 400, and the answer is 100. From 600 on, with no start left ahead, this is -1 as well.
        int previous;
    } cases[] = {{50, 100, -1},   {100, 400, -1},  {150, 400, -1}, {350, 400, -1},
                 {400, 600, 100}, {450, 600, 100}, {600, -1, -1},  {650, -1, -1}};
    for (const auto& c : cases)
    {
        anim::CClip clip;
        At(clip, "steps", c.time);
        EXPECT_EQ(game::GetNextClipPhraseTime(clip, false), c.next) << c.time;
        EXPECT_EQ(game::GetNextClipPhraseTime(clip, true), c.previous) << c.time;
    }
    // This clip's text turns opaque at 100, but its id is only the beginning of the steps text's
    // id, so it has no phrases to give.
    anim::CClip plain;
    At(plain, "plain", 0);
    EXPECT_EQ(game::GetNextClipPhraseTime(plain, false), -1);
    EXPECT_EQ(game::GetNextClipPhraseTime(anim::CClip(), false), -1);
}

TEST_F(GameFunctionsTest, EveryTextOfTheIdShowsTheNewText)
{
    anim::CClip clip;
    At(clip, "steps", 0);
    EXPECT_TRUE(game::ReplaceTextInClipW(clip, bw::Identifier("label"), L"Ready \u00e9"));
    int changed = 0;
    // The id is compared before the cast, since only the "label" objects are known to be texts
    // here. Each match adds 1, so 2 means both were changed.
    for (anim::CClipObject* object : clip.GetObjects())
        if (std::string(object->GetId().c_str()) == "label")
            changed += static_cast<anim::CTextObject*>(object)->GetShownText() == L"Ready \u00e9";
    EXPECT_EQ(changed, 2);
    // Ids match whole: neither a longer nor a shorter one finds "label".
    EXPECT_FALSE(game::ReplaceTextInClipW(clip, bw::Identifier("labels"), L"x"));
    EXPECT_FALSE(game::ReplaceTextInClipW(clip, bw::Identifier("lab"), L"x"));
}

TEST_F(GameFunctionsTest, TheMeasuredHeightReachesTheLastCharactersLine)
{
    Open(200, 100, 200, 100);
    bwtest::TestFont font(bwtest::LayoutFontSpec());
    // The layout font's cells are 20 high (its stored height), its lines 25 apart.
    const unsigned flags = bw::graphics::TextAlignLeft | bw::graphics::TextAlignTop;
    // The 0.75 is the fraction of the rectangle's Y: lines are laid from the whole pixel 20, while
    // the height counts from 20.75. Two lines end at 20 + 25 + 20 = 65, which gives 44.25; an
    // empty text ends at 20, hence -0.75.
    const struct
    {
        const wchar_t* text;
        unsigned wrap;
        float height;
    } cases[] = {{L"abc", bw::graphics::TextFlagNoWrap, 20 - 0.75f},
                 {L"ab cd", bw::graphics::TextFlagWordWrap, 25 + 20 - 0.75f},
                 {L"", bw::graphics::TextFlagNoWrap, -0.75f}};
    for (const auto& c : cases)
    {
        // Made anew for each case because the call overwrites Height; the width of 40 is what
        // breaks "ab cd" into two lines.
        Rect<float> rect(10.5f, 20.75f, 40, 300);
        const std::wstring text(c.text);
        game::CalcTextDrawRect(m_Renderer.get(), font.Font(), &text, rect, flags | c.wrap, 0);
        EXPECT_FLOAT_EQ(rect.Height, c.height) << bw::misc::WideToUtf8(text);
        EXPECT_EQ(rect.X, 10.5f);
        EXPECT_EQ(rect.Y, 20.75f);
        EXPECT_EQ(rect.Width, 40);
    }
    // A null text is refused before the rectangle is touched, unlike an empty one, which is
    // measured.
    Rect<float> rect(0, 0, 10, 10);
    EXPECT_THROW(game::CalcTextDrawRect(m_Renderer.get(), font.Font(), nullptr, rect, flags, 0),
                 std::invalid_argument);
    EXPECT_EQ(rect.Height, 10);
}

TEST_F(GameFunctionsTest, TheScreenAroundABorderedClipIsFilled)
{
    Open(100, 80, 100, 80);
    const uint32_t Fill = 0xFF00FF00;
    anim::CClip clip;
    // The clip is 40 x 30 without objects, so any filled pixel comes from the border.
    ASSERT_TRUE(clip.Load(anim::ClipId("empty")));
    ASSERT_TRUE(m_Renderer->BeginScene());
    const bw::misc::FloatMatrix before = m_Renderer->GetMatrix();
    game::RenderBorderedClip(m_Renderer.get(), &clip, 10, 20, bw::graphics::Color::FromARGB(Fill));
    EXPECT_TRUE(m_Renderer->GetMatrix() == before);
    bwtest::Frame frame = Present();
    // Bands above, left, right (from x = 49) and below (from y = 49); the clip's place is left.
    EXPECT_EQ(frame.Count(Fill, 0, 0, 100, 20), 100u * 20);
    EXPECT_EQ(frame.Count(Fill, 0, 20, 10, 29), 10u * 29);
    EXPECT_EQ(frame.Count(Fill, 49, 20, 51, 29), 51u * 29);
    EXPECT_EQ(frame.Count(Fill, 0, 49, 100, 31), 100u * 31);
    EXPECT_EQ(frame.Count(Fill, 10, 20, 39, 29), 0u);

    // Wholly left of the screen: the band above only.
    ASSERT_TRUE(m_Renderer->BeginScene());
    game::RenderBorderedClip(m_Renderer.get(), &clip, -100, 10, bw::graphics::Color::FromARGB(Fill));
    frame = Present();
    EXPECT_EQ(frame.Count(Fill, 0, 0, 100, 10), 100u * 10);
    // This also needs the first frame's fill to be gone, as it covered the rows from 49 down.
    EXPECT_EQ(frame.Count(Fill, 0, 10, 100, 70), 0u);

    // Each call has one null and one valid argument, so both checks are proved separately.
    EXPECT_THROW(game::RenderBorderedClip(m_Renderer.get(), nullptr, 0, 0, bw::graphics::Color()),
                 std::invalid_argument);
    EXPECT_THROW(game::RenderBorderedClip(nullptr, &clip, 0, 0, bw::graphics::Color()),
                 std::invalid_argument);
}
} // namespace
