// The experiment's own settings rows (units, grouping, display options, favourite metadata) come
// from experiment files that may be damaged: every reader must take any text, and what it read
// must be written back without fault.
#include "core/AppCore.h"
#include "experiment/DisplayOptions.h"
#include "experiment/Favoris.h"
#include "experiment/ProtocolIntLists.h"
#include "experiment/UnitSettings.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);

    tUnitSettings units;
    ParseUnitSettings(units, text);
    FormatUnitSettings(units);

    CProtocolArray protocols;
    protocols.push_back(std::make_unique<CProtocol>());
    protocols.back()->m_Id = 1;
    CFieldArray fields;
    auto field = std::make_unique<CField>();
    field->m_Id = 3;
    fields.push_back(std::move(field));
    CTabStructProtArray lists;
    ParseProtocolIntLists(lists, text, fields, protocols);
    for (int level = -1; level < 4; ++level)
        GetProtocolIntListItem(lists, 1, level);
    GetProtocolIntListCount(lists, -1, fields);
    GetMaxProtocolIntListCount(lists);

    const CAppSettings& settings = AppCore().m_Settings;
    tDisplayOptions options;
    ParseDisplayOptions(options, text, protocols, settings);
    ParseDisplayOptions2(options, text, protocols, settings);
    ParseDisplayOptions3(options, text);
    FormatDisplayOptions(options, protocols);
    FormatDisplayOptions2(options, protocols);
    FormatDisplayOptions3(options);

    wxString value;
    bool missing = false;
    ExtractKeyValue({text, "=", ";"}, value, "Title", missing);
    return 0;
}
