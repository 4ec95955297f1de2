/*
 * Keeps one constant row of traits for each detection mode and hands out references into that
 * table, which stay valid because nothing is copied.
 */
#include "detect/DetectionMode.h"

#include "LangIds.h"

#include <array>
#include <cstddef>

namespace
{

// Indexed by mode.
const std::array<tDetectionModeTraits, 7> kModes = {{
    {IDS_AUTOMATIC, 220, true, true, true, false},
    {IDS_GRAYSCALE, 1001, true, false, false, false},
    {IDS_COLOR_SIMPLIFIED, 1002, true, false, false, false},
    {IDS_COLOR_FULL, 1003, true, false, false, false},
    {IDS_IMAGE_SUBSTRACTION, 1000, true, true, false, false},
    {IDS_IMAGE_SUBSTRACTION_ADVANCED, 1031, true, true, false, true},
    {0, 200, false, false, false, false},
}};

} // namespace

const tDetectionModeTraits& ModeTraits(DetectionMode mode)
{
    // A negative value turns into a huge index here, so the single comparison below catches both
    // ends.
    const auto index = static_cast<std::size_t>(mode);
    return kModes[index < kModes.size() ? index : static_cast<std::size_t>(DetectionMode::None)];
}
