#pragma once

#include <wx/string.h>

#include <vector>

namespace platform
{
class SettingsStore;
}

// The recent experiment files, most recent first, kept as "Recents/File_<n>".
inline constexpr int kMaxRecentFiles = 20;

// Empty values are skipped, so gaps left by hand close up.
void LoadRecentFiles(const platform::SettingsStore& store, std::vector<wxString>& files);
// Writes the first kMaxRecentFiles entries and deletes the values beyond the list.
void SaveRecentFiles(platform::SettingsStore& store, const std::vector<wxString>& files);
// Puts path first; an entry that differs only in letter case is replaced, and the list never
// grows past kMaxRecentFiles.
void AddRecentFile(std::vector<wxString>& files, const wxString& path);
