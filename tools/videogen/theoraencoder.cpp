/*
 * Encodes painted RGB pictures as Theora and appends the finished Ogg pages to one string. Each
 * frame goes from the painter's pixel array through YuvFrame, which pads it and reduces it to
 * planes, then through libtheora, and StreamWriter turns the resulting packets into pages.
 * SilentSoundtrack does the same for Vorbis on a stream of its own. Both streams append to the
 * same string, so the order of calls in EncodeTheoraVideo is the page order in the file: first
 * header pages, other headers, then interleaved data.
 */
#include "tools/videogen/theoraencoder.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace bwtools
{
namespace
{
// Rounds to nearest before clamping, so 234.6 becomes 235 and not 234.
int Clamp255(double value)
{
    return std::min(255, std::max(0, static_cast<int>(std::lround(value))));
}

// One logical stream and the pages it has produced so far.
class StreamWriter
{
public:
    explicit StreamWriter(int serial) { ogg_stream_init(&m_Stream, serial); }
    ~StreamWriter() { ogg_stream_clear(&m_Stream); }
    StreamWriter(const StreamWriter&) = delete;
    StreamWriter& operator=(const StreamWriter&) = delete;

    // libogg copies the packet's bytes, so the caller may reuse the packet at once.
    void Put(ogg_packet& packet) { ogg_stream_packetin(&m_Stream, &packet); }
    // Full pages only, or everything with flush.
    void WritePages(std::string& out, bool flush)
    {
        ogg_page page;
        // The page points into the stream's own buffers, so it has to be appended before the next
        // call. Without flush, libogg holds back a partly filled page and its packets wait for a
        // later call.
        while (flush ? ogg_stream_flush(&m_Stream, &page) : ogg_stream_pageout(&m_Stream, &page))
        {
            out.append(reinterpret_cast<const char*>(page.header), page.header_len);
            out.append(reinterpret_cast<const char*>(page.body), page.body_len);
        }
    }

private:
    ogg_stream_state m_Stream;
};

// Y'CbCr 4:2:0 planes of the coded frame, the picture at the top left and
// its last row and column repeated into the padding.
class YuvFrame
{
public:
    YuvFrame(int pictureWidth, int pictureHeight, int frameWidth, int frameHeight)
        : m_PictureWidth(pictureWidth), m_PictureHeight(pictureHeight), m_Width(frameWidth),
          m_Height(frameHeight), m_Y(frameWidth * frameHeight), m_U(frameWidth * frameHeight / 4),
          m_V(frameWidth * frameHeight / 4)
    {
    }

    void Fill(const std::vector<uint32_t>& pixels)
    {
        // Chroma is kept at full resolution first, since each output sample needs four neighbours
        // from two rows.
        std::vector<int> u(m_Width * m_Height), v(m_Width * m_Height);
        for (int y = 0; y < m_Height; ++y)
        {
            for (int x = 0; x < m_Width; ++x)
            {
                // Past the picture's edge the last column or row is read again: a picture 50 wide
                // in a frame 64 wide uses column 49 for columns 50 to 63.
                int sx = std::min(x, m_PictureWidth - 1), sy = std::min(y, m_PictureHeight - 1);
                int luma, cb, cr;
                RgbToYuv(pixels[sy * m_PictureWidth + sx], luma, cb, cr);
                m_Y[y * m_Width + x] = static_cast<unsigned char>(luma);
                u[y * m_Width + x] = cb;
                v[y * m_Width + x] = cr;
            }
        }
        for (int y = 0; y < m_Height / 2; ++y)
        {
            for (int x = 0; x < m_Width / 2; ++x)
            {
                m_U[y * m_Width / 2 + x] = Average(u, x, y);
                m_V[y * m_Width / 2 + x] = Average(v, x, y);
            }
        }
    }

    // Hands out pointers into this object's planes without copying, so the buffer is valid while
    // the frame lives and shows whatever Fill stored last.
    void Describe(th_ycbcr_buffer buffer)
    {
        buffer[0] = {m_Width, m_Height, m_Width, m_Y.data()};
        buffer[1] = {m_Width / 2, m_Height / 2, m_Width / 2, m_U.data()};
        buffer[2] = {m_Width / 2, m_Height / 2, m_Width / 2, m_V.data()};
    }

private:
    unsigned char Average(const std::vector<int>& plane, int x, int y) const
    {
        // Index of the top left pixel of a 2x2 block. With a width of 64, x = 3 and y = 2 give
        // 262, and the block is 262, 263, 326 and 327.
        int i = 2 * y * m_Width + 2 * x;
        int sum = plane[i] + plane[i + 1] + plane[i + m_Width] + plane[i + m_Width + 1];
        // Adding 2 rounds to nearest: a sum of 11 gives 3, where plain division would give 2.
        return static_cast<unsigned char>((sum + 2) / 4);
    }

    int m_PictureWidth;
    int m_PictureHeight;
    int m_Width;
    int m_Height;
    std::vector<unsigned char> m_Y;
    std::vector<unsigned char> m_U;
    std::vector<unsigned char> m_V;
};

// A silent Vorbis stream running beside the video.
class SilentSoundtrack
{
public:
    // The serial is one above the video's because logical streams in one Ogg file are told apart
    // by serial number.
    SilentSoundtrack(const TheoraVideoSpec& spec) : m_Writer(spec.serial + 1), m_Channels(spec.soundChannels)
    {
        vorbis_info_init(&m_Info);
        if (vorbis_encode_init_vbr(&m_Info, spec.soundChannels, spec.soundRate, 0.1f) != 0)
            throw std::runtime_error("vorbis encoder refused the format");
        vorbis_comment_init(&m_Comment);
        vorbis_analysis_init(&m_Dsp, &m_Info);
        vorbis_block_init(&m_Dsp, &m_Block);
        // The header packets point at memory held by m_Dsp, which libvorbis releases when audio is
        // submitted. Both header methods must therefore run before WriteSilence.
        vorbis_analysis_headerout(&m_Dsp, &m_Comment, &m_Headers[0], &m_Headers[1], &m_Headers[2]);
    }
    ~SilentSoundtrack()
    {
        vorbis_block_clear(&m_Block);
        vorbis_dsp_clear(&m_Dsp);
        vorbis_comment_clear(&m_Comment);
        vorbis_info_clear(&m_Info);
    }
    SilentSoundtrack(const SilentSoundtrack&) = delete;
    SilentSoundtrack& operator=(const SilentSoundtrack&) = delete;

    void WriteFirstHeader(std::string& out)
    {
        m_Writer.Put(m_Headers[0]);
        // Flushed so that the identification header has a page to itself, as Ogg requires of a
        // stream's first page.
        m_Writer.WritePages(out, true);
    }
    void WriteOtherHeaders(std::string& out)
    {
        m_Writer.Put(m_Headers[1]);
        m_Writer.Put(m_Headers[2]);
        m_Writer.WritePages(out, true);
    }
    // frames = 0 ends the stream.
    void WriteSilence(std::string& out, int frames)
    {
        if (frames > 0)
        {
            float** buffer = vorbis_analysis_buffer(&m_Dsp, frames);
            for (int c = 0; c < m_Channels; ++c)
                std::fill(buffer[c], buffer[c] + frames, 0.0f);
        }
        // A count of 0 tells libvorbis that the input has ended, and the loop below then drains
        // the remaining blocks.
        vorbis_analysis_wrote(&m_Dsp, frames);
        while (vorbis_analysis_blockout(&m_Dsp, &m_Block) == 1)
        {
            vorbis_analysis(&m_Block, nullptr);
            vorbis_bitrate_addblock(&m_Block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&m_Dsp, &packet))
                m_Writer.Put(packet);
        }
        m_Writer.WritePages(out, frames == 0);
    }

private:
    StreamWriter m_Writer;
    int m_Channels;
    vorbis_info m_Info;
    vorbis_comment m_Comment;
    vorbis_dsp_state m_Dsp;
    vorbis_block m_Block;
    ogg_packet m_Headers[3];
};

th_info VideoInfo(const TheoraVideoSpec& spec)
{
    th_info info;
    th_info_init(&info);
    // Rounds up to the next multiple of 16: 50 becomes 64, while 48 stays 48.
    info.frame_width = (spec.width + 15) & ~15;
    info.frame_height = (spec.height + 15) & ~15;
    info.pic_width = spec.width;
    info.pic_height = spec.height;
    info.pic_x = 0;
    info.pic_y = 0;
    info.fps_numerator = spec.fpsNumerator;
    info.fps_denominator = spec.fpsDenominator;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_420;
    // With no target bitrate, libtheora encodes by the quality value.
    info.target_bitrate = 0;
    info.quality = spec.quality;
    info.keyframe_granule_shift = spec.keyframeShift;
    return info;
}
} // namespace

// The results are Y, Cb and Cr. White gives 16 + 219 = 235 with both chroma values at 128, black
// gives 16, 128, 128.
void RgbToYuv(uint32_t rgb, int& y, int& u, int& v)
{
    double r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    y = Clamp255(16.0 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0);
    u = Clamp255(128.0 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0);
    v = Clamp255(128.0 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0);
}

std::string EncodeTheoraVideo(const TheoraVideoSpec& spec, const FramePainter& painter)
{
    // fpsNumerator is a divisor further down, and an empty picture would leave YuvFrame no edge
    // pixel to repeat. Quality and sound settings are left to the libraries.
    if (spec.width <= 0 || spec.height <= 0 || spec.frames <= 0 || spec.fpsNumerator <= 0 ||
        spec.fpsDenominator <= 0)
        throw std::invalid_argument("bad video spec");

    th_info info = VideoInfo(spec);
    th_enc_ctx* encoder = th_encode_alloc(&info);
    if (!encoder)
    {
        th_info_clear(&info);
        throw std::runtime_error("theora encoder refused the format");
    }
    std::unique_ptr<SilentSoundtrack> sound(spec.soundtrack ? new SilentSoundtrack(spec) : nullptr);
    StreamWriter video(spec.serial);
    std::string out;

    if (sound)
        sound->WriteFirstHeader(out);
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    bool first = true;
    // libtheora hands out its header packets one per call and returns 0 when done; they must be
    // drained before the first frame goes in.
    while (th_encode_flushheader(encoder, &comment, &packet) > 0)
    {
        video.Put(packet);
        // The first video header gets its own page, so the opening pages of both streams come
        // before any other page.
        if (first)
            video.WritePages(out, true);
        first = false;
    }
    if (sound)
        sound->WriteOtherHeaders(out);
    video.WritePages(out, true);

    YuvFrame frame(spec.width, spec.height, info.frame_width, info.frame_height);
    std::vector<uint32_t> pixels(spec.width * spec.height);
    int soundFrames = 0;
    for (int i = 0; i < spec.frames; ++i)
    {
        // Pixels the painter leaves untouched come out black instead of showing the previous
        // frame.
        std::fill(pixels.begin(), pixels.end(), 0xFF000000u);
        painter(i, pixels);
        frame.Fill(pixels);
        th_ycbcr_buffer buffer;
        frame.Describe(buffer);
        th_encode_ycbcr_in(encoder, buffer);
        bool last = i + 1 == spec.frames;
        // Passing last marks the final packet as the end of the video stream.
        while (th_encode_packetout(encoder, last, &packet) > 0)
            video.Put(packet);
        video.WritePages(out, false);
        if (sound)
        {
            // Total samples due by the end of this frame, not a per-frame amount, so rounding
            // never adds up. At 22050 Hz and 24 fps the totals are 918 and 1837, so the second
            // frame writes 919. The wide type keeps the product from overflowing int.
            int due = static_cast<int>(static_cast<long long>(i + 1) * spec.soundRate * spec.fpsDenominator /
                                       spec.fpsNumerator);
            // A difference of 0 must be skipped, because WriteSilence takes 0 as the end of the
            // stream.
            if (due > soundFrames)
                sound->WriteSilence(out, due - soundFrames);
            soundFrames = due;
        }
    }
    video.WritePages(out, true);
    if (sound)
        sound->WriteSilence(out, 0);

    th_comment_clear(&comment);
    th_encode_free(encoder);
    th_info_clear(&info);
    return out;
}
} // namespace bwtools
