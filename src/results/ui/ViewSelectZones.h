#pragma once

// The zone page of the report dialog: the protocol's zones listed for their inside and, but for
// arenas, for their outside, with check boxes, beside a picture of the arena that highlights the
// zone of the selected row. The checked rows are the definition's zone selection.

#include <wx/panel.h>

#include <vector>

class CDrawObj;
class CLstZones;
class CMyPict;
class CResultProperties;
class wxCheckListBox;
class wxStaticText;
class wxTextCtrl;

class CViewSelectZones : public wxPanel
{
public:
    enum
    {
        IDD = 417,
        IDC_ZONES = 1163,
        IDC_NAME = 1102,
        IDC_SIZE_LABEL = 1103,
        IDC_SURFACE_LABEL = 1104,
        IDC_SIZE = 1281,
        IDC_SURFACE = 1282,
        IDC_ALL = 1012,
        IDC_NONE = 1013,
        IDC_INSIDE = 1014,
        IDC_OUTSIDE = 1015,
        IDC_PICTURE = 2317,
    };

    CViewSelectZones(wxWindow* parent, CResultProperties& definition, CLstZones* zones);

    // keep: the checks from the definition's selection, else from the list as it is.
    void FillZoneList(bool keep);
    // The checked rows as ",%d," items, outsides negated; every: all rows are checked.
    wxString BuildSelectionText(bool& every) const;
    void UpdateFromResult(bool keep);
    // False, with message 655 unless silent, when nothing is checked.
    bool ValidateChoice(bool silent);
    void OnZoneItemChanged();
    void OnSelectAll();
    void OnUnselectAll();
    void OnSelectInside();
    void OnSelectOutside();

    wxCheckListBox* GetList() const { return m_pList; }
    wxTextCtrl* GetSurface() const { return m_pSurface; }
    wxTextCtrl* GetSize() const { return m_pSize; }
    CMyPict* GetPicture() const { return m_pPicture; }

private:
    struct tRow
    {
        CDrawObj* m_pZone;
        bool m_bOutside;
    };
    void CheckRows(bool inside, bool outside);

    CResultProperties& m_Definition;
    CLstZones* m_pZones;
    std::vector<tRow> m_Rows;
    wxCheckListBox* m_pList = nullptr;
    wxStaticText* m_pName = nullptr;
    wxStaticText* m_pSizeLabel = nullptr;
    wxStaticText* m_pSurfaceLabel = nullptr;
    wxTextCtrl* m_pSize = nullptr;
    wxTextCtrl* m_pSurface = nullptr;
    CMyPict* m_pPicture = nullptr;
    std::vector<wxWindow*> m_Buttons;
};
