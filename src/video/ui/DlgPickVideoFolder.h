#pragma once

// The folder whose video files are imported, with the choice of its sub-folders.

#include "controls/PositionDialog.h"

class wxCheckBox;
class wxGenericDirCtrl;

class CDlgPickVideoFolder : public CPositionDialog
{
public:
    enum
    {
        IDD = 45510,
        IDC_TREE = 1153,
        IDC_SUBFOLDERS = 2568,
    };

    CDlgPickVideoFolder(wxWindow* parent, const wxString& start);

    wxString GetFolder() const;
    bool GetScanSubFolders() const;
    wxGenericDirCtrl* GetTree() const { return m_pTree; }
    wxCheckBox* GetSubFoldersBox() const { return m_pSubFolders; }

private:
    wxGenericDirCtrl* m_pTree = nullptr;
    wxCheckBox* m_pSubFolders = nullptr;
};
