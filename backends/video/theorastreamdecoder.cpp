/*
 * Pulls bytes from the data source into one Ogg sync state, cuts them into pages and turns the
 * pages of the chosen Theora stream into converted pictures. open() has to succeed before
 * decodeFrame(): it finds the stream on the beginning pages, reads the remaining headers, starts
 * the decoder and measures the length. Headers and frames both draw their pages through
 * nextPage(). m_Stream is initialised only once m_HasStream is true.
 */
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
    : m_Source(source), m_HasStream(false), m_FrameCount(0), m_LastFrame(-1), m_HasFrame(false),
      m_SoundChannels(0), m_SoundFrequency(0)
{
    ogg_sync_init(&m_Sync);
}

TheoraStreamDecoder::~TheoraStreamDecoder()
{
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
        // Zero means the buffered bytes hold no whole page yet, so more are read. A negative
        // result means bytes were skipped to regain page sync, and asking again is enough.
        if (result == 0 && !feed())
            return false;
    }
}

void TheoraStreamDecoder::inspectBeginningPage(ogg_page& page)
{
    // A trial stream state for this page's serial number. If the page opens the Theora stream, the
    // struct is copied into m_Stream, which then owns its buffers; clearing it here as well would
    // free them twice.
    ogg_stream_state stream;
    ogg_stream_init(&stream, ogg_page_serialno(&page));
    ogg_packet packet;
    bool taken = false;
    if (ogg_stream_pagein(&stream, &page) == 0 && ogg_stream_packetout(&stream, &packet) == 1)
    {
        if (!m_HasStream && m_Decoder.HeaderIn(packet))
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

bool TheoraStreamDecoder::open()
{
    ogg_page page;
    if (!readBeginningPages(page))
        return false;
    // This page has already left m_Sync, so it goes to the stream now or its packets would be
    // lost. ogg_stream_pagein refuses a page with another serial number, which is how other
    // streams get skipped.
    ogg_stream_pagein(&m_Stream, &page);
    if (!m_Decoder.ReadHeaders(m_Stream, 1, [this](ogg_page& next) { return nextPage(next); }) ||
        !m_Decoder.Start(TheoraDecoder::RefuseUnknownColourSpace))
        return false;
    measure();
    return true;
}

double TheoraStreamDecoder::getFrameDuration() const
{
    return static_cast<double>(m_Decoder.GetFrameRateDenominator()) / m_Decoder.GetFrameRateNumerator();
}

// The last page of the stream within the file's end gives the frame count.
// The reading position is restored afterwards.
void TheoraStreamDecoder::measure()
{
    // The search has a sync state of its own, so the bytes waiting in m_Sync stay intact; feed()
    // must later resume exactly behind them.
    uint64_t position = m_Source->tell();
    uint64_t size = m_Source->size();
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    for (int window = MeasureStep; window <= MeasureLimit && m_FrameCount == 0; window += MeasureStep)
    {
        // With 10000 bytes and no page found, the windows start at 5904, then 1808, then 0, which
        // ends the search.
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
            // Later matches overwrite earlier ones, so the last page counts. A granule position of
            // -1 marks a page on which no packet ends. Last frame 299 gives a count of 300.
            if (result == 1 && ogg_page_serialno(&page) == m_Stream.serialno &&
                ogg_page_granulepos(&page) > 0)
                m_FrameCount = static_cast<long>(m_Decoder.GranuleFrame(ogg_page_granulepos(&page))) + 1;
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
        TheoraDecoder::PacketResult decoded =
            result < 0 ? TheoraDecoder::PacketBad : m_Decoder.PacketIn(packet);
        // A repeated frame before the first frame has no picture to repeat.
        if (decoded == TheoraDecoder::PacketBad || (decoded == TheoraDecoder::PacketRepeat && !m_HasFrame))
            continue;
        m_HasFrame = true;
        ogg_int64_t granule = m_Decoder.GetGranulePosition();
        // Without a granule position the frame follows the previous one; m_LastFrame starts at -1,
        // so the first is then 0.
        long number = granule >= 0 ? static_cast<long>(m_Decoder.GranuleFrame(granule)) : m_LastFrame + 1;
        m_LastFrame = frameNumber = number;
        YuvPicture picture;
        if (!m_Decoder.GetPicture(picture))
            continue;
        ConvertYuvToRgb(picture, pixels, getWidth());
        return true;
    }
}
