// One decoded picture of a clip: width * height pixels 0xFFRRGGBB, rows from
// the top, stride = width.
#pragma once

#include <cstdint>
#include <vector>

class TheoraVideoFrame
{
public:
    TheoraVideoFrame(int width, int height)
        : m_Pixels(static_cast<size_t>(width) * height, 0xFF000000u), m_Width(width), m_Height(height),
          m_FrameNumber(0), m_Time(0.0)
    {
    }

    uint32_t* getBuffer() { return m_Pixels.data(); }
    const uint32_t* getBuffer() const { return m_Pixels.data(); }
    int getWidth() const { return m_Width; }
    int getHeight() const { return m_Height; }
    long getFrameNumber() const { return m_FrameNumber; }
    // When the frame is due, seconds on the clip's timer.
    double getTime() const { return m_Time; }

private:
    friend class TheoraVideoClip;

    std::vector<uint32_t> m_Pixels;
    int m_Width;
    int m_Height;
    long m_FrameNumber;
    double m_Time;
};
