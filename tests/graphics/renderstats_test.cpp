// Workload statistics of the particle effects and their report.
#include "graphics/renderstats.h"

#include <gtest/gtest.h>

namespace
{
using bw::graphics::CRenderStats;
} // namespace

// Report divides by 32 frames even though only two have run here: sparks gives (64 + 32) / 32 = 3
// and smoke 3200 / 32 = 100.
TEST(RenderStats, AKeySeenInOneFrameAveragesItsValueOverThirtyTwo)
{
    CRenderStats stats;
    stats.AddFillrate("sparks", 16.0f, 4);     // 64
    stats.AddFillrate("smoke", 100.0f, 32);    // 3200
    stats.AddSourcePixels("sparks", 2.0f, 16); // 32
    EXPECT_FLOAT_EQ(stats.GetFillrateTotals()[0], 3264.0f);
    stats.NextFrame();
    stats.AddFillrate("sparks", 32.0f, 1); // one more frame: 96 in all
    EXPECT_EQ(stats.Report(), "==== Fillrate statistics ===\n"
                              "                        sparks - 3\n"
                              "                         smoke - 100\n"
                              "\n==== Source pixels usage statistics ===\n"
                              "                        sparks - 1\n");
    // Totals are indexed by age, so NextFrame moved the first frame's 3264 from index 0 to index
    // 1.
    EXPECT_FLOAT_EQ(stats.GetFillrateTotals()[1], 3264.0f);
}

TEST(RenderStats, WithoutSamplesTheReportHoldsTheHeadingsOnly)
{
    CRenderStats stats;
    EXPECT_EQ(stats.Report(), "==== Fillrate statistics ===\n\n==== Source pixels usage statistics ===\n");
}

TEST(RenderStats, AKeyThatStopsAppearingFallsToZeroAfterThirtyTwoFrames)
{
    CRenderStats stats;
    stats.AddFillrate("rain", 320.0f, 1);
    // The one sample would average 320 / 32 = 10 while it is still remembered. Thirty-two frame
    // changes push it out, but its key stays in the report with a zero.
    for (unsigned i = 0; i < CRenderStats::Frames; ++i)
        stats.NextFrame();
    EXPECT_NE(stats.Report().find("rain - 0\n"), std::string::npos);
}
