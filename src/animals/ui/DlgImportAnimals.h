#pragma once

// Shows the import of animals from a workbook or a text file as it runs: a log that grows row by
// row, ends with a summary and can be copied. The import starts once the dialog is on screen;
// the dialog cannot be closed while it runs.

#include "animals/ui/AnimalImport.h"
#include "controls/PositionDialog.h"

#include <wx/timer.h>

class CAnimalsContext;
class wxTextCtrl;

class CDlgImportAnimals : public CPositionDialog
{
public:
    enum
    {
        IDD = 665,
        IDC_LOG = 1666,
        IDC_PICTURE = 1663,
        IDC_COPY = 1026,
    };

    CDlgImportAnimals(wxWindow* parent, CAnimalsContext& experiment, const wxString& path, bool workbook);

    // Runs the import now, without waiting for the timer (the timer then does nothing).
    void RunImport();
    bool IsRunning() const { return m_bRunning; }
    bool HasRun() const { return m_bDone; }
    wxString GetLog() const;
    void CopyToClipboard();
    CAnimalImport& GetImport() { return m_Import; }

    void OnEscape() override;

private:
    void AppendLog(const wxString& text, int lineBreaks);
    void OnTimer(wxTimerEvent& event);

    wxString m_strPath;
    bool m_bWorkbook;
    CAnimalImport m_Import;
    wxTextCtrl* m_pLog = nullptr;
    wxTimer m_Timer;
    int m_nCountdown = 10;
    bool m_bRunning = false;
    bool m_bDone = false;
};
