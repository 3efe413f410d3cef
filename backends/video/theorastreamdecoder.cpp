#include "backends/video/theorastreamdecoder.h"

#include "backends/video/yuvconvert.h"
#include "platform/win32/littleendian.h"

#include <cstring>

namespace
{
const int FeedSize = 4096;
// The end of the file searched for the stream's last granule position.
const int MeasureStep = 4096;
const int MeasureLimit = 65536;

bool IsVorbisIdentification(const ogg_packet& packet)
{
    return packet.bytes >= 30 && packet.packet[0] == 1 && std::memcmp(packet.packet + 1, "vorbis", 6) == 0;
}
} // namespace

TheoraStreamDecoder::TheoraStreamDecoder(TheoraDataSource* source)
    : m_Source(source), m_HasStream(false), m_Setup(nullptr), m_Decoder(nullptr), m_FrameCount(0),
      m_LastFrame(-1), m_HasFrame(false), m_SoundChannels(0), m_SoundFrequency(0)
{
    ogg_sync_init(&m_Sync);
    th_info_init(&m_Info);
    th_comment_init(&m_Comment);
}

TheoraStreamDecoder::~TheoraStreamDecoder()
{
    if (m_Decoder)
        th_decode_free(m_Decoder);
    th_setup_free(m_Setup);
    th_comment_clear(&m_Comment);
    th_info_clear(&m_Info);
    if (m_HasStream)
        ogg_stream_clear(&m_Stream);
    ogg_sync_clear(&m_Sync);
}

bool TheoraStreamDecoder::feed()
{
    char* buffer = ogg_sync_buffer(&m_Sync, FeedSize);
    int count = buffer ? m_Source->read(buffer, FeedSize) : 0;
    if (count <= 0)
        return false;
    ogg_sync_wrote(&m_Sync, count);
    return true;
}

bool TheoraStreamDecoder::nextPage(ogg_page& page)
{
    for (;;)
    {
        int result = ogg_sync_pageout(&m_Sync, &page);
        if (result == 1)
            return true;
        if (result == 0 && !feed())
            return false;
    }
}

void TheoraStreamDecoder::inspectBeginningPage(ogg_page& page)
{
    ogg_stream_state stream;
    ogg_stream_init(&stream, ogg_page_serialno(&page));
    ogg_packet packet;
    bool taken = false;
    if (ogg_stream_pagein(&stream, &page) == 0 && ogg_stream_packetout(&stream, &packet) == 1)
    {
        if (!m_HasStream && th_decode_headerin(&m_Info, &m_Comment, &m_Setup, &packet) > 0)
        {
            m_Stream = stream;
            m_HasStream = taken = true;
        }
        else if (m_SoundChannels == 0 && IsVorbisIdentification(packet))
        {
            m_SoundChannels = packet.packet[11];
            m_SoundFrequency = bw::platform::ReadI32LE(packet.packet + 12);
        }
    }
    if (!taken)
        ogg_stream_clear(&stream);
}

bool TheoraStreamDecoder::readBeginningPages(ogg_page& firstDataPage)
{
    while (nextPage(firstDataPage))
    {
        if (!ogg_page_bos(&firstDataPage))
            return m_HasStream;
        inspectBeginningPage(firstDataPage);
    }
    return false;
}

bool TheoraStreamDecoder::readHeaders(int headersRead)
{
    while (headersRead < 3)
    {
        ogg_packet packet;
        int result = ogg_stream_packetout(&m_Stream, &packet);
        if (result < 0)
            return false;
        if (result == 1)
        {
            if (th_decode_headerin(&m_Info, &m_Comment, &m_Setup, &packet) <= 0)
                return false;
            ++headersRead;
            continue;
        }
        ogg_page page;
        if (!nextPage(page))
            return false;
        ogg_stream_pagein(&m_Stream, &page);
    }
    return true;
}

bool TheoraStreamDecoder::pictureFits() const
{
    return m_Info.pic_width > 0 && m_Info.pic_height > 0 && m_Info.pic_width <= MaxPictureSide &&
           m_Info.pic_height <= MaxPictureSide && m_Info.pic_x + m_Info.pic_width <= m_Info.frame_width &&
           m_Info.pic_y + m_Info.pic_height <= m_Info.frame_height && m_Info.fps_numerator > 0 &&
           m_Info.fps_denominator > 0;
}

bool TheoraStreamDecoder::open()
{
    ogg_page page;
    if (!readBeginningPages(page))
        return false;
    ogg_stream_pagein(&m_Stream, &page);
    if (!readHeaders(1) || !pictureFits())
        return false;
    m_Decoder = th_decode_alloc(&m_Info, m_Setup);
    if (!m_Decoder)
        return false;
    measure();
    return true;
}

double TheoraStreamDecoder::getFrameDuration() const
{
    return static_cast<double>(m_Info.fps_denominator) / m_Info.fps_numerator;
}

// The last page of the stream within the file's end gives the frame count.
// The reading position is restored afterwards.
void TheoraStreamDecoder::measure()
{
    uint64_t position = m_Source->tell();
    uint64_t size = m_Source->size();
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    for (int window = MeasureStep; window <= MeasureLimit && m_FrameCount == 0; window += MeasureStep)
    {
        uint64_t start = size > static_cast<uint64_t>(window) ? size - window : 0;
        ogg_sync_reset(&sync);
        m_Source->seek(start);
        char* buffer = ogg_sync_buffer(&sync, window);
        int count = buffer ? m_Source->read(buffer, window) : 0;
        if (count <= 0)
            break;
        ogg_sync_wrote(&sync, count);
        ogg_page page;
        int result;
        while ((result = ogg_sync_pageout(&sync, &page)) != 0)
        {
            if (result == 1 && ogg_page_serialno(&page) == m_Stream.serialno &&
                ogg_page_granulepos(&page) > 0)
                m_FrameCount = static_cast<long>(th_granule_frame(m_Decoder, ogg_page_granulepos(&page))) + 1;
        }
        if (start == 0)
            break;
    }
    ogg_sync_clear(&sync);
    m_Source->seek(position);
}

bool TheoraStreamDecoder::decodeFrame(uint32_t* pixels, long& frameNumber)
{
    for (;;)
    {
        ogg_packet packet;
        int result = ogg_stream_packetout(&m_Stream, &packet);
        if (result == 0)
        {
            ogg_page page;
            if (!nextPage(page))
                return false;
            ogg_stream_pagein(&m_Stream, &page);
            continue;
        }
        ogg_int64_t granule = -1;
        int decoded = result < 0 ? TH_EBADPACKET : th_decode_packetin(m_Decoder, &packet, &granule);
        // A repeated frame before the first frame has no picture to repeat.
        if (decoded < 0 || (decoded == TH_DUPFRAME && !m_HasFrame))
            continue;
        m_HasFrame = true;
        long number =
            granule >= 0 ? static_cast<long>(th_granule_frame(m_Decoder, granule)) : m_LastFrame + 1;
        m_LastFrame = frameNumber = number;
        th_ycbcr_buffer buffer;
        if (th_decode_ycbcr_out(m_Decoder, buffer) != 0)
            continue;
        int xShift = buffer[1].width < buffer[0].width ? 1 : 0;
        int yShift = buffer[1].height < buffer[0].height ? 1 : 0;
        YuvPicture picture = {buffer[0].data,
                              buffer[1].data,
                              buffer[2].data,
                              buffer[0].stride,
                              buffer[1].stride,
                              xShift,
                              yShift,
                              static_cast<int>(m_Info.pic_x),
                              static_cast<int>(m_Info.pic_y),
                              getWidth(),
                              getHeight()};
        if (!PictureFitsPlanes(picture, buffer[0].width, buffer[0].height, buffer[1].width, buffer[1].height))
            continue;
        ConvertYuvToRgb(picture, pixels, getWidth());
        return true;
    }
}
