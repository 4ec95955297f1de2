#pragma once

#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include <vector>

// A choice property whose options each carry a number (an id of the owner's), appended with
// their texts. Every row shows its drop-down arrow, not only the selected one.
class CMyPropertyGridProperty : public wxEnumProperty
{
public:
    explicit CMyPropertyGridProperty(const wxString& label, const wxString& name = wxPG_LABEL);

    // Appends an option; returns its index.
    int AddOption(const wxString& text, int data);
    int GetOptionCount() const { return int(m_OptionData.size()); }
    // The number of an option; -1 outside the options.
    int GetOptionData(int index) const;
    // The option shown; -1 when none.
    int GetCurOption() const;
    // Shows the option and takes it as the unchanged value; an index outside the options is ignored.
    void SetCurOption(int index);
    // Steps to the next (forward) or previous option, round the ends, as the grid's own editor
    // does with its keys; only while the property is being edited, holds a valid option and has
    // at least two. The grid is told of the change. False when nothing moved.
    bool RotateValue(bool forward);

    wxPGCellRenderer* GetCellRenderer(int column) const override;

private:
    std::vector<int> m_OptionData;
};

// A property typed through the program's numeric edit, with its key filter: digits, a decimal
// separator unless integers only, a leading minus when negatives are allowed. The value is text.
class CMyPropertyGridNumericProperty : public wxStringProperty
{
public:
    static constexpr int kEditId = 3;

    CMyPropertyGridNumericProperty(const wxString& label, const wxString& name = wxPG_LABEL,
                                   const wxString& value = wxString());

    const wxPGEditor* DoGetEditorClass() const override;

    bool m_bIntegersOnly = false;
    bool m_bAllowNegative = false;
};

// A property grid that never scrolls: its owner gives it the room for all its rows.
class CMyPropertyGridCtrlNoScrollBar : public wxPropertyGrid
{
public:
    CMyPropertyGridCtrlNoScrollBar(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                                   const wxSize& size = wxDefaultSize, long style = wxPG_DEFAULT_STYLE);

    // The height that shows every row that is not inside a collapsed one.
    int GetRowsHeight() const;

protected:
    wxSize DoGetBestSize() const override;
};
