// A display mode of the adapter.
#pragma once

namespace bw
{
namespace graphics
{
struct Resolution
{
    unsigned Width;
    unsigned Height;
    bool Bpp32;
};
} // namespace graphics
} // namespace bw
