#pragma once

// The type page of the report dialog: the type of result in a tree of the catalogue and, for that
// type, its measure, format or unit, decimals, default filter, options and, for behaviour
// results, the behaviours counted; the heat-map options for heat maps. It edits the dialog's
// working copy of the definition and writes the controls back on OK.

#include "results/ui/UnitCombos.h"

#include <wx/panel.h>

#include <vector>

class CMyEdit;
class CProtocol;
class CResultProperties;
class wxCheckBox;
class wxCheckListBox;
class wxChoice;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;
class wxTreeCtrl;
class wxTreeEvent;

// The heat-map options: what the largest value is, its duration, and the unit of the values.
class CViewReportHeatmapOpt : public wxPanel
{
public:
    enum
    {
        IDD = 641,
        IDC_MODE = 1626,
        IDC_MAX = 1627,
        IDC_MAX_UNIT = 1628,
        IDC_UNIT = 1057,
        IDC_MAX_LABEL = 1164,
        IDC_UNIT_LABEL = 1064,
    };

    CViewReportHeatmapOpt(wxWindow* parent, CResultProperties& definition);

    void OnModeChanged();
    void OnMaxUnitChanged();
    // -1 for none chosen.
    int GetMode() const { return m_Mode.GetData(); }
    int GetUnit() const { return m_Unit.GetData(); }
    int GetMaxUnit() const { return m_MaxUnit.GetData(); }
    int GetMax() const;

    tDataChoice& Mode() { return m_Mode; }
    tDataChoice& MaxUnit() { return m_MaxUnit; }
    CMyEdit* GetMaxEdit() const { return m_pMax; }

private:
    CResultProperties& m_Definition;
    tDataChoice m_Mode;
    tDataChoice m_MaxUnit;
    tDataChoice m_Unit;
    CMyEdit* m_pMax = nullptr;
    wxStaticText* m_pMaxLabel = nullptr;
};

class CViewReportType : public wxPanel
{
public:
    enum
    {
        IDD = 475,
        IDC_FORMAT_LABEL = 1064,
        IDC_FORMAT = 1057,
        IDC_EXAMPLE = 1278,
        IDC_MEASURE = 1030,
        IDC_MEASURE_LABEL = 1262,
        IDC_PRECISION = 1295,
        IDC_PRECISION_LABEL = 1284,
        IDC_DESCRIPTION = 1017,
        IDC_DESCRIPTION_BOX = 1168,
        IDC_FILTER = 1152,
        IDC_FILTER_LABEL = 1177,
        IDC_PERCENT = 1320,
        IDC_PICTURE = 1356,
        IDC_INFOS = 1125,
        IDC_GROUP_AVERAGES = 1121,
        IDC_TRUE_ENTRIES = 1122,
        IDC_TREE = 1576,
        IDC_BEHAVIORS = 1589,
        IDC_DATA_LABEL = 1306,
    };
    // To the report dialog: the type changed.
    static constexpr int kMsgTypeChanged = 0x8000 + 13;

    // behaviorSelection: the behaviours checked at start, as ",%d," items.
    CViewReportType(wxWindow* parent, CResultProperties& definition, const CProtocol* protocol,
                    const wxString& behaviorSelection);

    void UpdateForType();
    void FillMeasureCombo();
    void OnMeasureChanged();
    void OnFormatChanged();
    void FillDefaultFilterCombo();
    void FillBehaviorList();
    void UpdateDescription();
    void SaveToResult();

    // The text of the selected tree item when it is a type; empty otherwise.
    wxString GetSelectedTypeName() const;
    // Selects the tree item of the type (tests stand for the user's click).
    bool SelectType(int type);
    // Checks the behaviours of those ids and only them.
    void CheckBehaviors(const std::vector<int>& ids);
    int CheckedBehaviorCount() const;

    wxTreeCtrl* GetTree() const { return m_pTree; }
    tDataChoice& Measure() { return m_Measure; }
    tDataChoice& Format() { return m_Format; }
    tDataChoice& Precision() { return m_Precision; }
    tDataChoice& DefaultFilter() { return m_Filter; }
    wxTextCtrl* GetExample() const { return m_pExample; }
    wxStaticText* GetPercent() const { return m_pPercent; }
    wxStaticText* GetInfos() const { return m_pInfos; }
    wxCheckBox* GetTrueEntries() const { return m_pTrueEntries; }
    wxCheckBox* GetGroupAverages() const { return m_pGroupAverages; }
    wxCheckListBox* GetBehaviors() const { return m_pBehaviors; }
    CViewReportHeatmapOpt* GetHeatmapPage() const { return m_pHeatmap; }

private:
    void FillTree();
    void OnTreeSelChanged(wxTreeEvent& event);
    void ShowMeasureRow(bool show);
    void ShowFormatRow(bool show);
    void ShowPercentView();
    void FillDurationFormats(int first, int last);
    void FillDistanceFormats(int first, int last);

    CResultProperties& m_Definition;
    const CProtocol* m_pProtocol;
    wxString m_strBehaviorSelection;
    bool m_bFilling = false;

    wxTreeCtrl* m_pTree = nullptr;
    wxStaticText* m_pMeasureLabel = nullptr;
    tDataChoice m_Measure;
    wxStaticText* m_pFormatLabel = nullptr;
    tDataChoice m_Format;
    wxStaticText* m_pPercent = nullptr;
    wxTextCtrl* m_pExample = nullptr;
    wxStaticText* m_pPrecisionLabel = nullptr;
    tDataChoice m_Precision;
    tDataChoice m_Filter;
    wxTextCtrl* m_pDescription = nullptr;
    wxStaticBitmap* m_pPicture = nullptr;
    wxStaticText* m_pInfos = nullptr;
    wxCheckBox* m_pGroupAverages = nullptr;
    wxCheckBox* m_pTrueEntries = nullptr;
    wxCheckListBox* m_pBehaviors = nullptr;
    std::vector<int> m_BehaviorIds;
    CViewReportHeatmapOpt* m_pHeatmap = nullptr;
};
