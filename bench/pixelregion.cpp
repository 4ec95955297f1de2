// Prints how long large zone regions take to build and to answer point tests.
#include "platform/PixelRegion.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

namespace
{

using platform::PixelPoint;
using platform::PixelRect;
using platform::PixelRegion;

// Mean milliseconds per call: the clock is read once around the whole loop, so its own cost is
// spread over the repeats. The total is divided by repeats, which must be at least 1.
double Milliseconds(const std::function<void()>& work, int repeats)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i)
        work();
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / repeats;
}

// Vertices go round at steps of pi / points, even ones on the outer radius and odd ones on the
// inner, so 2 * points come back. With 100 points about (1000, 1000) and radii 1000 and 600,
// vertex 0 is (2000, 1000) and vertex 1, at 1.8 degrees, is (1600, 1019).
std::vector<PixelPoint> Star(int points, double cx, double cy, double outer, double inner)
{
    std::vector<PixelPoint> pts;
    for (int i = 0; i < 2 * points; ++i)
    {
        const double a = i * std::numbers::pi / points;
        const double r = i % 2 ? inner : outer;
        pts.push_back({int(std::lround(cx + r * std::cos(a))), int(std::lround(cy + r * std::sin(a)))});
    }
    return pts;
}

} // namespace

int main()
{
    const PixelRect big{0, 0, 2000, 2000};
    const auto star = Star(100, 1000, 1000, 1000, 600);
    // These outlive their timings: the union needs ellipse and polygon already built, and the
    // point tests read what the last build left in each.
    PixelRegion ellipse, round, polygon, combined;
    std::printf("ellipse 2000x2000:            %8.3f ms\n",
                Milliseconds([&] { ellipse = PixelRegion::FromEllipse(big); }, 20));
    std::printf("rounded rectangle 2000x2000:  %8.3f ms\n",
                Milliseconds([&] { round = PixelRegion::FromRoundRect(big, 400, 300); }, 20));
    std::printf("polygon of 200 vertices:      %8.3f ms\n",
                Milliseconds([&] { polygon = PixelRegion::FromPolygon(star); }, 20));
    std::printf("union of ellipse and polygon: %8.3f ms\n",
                Milliseconds([&] { combined = ellipse.Union(polygon); }, 20));
    // Overwrites the union, so combined holds the rectangle minus the ellipse when the points are
    // tested.
    std::printf("rectangle minus ellipse:      %8.3f ms\n",
                Milliseconds([&] { combined = PixelRegion::FromRect(big).Subtract(ellipse); }, 20));

    // The fixed seed repeats the same points on each run, which keeps the inside counts
    // comparable. Coordinates run 100 beyond the box on each side, so about 17% of the points miss
    // it altogether.
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> coord(-100.0, 2100.0);
    std::vector<std::pair<double, double>> points(1000000);
    for (auto& p : points)
        p = {coord(rng), coord(rng)};
    for (const auto& [name, tested] : {std::pair{"ellipse", &ellipse}, std::pair{"polygon", &polygon},
                                       std::pair{"rectangle minus ellipse", &combined}})
    {
        // A plain local: clang 14 cannot capture a structured binding.
        const PixelRegion* region = tested;
        // Counting the hits and printing them keeps the tests from being optimised away. A single
        // repeat keeps the count to one pass; over a million points, the milliseconds printed also
        // read as nanoseconds per test.
        long inside = 0;
        const double ms = Milliseconds(
            [&]
            {
                for (const auto& [x, y] : points)
                    inside += region->Contains(x, y);
            },
            1);
        std::printf("1e6 point tests, %-24s %8.3f ms (%ld inside)\n", name, ms, inside);
    }
    return 0;
}
