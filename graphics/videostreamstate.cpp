/*
 * Pulls Theora packets out of an Ogg file held in memory and decodes them one at a time. Bytes go
 * from the file into the sync state, which cuts pages, then into the stream state, which cuts
 * packets, then into the decoder. Open has to succeed before ReadFrame, ComputeDuration or
 * GetDecodedTime is called, as these use the decoder without a check. A jump in the file must also
 * reset both libogg states, or bytes of the old position would mix with those of the new one.
 */
#include "graphics/videostreamstate.h"

#include "core/gamepack.h"

#include <algorithm>
#include <cstring>

namespace bw
{
namespace graphics
{
namespace
{
// The end of the file searched for the stream's last granule position.
const uint32_t MeasureStep = 4096;
// At most 16 windows are tried, each 4096 bytes longer than the one before.
const uint32_t MeasureLimit = 65536;

// Whole milliseconds, truncated, within 0..2^32 - 1.
uint32_t ToMilliseconds(double seconds)
{
    double ms = seconds * 1000.0;
    // Written as a negated test so that NaN gives 0 as well; converting it to an integer would be
    // undefined.
    if (!(ms > 0.0))
        return 0;
    return ms >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(ms);
}
} // namespace

VideoStreamState::VideoStreamState()
{
    Clear();
}

// Zeroes the libogg structs without freeing what they own, so Close has to clear them through
// libogg first.
void VideoStreamState::Clear()
{
    std::memset(&m_Stream, 0, sizeof(m_Stream));
    std::memset(&m_Sync, 0, sizeof(m_Sync));
    std::memset(&m_Page, 0, sizeof(m_Page));
    std::memset(&m_Packet, 0, sizeof(m_Packet));
    m_Decoder.reset();
    m_Data = m_ReadPosition = nullptr;
    m_Size = 0;
    m_HasStream = m_HasFrame = false;
}

// A size of 5000 rounds up to 8192 and gives 1024; a size of 3 gives 4 / 8 = 0, raised to 1. The
// early return for large files also keeps power from being shifted out to 0, which would loop
// forever.
uint32_t VideoStreamState::FeedSizeFor(uint32_t fileSize)
{
    if (fileSize >= 65536)
        return 32768;
    uint32_t power = 1;
    while (power < fileSize)
        power <<= 1;
    return std::max(power / 8, 1u);
}

bool VideoStreamState::Open(const char* path, uint32_t& feedSize)
{
    Close();
    uint32_t size = 0;
    const void* data = core::CGamePack::GetInstance()->LoadFile(path, &size);
    if (!data)
        return false;
    feedSize = FeedSizeFor(size);
    // Once m_Data is set, Close can undo a failed Open; with a null m_Data it returns at once.
    m_Data = m_ReadPosition = static_cast<const unsigned char*>(data);
    m_Size = size;
    ogg_sync_init(&m_Sync);
    m_Decoder.reset(new TheoraDecoder);
    // Lets the decoder ask for more pages while it reads the headers. The copied page still points
    // into the sync state's buffer, so it holds only until the next page is fetched.
    auto nextPage = [this, feedSize](ogg_page& page)
    {
        if (!NextPage(feedSize))
            return false;
        page = m_Page;
        return true;
    };
    if (size == 0 || !FindTheoraStream(feedSize) || !m_Decoder->ReadHeaders(m_Stream, 1, nextPage) ||
        !m_Decoder->Start(TheoraDecoder::UnknownColourSpaceUnspecified))
    {
        Close();
        return false;
    }
    return true;
}

void VideoStreamState::Close()
{
    if (!m_Data)
        return;
    // The stream state owns memory only while m_HasStream is set; FindTheoraStream clears the
    // streams it turns down by itself.
    if (m_HasStream)
        ogg_stream_clear(&m_Stream);
    ogg_sync_clear(&m_Sync);
    core::CGamePack::GetInstance()->FreeFile(m_Data);
    Clear();
}

bool VideoStreamState::Feed(uint32_t feedSize)
{
    uint32_t left = static_cast<uint32_t>(m_Data + m_Size - m_ReadPosition);
    uint32_t count = std::min(feedSize, left);
    if (count == 0)
        return false;
    char* buffer = ogg_sync_buffer(&m_Sync, static_cast<long>(count));
    if (!buffer)
        return false;
    std::memcpy(buffer, m_ReadPosition, count);
    ogg_sync_wrote(&m_Sync, static_cast<long>(count));
    m_ReadPosition += count;
    return true;
}

bool VideoStreamState::NextPage(uint32_t feedSize)
{
    while (ogg_sync_pageout(&m_Sync, &m_Page) != 1)
        if (!Feed(feedSize))
            return false;
    return true;
}

// Beginning-of-stream pages: the first that holds a Theora header becomes the
// stream; other codecs' streams and later beginning pages are passed over.
bool VideoStreamState::FindTheoraStream(uint32_t feedSize)
{
    for (;;)
    {
        if (!NextPage(feedSize))
            return false;
        // The first page that begins no stream ends the search. It may already carry the next
        // header packets, so it is kept in m_Page and handed to the stream below.
        if (!ogg_page_bos(&m_Page))
            break;
        if (m_HasStream)
            continue;
        ogg_stream_init(&m_Stream, ogg_page_serialno(&m_Page));
        if (ogg_stream_pagein(&m_Stream, &m_Page) != 0 || ogg_stream_packetout(&m_Stream, &m_Packet) != 1)
        {
            ogg_stream_clear(&m_Stream);
            return false;
        }
        if (m_Decoder->HeaderIn(m_Packet))
            m_HasStream = true;
        else
            ogg_stream_clear(&m_Stream);
    }
    if (!m_HasStream)
        return false;
    // Pages of other streams are refused here.
    ogg_stream_pagein(&m_Stream, &m_Page);
    return true;
}

// Searches a growing window at the file's end for a page of the stream with a time above 0; both
// results stay 0 when there is none. One frame's time is added at the end, 40 ms at a rate of
// 25/1. The reading position is lost, so call it before reading frames.
void VideoStreamState::ComputeDuration(uint32_t& duration, uint32_t& frameCount)
{
    duration = frameCount = 0;
    for (uint32_t window = MeasureStep; window <= MeasureLimit && duration == 0; window += MeasureStep)
    {
        uint32_t count = std::min(window, m_Size);
        ogg_sync_reset(&m_Sync);
        char* buffer = ogg_sync_buffer(&m_Sync, static_cast<long>(count));
        if (!buffer)
            break;
        std::memcpy(buffer, m_Data + m_Size - count, count);
        ogg_sync_wrote(&m_Sync, static_cast<long>(count));
        // The last page of the stream in the window decides.
        ogg_page page;
        // The window may begin in the middle of a page. A negative result means bytes were skipped
        // to find the next page, and the loop goes on.
        int result = ogg_sync_pageseek(&m_Sync, &page);
        for (; result != 0; result = ogg_sync_pageout(&m_Sync, &page))
        {
            if (result < 0 || ogg_page_serialno(&page) != m_Stream.serialno)
                continue;
            uint32_t time = ToMilliseconds(m_Decoder->GranuleTime(ogg_page_granulepos(&page)));
            if (time == 0)
                continue;
            duration = time;
            frameCount = static_cast<uint32_t>(m_Decoder->GranuleFrame(ogg_page_granulepos(&page)) + 1);
        }
        if (count == m_Size)
            break;
    }
    // Plus one frame.
    if (duration)
        duration += ToMilliseconds(static_cast<double>(m_Decoder->GetFrameRateDenominator()) /
                                   m_Decoder->GetFrameRateNumerator());
    Rewind();
}

void VideoStreamState::Rewind()
{
    ogg_sync_reset(&m_Sync);
    // Packets still queued from the old position would come before the
    // headers of the new one.
    ogg_stream_reset(&m_Stream);
    m_ReadPosition = m_Data;
}

void VideoStreamState::Restart()
{
    if (m_Decoder)
        m_Decoder->Restart();
    m_HasFrame = false;
    Rewind();
}

VideoStreamState::ReadResult VideoStreamState::ReadFrame(uint32_t feedSize)
{
    while (ogg_stream_packetout(&m_Stream, &m_Packet) != 1)
    {
        if (!Feed(feedSize))
            return ReadNoData;
        // Every page completed by the fed bytes goes to the stream, so several packets may queue
        // up and later calls can return without feeding. The stream refuses pages with another
        // serial number.
        int result;
        while ((result = ogg_sync_pageout(&m_Sync, &m_Page)) != 0)
            if (result > 0)
                ogg_stream_pagein(&m_Stream, &m_Page);
    }
    if (m_Decoder->PacketIn(m_Packet) == TheoraDecoder::PacketBad)
        return ReadBadPacket;
    // An empty packet repeats the previous frame in Theora, so it does not by itself make a
    // picture available.
    if (m_Packet.bytes > 0)
        m_HasFrame = true;
    return ReadDecoded;
}

uint32_t VideoStreamState::GetDecodedTime()
{
    return ToMilliseconds(m_Decoder->GranuleTime(m_Decoder->GetGranulePosition()));
}

bool VideoStreamState::GetPicture(YuvPicture& picture)
{
    // Before its first frame the decoder has no picture to hand out.
    return m_HasFrame && m_Decoder->GetPicture(picture);
}
} // namespace graphics
} // namespace bw
