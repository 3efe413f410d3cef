/*
 * Builds small Theora videos in memory from painter callbacks and helps the tests check what
 * becomes of them. ColourVideo, AlphaVideo and PackedVideo differ in painter and coded height and
 * all go through Encode; WithCodedFrame then alters the header bytes of such a video. ReadTexture
 * copies a surface's pixels out for comparison. SoundRecorder turns the calls it gets, other than
 * GetVolume, into text lines kept in call order.
 */
#include "tests/graphics/videotestsupport.h"

#include "graphics/surface.h"
#include "tools/videogen/videopatterns.h"

#include <ogg/ogg.h>

#include <sstream>

namespace bwtest
{
namespace
{
// The height comes apart from the shape because a packed video is coded twice as high as its shape
// says.
std::string Encode(VideoShape shape, int height, const bwtools::FramePainter& painter,
                   bool soundtrack = false, int fpsNumerator = 25, int fpsDenominator = 1)
{
    bwtools::TheoraVideoSpec spec;
    spec.width = shape.width;
    spec.height = height;
    spec.frames = shape.frames;
    spec.soundtrack = soundtrack;
    spec.fpsNumerator = fpsNumerator;
    spec.fpsDenominator = fpsDenominator;
    return bwtools::EncodeTheoraVideo(spec, painter);
}

// Joins the name and the arguments with single spaces in the stream's default format: Line("Stop",
// 7u, 0.5f) gives "Stop 7 0.5", and a float of 80 prints as "80". The braced list makes the
// arguments print from left to right.
template <typename... Args> std::string Line(const char* name, Args... args)
{
    std::ostringstream out;
    out << name;
    using expand = int[];
    (void)expand{0, ((out << ' ' << args), 0)...};
    return out.str();
}
} // namespace

std::string WithCodedFrame(const std::string& video, unsigned macroblocksAcross, unsigned macroblocksDown)
{
    std::string bytes = video;
    // The identification header: 0x80 "theora", three version bytes, then
    // the frame's width and height in macroblocks, 16 bits each, big-endian.
    const size_t header = bytes.find("\x80theora");
    // Searching backwards from the header finds the start of the page that holds it, whose
    // checksum has to change too.
    const size_t page = bytes.rfind("OggS", header);
    if (header == std::string::npos || page == std::string::npos)
        return bytes;
    // High byte first: 300 macroblocks become the bytes 1 and 44.
    const unsigned char sides[4] = {
        static_cast<unsigned char>(macroblocksAcross >> 8), static_cast<unsigned char>(macroblocksAcross),
        static_cast<unsigned char>(macroblocksDown >> 8), static_cast<unsigned char>(macroblocksDown)};
    // Ten bytes are skipped: seven of the signature and three of the version. Four bytes replace
    // four, so the page's length table stays right.
    bytes.replace(header + 10, 4, reinterpret_cast<const char*>(sides), 4);
    unsigned char* start = reinterpret_cast<unsigned char*>(&bytes[page]);
    // An Ogg page header has 27 fixed bytes, the last of them the number of segments. One length
    // byte for each segment follows, and their sum is the size of the body.
    const size_t segments = start[26];
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i)
        body += start[27 + i];
    ogg_page ogg;
    ogg.header = start;
    ogg.header_len = static_cast<long>(27 + segments);
    ogg.body = start + 27 + segments;
    ogg.body_len = static_cast<long>(body);
    // The checksum covers header and body. With the old one left in place, libogg would reject the
    // changed page.
    ogg_page_checksum_set(&ogg);
    return bytes;
}

std::string ColourVideo(VideoShape shape, bool soundtrack, int fpsNumerator, int fpsDenominator)
{
    return Encode(
        shape, shape.height,
        [shape](int i, std::vector<uint32_t>& p)
        { bwtools::PaintColourFrame(i, shape.width, shape.height, p); },
        soundtrack, fpsNumerator, fpsDenominator);
}

std::string AlphaVideo(VideoShape shape)
{
    return Encode(shape, shape.height,
                  [shape](int i, std::vector<uint32_t>& p)
                  { bwtools::PaintAlphaFrame(i, shape.width, shape.height, p); });
}

std::string PackedVideo(VideoShape shape)
{
    // Only the coded height doubles; the painter still gets the height of one half. A shape of 32
    // x 16 gives a video of 32 x 32.
    return Encode(shape, 2 * shape.height,
                  [shape](int i, std::vector<uint32_t>& p)
                  { bwtools::PaintPackedFrame(i, shape.width, shape.height, p); });
}

// Returns an empty vector when there is no surface, no texture or no lock, so a caller should
// check the size before indexing.
std::vector<uint32_t> ReadTexture(const bw::graphics::CTexture& texture)
{
    bw::graphics::CSurface* surface = texture.GetSurface();
    IDirect3DTexture9* d3d = surface ? surface->PeekTexture() : nullptr;
    D3DLOCKED_RECT locked;
    if (!d3d || FAILED(d3d->LockRect(0, &locked, nullptr, D3DLOCK_READONLY)))
        return std::vector<uint32_t>();
    std::vector<uint32_t> pixels(static_cast<size_t>(surface->GetWidth()) * surface->GetHeight());
    for (unsigned y = 0; y < surface->GetHeight(); ++y)
    {
        // Pitch counts bytes and may exceed four times the width, so the step to row y is made on
        // a char pointer. The copy leaves the padding out.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const char*>(locked.pBits) +
                                                                static_cast<size_t>(y) * locked.Pitch);
        std::copy(row, row + surface->GetWidth(),
                  pixels.begin() + static_cast<size_t>(y) * surface->GetWidth());
    }
    d3d->UnlockRect(0);
    return pixels;
}

unsigned SoundRecorder::Play(const SoundId& id, float balance, float volume, int priority, int repeat,
                             float speed)
{
    calls.push_back(Line("Play", id.c_str(), balance, volume, priority, repeat, speed));
    // A refused sound is recorded as well but uses up no handle: the accepted ones get 7, 8 and so
    // on.
    return accept ? nextHandle++ : 0;
}

bool SoundRecorder::Stop(unsigned handle, float fade)
{
    calls.push_back(Line("Stop", handle, fade));
    return true;
}

bool SoundRecorder::Pause(unsigned handle, bool pause)
{
    calls.push_back(Line("Pause", handle, pause ? 1 : 0));
    return true;
}

bool SoundRecorder::SetPosition(unsigned handle, double seconds)
{
    calls.push_back(Line("SetPosition", handle, seconds));
    return true;
}

bool SoundRecorder::SetRepeatCount(unsigned handle, int count)
{
    calls.push_back(Line("SetRepeatCount", handle, count));
    return true;
}

float SoundRecorder::GetVolume(unsigned) const
{
    // A fixed answer, whatever SetVolume was given before.
    return 80;
}

bool SoundRecorder::SetVolume(unsigned handle, float volume, float time, float delay)
{
    calls.push_back(Line("SetVolume", handle, volume, time, delay));
    return true;
}
} // namespace bwtest
