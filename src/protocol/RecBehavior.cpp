/*
 * Turns presses and releases of keys at video times into a sorted list of separate time spans for
 * each behaviour, and packs these lists into bytes and back. OnKey opens a pending span and
 * ClosePending ends it, handing both times in order to InsertOccurrence. The loader and the copy
 * add their spans through that same method, so the order holds whichever way a span comes in.
 * SaveBehaviorsBlob depends on it, because it writes every start as the distance from the previous
 * end. The container's protocol id decides which lists are saved and which are filled.
 */
#include "protocol/RecBehavior.h"

#include "db/Varint.h"

#include <algorithm>
#include <limits>

namespace
{
// Saved as one raw byte but loaded with the number reader, so it must stay a value that encodes to
// that single byte.
constexpr std::uint8_t kBlobVersion = 1;
// Held in 64 bits to be compared with sums that no longer fit in 32.
constexpr std::uint64_t kMaxValue = std::numeric_limits<std::uint32_t>::max();

// Meant for the moment after a failed Read, while the reader holds the fault and its offset. The
// text has no full stop, since ReportError adds one.
wxString DescribeFault(const CVarintReader& reader)
{
    const auto at = static_cast<unsigned long long>(reader.FaultOffset());
    switch (reader.Fault())
    {
    case VarintFault::None:
        break;
    case VarintFault::Truncated:
        return wxString::Format("a number at byte %llu is cut by the end of the data", at);
    case VarintFault::Overflow:
        return wxString::Format("the number at byte %llu is too large", at);
    case VarintFault::Overlong:
        return wxString::Format("the number at byte %llu is too long", at);
    }
    return wxString();
}

// Ids are written as their 32-bit pattern, so negative ids come back.
int ToId(std::uint32_t value)
{
    // An id of -1 is saved as 4294967295 and comes back here as -1.
    return static_cast<int>(value);
}

// One list as read from a blob, kept aside until the whole blob has been accepted.
struct tBlobList
{
    int m_IdBehavior = 0;
    std::vector<tRecBehavior> m_Occurrences;
};

// Always false, so that a failing loader can report and return in one statement. The caller may
// pass no error string.
bool ReportError(wxString* error, const wxString& reason)
{
    if (error != nullptr)
        *error = "The recorded behaviours are damaged: " + reason + ".";
    return false;
}
} // namespace

CListRecBehavior::CListRecBehavior(int idProtocol, int idBehavior, std::uint8_t key, int type)
    : m_IdProtocol(idProtocol), m_IdBehavior(idBehavior), m_Key(key), m_Type(type)
{
}

// Needs a pending occurrence: every caller tests for one first. The video can be moved back
// between the two key events, so the times are put in order: opened at 5000 and closed at 3000
// gives {3000, 5000}. With equal times the pending one is dropped and added keeps its value.
void CListRecBehavior::ClosePending(std::uint32_t ms, bool& added)
{
    const tRecBehavior pending = *m_Pending;
    m_Pending.reset();
    if (pending.m_Start == ms)
        return;
    InsertOccurrence({std::min(pending.m_Start, ms), std::max(pending.m_Start, ms)});
    added = true;
}

// In a simple list the press opens the occurrence and the release closes it. In a toggle list one
// press opens and the next separate press closes, while a release only makes the key ready for
// that next press.
bool CListRecBehavior::OnKey(int key, bool released, std::uint32_t ms, bool& added)
{
    if (key != static_cast<int>(m_Key))
        return false;
    if (m_Type == 1)
    {
        if (released)
        {
            m_KeyHeld = false;
            return false;
        }
        // Keyboard repeat sends more presses while the key is down; without this test the first
        // repeat would close what the press had just opened.
        if (m_KeyHeld)
            return true;
        if (!m_Pending)
        {
            m_Pending = tRecBehavior{ms, ms};
            m_KeyHeld = true;
            return true;
        }
        // ClosePending sets its flag but never clears it, so a fresh one is needed to know whether
        // this very press inserted something.
        bool closed = false;
        ClosePending(ms, closed);
        // A second press at the very time of the first leaves the key free for the next press.
        if (closed)
        {
            m_KeyHeld = true;
            added = true;
        }
        return true;
    }
    if (!released)
    {
        // Repeats of a held key must not move the start, so only the first press sets it.
        if (!m_Pending)
            m_Pending = tRecBehavior{ms, ms};
    }
    else if (m_Pending)
        ClosePending(ms, added);
    return true;
}

// Keeps the list sorted and its spans apart. With {100, 200}, {300, 400} and {500, 600}, inserting
// {150, 350} takes in the first two and leaves {100, 400} and {500, 600}. Ends are inclusive:
// {200, 250} merges with {100, 200}, but {201, 250} stays separate.
void CListRecBehavior::InsertOccurrence(tRecBehavior occurrence)
{
    // This also drops the {1, 0} that stands for none.
    if (occurrence.m_Start > occurrence.m_End)
        return;
    // Ends rise along the list, so everything before this position finishes too early to touch the
    // new span.
    auto first = std::find_if(m_Occurrences.begin(), m_Occurrences.end(),
                              [&](const tRecBehavior& o) { return o.m_End >= occurrence.m_Start; });
    auto last = first;
    while (last != m_Occurrences.end() && last->m_Start <= occurrence.m_End)
    {
        // Scored time is never lost: the new occurrence covers all it overlaps.
        occurrence.m_Start = std::min(occurrence.m_Start, last->m_Start);
        occurrence.m_End = std::max(occurrence.m_End, last->m_End);
        ++last;
    }
    // When nothing overlaps the erased range is empty and first is already the sorted place for
    // the insertion.
    first = m_Occurrences.erase(first, last);
    m_Occurrences.insert(first, occurrence);
}

tRecBehavior CListRecBehavior::GetOccurrence(int index) const
{
    if (index < 0 || index >= GetOccurrenceCount())
        return tRecBehavior{};
    return m_Occurrences[static_cast<std::size_t>(index)];
}

void CListRecBehavior::ClearOccurrences()
{
    m_Occurrences.clear();
    m_Pending.reset();
}

// Destroys the lists, so pointers obtained from FindRecBehavior are no longer valid afterwards.
void ClearRecBehaviors(CRecBehaviors& behaviors)
{
    behaviors.m_Lists.clear();
    behaviors.m_IdProtocol = -1;
}

// The list objects stay, and so do pointers to them and the container's protocol id.
void ResetRecBehaviors(CRecBehaviors& behaviors)
{
    for (auto& list : behaviors.m_Lists)
        list->ClearOccurrences();
}

bool HasRecBehaviors(const CRecBehaviors& behaviors)
{
    return std::any_of(behaviors.m_Lists.begin(), behaviors.m_Lists.end(),
                       [](const auto& list) { return list->GetOccurrenceCount() > 0; });
}

// The container keeps ownership. The list can be changed through the pointer even though the
// container is passed as const.
CListRecBehavior* FindRecBehavior(const CRecBehaviors& behaviors, int idBehavior)
{
    for (const auto& list : behaviors.m_Lists)
        if (list->m_IdBehavior == idBehavior)
            return list.get();
    return nullptr;
}

void CopyRecBehaviors(CRecBehaviors& destination, const CRecBehaviors& source)
{
    // Clearing the destination would otherwise empty the source before it is read.
    if (&destination == &source)
        return;
    ClearRecBehaviors(destination);
    // The protocol ids travel too: without them the copy would save no blob.
    destination.m_IdProtocol = source.m_IdProtocol;
    for (const auto& list : source.m_Lists)
    {
        auto copy = std::make_unique<CListRecBehavior>(list->m_IdProtocol, list->m_IdBehavior, list->m_Key,
                                                       list->m_Type);
        for (const tRecBehavior& occurrence : list->GetOccurrences())
            copy->InsertOccurrence(occurrence);
        destination.m_Lists.push_back(std::move(copy));
    }
}

// Lists are compared by position, so the same lists in another order count as different. Protocol
// ids and pending occurrences play no part.
bool EqualRecBehaviors(const CRecBehaviors& a, const CRecBehaviors& b)
{
    if (a.m_Lists.size() != b.m_Lists.size())
        return false;
    for (std::size_t i = 0; i < a.m_Lists.size(); ++i)
    {
        const CListRecBehavior& x = *a.m_Lists[i];
        const CListRecBehavior& y = *b.m_Lists[i];
        if (x.m_IdBehavior != y.m_IdBehavior || x.m_Key != y.m_Key || x.m_Type != y.m_Type ||
            x.GetOccurrences() != y.GetOccurrences())
            return false;
    }
    return true;
}

std::vector<std::uint8_t> SaveBehaviorsBlob(const CRecBehaviors& behaviors)
{
    // Chosen before anything is written, because the number of lists comes ahead of them in the
    // blob.
    std::vector<const CListRecBehavior*> written;
    for (const auto& list : behaviors.m_Lists)
        if (list->m_IdProtocol == behaviors.m_IdProtocol && list->GetOccurrenceCount() > 0)
            written.push_back(list.get());
    if (written.empty())
        return {};

    std::vector<std::uint8_t> blob;
    blob.push_back(kBlobVersion);
    PutVarint(blob, static_cast<std::uint32_t>(behaviors.m_IdProtocol));
    PutVarint(blob, static_cast<std::uint32_t>(written.size()));
    for (const CListRecBehavior* list : written)
    {
        PutVarint(blob, static_cast<std::uint32_t>(list->m_IdBehavior));
        PutVarint(blob, list->m_Key);
        PutVarint(blob, static_cast<std::uint32_t>(list->GetOccurrenceCount()));
        // Starts again at zero for each list, as in the loader. The spans {100, 200} and {300,
        // 450} are written as 100, 100, 100, 150.
        std::uint32_t previousEnd = 0;
        for (const tRecBehavior& o : list->GetOccurrences())
        {
            // Occurrences are ordered and apart, so neither difference goes below zero.
            PutVarint(blob, o.m_Start - previousEnd);
            PutVarint(blob, o.m_End - o.m_Start);
            previousEnd = o.m_End;
        }
    }
    return blob;
}

bool LoadBehaviorsBlob(CRecBehaviors& behaviors, const std::uint8_t* bytes, std::size_t length,
                       int idProtocol, wxString* error)
{
    if (length == 0 || bytes == nullptr)
    {
        ResetRecBehaviors(behaviors);
        behaviors.m_IdProtocol = idProtocol;
        return true;
    }

    // Everything is read and checked before the lists change, so a damaged blob inserts nothing.
    CVarintReader reader(std::span(bytes, length));
    std::uint32_t value = 0;
    if (!reader.Read(value))
        return ReportError(error, DescribeFault(reader));
    int blobProtocol = idProtocol;
    // Version 0 has no protocol id in the blob, so the caller's one stands.
    if (value >= 1)
    {
        if (!reader.Read(value))
            return ReportError(error, DescribeFault(reader));
        blobProtocol = ToId(value);
        if (blobProtocol != idProtocol)
        {
            // The rest of the blob is left unread, and the container takes the blob's protocol id,
            // not the caller's.
            ResetRecBehaviors(behaviors);
            behaviors.m_IdProtocol = blobProtocol;
            return true;
        }
    }
    std::uint32_t listCount = 0;
    if (!reader.Read(listCount))
        return ReportError(error, DescribeFault(reader));

    std::vector<tBlobList> lists;
    while (!reader.AtEnd())
    {
        std::uint32_t idBehavior = 0, key = 0, count = 0;
        if (!reader.Read(idBehavior) || !reader.Read(key) || !reader.Read(count))
            return ReportError(error, DescribeFault(reader));
        // Each occurrence takes at least two bytes: a larger count is a cut or damaged blob, and
        // must not size anything.
        if (count > reader.Left() / 2)
            return ReportError(error,
                               wxString::Format("behaviour %d claims %llu occurrences", ToId(idBehavior),
                                                static_cast<unsigned long long>(count)));
        tBlobList list;
        list.m_IdBehavior = ToId(idBehavior);
        list.m_Occurrences.reserve(static_cast<std::size_t>(count));
        // Summed in 64 bits: an end of 4294967295 plus a gap of 1 would wrap to 0 in 32 bits and
        // pass the limit test below.
        std::uint64_t previousEnd = 0;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            std::uint32_t gap = 0, duration = 0;
            if (!reader.Read(gap) || !reader.Read(duration))
                return ReportError(error, DescribeFault(reader));
            const std::uint64_t start = previousEnd + gap;
            const std::uint64_t end = start + duration;
            if (end > kMaxValue)
                return ReportError(error, wxString::Format("an occurrence of behaviour %d ends past the "
                                                           "largest time",
                                                           list.m_IdBehavior));
            list.m_Occurrences.push_back(
                {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end)});
            previousEnd = end;
        }
        lists.push_back(std::move(list));
    }

    // No read can fail from here on, so the old occurrences can go.
    ResetRecBehaviors(behaviors);
    behaviors.m_IdProtocol = blobProtocol;
    for (const tBlobList& read : lists)
    {
        CListRecBehavior* list = FindRecBehavior(behaviors, read.m_IdBehavior);
        // A behaviour that has no list in this container, or whose list belongs to another
        // protocol, is passed over without an error.
        if (list == nullptr || list->m_IdProtocol != behaviors.m_IdProtocol)
            continue;
        for (const tRecBehavior& occurrence : read.m_Occurrences)
            list->InsertOccurrence(occurrence);
    }
    return true;
}
