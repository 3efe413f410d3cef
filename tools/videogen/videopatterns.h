// The pictures of the generated videos: every frame tells its number by its
// colours, so a decoded frame can be matched to the frame it came from.
#pragma once

#include <cstdint>
#include <vector>

namespace bwtools
{
// Four flat quadrants whose colours change with the frame number, and a white
// block that moves one eighth of the width per frame.
void PaintColourFrame(int index, int width, int height, std::vector<uint32_t>& pixels);
uint32_t ColourFramePixel(int index, int width, int height, int x, int y);

// Grey opacity in three vertical bands: black (transparent), AlphaBandLevel
// (index), white (opaque).
void PaintAlphaFrame(int index, int width, int height, std::vector<uint32_t>& pixels);
int AlphaBandLevel(int index);
int AlphaFrameLevel(int index, int width, int x);

// The colour frame on top of its alpha frame: a picture twice as high.
void PaintPackedFrame(int index, int width, int height, std::vector<uint32_t>& pixels);

// Mean absolute difference per colour channel (0..255) between a decoded
// picture (0xXXRRGGBB, stride pixels per row) and colour frame index.
double ColourFrameError(int index, int width, int height, const uint32_t* pixels, int stride);
// The same for the opacity bytes against alpha frame index.
double AlphaFrameError(int index, int width, int height, const uint32_t* pixels, int stride);
} // namespace bwtools
