#pragma once

#include "controls/PositionDialog.h"

class wxButton;
class wxGauge;
class wxStaticText;
class wxTextCtrl;

// Layouts of the progress window, by the ids of the program's templates; 0 is the built-in one.
inline constexpr int IDD_UPDIALOG_BUILTIN = 0;
inline constexpr int IDD_UPDIALOG_PERCENT = 168;
inline constexpr int IDD_UPDIALOG_MARQUEE = 1475;
inline constexpr int IDD_UPDIALOG_LOG = 1477;

// Which layout the window takes and the ids its controls carry.
struct tProgressLayout
{
    int nTemplate = IDD_UPDIALOG_PERCENT;
    int nTextId = 1083;
    // -1: no log (the log layout only).
    int nLogId = -1;
    int nProgressId = 1082;
    int nCancelId = IDCANCEL;
};

// The program's one progress window: a status text (a one-line edit under a running log in the
// log layout), a progress bar of 0 to 100 and a Cancel button. Used modeless by work on the
// user-interface thread, which moves the bar and destroys the window, and as the window of a
// worker run (CUPDialog). Cancel, Escape and the close box do nothing by themselves: the user
// of the window decides what they do.
class CDlgProgress : public CPositionDialog
{
public:
    enum
    {
        ID_PROGRESS = 1082,
        ID_TEXT = 1083
    };

    explicit CDlgProgress(wxWindow* parent, const wxString& caption = "Morvena",
                          const tProgressLayout& layout = tProgressLayout());

    wxGauge* GetProgress() const { return m_pProgress; }
    // The static status text; null in the log layout, whose status is a one-line edit.
    wxStaticText* GetText() const;
    wxWindow* GetTextControl() const { return m_pText; }
    wxTextCtrl* GetLog() const { return m_pLog; }
    wxButton* GetCancel() const { return m_pCancel; }
    const tProgressLayout& GetLayout() const { return m_Layout; }

    void SetStatusText(const wxString& text);
    // The whole log so far, with its end in view.
    void SetLogText(const wxString& text);

    void OnEscape() override {}

private:
    tProgressLayout m_Layout;
    wxWindow* m_pText = nullptr;
    wxTextCtrl* m_pLog = nullptr;
    wxGauge* m_pProgress = nullptr;
    wxButton* m_pCancel = nullptr;
};
