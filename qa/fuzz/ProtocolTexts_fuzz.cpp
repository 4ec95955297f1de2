// The record texts of a protocol come from experiment files that may be damaged: every reader
// must take any text, and what it reads must write back to a text that reads the same.
#include "protocol/Behavior.h"
#include "protocol/Filter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);

    CFilter filter;
    filter.ParseLogic(text);
    CFilter again;
    again.ParseLogic(filter.FormatLogic());
    if (again != filter)
        std::abort();

    const wxString list = FormatIdList(ParseIdList(text));
    if (FormatIdList(ParseIdList(list)) != list)
        std::abort();

    CBehaviorArray behaviors;
    ParseBehaviorDefs(behaviors, text, 3);
    const wxString defs = FormatBehaviorDefs(behaviors);
    CBehaviorArray reread;
    ParseBehaviorDefs(reread, defs, 3);
    if (FormatBehaviorDefs(reread) != defs)
        std::abort();

    SetBehaviorDisplayFromText(behaviors, text);
    GetHiddenBehaviorsText(behaviors);
    return 0;
}
