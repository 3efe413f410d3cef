/*
 * Runs Lua chunks against the bw.graphics bindings and checks values, ownership, error reports and
 * drawn pixels. GraphicsApiTest needs no renderer and works on objects that scripts make or that
 * the Font, Time and Video functions lend out. GraphicsFrameTest opens a 64 x 64 renderer, and its
 * tests follow one path: set the globals, call BeginScene, run the script, then Present and count
 * pixels by colour. The lending functions are plain functions without a fixture to refer to, so
 * the objects of the current test reach them through file-level pointers that TearDown clears.
 */
#include "tests/bindings/boundlua.h"
#include "tests/graphics/fontfixture.h"
#include "tests/graphics/rendertestsupport.h"

#include "core/timemanager.h"
#include "graphics/font.h"
#include "graphics/theoravideo.h"

#include <memory>
#include <string>

namespace
{
using bw::graphics::CRenderer;
using bw::graphics::CTexture;

// These pointers borrow and own nothing. They are read when the script calls the function, so a
// test may set g_Texture or g_Font after SetUp has exposed the functions.
CRenderer* g_Renderer = nullptr;
CTexture* g_Texture = nullptr;
CRenderer* Renderer()
{
    return g_Renderer;
}
// Returns the same renderer as Renderer() but through a const type, so that scripts get an object
// on which just the const methods can be called.
const CRenderer* ConstRenderer()
{
    return g_Renderer;
}
CTexture* Texture()
{
    return g_Texture;
}
bw::graphics::CFont* g_Font = nullptr;
bw::graphics::CFont* DrawingFont()
{
    return g_Font;
}
bw::graphics::CFont* Font()
{
    // Built on first use and kept until the program ends. No texture is set on it in these tests,
    // which is why AFontsTextureIsConst expects Texture to be nil.
    static bw::graphics::CFont font;
    return &font;
}

bw::core::CTimeManager* Time()
{
    // The clock stands still at 0, so no timer advances during a test. Being static, the manager
    // also outlasts the Lua state of each test, whose scripts may still hold its timers.
    static bw::core::CTimeManager manager([] { return 0.0; });
    return &manager;
}
bw::graphics::COpaqueVideo* Video()
{
    // One video serves the whole program run, so its pause count carries over from test to test; a
    // test that pauses it has to resume it again.
    static bw::graphics::COpaqueVideo video;
    return &video;
}

class GraphicsApiTest : public bwtest::BoundApiTest
{
protected:
    void SetUp() override
    {
        Expose("Font", &Font);
        Expose("Time", &Time);
        Expose("Video", &Video);
    }
};

// Scripts drawing into a real frame.
class GraphicsFrameTest : public bwtest::RendererTest, public bwtest::BoundLua
{
protected:
    void SetUp() override
    {
        // Open has to come first, as g_Renderer borrows the pointer that m_Renderer holds
        // afterwards. The texture and font functions may be exposed while their globals are still
        // null.
        Open(64, 64, 64, 64);
        g_Renderer = m_Renderer.get();
        Expose("Renderer", &Renderer);
        Expose("Texture", &Texture);
        Expose("Font", &DrawingFont);
        Expose("ConstRenderer", &ConstRenderer);
    }
    void TearDown() override
    {
        // The borrowed pointers are cleared before the base class tears down, so none of them is
        // left pointing at an object of a finished test.
        g_Renderer = nullptr;
        g_Texture = nullptr;
        g_Font = nullptr;
        bwtest::RendererTest::TearDown();
    }
    // test.Font() draws the layout font's glyphs as opaque white cells of
    // 14 x 14 pixels.
    void UseGlyphFont()
    {
        const bwtest::FontSpec spec = bwtest::LayoutFontSpec();
        // Glyph i gets the cell that starts at column i * 16, in a 512 pixel wide sheet. Rows 2 to
        // 15 give the height of 14, and an advance of 15 gives columns 0 to 14 - 1, the width of
        // 14; glyph 1 therefore covers columns 16 to 29. The rest stays transparent, so that
        // counting opaque white pixels counts glyphs.
        std::vector<uint32_t> pixels(512 * 32, 0);
        for (size_t i = 0; i < spec.glyphs.size(); ++i)
            for (int y = 2; y < 16; ++y)
                for (int x = 0; x < spec.glyphs[i].advance - 1; ++x)
                    pixels[y * 512 + i * 16 + x] = 0xFFFFFFFF;
        m_Font.reset(new bwtest::TestFont(spec, 512, 32));
        m_Font->Font().SetTexture(MakeTexture(512, 32, pixels));
        // g_Font points into the object that m_Font owns, so it is set again whenever m_Font is
        // replaced.
        g_Font = &m_Font->Font();
    }
    // Owned by the fixture, while g_Font only borrows; TearDown clears g_Font before this member
    // is destroyed.
    std::unique_ptr<bwtest::TestFont> m_Font;
};
} // namespace

TEST_F(GraphicsApiTest, EveryNameIsDeclared)
{
    // The type check passes the name as the message of assert, so a failure tells which class is
    // lacking. BlendNone must be nil: scripts see BlendNormal and BlendAdditive, but not that
    // name.
    EXPECT_TRUE(
        RunLua("for _, name in ipairs({'Color', 'CFont', 'CRenderer', 'Resolution', 'CSurface', 'UVRect',\n"
               "    'CTexture', 'CParticleSystem', 'CFlash', 'CImage', 'CVideoPlayer', 'COpaqueVideo',\n"
               "    'CTranslucentVideo'}) do\n"
               "  assert(type(bw.graphics[name]) == 'table', name)\n"
               "end\n"
               "local list = bw.graphics.CRenderer.ResolutionsT\n"
               "assert(type(list) == 'table' and type(list.iterator) == 'table')\n"
               "assert(type(list.const_iterator) == 'table' and type(list.reverse_iterator) == 'table')\n"
               "assert(bw.graphics.BlendNormal == 2 and bw.graphics.BlendAdditive == 3)\n"
               "assert(bw.graphics.BlendNone == nil)\n"
               "assert(bw.graphics.CImage.FlagBoxImage == 1 and bw.graphics.CImage.FlagIntDest == 2)\n"
               "local ps = bw.graphics.CParticleSystem\n"
               "assert(ps.IsStopEmit == 32768 and ps.IsContinuous == 2048)"));
}

TEST_F(GraphicsApiTest, ColoursFromNumbersAndTheirOperators)
{
    // Four arguments are alpha, red, green, blue; three leave alpha at 255; one is a packed
    // number, so 0xFF102030 gives 255, 16, 32, 48. Operators clamp their result: 200 * 2 becomes
    // 255, and 30 - 40 becomes 0. Colour times colour scales by 255: 128 * 128 / 255 gives 64. In
    // C(1, 2, 3) + 5 the 5 is a packed colour with just blue set, so blue becomes 8. Packed
    // together, C(0, 1, 0, 0) and C(0, 0, 256, 0) would both be 65536, hence the channel by
    // channel comparison.
    EXPECT_TRUE(RunLua("local C = bw.graphics.Color\n"
                       "local function is(c, a, r, g, b)\n"
                       "  return c.Alpha == a and c.Red == r and c.Green == g and c.Blue == b\n"
                       "end\n"
                       "assert(is(C(), 255, 255, 255, 255))\n"
                       "assert(is(C(10, 20, 30, 40), 10, 20, 30, 40))\n"
                       "assert(is(C(10, 20, 30), 255, 10, 20, 30))\n"
                       "assert(is(C(0xFF102030), 255, 16, 32, 48))\n"
                       "assert(is(C(4278190080), 255, 0, 0, 0))\n"
                       "local wide = C(300, -5, 0)\n"
                       "assert(is(wide, 255, 300, -5, 0))\n"
                       "wide.Clamp()\n"
                       "assert(is(wide, 255, 255, 0, 0))\n"
                       "assert(is(C(200, 100, 50) * 2, 255, 255, 200, 100))\n"
                       "assert(is(C(255, 128, 0) * C(128, 128, 128), 255, 128, 64, 0))\n"
                       "assert(is(C(1, 2, 3) + 5, 255, 1, 2, 8))\n"
                       "assert(is(C(10, 20, 30) - C(0, 5, 10, 40), 255, 5, 10, 0))\n"
                       "assert(C(255, 0, 0) == C(255, 0, 0))\n"
                       "assert(C(255, 0, 0) ~= C(254, 0, 0) and C(255, 0, 0) ~= 4294901760)\n"
                       "-- Channels count one by one, never packed into each other.\n"
                       "assert(C(0, 1, 0, 0) ~= C(0, 0, 256, 0))"));
    // Lua finds __mul through the right operand but keeps the order of the operands, so the number
    // arrives first, where both candidates want a colour.
    EXPECT_FALSE(RunLua("local c = 2 * bw.graphics.Color()"));
    EXPECT_EQ(
        "Can't match method to call 'bw.graphics.Color.__mul', candidates are:\n"
        "__mul(const bw.graphics.Color&, const bw.graphics.Color&)\n__mul(const bw.graphics.Color&, float)\n"
        "Parameters are:\n* number\n* custom class: bw.graphics.Color\nCaused by: no one can be used.\n",
        LastError());
}

TEST_F(GraphicsApiTest, AnImagesColourIsALiveReadOnlyReference)
{
    // seen is taken before the second SetColor and still shows its values, 10 and 12, so GetColor
    // gives a reference to the image's own colour and not a copy.
    EXPECT_TRUE(
        RunLua("local image = bw.graphics.CImage(nil)\n"
               "image.SetColor(bw.graphics.Color(1, 2, 3))\n"
               "local seen = image.GetColor()\n"
               "image.SetColor(0xFF0A0B0C)\n"
               "assert(seen.Red == 10 and seen.Blue == 12)\n"
               "-- Const on either side of ==.\n"
               "assert(seen == bw.graphics.Color(10, 11, 12) and bw.graphics.Color(10, 11, 12) == seen)\n"
               "assert(image.GetTexture() == nil and image.IsAnimated() == false)\n"
               "assert(bw.graphics.CImage('no such texture').GetTexture() == nil)"));
    // The reference is const, so a script changes the colour through SetColor and not by writing
    // to a channel.
    EXPECT_FALSE(RunLua("bw.graphics.CImage(nil).GetColor().Red = 5"));
    EXPECT_EQ("MetaOperatorNewIndex: can't assign a value to a member 'Red' of a const object.\n",
              LastError());
}

// Textures, surfaces and images are live objects; parts of a script's own
// object keep that object.
TEST_F(GraphicsApiTest, HandlesOfTexturesAndImagesOutliveTheirObjectsSafely)
{
    // Each case gives a chunk that sets things up, one that lets go, one that uses what is left,
    // and the expected report, where an empty text means that the use succeeds. The second case
    // has no setup of its own and goes on with the global image of the first, so the order of the
    // cases matters.
    const bwtest::LifetimeCase cases[] = {
        // The image hands out the texture it was given; the script lets go of it.
        {"t = bw.graphics.CTexture(); image = bw.graphics.CImage(t); got = image.GetTexture()\n"
         "image.SetTexture(nil, false)",
         "t = nil", "got.GetWidth()",
         "GenericClass::LuaMethodCallProxieFunction: error - the object of GetWidth no longer exists.\n"},
        // The image that let go of its texture goes on answering; nil is no renderer for it.
        {"", "", "assert(image.GetTexture() == nil)\nimage.Draw(nil)",
         "Draw: C++ exception: an image draws through a renderer, not nil\n"},
        // A video's texture is a part of it: it keeps the script's video.
        {"v = bw.graphics.COpaqueVideo(); vt = v.GetTexture()", "v = nil",
         "assert(vt.GetWidth() == 0 and vt.GetSurface() == nil)", ""},
        // A colour read from a script's image keeps the image.
        {"i = bw.graphics.CImage(nil); i.SetColor(bw.graphics.Color(1, 2, 3)); c = i.GetColor()", "i = nil",
         "assert(c.Green == 2)", ""},
    };
    bwtest::ExpectSafeAfterRelease(lua, cases);
}

// A video's sound is named by a narrow text; without a video it starts none.
TEST_F(GraphicsApiTest, AVideosSoundIsNamedByAText)
{
    EXPECT_TRUE(RunLua("assert(bw.graphics.COpaqueVideo().AttachSound('no video') == false)\n"
                       "assert(bw.graphics.CTranslucentVideo().AttachSound('no video') == false)"));
    // A number is refused here even though Lua itself converts numbers to strings freely; the
    // binding wants a real string.
    EXPECT_FALSE(RunLua("bw.graphics.COpaqueVideo().AttachSound(1)"));
    EXPECT_EQ("Can't match method to call 'bw.graphics.COpaqueVideo.AttachSound', candidates are:\n"
              "AttachSound(const char*)\nParameters are:\n* number\nCaused by: no one can be used.\n",
              LastError());
}

TEST_F(GraphicsApiTest, AnEmptyTextureAnswersAsAnEmptyRegion)
{
    // With no surface the sizes are 0, Pixel answers 0 even for negative positions and frames, and
    // GetFrameByTime gives -1 for no frame. The three buffer calls must pass without an error, and
    // the surface rectangle is all zeros.
    EXPECT_TRUE(RunLua("local t = bw.graphics.CTexture()\n"
                       "assert(t.GetWidth() == 0 and t.GetHeight() == 0 and t.EnumFrames() == 0)\n"
                       "assert(t.Pixel(0, 0, 0) == 0 and t.Pixel(-1, 5, -1) == 0)\n"
                       "assert(t.SurfaceIsBuffer() == false and t.GetSurface() == nil)\n"
                       "assert(t.GetFrameByTime(100) == -1 and t.IsAnimated() == false)\n"
                       "t.CreateBuffer(); t.LoadBuffer(); t.DropBuffer()\n"
                       "local uv = t.GetSurfaceRect()\n"
                       "assert(uv.u1 == 0 and uv.v1 == 0 and uv.u2 == 0 and uv.v2 == 0)"));
    // CSurface is declared as a class, but scripts can't construct one.
    EXPECT_FALSE(RunLua("bw.graphics.CSurface()"));
}

TEST_F(GraphicsApiTest, AFontsTextureIsConst)
{
    EXPECT_TRUE(RunLua("local f = test.Font()\n"
                       "assert(f.Texture == nil and f.GetStringWidth('') == 0)"));
    // Reading the member works, as the lines above show, but assigning to it fails even with a
    // value of the right class.
    EXPECT_FALSE(RunLua("test.Font().Texture = bw.graphics.CTexture()"));
    EXPECT_EQ("MemberClass::PerformNewIndexOperator: can't assign to a const variable.\n", LastError());
}

TEST_F(GraphicsApiTest, ResolutionListsMadeByScripts)
{
    // L(3) makes three default entries of 0 x 0. Writing through it.value changes the entry in the
    // list, as front() then shows 640. The loop steps a reverse iterator from rbegin to rend and
    // must count 3; it uses == under not, so just the equality operator is needed.
    EXPECT_TRUE(
        RunLua("local L = bw.graphics.CRenderer.ResolutionsT\n"
               "assert(L.iterator and L.const_iterator and L.reverse_iterator)\n"
               "assert(L.const_reverse_iterator == nil, 'a list has no const reverse iterator class')\n"
               "local empty = L()\n"
               "assert(empty.size() == 0 and empty.empty())\n"
               "local three = L(3)\n"
               "assert(three.size() == 3)\n"
               "local it = three.begin()\n"
               "assert(it.value.Width == 0 and it.value.Height == 0 and it.value.Bpp32 == false)\n"
               "it.value.Width = 640\n"
               "assert(three.front().Width == 640)\n"
               "local n = 0\n"
               "local r = three.rbegin()\n"
               "while not (r == three.rend()) do n = n + 1; r.inc() end\n"
               "assert(n == 3)"));
    // The member can be written, but the text 'wide' doesn't convert to a number, so this report
    // differs from the one for a const member.
    EXPECT_FALSE(RunLua("local L = bw.graphics.CRenderer.ResolutionsT(1)\n"
                        "L.front().Width = 'wide'"));
    EXPECT_EQ("MemberClass::PerformNewIndexOperator: can't convert a variable to assign.\n", LastError());
}

TEST_F(GraphicsApiTest, ParticleSystemsOwnTheirTimersOnce)
{
    // A negative emission is raised to 0. The script then destroys a timer that a system holds,
    // replaces timers twice and copies the system, and finally drops both systems. Two collections
    // run the finalizers and free what they leave, so a timer released twice would show up here
    // and not at some later time.
    EXPECT_TRUE(RunLua("local ps = bw.graphics.CParticleSystem(nil)\n"
                       "ps.SetEmission(-5)\n"
                       "assert(ps.GetEmission() == 0 and ps.GetLifeParticlesCount() == 0)\n"
                       "local tm = test.Time()\n"
                       "-- A timer the system owns, destroyed by the script: the system goes on without it.\n"
                       "local t = tm.AttachTimer(nil)\n"
                       "local owner = bw.graphics.CParticleSystem(t)\n"
                       "t.Destroy()\n"
                       "owner.Update()\n"
                       "-- Replacing the timer ends the old one; the copy has a timer of its own.\n"
                       "owner.SetTimer(tm.AttachTimer(nil))\n"
                       "owner.SetTimer(tm.AttachTimer(nil))\n"
                       "local copy = bw.graphics.CParticleSystem(owner)\n"
                       "owner = nil; copy = nil\n"
                       "collectgarbage(); collectgarbage()"));
    EXPECT_EQ(0u, ErrorCount());
    // A timer that a wrapper owns is refused: nothing is owned twice.
    EXPECT_TRUE(RunLua("local w = bw.core.CTimerWrapper(test.Time().AttachTimer(nil))\n"
                       "local ps = bw.graphics.CParticleSystem(w.Get())\n"
                       "ps = nil; collectgarbage(); collectgarbage()\n"
                       "assert(w.Get() ~= nil)\n"
                       "w = nil; collectgarbage(); collectgarbage()"));
    // GetFlags returns a number, and the constructor must not take that for a timer or for another
    // system.
    EXPECT_FALSE(RunLua("bw.graphics.CParticleSystem(bw.graphics.CParticleSystem(nil).GetFlags())"));
}

TEST_F(GraphicsApiTest, AnUnmatchedResumeLeavesAVideoRunning)
{
    // The pause count doesn't drop below 0. Two resumes leave it at 0 and one pause makes it 1;
    // had the resumes counted down to -2, the pause would give -1 and the video would still count
    // as running.
    EXPECT_TRUE(RunLua("local v = test.Video()\n"
                       "v.Resume(); v.Resume()\n"
                       "v.Pause()"));
    EXPECT_EQ(1, Video()->GetPauseCount());
    // Brings the count back to 0, which also leaves the shared video as other tests expect it.
    EXPECT_TRUE(RunLua("test.Video().Resume()"));
    EXPECT_EQ(0, Video()->GetPauseCount());
}

TEST_F(GraphicsApiTest, EmptyVideosDrawNothingAndCountTheirPauses)
{
    // A failed load returns false and leaves the width at 0, and pausing such a video is allowed.
    // A player built on nil answers in the same way instead of raising an error.
    EXPECT_TRUE(RunLua("local v = bw.graphics.COpaqueVideo()\n"
                       "assert(v.LoadFromFile('no/such.ogv') == false and v.GetWidth() == 0)\n"
                       "v.Resume()\n"
                       "v.Pause(); v.Resume()\n"
                       "local p = bw.graphics.CVideoPlayer(nil)\n"
                       "assert(p.GetWidth() == 0 and p.IsTransparent(0, 0) == false)"));
}

TEST_F(GraphicsFrameTest, ScriptsDrawImagesAndTexturesIntoTheFrame)
{
    // Set before the script runs, since test.Texture() returns whatever g_Texture holds at the
    // moment of the call.
    g_Texture = MakeTexture(8, 8, bwtest::Solid(8, 8, 0xFFFF0000));
    ASSERT_TRUE(m_Renderer->BeginScene());
    // The second image is tinted by its own colour, the third drawing by the renderer's colour,
    // which is set between PushState and PopState so that it applies to that drawing alone.
    EXPECT_TRUE(RunLua("local r = test.Renderer()\n"
                       "local image = bw.graphics.CImage(test.Texture())\n"
                       "image.Draw(r, 4, 4)\n"
                       "local green = bw.graphics.CImage(test.Texture())\n"
                       "green.SetColor(0xFF00FF00)\n"
                       "green.Draw(r, 40, 40)\n"
                       "r.PushState()\n"
                       "r.SetColor(bw.graphics.Color(0, 0, 255))\n"
                       "image.Draw(r, 20, 40)\n"
                       "r.PopState()"));
    bwtest::Frame frame = Present();
    // An 8 x 8 image covers 64 pixels. The region just to its right must hold no red, so the image
    // was neither stretched nor shifted.
    EXPECT_EQ(64u, frame.Count(0xFFFF0000, 4, 4, 8, 8));
    EXPECT_EQ(0u, frame.Count(0xFFFF0000, 12, 4, 8, 8));
    // Red tinted green and red tinted blue leave black.
    EXPECT_EQ(64u, frame.Count(0xFF000000, 40, 40, 8, 8));
    EXPECT_EQ(64u, frame.Count(0xFF000000, 20, 40, 8, 8));
}

TEST_F(GraphicsFrameTest, TheStateStacksSurviveUnpairedScripts)
{
    g_Texture = MakeTexture(8, 8, bwtest::Solid(8, 8, 0xFFFFFFFF));
    ASSERT_TRUE(m_Renderer->BeginScene());
    // Five more pops than pushes: the first 40 undo the pushes, and the other 5 must leave the
    // bottom level with its blue colour. The white texture then comes out blue, which shows that
    // the drawing uses the restored colour and not just that GetColor reports it.
    EXPECT_TRUE(RunLua("local r = test.Renderer()\n"
                       "r.SetColor(0xFF0000FF)\n"
                       "for i = 1, 40 do r.PushState(); r.SetColor(0xFF00FF00) end\n"
                       "for i = 1, 45 do r.PopState() end\n"
                       "local c = r.GetColor()\n"
                       "assert(c.Blue == 255 and c.Green == 0, 'the bottom level stays')\n"
                       "bw.graphics.CImage(test.Texture()).Draw(r, 8, 8)"));
    bwtest::Frame frame = Present();
    EXPECT_EQ(64u, frame.Count(0xFF0000FF, 8, 8, 8, 8));
}

TEST_F(GraphicsFrameTest, ScriptsDrawText)
{
    UseGlyphFont();
    ASSERT_TRUE(m_Renderer->BeginScene());
    // Centred on (32, 32): "ab" is 30 wide and one line of 25 high; a const
    // renderer draws too.
    EXPECT_TRUE(
        RunLua("test.ConstRenderer().RenderString(test.Font(), 'ab', 32, 32, 0, 0, 0, 0xFFFFFFFF, 0)"));
    // SetColor changes the renderer, so the const one refuses it. A position of 0 from find means
    // that the report begins with this text.
    EXPECT_FALSE(RunLua("test.ConstRenderer().SetColor(0)"));
    EXPECT_EQ(0u, LastError().find("Can't match method to call 'bw.graphics.CRenderer.SetColor const'"));
    bwtest::Frame frame = Present();
    // Two glyphs of 14 x 14 make 392 white pixels in the frame. The same count inside the box at
    // (17, 19), 30 wide and 25 high, shows that none lies outside it; 17 is 32 - 30 / 2.
    EXPECT_EQ(2u * 14 * 14, frame.Count(0xFFFFFFFF, 0, 0, 64, 64));
    EXPECT_EQ(2u * 14 * 14, frame.Count(0xFFFFFFFF, 17, 19, 30, 25));
}

TEST_F(GraphicsFrameTest, ATextsCountStopsAtItsEnd)
{
    UseGlyphFont();
    // A count with no 32-bit value draws nothing: the call is refused.
    const struct
    {
        const char* count;
        // The number of glyphs expected, with 0 standing for a refused call. A count of 0, -1 or
        // more than the length draws the whole text "ab", and just 1 cuts it. Whole numbers from
        // -2^31 to 2^32 - 1 are taken, signed or unsigned; 2^32 is the first one refused.
        unsigned cells;
    } cases[] = {{"0", 2},     {"1", 1},        {"2", 2},    {"3", 2},    {"-1", 2},    {"2^31", 2},
                 {"-2^31", 2}, {"2^32 - 1", 2}, {"2^32", 0}, {"1e30", 0}, {"1 / 0", 0}, {"0 / 0", 0}};
    for (const auto& c : cases)
    {
        // Each case has a frame of its own, begun here and ended by Present below, also when the
        // call is refused, so that pixels of one case don't count for the next.
        ASSERT_TRUE(m_Renderer->BeginScene());
        const bool ran =
            RunLua(std::string("local white, none = bw.graphics.Color(255, 255, 255), "
                               "bw.graphics.Color(0, 0, 0, 0)\n"
                               "test.Renderer().RenderText(test.Font(), 'ab', bw.misc.IntRect(0, 0, 64, 64), "
                               "0, ") +
                   c.count + ", white, none)");
        EXPECT_EQ(c.cells != 0, ran) << c.count << ": " << LastError();
        if (c.cells == 0)
        {
            EXPECT_EQ(0u, LastError().find("Can't match method to call 'bw.graphics.CRenderer.RenderText'"))
                << c.count << ": " << LastError();
        }
        // One glyph gives 196 pixels, two give 392, and a refused call none.
        EXPECT_EQ(c.cells * 14 * 14, Present().Count(0xFFFFFFFF, 0, 0, 64, 64)) << c.count;
    }
}

TEST_F(GraphicsFrameTest, AnImageRefusesToDrawThroughNil)
{
    g_Texture = MakeTexture(8, 8, bwtest::Solid(8, 8, 0xFFFF0000));
    // One call for each way to draw listed here, plain, placed, into a rectangle and transformed,
    // since each has its own path to the check for nil.
    const char* const calls[] = {
        "Draw(nil)", "Draw(nil, 4, 4)", "Draw(nil, bw.misc.FloatRect(0, 0, 8, 8))",
        "DrawTransformed(nil, bw.misc.FloatMatrix())",
        "DrawTransformed(nil, bw.misc.FloatRect(0, 0, 8, 8), bw.misc.FloatMatrix())"};
    ASSERT_TRUE(m_Renderer->BeginScene());
    for (const char* call : calls)
    {
        EXPECT_FALSE(RunLua(std::string("bw.graphics.CImage(test.Texture()).") + call)) << call;
        EXPECT_NE(LastError().find("an image draws through a renderer, not nil"), std::string::npos)
            << call << ": " << LastError();
    }
    // The refusals have to come before anything is drawn, so the frame of the five calls holds no
    // red pixel.
    EXPECT_EQ(0u, Present().Count(0xFFFF0000, 0, 0, 64, 64));
}

TEST_F(GraphicsFrameTest, TheDisplayModesReplaceAScriptsList)
{
    // The headless display lists as many modes as the renderer found.
    m_Renderer->EnumerateResolutions();
    // The same query is made from C++ to get the expected number, so the test doesn't depend on
    // which modes the display offers.
    std::list<bw::graphics::Resolution> modes;
    m_Renderer->GetAvailableResolutions(modes);
    // The list starts with five entries, which must be gone afterwards: with three modes the count
    // has to be 3 and not 8. The method is called _end because end is a reserved word in Lua.
    EXPECT_TRUE(RunLua("local list = bw.graphics.CRenderer.ResolutionsT(5)\n"
                       "test.Renderer().GetAvailableResolutions(list)\n"
                       "local n = 0\n"
                       "local it = list.begin()\n"
                       "while not (it == list._end()) do n = n + 1; it.inc() end\n"
                       "assert(n == list.size())\n"
                       "count = n"));
    // count is a global of the script, as a local would be gone when the chunk ends. The pop
    // removes the value pushed by lua_getglobal and leaves the stack as it was.
    lua_State* L = lua.GetState();
    lua_getglobal(L, "count");
    EXPECT_EQ(static_cast<double>(modes.size()), lua_tonumber(L, -1));
    lua_pop(L, 1);
}
