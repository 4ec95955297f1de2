/*
 * Walks a folder tree depth first and turns its video files into measured records. ScanFolder
 * reads a folder's names, sorts them and puts each entry through a chain of tests from cheap to
 * costly: link, folder, extension, real path already known, then the measuring itself. What passes
 * goes to m_Found; a refused entry goes to m_Skipped with its reason. The sets of known paths and
 * visited folders are shared by all levels of the recursion and grow as it proceeds.
 */
#include "experiment/VideoFolderScan.h"

#include <wx/filename.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>

namespace
{

// Lower case only, because the extension is lowered before it is compared with these.
constexpr const char* kExtensions[] = {"avi", "mp4", "m4v",  "m4p",  "mov",  "mpg",  "mpeg", "mpe",
                                       "m1v", "m2v", "mpv2", "mp2v", "wmv",  "wmp",  "wm",   "asf",
                                       "mkv", "flv", "f4v",  "swf",  "webm", "divx", "ts"};

wxString WithSeparator(const wxString& folder)
{
    return folder.EndsWith("/") ? folder : folder + "/";
}

} // namespace

bool IsVideoFileExtension(const wxString& path)
{
    // The last dot of the whole path counts: "clip.old.MP4" gives "mp4", while "/a.b/clip" gives
    // "b/clip", which matches nothing.
    const int dot = path.Find('.', true);
    if (dot == wxNOT_FOUND)
        return false;
    const wxString extension = path.Mid(static_cast<size_t>(dot) + 1).Lower();
    if (extension.empty() || extension.Find('~') != wxNOT_FOUND)
        return false;
    return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                       [&](const char* known) { return extension == known; });
}

wxString CanonicalPath(const wxString& path)
{
    char resolved[PATH_MAX];
    if (::realpath(path.utf8_str(), resolved) == nullptr)
        return path;
    return wxString::FromUTF8(resolved);
}

CVideoFolderScan::CVideoFolderScan(std::set<wxString> known, bool subFolders)
    : m_Known(std::move(known)), m_bSubFolders(subFolders)
{
}

// The visited folders and known paths are not cleared here, so a second run over the same folder
// with the same object records it as a loop.
void CVideoFolderScan::Run(const wxString& folder, const std::atomic<bool>& stop,
                           const std::function<void(const wxString&, int)>& progress)
{
    ScanFolder(WithSeparator(folder), stop, progress);
}

void CVideoFolderScan::ScanFolder(const wxString& folder, const std::atomic<bool>& stop,
                                  const std::function<void(const wxString&, int)>& progress)
{
    // Reports name the folder without its closing separator, while the walk needs it to build the
    // entries' paths.
    wxString named = folder;
    named.EndsWith("/", &named);
    struct stat self
    {
    };
    // stat follows links, so the starting folder may itself be one; the entries below are examined
    // with lstat, which does not.
    if (::stat(folder.utf8_str(), &self) != 0)
    {
        Skip(named, eScanSkip::FolderUnreadable);
        return;
    }
    // A folder met again through a hard link or a bind mount is a loop.
    if (!m_Visited
             .insert(
                 {static_cast<unsigned long long>(self.st_dev), static_cast<unsigned long long>(self.st_ino)})
             .second)
    {
        Skip(named, eScanSkip::Loop);
        return;
    }
    if (stop)
        return;
    if (progress)
        progress(folder, static_cast<int>(m_Found.size()));
    DIR* dir = ::opendir(folder.utf8_str());
    if (dir == nullptr)
    {
        Skip(named, eScanSkip::FolderUnreadable);
        return;
    }
    // All names are read and the folder closed before any subfolder is entered, so deep trees do
    // not hold one open handle per level.
    std::vector<wxString> names;
    while (const dirent* entry = ::readdir(dir))
    {
        const wxString name = wxString::FromUTF8(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    // The same order on every file system.
    std::sort(names.begin(), names.end());
    for (const wxString& name : names)
    {
        // Tested between entries only: a file being measured is finished first, and what was found
        // until then stays in m_Found.
        if (stop)
            return;
        const wxString path = folder + name;
        struct stat info
        {
        };
        if (::lstat(path.utf8_str(), &info) != 0)
        {
            Skip(path, eScanSkip::Unreadable);
            continue;
        }
        if (S_ISLNK(info.st_mode))
        {
            // A link may lead back up the tree or out of the folder: never followed.
            Skip(path, eScanSkip::Link);
            continue;
        }
        if (S_ISDIR(info.st_mode))
        {
            // Without the subfolder option a folder is passed over and leaves no entry in
            // m_Skipped.
            if (m_bSubFolders)
                ScanFolder(path + "/", stop, progress);
            continue;
        }
        if (!S_ISREG(info.st_mode) || !IsVideoFileExtension(path))
        {
            Skip(path, eScanSkip::NotVideo);
            continue;
        }
        const wxString real = CanonicalPath(path);
        if (m_Known.count(real) != 0)
        {
            Skip(path, eScanSkip::AlreadyThere);
            continue;
        }
        CVideoFile video;
        if (!video.InitFromFile(path, false))
        {
            Skip(path, eScanSkip::Unreadable);
            continue;
        }
        // A file of 10 frames is left out, one of 11 is taken.
        if (video.m_NbFrames < kMinFrames)
        {
            Skip(path, eScanSkip::TooShort);
            continue;
        }
        // Added only once the file is accepted, so the same real path cannot be taken twice.
        m_Known.insert(real);
        m_Found.push_back(std::move(video));
        if (progress)
            progress(folder, static_cast<int>(m_Found.size()));
    }
}
