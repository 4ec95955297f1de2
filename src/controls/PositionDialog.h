#pragma once

#include "platform/UiServices.h"

#include <wx/dialog.h>

class wxButton;
class wxSizer;

// Template id of the Help button; OK and Cancel keep IDOK and IDCANCEL.
inline constexpr int IDHELP = 9;

// The standard buttons a dialog's button row may hold.
enum eDialogButtons : unsigned
{
    DLG_BUTTONS_OK = 0x1,
    DLG_BUTTONS_CANCEL = 0x2,
    DLG_BUTTONS_HELP = 0x4,
    DLG_BUTTONS_OK_CANCEL = DLG_BUTTONS_OK | DLG_BUTTONS_CANCEL,
};

// The base of every dialog of the program. It translates the dialog's texts by its id and each
// control's id, lays the dialog out with the sizer the derived class builds, keeps its placement
// under "Dialog/<placement name>/Position" when it has a name, puts the focus on the chosen
// control, and ends it: OK and Enter validate and transfer the data (TransferDataFromWindow may
// refuse, and the dialog stays), Cancel, Escape and the close box end it with IDCANCEL. A modal
// run returns IDOK or IDCANCEL. User-interface thread only.
class CPositionDialog : public wxDialog
{
public:
    // dialogId: the dialog's id in the language database and its window id (0: no texts of its
    // own). placementName: where its placement is kept; empty for a dialog centred on its parent.
    CPositionDialog(wxWindow* parent, int dialogId, const wxString& title,
                    const wxString& placementName = wxString(),
                    long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    // Two steps: the window is made by Create.
    CPositionDialog();
    bool Create(wxWindow* parent, int dialogId, const wxString& title,
                const wxString& placementName = wxString(),
                long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    ~CPositionDialog() override;

    int GetDialogId() const { return m_nDialogId; }
    void SetPlacementName(const wxString& name) { m_strPlacementName = name; }
    const wxString& GetPlacementName() const { return m_strPlacementName; }

    // A right-aligned row of the asked buttons (Help keeps to the left); OK is the default one.
    wxSizer* CreateButtonRow(unsigned buttons);
    wxButton* GetButton(int id) const;

    // Ends the construction: the texts translated, the window fitted to the sizer and that size
    // made the smallest it may take, then the kept placement or the centre of the parent.
    void FinishLayout(wxSizer* sizer);
    // FinishLayout found a kept placement and applied it.
    bool IsPlacementRestored() const { return m_bPlacementRestored; }
    // The present size becomes the smallest the window may take; then the kept placement. True
    // when one was applied.
    bool RestorePosition();
    // Called after every size change.
    virtual void RepositionControls() {}

    // The control that has the focus when the dialog shows (else the default button).
    void SetInitialFocus(wxWindow* control) { m_pInitialFocus = control; }
    wxWindow* GetInitialFocus() const { return m_pInitialFocus; }

    // OK: validators, then TransferDataFromWindow; ends with IDOK when both agree.
    void Accept();
    // Escape, Cancel and the close box.
    virtual void OnEscape();
    // Ends a modal run with the code, or hides a modeless dialog.
    void CloseDialog(int code);

protected:
    // For TransferDataFromWindow: tells why a value is refused, gives its control the focus and
    // returns false, so that the dialog stays.
    bool RefuseValue(wxWindow* control, const wxString& message);
    // The same under the error caption instead of the dialog's title.
    bool RefuseWithError(wxWindow* control, const wxString& message);
    // Enter in the focused control activates the default button unless the control takes it.
    virtual bool TakesEnter(wxWindow* focus) const;

private:
    void SavePosition();
    void OnCharHook(wxKeyEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnInit(wxInitDialogEvent& event);

    void BindHandlers();

    int m_nDialogId = 0;
    wxString m_strPlacementName;
    wxWindow* m_pInitialFocus = nullptr;
    bool m_bSaved = false;
    bool m_bPlacementRestored = false;
};
