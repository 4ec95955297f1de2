/*
 * Loads, saves and updates the recent files list. The caller owns the vector: AddRecentFile
 * changes only that, and nothing reaches the settings until SaveRecentFiles runs.
 */
#include "app/RecentFiles.h"

#include "platform/Settings.h"

namespace
{
const wxString kRecents = "Recents";

wxString ValueName(int n)
{
    return wxString::Format("File_%d", n);
}
} // namespace

void LoadRecentFiles(const platform::SettingsStore& store, std::vector<wxString>& files)
{
    files.clear();
    for (int n = 0; n < kMaxRecentFiles; ++n)
    {
        const wxString file = store.ReadString(kRecents, ValueName(n), wxString());
        if (!file.empty())
            files.push_back(file);
    }
}

void SaveRecentFiles(platform::SettingsStore& store, const std::vector<wxString>& files)
{
    for (int n = 0; n < kMaxRecentFiles; ++n)
    {
        // Values past the end of a shortened list are deleted, or the next load would bring the
        // old entries back.
        if (n < static_cast<int>(files.size()))
            store.WriteString(kRecents, ValueName(n), files[n]);
        else if (store.HasValue(kRecents, ValueName(n)))
            store.DeleteValue(kRecents, ValueName(n));
    }
}

void AddRecentFile(std::vector<wxString>& files, const wxString& path)
{
    const wxString lower = path.Lower();
    bool removed = false;
    for (auto it = files.begin(); it != files.end(); ++it)
    {
        if (it->Lower() == lower)
        {
            files.erase(it);
            removed = true;
            break;
        }
    }
    // Replacing an entry has already made room. Otherwise the list is cut to 19, so that the
    // insertion below brings it to 20 at most.
    if (!removed)
    {
        while (files.size() >= static_cast<std::size_t>(kMaxRecentFiles))
            files.pop_back();
    }
    files.insert(files.begin(), path);
}
