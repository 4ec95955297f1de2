/*
 * Edits the times a result is computed over: time segments or, for the speed-by-range type, value
 * ranges with an averaging period. The page holds both panels on one shared definition, shows the
 * one the type asks for, and sends validation and saving to that one alone. Each panel owns a list
 * whose cells are edited in place; the list opens and commits an edit through functions the panel
 * installs, which write straight into the definition. The panels' other controls reach the
 * definition in SaveToResult. An open cell edit has to be committed before rows are added, deleted
 * or saved.
 */
#include "results/ui/ViewPeriods.h"

#include "LangIds.h"
#include "controls/MyEdit.h"
#include "controls/MyTimeEdit.h"
#include "controls/Translate.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "platform/UiServices.h"
#include "platform/ui/ImageConvert.h"
#include "protocol/ResultProperties.h"
#include "results/ResultTypes.h"
#include "results/ui/PagedLayout.h"
#include "results/ui/ViewReportTimeEvent.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kBmpAdd = 328;
constexpr int kBmpDelete = 329;

wxBitmap PageBitmap(int id)
{
    // A picture that cannot be loaded is replaced by a 16 by 16 bitmap, so the button keeps a
    // usable size.
    const cv::Mat image = CResourceFolder::Default().LoadBitmap(id);
    return image.empty() ? wxBitmap(16, 16) : platform::MatToBitmap(image);
}

wxBitmapButton* MakeListButton(wxWindow* parent, int id, int bitmap)
{
    auto* button = new wxBitmapButton(parent, id, PageBitmap(bitmap));
    button->SetToolTip(wxString());
    return button;
}

// Range values are kept in mm/s and shown in the speed unit in force.
int SpeedUnit()
{
    // A setting outside 0..2 counts as 0, mm/s, which keeps the index inside the tables below.
    // Those tables and the steps in CViewRanges::OnAdd must keep the same order of units.
    const int unit = AppCore().m_Settings.GetSpeedUnit();
    return unit >= 0 && unit <= 2 ? unit : 0;
}

double SpeedFactor()
{
    // The mm/s in one shown unit: multiply on the way in, divide on the way out. 25 cm/s is stored
    // as 250, and 250 is shown as 0.25 m/s.
    static constexpr double factors[] = {1.0, 10.0, 1000.0};
    return factors[SpeedUnit()];
}

wxString SpeedUnitName()
{
    static constexpr int names[] = {IDS_UNIT_SPEED_MM, IDS_UNIT_SPEED_CM, IDS_UNIT_SPEED_M};
    return LangString(names[SpeedUnit()]);
}

wxString FormatHms(std::int64_t seconds)
{
    // Hours are not wrapped at a day: 3725 gives 01:02:05 and 90000 gives 25:00:00.
    return wxString::Format("%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                            static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
}

void FillDurationUnits(tDataChoice& combo)
{
    combo.Clear();
    // Each entry's number is the count before it is added: hours 0, minutes 1, seconds 2. Number
    // and position are thus equal, and the SaveToResult methods rely on it when they store the
    // selected position as the unit.
    for (int id : {IDS_UNIT_HOURS, IDS_UNIT_MINUTES, IDS_UNIT_SECONDS})
        combo.Add(LangString(id), static_cast<int>(combo.m_Data.size()));
}

void ShowError(int textId)
{
    platform::Ui().MessageBox(LangString(textId), LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
}

// Names end at "|" and ";" in the stored text.
std::optional<wxString> CheckedName(const wxString& text)
{
    // An empty result tells the list to keep the cell edit open, after the user has seen the
    // message.
    if (IsValidPeriodOrRangeName(text))
        return text;
    ShowError(IDS_MSG_NAME_SEPARATORS);
    return std::nullopt;
}

bool IsBehaviorType(int type)
{
    return type >= kResultLongestBehavior && type <= kResultBehaviorCount;
}

} // namespace

// The list edited in place

CPeriodList::CPeriodList(wxWindow* parent, wxWindowID id)
    : CMyEditListCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                      wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES | wxBORDER_THEME)
{
    // The rows are drawn by a child window of the list, which receives the presses and the
    // scrolling, so the handlers are bound there.
    if (wxWindow* rows = GetRowWindow())
    {
        rows->Bind(wxEVT_LEFT_DOWN, &CPeriodList::OnPress, this);
        // The edit is a window laid over its cell and would stay in place while the rows move
        // under it, so any scrolling closes it first. Skip then lets the list scroll.
        for (const auto type :
             {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
              wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK})
            rows->Bind(type,
                       [this](wxScrollWinEvent& event)
                       {
                           CommitCellEdit();
                           event.Skip();
                       });
        rows->Bind(wxEVT_MOUSEWHEEL,
                   [this](wxMouseEvent& event)
                   {
                       CommitCellEdit();
                       event.Skip();
                   });
    }
}

long CPeriodList::GetSelectedRow() const
{
    return GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

void CPeriodList::OnPress(wxMouseEvent& event)
{
    // A refused text keeps its edit open, and the press goes no further: neither the selection nor
    // the edited cell changes.
    if (!CommitCellEdit())
        return;
    const wxWindow* rows = GetRowWindow();
    // The position is relative to the row window while the hit test expects the list's own
    // coordinates, hence the way through the screen.
    const tCell cell = CellHitTest(ScreenToClient(rows->ClientToScreen(event.GetPosition())));
    if (cell.item < 0)
    {
        // Below the last row: a new one, as the Add button.
        wxRect last;
        const long count = GetItemCount();
        // An empty list has no last row to measure, so any press outside a row adds the first one.
        if (count == 0 || (GetItemRect(count - 1, last) && event.GetPosition().y >= last.GetBottom()))
        {
            if (m_AddRow)
                m_AddRow();
            return;
        }
        event.Skip();
        return;
    }
    // The row is selected by hand because a press on an editable cell is not passed on to the
    // list. Passing it on could also take the focus from the edit just opened.
    SetItemState(cell.item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                 wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    if (cell.column >= 1)
        OpenCellEdit(static_cast<int>(cell.item), cell.column);
    else
        event.Skip();
}

void CPeriodList::OpenCellEdit(int row, int column)
{
    // Column 0 holds the row number and is not editable. The row is checked after the commit and
    // on each call, since a delayed call from OnEditEnter may come when the row is gone.
    if (!CommitCellEdit() || !m_MakeEdit || row < 0 || row >= GetItemCount() || column < 1 ||
        column >= GetColumnCount())
        return;
    // Scrolled into view before its rectangle is asked for, because scrolling moves the cell.
    EnsureVisible(row);
    wxRect cell;
    if (!GetSubItemRect(row, column, cell))
        return;
    // The panel picks the kind of edit for the column; a null result leaves the cell closed.
    m_pEdit = m_MakeEdit(column, GetItemText(row, column));
    if (!m_pEdit)
        return;
    m_nRow = row;
    m_nColumn = column;
    m_pEdit->SetFont(GetFont());
    // Inside the cell's lines.
    m_pEdit->SetSize(cell.x + 1, cell.y + 2, std::max(cell.width - 3, 8), std::max(cell.height - 3, 8));
    // Enter arrives as this event only if the edit was made with wxTE_PROCESS_ENTER, so every edit
    // that m_MakeEdit returns must have that style.
    m_pEdit->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { OnEditEnter(); });
    m_pEdit->Show();
    m_pEdit->SetFocus();
    m_pEdit->SelectAll();
}

void CPeriodList::OnEditEnter()
{
    // Copied first, because a successful commit sets both members to -1.
    const int row = m_nRow;
    const int column = m_nColumn;
    if (!CommitCellEdit())
        return;
    // From the start on to the end of the same row.
    if (column == 2)
        CallAfter([this, row] { OpenCellEdit(row, 3); });
}

// True when no edit is open or its text was taken; false when the panel refused it, with the edit
// still open and focused. Code that changes the rows calls this first and gives up on false, since
// the open edit knows its cell only by row number.
bool CPeriodList::CommitCellEdit()
{
    if (!m_pEdit)
        return true;
    const wxString text = m_pEdit->GetValue();
    std::optional<wxString> shown = text;
    // The panel stores the text and returns what the cell is to show, which can differ from what
    // was typed: a range bound typed as 5 comes back as 5.00. Without a commit function the text
    // is shown as typed.
    if (m_Commit && m_nRow >= 0 && m_nRow < GetItemCount())
        shown = m_Commit(m_nRow, m_nColumn, text);
    if (!shown)
    {
        m_pEdit->SetFocus();
        return false;
    }
    if (m_nRow >= 0 && m_nRow < GetItemCount())
        SetItem(m_nRow, m_nColumn, *shown);
    // The members are cleared before the edit is hidden, so a further commit arriving meanwhile
    // finds nothing open and does not store the text twice.
    wxTextCtrl* edit = m_pEdit;
    m_pEdit = nullptr;
    m_nRow = m_nColumn = -1;
    edit->Hide();
    // The edit may be the window whose Enter brought us here.
    edit->CallAfter([edit] { edit->Destroy(); });
    return true;
}

// Rebuilds all rows from the panel's data, keeping the scroll position and the selected row
// number. After a deletion the next row thus becomes the selected one, and none is selected if the
// last row went. The cell edit must already be closed.
void CPeriodList::ShowRows(long rows)
{
    const long top = GetTopItem();
    const long selected = GetSelectedRow();
    Freeze();
    DeleteAllItems();
    for (long row = 0; row < rows; ++row)
    {
        InsertItem(row, wxString::Format("%ld", row));
        for (int column = 1; column < GetColumnCount(); ++column)
            SetItem(row, column, m_CellText(static_cast<std::size_t>(row), column));
    }
    if (rows > 0)
    {
        // The row that should be at the bottom is shown first, then the one at the top, so the old
        // page comes back. With top row 10, 8 rows a page and 30 rows, row 17 and then row 10 are
        // brought into view; with 12 rows left it is row 11, then row 10. An unknown top row
        // counts as 0.
        EnsureVisible(std::min(std::max(top, 0L) + std::max(GetCountPerPage() - 1, 0), rows - 1));
        EnsureVisible(std::min(std::max(top, 0L), rows - 1));
    }
    if (selected >= 0 && selected < rows)
        SetItemState(selected, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    Thaw();
}

// The panel's data must already hold the new item, because the cell texts are read from it.
// Editing starts at column 2, the start or lower bound, and not at the name.
void CPeriodList::ShowAddedRow(long row)
{
    InsertItem(row, wxString::Format("%ld", row));
    for (int column = 1; column < GetColumnCount(); ++column)
        SetItem(row, column, m_CellText(static_cast<std::size_t>(row), column));
    SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    OpenCellEdit(static_cast<int>(row), 2);
}

// Time segments

CViewTimeSegment::CViewTimeSegment(wxWindow* parent, CResultProperties& definition, const CProtocol* protocol)
    : wxPanel(parent, IDD), m_Definition(definition)
{
    auto* boxWindow = new wxStaticBox(this, IDC_BOX, " Time periods ");
    auto* box = new wxStaticBoxSizer(boxWindow, wxVERTICAL);
    wxWindow* in = boxWindow;
    // The position in this table is the stored period mode: 0 to 3 concern the period of analysis,
    // and 4 to 7 are the same four choices for behaviour scoring. Both tables, and the code that
    // adds or subtracts 4, depend on this order.
    static constexpr int ids[8] = {IDC_WHOLE,          IDC_PART,           IDC_EQUAL,
                                   IDC_LISTED,         IDC_BEHAVIOR_WHOLE, IDC_BEHAVIOR_PART,
                                   IDC_BEHAVIOR_EQUAL, IDC_BEHAVIOR_LISTED};
    static constexpr const char* captions[8] = {"Whole period of analyse",
                                                "A part of the period of analyse",
                                                "Equal length time segments",
                                                "Different time segments",
                                                "Whole period of behaviour scoring",
                                                "A part of the period of behaviour scoring",
                                                "Equal segments of behaviour scoring",
                                                "Different segments of behaviour scoring"};
    for (int mode = 0; mode < 8; ++mode)
    {
        // Only the first button opens a group, so all eight exclude one another.
        m_pModes[mode] = new wxRadioButton(in, ids[mode], captions[mode], wxDefaultPosition, wxDefaultSize,
                                           mode == 0 ? wxRB_GROUP : 0);
        box->Add(m_pModes[mode], 0, wxLEFT | wxRIGHT | wxTOP, FromDIP(6));
        m_pModes[mode]->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnModeChanged(); });
    }
    auto* lengthRow = new wxBoxSizer(wxHORIZONTAL);
    m_pLengthLabel = new wxStaticText(in, IDC_LENGTH_LABEL, "Duration :");
    m_pLength = new CMyEdit(in, IDC_LENGTH, wxString(), wxDefaultPosition, FromDIP(wxSize(70, -1)));
    m_pLength->m_bIntegersOnly = true;
    m_Unit.m_pChoice = new wxChoice(in, IDC_UNIT);
    lengthRow->Add(m_pLengthLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(8));
    lengthRow->Add(m_pLength, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(6));
    lengthRow->Add(m_Unit.m_pChoice, 0, wxALIGN_CENTER_VERTICAL);
    box->Add(lengthRow, 0, wxALL, FromDIP(8));

    auto* listRow = new wxBoxSizer(wxHORIZONTAL);
    m_pList = new CPeriodList(in, IDC_LIST);
    m_pList->SetMinSize(FromDIP(wxSize(380, 170)));
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    m_pAdd = MakeListButton(in, IDC_ADD, kBmpAdd);
    m_pDelete = MakeListButton(in, IDC_DELETE, kBmpDelete);
    buttons->Add(m_pAdd, 0, wxBOTTOM, FromDIP(4));
    buttons->Add(m_pDelete);
    listRow->Add(m_pList, 1, wxEXPAND | wxRIGHT, FromDIP(6));
    listRow->Add(buttons);
    box->Add(listRow, 1, wxEXPAND | wxALL, FromDIP(8));

    m_pStart = new CViewReportTimeEvent(in, protocol, true);
    m_pEnd = new CViewReportTimeEvent(in, protocol, false);
    box->Add(m_pStart, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(6));
    box->Add(m_pEnd, 0, wxEXPAND | wxALL, FromDIP(6));
    SetSizer(box);
    TranslateDialog(AppCore().m_LangDb, this, IDD);

    m_pList->InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, FromDIP(20));
    m_pList->InsertColumn(1, LangString(IDS_NAME), wxLIST_FORMAT_LEFT, FromDIP(140));
    m_pList->InsertColumn(2, LangString(IDS_PERIOD_START), wxLIST_FORMAT_RIGHT, FromDIP(100));
    m_pList->InsertColumn(3, LangString(IDS_PERIOD_END), wxLIST_FORMAT_RIGHT, FromDIP(100));
    // Names get a plain text box, start and end a time edit. An empty time starts as 00:00:00.
    m_pList->m_MakeEdit = [this](int column, const wxString& text) -> wxTextCtrl*
    {
        if (column == 1)
            return new wxTextCtrl(m_pList, CPeriodList::IDC_CELL_EDIT, text, wxDefaultPosition, wxDefaultSize,
                                  wxTE_PROCESS_ENTER | wxBORDER_SIMPLE);
        auto* edit = new CMyTimeEdit(m_pList, CPeriodList::IDC_CELL_EDIT);
        edit->SetWindowStyleFlag(edit->GetWindowStyleFlag() | wxTE_PROCESS_ENTER);
        edit->ChangeValue(text.empty() ? wxString("00:00:00") : text);
        return edit;
    };
    m_pList->m_Commit = [this](int row, int column, const wxString& text) -> std::optional<wxString>
    {
        // Rows and periods correspond by position, so every change to m_Items must be followed by
        // the same change to the list.
        tPeriod& period = m_Definition.m_Periods.m_Items[static_cast<std::size_t>(row)];
        if (column == 1)
        {
            if (!CheckedName(text))
                return std::nullopt;
            period.m_Name = text;
        }
        else if (column == 2)
        {
            period.m_StartSeconds = CMyTimeEdit::SecondsOf(text);
            // The cell shows whole seconds only, so milliseconds kept from before would leave a
            // stored time that differs from the one displayed.
            period.m_StartMs = 0;
        }
        else
        {
            period.m_EndSeconds = CMyTimeEdit::SecondsOf(text);
            period.m_EndMs = 0;
        }
        return CellText(static_cast<std::size_t>(row), column);
    };
    m_pList->m_AddRow = [this] { OnAdd(); };
    m_pList->m_CellText = [this](std::size_t row, int column) { return CellText(row, column); };
    m_pAdd->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdd(); });
    m_pDelete->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDelete(); });

    FillDurationUnits(m_Unit);
    m_Unit.Select(m_Definition.m_SegmentUnit);
    // The length's upper limit depends on the unit, so it is set again with every choice, and once
    // below for the unit loaded.
    m_Unit.m_pChoice->Bind(wxEVT_CHOICE,
                           [this](wxCommandEvent&)
                           {
                               const int unit = m_Unit.GetData();
                               if (unit >= 0 && unit <= 2)
                                   m_pLength->SetDurationMax(unit);
                           });
    if (m_Definition.m_SegmentUnit >= 0 && m_Definition.m_SegmentUnit <= 2)
        m_pLength->SetDurationMax(m_Definition.m_SegmentUnit);
    m_pLength->SetIntValue(m_Definition.m_SegmentLength);
    m_pStart->LoadFromEvent(m_Definition.m_StartEvent);
    m_pEnd->LoadFromEvent(m_Definition.m_EndEvent);
    // A stored mode outside 0..7 is opened as mode 0, the whole period of analysis.
    CheckMode(m_Definition.m_PeriodMode >= 0 && m_Definition.m_PeriodMode < 8 ? m_Definition.m_PeriodMode
                                                                              : 0);
    // Comes after the columns and the cell text function are in place, since filling the rows uses
    // both.
    FillList();
    UpdateFromResult();
}

wxString CViewTimeSegment::CellText(std::size_t row, int column) const
{
    const tPeriod& period = m_Definition.m_Periods.m_Items[row];
    if (column == 1)
        return period.m_Name;
    return FormatHms(column == 2 ? period.m_StartSeconds : period.m_EndSeconds);
}

void CViewTimeSegment::FillList()
{
    m_pList->ShowRows(static_cast<long>(m_Definition.m_Periods.m_Items.size()));
    m_pDelete->Enable(!m_Definition.m_Periods.m_Items.empty());
}

int CViewTimeSegment::GetCheckedMode() const
{
    for (int mode = 0; mode < 8; ++mode)
        if (m_pModes[mode]->GetValue())
            return mode;
    return -1;
}

void CViewTimeSegment::CheckMode(int mode)
{
    if (mode >= 0 && mode < 8)
        m_pModes[mode]->SetValue(true);
}

// Fits the offered modes to the result type, moving the check away from a mode that is about to be
// hidden. The order matters: when a behaviour type with mode 6 becomes a picture type, 6 first
// turns into 2, and the picture rule then turns 2 into 0.
void CViewTimeSegment::UpdateFromResult()
{
    const int type = m_Definition.m_Type;
    const bool behaviors = IsBehaviorType(type);
    if (!behaviors)
    {
        // The behaviour modes pass their check to their ordinary counterparts.
        const int mode = GetCheckedMode();
        if (type >= 0 && mode >= 4)
            CheckMode(mode - 4);
        for (int m = 4; m < 8; ++m)
            m_pModes[m]->Hide();
    }
    else
        for (int m = 4; m < 8; ++m)
            m_pModes[m]->Show();
    // Pictures are made over the whole analysis or one part of it.
    const bool picture = IsImageResult(type);
    if (picture && (m_pModes[2]->GetValue() || m_pModes[3]->GetValue()))
        CheckMode(0);
    m_pModes[2]->Show(!picture);
    m_pModes[3]->Show(!picture);
    if (GetCheckedMode() < 0)
        CheckMode(0);
    // Checking a radio button from code sends no event, so the controls of the mode are updated by
    // hand.
    OnModeChanged();
}

// Shows only what the checked mode needs: a length with its unit (2, 6), the list with its buttons
// (3, 7), the two events (1, 5), or nothing more (0, 4).
void CViewTimeSegment::OnModeChanged()
{
    const int mode = GetCheckedMode();
    const bool events = mode == 1 || mode == 5;
    const bool equal = mode == 2 || mode == 6;
    const bool listed = mode == 3 || mode == 7;
    m_pLengthLabel->Show(equal);
    m_pLength->Show(equal);
    m_Unit.m_pChoice->Show(equal);
    // Raised to 1 when the field appears, so a definition that had no segment length starts from a
    // valid one.
    if (equal && m_pLength->GetIntValue() < 1)
        m_pLength->SetIntValue(1);
    m_pList->Show(listed);
    m_pAdd->Show(listed);
    m_pDelete->Show(listed);
    m_pStart->Show(events);
    m_pEnd->Show(events);
    if (events)
    {
        // The triggers offered differ between a part of the analysis, mode 1, and a part of
        // behaviour scoring, mode 5, so both lists are filled again on each change.
        m_pStart->FillTriggerList(mode == 1);
        m_pEnd->FillTriggerList(mode == 1);
    }
    Layout();
    GrowDialogToFit(this);
}

void CViewTimeSegment::OnAdd()
{
    if (!m_pList->CommitCellEdit())
        return;
    tPeriod period;
    // A new period starts where the last one in the list ends and lasts 60 seconds: after 00:01:00
    // to 00:02:00 comes 00:02:00 to 00:03:00. The first is 0 to 60 seconds.
    period.m_StartSeconds =
        m_Definition.m_Periods.m_Items.empty() ? 0 : m_Definition.m_Periods.m_Items.back().m_EndSeconds;
    period.m_EndSeconds = period.m_StartSeconds + 60;
    AddPeriod(m_Definition.m_Periods, period);
    // The period was appended, so its row is the last one. The list shows it only now, when its
    // cells can be read from the definition.
    const long row = static_cast<long>(m_Definition.m_Periods.m_Items.size()) - 1;
    m_pDelete->Enable(true);
    m_pList->ShowAddedRow(row);
}

void CViewTimeSegment::OnDelete()
{
    // Committed before the erase, as the edit's row number could afterwards point to another
    // period.
    if (!m_pList->CommitCellEdit())
        return;
    const long row = m_pList->GetSelectedRow();
    auto& items = m_Definition.m_Periods.m_Items;
    if (row < 0 || row >= static_cast<long>(items.size()))
        return;
    items.erase(items.begin() + row);
    FillList();
}

bool CViewTimeSegment::Validate()
{
    if (!m_pList->CommitCellEdit())
        return false;
    const int mode = GetCheckedMode();
    // The whole period and the part between two events have nothing to check here.
    if (mode == 0 || mode == 4 || mode == 1 || mode == 5)
        return true;
    if (mode == 2 || mode == 6)
    {
        if (m_pLength->GetIntValue() > 0)
            return true;
        ShowError(IDS_MSG_DURATION_EACH_PERIOD_ZERO);
        return false;
    }
    // Each period must end after it starts, compared in milliseconds: 60 to 60 seconds is refused,
    // 60.000 to 60.250 passes. The list is checked only in modes 3 and 7, because the other modes
    // drop its periods when saving.
    for (const tPeriod& period : m_Definition.m_Periods.m_Items)
        if (period.m_EndSeconds * 1000 + period.m_EndMs <= period.m_StartSeconds * 1000 + period.m_StartMs)
        {
            ShowError(IDS_MSG_ONE_PERIODS_ENTERED_ERRONEOUS);
            return false;
        }
    return true;
}

void CViewTimeSegment::SaveToResult()
{
    // Must come before the periods are moved out below, since the commit writes into their vector.
    m_pList->CommitCellEdit();
    // Unused events as a new definition holds them, ending with the analysis: a definition saved
    // unchanged then computes the same.
    m_Definition.m_StartEvent.Reset();
    m_Definition.m_EndEvent.Reset();
    m_Definition.m_EndEvent.m_Type = EventTrigger::Never;
    // The bound format follows the periods kept, not those deleted.
    std::vector<tPeriod> periods = std::move(m_Definition.m_Periods.m_Items);
    // Everything that belongs to a single mode is put back to its default here, and the switch
    // then fills in only what the checked mode uses. A definition changed from listed periods to
    // equal segments therefore keeps no old periods.
    m_Definition.m_Periods = CPeriodArray();
    m_Definition.m_SegmentLength = 0;
    m_Definition.m_SegmentUnit = 1;
    const int mode = GetCheckedMode();
    m_Definition.m_PeriodMode = mode < 0 ? 0 : mode;
    switch (mode)
    {
    case 1:
    case 5:
        m_pStart->SaveToEvent(m_Definition.m_StartEvent);
        m_pEnd->SaveToEvent(m_Definition.m_EndEvent);
        break;
    case 2:
    case 6:
        m_Definition.m_SegmentLength = m_pLength->GetIntValue();
        // The selected position is the unit number, as FillDurationUnits arranges it.
        m_Definition.m_SegmentUnit = m_Unit.m_pChoice->GetSelection();
        break;
    case 3:
    case 7:
        // The periods are added one by one through AddPeriod to a fresh array, so that what the
        // array derives from them is built anew.
        for (const tPeriod& period : periods)
            AddPeriod(m_Definition.m_Periods, period);
        break;
    default:
        break;
    }
}

// Value ranges

CViewRanges::CViewRanges(wxWindow* parent, CResultProperties& definition)
    : wxPanel(parent, IDD), m_Definition(definition)
{
    auto* boxWindow = new wxStaticBox(this, IDC_BOX, " Time periods ");
    auto* box = new wxStaticBoxSizer(boxWindow, wxVERTICAL);
    wxWindow* in = boxWindow;
    auto* averagingRow = new wxBoxSizer(wxHORIZONTAL);
    m_pAveraging = new CMyEdit(in, IDC_AVERAGING, wxString(), wxDefaultPosition, FromDIP(wxSize(70, -1)));
    m_pAveraging->m_bIntegersOnly = true;
    m_AveragingUnit.m_pChoice = new wxChoice(in, IDC_AVERAGING_UNIT);
    averagingRow->Add(new wxStaticText(in, IDC_AVERAGING_LABEL, "Averaging period :"), 0,
                      wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(8));
    averagingRow->Add(m_pAveraging, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(6));
    averagingRow->Add(m_AveragingUnit.m_pChoice, 0, wxALIGN_CENTER_VERTICAL);
    box->Add(averagingRow, 0, wxALL, FromDIP(8));

    m_pEqual = new wxRadioButton(in, IDC_EQUAL, "Equal ranges", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_pListed = new wxRadioButton(in, IDC_LISTED, "Different ranges");
    box->Add(m_pEqual, 0, wxLEFT | wxRIGHT, FromDIP(8));
    auto* values = new wxFlexGridSizer(3, FromDIP(wxSize(8, 6)));
    m_pWidthLabel = new wxStaticText(in, IDC_WIDTH_LABEL, "Width :");
    m_pWidth = new CMyEdit(in, IDC_WIDTH, wxString(), wxDefaultPosition, FromDIP(wxSize(70, -1)));
    m_pMinLabel = new wxStaticText(in, IDC_MIN_LABEL, "Minimum :");
    m_pMin = new CMyEdit(in, IDC_MIN, wxString(), wxDefaultPosition, FromDIP(wxSize(70, -1)));
    m_pMaxLabel = new wxStaticText(in, IDC_MAX_LABEL, "Maximum :");
    m_pMax = new CMyEdit(in, IDC_MAX, wxString(), wxDefaultPosition, FromDIP(wxSize(70, -1)));
    // Zero is a meaningful value in these boxes and must be visible.
    m_pMin->m_bShowZero = true;
    m_pMax->m_bShowZero = true;
    m_pWidth->m_bShowZero = true;
    const int unitIds[3] = {IDC_WIDTH_UNIT, IDC_MIN_UNIT, IDC_MAX_UNIT};
    for (int i = 0; i < 3; ++i)
        m_pUnits[i] = new wxStaticText(in, unitIds[i], "cm/s", wxDefaultPosition, FromDIP(wxSize(40, -1)));
    m_pAuto = new wxCheckBox(in, IDC_AUTO, "Auto");
    const std::pair<wxStaticText*, CMyEdit*> rows[] = {
        {m_pWidthLabel, m_pWidth}, {m_pMinLabel, m_pMin}, {m_pMaxLabel, m_pMax}};
    for (int i = 0; i < 3; ++i)
    {
        values->Add(rows[i].first, 0, wxALIGN_CENTER_VERTICAL);
        values->Add(rows[i].second, 0, wxALIGN_CENTER_VERTICAL);
        auto* unit = new wxBoxSizer(wxHORIZONTAL);
        unit->Add(m_pUnits[i], 0, wxALIGN_CENTER_VERTICAL);
        // The automatic choice concerns the maximum alone, so it stands on that row, after the
        // unit.
        if (i == 2)
            unit->Add(m_pAuto, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, FromDIP(8));
        values->Add(unit, 0, wxALIGN_CENTER_VERTICAL);
    }
    box->Add(values, 0, wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(24));
    box->Add(m_pListed, 0, wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(8));
    auto* listRow = new wxBoxSizer(wxHORIZONTAL);
    m_pList = new CPeriodList(in, IDC_LIST);
    m_pList->SetMinSize(FromDIP(wxSize(320, 170)));
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    m_pAdd = MakeListButton(in, IDC_ADD, kBmpAdd);
    m_pDelete = MakeListButton(in, IDC_DELETE, kBmpDelete);
    buttons->Add(m_pAdd, 0, wxBOTTOM, FromDIP(4));
    buttons->Add(m_pDelete);
    listRow->Add(m_pList, 1, wxEXPAND | wxRIGHT, FromDIP(6));
    listRow->Add(buttons);
    box->Add(listRow, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(8));
    SetSizer(box);
    TranslateDialog(AppCore().m_LangDb, this, IDD);

    // The unit is read once for the column titles, while the cells convert with the setting in
    // force each time they are read.
    const wxString unit = SpeedUnitName();
    m_pList->InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, FromDIP(20));
    m_pList->InsertColumn(1, LangString(IDS_NAME), wxLIST_FORMAT_LEFT, FromDIP(100));
    m_pList->InsertColumn(2, wxString::Format("%s (%s)", LangString(IDS_MIN_COLUMN), unit),
                          wxLIST_FORMAT_RIGHT, FromDIP(90));
    m_pList->InsertColumn(3, wxString::Format("%s (%s)", LangString(IDS_MAX_COLUMN), unit),
                          wxLIST_FORMAT_RIGHT, FromDIP(90));
    m_pList->m_MakeEdit = [this](int column, const wxString& text) -> wxTextCtrl*
    {
        if (column == 1)
            return new wxTextCtrl(m_pList, CPeriodList::IDC_CELL_EDIT, text, wxDefaultPosition, wxDefaultSize,
                                  wxTE_PROCESS_ENTER | wxBORDER_SIMPLE);
        auto* edit = new CMyEdit(m_pList, CPeriodList::IDC_CELL_EDIT, wxString(), wxDefaultPosition,
                                 wxDefaultSize, wxTE_PROCESS_ENTER | wxBORDER_SIMPLE);
        edit->m_bShowZero = true;
        double value = 0;
        wxString number = text;
        // The cell text may carry a decimal comma, while ToCDouble reads a point whatever the
        // locale, so the comma is replaced first.
        number.Replace(",", ".");
        if (number.ToCDouble(&value))
            edit->SetDouble(value, "%g");
        return edit;
    };
    m_pList->m_Commit = [this](int row, int column, const wxString& text) -> std::optional<wxString>
    {
        tRange& range = m_Definition.m_Ranges[static_cast<std::size_t>(row)];
        if (column == 1)
        {
            if (!CheckedName(text))
                return std::nullopt;
            range.m_Name = text;
            return text;
        }
        double value = 0;
        wxString number = text;
        number.Replace(",", ".");
        // Text that is no number counts as 0. With cm/s in force, "12,5" is read as 12.5 and
        // stored as 125 mm/s, and the cell is then written again with two decimals.
        if (!number.ToCDouble(&value))
            value = 0;
        (column == 2 ? range.m_Low : range.m_High) = value * SpeedFactor();
        return CellText(static_cast<std::size_t>(row), column);
    };
    m_pList->m_AddRow = [this] { OnAdd(); };
    m_pList->m_CellText = [this](std::size_t row, int column) { return CellText(row, column); };
    m_pAdd->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdd(); });
    m_pDelete->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDelete(); });
    m_pEqual->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnModeChanged(); });
    m_pListed->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnModeChanged(); });
    m_pAuto->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnModeChanged(); });

    FillDurationUnits(m_AveragingUnit);
    // Minutes are the starting choice; a valid unit in the definition replaces it below.
    m_AveragingUnit.Select(1);
    m_AveragingUnit.m_pChoice->Bind(wxEVT_CHOICE,
                                    [this](wxCommandEvent&)
                                    {
                                        const int u = m_AveragingUnit.GetData();
                                        if (u >= 0 && u <= 2)
                                            m_pAveraging->SetDurationMax(u);
                                    });
    // At least 1, as Validate requires; a definition with length 0 opens with 1.
    m_pAveraging->SetIntValue(std::max(m_Definition.m_SegmentLength, 1));
    if (m_Definition.m_SegmentUnit >= 0 && m_Definition.m_SegmentUnit <= 2)
    {
        m_AveragingUnit.Select(m_Definition.m_SegmentUnit);
        m_pAveraging->SetDurationMax(m_Definition.m_SegmentUnit);
    }
    const double factor = SpeedFactor();
    m_pWidth->SetDouble(m_Definition.m_RangeStep / factor, "%g");
    m_pMin->SetDouble(m_Definition.m_RangeMin / factor, "%g");
    m_pMax->SetDouble(m_Definition.m_RangeMax / factor, "%g");
    (m_Definition.m_UniformRanges ? m_pEqual : m_pListed)->SetValue(true);
    // Equal ranges with a maximum of 0 stand for an automatic maximum; SaveToResult writes that
    // same 0 when the box is ticked.
    m_pAuto->SetValue(m_Definition.m_UniformRanges && m_Definition.m_RangeMax == 0.0);
    FillList();
    OnModeChanged();
}

// The labels are created with a fixed text; this puts in the name of the unit in force, or blanks
// them while another type is chosen.
void CViewRanges::ShowUnitLabels(bool show)
{
    for (wxStaticText* label : m_pUnits)
        label->SetLabel(show ? SpeedUnitName() : wxString());
}

wxString CViewRanges::CellText(std::size_t row, int column) const
{
    const tRange& range = m_Definition.m_Ranges[row];
    if (column == 1)
        return range.m_Name;
    // Bounds are stored in mm/s and divided by the factor for display: 125 appears as 12.50 in
    // cm/s.
    return wxString::Format("%.2f", (column == 2 ? range.m_Low : range.m_High) / SpeedFactor());
}

void CViewRanges::FillList()
{
    m_pList->ShowRows(static_cast<long>(m_Definition.m_Ranges.size()));
    m_pDelete->Enable(!m_Definition.m_Ranges.empty());
}

void CViewRanges::OnModeChanged()
{
    const bool listed = m_pListed->GetValue();
    m_pList->Show(listed);
    m_pAdd->Show(listed);
    m_pDelete->Show(listed);
    // All fields of the equal ranges are switched together first; the maximum and its unit are
    // then hidden again if it is automatic.
    for (wxWindow* window :
         std::initializer_list<wxWindow*>{m_pWidthLabel, m_pWidth, m_pMinLabel, m_pMin, m_pMaxLabel, m_pMax,
                                          m_pUnits[0], m_pUnits[1], m_pUnits[2], m_pAuto})
        window->Show(!listed);
    if (!listed)
    {
        // The width is tested without its decimals, in the unit shown: 0.9 becomes 1, while 1.5
        // stays. Validate applies the same test.
        if (std::trunc(m_pWidth->GetDouble()) < 1)
            m_pWidth->SetDouble(1, "%g");
        const bool automatic = m_pAuto->GetValue();
        m_pMax->Show(!automatic);
        m_pUnits[2]->Show(!automatic);
    }
    Layout();
    GrowDialogToFit(this);
}

void CViewRanges::OnAdd()
{
    if (!m_pList->CommitCellEdit())
        return;
    // The width of a new range in mm/s for each speed unit: 1 mm/s, 1 cm/s or 0.1 m/s. The range
    // starts at the upper bound of the last one, so in cm/s a list ending at 50 mm/s gets 50 to
    // 60, shown as 5.00 to 6.00.
    static constexpr double steps[] = {1.0, 10.0, 100.0};
    tRange range;
    range.m_Low = m_Definition.m_Ranges.empty() ? 0.0 : m_Definition.m_Ranges.back().m_High;
    range.m_High = range.m_Low + steps[SpeedUnit()];
    m_Definition.m_Ranges.push_back(range);
    const long row = static_cast<long>(m_Definition.m_Ranges.size()) - 1;
    m_pDelete->Enable(true);
    m_pList->ShowAddedRow(row);
}

void CViewRanges::OnDelete()
{
    // As with the periods, the open edit is closed while its row number still matches its range.
    if (!m_pList->CommitCellEdit())
        return;
    const long row = m_pList->GetSelectedRow();
    if (row < 0 || row >= static_cast<long>(m_Definition.m_Ranges.size()))
        return;
    m_Definition.m_Ranges.erase(m_Definition.m_Ranges.begin() + row);
    FillList();
}

bool CViewRanges::Validate()
{
    if (!m_pList->CommitCellEdit())
        return false;
    // Needed for both kinds of ranges, so it is checked before they part.
    if (m_pAveraging->GetIntValue() < 1)
    {
        ShowError(IDS_MSG_AVERAGING_PERIOD_ZERO);
        return false;
    }
    if (m_pListed->GetValue())
        return true;
    if (std::trunc(m_pWidth->GetDouble()) < 1)
    {
        ShowError(IDS_MSG_RANGE_PERIOD_ZERO);
        return false;
    }
    // With an automatic maximum its box is hidden and not compared. Otherwise the maximum must
    // exceed the minimum; equal values are refused.
    if (m_pAuto->GetValue() || m_pMax->GetDouble() > m_pMin->GetDouble())
        return true;
    ShowError(IDS_MSG_MAX_SHOULD_GREATER_THAN);
    return false;
}

// Stores one kind of ranges and resets the other, so that the definition does not carry both. The
// averaging period goes into the segment length and unit, with period mode 2, equal segments, and
// any time periods are removed.
void CViewRanges::SaveToResult()
{
    m_pList->CommitCellEdit();
    m_Definition.m_PeriodMode = 2;
    m_Definition.m_SegmentLength = m_pAveraging->GetIntValue();
    m_Definition.m_SegmentUnit = m_AveragingUnit.m_pChoice->GetSelection();
    m_Definition.m_Periods.m_Items.clear();
    if (m_pListed->GetValue())
    {
        // The ranges themselves are already in the definition, written there by OnAdd, OnDelete
        // and the cell commits; only the fields of the equal ranges are reset.
        m_Definition.m_UniformRanges = false;
        m_Definition.m_RangeStep = m_Definition.m_RangeMin = m_Definition.m_RangeMax = 0.0;
        return;
    }
    // Back to mm/s, the reverse of the division in the constructor: a width of 5 cm/s is stored as
    // 50.
    const double factor = SpeedFactor();
    m_Definition.m_UniformRanges = true;
    m_Definition.m_RangeStep = m_pWidth->GetDouble() * factor;
    m_Definition.m_RangeMin = m_pMin->GetDouble() * factor;
    m_Definition.m_RangeMax = m_pAuto->GetValue() ? 0.0 : m_pMax->GetDouble() * factor;
    m_Definition.m_Ranges.clear();
}

// The period page

CViewResultsGammePeriode::CViewResultsGammePeriode(wxWindow* parent, CResultProperties& definition,
                                                   const CProtocol* protocol)
    : wxPanel(parent, IDD), m_Definition(definition)
{
    // Both panels are created at once on the same definition, so switching the type only shows one
    // and hides the other, and neither loses what was entered in its fields.
    m_pSegments = new CViewTimeSegment(this, definition, protocol);
    m_pRanges = new CViewRanges(this, definition);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_pSegments, 1, wxEXPAND);
    column->Add(m_pRanges, 1, wxEXPAND);
    SetSizer(column);
    UpdateFromResult();
}

void CViewResultsGammePeriode::UpdateFromResult()
{
    const bool ranges = m_Definition.m_Type == kResultSpeedByRange;
    m_pRanges->Show(ranges);
    m_pSegments->Show(!ranges);
    // The segments are updated even while hidden, so their modes already suit the type when they
    // are shown again.
    m_pSegments->UpdateFromResult();
    m_pRanges->ShowUnitLabels(ranges);
    Layout();
}

bool CViewResultsGammePeriode::Validate()
{
    return m_Definition.m_Type == kResultSpeedByRange ? m_pRanges->Validate() : m_pSegments->Validate();
}

void CViewResultsGammePeriode::SaveToResult()
{
    // Only the visible panel may save: both write the period mode, the segment length and its
    // unit, so the second would overwrite the first.
    if (m_Definition.m_Type == kResultSpeedByRange)
        m_pRanges->SaveToResult();
    else
        m_pSegments->SaveToResult();
}
