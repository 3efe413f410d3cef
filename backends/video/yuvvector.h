// The vector forms of the Y'CbCr conversion, one per instruction set. Each
// converts the picture's columns from its left edge in whole groups of pixels
// (8, 16 or 32) and tells how many columns it converted; the caller converts
// the rest. Chroma must be halved across (from an even origin) or not
// subsampled across.
#pragma once

#include "backends/video/yuvconvert.h"

#include <cstdint>

int ConvertYuvGroupsSse2(const YuvPicture& picture, uint32_t* pixels, int stride);
int ConvertYuvGroupsAvx2(const YuvPicture& picture, uint32_t* pixels, int stride);
int ConvertYuvGroupsAvx512(const YuvPicture& picture, uint32_t* pixels, int stride);
