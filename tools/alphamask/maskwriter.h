// Writes "properties/texturesalpha.bindump": the 1-bit opacity masks of
// images, run-length encoded, as graphics/alphamask.h reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bw
{
namespace tools
{
struct MaskPicture
{
    std::string id;            // the image id, at most 87 characters
    int width = 0, height = 0; // at most 65535 each
    std::vector<bool> opaque;  // width * height, rows from the top
};

// The whole file: entries sorted by id, masks row by row, a picture of one
// value stored as uniform. Pictures with an id or size that does not fit are
// left out and named in skipped.
std::vector<uint8_t> WriteAlphaMaskFile(std::vector<MaskPicture> pictures, std::vector<std::string>* skipped);
} // namespace tools
} // namespace bw
