// The video kit over generated Theora videos: frames handed out when their
// clip's timer reaches them, decoded ahead on the one worker thread.
#include "backends/video/theoravideomanager.h"
#include "tools/videogen/theoraencoder.h"
#include "tools/videogen/videopatterns.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// A source over bytes in memory that tells whether it was freed.
class MemorySource : public TheoraDataSource
{
public:
    // Keeps its own copy of the bytes, so a temporary string may be passed. The flag behind freed
    // is written by the destructor, so it must outlive the source and whatever clip holds it.
    MemorySource(const std::string& bytes, bool* freed = nullptr)
        : m_Bytes(bytes), m_Position(0), m_Freed(freed)
    {
    }
    ~MemorySource() override
    {
        // Null when a test does not ask about the source's lifetime.
        if (m_Freed)
            *m_Freed = true;
    }
    int read(void* output, int count) override
    {
        // Near the end a read comes up short: with 10 bytes and the position at 8, a request for 4
        // gives 2. At the end it gives 0, which tells the reader that the stream is over.
        size_t n = m_Position < m_Bytes.size() ? std::min<size_t>(count, m_Bytes.size() - m_Position) : 0;
        m_Bytes.copy(static_cast<char*>(output), n, m_Position);
        m_Position += n;
        return static_cast<int>(n);
    }
    std::string repr() override { return "memory"; }
    void seek(uint64_t position) override { m_Position = position; }
    uint64_t size() override { return m_Bytes.size(); }
    uint64_t tell() override { return m_Position; }

private:
    std::string m_Bytes;
    uint64_t m_Position;
    bool* m_Freed;
};

// PaintColourFrame draws a picture that depends on the frame index, and ColourFrameError later
// compares a decoded frame with the picture for an index, so a frame out of order shows as a large
// error. Frame rate and sound frequency are left at the spec's defaults; the tests count on 25
// frames a second and 22050 Hz.
std::string ColourVideo(int width, int height, int frames, bool soundtrack = false)
{
    bwtools::TheoraVideoSpec spec;
    spec.width = width;
    spec.height = height;
    spec.frames = frames;
    spec.soundtrack = soundtrack;
    spec.soundChannels = 2;
    return bwtools::EncodeTheoraVideo(spec, [=](int i, std::vector<uint32_t>& p)
                                      { bwtools::PaintColourFrame(i, width, height, p); });
}

// The codec's error on these flat pictures stays well under this.
const double CodecError = 4.0;

// Googletest builds a new fixture for each test, so each starts with its own manager and no clips.
// Clips that a test leaves open go with the manager.
class VideoKitTest : public ::testing::Test
{
protected:
    // The new source is handed over with the call, whether or not a clip comes back, so the tests
    // never delete it. A precached of 0 leaves the queue at DefaultPrecachedFrames.
    TheoraVideoClip* Open(const std::string& bytes, int precached = 0)
    {
        return m_Manager.createVideoClip(new MemorySource(bytes), TH_BGRX, precached);
    }

    // Advances in 40 ms steps (one frame at 25 fps) to the given frame and
    // takes the frame then due.
    const TheoraVideoFrame* FrameAt(TheoraVideoClip* clip, int frame)
    {
        // Ends only once the timer reaches the frame, so the timer must be running and the frame
        // must lie within the clip: the timer stops at the duration. Ask for frames in rising
        // order, since a clip already past the frame returns whatever is due at once.
        for (;;)
        {
            // The worker decodes in its own time; without the wait a null could mean a late frame
            // instead of none due.
            clip->waitForCache();
            const TheoraVideoFrame* due = clip->getNextFrame();
            // Half a frame of slack absorbs the rounding of summed 0.04 steps. For frame 2 the
            // target is 0.08: at 0.04 the sum is 0.06 and the loop goes on, at 0.08 it is 0.10 and
            // the frame is returned. It is not popped, so the caller can read its buffer.
            if (clip->getTimePosition() + 0.02f >= frame * 0.04f)
                return due;
            if (due)
                clip->popFrame();
            clip->update(0.04f);
        }
    }

    TheoraVideoManager m_Manager;
};

// A second manager neither takes the instance over while it lives nor clears it when it goes.
TEST_F(VideoKitTest, ManagerIsTheInstanceWhileItLives)
{
    EXPECT_EQ(TheoraVideoManager::getInstance(), &m_Manager);
    {
        TheoraVideoManager second;
        EXPECT_EQ(TheoraVideoManager::getInstance(), &m_Manager);
    }
    EXPECT_EQ(TheoraVideoManager::getInstance(), &m_Manager);
}

TEST_F(VideoKitTest, ClipReportsSizeRateAndDuration)
{
    TheoraVideoClip* clip = Open(ColourVideo(64, 48, 10));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getWidth(), 64);
    EXPECT_EQ(clip->getHeight(), 48);
    EXPECT_FLOAT_EQ(clip->getFPS(), 25.0f);
    // 10 frames at 25 a second.
    EXPECT_FLOAT_EQ(clip->getDuration(), 0.4f);
    EXPECT_EQ(clip->getTimePosition(), 0.0f);
    EXPECT_EQ(clip->getName(), "memory");
    EXPECT_EQ(clip->getAudioInterface(), nullptr);
    m_Manager.destroyVideoClip(clip);
    EXPECT_EQ(m_Manager.getNumClips(), 0);
}

TEST_F(VideoKitTest, EveryFrameMatchesItsSourceAtItsTime)
{
    TheoraVideoClip* clip = Open(ColourVideo(64, 48, 10));
    ASSERT_NE(clip, nullptr);
    for (int i = 0; i < 10; ++i)
    {
        const TheoraVideoFrame* frame = FrameAt(clip, i);
        ASSERT_NE(frame, nullptr) << "frame " << i;
        EXPECT_EQ(frame->getFrameNumber(), i);
        EXPECT_EQ(frame->getWidth(), 64);
        EXPECT_EQ(frame->getHeight(), 48);
        EXPECT_LT(bwtools::ColourFrameError(i, 64, 48, frame->getBuffer(), 64), CodecError) << "frame " << i;
        // Opaque pixels are counted and checked once, so that a wrong top byte gives one failure
        // and not up to 3072.
        int opaque = 0;
        for (int p = 0; p < 64 * 48; ++p)
            opaque += frame->getBuffer()[p] >> 24 == 0xFF;
        EXPECT_EQ(opaque, 64 * 48);
    }
}

TEST_F(VideoKitTest, NoFrameBeforeItIsDue)
{
    TheoraVideoClip* clip = Open(ColourVideo(32, 32, 4));
    ASSERT_NE(clip, nullptr);
    clip->waitForCache();
    // Open passed no precache count, so the queue fills to the default.
    EXPECT_EQ(clip->getNumReadyFrames(), TheoraVideoManager::DefaultPrecachedFrames);
    ASSERT_NE(clip->getNextFrame(), nullptr);
    // Frame 0 is due from the start and would be handed out again if it stayed in the queue.
    clip->popFrame();
    // Frame 1 is due at 0.04: at 0.03 there is nothing to show, and the next 0.01 brings it.
    clip->update(0.03f);
    EXPECT_EQ(clip->getNextFrame(), nullptr);
    clip->update(0.01f);
    const TheoraVideoFrame* frame = clip->getNextFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getFrameNumber(), 1);
}

TEST_F(VideoKitTest, FramesPassedOverAreDropped)
{
    TheoraVideoClip* clip = Open(ColourVideo(32, 32, 12));
    ASSERT_NE(clip, nullptr);
    clip->waitForCache();
    // Frames 0 to 3 start at 0, 0.04, 0.08 and 0.12, and frame 4 at 0.16. At 0.125 the latest one
    // reached is 3, and the three before it must not be handed out.
    clip->update(0.125f);
    const TheoraVideoFrame* frame = clip->getNextFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getFrameNumber(), 3);
    EXPECT_LT(bwtools::ColourFrameError(3, 32, 32, frame->getBuffer(), 32), CodecError);
}

TEST_F(VideoKitTest, PausedTimerHoldsTheFrame)
{
    TheoraVideoClip* clip = Open(ColourVideo(32, 32, 10));
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(FrameAt(clip, 2), nullptr);
    // Frame 2 is taken out first, so that the null below shows that no new frame came due during
    // the pause.
    clip->popFrame();
    clip->getTimer()->pause();
    clip->update(0.2f);
    EXPECT_FLOAT_EQ(clip->getTimePosition(), 0.08f);
    EXPECT_EQ(clip->getNextFrame(), nullptr);
    clip->getTimer()->play();
    // The 0.2 seconds spent paused are not made up: the clock goes from 0.08 to 0.12, which is
    // frame 3.
    clip->update(0.04f);
    const TheoraVideoFrame* frame = clip->getNextFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getFrameNumber(), 3);
}

TEST_F(VideoKitTest, EndOfStreamStopsTheTimerAtTheDuration)
{
    TheoraVideoClip* clip = Open(ColourVideo(32, 32, 5));
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(FrameAt(clip, 4), nullptr);
    // At 0.16 the last frame has come due but is still in the queue, so the clip is not done yet.
    EXPECT_FALSE(clip->isDone());
    clip->popFrame();
    // Runs far past the end; the time must stop at 5 / 25 = 0.2 seconds.
    clip->update(1.0f);
    clip->waitForCache();
    EXPECT_EQ(clip->getNextFrame(), nullptr);
    EXPECT_TRUE(clip->isDone());
    EXPECT_FLOAT_EQ(clip->getTimePosition(), 0.2f);
}

// Theora codes whole blocks of 16 x 16, so 40 x 20 is stored as 48 x 32. The clip must report the
// picture size and pack its rows 40 pixels apart, the stride given to ColourFrameError.
TEST_F(VideoKitTest, PictureSizesNeedNotBeMultiplesOf16)
{
    TheoraVideoClip* clip = Open(ColourVideo(40, 20, 3));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getWidth(), 40);
    EXPECT_EQ(clip->getHeight(), 20);
    const TheoraVideoFrame* frame = FrameAt(clip, 1);
    ASSERT_NE(frame, nullptr);
    EXPECT_LT(bwtools::ColourFrameError(1, 40, 20, frame->getBuffer(), 40), CodecError);
}

// The whole video lasts 120 / 25 = 4.8 seconds. With the last quarter of the bytes gone, the
// duration must come from the frames that are there, above 0 and below 4.8.
TEST_F(VideoKitTest, TruncatedFileEndsWhereItsFramesEnd)
{
    std::string bytes = ColourVideo(64, 48, 120);
    TheoraVideoClip* clip = Open(bytes.substr(0, bytes.size() * 3 / 4));
    ASSERT_NE(clip, nullptr);
    // 200 steps of 0.04 make 8 seconds, more than the whole video, so a clip that never finishes
    // fails the check below and does not hang the test.
    for (int i = 0; i < 200 && !clip->isDone(); ++i)
    {
        clip->update(0.04f);
        clip->waitForCache();
        if (clip->getNextFrame())
            clip->popFrame();
    }
    EXPECT_TRUE(clip->isDone());
    EXPECT_GT(clip->getDuration(), 0.0f);
    EXPECT_LT(clip->getDuration(), 4.8f);
    clip->update(1.0f);
    EXPECT_FLOAT_EQ(clip->getTimePosition(), clip->getDuration());
}

TEST_F(VideoKitTest, NotAVideoIsRefusedAndTheSourceFreed)
{
    // Nothing at all, a page mark without a page, bytes with no page in them, and a real video cut
    // off within its headers.
    const std::string samples[] = {"", "OggS", std::string(5000, 'x'), ColourVideo(16, 16, 2).substr(0, 100)};
    for (const std::string& bytes : samples)
    {
        bool freed = false;
        EXPECT_EQ(m_Manager.createVideoClip(new MemorySource(bytes, &freed), TH_BGRX), nullptr);
        EXPECT_TRUE(freed);
    }
    bool freed = false;
    // These bytes are a complete video, so the refusal is due to the last argument, 1 in place of
    // TH_BGRX.
    EXPECT_EQ(m_Manager.createVideoClip(new MemorySource(ColourVideo(16, 16, 2), &freed), 1), nullptr);
    EXPECT_TRUE(freed);
    EXPECT_EQ(m_Manager.getNumClips(), 0);
}

// The pages of a video up to its first page that starts with a frame packet
// (Theora headers have the top bit of their first byte set).
std::string HeaderPagesOf(const std::string& video)
{
    // Offset of the page being looked at; everything before it is known to be header pages.
    size_t at = 0;
    while (at + 27 <= video.size() && video.compare(at, 4, "OggS") == 0)
    {
        // An Ogg page has 27 fixed bytes, the last of which counts the segments, then one length
        // byte per segment, then the body. Two segments of 255 and 10 give a body of 265 bytes and
        // a page of 27 + 2 + 265 = 294.
        const unsigned segments = static_cast<unsigned char>(video[at + 26]);
        size_t body = 0;
        for (unsigned i = 0; i < segments; ++i)
            body += static_cast<unsigned char>(video[at + 27 + i]);
        const size_t start = at + 27 + segments;
        // Bit 0 of byte 5 marks a page that begins in the middle of a packet. Its first body byte
        // is not the first of a packet, so its top bit says nothing about headers.
        const bool continued = (video[at + 5] & 1) != 0;
        if (!continued && body > 0 && (video[start] & 0x80) == 0)
            break;
        at = start + body;
    }
    // The page that stopped the loop is left out. If no page stopped it, this is all the pages
    // walked.
    return video.substr(0, at);
}

// Headers and nothing that decodes: no length, and a clock that would run on
// for ever, so refused like a file that is no video.
TEST_F(VideoKitTest, HeadersWithoutADecodableFrameAreRefused)
{
    const std::string headers = HeaderPagesOf(ColourVideo(16, 16, 4));
    ASSERT_FALSE(headers.empty());
    // Shows that a frame page was found and cut off; otherwise the samples would still hold
    // frames.
    ASSERT_LT(headers.size(), ColourVideo(16, 16, 4).size());
    // The second sample adds bytes that form no page, so having data after the headers is not
    // enough either.
    const std::string samples[] = {headers, headers + std::string(3000, '\x55')};
    for (const std::string& bytes : samples)
    {
        bool freed = false;
        EXPECT_EQ(m_Manager.createVideoClip(new MemorySource(bytes, &freed), TH_BGRX), nullptr);
        EXPECT_TRUE(freed);
    }
    EXPECT_EQ(m_Manager.getNumClips(), 0);
    // A single frame is enough.
    TheoraVideoClip* clip = Open(ColourVideo(16, 16, 1));
    ASSERT_NE(clip, nullptr);
    EXPECT_FLOAT_EQ(clip->getDuration(), 0.04f);
    const TheoraVideoFrame* frame = FrameAt(clip, 0);
    ASSERT_NE(frame, nullptr);
    EXPECT_LT(bwtools::ColourFrameError(0, 16, 16, frame->getBuffer(), 16), CodecError);
}

TEST_F(VideoKitTest, SourceIsFreedWithItsClip)
{
    bool freed = false;
    TheoraVideoClip* clip =
        m_Manager.createVideoClip(new MemorySource(ColourVideo(16, 16, 3), &freed), TH_BGRX);
    ASSERT_NE(clip, nullptr);
    m_Manager.destroyVideoClip(clip);
    EXPECT_TRUE(freed);
}

TEST_F(VideoKitTest, PrecacheOverrideSetsTheQueueLength)
{
    // The video has 10 frames, so it is the setting that stops the queue at 7 and not the end of
    // the stream.
    TheoraVideoClip* clip = Open(ColourVideo(16, 16, 10), 7);
    ASSERT_NE(clip, nullptr);
    clip->waitForCache();
    EXPECT_EQ(clip->getNumReadyFrames(), 7);
}

// Counts the living interfaces in an int owned by the test, so a test can see that each one made
// was also deleted. The sound itself is dropped.
class CountingAudio : public TheoraAudioInterface
{
public:
    CountingAudio(TheoraVideoClip* clip, int channels, int frequency, int* alive)
        : TheoraAudioInterface(clip, channels, frequency), m_Alive(alive)
    {
        ++*m_Alive;
    }
    ~CountingAudio() override { --*m_Alive; }
    void insertData(float*, int) override {}

private:
    int* m_Alive;
};

class CountingFactory : public TheoraAudioInterfaceFactory
{
public:
    explicit CountingFactory(int* alive) : m_Alive(alive) {}
    TheoraAudioInterface* createInstance(TheoraVideoClip* clip, int channels, int frequency) override
    {
        return new CountingAudio(clip, channels, frequency, m_Alive);
    }

private:
    int* m_Alive;
};

TEST_F(VideoKitTest, SoundtrackGetsAnInterfaceAndTheVideoStillPlays)
{
    int alive = 0;
    // Set before the clip is opened, because the interface is expected to be there as soon as Open
    // returns.
    m_Manager.setAudioInterfaceFactory(new CountingFactory(&alive));
    TheoraVideoClip* clip = Open(ColourVideo(32, 32, 6, true));
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(clip->getAudioInterface(), nullptr);
    EXPECT_EQ(clip->getAudioInterface()->getNumChannels(), 2);
    EXPECT_EQ(clip->getAudioInterface()->getFrequency(), 22050);
    EXPECT_EQ(clip->getAudioInterface()->getClip(), clip);
    EXPECT_FLOAT_EQ(clip->getDuration(), 0.24f);
    const TheoraVideoFrame* frame = FrameAt(clip, 5);
    ASSERT_NE(frame, nullptr);
    EXPECT_LT(bwtools::ColourFrameError(5, 32, 32, frame->getBuffer(), 32), CodecError);
    // Destroyed here and not left to the fixture: the interface's destructor writes to alive,
    // which ends with this function while the manager lives on.
    m_Manager.destroyVideoClip(clip);
    EXPECT_EQ(alive, 0);
}

TEST(VideoKitLifetime, ManagerDestroysClipsLeftWhileTheWorkerDecodes)
{
    std::string bytes = ColourVideo(64, 48, 30);
    // Declared outside the manager's scope, as the sources set these flags while the manager is
    // being destroyed.
    bool freed[6] = {};
    {
        TheoraVideoManager manager;
        // Six clips each wanting 16 frames, with no wait, give the worker plenty left to do when
        // the scope closes.
        for (bool& f : freed)
            ASSERT_NE(manager.createVideoClip(new MemorySource(bytes, &f), TH_BGRX, 16), nullptr);
    }
    for (bool f : freed)
        EXPECT_TRUE(f);
    EXPECT_EQ(TheoraVideoManager::getInstance(), nullptr);
}

TEST(VideoKitLifetime, ClipsDestroyedMidDecoding)
{
    TheoraVideoManager manager;
    std::string bytes = ColourVideo(64, 48, 30);
    for (int round = 0; round < 20; ++round)
    {
        TheoraVideoClip* a = manager.createVideoClip(new MemorySource(bytes), TH_BGRX, 16);
        TheoraVideoClip* b = manager.createVideoClip(new MemorySource(bytes), TH_BGRX, 16);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        // Even rounds destroy b first and odd rounds a, so both the older and the newer clip get
        // to go while the other still wants frames.
        manager.destroyVideoClip(round % 2 ? a : b);
        manager.destroyVideoClip(round % 2 ? b : a);
    }
    EXPECT_EQ(manager.getNumClips(), 0);
}
} // namespace
