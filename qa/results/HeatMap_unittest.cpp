/*
 * Checks the heat map from stamp to colours. A stamp is a square of weights falling off from its
 * centre; stamps are added to a grid, which keeps its running maximum, and rendering scales the
 * cells by that maximum to pick colours. Small grids are used so that the sums can be worked out
 * by hand.
 */
#include "results/HeatMap.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// Cells are stored row by row; the cast comes before the multiplication so that the index is
// computed in std::size_t.
float Cell(const tHeatmap& grid, int x, int y)
{
    return grid.m_Cells[static_cast<std::size_t>(y) * grid.m_Width + x];
}

TEST(HeatMap, StampIsAConeThatStaysAboveZeroToItsEdge)
{
    const auto stamp = HeatmapStampCreate(2);
    ASSERT_TRUE(stamp);
    ASSERT_EQ(stamp->m_Width, 5u);
    // Offsets run from -2 to 2 around the centre, so adding the radius gives the column and row in
    // the 5 by 5 stamp.
    const auto at = [&](int dx, int dy) { return stamp->m_Values[(dy + 2) * 5 + (dx + 2)]; };
    EXPECT_FLOAT_EQ(at(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(at(1, 0), 1.0f - 1.0f / 3);
    EXPECT_FLOAT_EQ(at(2, 0), 1.0f / 3) << "distance r gives 1 / (r + 1)";
    EXPECT_FLOAT_EQ(at(2, 2), static_cast<float>(1 - std::sqrt(8.0) / 3)) << "a corner inside r + 1";
    const auto big = HeatmapStampCreate(3);
    // The corner lies sqrt(18), about 4.24, from the centre; 1 - 4.24 / 4 would be negative and is
    // held at zero.
    EXPECT_FLOAT_EQ(big->m_Values[0], 0.0f) << "a corner beyond r + 1";

    const auto dot = HeatmapStampCreate(0);
    ASSERT_EQ(dot->m_Values.size(), 1u);
    EXPECT_FLOAT_EQ(dot->m_Values[0], 1.0f);
}

TEST(HeatMap, StampsAreClippedAtTheGridEdges)
{
    struct Case
    {
        const char* what;
        std::uint32_t x, y;
        float sum; // of the whole grid, stamp of radius 1 (centre 1, sides 0.5, corners 1 - sqrt(2) / 2)
        float max;
    };
    const float side = 0.5f;
    const float corner = static_cast<float>(1 - std::sqrt(2.0) / 2);
    const Case cases[] = {
        {"inside", 5, 5, 1 + 4 * side + 4 * corner, 1},
        {"at the corner: the lower right quarter", 0, 0, 1 + 2 * side + corner, 1},
        {"at the right edge", 9, 5, 1 + 3 * side + 2 * corner, 1},
        {"one cell beyond the right edge", 10, 5, 0, 0},
        {"a negative coordinate", static_cast<std::uint32_t>(-1), 5, 0, 0},
    };
    for (const Case& c : cases)
    {
        auto grid = HeatmapCreate(10, 8);
        const auto stamp = HeatmapStampCreate(1);
        // The weight of 2 doubles both sum and maximum. A centre off the grid adds nothing at all,
        // even at x = 10, where the stamp's left side would still touch column 9.
        HeatmapAddWeightedStamp(*grid, c.x, c.y, 2.0f, *stamp);
        float sum = 0;
        for (const float v : grid->m_Cells)
            sum += v;
        EXPECT_NEAR(sum, 2 * c.sum, 1e-5) << c.what;
        EXPECT_FLOAT_EQ(grid->m_Max, 2 * c.max) << c.what;
    }
}

TEST(HeatMap, OverlappingStampsAddUpAndRaiseTheMaximum)
{
    auto grid = HeatmapCreate(6, 6);
    const auto stamp = HeatmapStampCreate(1);
    HeatmapAddWeightedStamp(*grid, 2, 2, 1.0f, *stamp);
    HeatmapAddWeightedStamp(*grid, 3, 2, 0.5f, *stamp);
    // The second stamp adds its side, 0.5 * 0.5, to the first centre: 1 + 0.25. The cell beside it
    // gets 0.5 from each stamp.
    EXPECT_FLOAT_EQ(Cell(*grid, 2, 2), 1.25f);
    EXPECT_FLOAT_EQ(Cell(*grid, 3, 2), 1.0f);
    EXPECT_FLOAT_EQ(grid->m_Max, 1.25f);
}

TEST(HeatMap, RenderingRoundsHalvesUpAndSaturates)
{
    const std::uint32_t colours[5] = {10, 11, 12, 13, 14};
    auto grid = HeatmapCreate(4, 1);
    EXPECT_EQ(HeatmapRenderSaturated(*grid, colours, 5), (std::vector<std::uint32_t>{10, 10, 10, 10}))
        << "an empty grid is all the first colour";
    grid->m_Cells = {0.0f, 0.125f, 0.5f, 1.0f};
    // Writing the cells directly bypasses the stamping that tracks the maximum, so it is set by
    // hand.
    grid->m_Max = 1.0f;
    // 4 * v + 0.5: 0.5, 1.0, 2.5, 4.5.
    EXPECT_EQ(HeatmapRenderSaturated(*grid, colours, 5), (std::vector<std::uint32_t>{10, 11, 12, 14}));
    EXPECT_TRUE(HeatmapRenderSaturated(*grid, colours, 0).empty());
}

TEST(HeatMap, GridsBeyondTheCellLimitAreRefused)
{
    // This asks for 67,125,248 cells, 16,384 more than 2 to the power 26.
    EXPECT_FALSE(HeatmapCreate(1u << 14, (1u << 12) + 1));
    // Multiplied in 32 bits, these sizes would wrap to 1 and look like a tiny grid.
    EXPECT_FALSE(HeatmapCreate(0xFFFFFFFFu, 0xFFFFFFFFu)) << "the product does not wrap";
    // The radius gives a stamp 32,769 cells wide, over a thousand million in all.
    EXPECT_FALSE(HeatmapStampCreate(1u << 14)) << "a stamp past the limit too";
}

} // namespace
