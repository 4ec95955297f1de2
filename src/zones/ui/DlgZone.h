#pragma once

// Edits one zone, arena or ruler of a protocol: name, main arena, outline and fill, how an entry
// into the zone is decided, hidden zone with its distance, and a position shared by all tests.
// OK writes into the zone object; nothing goes to the experiment file here.

#include "controls/PositionDialog.h"

class CDrawObj;
class CLstZones;
class CMyColorButton;
class CMyEdit;
class CProtocol;
class CStyleBrushCombo;
class wxBitmapButton;
class wxCheckBox;
class wxChoice;
class wxSizer;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

class CDlgZone : public CPositionDialog
{
public:
    enum
    {
        IDD = 342,
        IDC_NAME_LABEL = 1229,
        IDC_NAME = 1044,
        IDC_ARENA = 1121,
        IDC_BORDER_BOX = 1270,
        IDC_LINE_COLOR_LABEL = 1269,
        IDC_LINE_COLOR = 1012,
        IDC_WIDTH_LABEL = 1271,
        IDC_WIDTH = 1045,
        IDC_FILL_BOX = 1272,
        IDC_FILL_COLOR_LABEL = 1273,
        IDC_FILL_COLOR = 1013,
        IDC_FILL_TYPE_LABEL = 1262,
        IDC_FILL_TYPE = 1048,
        IDC_ENTRY_BOX = 1327,
        IDC_ENTRY_LABEL = 1328,
        IDC_ENTRY = 1335,
        IDC_PERCENT_ENTRY_LABEL = 1332,
        IDC_PERCENT_ENTRY = 1331,
        IDC_PERCENT_EXIT_LABEL = 1333,
        IDC_PERCENT_EXIT = 1334,
        IDC_HIDDEN = 1528,
        IDC_HIDDEN_LABEL = 1529,
        IDC_HIDDEN_DISTANCE = 1057,
        IDC_HIDDEN_UNIT = 1078,
        IDC_HIDDEN_AFTER = 1530,
        IDC_OVERLAP_WARNING = 1532,
        IDC_FIXED_POSITION = 1547
    };
    static constexpr int kHelpTopic = 820;

    CDlgZone(wxWindow* parent, CProtocol* protocol, CLstZones* layer, CDrawObj* zone, bool isNew);

    bool TransferDataFromWindow() override;

    // Why the zone cannot be hidden, one line per reason; empty when it can.
    wxString HiddenZoneReasons() const;
    // The zone's margin with the distance typed here meets another hidden zone's margin.
    bool HiddenZonesOverlap();

    wxTextCtrl* GetNameEdit() const { return m_pName; }
    wxCheckBox* GetArenaBox() const { return m_pArena; }
    wxCheckBox* GetHiddenBox() const { return m_pHidden; }
    wxCheckBox* GetFixedBox() const { return m_pFixed; }
    wxChoice* GetEntryList() const { return m_pEntry; }
    CMyEdit* GetPercentEntry() const { return m_pPercentEntry; }
    CMyEdit* GetPercentExit() const { return m_pPercentExit; }
    CMyEdit* GetDistanceEdit() const { return m_pDistance; }
    wxChoice* GetUnitList() const { return m_pUnit; }
    wxBitmapButton* GetOverlapWarning() const { return m_pWarning; }
    CStyleBrushCombo* GetFillTypeList() const { return m_pFillType; }
    CMyColorButton* GetLineColorButton() const { return m_pLineColor; }
    CMyColorButton* GetFillColorButton() const { return m_pFillColor; }
    wxSpinCtrl* GetWidthSpin() const { return m_pWidth; }
    // The entry-settings side is shown.
    bool IsWide() const;

    void OnArenaClicked();
    void OnHiddenClicked();
    void OnFillTypeChosen();

private:
    int SelectedEntryMode() const;
    void ShowPercentLines();
    void ShowEntrySide(bool show);
    // The window takes the size of what it shows (nothing before the first layout).
    void FitToShown();
    // The opening variant leaves the box as it is and says nothing.
    void CheckHiddenZone(bool fromClick);
    void UpdateOverlapWarning();

    CProtocol* m_pProtocol;
    CLstZones* m_pLayer;
    CDrawObj* m_pZone;
    bool m_bNew;
    wxString m_strOpeningName;
    wxString m_strArenaWord;
    bool m_bFillChosen = false;
    bool m_bOthersMarginsBuilt = false;

    wxTextCtrl* m_pName = nullptr;
    wxCheckBox* m_pArena = nullptr;
    CMyColorButton* m_pLineColor = nullptr;
    wxSpinCtrl* m_pWidth = nullptr;
    CMyColorButton* m_pFillColor = nullptr;
    CStyleBrushCombo* m_pFillType = nullptr;
    wxSizer* m_pFillSizer = nullptr;
    wxSizer* m_pEntrySide = nullptr;
    wxChoice* m_pEntry = nullptr;
    wxSizer* m_pPercentLines = nullptr;
    CMyEdit* m_pPercentEntry = nullptr;
    CMyEdit* m_pPercentExit = nullptr;
    wxCheckBox* m_pHidden = nullptr;
    wxSizer* m_pDistanceLine = nullptr;
    CMyEdit* m_pDistance = nullptr;
    wxChoice* m_pUnit = nullptr;
    wxBitmapButton* m_pWarning = nullptr;
    wxCheckBox* m_pFixed = nullptr;
};

// The colour buttons of the zone dialogs: automatic and further colours in 10 columns.
void PrepareZoneColorButton(CMyColorButton* button);
// The background group of both zone dialogs (ids 1272, 1273, 1262, 1048), set from the zone.
wxSizer* MakeFillGroup(wxWindow* parent, int colourId, const CDrawObj& zone, CMyColorButton*& colour,
                       CStyleBrushCombo*& type);
// The chosen fill type and colour into the zone.
void StoreFill(CDrawObj& zone, const CMyColorButton* colour, const CStyleBrushCombo* type);
// A percentage edit, whole numbers 0 to 100.
CMyEdit* MakePercentEdit(wxWindow* parent, int id);
// The entry-mode list of both zone dialogs: the items, and the mode of the selected one.
void FillEntryModeList(wxChoice* list, int mode);
int GetEntryModeOfList(const wxChoice* list);
// The entry percentages as both zone dialogs take them: outside the percentage mode the exit is
// lowered to the entry, the head mode asks to switch head detection on; in the percentage mode an
// exit above the entry is refused. False when refused (the focus goes to exitEdit).
bool CheckEntrySettings(CProtocol* protocol, int mode, int entry, int& exit, wxWindow* exitEdit);

// A long static text of a dialog, translated and wrapped at the width.
wxStaticText* WrappedLabel(wxWindow* parent, int dialogId, int id, const wxString& english, int width);

// Zone brush (solid 0, hollow 1, hatched 2) to the fill list's styles and back.
int ZoneBrushToListStyle(unsigned brush);
unsigned ListStyleToZoneBrush(int style);
