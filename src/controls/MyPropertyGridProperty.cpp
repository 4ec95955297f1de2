/*
 * Supplies property grid rows for choices and typed numbers, and a grid sized to its rows. A
 * choice's grid value is the option's position, and a parallel vector turns that position into the
 * owner's number, so the two lists must grow together. A numeric property hands the grid one
 * shared editor, which casts the property back to read its flags and builds a CMyEdit from them.
 * The arrow renderer is shared by the choice properties too, so neither object may keep state
 * about a single row.
 */
#include "controls/MyPropertyGridProperty.h"

#include "controls/MyEdit.h"

#include <wx/odcombo.h>
#include <wx/propgrid/editors.h>
#include <wx/renderer.h>
#include <wx/settings.h>

namespace
{
// The value drawn less a square at its right end, where a drop-down button is drawn.
class ArrowRenderer : public wxPGDefaultRenderer
{
public:
    bool Render(wxDC& dc, const wxRect& rect, const wxPropertyGrid* grid, wxPGProperty* property, int column,
                int item, int flags) const override
    {
        // Column 1 holds the values; the others, and a cell too narrow to spare a square, are
        // drawn the default way.
        if (column != 1 || rect.width <= rect.height)
            return wxPGDefaultRenderer::Render(dc, rect, grid, property, column, item, flags);
        wxRect value(rect);
        value.width -= rect.height;
        const bool drawn = wxPGDefaultRenderer::Render(dc, value, grid, property, column, item, flags);
        // For a cell at x 0, 100 wide and 20 high, the value takes 0 to 79 and the button 83 to
        // 99, which leaves a gap of 3 pixels.
        const wxRect square(value.GetRight() + 1 + 3, rect.y + 1, rect.height - 3, rect.height - 1);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
        dc.DrawRectangle(square);
        const int state = property->IsEnabled() ? 0 : int(wxCONTROL_DISABLED);
        wxRendererNative::Get().DrawComboBoxDropButton(const_cast<wxPropertyGrid*>(grid), dc, square, state);
        return drawn;
    }
};

// The text editor of the grid with the numeric edit in place of the plain one.
class NumericEditor : public wxPGTextCtrlEditor
{
public:
    wxString GetName() const override { return "MorvenaNumericEdit"; }

    wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* property, const wxPoint& pos,
                                  const wxSize& size) const override
    {
        auto* numeric = dynamic_cast<CMyPropertyGridNumericProperty*>(property);
        // The flags exist only on the numeric property, so any other kind gets no control.
        if (!numeric)
            return wxPGWindowList(nullptr);
        const wxString text =
            property->IsValueUnspecified() ? wxString() : property->GetValueAsString(wxPG_EDITABLE_VALUE);
        long style = wxTE_PROCESS_ENTER | wxBORDER_NONE;
        if (property->HasFlag(wxPG_PROP_READONLY) || !property->IsEnabled())
            style |= wxTE_READONLY;
        grid->SetupTextCtrlValue(text);
        auto* edit =
            new CMyEdit(grid->GetPanel(), CMyPropertyGridNumericProperty::kEditId, text, pos, size, style);
        // The flags are copied when the control is made, so a later change on the property shows
        // only the next time an editor is created.
        edit->m_bIntegersOnly = numeric->m_bIntegersOnly;
        edit->m_bAllowNegative = numeric->m_bAllowNegative;
        edit->m_bTextMode = false;
        grid->FixPosForTextCtrl(edit);
        return wxPGWindowList(edit);
    }
};

const wxPGEditor* NumericEditorClass()
{
    // The grid owns its editor classes from their registration to its library's end.
    static wxPGEditor* const editor = wxPropertyGrid::RegisterEditorClass(new NumericEditor);
    return editor;
}
} // namespace

CMyPropertyGridProperty::CMyPropertyGridProperty(const wxString& label, const wxString& name)
    : wxEnumProperty(label, name)
{
}

int CMyPropertyGridProperty::AddOption(const wxString& text, int data)
{
    // The grid's value of an option is its index; the owner's number lives beside it.
    const int index = int(m_OptionData.size());
    // The index is the vector's size before the append, so the first option is 0 and the choice's
    // value stays equal to its place in the vector.
    AddChoice(text, index);
    m_OptionData.push_back(data);
    return index;
}

int CMyPropertyGridProperty::GetOptionData(int index) const
{
    if (index < 0 || index >= int(m_OptionData.size()))
        return -1;
    return m_OptionData[std::size_t(index)];
}

int CMyPropertyGridProperty::GetCurOption() const
{
    const int index = GetChoiceSelection();
    // A selection with no entry in the vector counts as none, so a result other than -1 is a valid
    // index for GetOptionData.
    return index >= 0 && index < GetOptionCount() ? index : -1;
}

void CMyPropertyGridProperty::SetCurOption(int index)
{
    if (index < 0 || index >= GetOptionCount())
        return;
    // Setting the value directly sends no change event, unlike the path RotateValue takes.
    SetValue(wxVariant(long(index)));
    SetModifiedStatus(false);
    if (wxPropertyGrid* grid = GetGrid())
        grid->RefreshProperty(this);
}

bool CMyPropertyGridProperty::RotateValue(bool forward)
{
    wxPropertyGrid* grid = GetGrid();
    const int current = GetCurOption();
    const int count = GetOptionCount();
    if (!grid || grid->GetSelection() != this || !grid->GetEditorControl() || current < 0 || count < 2)
        return false;
    // With three options, forward from 2 gives 3 % 3 = 0, and back from 0 gives 2 % 3 = 2; adding
    // count - 1 rather than subtracting 1 keeps the remainder from going negative.
    const int next = forward ? (current + 1) % count : (current + count - 1) % count;
    // This goes through the grid's validation and sends its change events, as an edit by the user
    // would. The editor control is asked for again afterwards rather than kept across the
    // handlers.
    grid->ChangePropertyValue(this, wxVariant(long(next)));
    if (auto* combo = dynamic_cast<wxOwnerDrawnComboBox*>(grid->GetEditorControl()))
    {
        combo->SetSelection(next);
        combo->SelectAll();
    }
    return true;
}

wxPGCellRenderer* CMyPropertyGridProperty::GetCellRenderer(int column) const
{
    static ArrowRenderer renderer;
    return column == 1 ? &renderer : wxEnumProperty::GetCellRenderer(column);
}

CMyPropertyGridNumericProperty::CMyPropertyGridNumericProperty(const wxString& label, const wxString& name,
                                                               const wxString& value)
    : wxStringProperty(label, name, value)
{
}

const wxPGEditor* CMyPropertyGridNumericProperty::DoGetEditorClass() const
{
    return NumericEditorClass();
}

CMyPropertyGridCtrlNoScrollBar::CMyPropertyGridCtrlNoScrollBar(wxWindow* parent, wxWindowID id,
                                                               const wxPoint& pos, const wxSize& size,
                                                               long style)
    : wxPropertyGrid(parent, id, pos, size, style)
{
    ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_NEVER);
    // The wheel would move the rows though no bar shows.
    Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent&) {});
}

int CMyPropertyGridCtrlNoScrollBar::GetRowsHeight() const
{
    int rows = 0;
    // The iterator skips the children of collapsed rows, so the height changes when a row is
    // folded or unfolded; seven visible rows of 20 pixels give 140.
    for (wxPropertyGridConstIterator it = GetIterator(wxPG_ITERATE_VISIBLE); !it.AtEnd(); ++it)
        ++rows;
    return rows * GetRowHeight();
}

wxSize CMyPropertyGridCtrlNoScrollBar::DoGetBestSize() const
{
    wxSize best = wxPropertyGrid::DoGetBestSize();
    // The difference between window and client height is what the borders take; without it the
    // last row would be cut off by that much. The width stays the base grid's.
    best.y = GetRowsHeight() + (GetSize().y - GetClientSize().y);
    return best;
}
