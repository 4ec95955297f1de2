#pragma once

// The editor's reports page: the result definitions and the result filters of the working
// protocol, added, edited, copied and deleted in memory; the editor writes them with the
// protocol. User-interface thread only.

#include "animals/Field.h"
#include "protocol/ui/ProtocolPages.h"

#include <functional>

class CDlgFilters;
class CFilter;
class CResultProperties;
class CDlgReport;
class wxBitmapButton;
class wxListCtrl;

class CViewProtocolResults final : public wxPanel, public IProtocolPage
{
public:
    enum
    {
        IDD = 411,
        IDC_REPORTS_GROUP = 1171,
        IDC_ADD_REPORT = 1012,
        IDC_EDIT_REPORT = 1014,
        IDC_COPY_REPORT = 1027,
        IDC_DELETE_REPORT = 1025,
        IDC_REPORTS = 1155,
        IDC_FILTERS_GROUP = 1170,
        IDC_ADD_FILTER = 1013,
        IDC_EDIT_FILTER = 1015,
        IDC_COPY_FILTER = 1028,
        IDC_DELETE_FILTER = 1026,
        IDC_FILTERS = 1156,
    };

    explicit CViewProtocolResults(const tProtocolPageContext& context);

    wxWindow* GetWindow() override { return this; }

    void FillReports();
    void FillFilters();
    void OnAddReport();
    void OnEditReport();
    void OnCopyReport();
    void OnDeleteReport();
    void OnAddFilter();
    void OnEditFilter();
    void OnCopyFilter();
    void OnDeleteFilter();
    void UpdateButtons();
    void UpdateFilterButtons();

    wxListCtrl* GetReports() const { return m_pReports; }
    wxListCtrl* GetFilters() const { return m_pFilters; }
    // Run the two dialogs; their modal runs unless replaced.
    std::function<int(CDlgReport& dialog)> m_runReportDialog;
    std::function<int(CDlgFilters& dialog)> m_runFilterDialog;

private:
    // The id of the selected row, -1 without one.
    static int SelectedId(const wxListCtrl* list);
    // A new definition's or filter's id: above every id of the experiment and of this protocol.
    int NextResultId() const;
    int NextFilterId() const;
    // The dialog on a definition; true on OK, with the definition taking its values.
    bool RunReport(CResultProperties& definition);
    bool RunFilter(CFilter& filter);
    const CFieldArray* Fields() const;

    CDlgProtocol* m_pEditor;
    CProtocol& m_Protocol;
    wxListCtrl* m_pReports = nullptr;
    wxListCtrl* m_pFilters = nullptr;
    wxBitmapButton* m_pEditReport = nullptr;
    wxBitmapButton* m_pCopyReport = nullptr;
    wxBitmapButton* m_pDeleteReport = nullptr;
    wxBitmapButton* m_pEditFilter = nullptr;
    wxBitmapButton* m_pCopyFilter = nullptr;
    wxBitmapButton* m_pDeleteFilter = nullptr;
};
