#include "protocol/RecBehavior.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr std::uint8_t kBlobVersion = 1;
// Enough for any 32-bit value; the writer never needs more than five.
constexpr int kMaxVarintGroups = 6;
constexpr std::uint64_t kMaxValue = std::numeric_limits<std::uint32_t>::max();

void WriteVarint(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    while (value >= 0x80)
    {
        out.push_back(static_cast<std::uint8_t>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(value));
}

// Reads unsigned LEB128 values that must fit in 32 bits; the first fault is kept.
class CBlobReader
{
public:
    CBlobReader(const std::uint8_t* bytes, std::size_t length) : m_bytes(bytes), m_length(length) {}

    bool AtEnd() const { return m_position >= m_length; }
    std::size_t Remaining() const { return m_length - m_position; }
    const wxString& Error() const { return m_error; }

    bool Read(std::uint64_t& value)
    {
        value = 0;
        const std::size_t start = m_position;
        for (int group = 0; group < kMaxVarintGroups; ++group)
        {
            if (m_position >= m_length)
                return Fail(wxString::Format("a number at byte %llu is cut by the end of the data",
                                             static_cast<unsigned long long>(start)));
            const std::uint8_t byte = m_bytes[m_position++];
            value |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * group);
            if ((byte & 0x80) == 0)
            {
                if (value > kMaxValue)
                    return Fail(wxString::Format("the number at byte %llu is too large",
                                                 static_cast<unsigned long long>(start)));
                return true;
            }
        }
        return Fail(
            wxString::Format("the number at byte %llu is too long", static_cast<unsigned long long>(start)));
    }

    bool Fail(const wxString& reason)
    {
        m_error = reason;
        return false;
    }

private:
    const std::uint8_t* m_bytes;
    std::size_t m_length;
    std::size_t m_position = 0;
    wxString m_error;
};

// Ids are written as their 32-bit pattern, so negative ids come back.
int ToId(std::uint64_t value)
{
    return static_cast<int>(static_cast<std::uint32_t>(value));
}

struct tBlobList
{
    int m_IdBehavior = 0;
    std::vector<tRecBehavior> m_Occurrences;
};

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

void CListRecBehavior::ClosePending(std::uint32_t ms, bool& added)
{
    const tRecBehavior pending = *m_Pending;
    m_Pending.reset();
    if (pending.m_Start == ms)
        return;
    InsertOccurrence({std::min(pending.m_Start, ms), std::max(pending.m_Start, ms)});
    added = true;
}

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
        if (m_KeyHeld)
            return true;
        if (!m_Pending)
        {
            m_Pending = tRecBehavior{ms, ms};
            m_KeyHeld = true;
            return true;
        }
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
        if (!m_Pending)
            m_Pending = tRecBehavior{ms, ms};
    }
    else if (m_Pending)
        ClosePending(ms, added);
    return true;
}

void CListRecBehavior::InsertOccurrence(tRecBehavior occurrence)
{
    if (occurrence.m_Start > occurrence.m_End)
        return;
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

void ClearRecBehaviors(CRecBehaviors& behaviors)
{
    behaviors.m_Lists.clear();
    behaviors.m_IdProtocol = -1;
}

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

CListRecBehavior* FindRecBehavior(const CRecBehaviors& behaviors, int idBehavior)
{
    for (const auto& list : behaviors.m_Lists)
        if (list->m_IdBehavior == idBehavior)
            return list.get();
    return nullptr;
}

void CopyRecBehaviors(CRecBehaviors& destination, const CRecBehaviors& source)
{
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
    std::vector<const CListRecBehavior*> written;
    for (const auto& list : behaviors.m_Lists)
        if (list->m_IdProtocol == behaviors.m_IdProtocol && list->GetOccurrenceCount() > 0)
            written.push_back(list.get());
    if (written.empty())
        return {};

    std::vector<std::uint8_t> blob;
    blob.push_back(kBlobVersion);
    WriteVarint(blob, static_cast<std::uint32_t>(behaviors.m_IdProtocol));
    WriteVarint(blob, static_cast<std::uint32_t>(written.size()));
    for (const CListRecBehavior* list : written)
    {
        WriteVarint(blob, static_cast<std::uint32_t>(list->m_IdBehavior));
        WriteVarint(blob, list->m_Key);
        WriteVarint(blob, static_cast<std::uint32_t>(list->GetOccurrenceCount()));
        std::uint32_t previousEnd = 0;
        for (const tRecBehavior& o : list->GetOccurrences())
        {
            // Occurrences are ordered and apart, so neither difference goes below zero.
            WriteVarint(blob, o.m_Start - previousEnd);
            WriteVarint(blob, o.m_End - o.m_Start);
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
    CBlobReader reader(bytes, length);
    std::uint64_t value = 0;
    if (!reader.Read(value))
        return ReportError(error, reader.Error());
    int blobProtocol = idProtocol;
    if (value >= 1)
    {
        if (!reader.Read(value))
            return ReportError(error, reader.Error());
        blobProtocol = ToId(value);
        if (blobProtocol != idProtocol)
        {
            ResetRecBehaviors(behaviors);
            behaviors.m_IdProtocol = blobProtocol;
            return true;
        }
    }
    std::uint64_t listCount = 0;
    if (!reader.Read(listCount))
        return ReportError(error, reader.Error());

    std::vector<tBlobList> lists;
    while (!reader.AtEnd())
    {
        std::uint64_t idBehavior = 0, key = 0, count = 0;
        if (!reader.Read(idBehavior) || !reader.Read(key) || !reader.Read(count))
            return ReportError(error, reader.Error());
        // Each occurrence takes at least two bytes: a larger count is a cut or damaged blob, and
        // must not size anything.
        if (count > reader.Remaining() / 2)
            return ReportError(error,
                               wxString::Format("behaviour %d claims %llu occurrences", ToId(idBehavior),
                                                static_cast<unsigned long long>(count)));
        tBlobList list;
        list.m_IdBehavior = ToId(idBehavior);
        list.m_Occurrences.reserve(static_cast<std::size_t>(count));
        std::uint64_t previousEnd = 0;
        for (std::uint64_t i = 0; i < count; ++i)
        {
            std::uint64_t gap = 0, duration = 0;
            if (!reader.Read(gap) || !reader.Read(duration))
                return ReportError(error, reader.Error());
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

    ResetRecBehaviors(behaviors);
    behaviors.m_IdProtocol = blobProtocol;
    for (const tBlobList& read : lists)
    {
        CListRecBehavior* list = FindRecBehavior(behaviors, read.m_IdBehavior);
        if (list == nullptr || list->m_IdProtocol != behaviors.m_IdProtocol)
            continue;
        for (const tRecBehavior& occurrence : read.m_Occurrences)
            list->InsertOccurrence(occurrence);
    }
    return true;
}
