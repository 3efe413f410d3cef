/*
 * Generates interleaved float signals and compresses them into a complete Ogg Vorbis stream held
 * in a string. The encoder queues three header packets first, then feeds the samples to libvorbis
 * in chunks. Each packet that comes out enters one Ogg stream, whose pages are appended to the
 * result as they fill.
 */
#include "tools/soundgen/oggencoder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <vorbis/vorbisenc.h>

namespace bwtools
{
PcmSignal SineTone(int channels, int rate, int frames, double hz, double amplitude)
{
    PcmSignal pcm;
    pcm.channels = channels;
    pcm.rate = rate;
    pcm.samples.resize(static_cast<size_t>(frames) * channels);
    const double step = 2.0 * M_PI * hz / rate;
    for (int i = 0; i < frames; ++i)
    {
        const float v = static_cast<float>(amplitude * std::sin(step * i));
        for (int c = 0; c < channels; ++c)
            pcm.samples[static_cast<size_t>(i) * channels + c] = v;
    }
    return pcm;
}

void ScaleChannel(PcmSignal& pcm, int channel, float gain)
{
    // Samples are interleaved, so the index modulo the channel count is the channel: in stereo,
    // sample 5 is channel 1 of frame 2.
    for (size_t i = 0; i < pcm.samples.size(); ++i)
        if (channel < 0 || static_cast<int>(i % pcm.channels) == channel)
            pcm.samples[i] *= gain;
}

namespace
{
void AppendPage(std::string& out, const ogg_page& page)
{
    out.append(reinterpret_cast<const char*>(page.header), page.header_len);
    out.append(reinterpret_cast<const char*>(page.body), page.body_len);
}

// Moves every finished page (all of them with flush) into out.
void DrainPages(ogg_stream_state& os, std::string& out, bool flush)
{
    ogg_page page;
    // Pageout yields a page only once enough data has gathered; flush also forces out a partly
    // filled one.
    while (flush ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page))
        AppendPage(out, page);
}
} // namespace

std::string EncodeOggVorbis(const PcmSignal& pcm, float quality, int serial)
{
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, pcm.channels, pcm.rate, quality) != 0)
    {
        // Only vi is set up at this point, so nothing else needs clearing before the throw.
        vorbis_info_clear(&vi);
        throw std::runtime_error("vorbis_encode_init_vbr refused the format");
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "bw_soundgen");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);

    std::string out;
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // Vorbis in Ogg requires audio to begin on a fresh page, so the headers are flushed out here.
    DrainPages(os, out, true);

    const int frames = pcm.Frames();
    const int chunk = 1024;
    // The <= gives one extra pass with count 0 to end the stream: 2500 frames go in as 1024, 1024,
    // 452, then 0, which lifts done to 2501. An empty signal makes just that last pass.
    for (int done = 0; done <= frames;)
    {
        const int count = std::min(chunk, frames - done);
        if (count > 0)
        {
            float** buffer = vorbis_analysis_buffer(&vd, count);
            for (int i = 0; i < count; ++i)
                for (int c = 0; c < pcm.channels; ++c)
                    buffer[c][i] = pcm.samples[static_cast<size_t>(done + i) * pcm.channels + c];
        }
        vorbis_analysis_wrote(&vd, count); // 0 marks the end of the stream
        done += count > 0 ? count : 1;

        while (vorbis_analysis_blockout(&vd, &vb) == 1)
        {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet))
            {
                ogg_stream_packetin(&os, &packet);
                DrainPages(os, out, false);
            }
        }
    }
    DrainPages(os, out, true);

    // The block and the dsp state refer to vi, so vi is cleared last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}
} // namespace bwtools
