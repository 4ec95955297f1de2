#pragma once

// The favourite dialog: adds the results page's view as a new favourite, replaces an existing
// one with it, or chooses the favourite to delete. Its action page picks the favourite and its
// name; its information page shows what the favourite records and edits its export file and
// export mode. Both pages and the dialog edit one favourite record owned by the caller.

#include "controls/PositionDialog.h"

#include <wx/panel.h>

class CExperiment;
class CFavoris;
class CDlgFavoris;
class CMyEdit;
class wxButton;
class wxChoice;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

class CViewFavInfos : public wxPanel
{
public:
    enum
    {
        IDD = 1471,
        IDC_PROTOCOL = 1387,
        IDC_REPORT = 1388,
        IDC_FILTER = 1389,
        IDC_GENERAL = 1390,
        IDC_BROWSE = 1392,
        IDC_EXPORT = 1393,
        IDC_REPLACE = 1395,
        IDC_UPDATE = 1396,
        IDC_FILE = 1045,
        IDC_PROTOCOL_LABEL = 1397,
        IDC_REPORT_LABEL = 1398,
        IDC_FILTER_LABEL = 1399,
        IDC_FILE_LABEL = 1400,
    };

    CViewFavInfos(wxWindow* parent, CFavoris& favorite, bool deleteMode, const CExperiment& experiment);

    void RefreshInfos();
    void OnBrowse();
    wxString GetFile() const;
    bool IsUpdateChosen() const;

    wxStaticText* GetProtocolText() const { return m_pProtocol; }
    wxStaticText* GetReportText() const { return m_pReport; }
    wxStaticText* GetFilterText() const { return m_pFilter; }
    wxTextCtrl* GetFileEdit() const;
    wxRadioButton* GetUpdateButton() const { return m_pUpdate; }

private:
    CFavoris& m_Favorite;
    const bool m_bDelete;
    const CExperiment& m_Experiment;
    wxStaticText* m_pProtocol = nullptr;
    wxStaticText* m_pReport = nullptr;
    wxStaticText* m_pFilter = nullptr;
    CMyEdit* m_pFile = nullptr;
    wxButton* m_pBrowse = nullptr;
    wxRadioButton* m_pReplace = nullptr;
    wxRadioButton* m_pUpdate = nullptr;
};

class CViewFavAction : public wxPanel
{
public:
    enum
    {
        IDD = 1472,
        IDC_FAVORITES = 1379,
        IDC_NAME = 1029,
        IDC_HINT = 1385,
        IDC_ADD = 1386,
        IDC_MODIFY = 1012,
        IDC_NAME_LABEL = 1384,
    };

    CViewFavAction(CDlgFavoris* dialog, CFavoris& favorite, bool deleteMode, const CExperiment& experiment,
                   CViewFavInfos* infos);

    void OnSelChange();
    void UpdateName();
    void OnAdd();
    void OnModify();

    wxChoice* GetCombo() const { return m_pCombo; }
    wxTextCtrl* GetNameEdit() const { return m_pName; }
    wxButton* GetAddButton() const { return m_pAdd; }
    wxButton* GetModifyButton() const { return m_pModify; }

private:
    CDlgFavoris* m_pDialog;
    CFavoris& m_Favorite;
    const bool m_bDelete;
    const CExperiment& m_Experiment;
    CViewFavInfos* m_pInfos;
    wxChoice* m_pCombo = nullptr;
    wxTextCtrl* m_pName = nullptr;
    wxStaticText* m_pHint = nullptr;
    wxButton* m_pAdd = nullptr;
    wxButton* m_pModify = nullptr;
    std::vector<int> m_Ids;
};

class CDlgFavoris : public CPositionDialog
{
public:
    enum
    {
        IDD = 526
    };

    // mode: 0 add, 1 delete. The record is edited in place and must outlive the dialog.
    CDlgFavoris(wxWindow* parent, CFavoris& favorite, int mode, const CExperiment& experiment);

    // The name, the export file and its mode into the record, then OK; an empty name keeps the
    // dialog open.
    bool ValidateAndClose();

    CViewFavAction* GetActionPage() const { return m_pAction; }
    CViewFavInfos* GetInfosPage() const { return m_pInfos; }

private:
    CFavoris& m_Favorite;
    const int m_nMode;
    CViewFavAction* m_pAction = nullptr;
    CViewFavInfos* m_pInfos = nullptr;
};
