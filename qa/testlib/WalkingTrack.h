#pragma once

#include "detect/TestTrack.h"

namespace testlib
{

// Eleven samples 100 ms apart along y 50, from x 10 on, stepPixels a sample, added to the track.
inline void AddWalk(CTestTrack& track, int stepPixels)
{
    for (int i = 0; i <= 10; ++i)
    {
        tMyPoint p;
        p.NumFrame = i;
        p.MilliSec = i * 100;
        p.ImgX = 10 + i * stepPixels;
        p.ImgY = 50;
        track.AddPoint(p, true);
    }
}

} // namespace testlib
