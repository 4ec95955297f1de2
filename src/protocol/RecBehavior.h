#pragma once

// The behaviours recorded in one test: per behaviour, the spans of video time during which it was
// shown, built from key presses while the video plays and stored as a blob in TestsPoints.
// User-interface thread (the current test); the batch and export workers get copies.

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// One occurrence, video times in ms, m_Start <= m_End. {1, 0} stands for none.
struct tRecBehavior
{
    std::uint32_t m_Start = 1;
    std::uint32_t m_End = 0;

    bool operator==(const tRecBehavior&) const = default;
};

class CListRecBehavior
{
public:
    CListRecBehavior(int idProtocol, int idBehavior, std::uint8_t key, int type);
    CListRecBehavior(const CListRecBehavior&) = delete;
    CListRecBehavior& operator=(const CListRecBehavior&) = delete;

    // A press or release of a key at ms; false when the key is not this list's, and for the
    // release of a toggle key. added is set only when an occurrence was inserted.
    bool OnKey(int key, bool released, std::uint32_t ms, bool& added);
    // Occurrences that share at least one millisecond with the new one are merged into it.
    void InsertOccurrence(tRecBehavior occurrence);
    // {1, 0} out of range.
    tRecBehavior GetOccurrence(int index) const;
    int GetOccurrenceCount() const { return static_cast<int>(m_Occurrences.size()); }
    // Ordered by time, not overlapping.
    const std::vector<tRecBehavior>& GetOccurrences() const { return m_Occurrences; }
    // Also drops the pending occurrence.
    void ClearOccurrences();
    bool HasPending() const { return m_Pending.has_value(); }
    // The start of the held occurrence, when one is.
    std::optional<std::uint32_t> GetPendingStart() const
    {
        return m_Pending ? std::optional<std::uint32_t>(m_Pending->m_Start) : std::nullopt;
    }
    // The held occurrence ends at ms (one that starts at ms is dropped).
    void EndPending(std::uint32_t ms, bool& added)
    {
        if (m_Pending)
            ClosePending(ms, added);
    }
    // Nothing outside the list.
    void RemoveOccurrence(int index)
    {
        if (index >= 0 && index < GetOccurrenceCount())
            m_Occurrences.erase(m_Occurrences.begin() + index);
    }

    int m_IdProtocol;
    int m_IdBehavior;
    std::uint8_t m_Key;
    // 0 simple, 1 toggle.
    int m_Type;
    // Toggle lists: the key is down, so its repeats are ignored.
    bool m_KeyHeld = false;

private:
    void ClosePending(std::uint32_t ms, bool& added);

    std::vector<tRecBehavior> m_Occurrences;
    // Opened by a press and not yet closed.
    std::optional<tRecBehavior> m_Pending;
};

// The recorded behaviours of a test: one list per behaviour, owned, for the protocol whose
// definitions they were built from.
struct CRecBehaviors
{
    CRecBehaviors() = default;
    CRecBehaviors(const CRecBehaviors&) = delete;
    CRecBehaviors& operator=(const CRecBehaviors&) = delete;

    std::vector<std::unique_ptr<CListRecBehavior>> m_Lists;
    // -1 when empty.
    int m_IdProtocol = -1;
};

void ClearRecBehaviors(CRecBehaviors& behaviors);
// Occurrences emptied, lists kept.
void ResetRecBehaviors(CRecBehaviors& behaviors);
bool HasRecBehaviors(const CRecBehaviors& behaviors);
// Null when none.
CListRecBehavior* FindRecBehavior(const CRecBehaviors& behaviors, int idBehavior);
// Lists, occurrences and protocol ids; no pending occurrence.
void CopyRecBehaviors(CRecBehaviors& destination, const CRecBehaviors& source);
bool EqualRecBehaviors(const CRecBehaviors& a, const CRecBehaviors& b);

// The Behaviors blob of TestsPoints, version 1; empty when no list of the container's protocol
// holds an occurrence (the column is then NULL).
std::vector<std::uint8_t> SaveBehaviorsBlob(const CRecBehaviors& behaviors);
// Fills the existing lists from a blob read for a test of protocol idProtocol; lists of another
// protocol, or a blob of another protocol, give no occurrence. A damaged blob changes nothing and
// gives false with the reason in error.
bool LoadBehaviorsBlob(CRecBehaviors& behaviors, const std::uint8_t* bytes, std::size_t length,
                       int idProtocol, wxString* error = nullptr);
