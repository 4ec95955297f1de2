#pragma once

// The search of a folder for video files to add to the experiment: every entry looked at once
// (no symbolic link followed, no folder entered twice), the files of the experiment left out by
// their real path, each new file measured; what was left out is kept with its reason. Runs on a
// worker; it only reads the experiment's paths given to it, and the caller stores what it found.

#include "db/StoredPath.h"
#include "experiment/VideoFile.h"

#include <wx/string.h>

#include <atomic>
#include <functional>
#include <set>
#include <vector>

// The extensions of the video files the search takes (case ignored; none holding "~").
bool IsVideoFileExtension(const wxString& path);

// The path with links and "." and ".." resolved; the path itself when it cannot be.
wxString CanonicalPath(const wxString& path);

enum class eScanSkip
{
    NotVideo,
    AlreadyThere,
    Unreadable,
    TooShort,
    FolderUnreadable,
    Loop,
    Link,
};

struct tScanSkipped
{
    wxString m_strPath;
    eScanSkip m_eReason = eScanSkip::NotVideo;
};

class CVideoFolderScan
{
public:
    // known: the real paths of the experiment's video files.
    CVideoFolderScan(std::set<wxString> known, bool subFolders);

    // Walks the folder until it ends or stop is raised. progress receives the folder being read
    // and the count found so far.
    void Run(const wxString& folder, const std::atomic<bool>& stop,
             const std::function<void(const wxString& folder, int found)>& progress);

    // The measured videos, in the order found.
    std::vector<CVideoFile> m_Found;
    std::vector<tScanSkipped> m_Skipped;
    // Fewer frames than this and the file is not taken.
    static constexpr int kMinFrames = 11;

private:
    void ScanFolder(const wxString& folder, const std::atomic<bool>& stop,
                    const std::function<void(const wxString&, int)>& progress);
    void Skip(const wxString& path, eScanSkip reason) { m_Skipped.push_back({path, reason}); }

    std::set<wxString> m_Known;
    bool m_bSubFolders;
    std::set<std::pair<unsigned long long, unsigned long long>> m_Visited;
};
