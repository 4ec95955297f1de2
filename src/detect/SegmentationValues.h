#pragma once

// The ranges, threshold, channel and filter choices of a detection, as a new set of parameters
// starts with them. The stored parameters and the working copy that the frames are segmented with
// both hold them, so that the two start alike and copy into each other as one piece.
struct tSegmentationValues
{
    int m_nGrayMin = 0;
    int m_nGrayMax = 255;
    int m_nHue = 90;
    int m_nSaturation = 127;
    int m_nTolerance = 50;
    // A minimum above the maximum is a hue range through 0.
    int m_nHueMin = 0;
    int m_nHueMax = 179;
    int m_nSatMin = 0;
    int m_nSatMax = 255;
    int m_nValMin = 0;
    int m_nValMax = 255;
    int m_nThreshold = 20;
    bool m_bAutoThreshold = false;
    // Mode 5: 0 or 1 all channels, 2 red, 3 green, 4 blue.
    int m_nChannel = 1;
    // 0 none, 1 from the animal's weight class, 2 the parameters' own bounds (cm²).
    int m_nSizeFilter = 1;
    // Mode 0 only: reference from the automatic set-up.
    bool m_bAutoReference = true;

    bool operator==(const tSegmentationValues&) const = default;
};
