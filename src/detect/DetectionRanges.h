#pragma once

// How the detection pages step the ends of their ranges and how the hue, saturation and value
// pages show the record's scales (hue 0..179, saturation and value 0..255) to the user.

// One end stepped by delta within min..max; the other end is pushed along rather than crossed
// (the size and grey ranges).
void StepPushedRange(int& low, int& high, bool lowEnd, int delta, int min, int max);

// One end stepped by delta within min..max, stopping one step short of the other end. On a
// circular range (hue) a step past one bound goes on from the other, and a range whose low end
// lies above its high end wraps through 0.
void StepApartRange(int& low, int& high, bool lowEnd, int delta, int min, int max, bool circular);

// Shown on the page from the record, and stored into the record from the page; integer divisions.
inline int HueShown(int hue)
{
    return 2 * hue;
}
inline int HueStored(int shown)
{
    return shown / 2;
}
inline int PercentShown(int value)
{
    return value * 100 / 255;
}
inline int PercentStored(int percent)
{
    return percent * 255 / 100;
}
