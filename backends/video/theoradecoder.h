// Theora packets into pictures over libtheora's decoder: the three header
// packets, then data packets, each one's granule position and the picture of
// the last decoded frame. Reading the Ogg pages and packets is the caller's.
#pragma once

#include "backends/video/yuvconvert.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <cstdint>

class TheoraDecoder
{
public:
    enum PacketResult
    {
        PacketFrame,
        // An empty packet: the frame before it is shown again.
        PacketRepeat,
        PacketBad
    };

    // Pictures larger than this on either side are refused.
    static constexpr uint32_t MaxPictureSide = 4096;

    TheoraDecoder();
    ~TheoraDecoder();
    TheoraDecoder(const TheoraDecoder&) = delete;
    TheoraDecoder& operator=(const TheoraDecoder&) = delete;

    // One header packet; false when it is not the stream's next header.
    bool HeaderIn(ogg_packet& packet);
    // Takes the stream's packets through ogg_stream_packetout until the
    // headers read so far come to three; nextPage(ogg_page&) gives the next
    // page of the file (false at its end), which goes into the stream.
    template <class NextPage> bool ReadHeaders(ogg_stream_state& stream, int headersRead, NextPage nextPage);

    // What Start does with a colour space unknown to libtheora, whose decoder
    // refuses it. The decoder does not use the colour space, and the script
    // videos play such a stream as unspecified.
    enum ColourSpaceRule
    {
        RefuseUnknownColourSpace,
        UnknownColourSpaceUnspecified
    };

    // After the three headers: a picture that fits the frame, at most
    // MaxPictureSide, at a frame rate, and a decoder for it.
    bool Start(ColourSpaceRule rule);
    // A fresh decoder over the same headers; the granule position is 0.
    void Restart();

    PacketResult PacketIn(ogg_packet& packet);
    // The position of the last packet decoded, 0 before the first.
    ogg_int64_t GetGranulePosition() const { return m_GranulePosition; }
    void SetGranulePosition(ogg_int64_t position) { m_GranulePosition = position; }
    // Seconds at which the frame of a granule position ends; its frame
    // number, counted from 0.
    double GranuleTime(ogg_int64_t position) const { return th_granule_time(m_Decoder, position); }
    ogg_int64_t GranuleFrame(ogg_int64_t position) const { return th_granule_frame(m_Decoder, position); }

    // The last decoded frame's picture (before the first frame, whatever the
    // decoder holds); false when the picture does not lie within its planes.
    bool GetPicture(YuvPicture& picture);

    uint32_t GetPictureWidth() const { return m_Info.pic_width; }
    uint32_t GetPictureHeight() const { return m_Info.pic_height; }
    uint32_t GetFrameRateNumerator() const { return m_Info.fps_numerator; }
    uint32_t GetFrameRateDenominator() const { return m_Info.fps_denominator; }

private:
    th_info m_Info;
    th_comment m_Comment;
    th_setup_info* m_Setup;
    th_dec_ctx* m_Decoder;
    ogg_int64_t m_GranulePosition;
};

template <class NextPage>
bool TheoraDecoder::ReadHeaders(ogg_stream_state& stream, int headersRead, NextPage nextPage)
{
    while (headersRead < 3)
    {
        ogg_packet packet;
        int result = ogg_stream_packetout(&stream, &packet);
        if (result < 0)
            return false;
        if (result == 1)
        {
            if (!HeaderIn(packet))
                return false;
            ++headersRead;
            continue;
        }
        ogg_page page;
        if (!nextPage(page))
            return false;
        ogg_stream_pagein(&stream, &page);
    }
    return true;
}
