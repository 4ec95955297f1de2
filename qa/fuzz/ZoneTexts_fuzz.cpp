// Zone record texts come from experiment files that may be damaged: every reader must take any
// text without crashing, reading past its end or allocating from a count it has not checked.
#include "zones/AdjustArena.h"
#include "zones/DrawRect.h"
#include "zones/LstZones.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);

    CDrawRect rect(CRect{10, 10, 50, 40});
    rect.SetFromPointsText(text, 640, 480);
    rect.GetPointsText();

    CLstZones layer;
    layer.ParseSecondaryArenas(text);
    layer.SetDisplayFlagsFromText(text);

    CAdjustArena adjust;
    adjust.FromText(text);
    return 0;
}
