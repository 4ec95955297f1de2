// The frame-time blob and the field-value text come from files that may be damaged.
#include "animals/Field.h"
#include "db/FrameTimeTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    CFrameTimeTable table;
    tFrameTimesHeader header;
    const bool ok = DecodeFrameTimesBlob(bytes, table, &header);
    if (ok && !table.IsEmpty())
    {
        // What was read writes back to a blob that reads the same times.
        CFrameTimeTable again;
        if (!DecodeFrameTimesBlob(table.EncodeBlob(), again) || again.GetCount() != table.GetCount())
            std::abort();
        for (std::int32_t i = 0; i < table.GetCount(); ++i)
        {
            if (again[i] != table[i])
                std::abort();
        }
    }
    if (!ok && !table.IsEmpty())
        std::abort();

    CFieldArray fields;
    for (int type = 0; type < 4; ++type)
    {
        auto field = std::make_unique<CField>();
        field->m_Id = type + 1;
        field->m_Type = type;
        fields.push_back(std::move(field));
    }
    const std::vector<tIdLink> map = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 1}};
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
    CFieldContentArray values;
    ParseFieldContents(values, text, fields, size % 2 ? &map : nullptr, size % 3 ? &map : nullptr);
    const wxString written = FormatFieldContents(values, fields);
    // Written once, a value list reads back to the same text.
    CFieldContentArray reread;
    ParseFieldContents(reread, written, fields, nullptr, nullptr);
    if (FormatFieldContents(reread, fields) != written)
        std::abort();
    return 0;
}
