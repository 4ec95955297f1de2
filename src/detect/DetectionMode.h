#pragma once

#include <optional>

// How the animal is told from the background, at the number the stored parameters hold. None is
// the working settings' own: no stored parameters hold it.
enum class DetectionMode
{
    Automatic = 0,
    Grey = 1,
    SimplifiedColour = 2,
    FullColour = 3,
    Difference = 4,
    AdvancedDifference = 5,
    None = 6,
};

struct tDetectionModeTraits
{
    // Text id of the name; 0 = none.
    int m_nName;
    int m_nHelpTopic;
    // Segments the frames; None does not.
    bool m_bDetects;
    // Segments against a reference image, which must be there before an analysis.
    bool m_bReference;
    // The reference may be built from the arena's floor by the automatic set-up.
    bool m_bFloorReference;
    // The reference is in colour: the library offers colour images only and a channel is chosen.
    bool m_bColourReference;
};

// A number outside the enum (only a cast makes one) has None's traits.
const tDetectionModeTraits& ModeTraits(DetectionMode mode);

// The mode a stored number names; none for anything but 0 to 5.
constexpr std::optional<DetectionMode> DetectionModeFromStored(int stored)
{
    if (stored < 0 || stored > 5)
        return std::nullopt;
    return static_cast<DetectionMode>(stored);
}
constexpr int StoredDetectionMode(DetectionMode mode)
{
    return static_cast<int>(mode);
}
