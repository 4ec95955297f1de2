#pragma once

#include <wx/string.h>

#include <vector>

namespace platform
{
class SettingsStore;
}

// Per-experiment values kept in the settings ("History"): 20 slots "[00]".."[19]", each owned
// by one experiment path, reused least recently used first; "Order" lists the slots by use.
class CHistoryStore
{
public:
    static constexpr int kSlots = 20;

    // The experiment whose slot is used: its path, and whether it is being loaded (a slot is then
    // handed out even before the path is known to be good) or read-only (nothing is written).
    struct tExperiment
    {
        wxString path;
        bool bLoading = false;
        bool bReadOnly = false;
    };

    explicit CHistoryStore(platform::SettingsStore& store) : m_store(store) {}

    // The slot's section ("History/[07]"), empty when there is none (and create is not set).
    wxString GetHistoryKey(const tExperiment& experiment, bool create);
    // "_" for a value never written.
    wxString ReadHistoryString(const tExperiment& experiment, const wxString& name);
    void ReadHistoryStrings(const tExperiment& experiment, const std::vector<wxString>& names,
                            std::vector<wxString>& values);
    void WriteHistoryString(const tExperiment& experiment, const wxString& name, const wxString& value);
    // names and values have the same length.
    void WriteHistoryStrings(const tExperiment& experiment, const std::vector<wxString>& names,
                             const std::vector<wxString>& values);

private:
    platform::SettingsStore& m_store;
};
