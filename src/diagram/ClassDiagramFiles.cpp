/*
 * Reads and writes text files, creates folder paths and stages groups of files that are renamed
 * into place, with small helpers for HTML text, colours and class names. Read, write and folder
 * errors leave the system's text in m_error for the caller to fetch. The folder writer works on
 * directory descriptors: its constructor opens the root, Stage writes a temporary file at or below
 * it, and Commit renames the staged files in order. Abandon, which the destructor also runs,
 * removes what was not committed. The descriptors stay open until destruction because staged
 * entries refer to them.
 */
#include "diagram/ClassDiagramFiles.h"

#include "platform/Shell.h"
#include "platform/UiServices.h"

#include <wx/filename.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
wxString SystemMessage(int code)
{
    wxString text = wxString::FromUTF8(std::strerror(code));
    return text.Trim(true).Trim(false).Left(256);
}

wxString DecodeBytes(const std::string& bytes)
{
    wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    // FromUTF8 gives an empty string for malformed input, so an empty result from non-empty bytes
    // means the data is not UTF-8. Latin-1 has a character for each byte value, so this second
    // conversion accepts them.
    if (text.empty() && !bytes.empty())
        text = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    return text;
}

// After a write error errno still holds the cause, so callers must save it before their own close
// can change it.
bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        // write may take fewer bytes than asked. With 100 bytes and a first call that takes 60,
        // done becomes 60 and the next call sends the remaining 40 from there.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}
} // namespace

CTextFile::CTextFile(const wxString& extension, const wxString& endOfLine)
    : m_extension(extension), m_endOfLine(endOfLine)
{
}

bool CTextFile::ReadBytes(const wxString& fileName, std::string& bytes)
{
    const int fd = ::open(fileName.utf8_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        m_error = SystemMessage(errno);
        return false;
    }
    struct stat info
    {
    };
    // Checks the open descriptor rather than the name, so the file examined is the one that is
    // read.
    const bool known = ::fstat(fd, &info) == 0;
    if (!known || !S_ISREG(info.st_mode))
    {
        // The message is built before close, which may change errno.
        m_error = SystemMessage(known ? EISDIR : errno);
        ::close(fd);
        return false;
    }
    bytes.clear();
    char buffer[65536];
    for (;;)
    {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            m_error = SystemMessage(errno);
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        // Tested before appending, so bytes never grows past the limit: a file of exactly 16777216
        // bytes is accepted, one byte more is refused with EFBIG.
        if (bytes.size() + static_cast<size_t>(n) > kMaxSize)
        {
            m_error = SystemMessage(EFBIG);
            ::close(fd);
            return false;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

bool CTextFile::ReadTextFile(wxString& fileName, std::vector<wxString>& lines)
{
    // Cleared first, so that after a false return an empty message can mean a cancelled dialog
    // rather than an old error.
    m_error.clear();
    if (fileName.empty() && !GetFilename(false, fileName))
        return false;
    std::string bytes;
    if (!ReadBytes(fileName, bytes))
        return false;
    wxString text = DecodeBytes(bytes);
    // Only the pair is folded; a lone carriage return stays in its line.
    text.Replace("\r\n", "\n");
    lines.clear();
    size_t start = 0;
    // A final newline adds no empty line: "a\nb\n" and "a\nb" both give two lines, while "a\n\n"
    // gives "a" and an empty one.
    while (start < text.length())
    {
        const size_t end = text.find('\n', start);
        if (end == wxString::npos)
        {
            lines.push_back(text.Mid(start));
            break;
        }
        lines.push_back(text.Mid(start, end - start));
        start = end + 1;
    }
    return true;
}

bool CTextFile::ReadTextFile(wxString& fileName, wxString& text)
{
    text.clear();
    std::vector<wxString> lines;
    if (!ReadTextFile(fileName, lines))
        return false;
    // The last line gets the end-of-line text too, even when the file did not end with one.
    for (const wxString& line : lines)
        text += line + m_endOfLine;
    return true;
}

bool CTextFile::WriteTextFile(wxString& fileName, const wxString& text)
{
    m_error.clear();
    if (fileName.empty() && !GetFilename(true, fileName))
        return false;
    // O_TRUNC empties an existing file at once, so its old content is gone even if the write then
    // fails.
    const int fd = ::open(fileName.utf8_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        m_error = SystemMessage(errno);
        return false;
    }
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const bool written = WriteAll(fd, std::string(utf8.data(), utf8.length()));
    // Saved here because close may overwrite the errno of a failed write.
    const int code = errno;
    // close stands first so that it runs whether or not the write succeeded; its own failure also
    // counts, since some write errors are only reported then.
    if (::close(fd) != 0 || !written)
    {
        m_error = SystemMessage(written ? errno : code);
        return false;
    }
    return true;
}

bool CTextFile::GetFilename(bool save, wxString& fileName)
{
    platform::FileDialogRequest request;
    if (!m_extension.empty())
        request.wildcard =
            m_extension + "-files (*." + m_extension + ")|*." + m_extension + "|All Files (*)|*";
    if (save)
        return platform::Ui().FileSave(request, fileName);
    std::vector<wxString> paths;
    if (!platform::Ui().FileOpen(request, paths) || paths.empty())
        return false;
    // Only the first chosen path is used.
    fileName = paths.front();
    return true;
}

wxString GetProgramFolder()
{
    wxString folder = platform::ExecutableDir();
    if (!folder.EndsWith("/"))
        folder += "/";
    return folder;
}

wxString ColorrefToHex(unsigned colour)
{
    // The lowest byte is red and comes first: 0x00FF8000 gives "0080ff".
    return wxString::Format("%02x%02x%02x", colour & 255, (colour >> 8) & 255, (colour >> 16) & 255);
}

// "Foo" and "#Foo" count as the same class, and whichever spelling was added first stays in the
// list.
void AddUniqueClassName(const wxString& name, std::vector<wxString>& names)
{
    for (const wxString& entry : names)
        if (entry == name || entry == "#" + name || name == "#" + entry)
            return;
    names.push_back(name);
}

// Builds a new string character by character, so the "&" of an inserted entity is not escaped
// again.
wxString HtmlText(const wxString& text)
{
    wxString html;
    html.reserve(text.length());
    for (wxUniChar c : text)
    {
        switch (c.GetValue())
        {
        case '&':
            html += "&amp;";
            break;
        case '<':
            html += "&lt;";
            break;
        case '>':
            html += "&gt;";
            break;
        case '"':
            html += "&quot;";
            break;
        case '\'':
            html += "&#39;";
            break;
        default:
            html += c;
        }
    }
    return html;
}

// Folder and file creation.

wxString CDiskObject::MakeAbsolutePath(const wxString& path)
{
    wxString unix = path;
    unix.Replace("\\", "/");
    wxFileName name(unix);
    name.MakeAbsolute();
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    return name.GetFullPath();
}

bool CDiskObject::IsSafeName(const wxString& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // Rejecting codes below 0x20 also rules out an embedded zero, which would cut the name short
    // once it is passed on as a C string.
    for (wxUniChar c : name)
        if (c == '/' || c == '\\' || c.GetValue() < 0x20)
            return false;
    return true;
}

void CDiskObject::SetErrorFromCode(int code, const wxString& path)
{
    m_error = SystemMessage(code);
    if (!path.empty())
        m_error += " " + path;
}

bool CDiskObject::MakeFolderPath(const wxString& folder)
{
    m_error.clear();
    if (folder.empty())
    {
        m_error = "CDiskObject internal error";
        return false;
    }
    // The added slash makes wxFileName treat the last level as a folder instead of a file name.
    const wxString absolute = MakeAbsolutePath(folder + "/");
    wxString path;
    for (const wxString& level : wxSplit(absolute, '/', '\0'))
    {
        if (level.empty())
            continue;
        path += "/" + level;
        struct stat info
        {
        };
        // stat follows links, so a link to a folder counts as an existing level.
        if (::stat(path.utf8_str(), &info) == 0 && S_ISDIR(info.st_mode))
            continue;
        if (::mkdir(path.utf8_str(), 0755) != 0 && errno != EEXIST)
        {
            SetErrorFromCode(errno, path);
            return false;
        }
    }
    return true;
}

bool CDiskObject::MakeEmptyFile(const wxString& file)
{
    m_error.clear();
    if (file.empty())
    {
        m_error = "CDiskObject internal error";
        return false;
    }
    const wxString absolute = MakeAbsolutePath(file);
    const wxString folder = absolute.BeforeLast('/');
    // A file directly under the root has an empty folder part, which MakeFolderPath would reject.
    if (!folder.empty() && !MakeFolderPath(folder))
        return false;
    const int fd = ::open(absolute.utf8_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        SetErrorFromCode(errno, absolute);
        return false;
    }
    ::close(fd);
    return true;
}

// The folder must already exist. If it cannot be opened, m_root stays negative and Stage refuses
// to work.
CFolderWriter::CFolderWriter(const wxString& folder) : m_folder(folder)
{
    m_root = ::open(folder.utf8_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_root < 0)
        SetErrorFromCode(errno, folder);
}

CFolderWriter::~CFolderWriter()
{
    // Must come before the closes, because the removals go through these descriptors.
    Abandon();
    for (int fd : m_openFolders)
        ::close(fd);
    if (m_root >= 0)
        ::close(m_root);
}

// Returns the descriptor of the last level, or m_root for an empty list. The writer keeps
// ownership, so callers must not close it.
int CFolderWriter::OpenSubFolder(const std::vector<wxString>& subFolders)
{
    int current = m_root;
    wxString shown = m_folder;
    for (const wxString& level : subFolders)
    {
        shown += "/" + level;
        if (!IsSafeName(level))
        {
            m_error = "Not a folder name: " + shown;
            return -1;
        }
        const std::string name = level.utf8_string();
        // Only folders made by this call are recorded, so Abandon does not try to remove ones that
        // were already there.
        if (::mkdirat(current, name.c_str(), 0755) == 0)
            m_createdFolders.emplace_back(current, name);
        else if (errno != EEXIST)
        {
            SetErrorFromCode(errno, shown);
            return -1;
        }
        // A link in place of a folder is refused, not followed.
        const int next = ::openat(current, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
        {
            SetErrorFromCode(errno, shown);
            return -1;
        }
        m_openFolders.push_back(next);
        current = next;
    }
    return current;
}

bool CFolderWriter::Stage(const std::vector<wxString>& subFolders, const wxString& fileName,
                          const wxString& text)
{
    // Returns before the clear below, which keeps the constructor's message readable.
    if (m_root < 0)
        return false;
    m_error.clear();
    if (!IsSafeName(fileName))
    {
        m_error = "Not a file name: " + fileName;
        return false;
    }
    const int folder = OpenSubFolder(subFolders);
    if (folder < 0)
        return false;
    const std::string final = fileName.utf8_string();
    std::random_device random;
    // O_EXCL makes an existing temporary name fail with EEXIST, and another random number is then
    // tried, up to 16 times.
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        const std::string temporary = "." + final + "." + std::to_string(random()) + ".tmp";
        const int fd =
            ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
        {
            SetErrorFromCode(errno, fileName);
            return false;
        }
        // Recorded before writing, so Abandon also removes a partly written file. The entry stays
        // after a failed write, so a false result must be followed by Abandon, not Commit.
        m_staged.push_back({folder, temporary, final});
        const wxScopedCharBuffer utf8 = text.utf8_str();
        const bool written = WriteAll(fd, std::string(utf8.data(), utf8.length()));
        const int code = errno;
        if (::close(fd) != 0 || !written)
        {
            SetErrorFromCode(written ? errno : code, fileName);
            return false;
        }
        return true;
    }
    SetErrorFromCode(EEXIST, fileName);
    return false;
}

bool CFolderWriter::Commit()
{
    // Renames run in staging order, so when one name was staged twice in a folder the later text
    // ends up in place.
    for (size_t i = 0; i < m_staged.size(); ++i)
    {
        const tStaged& file = m_staged[i];
        // Replaces a file of that name; a link of that name is replaced, never written through.
        if (::renameat(file.folder, file.temporary.c_str(), file.folder, file.final.c_str()) != 0)
        {
            SetErrorFromCode(errno, wxString::FromUTF8(file.final));
            // The first i entries have already been renamed, which leaves entry i and those after
            // it for Abandon.
            m_staged.erase(m_staged.begin(), m_staged.begin() + static_cast<std::ptrdiff_t>(i));
            Abandon();
            return false;
        }
    }
    m_staged.clear();
    // Forgetting the folders keeps the destructor's Abandon from trying to remove them.
    m_createdFolders.clear();
    return true;
}

void CFolderWriter::Abandon()
{
    for (const tStaged& file : m_staged)
        ::unlinkat(file.folder, file.temporary.c_str(), 0);
    m_staged.clear();
    // Goes backwards so that a nested folder is removed before its parent. A folder that still
    // holds something is not removed, because AT_REMOVEDIR fails on it.
    for (auto it = m_createdFolders.rbegin(); it != m_createdFolders.rend(); ++it)
        ::unlinkat(it->first, it->second.c_str(), AT_REMOVEDIR);
    m_createdFolders.clear();
}
