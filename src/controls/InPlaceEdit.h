#pragma once

#include <wx/textctrl.h>

// The edit shown over a list cell. It ends when it loses the focus (Return and Escape give the
// focus back to the list): the list's parent then gets wxEVT_LIST_END_LABEL_EDIT with the list's
// id, the list as event object, the cell's item and column and the new text; after Escape the
// event is marked cancelled and carries no text. The edit then goes away by itself.
class CInPlaceEdit : public wxTextCtrl
{
public:
    // list: the list that owns the cell, also the edit's parent; cell in its client coordinates.
    CInPlaceEdit(wxWindow* list, wxWindowID id, int item, int subItem, const wxString& text,
                 const wxRect& cell);

    int m_nItem;
    int m_nSubItem;
    wxString m_strInitText;
    bool m_bCancelled = false;

protected:
    // A character that is not Return or Escape; the base lets it in as typed.
    virtual void OnCharacter(wxKeyEvent& event);
    void Insert(const wxString& text);

private:
    void OnCharHook(wxKeyEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void Widen();
    void End();

    wxWindow* m_pList;
    bool m_bEnded = false;
};

// Takes only what a duration is written with: digits, the unit letters d h i j m n (capitals
// made small), space and the decimal separator ("," and "." become it).
class CInPlaceEditDuration : public CInPlaceEdit
{
public:
    CInPlaceEditDuration(wxWindow* list, wxWindowID id, int item, int subItem, const wxString& text,
                         const wxRect& cell);

    wxUniChar m_cDecimalSeparator;

protected:
    void OnCharacter(wxKeyEvent& event) override;
};
