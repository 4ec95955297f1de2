#pragma once

// The report dialog: the name of a result definition, then its pages in a list on the left, one
// shown at a time on the right. It edits a working copy of the definition; the caller reads it
// back after OK.

#include "controls/PositionDialog.h"
#include "protocol/ResultProperties.h"

#include <functional>
#include <vector>

class CLstZones;
class CProtocol;
class CViewReportType;
class CViewResultsGammePeriode;
class CViewSelectZones;
class wxListBox;
class wxTextCtrl;

class CDlgReport : public CPositionDialog
{
public:
    enum
    {
        IDD = 1469,
        IDD_TEXTS = 387,
        IDC_PAGES = 1125,
        IDC_NAME = 1029,
        IDC_NAME_LABEL = 1229,
    };
    enum Page
    {
        PAGE_TYPE = 0,
        PAGE_ZONES = 1,
        PAGE_PERIODS = 2
    };

    CDlgReport(wxWindow* parent, const CResultProperties& definition, const CLstZones* zones,
               const CProtocol* protocol);

    const CResultProperties& GetResult() const { return m_Result; }
    bool TransferDataFromWindow() override;

    // The type changed on the type page: the name follows it while the user has not typed one.
    void OnTypeChanged();
    // False, with the page's message, when the page shown may not be left.
    bool ValidatePage();
    void ShowPage(int page, bool forced);
    int GetPage() const { return m_nPage; }
    bool IsAutoNaming() const { return m_bAutoName; }

    CViewReportType* GetTypePage() const { return m_pType; }
    CViewSelectZones* GetZonesPage() const { return m_pZones; }
    CViewResultsGammePeriode* GetPeriodsPage() const { return m_pPeriods; }
    // The page of each item of the page list.
    const std::vector<int>& GetListedPages() const { return m_ListedPages; }
    wxTextCtrl* GetNameEdit() const { return m_pName; }
    wxListBox* GetPageList() const { return m_pPages; }

    // A new definition was stored under that id: it reopens on the page shown last.
    static void RememberShown(int id) { s_nLastId = id; }
    // The help topic of a page for a result type (-1: none chosen).
    static int GetHelpTopic(int page, int type);
    // Opens a help topic; installed by the main window.
    static std::function<void(int topic)> s_ShowHelp;

private:
    void OnPageListClick();
    void OnNameChanged();
    void FillPageList();

    CResultProperties m_Result;
    bool m_bAutoName = false;
    // Clear while the dialog writes the name itself.
    bool m_bNaming = true;
    int m_nPage = -1;
    wxListBox* m_pPages = nullptr;
    wxTextCtrl* m_pName = nullptr;
    CViewReportType* m_pType = nullptr;
    CViewSelectZones* m_pZones = nullptr;
    CViewResultsGammePeriode* m_pPeriods = nullptr;
    std::vector<int> m_ListedPages;

    // The page shown last and whose definition it showed, across dialogs.
    static int s_nLastPage;
    static int s_nLastId;
};
