#pragma once

#include <wx/dialog.h>

// Base of the resizable dialogs that reopen where the user left them. The derived dialog sets
// the placement name and calls RestorePosition once its controls exist; the placement is saved
// when the window is destroyed.
class CPositionDialog : public wxDialog
{
public:
    CPositionDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxString& placementName,
                    const wxSize& size = wxDefaultSize);
    ~CPositionDialog() override;

    void SetPlacementName(const wxString& name) { m_strPlacementName = name; }
    const wxString& GetPlacementName() const { return m_strPlacementName; }

    // The present size becomes the smallest the window may take; then the saved placement.
    void RestorePosition();
    // Called after every size change; the derived dialogs move their controls here.
    virtual void RepositionControls() {}

private:
    void SavePosition();
    void OnSize(wxSizeEvent& event);

    wxString m_strPlacementName;
    bool m_bSaved = false;
};
