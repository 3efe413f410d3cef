// Theora videos played into a texture on the application's clock: generated
// videos, frames read back from the texture at chosen times.
#include "core/timemanager.h"
#include "graphics/surface.h"
#include "graphics/theoravideo.h"
#include "tests/core/logcapture.h"
#include "tests/graphics/rendertestsupport.h"
#include "tests/graphics/videotestsupport.h"
#include "tools/videogen/videopatterns.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <algorithm>

namespace
{
using namespace bw::graphics;
using bwtest::VideoShape;

// The codec's error on the generated pictures stays well under this (mean
// difference per channel, 0..255); neighbouring frames differ by about 20.
const double CodecError = 4.0;
// At 25 pictures a second each frame lasts 40 ms, so these 12 fill 480 ms and frame n shows from n
// * 40 ms up to the next multiple.
const VideoShape Small = {64, 48, 12};

// Drives a video by hand: a test writes its files into m_Data, loads one, moves the clock with
// Tick or TickTo and compares the texture with the generator's own picture. Real time plays no
// part, so a result depends only on the milliseconds passed in.
class TheoraVideoTest : public bwtest::RendererTest
{
protected:
    void SetUp() override
    {
        // The frame is larger than the 64x48 videos, so that the tests can also see what stays
        // black around the picture.
        Open(128, 96, 128, 96);
        // A paused root group from an earlier test would freeze the clock.
        bw::core::CGroupTimer* root = bw::core::CTimeManager::GetInstance()->GetRootGroup();
        // Pauses may be nested, so one Pause(false) need not be enough to set the clock going.
        while (root->IsPaused())
            root->Pause(false);
        // The root group outlives each test, and a speed such as 3 or -1 set by one would carry
        // over into the next.
        root->SetK(1);
    }

    // One application frame of ms milliseconds: the clock advances, the video
    // updates and is drawn.
    void Tick(CTheoraVideo& video, int ms)
    {
        // The clock has to move before the video updates: the video takes its time from this
        // group, and in the other order the texture would lag one tick behind the time the test
        // asks about.
        bw::core::CTimeManager::GetInstance()->GetRootGroup()->Update(ms);
        video.Update();
        ASSERT_TRUE(m_Renderer->BeginScene());
        video.Draw(m_Renderer.get(), 0, 0);
        m_LastFrame = Present();
    }
    // Ticks of 20 ms up to the time.
    void TickTo(CTheoraVideo& video, uint32_t time)
    {
        // Stops at the last step that does not pass the time: from 0, a target of 470 ends at 460.
        // The IsOpen test is needed because a closed video reports time 0 and the loop would not
        // end. For the same reason a looping video must not be sent to its end with this, as its
        // time falls back before the target is met.
        while (video.IsOpen() && video.GetTime() + 20 <= time)
            Tick(video, 20);
    }

    // Mean difference between the texture and the generator's picture for that frame. The caller
    // passes the size when the video is not a Small one.
    double ColourError(CTheoraVideo& video, int frame, int width = Small.width, int height = Small.height)
    {
        // A texture with another number of pixels, or none, gives 255. That is far above
        // CodecError, so a wrong size fails the comparison instead of reading outside the pixels.
        std::vector<uint32_t> pixels = bwtest::ReadTexture(video.GetTexture());
        if (pixels.size() != static_cast<size_t>(width) * height)
            return 255;
        return bwtools::ColourFrameError(frame, width, height, pixels.data(), width);
    }

    bwtest::DataFolder m_Data;
    // Keeps the sound calls as text in the order they come. As a fixture member it outlives the
    // videos, which are locals of the tests and may still stop a sound when destroyed.
    bwtest::SoundRecorder m_Sounds;
    bwtest::Frame m_LastFrame;
};

TEST_F(TheoraVideoTest, FramesMatchTheSourceAtChosenTimes)
{
    m_Data.Write("videos/colour.ogv", bwtest::ColourVideo(Small));
    COpaqueVideo video;
    ASSERT_TRUE(video.LoadFromFile("videos/colour.ogv"));
    EXPECT_EQ(video.GetWidth(), 64u);
    EXPECT_EQ(video.GetHeight(), 48u);
    // The last page's time (12 frames) plus one frame.
    EXPECT_EQ(video.GetDuration(), 520u);
    // The times fall both on frame borders and between them: 20 ms is still frame 0, 60 ms is
    // frame 1 and 300 ms is frame 7 (300 / 40 = 7.5, cut down).
    for (uint32_t time : {0u, 20u, 40u, 60u, 120u, 200u, 300u, 440u})
    {
        TickTo(video, time);
        // TickTo makes no tick for time 0, so a tick of no length brings the first picture into
        // the texture.
        if (time == 0)
            Tick(video, 0);
        ASSERT_EQ(video.GetTime(), time);
        EXPECT_LT(ColourError(video, static_cast<int>(time / 40)), CodecError) << "at " << time << " ms";
    }
    std::vector<uint32_t> pixels = bwtest::ReadTexture(video.GetTexture());
    for (uint32_t pixel : pixels)
        ASSERT_EQ(pixel >> 24, 0xFFu);
    // Drawn at the top left of the frame, texel for pixel.
    for (int y : {0, 20, 47})
        for (int x : {0, 33, 63})
            EXPECT_EQ(m_LastFrame.At(x, y), pixels[y * 64 + x]) << x << ", " << y;
    // The right half of the frame, beyond the video's 64 columns, must stay untouched over its
    // full height.
    EXPECT_EQ(m_LastFrame.Count(0xFF000000u, 64, 0, 64, 96), 64u * 96u);
}

TEST(TheoraFeedSize, FromTheFileSize)
{
    const struct
    {
        // Below 64 KB the expected feed is a quarter of the greatest power of two under the size:
        // 40000 gives 32768 / 4 = 8192, 100 gives 64 / 4 = 16 and 7 gives 4 / 4 = 1. A size that
        // is itself a power of two counts as the next lower one, so 32768 gives 16384 / 4 = 4096.
        // At 65536 the feed jumps to 32768.
        uint32_t size, feed;
    } cases[] = {{40000, 8192}, {70000, 32768}, {65536, 32768}, {65535, 8192},
                 {32768, 4096}, {100, 16},      {7, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(VideoStreamState::FeedSizeFor(c.size), c.feed) << c.size;
}

TEST_F(TheoraVideoTest, FilesAreFedInPiecesOfTheirSize)
{
    // Zeros after the last page are no page.
    std::string bytes = bwtest::ColourVideo(Small);
    // The padding may only lengthen the file; a longer video would be cut by the resize and lose
    // its last page.
    ASSERT_LT(bytes.size(), 40000u);
    // A fixed size makes the feed size known however well the encoder packs the pictures. The
    // duration must still come out at 520 ms, so the search for the last page has to get past the
    // zeros.
    bytes.resize(40000, '\0');
    m_Data.Write("videos/padded.ogv", bytes);
    COpaqueVideo padded;
    ASSERT_TRUE(padded.LoadFromFile("videos/padded.ogv"));
    EXPECT_EQ(padded.GetFeedSize(), 8192u);
    EXPECT_EQ(padded.GetDuration(), 520u);
    TickTo(padded, 100);
    EXPECT_LT(ColourError(padded, 2), CodecError);

    // Noise does not compress: 40 frames make more than 64 KB.
    bwtools::TheoraVideoSpec spec;
    spec.width = 64;
    spec.height = 48;
    spec.frames = 40;
    std::string noise = bwtools::EncodeTheoraVideo(spec,
                                                   [](int i, std::vector<uint32_t>& p)
                                                   {
                                                       // Each frame has its own seed, and none starts at 0,
                                                       // which the multiplication could never leave. The
                                                       // shift keeps the upper 24 bits as the colour, under
                                                       // full opacity.
                                                       uint32_t seed = 7u + static_cast<uint32_t>(i);
                                                       for (uint32_t& pixel : p)
                                                           pixel =
                                                               0xFF000000u | ((seed = seed * 16807u) >> 8);
                                                   });
    // Without this size the file would fall into the smaller feed class and the large one would go
    // untested.
    ASSERT_GE(noise.size(), 65536u);
    m_Data.Write("videos/noise.ogv", noise);
    COpaqueVideo large;
    ASSERT_TRUE(large.LoadFromFile("videos/noise.ogv"));
    EXPECT_EQ(large.GetFeedSize(), 32768u);
    EXPECT_EQ(large.GetDuration(), 1640u);
    // Fifty ticks make the decoder ask for data again and again. Only the clock is checked, since
    // noise has no pattern for ColourError to compare with.
    TickTo(large, 1000);
    EXPECT_EQ(large.GetTime(), 1000u);
}

TEST_F(TheoraVideoTest, DurationCountsOneFrameMoreThanTheLastPage)
{
    const struct
    {
        int frames, numerator, denominator;
        uint32_t duration;
    } cases[] = {
        {12, 25, 1, 520}, {1, 25, 1, 80}, {10, 30000, 1001, 366}, {300, 25, 1, 12040}, {600, 50, 1, 12020},
    };
    for (const auto& c : cases)
    {
        // The same path is written anew for each case, so a load must read the file as it is now.
        m_Data.Write("videos/d.ogv",
                     bwtest::ColourVideo({16, 16, c.frames}, false, c.numerator, c.denominator));
        COpaqueVideo video;
        ASSERT_TRUE(video.LoadFromFile("videos/d.ogv"));
        EXPECT_EQ(video.GetDuration(), c.duration)
            << c.frames << " frames at " << c.numerator << "/" << c.denominator;
    }
}

TEST_F(TheoraVideoTest, SeekingBackAndForth)
{
    m_Data.Write("videos/colour.ogv", bwtest::ColourVideo(Small));
    COpaqueVideo video;
    ASSERT_TRUE(video.LoadFromFile("videos/colour.ogv"));
    TickTo(video, 400);
    ASSERT_LT(ColourError(video, 10), CodecError);

    const struct
    {
        // Backward and forward jumps alternate, most of them landing inside a frame: 330 ms is in
        // frame 8 (320 to 359) and 479 ms is the last millisecond of frame 11.
        uint32_t to;
        int frame;
    } seeks[] = {{120, 3}, {0, 0}, {330, 8}, {50, 1}, {479, 11}, {200, 5}};
    for (const auto& seek : seeks)
    {
        // The clock takes the exact time at once and is not rounded to a frame start. The picture
        // is looked at after a tick of no length, which updates the video without moving on.
        video.MoveToTime(seek.to);
        EXPECT_EQ(video.GetTime(), seek.to);
        Tick(video, 0);
        EXPECT_LT(ColourError(video, seek.frame), CodecError) << "to " << seek.to;
    }
    // Playing on from a seek.
    TickTo(video, 280);
    EXPECT_LT(ColourError(video, 7), CodecError);
}

TEST_F(TheoraVideoTest, SeekToTheCurrentTimeOrBeyondTheDurationDoesNothing)
{
    m_Data.Write("videos/colour.ogv", bwtest::ColourVideo(Small));
    COpaqueVideo video;
    ASSERT_TRUE(video.LoadFromFile("videos/colour.ogv"));
    TickTo(video, 100);
    // One millisecond past the duration of 520 is refused and leaves the clock where it was; 520
    // itself is accepted, with the result the next test shows.
    video.MoveToTime(521);
    EXPECT_EQ(video.GetTime(), 100u);
    video.MoveToTime(100);
    Tick(video, 0);
    EXPECT_LT(ColourError(video, 2), CodecError);
    EXPECT_TRUE(video.IsOpen());
}

TEST_F(TheoraVideoTest, ForwardSeekPastTheLastFrameStopsAtTheEnd)
{
    m_Data.Write("videos/colour.ogv", bwtest::ColourVideo(Small));
    COpaqueVideo video;
    ASSERT_TRUE(video.LoadFromFile("videos/colour.ogv"));
    // 520 lies within the duration, but the last picture ends at 480 ms. The seek therefore runs
    // out of frames and closes the video at once, without a tick, and the time and duration go
    // back to 0.
    video.MoveToTime(520);
    EXPECT_FALSE(video.IsOpen());
    EXPECT_TRUE(video.IsEnded());
    EXPECT_EQ(video.GetTime(), 0u);
    EXPECT_EQ(video.GetDuration(), 0u);
}

TEST_F(TheoraVideoTest, EndOfStreamClosesTheVideo)
{
    m_Data.Write("videos/colour.ogv", bwtest::ColourVideo(Small));
    COpaqueVideo video;
    ASSERT_TRUE(video.LoadFromFile("videos/colour.ogv"));
    ASSERT_TRUE(video.AttachSound("voice"));
    // The ticks stop at 460 ms, inside frame 11. One more reaches 480 ms, where no frame is left,
    // so the close falls exactly on the next tick.
    TickTo(video, 470);
    EXPECT_LT(ColourError(video, 11), CodecError);
    EXPECT_TRUE(video.IsOpen());
    Tick(video, 20);
    EXPECT_FALSE(video.IsOpen());
    EXPECT_TRUE(video.IsEnded());
    EXPECT_EQ(video.GetTime(), 0u);
    EXPECT_EQ(video.GetDuration(), 0u);
    // The video stops its attached sound itself when the stream runs out.
    EXPECT_EQ(m_Sounds.calls.back(), "Stop 7 0");
    // Nothing drawn any more; the surface keeps the last picture.
    EXPECT_EQ(m_LastFrame.Count(0xFF000000u, 0, 0, 128, 96), 128u * 96u);
    EXPECT_LT(ColourError(video, 11), CodecError);
    // Closing at the end and releasing differ: the first keeps the surface with its last picture,
    // the second drops the surface and the size.
    video.Release();
    EXPECT_EQ(video.GetTexture().GetSurface(), nullptr);
    EXPECT_EQ(video.GetWidth(), 0u);
}

TEST_F(TheoraVideoTest, LoopingRestartsOneApplicationFrameAfterTheEnd)
{
    m_Data.Write("videos/colour.ogv", bwtest::ColourVideo(Small));
    COpaqueVideo video;
    ASSERT_TRUE(video.LoadFromFile("videos/colour.ogv"));
    // Set before the sound is attached, so that the Play call already carries -1 as its fourth
    // number, where a video that does not loop passes 1. Turning the looping off later reaches the
    // playing sound through SetRepeatCount.
    video.CycleAfterEnd(true);
    ASSERT_TRUE(video.AttachSound("music"));
    EXPECT_EQ(m_Sounds.calls.back(), "Play music -2 -2 -2 -1 -2");
    // 24 ticks of 20 ms reach 480 ms, the end of the last frame.
    for (int i = 0; i < 24; ++i)
        Tick(video, 20);
    ASSERT_TRUE(video.IsOpen());
    // The tick that reaches the end restarts the video at that tick's own length, 20 ms, not at 0.
    // The sound is moved to the same place, given in seconds as 0.02.
    EXPECT_EQ(video.GetTime(), 20u);
    EXPECT_LT(ColourError(video, 0), CodecError);
    EXPECT_EQ(m_Sounds.calls.back(), "SetPosition 7 0.02");
    TickTo(video, 100);
    EXPECT_LT(ColourError(video, 2), CodecError);
    video.CycleAfterEnd(false);
    EXPECT_EQ(m_Sounds.calls.back(), "SetRepeatCount 7 1");
}

TEST_F(TheoraVideoTest, PausesAreCountedAndAResumeWithoutPauseIsIgnored)
{
    m_Data.Write("videos/colour.ogv", bwtest::ColourVideo(Small));
    COpaqueVideo video;
    ASSERT_TRUE(video.LoadFromFile("videos/colour.ogv"));
    ASSERT_TRUE(video.AttachSound("voice"));
    // Drops the Play call, so that the list compared at the end holds the pause calls alone.
    m_Sounds.calls.clear();

    // If this call took the count to -1, the first Pause below would only bring it back to 0 and
    // the video would run on.
    video.Resume();
    EXPECT_EQ(video.GetPauseCount(), 0);
    Tick(video, 40);
    EXPECT_EQ(video.GetTime(), 40u);

    video.Pause();
    video.Pause();
    Tick(video, 40);
    // Brings the count from 2 to 1, so the clock still stands at 40 ms.
    video.Resume();
    Tick(video, 40);
    EXPECT_EQ(video.GetTime(), 40u);
    EXPECT_LT(ColourError(video, 1), CodecError);
    video.Resume();
    Tick(video, 40);
    // The two ticks spent paused are not made up: 40 + 40 = 80.
    EXPECT_EQ(video.GetTime(), 80u);
    EXPECT_LT(ColourError(video, 2), CodecError);
    // The sound hears only of the count leaving 0 and coming back to it. The inner pause, the
    // first of the two later resumes and the ignored one make no call.
    EXPECT_EQ(m_Sounds.calls, (std::vector<std::string>{"Pause 7 1", "Pause 7 0"}));
}

TEST_F(TheoraVideoTest, TheClockFollowsTheRootGroup)
{
    m_Data.Write("videos/colour.ogv", bwtest::ColourVideo(Small));
    COpaqueVideo video;
    ASSERT_TRUE(video.LoadFromFile("videos/colour.ogv"));
    bw::core::CGroupTimer* root = bw::core::CTimeManager::GetInstance()->GetRootGroup();
    root->SetK(3);
    // Three times the speed turns 40 ms into 120 ms, the start of frame 3.
    Tick(video, 40);
    EXPECT_EQ(video.GetTime(), 120u);
    EXPECT_LT(ColourError(video, 3), CodecError);
    root->SetK(-1);
    // Running backwards, 120 - 200 would be negative; the time is held at 0 and does not wrap
    // round as an unsigned number.
    Tick(video, 200);
    EXPECT_EQ(video.GetTime(), 0u);
    root->SetK(1);
    root->Pause(true);
    Tick(video, 40);
    EXPECT_EQ(video.GetTime(), 0u);
    // The group is shared by the whole process, so the pause is taken back here.
    root->Pause(false);
}

TEST_F(TheoraVideoTest, LoadingAgainReplacesTheOpenVideo)
{
    m_Data.Write("videos/a.ogv", bwtest::ColourVideo(Small));
    // Another size and length than the first video, so leftovers show: 4 frames give (4 + 1) * 40
    // = 200 ms, and the surface has to be made again at 32x16.
    m_Data.Write("videos/b.ogv", bwtest::ColourVideo({32, 16, 4}));
    COpaqueVideo video;
    ASSERT_TRUE(video.LoadFromFile("videos/a.ogv"));
    ASSERT_TRUE(video.AttachSound("voice"));
    TickTo(video, 200);
    ASSERT_TRUE(video.LoadFromFile("videos/b.ogv"));
    EXPECT_EQ(m_Sounds.calls.back(), "Stop 7 0");
    EXPECT_EQ(video.GetTime(), 0u);
    EXPECT_EQ(video.GetDuration(), 200u);
    EXPECT_EQ(video.GetWidth(), 32u);
    EXPECT_EQ(video.GetHeight(), 16u);
    Tick(video, 40);
    EXPECT_LT(ColourError(video, 1, 32, 16), CodecError);
}

TEST_F(TheoraVideoTest, AttachingASecondSoundStopsTheFirst)
{
    m_Data.Write("videos/a.ogv", bwtest::ColourVideo(Small));
    COpaqueVideo video;
    // With no video open the sound is refused before a Play is sent, as the list of calls below
    // begins with "voice".
    EXPECT_FALSE(video.AttachSound("voice"));
    ASSERT_TRUE(video.LoadFromFile("videos/a.ogv"));
    ASSERT_TRUE(video.AttachSound("voice"));
    ASSERT_TRUE(video.AttachSound("other"));
    EXPECT_EQ(m_Sounds.calls,
              (std::vector<std::string>{"Play voice -2 -2 -2 1 -2", "Stop 7 0", "Play other -2 -2 -2 1 -2"}));
    // When the sound system declines to play, AttachSound passes the failure on.
    m_Sounds.accept = false;
    EXPECT_FALSE(video.AttachSound("refused"));
}

TEST_F(TheoraVideoTest, FilesThatAreNoVideoAreRefused)
{
    std::string video = bwtest::ColourVideo(Small);
    const struct
    {
        const char* name;
        std::string bytes;
    } files[] = {{"empty.ogv", ""},
                 {"text.ogv", "not a video at all"},
                 {"headers.ogv", video.substr(0, 200)},
                 {"noframes.ogv", video.substr(0, 4200)},
                 {"sound.ogv", std::string(5000, 'x')}};
    for (const auto& file : files)
    {
        // A fresh capture for each file, so that a line found belongs to this load.
        bwtest::LogCapture log;
        m_Data.Write(std::string("videos/") + file.name, file.bytes);
        COpaqueVideo opaque;
        EXPECT_FALSE(opaque.LoadFromFile((std::string("videos/") + file.name).c_str())) << file.name;
        EXPECT_FALSE(opaque.IsOpen());
        EXPECT_EQ(opaque.GetWidth(), 0u);
        EXPECT_TRUE(log.HasLine("graphics", 2, std::string("Cannot open video \"videos/") + file.name + "\""))
            << file.name;
    }
    COpaqueVideo missing;
    EXPECT_FALSE(missing.LoadFromFile("videos/missing.ogv"));
    // Updating and drawing a video that did not open must be harmless and leave the frame black.
    Tick(missing, 40);
    EXPECT_EQ(m_LastFrame.Count(0xFF000000u, 0, 0, 128, 96), 128u * 96u);
}

TEST_F(TheoraVideoTest, AnotherCodecsStreamIsPassedOver)
{
    m_Data.Write("videos/sound.ogv", bwtest::ColourVideo(Small, true));
    COpaqueVideo video;
    ASSERT_TRUE(video.LoadFromFile("videos/sound.ogv"));
    // The second stream's pages must count neither for the duration nor for the pictures, so the
    // values equal those of the file without it.
    EXPECT_EQ(video.GetDuration(), 520u);
    TickTo(video, 240);
    EXPECT_LT(ColourError(video, 6), CodecError);
}

// The video with the colour space byte of its identification header set, the
// first page's checksum made again.
std::string WithColourSpace(std::string video, unsigned char colourSpace)
{
    // After "\x80theora", the version, the frame and picture sizes, the
    // picture's offset, the frame rate and the pixel aspect.
    const size_t ColourSpaceAt = 7 + 3 + 4 + 6 + 2 + 8 + 6;
    size_t header = video.find("\x80theora");
    // An Ogg page header has 27 fixed bytes, the last of them the number of segments, followed by
    // one length byte for each segment. With one segment the packet starts at byte 28.
    size_t pageHeader = 27 + static_cast<unsigned char>(video[26]);
    // An empty result makes the load in the test fail, so a stream laid out differently cannot
    // pass unnoticed with the wrong byte changed.
    if (video.compare(0, 4, "OggS") != 0 || header != pageHeader)
        return std::string();
    video[header + ColourSpaceAt] = static_cast<char>(colourSpace);
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&video[0]);
    long bodySize = 0;
    for (size_t i = 27; i < pageHeader; ++i)
        bodySize += bytes[i];
    // The page points into the string itself, so the new checksum lands in the returned video.
    // With the old one libogg would drop the page as damaged and the header would not be seen.
    ogg_page page = {bytes, static_cast<long>(pageHeader), bytes + pageHeader, bodySize};
    ogg_page_checksum_set(&page);
    return video;
}

TEST_F(TheoraVideoTest, AColourSpaceOfNoKnownKindPlaysAsUnstated)
{
    // Theora defines the values 0 to 2; 3 is the first beyond them and 255 the largest a byte can
    // hold.
    for (unsigned char colourSpace : {3, 32, 255})
    {
        m_Data.Write("videos/space.ogv", WithColourSpace(bwtest::ColourVideo(Small), colourSpace));
        COpaqueVideo video;
        ASSERT_TRUE(video.LoadFromFile("videos/space.ogv")) << int(colourSpace);
        EXPECT_EQ(video.GetDuration(), 520u);
        TickTo(video, 200);
        EXPECT_LT(ColourError(video, 5), CodecError) << int(colourSpace);
    }
}

class TranslucentVideoTest : public TheoraVideoTest
{
protected:
    void SetUp() override
    {
        // The base has to run first, as it opens the renderer and resets the clock.
        TheoraVideoTest::SetUp();
        m_Data.Write("videos/colour.ogv", bwtest::ColourVideo(Small));
        m_Data.Write("videos/alpha.ogv", bwtest::AlphaVideo(Small));
    }
    // Mean difference of the opacity bytes, and the largest in the black
    // and white bands.
    void ExpectAlpha(CTheoraVideo& video, int frame)
    {
        std::vector<uint32_t> pixels = bwtest::ReadTexture(video.GetTexture());
        ASSERT_EQ(pixels.size(), 64u * 48u);
        EXPECT_LT(bwtools::AlphaFrameError(frame, 64, 48, pixels.data(), 64), CodecError)
            << "frame " << frame;
        EXPECT_LT(bwtools::ColourFrameError(frame, 64, 48, pixels.data(), 64), CodecError)
            << "frame " << frame;
        // The bands are checked exactly, not within CodecError: an opacity of 1 or 254 would pass
        // the mean but tint what should be clear or let the background shine through. Column 2
        // lies in the black band and column 61 in the white one, where the distance from 255 is
        // taken.
        unsigned black = 0, white = 0;
        for (int y = 0; y < 48; ++y)
        {
            black = std::max(black, pixels[y * 64 + 2] >> 24);
            white = std::max(white, 255 - (pixels[y * 64 + 61] >> 24));
        }
        EXPECT_EQ(black, 0u);
        EXPECT_EQ(white, 0u);
    }
};

TEST_F(TranslucentVideoTest, OpacityComesFromTheAlphaVideoInStep)
{
    CTranslucentVideo video;
    EXPECT_EQ(video.GetWidth(), 0u);
    ASSERT_TRUE(video.LoadFromFile("videos/colour.ogv", "videos/alpha.ogv"));
    EXPECT_EQ(video.GetWidth(), 64u);
    EXPECT_EQ(video.GetHeight(), 48u);
    Tick(video, 0);
    ExpectAlpha(video, 0);
    // Each picture is checked on both of its ticks, at 40n and 40n + 20 ms, so an opacity that
    // came one tick early or late would show.
    for (uint32_t time = 20; time < 480; time += 20)
    {
        Tick(video, 20);
        ExpectAlpha(video, static_cast<int>(time / 40));
    }
    // A seek back has to move both streams; if only the colour went, frame 2 would carry the
    // opacity of frame 11.
    video.MoveToTime(80);
    Tick(video, 0);
    ExpectAlpha(video, 2);
}

TEST_F(TranslucentVideoTest, BlendsOverTheFrame)
{
    CTranslucentVideo video;
    ASSERT_TRUE(video.LoadFromFile("videos/colour.ogv", "videos/alpha.ogv"));
    Tick(video, 0);
    std::vector<uint32_t> pixels = bwtest::ReadTexture(video.GetTexture());
    // The black band lets the black background through; the white band is
    // the video's own colour.
    EXPECT_EQ(m_LastFrame.At(2, 30), 0xFF000000u);
    EXPECT_EQ(m_LastFrame.At(61, 30), pixels[30 * 64 + 61] | 0xFF000000u);
}

TEST_F(TranslucentVideoTest, AlphaOfAnotherSizeOrMissingFailsTheLoad)
{
    // Half as wide as the colour video, with the same height and number of frames, so the width
    // alone causes the refusal.
    m_Data.Write("videos/small.ogv", bwtest::AlphaVideo({32, 48, 12}));
    bwtest::LogCapture log;
    CTranslucentVideo video;
    EXPECT_FALSE(video.LoadFromFile("videos/colour.ogv", "videos/small.ogv"));
    EXPECT_TRUE(log.HasLine("graphics", 2, "Colour and alpha videos differ in frame size"));
    EXPECT_FALSE(video.IsOpen());
    // The colour video is good by itself, yet nothing of it may remain after the failure: no size,
    // no surface, not open.
    EXPECT_EQ(video.GetWidth(), 0u);
    EXPECT_EQ(video.GetTexture().GetSurface(), nullptr);
    EXPECT_FALSE(video.LoadFromFile("videos/colour.ogv", "videos/missing.ogv"));
    EXPECT_FALSE(video.IsOpen());
    // The same object must still be usable after two failed loads.
    ASSERT_TRUE(video.LoadFromFile("videos/colour.ogv", "videos/alpha.ogv"));
}
} // namespace
