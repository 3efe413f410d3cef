// The Ogg Theora readers over arbitrary bytes: the script videos' reader
// (loaded through the pack file system, played without a device, sought
// back and forth, also as colour and alpha of one translucent video) and the
// video kit's decoder (over a memory source, a few frames).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "backends/video/theorastreamdecoder.h"
#include "core/log.h"
#include "core/timemanager.h"
#include "graphics/theoravideo.h"
#include "tests/fuzz/fuzzsupport.h"

using namespace bw::graphics;

namespace
{
// Borrows the input bytes without copying them, so the buffer must outlive the source.
class BytesSource : public TheoraDataSource
{
public:
    BytesSource(const uint8_t* data, size_t size) : m_Data(data), m_Size(size), m_Position(0) {}
    int read(void* output, int count) override
    {
        // A read near the end is cut short: with 10 bytes and the position at 8, a request for 4
        // yields 2. seek() stores positions unchecked, so the comparison comes first to keep the
        // subtraction from wrapping.
        size_t n =
            m_Position < m_Size ? std::min<size_t>(static_cast<size_t>(count), m_Size - m_Position) : 0;
        std::memcpy(output, m_Data + m_Position, n);
        m_Position += n;
        return static_cast<int>(n);
    }
    std::string repr() override { return "fuzz"; }
    void seek(uint64_t position) override { m_Position = position; }
    uint64_t size() override { return m_Size; }
    uint64_t tell() override { return m_Position; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    uint64_t m_Position;
};

// Time moves only by the 33 given to the root timer in each step. The jump to the middle follows
// step 5 and the rewind follows step 8, leaving three steps to play after each.
void Play(CTheoraVideo& video)
{
    bw::core::CGroupTimer* root = bw::core::CTimeManager::GetInstance()->GetRootGroup();
    for (int i = 0; i < 12 && video.IsOpen(); ++i)
    {
        root->Update(33);
        video.Update();
        video.Draw(nullptr, 0, 0);
        if (i == 5)
            video.MoveToTime(video.GetDuration() / 2);
        if (i == 8)
            video.MoveToTime(0);
    }
}

void DecodeWithTheKit(const uint8_t* data, size_t size)
{
    // Declared before the decoder that points to it, and so destroyed after it.
    BytesSource source(data, size);
    TheoraStreamDecoder decoder(&source);
    if (!decoder.open())
        return;
    // Widened before multiplying, as 65536 by 65536 would not fit in 32 bits.
    std::vector<uint32_t> pixels(static_cast<size_t>(decoder.getWidth()) * decoder.getHeight());
    long frame = 0;
    // The condition does the decoding; each frame overwrites the last.
    for (int i = 0; i < 12 && decoder.decodeFrame(pixels.data(), frame); ++i)
    {
    }
}
} // namespace

BWFUZZ_SCRATCH_FOLDER_WITH_LOG("theora")

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bwfuzz::InputScope scope;
    if (!bwfuzz::WriteInput("fuzz.ogv", data, size))
        return 0;
    {
        COpaqueVideo video;
        if (video.LoadFromFile("fuzz.ogv"))
        {
            // Looping follows the parity of the length, which leaves every input byte to the file.
            video.CycleAfterEnd(size % 2 == 0);
            Play(video);
        }
    }
    {
        CTranslucentVideo video;
        if (video.LoadFromFile("fuzz.ogv", "fuzz.ogv"))
            Play(video);
    }
    DecodeWithTheKit(data, size);
    return 0;
}
