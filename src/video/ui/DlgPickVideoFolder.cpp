/*
 * Shows a directory tree with a sub-folder switch that starts ticked; both answers are read
 * straight from the controls, so they can be asked for only while the dialog object still exists.
 */
#include "video/ui/DlgPickVideoFolder.h"

#include <wx/checkbox.h>
#include <wx/dirctrl.h>
#include <wx/sizer.h>

CDlgPickVideoFolder::CDlgPickVideoFolder(wxWindow* parent, const wxString& start)
    : CPositionDialog(parent, IDD, "Import the videos of a folder", "PickVideoFolder")
{
    m_pTree = new wxGenericDirCtrl(this, IDC_TREE, start, wxDefaultPosition, FromDIP(wxSize(420, 360)),
                                   wxDIRCTRL_DIR_ONLY | wxDIRCTRL_3D_INTERNAL);
    m_pSubFolders = new wxCheckBox(this, IDC_SUBFOLDERS, "Scan the sub-folders");
    m_pSubFolders->SetValue(true);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_pTree, 1, wxEXPAND | wxALL, FromDIP(12));
    top->Add(m_pSubFolders, 0, wxLEFT | wxRIGHT, FromDIP(12));
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxALL, FromDIP(12));
    FinishLayout(top);
    // An empty start path is skipped, so the tree keeps the selection it was created with.
    if (!start.empty())
        m_pTree->SetPath(start);
    SetInitialFocus(m_pTree);
}

wxString CDlgPickVideoFolder::GetFolder() const
{
    return m_pTree->GetPath();
}

bool CDlgPickVideoFolder::GetScanSubFolders() const
{
    return m_pSubFolders->GetValue();
}
