/*
 * Drops saved window layouts, either the whole "Workspace" section or just its toolbar
 * subsections, when values in "Misc" ask for it.
 */
#include "app/SavedLayout.h"

#include "platform/Settings.h"

namespace
{
const wxString kWorkspace = "Workspace";
const wxString kMisc = "Misc";
constexpr long kToolbarsVersion = 4;
} // namespace

void ResetSavedLayout(platform::SettingsStore& store, bool allKeys)
{
    if (allKeys)
    {
        store.DeleteSection(kWorkspace);
        return;
    }
    for (const wxString& name : store.ListSections(kWorkspace))
    {
        if (name.Left(10) == "MFCToolBar")
            store.DeleteSection(kWorkspace + "/" + name);
    }
}

void ApplyLayoutRequests(platform::SettingsStore& store)
{
    if (store.ReadInt(kMisc, "Workspace", 0) != 0)
    {
        store.WriteInt(kMisc, "Workspace", 0);
        ResetSavedLayout(store, true);
    }
    else if (store.ReadInt(kMisc, "Toolbars", 0) != kToolbarsVersion)
    {
        // Storing the version makes this a one-time step. A missing value reads as 0, which
        // differs from 4, so the toolbars are dropped then too.
        store.WriteInt(kMisc, "Toolbars", kToolbarsVersion);
        ResetSavedLayout(store, false);
    }
}
