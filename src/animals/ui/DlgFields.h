#pragma once

// Every user field of the experiment, with its category, type and protocol, and the buttons that
// create, edit and delete them. Each change is written as it is made.

#include "controls/PositionDialog.h"

class CAnimalsContext;
class CField;
class wxBitmapButton;
class wxListCtrl;

class CDlgFields : public CPositionDialog
{
public:
    enum
    {
        IDD = 499,
        IDC_LIST = 1324,
        IDC_NEW = 1012,
        IDC_EDIT = 1014,
        IDC_DELETE = 1025,
    };

    CDlgFields(wxWindow* parent, CAnimalsContext& experiment);

    wxListCtrl* GetList() const { return m_pList; }
    // The cells of a row: name, category, type, protocol.
    static wxString CategoryText(const CField& field);
    static wxString TypeText(const CField& field);
    wxString ProtocolText(const CField& field) const;

    void OnNew();
    void OnEdit();
    void OnDelete();
    void UpdateButtons();
    void FillFieldsList();

private:
    CField* SelectedField() const;
    void ShowRow(long row, const CField& field);

    CAnimalsContext& m_Experiment;
    wxListCtrl* m_pList = nullptr;
    wxBitmapButton* m_pEdit = nullptr;
    wxBitmapButton* m_pDelete = nullptr;
};
