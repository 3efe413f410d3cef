// Reads the first Theora stream of an Ogg file through a data source and
// decodes it frame by frame into 32-bit pixels. Other logical streams are
// skipped; a Vorbis stream's channel count and rate are noted.
#pragma once

#include "backends/video/theoradatasource.h"
#include "backends/video/theoradecoder.h"

#include <ogg/ogg.h>

#include <cstdint>

class TheoraStreamDecoder
{
public:
    explicit TheoraStreamDecoder(TheoraDataSource* source);
    ~TheoraStreamDecoder();
    TheoraStreamDecoder(const TheoraStreamDecoder&) = delete;
    TheoraStreamDecoder& operator=(const TheoraStreamDecoder&) = delete;

    // Reads the headers and measures the stream; false when the source holds
    // no usable Theora stream.
    bool open();

    int getWidth() const { return static_cast<int>(m_Decoder.GetPictureWidth()); }
    int getHeight() const { return static_cast<int>(m_Decoder.GetPictureHeight()); }
    // Seconds per frame.
    double getFrameDuration() const;
    // Frames counted from the last page of the stream; 0 when not found.
    long getFrameCount() const { return m_FrameCount; }
    int getSoundChannels() const { return m_SoundChannels; }
    int getSoundFrequency() const { return m_SoundFrequency; }

    // Decodes the next frame into width * height pixels (the top byte of each
    // is kept) and tells its number; false at the end of the data.
    bool decodeFrame(uint32_t* pixels, long& frameNumber);

private:
    bool feed();
    bool nextPage(ogg_page& page);
    bool readBeginningPages(ogg_page& firstDataPage);
    void inspectBeginningPage(ogg_page& page);
    void measure();

    TheoraDataSource* m_Source;
    ogg_sync_state m_Sync;
    ogg_stream_state m_Stream;
    bool m_HasStream;
    TheoraDecoder m_Decoder;
    long m_FrameCount;
    long m_LastFrame;
    bool m_HasFrame;
    int m_SoundChannels;
    int m_SoundFrequency;
};
