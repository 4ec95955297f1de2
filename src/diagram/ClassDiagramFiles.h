#pragma once

#include <wx/string.h>

#include <vector>

// Reads and writes the template and output files of the class-diagram exports. Files are UTF-8
// (a file that is not valid UTF-8 reads as Latin-1); line ends are kept as written.
class CTextFile
{
public:
    // Files larger than this are refused: the readers expect templates and headers.
    static constexpr size_t kMaxSize = 16 * 1024 * 1024;

    CTextFile(const wxString& extension, const wxString& endOfLine);
    virtual ~CTextFile() = default;

    // An empty name asks the user first; false on a cancel (no error text) or a failure.
    bool ReadTextFile(wxString& fileName, std::vector<wxString>& lines);
    // Each line followed by the end-of-line text.
    bool ReadTextFile(wxString& fileName, wxString& text);
    bool WriteTextFile(wxString& fileName, const wxString& text);
    virtual bool GetFilename(bool save, wxString& fileName);

    const wxString& GetErrorMessage() const { return m_error; }

private:
    bool ReadBytes(const wxString& fileName, std::string& bytes);

    wxString m_error;
    wxString m_extension;
    wxString m_endOfLine;
};

// The folder of the program file, ending with a separator.
wxString GetProgramFolder();
// "rrggbb" of a colour 0x00BBGGRR.
wxString ColorrefToHex(unsigned colour);
// Appends the name unless the list holds it, with or without a leading "#" on either side.
void AddUniqueClassName(const wxString& name, std::vector<wxString>& names);
// Text for an HTML page: "&", "<", ">" and both quotes as entities.
wxString HtmlText(const wxString& text);

// Creates folders and empty files, with a readable error text after a failure.
class CDiskObject
{
public:
    // Every level of the folder; relative paths are taken from the current folder.
    bool MakeFolderPath(const wxString& folder);
    // The file's folders, then the file, emptied when it exists.
    bool MakeEmptyFile(const wxString& file);
    const wxString& GetErrorMessage() const { return m_error; }
    // A path made absolute against the current folder, without changing it; "\" counts as "/".
    static wxString MakeAbsolutePath(const wxString& path);
    // One level of a folder or a file name that cannot leave the folder it is made in.
    static bool IsSafeName(const wxString& name);

protected:
    void SetErrorFromCode(int code, const wxString& path);
    wxString m_error;
};

// Files written together inside one folder: each is staged beside its final name and all are
// put in place only when every one was written, so a failure leaves no part of the set. Names
// are single levels (IsSafeName), links met inside the folder are never followed.
class CFolderWriter : public CDiskObject
{
public:
    explicit CFolderWriter(const wxString& folder);
    ~CFolderWriter();
    CFolderWriter(const CFolderWriter&) = delete;
    CFolderWriter& operator=(const CFolderWriter&) = delete;

    // Creates the sub-folders (levels below the folder) and stages the file in the last.
    bool Stage(const std::vector<wxString>& subFolders, const wxString& fileName, const wxString& text);
    // Puts every staged file in place; false when one could not be.
    bool Commit();
    // Removes the staged files and the folders this writer created.
    void Abandon();

private:
    struct tStaged
    {
        int folder = -1;
        std::string temporary;
        std::string final;
    };
    int OpenSubFolder(const std::vector<wxString>& subFolders);

    wxString m_folder;
    int m_root = -1;
    std::vector<int> m_openFolders;
    // Folders made here, as (parent descriptor, name), in the order made.
    std::vector<std::pair<int, std::string>> m_createdFolders;
    std::vector<tStaged> m_staged;
};
