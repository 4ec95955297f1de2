/*
 * Runs tables of small steps through two rules for moving one end of a low/high pair, then checks
 * the scale conversions for hue and percent values. Each row gives a start pair, the end to move,
 * a step and the bounds. The loops copy the pair into locals, let the step function change them in
 * place and compare both ends, so a row also pins what happens to the end that was not moved.
 */
#include "detect/DetectionRanges.h"

#include <gtest/gtest.h>

namespace
{

struct StepCase
{
    const char* name;
    int low, high;
    // True steps low, false steps high.
    bool lowEnd;
    int delta;
    int min, max;
    int wantLow, wantHigh;
};

TEST(DetectionRanges, PushedEndsDragTheOtherAlongWithinTheBounds)
{
    const std::vector<StepCase> cases = {
        {"low up past the high end pushes it", 50, 50, true, 1, 0, 200, 51, 51},
        {"low up at the top stays and drags high", 255, 255, true, 1, 0, 255, 255, 255},
        {"low down at the bottom stays", 0, 10, true, -1, 0, 255, 0, 10},
        {"high down under the low end pulls it", 30, 30, false, -1, 0, 200, 29, 29},
        {"high down at the bottom stays", 0, 0, false, -1, 0, 200, 0, 0},
        {"high up at the top stays", 10, 200, false, 1, 0, 200, 10, 200},
        {"an ordinary step", 10, 90, false, 1, 0, 200, 10, 91},
    };
    for (const StepCase& c : cases)
    {
        int low = c.low, high = c.high;
        StepPushedRange(low, high, c.lowEnd, c.delta, c.min, c.max);
        EXPECT_EQ(c.wantLow, low) << c.name;
        EXPECT_EQ(c.wantHigh, high) << c.name;
    }
}

TEST(DetectionRanges, ApartEndsStopShortAndHueWraps)
{
    // Ends may not meet here: 59..60 with low +1 would give 60..60, so the step is refused and
    // high is not dragged. Circular rows may end with low above high, as in 350..0.
    const std::vector<StepCase> cases = {
        {"saturation low up to the high end stays one short", 59, 60, true, 1, 0, 100, 59, 60},
        {"high down to the low end stays one short", 20, 21, false, -1, 0, 100, 20, 21},
        {"hue high up past the top wraps to 0", 350, 359, false, 1, 0, 359, 350, 0},
        {"hue low down past 0 wraps to the top", 0, 40, true, -1, 0, 359, 359, 40},
        {"hue low up past the top starts again at 0", 359, 40, true, 1, 0, 359, 0, 40},
        {"hue high down past 0 goes to the top", 10, 0, false, -1, 0, 359, 10, 359},
        {"an inverted range keeps its ends apart", 100, 99, false, 1, 0, 359, 100, 99},
        {"not circular: low down stops at the bound", 0, 40, true, -1, 0, 100, 0, 40},
        {"not circular: high up stops at the bound", 0, 100, false, 1, 0, 100, 0, 100},
        {"an ordinary step", 20, 60, true, 1, 0, 100, 21, 60},
    };
    for (const StepCase& c : cases)
    {
        int low = c.low, high = c.high;
        // The top bound selects the mode: 359 wraps, 100 stops. A new row with 359 is therefore
        // circular too.
        StepApartRange(low, high, c.lowEnd, c.delta, c.min, c.max, c.max == 359);
        EXPECT_EQ(c.wantLow, low) << c.name;
        EXPECT_EQ(c.wantHigh, high) << c.name;
    }
}

TEST(DetectionRanges, ScalesOfTheHueSaturationValuePage)
{
    // Dragged to 40..100: the record keeps half.
    EXPECT_EQ(20, HueStored(40));
    EXPECT_EQ(50, HueStored(100));
    EXPECT_EQ(358, HueShown(179));
    // 127 shows as 49 % and is stored back as 124: truncated both ways.
    EXPECT_EQ(49, PercentShown(127));
    // 49 * 255 / 100 is 124.95, so rounding to nearest would give 125 and fail.
    EXPECT_EQ(124, PercentStored(49));
    EXPECT_EQ(100, PercentShown(255));
    EXPECT_EQ(255, PercentStored(100));
}

} // namespace
