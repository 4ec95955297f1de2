/*
 * Moves a speed one step along a fixed ladder. The comparisons are ranges, so a value between two
 * steps lands on one: ×7 goes down to ×2 and up to ×10.
 */
#include "video/PlaybackSpeed.h"

void SpeedSlower(int& value, bool& multiply)
{
    if (value < 1)
        return;
    if (multiply)
    {
        if (value >= 20)
            value = 10;
        else if (value >= 10)
            value = 5;
        else if (value >= 5)
            value = 2;
        else if (value >= 2)
            value = 1;
        else
        {
            // ×1 has no smaller multiple, so the direction turns and the step gives ÷2.
            value = 2;
            multiply = false;
        }
        return;
    }
    if (value >= 10)
        return;
    if (value >= 5)
        value = 10;
    else
        value += 1;
}

void SpeedFaster(int& value, bool& multiply)
{
    if (value < 1)
        return;
    if (multiply)
    {
        if (value >= 20)
            return;
        if (value >= 10)
            value = 20;
        else if (value >= 5)
            value = 10;
        else if (value >= 2)
            value = 5;
        else
            value = 2;
        return;
    }
    if (value >= 10)
        value = 5;
    else if (value >= 5)
        value = 4;
    else if (value >= 2)
        value -= 1;
    else
    {
        // ÷2 steps up to 1 with multiply still false; from there the next step is ×2.
        value = 2;
        multiply = true;
    }
}
