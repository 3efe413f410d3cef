#include "graphics/image.h"

#include <gtest/gtest.h>

#include "core/timemanager.h"
#include "graphics/surface.h"
#include "graphics/texturemanager.h"
#include "tests/core/logcapture.h"
#include "tests/graphics/rendertestsupport.h"

using namespace bw::graphics;
using bw::misc::Rect;

namespace
{
const uint32_t kColours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};

// Draws images on a 64x64 window; a sheet of four 16x16 frames side by side
// in the colours above.
class ImageTest : public bwtest::RendererTest
{
protected:
    void SetUp() override
    {
        Open(64, 64, 64, 64);
        std::vector<uint32_t> pixels(64 * 16);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = kColours[i % 64 / 16];
        m_Sheet = MakeTexture(64, 16, pixels);
        ASSERT_NE(m_Sheet, nullptr);
    }

    // The sheet as an animation: 100 ms per frame, in the order given.
    CTexture* Animation(const std::vector<uint8_t>& sequence, uint32_t type)
    {
        uint8_t* record = new uint8_t[texlayout::ImageHeaderSize + 4 * texlayout::FrameRectSize]();
        ImageRecordWriter writer(record);
        WriteStringImage(record, 88, "sheet", 5, 0);
        writer.SetAnimType(type);
        const uint16_t delays[4] = {100, 100, 100, 100};
        writer.SetDelays(delays, 4);
        writer.SetSequence(sequence.data(), unsigned(sequence.size()));
        const UVRect rects[4] = {
            {0, 0, 0.25f, 1}, {0.25f, 0, 0.5f, 1}, {0.5f, 0, 0.75f, 1}, {0.75f, 0, 1, 1}};
        writer.SetRects(rects, 4);
        writer.SetFrameSize(16, 16);
        writer.SetTotalTime(uint16_t(100 * sequence.size()));
        m_Textures.emplace_back(new CTexture(*m_Sheet));
        m_Textures.back()->SetPrivateRecord(record);
        return m_Textures.back().get();
    }

    bwtest::Frame Draw(const CImage& image)
    {
        EXPECT_TRUE(m_Renderer->BeginScene());
        image.Draw(m_Renderer.get());
        return Present();
    }

    CTexture* m_Sheet = nullptr;
};
} // namespace

TEST_F(ImageTest, InitTakesTheFrameSize)
{
    CImage image(m_Sheet);
    EXPECT_EQ(image.GetRect(), Rect<float>(0, 0, 64, 16));
    EXPECT_EQ(image.GetTextureSize().X, 64);
    EXPECT_FALSE(image.IsAnimated());
    const bwtest::Frame frame = Draw(image);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(frame.Count(kColours[i], 16 * i, 0, 16, 16), 256u) << i;
    EXPECT_EQ(frame.Count(0xFF000000, 0, 16, 64, 48), 64u * 48u);
}

TEST_F(ImageTest, ScaleZeroDrawsNothing)
{
    CImage image(m_Sheet);
    image.SetScale(0);
    EXPECT_EQ(Draw(image).Count(0xFF000000, 0, 0, 64, 64), 64u * 64u);
}

TEST_F(ImageTest, IntegerDestinationTruncatesTheRect)
{
    // One colour, so that filtering at the edges changes nothing.
    CImage image(MakeTexture(4, 4, bwtest::Solid(4, 4, 0xFFFFFFFF)));
    image.SetRect(Rect<float>(10.7f, 5.2f, 20.9f, 20.1f));
    image.SetFlags(CImage::FlagIntDest);
    const bwtest::Frame truncated = Draw(image);
    EXPECT_EQ(truncated.Count(0xFFFFFFFF, 10, 5, 20, 20), 400u);
    EXPECT_EQ(truncated.Count(0xFFFFFFFF, 0, 0, 64, 64), 400u);
    image.SetFlags(0);
    EXPECT_EQ(Draw(image).At(10, 10), 0xFF000000u);
}

TEST_F(ImageTest, SourceRectSelectsPixelsAndMinusOneRemovesIt)
{
    CImage image(m_Sheet);
    image.SetSourceRect(bw::misc::Rect<int>(16, 0, 16, 16));
    // Pixel for pixel: texel centres meet pixel centres, nothing is blended.
    image.SetRect(Rect<float>(0, 0, 16, 16));
    EXPECT_EQ(image.GetSourceRect(), Rect<short>(16, 0, 16, 16));
    EXPECT_EQ(Draw(image).Count(kColours[1], 0, 0, 16, 16), 256u);
    image.SetSourceRect(bw::misc::Rect<int>(0, 0, -1, 5));
    EXPECT_EQ(image.GetSourceRect(), Rect<short>(0, 0, 64, 16));
    EXPECT_EQ(Draw(image).At(1, 1), kColours[0]);
}

// The frame drawn follows the image's timer through the sequence.
TEST_F(ImageTest, AnimationDrawsTheFrameOfItsTime)
{
    CImage image(Animation({0, 1, 2, 1}, AnimPingPong));
    ASSERT_TRUE(image.IsAnimated());
    EXPECT_EQ(image.GetFrameCount(), 4u);
    EXPECT_EQ(image.GetRect(), Rect<float>(0, 0, 16, 16));
    const struct
    {
        int ms;
        uint32_t colour;
    } steps[] = {
        {0, kColours[0]}, {150, kColours[1]}, {250, kColours[2]}, {350, kColours[1]}, {420, kColours[0]}};
    for (const auto& s : steps)
    {
        image.SetTime(s.ms);
        EXPECT_EQ(Draw(image).At(8, 8), s.colour) << s.ms;
    }
    image.SetFrame(2);
    EXPECT_EQ(image.GetTime(), 200);
    // A source rect does not apply to animations.
    image.SetSourceRect(bw::misc::Rect<int>(48, 0, 16, 16));
    EXPECT_EQ(Draw(image).At(8, 8), kColours[2]);
}

TEST_F(ImageTest, TimerFollowsTheTimeManagerAndTheSpeedFactor)
{
    CImage image(Animation({0, 1, 2, 3}, AnimLoop));
    bw::core::CGroupTimer* root = bw::core::CTimeManager::GetInstance()->GetRootGroup();
    image.SetAnimationK(2.7f);
    EXPECT_EQ(image.GetAnimationK(), 2.0f);
    root->Update(60);
    EXPECT_EQ(image.GetTime(), 120);
    image.PauseAnimation(true);
    root->Update(60);
    EXPECT_EQ(image.GetTime(), 120);
    image.PauseAnimation(false);
    CImage copy(image);
    root->Update(10);
    EXPECT_EQ(copy.GetTime(), 140);
    image.Init();
    EXPECT_EQ(image.GetTime(), 0);
    EXPECT_EQ(image.GetAnimationK(), 1.0f);
    CImage still(m_Sheet);
    EXPECT_EQ(still.GetAnimationK(), 1.0f);
    EXPECT_EQ(still.GetTime(), 0);
}

TEST_F(ImageTest, WithoutTextureNothingHappens)
{
    CImage image(static_cast<const CTexture*>(nullptr));
    EXPECT_EQ(image.GetTextureSize().X, 0);
    EXPECT_EQ(image.GetFrameCount(), 0u);
    EXPECT_EQ(Draw(image).Count(0xFF000000, 0, 0, 64, 64), 64u * 64u);
}

// The pixel copy read back from the texture, and pixels addressed by frame.
TEST_F(ImageTest, PixelCopyAndPixelAddresses)
{
    CTexture* animation = Animation({0, 1, 2, 3}, AnimLoop);
    EXPECT_EQ(animation->GetPixelAddress(0, 0, 0), nullptr);
    animation->CreateBuffer();
    ASSERT_TRUE(animation->LoadBuffer());
    EXPECT_EQ(animation->GetPixelAddress(16, 0, 0), nullptr);
    EXPECT_EQ(animation->GetPixelAddress(0, 16, 0), nullptr);
    ASSERT_NE(animation->GetPixelAddress(0, 0, 0xFFFFFFFF), nullptr);
    EXPECT_EQ(*animation->GetPixelAddress(0, 0, 0xFFFFFFFF), kColours[0]);
    EXPECT_EQ(*animation->GetPixelAddress(15, 15, 2), kColours[2]);
    EXPECT_EQ(*animation->GetPixelAddress(3, 3, 9), kColours[0]);
    // Edited pixels go back to the texture.
    *animation->GetPixelAddress(0, 0, 3) = 0xFF808080;
    EXPECT_TRUE(animation->CommitBits());
    CImage image(m_Sheet);
    EXPECT_EQ(Draw(image).At(48, 0), 0xFF808080u);
    animation->DropBuffer();
    EXPECT_EQ(animation->GetPixelAddress(0, 0, 0), nullptr);
}

// An image's texture is const: its pixel copy is a cache made, filled and
// dropped all the same.
TEST_F(ImageTest, PixelCopyOfAnImagesConstTexture)
{
    CImage image(m_Sheet);
    const CTexture* texture = image.GetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->SurfaceIsBuffer());
    texture->CreateBuffer();
    EXPECT_TRUE(texture->SurfaceIsBuffer());
    ASSERT_TRUE(texture->LoadBuffer());
    ASSERT_NE(texture->GetPixelAddress(20, 3, 0), nullptr);
    EXPECT_EQ(*texture->GetPixelAddress(20, 3, 0), kColours[1]);
    texture->DropBuffer();
    EXPECT_FALSE(texture->SurfaceIsBuffer());
    EXPECT_FALSE(CTexture().SurfaceIsBuffer());
}

// 16-bit surfaces read back as 32-bit pixels; compressed ones are refused.
TEST_F(ImageTest, LoadBufferConvertsSixteenBitFormats)
{
    bwtest::LogCapture log;
    const struct
    {
        uint8_t format;
        uint16_t pixel;
        uint32_t argb;
    } cases[] = {
        {FormatARGB4444, 0xF48C, 0xFF4488CC},
        {FormatRGB565, 0xF800, 0xFFFF0000},
        {FormatARGB1555, 0x03E0, 0x0000FF00},
    };
    for (const auto& c : cases)
    {
        CSurface* surface = bw::core::CTextureManager::Instance()->GetPool().CreateSurface(2, 1, 0);
        surface->SetFormat(c.format);
        ASSERT_TRUE(CreateD3DTexture(surface)) << int(c.format);
        const uint16_t data[2] = {c.pixel, c.pixel};
        ASSERT_TRUE(surface->Upload(data, sizeof data, 2, 1, c.format));
        CTexture texture(surface, 0, 0);
        texture.CreateBuffer();
        ASSERT_TRUE(texture.LoadBuffer()) << int(c.format);
        EXPECT_EQ(*texture.GetPixelAddress(1, 0, 0), c.argb) << int(c.format);
    }
    CSurface* dxt = bw::core::CTextureManager::Instance()->GetPool().CreateSurface(4, 4, 0);
    dxt->SetFormat(FormatDXT1);
    ASSERT_TRUE(CreateD3DTexture(dxt));
    CTexture texture(dxt, 0, 0);
    texture.CreateBuffer();
    EXPECT_FALSE(texture.LoadBuffer());
    EXPECT_NE(log.Text().find("[texman][3]: Pixels of surface format 11 cannot be read back"),
              std::string::npos);
}
