/*
 * Accumulates cone-shaped stamps on a float grid and turns the sums into colours. A grid and a
 * stamp are created first, the stamp is added once per point with a weight, and rendering comes
 * last. Adding keeps the grid's running maximum, which rendering uses as its scale, so code that
 * writes cells directly must keep m_Max in step.
 */
#include "results/HeatMap.h"

#include <algorithm>
#include <cmath>
#include <new>

std::unique_ptr<tHeatmap> HeatmapCreate(std::uint32_t width, std::uint32_t height)
{
    // Widened before multiplying: 65536 by 65536 would wrap to 0 in 32 bits and pass the limit.
    const std::uint64_t cells = std::uint64_t(width) * height;
    if (cells > kHeatmapMaxCells)
        return nullptr;
    try
    {
        auto grid = std::make_unique<tHeatmap>();
        grid->m_Width = width;
        grid->m_Height = height;
        grid->m_Cells.assign(static_cast<std::size_t>(cells), 0.0f);
        return grid;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

std::unique_ptr<tHeatmapStamp> HeatmapStampCreate(std::uint32_t radius)
{
    const std::uint64_t side = std::uint64_t(radius) * 2 + 1;
    // The largest radius that passes is 4095: 8191 squared is 67092481, just under the limit of
    // 67108864, while 8193 squared is over it.
    if (side * side > kHeatmapMaxCells)
        return nullptr;
    try
    {
        auto stamp = std::make_unique<tHeatmapStamp>();
        stamp->m_Width = static_cast<std::uint32_t>(side);
        stamp->m_Height = static_cast<std::uint32_t>(side);
        stamp->m_Values.resize(static_cast<std::size_t>(side * side));
        const int r = static_cast<int>(radius);
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
            {
                // Dividing by r + 1 keeps the rim above zero. With radius 2, distances 0, 1 and 2
                // give 1, 0.667 and 0.333; from radius 3 on, the corners lie beyond r + 1 and are
                // clamped to 0.
                const double d = std::sqrt(double(dx) * dx + double(dy) * dy) / (double(r) + 1);
                stamp->m_Values[static_cast<std::size_t>(dy + r) * side + (dx + r)] =
                    static_cast<float>(1.0 - std::min(1.0, std::max(0.0, d)));
            }
        return stamp;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void HeatmapAddWeightedStamp(tHeatmap& grid, std::uint32_t x, std::uint32_t y, float weight,
                             const tHeatmapStamp& stamp)
{
    if (x >= grid.m_Width || y >= grid.m_Height || stamp.m_Width == 0)
        return;
    const std::int64_t r = (std::int64_t(stamp.m_Width) - 1) / 2;
    const std::int64_t side = stamp.m_Width;
    const std::int64_t X = x, Y = y, W = grid.m_Width, H = grid.m_Height;
    // The part of the stamp that falls on the grid, found once.
    const std::int64_t x0 = X < r ? r - X : 0;
    // The ends are exclusive. On a grid 10 wide with r = 2, X = 1 gives stamp columns 1 to 4, and
    // X = 9 gives columns 0 to 2, landing on cells 7 to 9.
    const std::int64_t x1 = X + r < W ? side : r - X + W;
    const std::int64_t y0 = Y < r ? r - Y : 0;
    const std::int64_t y1 = Y + r < H ? side : r - Y + H;
    float best = grid.m_Max;
    for (std::int64_t sy = y0; sy < y1; ++sy)
    {
        float* row = grid.m_Cells.data() + (Y - r + sy) * W + (X - r);
        const float* values = stamp.m_Values.data() + sy * side;
        for (std::int64_t sx = x0; sx < x1; ++sx)
        {
            row[sx] += weight * values[sx];
            // The maximum only rises: a negative weight lowers cells but leaves it where it was.
            best = std::max(best, row[sx]);
        }
    }
    grid.m_Max = best;
}

bool HeatmapRenderSaturated(const tHeatmap& grid, const std::uint32_t* colours, std::size_t count,
                            std::uint32_t* output)
{
    if (!colours || count == 0 || !output)
        return false;
    // A grid without a positive maximum is scaled by 1, which avoids dividing by zero.
    const float s = grid.m_Max > 0 ? grid.m_Max : 1.0f;
    const float top = static_cast<float>(count - 1);
    const std::size_t cells = grid.m_Cells.size();
    for (std::size_t i = 0; i < cells; ++i)
    {
        const float v = std::min(grid.m_Cells[i], s);
        // Adding 0.5 before truncating rounds to the nearest colour: with 5 colours and a maximum
        // of 8, a cell of 3 gives 4 * 3 / 8 + 0.5 = 2.0, index 2. Negative cells take the first
        // colour.
        const float position = top * std::max(v, 0.0f) / s + 0.5f;
        const std::size_t index = std::min(static_cast<std::size_t>(position), count - 1);
        output[i] = colours[index];
    }
    return true;
}

std::vector<std::uint32_t> HeatmapRenderSaturated(const tHeatmap& grid, const std::uint32_t* colours,
                                                  std::size_t count)
{
    std::vector<std::uint32_t> out;
    if (!colours || count == 0)
        return out;
    try
    {
        out.resize(grid.m_Cells.size());
    }
    catch (const std::bad_alloc&)
    {
        return {};
    }
    // The result can be ignored: the table was checked above, and a grid without cells leaves the
    // list empty either way.
    HeatmapRenderSaturated(grid, colours, count, out.data());
    return out;
}
