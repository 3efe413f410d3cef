// One Theora stream of a video file held whole in memory (from the pack file
// system), read with libogg and decoded by the video backend's Theora decoder
// on the caller's thread. The file is handed to the Ogg reader feedSize bytes
// at a time.
#pragma once

#include "backends/video/theoradecoder.h"
#include "backends/video/yuvconvert.h"

#include <ogg/ogg.h>

#include <cstdint>
#include <memory>

namespace bw
{
namespace graphics
{
class VideoStreamState
{
public:
    enum ReadResult
    {
        ReadDecoded,
        ReadBadPacket,
        ReadNoData
    };

    VideoStreamState();
    ~VideoStreamState() { Close(); }
    VideoStreamState(const VideoStreamState&) = delete;
    VideoStreamState& operator=(const VideoStreamState&) = delete;

    // Bytes fed at a time for a file of this size: 32768 from 64 KB on, else
    // the smallest power of two not below the size, divided by 8 (at least 1).
    static uint32_t FeedSizeFor(uint32_t fileSize);

    // Loads the file, sets feedSize for it, finds the first Theora stream,
    // reads the three headers and starts the decoder. On failure everything
    // is freed again.
    bool Open(const char* path, uint32_t& feedSize);
    void Close();
    bool IsOpen() const { return m_Data != nullptr; }

    // The video's length from the last page of the stream near the file's
    // end, in milliseconds and frames; leaves the reader at the file's start.
    void ComputeDuration(uint32_t& duration, uint32_t& frameCount);
    // Back to the file's start: the three header packets come again and are
    // refused as frames.
    void Rewind();
    // Rewind with a fresh decoder.
    void Restart();

    // Decodes the next packet of the stream.
    ReadResult ReadFrame(uint32_t feedSize);
    // Time at which the last decoded frame ends, in whole milliseconds.
    uint32_t GetDecodedTime();
    void SetGranulePosition(ogg_int64_t position)
    {
        if (m_Decoder)
            m_Decoder->SetGranulePosition(position);
    }
    // The last decoded frame's picture; false when there is none.
    bool GetPicture(YuvPicture& picture);

    uint32_t GetWidth() const { return m_Decoder ? m_Decoder->GetPictureWidth() : 0; }
    uint32_t GetHeight() const { return m_Decoder ? m_Decoder->GetPictureHeight() : 0; }
    uint32_t GetSize() const { return m_Size; }

private:
    void Clear();
    bool Feed(uint32_t feedSize);
    bool NextPage(uint32_t feedSize);
    bool FindTheoraStream(uint32_t feedSize);

    ogg_stream_state m_Stream;
    ogg_sync_state m_Sync;
    ogg_page m_Page;
    ogg_packet m_Packet;
    // Headers and decoding, made by Open and dropped by Close.
    std::unique_ptr<TheoraDecoder> m_Decoder;
    const unsigned char* m_Data;
    const unsigned char* m_ReadPosition;
    uint32_t m_Size;
    bool m_HasStream;
    bool m_HasFrame;
};
} // namespace graphics
} // namespace bw
