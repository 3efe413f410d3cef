// Presented frames written as PNG files to the folder named by BW_CAPTURE_DIR:
// "frame_NNNNN.png", at most one a second and d3d9seam::MaxCapturedFrames in
// each folder, so that a person (or a CI log) can look at real frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CFrameCapture
{
public:
    static CFrameCapture& Instance();

    // True when a frame presented now should be written.
    bool Wanted();
    // Pixels 0xAARRGGBB, rows from the top.
    void Write(const std::vector<uint32_t>& pixels, unsigned width, unsigned height);

private:
    CFrameCapture();

    std::string m_Folder;
    unsigned m_Written;
    uint32_t m_LastTicks;
};

// A PNG of 8-bit RGBA, written whole to a temporary file renamed over path;
// false when the file cannot be written.
bool WritePng(const std::string& path, const std::vector<uint32_t>& pixels, unsigned width, unsigned height);
