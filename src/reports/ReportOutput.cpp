/*
 * Writes a report page and its pictures under temporary names and renames them into place once
 * they are complete. Open creates the temporary page and folder, the caller fills both, and Commit
 * flushes the page, moves the pictures and then the page. Cleanup after a failure and in the
 * destructor goes through Discard, which removes whatever the temporary paths still name; a path
 * is therefore cleared as soon as the thing it names has been moved.
 */
#include "reports/ReportOutput.h"

#include "platform/OwnFile.h"

#include <wx/filename.h>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// The names are gathered before a caller removes anything, so the folder is not read while it
// changes. A folder that cannot be opened gives an empty list.
std::vector<std::string> FilesIn(const wxString& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.utf8_str()))
    {
        while (const dirent* entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

// "morvena_img<n>.png": the pictures an export makes.
bool IsReportPicture(const std::string& name)
{
    const std::string start = "morvena_img", end = ".png";
    // At least one character must stand between the two parts: "morvena_img12.png" passes,
    // "morvena_img.png" does not.
    if (name.size() <= start.size() + end.size() || name.compare(0, start.size(), start) != 0 ||
        name.compare(name.size() - end.size(), end.size(), end) != 0)
        return false;
    const std::string digits = name.substr(start.size(), name.size() - start.size() - end.size());
    return digits.find_first_not_of("0123456789") == std::string::npos;
}

// The code is passed in because cleanup between the failure and this call can change errno.
bool Fail(wxString& error, int code)
{
    error = platform::SystemErrorText(code);
    return false;
}

} // namespace

CReportOutput::~CReportOutput()
{
    Discard();
}

void CReportOutput::Discard()
{
    if (m_pFile != nullptr)
        std::fclose(m_pFile);
    m_pFile = nullptr;
    if (!m_strTempPage.empty())
        platform::RemoveOwnFile(m_strTempPage);
    m_strTempPage.clear();
    // The files go first, since rmdir removes only an empty folder.
    if (!m_strTempFolder.empty())
    {
        for (const std::string& name : FilesIn(m_strTempFolder))
            platform::RemoveOwnFile(m_strTempFolder + "/" + wxString::FromUTF8(name));
        ::rmdir(m_strTempFolder.utf8_str());
    }
    m_strTempFolder.clear();
}

bool CReportOutput::Open(const wxString& path, bool pictures, wxString& error)
{
    Discard();
    m_strPath = path;
    const wxFileName name(path);
    // For "/a/day.html" the pictures' folder is "/a/day_files".
    m_strFolder = pictures ? name.GetPathWithSep() + name.GetName() + "_files" : wxString();
    int fd = -1;
    m_strTempPage = platform::CreateTemporaryBeside(path, fd);
    if (fd < 0)
        return Fail(error, errno);
    m_pFile = ::fdopen(fd, "wb");
    if (m_pFile == nullptr)
    {
        // Without a stream Discard cannot close the descriptor, so it is closed here, after the
        // error is saved.
        const int code = errno;
        ::close(fd);
        Discard();
        return Fail(error, code);
    }
    if (pictures)
    {
        m_strTempFolder = platform::CreateTemporaryFolderBeside(m_strFolder);
        if (m_strTempFolder.empty())
        {
            const int code = errno;
            Discard();
            return Fail(error, code);
        }
    }
    return true;
}

bool CReportOutput::Commit(wxString& error)
{
    if (m_pFile == nullptr)
        return Fail(error, EBADF);
    // The last buffered bytes go out here: a full disk shows at this point or at the sync.
    int code = 0;
    // fsync reaches only what fflush has already handed to the system, hence the order.
    if (std::fflush(m_pFile) != 0 || ::fsync(::fileno(m_pFile)) != 0)
        code = errno;
    ::fchmod(::fileno(m_pFile), platform::NewFileMode());
    // Closed even after a failed flush; the cleared pointer keeps Discard from closing it again.
    const bool closed = std::fclose(m_pFile) == 0;
    m_pFile = nullptr;
    if (code == 0 && !closed)
        code = errno;
    if (code != 0)
    {
        Discard();
        return Fail(error, code);
    }

    if (!m_strTempFolder.empty())
    {
        const std::vector<std::string> pictures = FilesIn(m_strTempFolder);
        const platform::tFoundFile found = platform::LookAtFile(m_strFolder);
        // A link in the folder's place goes, not what it points to.
        if (found.kind == platform::FoundFile::SymbolicLink && ::unlink(m_strFolder.utf8_str()) != 0)
            code = errno;
        else if (found.kind == platform::FoundFile::Missing ||
                 found.kind == platform::FoundFile::SymbolicLink)
        {
            // Each read bit also gives the matching search bit, which a folder needs to be
            // entered: 0644 becomes 0755, 0640 becomes 0750.
            const mode_t folderMode = platform::NewFileMode() | ((platform::NewFileMode() & 0444) >> 2);
            ::chmod(m_strTempFolder.utf8_str(), folderMode);
            if (::rename(m_strTempFolder.utf8_str(), m_strFolder.utf8_str()) != 0)
                code = errno;
            else
                m_strTempFolder.clear();
        }
        else if (found.kind != platform::FoundFile::Folder)
            code = found.kind == platform::FoundFile::Unreadable ? found.error : ENOTDIR;
        else
        {
            // Into the earlier folder, where the user may keep files of their own: each picture
            // takes its name's place (a link there is replaced), older pictures of ours go.
            for (const std::string& picture : pictures)
                if (code == 0 && ::rename((m_strTempFolder + "/" + wxString::FromUTF8(picture)).utf8_str(),
                                          (m_strFolder + "/" + wxString::FromUTF8(picture)).utf8_str()) != 0)
                    code = errno;
            // Old pictures go only once all the new ones are in place; files with other names
            // stay.
            if (code == 0)
            {
                const std::set<std::string> kept(pictures.begin(), pictures.end());
                for (const std::string& name : FilesIn(m_strFolder))
                    if (IsReportPicture(name) && kept.count(name) == 0)
                        platform::RemoveOwnFile(m_strFolder + "/" + wxString::FromUTF8(name));
            }
        }
        if (code != 0)
        {
            Discard();
            return Fail(error, code);
        }
    }
    if (::rename(m_strTempPage.utf8_str(), m_strPath.utf8_str()) != 0)
    {
        code = errno;
        Discard();
        return Fail(error, code);
    }
    // The page now bears its final name, so Discard is left only the temporary folder that a merge
    // has emptied.
    m_strTempPage.clear();
    Discard();
    return true;
}
