#pragma once

// The files of one report export, written under temporary names beside the target: the page
// and, for a page with pictures, a private folder of them. Commit puts them in place, the page
// last, so an earlier report of that name stays whole until the new one is complete. A link at
// the page, at the pictures' folder or at a picture is replaced, never followed; what is not
// committed is removed. One thread at a time.

#include <wx/string.h>

#include <cstdio>

class CReportOutput
{
public:
    CReportOutput() = default;
    ~CReportOutput();
    CReportOutput(const CReportOutput&) = delete;
    CReportOutput& operator=(const CReportOutput&) = delete;

    // pictures: the page links to pictures in "<name>_files" beside it. False with the reason.
    bool Open(const wxString& path, bool pictures, wxString& error);
    // Where the page is written; null before Open and after Commit.
    std::FILE* File() const { return m_pFile; }
    // Where the pictures are written until Commit: the temporary folder.
    const wxString& PicturesFolder() const { return m_strTempFolder; }
    // Flushes, syncs and closes the page, every step checked, then moves the pictures and the
    // page into place and removes the pictures of an earlier export that the new one lacks.
    bool Commit(wxString& error);

private:
    void Discard();

    wxString m_strPath;
    wxString m_strFolder;
    wxString m_strTempPage;
    wxString m_strTempFolder;
    std::FILE* m_pFile = nullptr;
};
