// Ogg Theora encoding of generated pictures, for sample videos and test
// fixtures. Pictures are 0xAARRGGBB values, rows from the top; the alpha byte
// is ignored (alpha videos carry opacity as grey levels).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bwtools
{
// Fills pixels (width * height values) with frame number index.
typedef std::function<void(int index, std::vector<uint32_t>& pixels)> FramePainter;

struct TheoraVideoSpec
{
    int width = 64;
    int height = 48;
    int frames = 10;
    int fpsNumerator = 25;
    int fpsDenominator = 1;
    // 0..63.
    int quality = 63;
    // A key frame every 2^shift frames.
    int keyframeShift = 3;
    // Adds a silent Vorbis stream whose first page precedes the video's.
    bool soundtrack = false;
    int soundChannels = 1;
    int soundRate = 22050;
    int serial = 1;
};

// The whole Ogg file. Frame sizes need not be multiples of 16: the coded
// frame is padded and the picture region keeps the requested size.
std::string EncodeTheoraVideo(const TheoraVideoSpec& spec, const FramePainter& painter);

// Studio-range BT.601 conversion of one pixel (the encoder's own).
void RgbToYuv(uint32_t rgb, int& y, int& u, int& v);
} // namespace bwtools
