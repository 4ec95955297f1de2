#pragma once

// The accumulation grid of heat maps: weighted cone stamps added onto a float grid, rendered
// through a colour table. Owned by its creator; one thread at a time.

#include <cstdint>
#include <memory>
#include <vector>

// Above this many cells no grid is made: a damaged arena must not ask for gigabytes.
inline constexpr std::uint64_t kHeatmapMaxCells = std::uint64_t(1) << 26;

struct tHeatmap
{
    std::uint32_t m_Width = 0;
    std::uint32_t m_Height = 0;
    // Row-major, m_Width * m_Height.
    std::vector<float> m_Cells;
    float m_Max = 0.0f;
};

struct tHeatmapStamp
{
    // Side 2r + 1, row-major.
    std::uint32_t m_Width = 0;
    std::uint32_t m_Height = 0;
    std::vector<float> m_Values;
};

// Null when memory runs out or the grid would exceed kHeatmapMaxCells.
std::unique_ptr<tHeatmap> HeatmapCreate(std::uint32_t width, std::uint32_t height);
// 1 at the centre, falling linearly to 0 at distance r + 1. Null when memory runs out.
std::unique_ptr<tHeatmapStamp> HeatmapStampCreate(std::uint32_t radius);
// x and y are taken unsigned: a negative coordinate lies beyond the grid and adds nothing.
void HeatmapAddWeightedStamp(tHeatmap& grid, std::uint32_t x, std::uint32_t y, float weight,
                             const tHeatmapStamp& stamp);
// One colour per cell, row by row, saturated at the grid's maximum. Empty when memory runs out
// or the table is empty.
std::vector<std::uint32_t> HeatmapRenderSaturated(const tHeatmap& grid, const std::uint32_t* colours,
                                                  std::size_t count);
// Into an output of at least m_Width * m_Height colours; false for an empty table.
bool HeatmapRenderSaturated(const tHeatmap& grid, const std::uint32_t* colours, std::size_t count,
                            std::uint32_t* output);
