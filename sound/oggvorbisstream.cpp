/*
 * Decodes an Ogg Vorbis file, held in memory as one image, into interleaved 16-bit PCM. Bytes go
 * from the image in chunks into libogg's sync buffer, come out as pages and then packets, and pass
 * through Vorbis synthesis to float samples that StoreFrames converts. The three headers have to
 * be read before any audio packet, so opening and restarting both run ReadHeaders. Seeking moves
 * the same reader about in the image and then decodes and drops samples up to the target, while
 * the duration is found with a reader of its own, which leaves the playing position alone.
 */
#include "sound/oggvorbisstream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/datareport.h"
#include "core/gamepack.h"
#include "core/log.h"
#include "sound/audiomessages.h"

namespace bw
{
namespace sound
{
namespace
{
void LogStreamWarning(const char* text)
{
    diag::CLog::GetInstance()->Write("sound", diag::LogWarning, "%s", text);
}

// Once per file and reason, whoever opens it: the sound stays silent.
void ReportUnplayable(const std::string& path, const char* problem, const std::string& why)
{
    diag::ReportData("sound", path, "", problem, why, "silence");
}

// Vorbis hands out one array per channel; the output takes one sample of each in turn, so stereo
// becomes left 0, right 0, left 1, right 1.
template <int Channels> void StoreInterleaved(float** pcm, int frames, int16_t* out)
{
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < Channels; ++c)
            *out++ = FloatToPcm16(pcm[c][i]);
}

void StoreFrames(float** pcm, int frames, int channels, unsigned char* out)
{
    // The caller's buffer is plain bytes and may start at an odd address, where writing through an
    // int16_t pointer is undefined; such a buffer takes the memcpy path below.
    if (reinterpret_cast<uintptr_t>(out) % alignof(int16_t) == 0)
    {
        int16_t* samples = reinterpret_cast<int16_t*>(out);
        if (channels == 2)
            StoreInterleaved<2>(pcm, frames, samples);
        else
            StoreInterleaved<1>(pcm, frames, samples);
        return;
    }
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
        {
            const int16_t value = FloatToPcm16(pcm[c][i]);
            std::memcpy(out, &value, sizeof value);
            out += sizeof value;
        }
}
} // namespace

COggMemoryReader::COggMemoryReader()
    : m_Data(nullptr), m_Size(0), m_Offset(0), m_EndOfData(false), m_Chunk(8192), m_FollowFirstStream(false),
      m_Initialised(false)
{
    std::memset(&m_Stream, 0, sizeof m_Stream);
    std::memset(&m_Sync, 0, sizeof m_Sync);
    std::memset(&m_Page, 0, sizeof m_Page);
}

COggMemoryReader::~COggMemoryReader()
{
    Clear();
}

void COggMemoryReader::Init(const unsigned char* data, size_t size, int serial, int chunk,
                            bool followFirstStream)
{
    Clear();
    ogg_stream_init(&m_Stream, serial);
    ogg_sync_init(&m_Sync);
    m_Data = data;
    m_Size = size;
    m_Offset = 0;
    m_EndOfData = false;
    m_Chunk = chunk > 0 ? chunk : 8192;
    m_FollowFirstStream = followFirstStream;
    m_Initialised = true;
}

void COggMemoryReader::Clear()
{
    // Guards against clearing libogg state that was never set up, and makes a second call, as from
    // Close and then the destructor, do nothing.
    if (!m_Initialised)
        return;
    ogg_stream_clear(&m_Stream);
    ogg_sync_clear(&m_Sync);
    // The page points into the sync buffer just freed, so its pointers must go too.
    std::memset(&m_Page, 0, sizeof m_Page);
    m_Data = nullptr;
    m_Size = 0;
    m_Initialised = false;
}

bool COggMemoryReader::ReadPage()
{
    while (ogg_sync_pageout(&m_Sync, &m_Page) != 1)
    {
        // The end is noted only when another page is asked for and no byte is left, not when the
        // last byte is copied. The flag then stays until Reposition or Init.
        if (m_Offset >= m_Size)
        {
            m_EndOfData = true;
            return false;
        }
        // The last chunk is cut to what remains: an image of 20000 bytes with chunks of 8192 is
        // copied as 8192, 8192 and 3616.
        const size_t count = std::min(static_cast<size_t>(m_Chunk), m_Size - m_Offset);
        char* buffer = ogg_sync_buffer(&m_Sync, static_cast<long>(count));
        std::memcpy(buffer, m_Data + m_Offset, count);
        ogg_sync_wrote(&m_Sync, static_cast<long>(count));
        m_Offset += count;
    }
    return true;
}

bool COggMemoryReader::ReadPacket(ogg_packet* packet)
{
    for (;;)
    {
        // Packets already assembled are handed out before another page is read; a packet that
        // spans pages comes out once its last page has gone in.
        const int result = ogg_stream_packetout(&m_Stream, packet);
        if (result == 1)
            return true;
        if (result == -1)
            continue; // a gap in the data; the next packet follows
        bool accepted = false;
        while (!accepted)
        {
            if (!ReadPage())
                return false;
            // Taking over a page's serial also resets the stream, dropping any unfinished packet.
            // That does no harm while looking for the first Vorbis header, which fits in one page,
            // but later packets may span pages, so the serial must be pinned by then.
            if (m_FollowFirstStream)
                ogg_stream_reset_serialno(&m_Stream, ogg_page_serialno(&m_Page));
            else if (ogg_page_serialno(&m_Page) != m_Stream.serialno)
                continue;
            accepted = ogg_stream_pagein(&m_Stream, &m_Page) == 0;
            if (!accepted)
                LogStreamWarning("ogg_stream_pagein failed");
        }
    }
}

void COggMemoryReader::Reposition(size_t offset)
{
    m_Offset = std::min(offset, m_Size);
    // Bytes buffered from the old place must not be joined to those from the new one. The offset
    // may lie inside a page; libogg then searches on for the next page start.
    ogg_sync_reset(&m_Sync);
    m_EndOfData = false;
}

void COggMemoryReader::ResetStream()
{
    // Keeps the serial number, so the stream stays pinned to the same Vorbis stream.
    ogg_stream_reset(&m_Stream);
}

COggVorbisStream::COggVorbisStream(int chunkSize)
    : m_Image(nullptr), m_ImageSize(0), m_ChunkSize(chunkSize), m_End(false), m_VorbisStage(0), m_Rate(0),
      m_Stereo(false)
{
    std::memset(&m_Info, 0, sizeof m_Info);
    std::memset(&m_Comment, 0, sizeof m_Comment);
    std::memset(&m_Dsp, 0, sizeof m_Dsp);
    std::memset(&m_Block, 0, sizeof m_Block);
}

COggVorbisStream::~COggVorbisStream()
{
    Close();
}

bool COggVorbisStream::Open(const char* path)
{
    Close();
    uint32_t size = 0;
    core::CGamePack* pack = core::CGamePack::GetInstance();
    const void* image = pack->LoadFile(path, &size);
    m_Path = path ? path : "";
    if (!image)
    {
        ReportUnplayable(m_Path, "cannot be read",
                         pack->IsFileExist(path) ? "an empty file" : "no such file");
        return false;
    }
    m_Image = static_cast<const unsigned char*>(image);
    m_ImageSize = size;
    // The image is stored before this call because ReadHeaders feeds the reader from it, and
    // because Close takes a set image as the sign that there is something to release.
    if (const char* why = ReadHeaders())
    {
        ReportUnplayable(m_Path, "cannot be decoded", why);
        Close();
        return false;
    }
    return true;
}

void COggVorbisStream::Close()
{
    if (!m_Image)
        return;
    // The decoder and the reader, which still points into the image, are cleared before the image
    // is given back.
    ClearVorbis();
    m_Reader.Clear();
    core::CGamePack::GetInstance()->FreeFile(m_Image);
    m_Image = nullptr;
    m_ImageSize = 0;
    m_End = false;
    m_Rate = 0;
    m_Stereo = false;
}

bool COggVorbisStream::Restart()
{
    if (!IsOpen())
        return false;
    // ReadHeaders sets the Vorbis structures up afresh, so what the old ones own has to be freed
    // first. The image itself is kept and not fetched again.
    ClearVorbis();
    if (const char* why = ReadHeaders())
    {
        ReportUnplayable(m_Path, "cannot be decoded", why);
        Close();
        return false;
    }
    return true;
}

// The text returned is a literal or lies in m_ChannelsText, so it needs no freeing.
const char* COggVorbisStream::ReadHeaders()
{
    m_End = false;
    vorbis_info_init(&m_Info);
    vorbis_comment_init(&m_Comment);
    m_VorbisStage = 1;
    m_Reader.Init(m_Image, m_ImageSize, -1, m_ChunkSize, true);

    ogg_packet packet;
    for (int headers = 0; headers < 3;)
    {
        if (!m_Reader.ReadPacket(&packet))
            return headers == 0 ? "no Vorbis stream" : "cut short inside its headers";
        if (headers == 0)
        {
            // Packets ahead of the Vorbis identification header, such as those of another stream
            // in the file, are passed over without counting as headers.
            if (!vorbis_synthesis_idheader(&packet))
                continue;
            m_Reader.SetFollowFirstStream(false); // pins the first Vorbis stream's serial
        }
        if (vorbis_synthesis_headerin(&m_Info, &m_Comment, &packet) != 0)
            return "a broken header";
        // Told before the other headers, which may not fit such a count.
        if (headers == 0 && m_Info.channels != 1 && m_Info.channels != 2)
        {
            m_ChannelsText = std::to_string(m_Info.channels) + " channels, only mono or stereo plays";
            return m_ChannelsText.c_str();
        }
        ++headers;
    }
    if (vorbis_synthesis_init(&m_Dsp, &m_Info) != 0)
        return "a decoder that cannot start";
    // The stage rises only after a step has succeeded, so that ClearVorbis undoes just the steps
    // that were done.
    m_VorbisStage = 2;
    if (vorbis_block_init(&m_Dsp, &m_Block) != 0)
        return "a decoder that cannot start";
    m_VorbisStage = 3;
    m_Stereo = m_Info.channels == 2;
    m_Rate = static_cast<int>(m_Info.rate);
    return nullptr;
}

void COggVorbisStream::ClearVorbis()
{
    // Undone in reverse order, since the block refers to the synthesis state and that to the info.
    if (m_VorbisStage >= 3)
        vorbis_block_clear(&m_Block);
    if (m_VorbisStage >= 2)
        vorbis_dsp_clear(&m_Dsp);
    if (m_VorbisStage >= 1)
    {
        vorbis_comment_clear(&m_Comment);
        vorbis_info_clear(&m_Info);
    }
    m_VorbisStage = 0;
}

// The samples stay in the decoder until vorbis_synthesis_read consumes them, so a second call
// without it returns the same ones. One packet may give none, as the first after a start does,
// because output needs two overlapping blocks; hence the loop.
int COggVorbisStream::DecodePcm(float*** pcm)
{
    int available = vorbis_synthesis_pcmout(&m_Dsp, pcm);
    while (available == 0)
    {
        ogg_packet packet;
        if (!m_Reader.ReadPacket(&packet))
            return 0;
        const int result = vorbis_synthesis(&m_Block, &packet);
        if (result == 0)
        {
            // A damaged packet is logged and decoding goes on with the next; a packet that is not
            // audio is skipped silently.
            if (vorbis_synthesis_blockin(&m_Dsp, &m_Block) != 0)
                LogStreamWarning("vorbis_synthesis_blockin failed");
        }
        else if (result != OV_ENOTAUDIO)
            LogStreamWarning("vorbis_synthesis failed");
        available = vorbis_synthesis_pcmout(&m_Dsp, pcm);
    }
    return available;
}

void COggVorbisStream::NoteEnd()
{
    // A Read that is filled exactly by the last samples does not yet set the end, because no
    // further page was asked for. The next Read returns 0 and sets it.
    if (m_Reader.IsExhausted() && vorbis_synthesis_pcmout(&m_Dsp, nullptr) == 0)
        m_End = true;
}

int COggVorbisStream::Read(void* buffer, int bytes)
{
    if (IsEnd() || bytes <= 0)
        return 0;
    const int channels = GetChannels();
    // Only whole frames are produced: 4099 bytes of stereo allow 2049 values, so at most 1024
    // frames or 4096 bytes. Room for less than one frame gives 0 though the end is not reached.
    int values = bytes / 2;
    int produced = 0;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    while (values >= channels)
    {
        float** pcm = nullptr;
        const int available = DecodePcm(&pcm);
        if (available == 0)
            break;
        const int frames = std::min(available, values / channels);
        if (out)
            StoreFrames(pcm, frames, channels, out + produced * 2);
        // Consumes only the frames taken; the rest waits in the decoder for the next Read.
        vorbis_synthesis_read(&m_Dsp, frames);
        values -= frames * channels;
        produced += frames * channels;
    }
    NoteEnd();
    return produced * 2;
}

double COggVorbisStream::GetDuration()
{
    if (!IsOpen() || m_Rate <= 0)
        return 0.0;
    const size_t window = 8192;
    const int serial = m_Reader.Serial();
    COggMemoryReader scan;
    scan.Init(m_Image, m_ImageSize, serial, m_ChunkSize, false);
    // Searches the tail first and steps back while no position turns up: an image of 20000 bytes
    // is scanned from 11808, then 3616, then 0.
    size_t start = m_ImageSize > window ? m_ImageSize - window : 0;
    scan.Reposition(start);

    ogg_int64_t granule = 0;
    ogg_int64_t last = -1;
    for (;;)
    {
        if (scan.ReadPage())
        {
            const ogg_page& page = scan.Page();
            if (ogg_page_serialno(&page) != serial)
                continue;
            // A page on which no packet ends has position -1 and must not replace the last known
            // one.
            if (ogg_page_granulepos(&page) >= 0)
                last = ogg_page_granulepos(&page);
            if (ogg_page_eos(&page))
            {
                granule = std::max<ogg_int64_t>(ogg_page_granulepos(&page), 0);
                break;
            }
            continue;
        }
        if (last >= 0)
        {
            // The stream ends before its end-of-stream page: what is whole plays.
            granule = last;
            ReportUnplayable(m_Path, "is cut short", "no end-of-stream page");
            break;
        }
        if (start == 0)
            break;
        start = start > window ? start - window : 0;
        scan.Reposition(start);
    }
    return static_cast<double>(granule) / m_Rate;
}

int64_t COggVorbisStream::FindSeekPage(int64_t target, size_t* offset)
{
    int64_t best = -1;
    size_t lo = 0;
    size_t hi = m_ImageSize;
    const int serial = m_Reader.Serial();
    // Bisects over byte offsets, judging each by the first page found from there on, which relies
    // on positions rising through the file. It leaves the reader wherever the last probe ended, so
    // the caller must reposition it.
    while (lo < hi)
    {
        const size_t mid = lo + (hi - lo) / 2;
        m_Reader.Reposition(mid);
        const bool page = m_Reader.ReadPage();
        const ogg_int64_t granule = page ? ogg_page_granulepos(&m_Reader.Page()) : 0;
        if (page && ogg_page_serialno(&m_Reader.Page()) == serial && granule <= target)
        {
            // A page on which no packet ends carries -1: it only shows the way.
            if (granule >= 0 && granule > best)
            {
                best = granule;
                *offset = mid;
            }
            lo = mid + 1;
        }
        else
            hi = mid;
    }
    return best;
}

bool COggVorbisStream::DropFromStart(int64_t target)
{
    // From the first page on, positions are known: sample 0 comes first.
    const int64_t frameBytes = 2 * GetChannels();
    for (int64_t left = target * frameBytes; left > 0;)
    {
        // The cap keeps the count within Read's int and is a multiple of both frame sizes, so no
        // frame is split.
        const int bytes = Read(nullptr, static_cast<int>(std::min<int64_t>(left, 1 << 20)));
        if (bytes == 0)
            return false;
        left -= bytes;
    }
    return true;
}

bool COggVorbisStream::DropUntil(int64_t target)
{
    // After a restart the decoder does not know where its samples lie until a
    // packet with a granule position has gone in; what comes before is dropped.
    for (;;)
    {
        float** pcm = nullptr;
        const int available = DecodePcm(&pcm);
        if (available == 0)
        {
            NoteEnd();
            return false;
        }
        if (m_Dsp.granulepos >= 0)
        {
            // The decoder's position is that of the end of the available samples. At 5000 with
            // 1024 available the first is 3976; a target of 4500 skips 524, while 6000 would skip
            // 2024, so the whole block is dropped.
            const int64_t first = m_Dsp.granulepos - available;
            const int64_t skip = std::max<int64_t>(target - first, 0);
            if (skip < available)
            {
                vorbis_synthesis_read(&m_Dsp, static_cast<int>(skip));
                return true;
            }
        }
        vorbis_synthesis_read(&m_Dsp, available);
    }
}

bool COggVorbisStream::Seek(double seconds)
{
    // Written as a negation so that NaN is refused too.
    if (!(seconds >= 0.001) || !IsOpen())
        return false;
    // For example, 1.5 seconds at 44100 is sample 66150; with a long block of 2048 the page search
    // aims at 64102. Products too large for int64_t are capped, as converting them is undefined.
    const double samples = static_cast<double>(m_Rate) * seconds;
    const int64_t target =
        samples < 9.0e18 ? static_cast<int64_t>(samples) : std::numeric_limits<int64_t>::max() / 2;
    // Decoding starts one long block before the target, so that the first
    // samples whose position is known lie at or before it.
    const int64_t before = std::max<int64_t>(target - vorbis_info_blocksize(&m_Info, 1), 0);
    size_t offset = 0;
    const int64_t granule = FindSeekPage(before, &offset);
    if (granule < 0)
    {
        ShowAudioMessage("Error", "Audio seek to time failed.");
        return false;
    }
    // Header pages carry position 0, so the target lies close to the start; decoding begins again
    // there and samples are counted from 0.
    if (granule == 0)
        return Restart() && DropFromStart(target);
    m_End = false;
    m_Reader.Reposition(offset);
    // Half a packet from the old place must not be completed with data from the new one. The
    // synthesis restart likewise drops the old overlap and makes the position unknown, which
    // DropUntil relies on.
    m_Reader.ResetStream();
    vorbis_synthesis_restart(&m_Dsp);
    return DropUntil(target);
}
} // namespace sound
} // namespace bw
