#pragma once

namespace platform
{
class SettingsStore;
}

// Deletes the saved window layouts under "Workspace": every one, or only the toolbar states.
void ResetSavedLayout(platform::SettingsStore& store, bool allKeys);
// The requests to drop saved layouts that an installer or the user leaves in "Misc":
// "Workspace" non-zero drops everything, a "Toolbars" version other than 4 the toolbars.
void ApplyLayoutRequests(platform::SettingsStore& store);
