#pragma once

#include <wx/dialog.h>

class wxButton;
class wxGauge;
class wxStaticText;

// The modeless window with a progress bar that the experiment file's upgrade shows while it
// works on the user-interface thread. Its user hides Cancel, moves the bar and destroys it.
class CDlgProgress : public wxDialog
{
public:
    enum
    {
        ID_PROGRESS = 1082,
        ID_TEXT = 1083
    };

    explicit CDlgProgress(wxWindow* parent);

    wxGauge* GetProgress() const { return m_pProgress; }
    wxStaticText* GetText() const { return m_pText; }
    wxButton* GetCancel() const { return m_pCancel; }

private:
    wxGauge* m_pProgress;
    wxStaticText* m_pText;
    wxButton* m_pCancel;
};
