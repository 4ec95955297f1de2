// Result definitions come from experiment files that may be damaged: any Config text must read
// without crashing, and whatever reads must write a text that reads back to itself (legacy texts
// after one more pass: their unclamped fields settle on the next read).
#include "core/StringTokenizer.h"
#include "protocol/ResultProperties.h"
#include "zones/DrawRect.h"
#include "zones/LstZones.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
const tResultProtocol* Protocol()
{
    static CLstZones zones;
    static tResultProtocol protocol;
    if (protocol.m_pZones == nullptr)
    {
        auto arena = std::make_unique<CDrawRect>(CRect{0, 0, 100, 100});
        arena->SetId(1);
        arena->SetArena(true);
        zones.AppendZone(std::move(arena));
        protocol.m_pZones = &zones;
    }
    return &protocol;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const wxString text = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
    CResultProperties r;
    const bool ok = r.FromText(text, (size & 1) ? Protocol() : nullptr);
    wxString message;
    r.CheckForTest(Protocol(), message);
    const wxString written = r.ToText();
    // A definition without a type writes no type fields: it never reaches storage.
    if (!ok || r.m_Type < 0)
        return 0;
    CResultProperties again;
    if (!again.FromText(written, nullptr))
        std::abort();
    bool end = false;
    const int version = CStringTokenizer(text, "|").NextInt(end);
    const wxString second = again.ToText();
    if (version >= 2 && second != written)
        std::abort();
    CResultProperties third;
    if (!third.FromText(second, nullptr) || third.ToText() != second)
        std::abort();
    return 0;
}
