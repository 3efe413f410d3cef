// The video player over the video kit: generated videos decoded on the kit's
// worker thread, frames read back from the texture as the player's timer
// group reaches them.
#include "backends/video/theoradecoder.h"
#include "backends/video/theoravideomanager.h"
#include "core/gamepack.h"
#include "core/timemanager.h"
#include "graphics/surface.h"
#include "graphics/theoravideo.h"
#include "graphics/videoaudio.h"
#include "graphics/videoplayer.h"
#include "graphics/videosource.h"
#include "tests/core/logcapture.h"
#include "tests/graphics/rendertestsupport.h"
#include "tests/graphics/videotestsupport.h"
#include "tools/videogen/videopatterns.h"

#include <gtest/gtest.h>

#include <cstring>

#include <memory>

namespace
{
using namespace bw::graphics;
using bwtest::VideoShape;

// Upper bound for the mean difference per channel, on a scale of 0 to 255, between a decoded
// picture and its source.
const double CodecError = 4.0;
const VideoShape Small = {64, 48, 12};

// Plays videos on a timer group that the test moves by hand, while the decoding itself runs on
// another thread. Tick joins the two, so that each check sees a settled texture. Drawing is left
// to the tests that need it.
class VideoPlayerTest : public bwtest::RendererTest
{
protected:
    void SetUp() override
    {
        Open(128, 96, 128, 96);
        // A group of the test's own, so speed and pause can be changed without touching the shared
        // root group.
        m_Group = bw::core::CTimeManager::GetInstance()->AttachGroupTimer("", nullptr);
        m_Data.Write("videos/colour.ogv", bwtest::ColourVideo(Small));
        m_Data.Write("videos/alpha.ogv", bwtest::AlphaVideo(Small));
        m_Data.Write("videos/packed.ogv", bwtest::PackedVideo(Small));
    }
    void TearDown() override
    {
        // The players are locals of the test bodies and are gone by now; they hold this group, so
        // it must not be destroyed before them.
        m_Group->Destroy();
        bwtest::RendererTest::TearDown();
    }

    // One application frame: the player's group advances by ms, the kit has
    // decoded ahead, the player updates.
    void Tick(CVideoPlayer& player, int ms)
    {
        m_Group->Update(ms);
        // The wait stands between moving the clock and updating the player. Without it the picture
        // shown would depend on how far the worker had come, and the tests would fail now and
        // then.
        player.WaitForDecoding();
        player.Update();
    }
    double ColourError(const CVideoPlayer& player, int frame)
    {
        // An empty or wrongly sized texture counts as the largest error, which fails the
        // comparison with CodecError.
        std::vector<uint32_t> pixels = bwtest::ReadTexture(player.GetTexture());
        if (pixels.size() != 64u * 48u)
            return 255;
        return bwtools::ColourFrameError(frame, 64, 48, pixels.data(), 64);
    }
    // Colour and opacity are both compared with the same frame number, so a lead or lag of one
    // clip against the other shows as an error in one of them.
    void ExpectInStep(const CVideoPlayer& player, int frame)
    {
        std::vector<uint32_t> pixels = bwtest::ReadTexture(player.GetTexture());
        ASSERT_EQ(pixels.size(), 64u * 48u);
        EXPECT_LT(bwtools::ColourFrameError(frame, 64, 48, pixels.data(), 64), CodecError)
            << "frame " << frame;
        // The opacity is the red channel of the converted alpha video.
        EXPECT_LT(bwtools::AlphaFrameError(frame, 64, 48, pixels.data(), 64), CodecError)
            << "frame " << frame;
        // The two points lie in the black and the white band of the alpha pattern, so they also
        // check that the player's pixel copy agrees with the texture.
        EXPECT_TRUE(player.IsTransparent(2, 30));
        EXPECT_FALSE(player.IsTransparent(61, 30));
    }

    bwtest::DataFolder m_Data;
    bw::core::CGroupTimer* m_Group = nullptr;
};

TEST_F(VideoPlayerTest, FramesMatchTheSourceAtChosenTimes)
{
    CVideoPlayer player(m_Group);
    ASSERT_TRUE(player.LoadFromFile("videos/colour.ogv"));
    EXPECT_EQ(player.GetWidth(), 64);
    EXPECT_EQ(player.GetHeight(), 48);
    // The player counts the 12 frames alone, 12 * 40 = 480 ms, where COpaqueVideo gives 520 for
    // the same file.
    EXPECT_FLOAT_EQ(player.GetDuration(), 480.0f);
    // Cleared until the first frame comes.
    std::vector<uint32_t> cleared = bwtest::ReadTexture(player.GetTexture());
    ASSERT_EQ(cleared.size(), 64u * 48u);
    EXPECT_EQ(cleared[100], 0u);
    // A tick of no length brings frame 0 in, so the loop below moves the clock only from frame 1
    // on and frame n is checked at n * 40 ms.
    Tick(player, 0);
    for (int frame = 0; frame < 12; ++frame)
    {
        if (frame > 0)
            Tick(player, 40);
        EXPECT_NEAR(player.GetTime(), frame * 40.0f, 0.01f);
        EXPECT_LT(ColourError(player, frame), CodecError) << "frame " << frame;
    }
    std::vector<uint32_t> pixels = bwtest::ReadTexture(player.GetTexture());
    for (uint32_t pixel : pixels)
        ASSERT_EQ(pixel >> 24, 0xFFu);
    // The point lies where the alpha pattern would be clear; a video loaded without alpha must
    // report it as solid.
    EXPECT_FALSE(player.IsTransparent(2, 30));

    ASSERT_TRUE(m_Renderer->BeginScene());
    const CVideoPlayer& shown = player; // drawing changes nothing of the player
    shown.Draw(m_Renderer.get(), 10, 20);
    bwtest::Frame frame = Present();
    // Texel (33, 7) lands on pixel (43, 27), so the picture is moved but not scaled; the pixel
    // just left of it stays black.
    EXPECT_EQ(frame.At(10 + 33, 20 + 7), pixels[7 * 64 + 33]);
    EXPECT_EQ(frame.At(9, 20), 0xFF000000u);
}

TEST_F(VideoPlayerTest, FollowsTheSpeedAndPauseOfItsTimerGroup)
{
    CVideoPlayer player(m_Group);
    ASSERT_TRUE(player.LoadFromFile("videos/colour.ogv"));
    Tick(player, 0);
    // At double speed each 40 ms tick counts 80: frame 2 after the first and frame 4, at 160 ms,
    // after the second. After the pause, one tick at normal speed gives 200 ms and frame 5.
    m_Group->SetK(2);
    Tick(player, 40);
    EXPECT_NEAR(player.GetTime(), 80.0f, 0.01f);
    EXPECT_LT(ColourError(player, 2), CodecError);
    Tick(player, 40);
    EXPECT_LT(ColourError(player, 4), CodecError);
    m_Group->Pause(true);
    Tick(player, 40);
    Tick(player, 40);
    EXPECT_NEAR(player.GetTime(), 160.0f, 0.01f);
    EXPECT_LT(ColourError(player, 4), CodecError);
    m_Group->Pause(false);
    m_Group->SetK(1);
    Tick(player, 40);
    EXPECT_LT(ColourError(player, 5), CodecError);
}

TEST_F(VideoPlayerTest, EndOfStreamKeepsTheLastFrame)
{
    CVideoPlayer player(m_Group);
    ASSERT_TRUE(player.LoadFromFile("videos/colour.ogv"));
    // Twenty ticks make 800 ms, well past the end. The time is held at 480 and the player keeps
    // its last picture, unlike COpaqueVideo, which closes and goes back to time 0.
    for (int i = 0; i < 20; ++i)
        Tick(player, 40);
    EXPECT_NEAR(player.GetTime(), 480.0f, 0.01f);
    EXPECT_LT(ColourError(player, 11), CodecError);
}

TEST_F(VideoPlayerTest, AlphaVideoGivesOpacityInStep)
{
    CVideoPlayer player(m_Group);
    ASSERT_TRUE(player.LoadFromFile("videos/colour.ogv", "videos/alpha.ogv"));
    EXPECT_FALSE(player.IsTransparent(2, 30)) << "no pixel copy before the first frame";
    Tick(player, 0);
    for (int frame = 0; frame < 12; ++frame)
    {
        if (frame > 0)
            Tick(player, 40);
        ExpectInStep(player, frame);
    }
    // One column before the picture and one past its width of 64: points outside are answered with
    // false and do not read beyond the pixels.
    EXPECT_FALSE(player.IsTransparent(-1, 0));
    EXPECT_FALSE(player.IsTransparent(64, 0));
}

TEST_F(VideoPlayerTest, PackedAlphaIsTheLowerHalf)
{
    CVideoPlayer player(m_Group);
    // The file's pictures are 96 rows high, colour above and opacity below. This way of loading
    // reports 48, where LoadFromFile on the same file gives the full 96.
    ASSERT_TRUE(player.LoadFromFileAlpha("videos/packed.ogv"));
    EXPECT_EQ(player.GetWidth(), 64);
    EXPECT_EQ(player.GetHeight(), 48);
    Tick(player, 0);
    for (int frame = 0; frame < 4; ++frame)
    {
        if (frame > 0)
            Tick(player, 40);
        ExpectInStep(player, frame);
    }
    // Drawn as high as the upper half.
    ASSERT_TRUE(m_Renderer->BeginScene());
    player.Draw(m_Renderer.get(), 0, 0);
    bwtest::Frame frame = Present();
    // The last row of the upper half is drawn in the white band, and from row 48 down the frame
    // stays black, so the opacity half is not shown.
    EXPECT_NE(frame.At(61, 47), 0xFF000000u);
    EXPECT_EQ(frame.Count(0xFF000000u, 0, 48, 128, 48), 128u * 48u);
}

TEST_F(VideoPlayerTest, VideoWithoutAlphaIsNeverTransparent)
{
    // An alpha video loaded as the colour: its black band would turn clear if the player took
    // opacity from a video that was given none.
    m_Data.Write("videos/black.ogv", bwtest::AlphaVideo(Small));
    CVideoPlayer player(m_Group);
    ASSERT_TRUE(player.LoadFromFile("videos/black.ogv"));
    Tick(player, 0);
    for (int x : {0, 2, 30, 63})
        EXPECT_FALSE(player.IsTransparent(x, 10));
}

TEST_F(VideoPlayerTest, AlphaMissingOrOfAnotherSizeLeavesThePlayerEmpty)
{
    m_Data.Write("videos/narrow.ogv", bwtest::AlphaVideo({32, 48, 12}));
    for (const char* alpha : {"videos/missing.ogv", "videos/narrow.ogv"})
    {
        CVideoPlayer player(m_Group);
        // The colour video is good in both rounds; the failure of the alpha alone has to undo the
        // whole load.
        EXPECT_FALSE(player.LoadFromFile("videos/colour.ogv", alpha)) << alpha;
        EXPECT_EQ(player.GetWidth(), 0);
        EXPECT_EQ(player.GetDuration(), 0.0f);
        EXPECT_EQ(player.GetTexture().GetSurface(), nullptr);
        ASSERT_TRUE(m_Renderer->BeginScene());
        // Drawing an empty player must leave the frame black.
        player.Draw(m_Renderer.get(), 0, 0);
        EXPECT_EQ(Present().Count(0xFF000000u, 0, 0, 128, 96), 128u * 96u);
    }
}

TEST_F(VideoPlayerTest, FilesThatAreNoVideoAreRefused)
{
    m_Data.Write("videos/text.ogv", "not a video");
    for (const char* path : {"videos/missing.ogv", "videos/text.ogv"})
    {
        bwtest::LogCapture log;
        CVideoPlayer player(m_Group);
        EXPECT_FALSE(player.LoadFromFile(path));
        EXPECT_TRUE(log.HasLine("graphics", 2, std::string("Cannot open video \"") + path + "\""));
        EXPECT_EQ(player.GetTime(), 0.0f);
        // Waiting for the worker and updating must also work with no clip loaded.
        Tick(player, 40);
    }
}

// Whether the decoder starts on the stream's headers.
bool DecoderStarts(const std::string& video)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // The library lends a buffer of at least the size asked for, and the bytes count only once
    // ogg_sync_wrote reports them. The whole video goes in at once, so later pages need no more
    // input.
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(video.size()));
    std::memcpy(buffer, video.data(), video.size());
    ogg_sync_wrote(&sync, static_cast<long>(video.size()));
    ogg_page page;
    ogg_stream_state stream;
    bool started = false;
    if (ogg_sync_pageout(&sync, &page) == 1)
    {
        // The stream takes the serial number of the first page, since libogg refuses pages of
        // another one. It is set up only when a page was found, so it is also cleared inside this
        // block.
        ogg_stream_init(&stream, ogg_page_serialno(&page));
        ogg_stream_pagein(&stream, &page);
        TheoraDecoder decoder;
        // The decoder fetches further header pages through the function, which returns false when
        // the buffer holds no more. Start is reached only if the headers were read.
        started = decoder.ReadHeaders(stream, 0,
                                      [&](ogg_page& next) { return ogg_sync_pageout(&sync, &next) == 1; }) &&
                  decoder.Start(TheoraDecoder::RefuseUnknownColourSpace);
        ogg_stream_clear(&stream);
    }
    ogg_sync_clear(&sync);
    return started;
}

// A header stating a coded frame beyond the largest picture and its
// macroblock padding is refused before the decoder allocates planes for it
// (a hostile one grew a process to 13 GB), on both roads a video plays by,
// the file named; up to that size the decoder starts.
TEST_F(VideoPlayerTest, AStreamOfAHugeCodedFrameIsRefused)
{
    const std::string video = bwtest::ColourVideo({64, 48, 4});
    EXPECT_TRUE(DecoderStarts(video));
    EXPECT_TRUE(DecoderStarts(bwtest::WithCodedFrame(video, 257, 257))); // 4112 = 4096 + 16
    // The counts are macroblocks of 16 pixels: 258 * 16 = 4128 exceeds the 4112 that still passes.
    // The other side keeps the video's own size, 64x48 being 4 by 3, so width and height are each
    // tried alone.
    EXPECT_FALSE(DecoderStarts(bwtest::WithCodedFrame(video, 258, 3)));
    EXPECT_FALSE(DecoderStarts(bwtest::WithCodedFrame(video, 4, 258)));
    // 4000 * 16 gives 64000 pixels a side, far beyond the limit.
    m_Data.Write("videos/huge.ogv", bwtest::WithCodedFrame(video, 4000, 4000));
    bwtest::LogCapture log;
    CVideoPlayer player(m_Group);
    EXPECT_FALSE(player.LoadFromFile("videos/huge.ogv"));
    bw::graphics::COpaqueVideo opaque;
    EXPECT_FALSE(opaque.LoadFromFile("videos/huge.ogv"));
    // Both roads tell it; the second line, the same, is the log's count.
    EXPECT_EQ(log.CountLines("graphics", 2, "Cannot open video \"videos/huge.ogv\""), 1u) << log.Text();
    EXPECT_EQ(log.CountLines("graphics", 2, "... repeated 1 time"), 1u) << log.Text();
}

TEST_F(VideoPlayerTest, ActivePlayerIsTheLastMadeUntilItGoes)
{
    std::unique_ptr<CVideoPlayer> first(new CVideoPlayer(m_Group));
    std::unique_ptr<CVideoPlayer> second(new CVideoPlayer(m_Group));
    EXPECT_EQ(CVideoPlayer::GetActive(), second.get());
    // Destroying a player that is not the active one must leave the active one in place.
    first.reset();
    EXPECT_EQ(CVideoPlayer::GetActive(), second.get());
    second.reset();
    EXPECT_EQ(CVideoPlayer::GetActive(), nullptr);
    // With no player left, both calls must do nothing.
    CVideoPlayer::PauseActive();
    CVideoPlayer::ResumeActive();
}

TEST_F(VideoPlayerTest, PauseActiveStopsBothClipsTogether)
{
    CVideoPlayer player(m_Group);
    ASSERT_TRUE(player.LoadFromFile("videos/colour.ogv", "videos/alpha.ogv"));
    Tick(player, 40);
    CVideoPlayer::PauseActive();
    // The group itself runs on for these 80 ms; the player alone stands still and does not catch
    // up later, so the first tick after the resume shows frame 2 at 80 ms.
    Tick(player, 40);
    Tick(player, 40);
    EXPECT_NEAR(player.GetTime(), 40.0f, 0.01f);
    ExpectInStep(player, 1);
    CVideoPlayer::ResumeActive();
    for (int frame = 2; frame < 6; ++frame)
    {
        Tick(player, 40);
        ExpectInStep(player, frame);
    }
}

TEST_F(VideoPlayerTest, ReloadingAndDestroyingWhileTheWorkerDecodes)
{
    // Whether the worker is busy with a clip at the moment it is dropped depends on timing, so the
    // round is repeated to meet different moments.
    for (int round = 0; round < 10; ++round)
    {
        CVideoPlayer a(m_Group), b(m_Group);
        ASSERT_TRUE(a.LoadFromFile("videos/colour.ogv", "videos/alpha.ogv"));
        ASSERT_TRUE(b.LoadFromFileAlpha("videos/packed.ogv"));
        Tick(a, 40);
        // Replaces a pair of clips with a single one while the worker may still be decoding the
        // old pair or the other player's clip.
        ASSERT_TRUE(a.LoadFromFile("videos/packed.ogv"));
        EXPECT_EQ(a.GetHeight(), 96);
    }
    // The players of each round are gone by here, and each must have taken its clips out of the
    // shared manager, or the worker would go on with clips nobody owns.
    EXPECT_EQ(TheoraVideoManager::getInstance()->getNumClips(), 0);
}

TEST_F(VideoPlayerTest, SoundtracksGetASilentInterface)
{
    m_Data.Write("videos/sound.ogv", bwtest::ColourVideo(Small, true));
    // The volume belongs to the class, not to a player. It is set before the clip is made, so that
    // the new interface can start with it, and is put back to 100 further down.
    CVideoPlayer::SetSoundVolume(35);
    TheoraVideoManager manager;
    manager.setAudioInterfaceFactory(new CBassInterfaceFactory);
    uint32_t size = 0;
    const void* data = bw::core::CGamePack::GetInstance()->LoadFile("videos/sound.ogv", &size);
    ASSERT_NE(data, nullptr);
    TheoraVideoClip* clip = manager.createVideoClip(new CMemMapDataSource(data, size), TH_BGRX);
    ASSERT_NE(clip, nullptr);
    // The cast proves that the clip got its interface from the factory set above.
    CBassInterface* audio = dynamic_cast<CBassInterface*>(clip->getAudioInterface());
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->GetVolume(), 35);
    EXPECT_FALSE(audio->HasStream());
    EXPECT_EQ(audio->getNumChannels(), 1);
    EXPECT_EQ(audio->getFrequency(), 22050);
    // The clip must not take the sound as its clock: as the seek and update below show, this
    // interface's time stays at 0, and the pictures would stand still with it. The cast gives both
    // pointers the same type for the comparison.
    EXPECT_NE(clip->getTimer(), static_cast<TheoraTimer*>(audio));
    audio->pause();
    EXPECT_TRUE(audio->isPaused());
    audio->play();
    EXPECT_FALSE(audio->isPaused());
    audio->seek(0.3f);
    EXPECT_EQ(audio->getTime(), 0.0f);
    audio->update(5.0f);
    EXPECT_EQ(audio->getTime(), 0.0f);
    CVideoPlayer::SetSoundVolume(100);

    // The player's own clip plays on silently.
    CVideoPlayer player(m_Group);
    ASSERT_TRUE(player.LoadFromFile("videos/sound.ogv"));
    Tick(player, 0);
    // The timer group drives the player, so a file with a soundtrack reaches frame 2 at 80 ms like
    // one without.
    Tick(player, 80);
    EXPECT_LT(ColourError(player, 2), CodecError);
}

TEST(CMemMapDataSource, ReadsWithinTheFile)
{
    bwtest::DataFolder folder;
    folder.Write("data.bin", "0123456789");
    uint32_t size = 0;
    const void* data = bw::core::CGamePack::GetInstance()->LoadFile("data.bin", &size);
    ASSERT_NE(data, nullptr);
    CMemMapDataSource source(data, size);
    EXPECT_EQ(source.repr(), "memmap");
    EXPECT_EQ(source.size(), 10u);
    char buffer[16] = {};
    EXPECT_EQ(source.read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(source.tell(), 4u);
    // Asks for more than the 6 bytes left after the first 4. The result is the number actually
    // copied, and a further read at the end gives 0.
    EXPECT_EQ(source.read(buffer, 16), 6);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    EXPECT_EQ(source.read(buffer, 16), 0);
    source.seek(8);
    EXPECT_EQ(source.read(buffer, 16), 2);
    // A position beyond the 10 bytes must give an empty read; computed without care, the number of
    // bytes left, 10 - 50, would wrap round to a huge one.
    source.seek(50);
    EXPECT_EQ(source.read(buffer, 16), 0);
    // A negative count copies nothing and returns 0, not an error value.
    EXPECT_EQ(source.read(buffer, -3), 0);
}
} // namespace
