/*
 * Checks how CTexture turns an elapsed time into a frame, adds up delays, falls back when frames
 * are missing and treats the record it holds. Animated fills a small image record by hand, with
 * neither XML nor a picture file, and hands it to a texture that the tests then query. Times run
 * along the sequence while delays are stored by frame, so the two lists may differ in length.
 */
#include "graphics/texture.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/surface.h"
#include "graphics/texturedecl.h"

using namespace bw::graphics;

namespace
{
// A texture over a private record with these delays, sequence and type.
CTexture Animated(const std::vector<uint16_t>& delays, const std::vector<uint8_t>& sequence, uint32_t type)
{
    // The trailing () zeroes the array, so fields not written below read as 0. One rectangle per
    // delay follows the header. The texture takes the array over in SetPrivateRecord, so there is
    // no delete here.
    uint8_t* record = new uint8_t[texlayout::ImageHeaderSize + texlayout::FrameRectSize * delays.size()]();
    ImageRecordWriter writer(record);
    WriteStringImage(record, 88, "anim", 4, 0);
    writer.SetAnimType(type);
    writer.SetDelays(delays.data(), unsigned(delays.size()));
    writer.SetSequence(sequence.data(), unsigned(sequence.size()));
    std::vector<UVRect> rects;
    for (size_t i = 0; i < delays.size(); ++i)
        rects.push_back({float(i) / delays.size(), 0, float(i + 1) / delays.size(), 1});
    writer.SetRects(rects.data(), unsigned(rects.size()));
    const ImageRecord view(record);
    uint16_t total = 0;
    // The total follows the sequence, not the frames: three frames of 100 played as 0 1 2 1 last
    // 400.
    for (uint8_t s : sequence)
        total = uint16_t(total + view.Delay(s));
    writer.SetTotalTime(total);
    CTexture texture;
    texture.SetPrivateRecord(record);
    return texture;
}
} // namespace

TEST(Texture, FrameByTime)
{
    const CTexture loop = Animated({100, 100, 100}, {0, 1, 2}, AnimLoop);
    const CTexture once = Animated({100, 100, 100}, {0, 1, 2}, AnimOnce);
    const CTexture pingPong = Animated({100, 100, 100}, {0, 1, 2, 1}, AnimPingPong);
    const CTexture still = Animated({0, 0, 0}, {0, 1, 2}, AnimLoop);
    // On the loop, 450 wraps to 150, inside the second entry; the animation that plays once holds
    // its last frame from 300 on; on the ping-pong, 350 falls in the fourth entry, which is frame
    // 1 again. A negative time gives the first frame.
    const struct
    {
        const CTexture* texture;
        int ms;
        unsigned frame;
    } cases[] = {
        {&loop, 0, 0},
        {&loop, 99, 0},
        {&loop, 100, 1},
        {&loop, 250, 2},
        {&loop, 300, 0},
        {&loop, 350, 0},
        {&loop, 450, 1},
        {&loop, -50, 0},
        {&once, 250, 2},
        {&once, 300, 2},
        {&once, 5000, 2},
        {&pingPong, 350, 1},
        {&pingPong, 250, 2},
        {&pingPong, 400, 0},
        // All delays 0: the animation rests on its first frame.
        {&still, 0, 0},
        {&still, 1234, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.texture->GetFrameByTime(c.ms), c.frame) << c.ms;
}

TEST(Texture, TimeByFrameSumsTheSequence)
{
    const CTexture pingPong = Animated({100, 100, 100}, {0, 1, 2, 1}, AnimPingPong);
    EXPECT_EQ(pingPong.GetTimeByFrame(0), 0);
    // The argument is a position in the sequence: entry 3 starts after 100 + 100 + 100. Position 4
    // is past the end and gives 0.
    EXPECT_EQ(pingPong.GetTimeByFrame(3), 300);
    EXPECT_EQ(pingPong.GetTimeByFrame(4), 0);
    EXPECT_EQ(pingPong.GetAnimTime(), 400);
    EXPECT_TRUE(pingPong.IsAnimated());
    EXPECT_EQ(pingPong.EnumFrames(), 3u);
}

TEST(Texture, FewFramesOrNone)
{
    EXPECT_EQ(Animated({}, {}, AnimLoop).GetFrameByTime(10), unsigned(-1));
    EXPECT_EQ(Animated({40}, {0}, AnimLoop).GetFrameByTime(10), 0u);
    // Frames without a sequence give -1. With the sequence {1} the answer is the entry's frame, 1,
    // not its position, 0.
    EXPECT_EQ(Animated({40, 40}, {}, AnimLoop).GetFrameByTime(10), unsigned(-1));
    EXPECT_EQ(Animated({40, 40}, {1}, AnimLoop).GetFrameByTime(10), 1u);
    const CTexture none;
    EXPECT_FALSE(none.IsAnimated());
    EXPECT_EQ(none.GetWidth(), 0);
    EXPECT_STREQ(none.GetInfo().Id(), "");
    const UVRect zero = none.GetSurfaceRect();
    EXPECT_EQ(zero.u2, 0.0f);
}

TEST(Texture, FrameRectsFallBackToTheFirst)
{
    const CTexture t = Animated({1, 1, 1, 1}, {0, 1, 2, 3}, AnimLoop);
    EXPECT_EQ(t.GetFrameSurfaceRect(2).u1, 0.5f);
    // Each of the four rectangles is a quarter wide. 4 and -1 lie outside, so both give rectangle
    // 0, from 0 to 0.25.
    EXPECT_EQ(t.GetFrameSurfaceRect(4).u1, 0.0f);
    EXPECT_EQ(t.GetFrameSurfaceRect(unsigned(-1)).u2, 0.25f);
    EXPECT_EQ(t.GetFrameCount(), 4u);
}

// A copy of a texture holds its own record; the original stays valid.
TEST(Texture, CopiesHoldPrivateRecords)
{
    CTexture original = Animated({10, 20}, {0, 1}, AnimLoop);
    {
        // Both copies are destroyed when this block ends. Had they kept the original's pointer,
        // the check after the block would read freed memory.
        CTexture copy(original);
        EXPECT_NE(copy.GetInfo().Bytes(), original.GetInfo().Bytes());
        EXPECT_EQ(copy.GetFrameByTime(15), 1u);
        CTexture assigned;
        assigned = copy;
        EXPECT_EQ(assigned.GetAnimTime(), 30);
    }
    EXPECT_EQ(original.GetFrameByTime(15), 1u);

    // A record flagged shared is shared, never copied or freed.
    static uint8_t shared[texlayout::ImageHeaderSize] = {};
    // The array is static and not from new[], so neither texture may delete it; the flag tells
    // them so.
    ImageRecordWriter(shared).SetFlags(texlayout::ImageShared);
    CTexture table;
    table.SetTableRecord(shared);
    CTexture copy(table);
    EXPECT_EQ(copy.GetInfo().Bytes(), shared);
}
