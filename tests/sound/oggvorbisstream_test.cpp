/*
 * Checks the Ogg Vorbis stream against files encoded on the spot, with libvorbisfile's decode as
 * the reference. The usual path is Write, Open, then ReadAll until Read gives 0; seeking,
 * restarting and closing are tried around it. Damaged, foreign and chained files show what Open
 * refuses and what it still plays. Each refusal must be logged once with its reason, however often
 * the file is opened.
 */
#include "sound/oggvorbisstream.h"

#include <gtest/gtest.h>

#include "core/messagebox.h"
#include "tests/core/logcapture.h"
#include "tests/sound/soundfixtures.h"
#include "tests/support/testsupport.h"

using bw::sound::COggVorbisStream;
using bwtools::PcmSignal;

namespace
{
// Everything the stream gives, read in chunks of `chunk` bytes.
std::vector<int16_t> ReadAll(COggVorbisStream& stream, int chunk = 8192)
{
    std::vector<int16_t> out;
    // The extra element leaves room for an odd chunk: 5 bytes need three 16-bit values, while 5 /
    // 2 gives two.
    std::vector<int16_t> buffer(chunk / 2 + 1);
    for (;;)
    {
        // Read counts bytes, not samples, hence the division by 2 below. A 0 ends the loop, so
        // chunk must hold at least one whole frame.
        const int bytes = stream.Read(buffer.data(), chunk);
        if (bytes == 0)
            break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + bytes / 2);
    }
    return out;
}

PcmSignal Stereo(int rate, int frames)
{
    PcmSignal pcm = bwtools::SineTone(2, rate, frames, 440.0, 0.5);
    // Making the second channel half as loud lets a swap or a mix-up of the channels show in the
    // comparison.
    bwtools::ScaleChannel(pcm, 1, 0.5f);
    return pcm;
}

class OggVorbisStreamTest : public ::testing::Test
{
protected:
    std::string Write(const std::string& name, const PcmSignal& pcm, int serial = 1)
    {
        return soundtest::WriteOgg(m_Dir.File(name), pcm, 0.5f, serial);
    }

    // Declared before the stream and so destroyed after it: the stream is gone before the folder
    // object is.
    bwtest::TempDir m_Dir;
    COggVorbisStream m_Stream{8192};
};

struct FileCase
{
    const char* name;
    int channels;
    int rate;
    int frames;
};

// GoogleTest finds this by the argument's type and prints the case name in its messages instead of
// raw bytes.
void PrintTo(const FileCase& c, std::ostream* out)
{
    *out << c.name;
}

// The base is already a Test, so the parameter comes in through WithParamInterface; TestWithParam
// would bring in a second Test base.
class OggVorbisFileTest : public OggVorbisStreamTest, public ::testing::WithParamInterface<FileCase>
{
};

// Every sample of the file, as many as were encoded, equal to libvorbisfile's
// decode of the same file.
TEST_P(OggVorbisFileTest, DecodesEverySampleOnce)
{
    const FileCase& c = GetParam();
    const PcmSignal pcm =
        c.channels == 2 ? Stereo(c.rate, c.frames) : bwtools::SineTone(1, c.rate, c.frames, 440, 0.5);
    const std::string path = Write("sound.ogg", pcm);

    ASSERT_TRUE(m_Stream.Open(path.c_str()));
    EXPECT_EQ(c.channels == 2, m_Stream.IsStereo());
    EXPECT_EQ(c.rate, m_Stream.GetRate());
    // The duration is in seconds: 30000 frames at 44100 Hz make about 0.68.
    EXPECT_DOUBLE_EQ(static_cast<double>(c.frames) / c.rate, m_Stream.GetDuration());

    const std::vector<int16_t> decoded = ReadAll(m_Stream);
    EXPECT_TRUE(m_Stream.IsEnd());
    // Samples count per channel, so 50000 stereo frames give 100000 values. Too many would mean
    // that the padding of the last block was not cut off.
    EXPECT_EQ(static_cast<size_t>(c.frames) * c.channels, decoded.size());
    EXPECT_EQ(soundtest::DecodeWithVorbisfile(bwtest::ReadFile(path)).samples, decoded);
}

// The sizes lie on both sides of the 8192-byte chunk: "short" is 200 bytes in all, "longstereo"
// 1920000 and thus at least 235 reads. The names become part of the test names, which allow no
// spaces.
INSTANTIATE_TEST_SUITE_P(Files, OggVorbisFileTest,
                         ::testing::Values(FileCase{"mono", 1, 44100, 30000},
                                           FileCase{"stereo", 2, 22050, 50000},
                                           FileCase{"short", 1, 44100, 100},
                                           FileCase{"long", 1, 44100, 441000},
                                           FileCase{"longstereo", 2, 48000, 480000}),
                         [](const ::testing::TestParamInfo<FileCase>& test) { return test.param.name; });

TEST_F(OggVorbisStreamTest, SampleFramesAreTwoBytesPerChannelAndReadsStayWhole)
{
    const std::string mono = Write("mono.ogg", bwtools::SineTone(1, 44100, 5000, 440, 0.5));
    const std::string stereo = Write("stereo.ogg", Stereo(44100, 5000));
    int16_t buffer[8];

    ASSERT_TRUE(m_Stream.Open(mono.c_str()));
    EXPECT_FALSE(m_Stream.IsStereo());
    EXPECT_EQ(4, m_Stream.Read(buffer, 5)); // odd counts fill the even part below
    EXPECT_EQ(2, m_Stream.Read(buffer, 3));

    ASSERT_TRUE(m_Stream.Open(stereo.c_str()));
    EXPECT_TRUE(m_Stream.IsStereo());
    EXPECT_EQ(4, m_Stream.Read(buffer, 7)); // one whole frame of 4 bytes
    // Three bytes cannot hold a stereo frame of four, so the answer is 0 although the file has
    // more to give. A 0 means the end only for a request that has room for a frame.
    EXPECT_EQ(0, m_Stream.Read(buffer, 3));
    EXPECT_EQ(0, m_Stream.Read(buffer, 0));
}

// The expected values follow from a scale of 32768. 0.99999 gives 32767.67 and is cut to 32767,
// -0.00002 gives -0.66 and becomes 0, and 1.0 gives 32768, one too many for 16 bits, so it is held
// at 32767. -1.0 fits exactly.
TEST(FloatToPcm16, TruncatesThenClamps)
{
    const struct
    {
        float in;
        int16_t out;
    } cases[] = {{1.0f, 32767}, {-1.0f, -32768}, {0.99999f, 32767}, {0.5f, 16384},  {-0.00002f, 0},
                 {0.00004f, 1}, {-0.00004f, -1}, {2.0f, 32767},     {-3.0f, -32768}};
    for (const auto& c : cases)
        EXPECT_EQ(c.out, bw::sound::FloatToPcm16(c.in)) << c.in;
}

// Seeking lands on exactly the sample rate x seconds of a straight decode.
TEST_F(OggVorbisStreamTest, SeekLandsOnTheExactSample)
{
    const PcmSignal pcm = Stereo(44100, 441000);
    const std::string path = Write("long.ogg", pcm);
    ASSERT_TRUE(m_Stream.Open(path.c_str()));
    const std::vector<int16_t> whole = ReadAll(m_Stream);

    for (double seconds : {0.001, 0.0101, 0.5, 1.2345, 4.0, 7.77, 9.9})
    {
        ASSERT_TRUE(m_Stream.Seek(seconds)) << seconds;
        // The straight decode left the stream at its end, so a seek has to clear that state too.
        EXPECT_FALSE(m_Stream.IsEnd());
        // The frame number is cut to a whole one before it is doubled for stereo: 0.0101 s is
        // frame 445.41, thus 445, and index 890. Doubling first could land on the second channel.
        const size_t first = static_cast<size_t>(static_cast<int64_t>(44100 * seconds)) * 2;
        std::vector<int16_t> after(4096);
        const int bytes = m_Stream.Read(after.data(), 8192);
        // 8192 bytes are 2048 frames. Even from 9.9 s there are 4410 left, so a full read can be
        // asked for.
        ASSERT_EQ(8192, bytes) << seconds;
        EXPECT_TRUE(std::equal(after.begin(), after.end(), whole.begin() + first)) << seconds;
    }
    // Reading on after a seek reaches the same end.
    ASSERT_TRUE(m_Stream.Seek(9.5));
    // 9.5 s is frame 418950, which leaves 22050 frames or 44100 samples.
    EXPECT_EQ(static_cast<size_t>(441000 - 9.5 * 44100) * 2, ReadAll(m_Stream).size());
}

TEST_F(OggVorbisStreamTest, SeekBelowOneMillisecondOrPastTheEndIsRefusedQuietly)
{
    const std::string path = Write("mono.ogg", bwtools::SineTone(1, 44100, 44100, 440, 0.5));
    ASSERT_TRUE(m_Stream.Open(path.c_str()));
    bw::diag::message::CMessageBoxRecorder boxes;
    // The file lasts one second, so 5.0 lies past its end; the other two are below the smallest
    // accepted position.
    EXPECT_FALSE(m_Stream.Seek(0.0005));
    EXPECT_FALSE(m_Stream.Seek(-1.0));
    EXPECT_FALSE(m_Stream.Seek(5.0));
    EXPECT_TRUE(boxes.Boxes().empty());
    // The stream still restarts from its beginning.
    ASSERT_TRUE(m_Stream.Restart());
    EXPECT_EQ(44100u, ReadAll(m_Stream).size());
}

TEST_F(OggVorbisStreamTest, RestartPlaysTheFileAgainFromItsFirstSample)
{
    const std::string path = Write("mono.ogg", bwtools::SineTone(1, 44100, 20000, 440, 0.5));
    ASSERT_TRUE(m_Stream.Open(path.c_str()));
    const std::vector<int16_t> first = ReadAll(m_Stream);
    ASSERT_TRUE(m_Stream.IsEnd());
    ASSERT_TRUE(m_Stream.Restart());
    EXPECT_FALSE(m_Stream.IsEnd());
    EXPECT_EQ(first, ReadAll(m_Stream));
    m_Stream.Close();
    // Close lets go of the file, so there is nothing left to restart and the stream counts as
    // ended.
    EXPECT_FALSE(m_Stream.Restart());
    EXPECT_TRUE(m_Stream.IsEnd());
}

// A file cut in the middle of a page gives the samples of its whole pages,
// and its duration is that of the last whole page.
TEST_F(OggVorbisStreamTest, TruncatedFileDecodesItsWholePages)
{
    const std::string full = bwtools::EncodeOggVorbis(bwtools::SineTone(1, 44100, 441000, 440, 0.5), 0.5f, 1);
    // The added 1234 bytes make it unlikely that the cut falls between two pages, where no page
    // would be torn.
    const std::string cut = full.substr(0, full.size() / 2 + 1234);
    const std::string path = m_Dir.File("cut.ogg");
    bwtest::WriteFile(path, cut);

    bwtest::LogCapture log;
    ASSERT_TRUE(m_Stream.Open(path.c_str()));
    const double duration = m_Stream.GetDuration();
    // The bounds are wide because half the bytes of a ten-second file need not hold exactly half
    // its time.
    EXPECT_GT(duration, 1.0);
    EXPECT_LT(duration, 9.0);
    const std::vector<int16_t> decoded = ReadAll(m_Stream);
    // Adding 0.5 rounds to the nearest sample; without it a tiny floating-point loss could make
    // the count one too small.
    EXPECT_EQ(static_cast<size_t>(duration * 44100 + 0.5), decoded.size());
    EXPECT_EQ(soundtest::DecodeWithVorbisfile(cut).samples, decoded);
    // Said once, however often the file is opened and measured.
    ASSERT_TRUE(m_Stream.Open(path.c_str()));
    EXPECT_EQ(duration, m_Stream.GetDuration());
    EXPECT_EQ(log.CountLines("sound", 2, path + ": is cut short: \"no end-of-stream page\", silence is used"),
              1u)
        << log.Text();
}

// The id header of a file with its channel count changed, its page's
// checksum made good again: the page is read, the count refused.
std::string WithChannels(std::string file, int channels)
{
    // An Ogg page header has 27 fixed bytes, the last of which, byte 26, counts the segments that
    // follow. With one segment the body starts at 28. The channel count comes after 11 bytes of
    // the Vorbis header: type, "vorbis" and version.
    const size_t header = 27 + static_cast<unsigned char>(file[26]); // the first page's segment table
    file[header + 11] = static_cast<char>(channels);
    ogg_page page;
    page.header = reinterpret_cast<unsigned char*>(&file[0]);
    page.header_len = static_cast<long>(header);
    page.body = reinterpret_cast<unsigned char*>(&file[header]);
    // The size of the first segment is the size of the whole body only because the short id header
    // fits in one segment.
    page.body_len = static_cast<unsigned char>(file[27]);
    ogg_page_checksum_set(&page);
    return file;
}

TEST_F(OggVorbisStreamTest, OpenRefusesWhatIsNotMonoOrStereoVorbisAndSaysWhy)
{
    bwtools::PcmSignal six = bwtools::SineTone(6, 44100, 4000, 440, 0.3);
    const std::string vorbisHeader = bwtools::EncodeOggVorbis(bwtools::SineTone(1, 44100, 4000, 440, 0.3));
    const struct
    {
        const char* name;
        std::string bytes;
        const char* why;
        // Used by the rows that name no problem of their own; the empty file is reported as
        // unreadable instead.
        const char* problem = "cannot be decoded";
    } cases[] = {
        {"empty", "", "an empty file", "cannot be read"},
        {"text", "this is not an ogg file at all, only text\n", "no Vorbis stream"},
        {"six channels", bwtools::EncodeOggVorbis(six), "6 channels, only mono or stereo plays"},
        {"255 channels", WithChannels(vorbisHeader, 255), "255 channels, only mono or stereo plays"},
        {"headers cut", vorbisHeader.substr(0, 200), "cut short inside its headers"},
        {"headers cut later", vorbisHeader.substr(0, 3000), "cut short inside its headers"},
        // An Ogg page whose packet is not a Vorbis header (capture pattern,
        // version, BOS flag, granule, serial, page 0, CRC left 0, one segment).
        {"other codec",
         std::string("OggS\0\x02\0\0\0\0\0\0\0\0\x05\0\0\0\0\0\0\0\0\0\0\0\x01\x08", 28) + "OpusHead",
         "no Vorbis stream"},
    };
    bwtest::LogCapture log;
    for (const auto& c : cases)
    {
        const std::string path = m_Dir.File(std::string(c.name) + ".ogg");
        bwtest::WriteFile(path, c.bytes);
        // Three attempts on one path must leave a single log line. Each case has its own file
        // name, so the counts do not mix.
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            EXPECT_FALSE(m_Stream.Open(path.c_str())) << c.name;
            EXPECT_FALSE(m_Stream.IsOpen()) << c.name;
            EXPECT_TRUE(m_Stream.IsEnd()) << c.name;
            // A stream that did not open gives 0 bytes and needs no buffer for it.
            EXPECT_EQ(0, m_Stream.Read(nullptr, 100)) << c.name;
        }
        EXPECT_EQ(
            log.CountLines("sound", 2, path + ": " + c.problem + ": \"" + c.why + "\", silence is used"), 1u)
            << c.name << "\n"
            << log.Text();
    }
    const std::string missing = m_Dir.File("missing.ogg");
    EXPECT_FALSE(m_Stream.Open(missing.c_str()));
    EXPECT_TRUE(log.HasLine("sound", 2, missing + ": cannot be read: \"no such file\", silence is used"));
}

// A chained file plays only its first logical stream.
TEST_F(OggVorbisStreamTest, ChainedFilePlaysOnlyTheFirstStream)
{
    // The two streams carry different serial numbers, 11 and 22, which is how the parts of a
    // chained file are told apart.
    const std::string first =
        bwtools::EncodeOggVorbis(bwtools::SineTone(1, 44100, 30000, 440, 0.5), 0.5f, 11);
    const std::string second =
        bwtools::EncodeOggVorbis(bwtools::SineTone(1, 44100, 50000, 660, 0.5), 0.5f, 22);
    const std::string path = m_Dir.File("chained.ogg");
    bwtest::WriteFile(path, first + second);

    ASSERT_TRUE(m_Stream.Open(path.c_str()));
    // The second stream adds nothing to the length: 30000 frames count, not 80000.
    EXPECT_DOUBLE_EQ(30000.0 / 44100, m_Stream.GetDuration());
    EXPECT_EQ(soundtest::DecodeWithVorbisfile(first).samples, ReadAll(m_Stream));
}

TEST_F(OggVorbisStreamTest, NullBufferDecodesAndDrops)
{
    const std::string path = Write("mono.ogg", bwtools::SineTone(1, 44100, 10000, 440, 0.5));
    ASSERT_TRUE(m_Stream.Open(path.c_str()));
    // 2000 bytes are 1000 mono samples. They are decoded and passed over, so 9000 of the 10000
    // remain.
    EXPECT_EQ(2000, m_Stream.Read(nullptr, 2000));
    const std::vector<int16_t> rest = ReadAll(m_Stream);
    EXPECT_EQ(9000u, rest.size());
}
} // namespace
