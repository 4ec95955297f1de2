#pragma once

// Creates or edits a combined zone: the union or intersection of other zones of the protocol, each
// taken as its inside or its outside, or an exclusive choice whose member each test picks through
// a list field. The zone is edited in place, so the picture shows it at once; Cancel puts it back.

#include "animals/Field.h"
#include "controls/PositionDialog.h"

#include <memory>

class CDrawBoolean;
class CLstZones;
class CMyColorButton;
class CMyEdit;
class CMyPict;
class CPPHtmlStatic;
class CProtocol;
class CProtocolEditorContext;
class CStyleBrushCombo;
class wxBitmapButton;
class wxChoice;
class wxListCtrl;
class wxListEvent;
class wxRadioButton;
class wxSizer;
class wxStaticText;
class wxTextCtrl;

class CDlgBooleanZone : public CPositionDialog
{
public:
    enum
    {
        IDD = 523,
        IDC_LIST = 1163,
        IDC_SELECT_ALL = 1012,
        IDC_UNSELECT_ALL = 1013,
        IDC_UNION = 1372,
        IDC_INTERSECTION = 1373,
        IDC_CHOICE = 1374,
        IDC_NAME_LABEL = 1229,
        IDC_NAME = 1044,
        IDC_ENTRY_BOX = 1327,
        IDC_ENTRY_LABEL = 1328,
        IDC_ENTRY = 1335,
        IDC_PERCENT_ENTRY_LABEL = 1332,
        IDC_PERCENT_ENTRY = 1331,
        IDC_PERCENT_EXIT_LABEL = 1333,
        IDC_PERCENT_EXIT = 1334,
        IDC_FILL_BOX = 1272,
        IDC_FILL_COLOR_LABEL = 1273,
        IDC_FILL_COLOR = 1014,
        IDC_FILL_TYPE_LABEL = 1262,
        IDC_FILL_TYPE = 1048,
        IDC_CHOICE_NOTE = 1582,
        IDC_FIELD_BOX = 1329,
        IDC_FIELD_LABEL = 1330,
        IDC_FIELD = 1336,
        IDC_WARNING = 1337,
        IDC_PICTURE = 2317
    };

    // zoneId: the combined zone to edit, -1 for a new one. fields: the protocol editor's user fields.
    // experiment: asked whether other protocols' tests use a field; may be null.
    CDlgBooleanZone(wxWindow* parent, CLstZones& layer, CProtocol& protocol, CFieldArray& fields,
                    const wxString& protocolName, int zoneId, const CProtocolEditorContext* experiment);
    ~CDlgBooleanZone() override;

    bool TransferDataFromWindow() override;
    void OnEscape() override;

    // The zone being edited, in the layer; after a cancel of a new zone, null.
    CDrawBoolean* GetZone() const { return m_pZone; }
    bool IsNew() const { return m_bNew; }
    // The member each row stands for, in row order.
    const std::vector<int>& GetRowMembers() const { return m_RowMembers; }
    wxListCtrl* GetList() const { return m_pList; }
    wxTextCtrl* GetNameEdit() const { return m_pName; }
    wxRadioButton* GetRadio(int operation) const;
    wxChoice* GetFieldList() const { return m_pField; }
    CStyleBrushCombo* GetFillTypeList() const { return m_pFillType; }
    CMyColorButton* GetFillColorButton() const { return m_pFillColor; }
    CMyPict* GetPicture() const { return m_pPicture; }
    bool IsWarningShown() const;

    void SetRowChecked(long row, bool checked);
    void SetOperation(int operation);
    void SelectField(int item);
    void OnFillChosen();

    // Opens the field conversion for a new choice linked to an existing field; true on OK.
    // Replaceable for tests; the default runs the conversion dialog.
    std::function<bool(CField& field)> m_RunConvertField;

private:
    void FillList();
    void OnRowChecked(long row, bool checked);
    void OnRowSelected();
    void ApplyOperation(bool refill);
    void ShowPercentLines();
    bool ChoiceCountMismatch() const;
    void UpdateWarning();
    void RepositionControls() override;

    CLstZones& m_Layer;
    CProtocol& m_Protocol;
    CFieldArray& m_Fields;
    wxString m_strProtocolName;
    const CProtocolEditorContext* m_pExperiment;
    std::unique_ptr<CDrawBoolean> m_Copy;
    CDrawBoolean* m_pZone = nullptr;
    bool m_bNew = false;
    bool m_bReady = false;
    int m_nInsideRows = 0;
    std::vector<int> m_RowMembers;
    wxString m_strWarning;

    CMyPict* m_pPicture = nullptr;
    wxListCtrl* m_pList = nullptr;
    wxRadioButton* m_pRadios[3] = {};
    wxTextCtrl* m_pName = nullptr;
    wxSizer* m_pEntryBox = nullptr;
    wxSizer* m_pPercentLines = nullptr;
    wxChoice* m_pEntry = nullptr;
    CMyEdit* m_pPercentEntry = nullptr;
    CMyEdit* m_pPercentExit = nullptr;
    wxSizer* m_pFillBox = nullptr;
    CMyColorButton* m_pFillColor = nullptr;
    CStyleBrushCombo* m_pFillType = nullptr;
    wxStaticText* m_pChoiceNote = nullptr;
    wxSizer* m_pFieldBox = nullptr;
    wxChoice* m_pField = nullptr;
    CPPHtmlStatic* m_pWarning = nullptr;
};
