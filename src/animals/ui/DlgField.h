#pragma once

// One user field: name, type (text, number with its unit, list of choices), category and, for
// test fields, the protocol it belongs to; a zone-list field only shows its zones and their
// order. Outside the protocol editor OK writes the field; in the editor it changes memory only
// and the editor stores the field with its protocol.

#include "animals/Field.h"
#include "controls/PositionDialog.h"

#include <vector>

class CAnimalsContext;
class CProtocol;
class CReadOnlyCB;
class wxBitmapButton;
class wxListCtrl;
class wxListEvent;
class wxStaticText;
class wxTextCtrl;

class CDlgField : public CPositionDialog
{
public:
    enum
    {
        IDD = 324,
        IDC_NAME = 1029,
        IDC_NAME_LABEL = 1229,
        IDC_TYPE = 1030,
        IDC_TYPE_LABEL = 1262,
        IDC_UNIT_LABEL = 1031,
        IDC_UNIT = 1032,
        IDC_CHOICES = 1018,
        IDC_ADD = 1012,
        IDC_DELETE = 1013,
        IDC_TOP = 1087,
        IDC_UP = 1015,
        IDC_DOWN = 1016,
        IDC_BOTTOM = 1090,
        IDC_CATEGORY = 1033,
        IDC_CATEGORY_LABEL = 1263,
        IDC_PROTOCOL = 1154,
        IDC_PROTOCOL_LABEL = 1175,
        IDC_ZONE = 1098,
        IDC_ZONE_LABEL = 1102,
    };

    // field: the field to edit, null for a new one of that category. protocol: the protocol
    // being edited when the dialog opens from its editor (its id -2 while it is not saved), with
    // its current name; a new field is then a test field of it.
    CDlgField(wxWindow* parent, CAnimalsContext& experiment, CField* field, int category,
              bool categoryChoosable, const CProtocol* protocol = nullptr,
              const wxString& protocolName = wxString());

    // The field as edited; after OK outside the editor, a new field's id is its id.
    CField& GetCopy() { return m_Copy; }
    wxListCtrl* GetChoiceList() const { return m_pChoices; }

    void AddChoice();
    void DeleteChoices();
    // 0 top, 1 up, 2 down, 3 bottom.
    void MoveChoice(int where);
    void UpdateChoiceButtons();
    void OnSelChangeType();
    void OnSelChangeCategory();
    // The text a choice shows: its zone's name for a zone choice.
    wxString ChoiceText(const tChoices& choice) const;

    bool TransferDataFromWindow() override;
    ~CDlgField() override;
    // Escape neither closes the dialog nor reaches it: it ends an edit of a choice's name.
    void OnEscape() override;

protected:
    // Enter adds a choice, or ends the edit of its name.
    bool TakesEnter(wxWindow*) const override { return true; }

private:
    void FillChoicesList();
    void EndChoiceEdit(bool cancel);
    void OnCharHook(wxKeyEvent& event);
    void OnEndLabelEdit(wxListEvent& event);
    bool IsZoneListField() const { return m_Copy.m_Type == kFieldZoneChoice; }
    int SelectedProtocol() const;

    CAnimalsContext& m_Experiment;
    CField* m_pField;
    CField m_Copy;
    bool m_bCategoryChoosable;
    const CProtocol* m_pProtocol;
    wxString m_strProtocolName;

    wxTextCtrl* m_pName = nullptr;
    CReadOnlyCB* m_pType = nullptr;
    wxStaticText* m_pUnitLabel = nullptr;
    wxTextCtrl* m_pUnit = nullptr;
    wxListCtrl* m_pChoices = nullptr;
    std::vector<wxBitmapButton*> m_MoveButtons;
    wxBitmapButton* m_pAdd = nullptr;
    wxBitmapButton* m_pDelete = nullptr;
    CReadOnlyCB* m_pCategory = nullptr;
    CReadOnlyCB* m_pProtocolCombo = nullptr;
    std::vector<int> m_ProtocolData;
    bool m_bCancelled = false;
    wxStaticText* m_pZoneLabel = nullptr;
    CReadOnlyCB* m_pZone = nullptr;
};
