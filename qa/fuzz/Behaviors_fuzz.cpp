// The recorded-behaviours blob comes from experiment files that may be damaged: the reader must
// refuse what it cannot read without touching the lists, and what it accepts must write back
// and read again unchanged.
#include "protocol/RecBehavior.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
void MakeLists(CRecBehaviors& behaviors, int idProtocol)
{
    behaviors.m_IdProtocol = idProtocol;
    for (int id = 0; id < 8; ++id)
        behaviors.m_Lists.push_back(
            std::make_unique<CListRecBehavior>(idProtocol, id, static_cast<std::uint8_t>('A' + id), id % 2));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte is the test's protocol, so most blobs name it.
    const int idProtocol = data[0] % 16;
    CRecBehaviors behaviors;
    MakeLists(behaviors, idProtocol);
    behaviors.m_Lists[0]->InsertOccurrence({5, 6});

    wxString error;
    if (!LoadBehaviorsBlob(behaviors, data + 1, size - 1, idProtocol, &error))
    {
        if (error.empty() || behaviors.m_Lists[0]->GetOccurrenceCount() != 1 ||
            behaviors.m_IdProtocol != idProtocol)
            std::abort();
        return 0;
    }

    const std::vector<std::uint8_t> blob = SaveBehaviorsBlob(behaviors);
    CRecBehaviors again;
    MakeLists(again, idProtocol);
    if (!LoadBehaviorsBlob(again, blob.data(), blob.size(), idProtocol, &error))
        std::abort();
    if (behaviors.m_IdProtocol == idProtocol && !EqualRecBehaviors(behaviors, again))
        std::abort();
    if (SaveBehaviorsBlob(again) != blob)
        std::abort();
    for (const auto& list : again.m_Lists)
    {
        const auto& o = list->GetOccurrences();
        for (std::size_t i = 0; i < o.size(); ++i)
            if (o[i].m_Start > o[i].m_End || (i > 0 && o[i].m_Start <= o[i - 1].m_End))
                std::abort();
    }
    return 0;
}
