/*
 * Moves one end of a low/high pair by a step and repairs the pair in place. One function lets the
 * moving end push the other along, so the two may meet; the other holds the moving end one short
 * of its partner, can wrap it past a limit, and accepts low above high as an inverted range.
 */
#include "detect/DetectionRanges.h"

#include <algorithm>

void StepPushedRange(int& low, int& high, bool lowEnd, int delta, int min, int max)
{
    if (lowEnd)
    {
        low += delta;
        if (delta >= 1)
        {
            low = std::min(low, max);
            // With max 10, 5..6 stepped up by 3 becomes 8..8.
            high = std::max(high, low);
        }
        else
            low = std::max(low, min);
    }
    else
    {
        high += delta;
        if (delta < 0)
        {
            high = std::max(high, min);
            low = std::min(low, high);
        }
        else
            high = std::min(high, max);
    }
}

void StepApartRange(int& low, int& high, bool lowEnd, int delta, int min, int max, bool circular)
{
    // Read before the step, which may itself carry one end across the other.
    bool inverted = low > high;
    if (lowEnd)
    {
        low += delta;
        if (delta >= 1)
        {
            if (low > max)
            {
                if (circular)
                {
                    low = min;
                    // In 0..255, 250..254 with low stepped by 6 becomes 0..1. An inverted range
                    // keeps its high and counts as ordinary from here.
                    if (!inverted)
                        high = min + 1;
                    inverted = false;
                }
                else
                    low = max;
            }
            if (inverted)
            {
                if (low <= high)
                    low = high + 1;
            }
            else if (high <= low)
                low = high - 1;
        }
        else
        {
            if (low < min)
            {
                if (circular)
                {
                    low = max;
                    return;
                }
                low = min;
            }
            if (inverted && low <= high)
                low = high + 1;
        }
        return;
    }
    high += delta;
    if (delta >= 0)
    {
        if (high > max)
        {
            if (circular)
            {
                high = min;
                return;
            }
            high = max;
        }
        if (inverted && low <= high)
            high = low - 1;
    }
    else
    {
        if (high < min)
        {
            if (circular)
            {
                high = max;
                // The mirror case: in 0..255, 1..5 with high stepped by -6 becomes 254..255.
                if (!inverted)
                    low = max - 1;
                inverted = false;
            }
            else
                high = min;
        }
        if (inverted)
        {
            if (low <= high)
                high = low - 1;
        }
        else if (high <= low)
            high = low + 1;
    }
}
