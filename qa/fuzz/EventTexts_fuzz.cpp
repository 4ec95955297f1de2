// Event, action and protocol column texts come from experiment files that may be damaged: every
// reader must take any text, and what it reads must write back to a text that reads the same.
#include "protocol/Action.h"
#include "protocol/MyEvent.h"
#include "protocol/Protocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);

    for (const char* separator : {"|", ";"})
    {
        CMyEvent event;
        event.FromText(text, separator);
        const wxString written = event.ToText(separator);
        CMyEvent again;
        again.FromText(written, separator);
        if (again.Definition() != event.Definition() || again.ToText(separator) != written)
            std::abort();
        event.GetDescription(nullptr);
    }

    CAction action;
    action.ParseParams(text);
    const wxString params = action.FormatParams();
    CAction reread;
    reread.ParseParams(params);
    // A complete text turns the recording kinds into the tracking ones.
    if (action.m_Kind != 2 && action.m_Kind != 3 && !(reread == action))
        std::abort();
    action.GetDescription();

    CProtocol protocol;
    protocol.ParseParams(text);
    CProtocol copy;
    copy.ParseParams(protocol.FormatParams());
    if (copy.m_AllowDifferentSizes != protocol.m_AllowDifferentSizes)
        std::abort();
    protocol.m_InactivityUnit = CProtocol::ReadInactivityUnitColumn(text);
    protocol.GetInactivityDelayMs();
    protocol.m_Zones.ParseSecondaryArenas(text);
    copy.m_Zones.ParseSecondaryArenas(protocol.FormatSecondaryArenas());
    if (copy.FormatSecondaryArenas() != protocol.FormatSecondaryArenas())
        std::abort();
    return 0;
}
