/*
 * Keeps a dialog's placement under m_strPlacementName and passes each size change on to the
 * derived dialog.
 */
#include "app/ui/PositionDialog.h"

#include "app/ui/UiHelpers.h"

CPositionDialog::CPositionDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                 const wxString& placementName, const wxSize& size)
    : wxDialog(parent, id, title, wxDefaultPosition, size, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_strPlacementName(placementName)
{
    // A size event may come while a derived constructor is still making its controls, so
    // RepositionControls must cope with missing ones.
    Bind(wxEVT_SIZE, &CPositionDialog::OnSize, this);
}

// The window still exists here: the toolkit's part is destroyed after ours.
CPositionDialog::~CPositionDialog()
{
    SavePosition();
}

void CPositionDialog::RestorePosition()
{
    // Set before the restore, or a large saved size would become the minimum.
    SetMinSize(GetSize());
    if (!m_strPlacementName.empty())
        RestoreWindowPlacement(this, m_strPlacementName);
}

void CPositionDialog::SavePosition()
{
    if (m_bSaved || m_strPlacementName.empty())
        return;
    m_bSaved = true;
    SaveWindowPlacement(this, m_strPlacementName);
}

void CPositionDialog::OnSize(wxSizeEvent& event)
{
    event.Skip();
    RepositionControls();
}
