// Ogg Vorbis decoding of one whole file image into interleaved signed 16-bit
// PCM (left, right for stereo), for one channel of the OpenAL pool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <ogg/ogg.h>
#include <vorbis/codec.h>

namespace bw
{
namespace sound
{
// A decoded sample in -1..1 as 16-bit PCM: truncated toward zero, then
// clamped (1.0 gives 32767, -1.0 gives -32768).
inline int16_t FloatToPcm16(float sample)
{
    const float v = sample * 32768.0f;
    if (!(v > -32768.0f)) // NaN too
        return -32768;
    if (v >= 32767.0f)
        return 32767;
    return static_cast<int16_t>(static_cast<int>(v));
}

// Pages and packets of one logical Ogg stream read from a file image in
// memory; at most one chunk is copied into the sync buffer per step.
class COggMemoryReader
{
public:
    COggMemoryReader();
    ~COggMemoryReader();
    COggMemoryReader(const COggMemoryReader&) = delete;
    COggMemoryReader& operator=(const COggMemoryReader&) = delete;

    // With followFirstStream the stream takes the serial of every page until
    // SetFollowFirstStream(false) pins it.
    void Init(const unsigned char* data, size_t size, int serial, int chunk, bool followFirstStream);
    void Clear();
    void SetFollowFirstStream(bool follow) { m_FollowFirstStream = follow; }

    // The next page of any stream into Page(); false once the image is used up.
    bool ReadPage();
    // The next packet of the stream's own serial; false when no page is left.
    bool ReadPacket(ogg_packet* packet);
    // Continues reading at a byte offset of the image.
    void Reposition(size_t offset);
    // Drops what the stream holds of partial packets (after a reposition).
    void ResetStream();

    const ogg_page& Page() const { return m_Page; }
    int Serial() const { return m_Stream.serialno; }
    bool IsExhausted() const { return m_EndOfData; }

private:
    ogg_stream_state m_Stream;
    ogg_sync_state m_Sync;
    ogg_page m_Page;
    const unsigned char* m_Data;
    size_t m_Size;
    size_t m_Offset;
    bool m_EndOfData;
    int m_Chunk;
    bool m_FollowFirstStream;
    bool m_Initialised;
};

class COggVorbisStream
{
public:
    explicit COggVorbisStream(int chunkSize);
    ~COggVorbisStream();
    COggVorbisStream(const COggVorbisStream&) = delete;
    COggVorbisStream& operator=(const COggVorbisStream&) = delete;

    // Fetches the file through the pack and reads its headers; false (and
    // closed) for a missing file, not Ogg, not Vorbis or not mono/stereo.
    // A file that cannot be played, and one cut short (found by
    // GetDuration), is reported once with its path and why.
    bool Open(const char* path);
    void Close();
    // Back to the first sample of an open file.
    bool Restart();
    // Up to `bytes` bytes of PCM (whole sample frames) into buffer, or
    // decoded and dropped when buffer is null; returns the bytes produced.
    int Read(void* buffer, int bytes);
    // Moves to the sample at `seconds`; false below 1 ms, past the end or
    // when no page lies before the target.
    bool Seek(double seconds);
    // Seconds, from the granule position of the stream's last page.
    double GetDuration();

    bool IsOpen() const { return m_Image != nullptr; }
    bool IsEnd() const { return !IsOpen() || m_End; }
    bool IsStereo() const { return m_Stereo; }
    int GetRate() const { return m_Rate; }
    int GetChannels() const { return m_Stereo ? 2 : 1; }

private:
    // Null when the headers are read, else why not.
    const char* ReadHeaders();
    void ClearVorbis();
    // Decodes packets until PCM is available; 0 when no packet is left.
    int DecodePcm(float*** pcm);
    void NoteEnd();
    int64_t FindSeekPage(int64_t target, size_t* offset);
    bool DropFromStart(int64_t target);
    bool DropUntil(int64_t target);

    COggMemoryReader m_Reader;
    std::string m_Path;
    std::string m_ChannelsText;
    const unsigned char* m_Image;
    size_t m_ImageSize;
    int m_ChunkSize;
    bool m_End;
    vorbis_info m_Info;
    vorbis_comment m_Comment;
    vorbis_dsp_state m_Dsp;
    vorbis_block m_Block;
    // How far the Vorbis state was set up: 0 nothing, 1 info and comment,
    // 2 synthesis, 3 block.
    int m_VorbisStage;
    int m_Rate;
    bool m_Stereo;
};
} // namespace sound
} // namespace bw
