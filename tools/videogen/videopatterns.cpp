/*
 * Paints test pictures as pure functions of frame number and size, and measures how far a decoded
 * picture is from them. The error functions recompute the expected values with the same per-pixel
 * functions the painters use, so a pattern change reaches both sides together.
 */
#include "tools/videogen/videopatterns.h"

#include <algorithm>
#include <cstdlib>

namespace bwtools
{
namespace
{
// Quadrant colours at frame 0, then shifted per frame.
const uint32_t QuadrantBase[4] = {0xC03020, 0x20A040, 0x3050C0, 0xB0B030};

// Keeps channels within 24 to 231. For a base value of 192, frame 0 gives 216 and frame 1 gives 24
// + 215 % 208 = 31.
int Level(uint32_t base, int shift, int index)
{
    int value = static_cast<int>((base >> shift) & 0xFF);
    return 24 + (value + 23 * index) % 208;
}
} // namespace

uint32_t ColourFramePixel(int index, int width, int height, int x, int y)
{
    int block = width / 8 > 0 ? width / 8 : 1;
    // Wraps at the right edge, where the block may be cut: at width 50 it is 6 wide, and frame 8
    // puts it at column 48 with two columns visible.
    int blockX = (index * block) % width;
    if (x >= blockX && x < blockX + block && y < block)
        return 0xFFFFFFFFu;
    int quadrant = (x >= width / 2 ? 1 : 0) + (y >= height / 2 ? 2 : 0);
    uint32_t base = QuadrantBase[quadrant];
    return 0xFF000000u | static_cast<uint32_t>(Level(base, 16, index)) << 16 |
           static_cast<uint32_t>(Level(base, 8, index)) << 8 | static_cast<uint32_t>(Level(base, 0, index));
}

void PaintColourFrame(int index, int width, int height, std::vector<uint32_t>& pixels)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[y * width + x] = ColourFramePixel(index, width, height, x, y);
}

// Runs from 64 to 184, so the band never matches its black or white neighbours. The levels repeat
// after 16 frames.
int AlphaBandLevel(int index)
{
    return 64 + (index * 24) % 128;
}

// Integer division sets the band edges: at width 64 they fall at columns 21 and 42, and the last
// band takes the remainder.
int AlphaFrameLevel(int index, int width, int x)
{
    if (x < width / 3)
        return 0;
    if (x < 2 * width / 3)
        return AlphaBandLevel(index);
    return 255;
}

void PaintAlphaFrame(int index, int width, int height, std::vector<uint32_t>& pixels)
{
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            uint32_t level = static_cast<uint32_t>(AlphaFrameLevel(index, width, x));
            pixels[y * width + x] = 0xFF000000u | level << 16 | level << 8 | level;
        }
    }
}

// The caller must supply room for 2 * width * height pixels.
void PaintPackedFrame(int index, int width, int height, std::vector<uint32_t>& pixels)
{
    std::vector<uint32_t> half(width * height);
    PaintColourFrame(index, width, height, half);
    std::copy(half.begin(), half.end(), pixels.begin());
    PaintAlphaFrame(index, width, height, half);
    std::copy(half.begin(), half.end(), pixels.begin() + width * height);
}
// Both sizes must be positive, as their product is the divisor. The top byte is left out of the
// comparison.
double ColourFrameError(int index, int width, int height, const uint32_t* pixels, int stride)
{
    long sum = 0;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            uint32_t expected = ColourFramePixel(index, width, height, x, y);
            uint32_t actual = pixels[y * stride + x];
            for (int shift = 0; shift < 24; shift += 8)
                sum += std::abs(static_cast<int>((expected >> shift) & 0xFF) -
                                static_cast<int>((actual >> shift) & 0xFF));
        }
    }
    return static_cast<double>(sum) / (3.0 * width * height);
}

// Reads opacity from the top byte, whereas PaintAlphaFrame stores the level as grey under a top
// byte of 255. Its direct output therefore doesn't match; the grey must first be moved into the
// top byte.
double AlphaFrameError(int index, int width, int height, const uint32_t* pixels, int stride)
{
    long sum = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            sum +=
                std::abs(AlphaFrameLevel(index, width, x) - static_cast<int>(pixels[y * stride + x] >> 24));
    return static_cast<double>(sum) / (static_cast<double>(width) * height);
}
} // namespace bwtools
