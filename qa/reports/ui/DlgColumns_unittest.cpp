/*
 * Works three column dialogs through their controls and methods and compares what they show and
 * store. The simple one turns ticks into a list of option numbers, the alert one edits a single
 * CColumnAlert, and CDlgColumns orders, hides, adds and removes the columns of an array.
 * CDlgColumns changes a working copy and writes its target only on OK, so the tests look at both
 * arrays. Helpers put rows and ids into short strings, and the fixture replaces the nested dialogs
 * with functions that answer at once.
 */
#include "controls/DlgColumnsLite.h"
#include "reports/ui/DlgAlert.h"
#include "reports/ui/DlgColumns.h"

#include "controls/DialogDriver.h"
#include "controls/ListCtrlCol.h"
#include "controls/MyEdit.h"
#include "controls/ReadOnlyCB.h"
#include "controls/Statics.h"
#include "core/AppCore.h"
#include "platform/AppMessage.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"

#include "controls/Screenshot.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{

// The rows' texts of column 0 with "x" for a ticked row.
wxString Rows(const CListCtrlCol* list)
{
    // Two rows with the first ticked give "xDuration;Notes;".
    wxString rows;
    for (long item = 0; item < list->GetItemCount(); ++item)
        rows << (list->IsChecked(item) ? "x" : "") << list->GetItemText(item, 0) << ";";
    return rows;
}

wxString Ids(const CColumnArray& columns)
{
    // Ids in array order with "h" after a hidden one: "0,2h," is column 0 shown and column 2
    // hidden. One comparison so covers both order and visibility.
    wxString ids;
    for (const auto& column : columns)
        ids << column->m_nId << (column->m_bVisible ? "" : "h") << ",";
    return ids;
}

void Select(CListCtrlCol* list, int row)
{
    // Sets the state of every row, not just the wanted one, so that no earlier selection is left
    // beside it.
    for (long item = 0; item < list->GetItemCount(); ++item)
        list->SetItemState(item, item == row ? CReportList::STATE_SELECTED : 0, CReportList::STATE_SELECTED);
}

TEST(CDlgColumnsLite, RowsFollowTheListAndOkGivesTheTickedNumbers)
{
    struct Case
    {
        CDlgColumnsLite::eListKind list;
        // Position i holds the state of option i + 1. Options past the end of the vector are
        // unticked.
        std::vector<bool> flags;
        std::vector<int> tick; // rows ticked before OK
        const char* rows;
        const char* result;
    };
    // Videos show options 1, 3, 2, 4, 5, 6 in that order.
    const Case cases[] = {
        {CDlgColumnsLite::kVideosList,
         {true, false, true, false, false, true},
         {},
         "xVideo sources;xAcquisition date;Image size;Duration;Notes;xArenas;",
         ",1,3,6,"},
        {CDlgColumnsLite::kVideosList,
         {true, true},
         {},
         "xVideo sources;Acquisition date;xImage size;Duration;Notes;Arenas;",
         ",1,2,"},
        {CDlgColumnsLite::kAnimalsList, {}, {}, "Protocol;Arena;Notes;User defined fields;", ""},
        {CDlgColumnsLite::kAnimalsList, {}, {0, 3}, "Protocol;Arena;Notes;User defined fields;", ",1,4,"},
        {CDlgColumnsLite::kNoList, {true}, {}, "", ""},
    };
    for (const Case& c : cases)
    {
        CDlgColumnsLite dialog(nullptr, c.list, c.flags);
        dialog.Show();
        EXPECT_EQ(Rows(dialog.GetList()), wxString(c.rows));
        EXPECT_EQ(dialog.GetList()->GetColumnTitle(0), LangString(183));
        // These are rows, counted from 0: rows 0 and 3 of the animals' list come back as options 1
        // and 4.
        for (const int row : c.tick)
            dialog.GetList()->SetChecked(row, true);
        Click(dialog.GetButton(IDOK));
        EXPECT_EQ(dialog.GetReturnCode(), IDOK);
        EXPECT_EQ(dialog.GetResult(), wxString(c.result)) << c.rows;
    }
}

class AlertDialog : public testing::Test
{
protected:
    // Runs even after a failed assertion, so the unit set by a case does not reach other tests.
    void TearDown() override { AppCore().m_Settings.m_Units.nSpeedUnit = m_nUnit; }
    // Read when the fixture is built, before the test's body changes the unit.
    int m_nUnit = AppCore().m_Settings.m_Units.nSpeedUnit;
};

TEST_F(AlertDialog, TheThresholdShowsInTheSpeedUnitAndIsStoredInMillimetres)
{
    struct Case
    {
        int unit;
        double stored;
        const char* shown;
        const char* typed;
        double result;
        const char* label;
    };
    // The factors to mm/s are 1, 10 and 1000. 2500 shows as 250 in cm/s, and a typed 3 is stored
    // as 30; in m/s 0.25 is stored as 250.
    const Case cases[] = {
        {0, 2500, "2500", "3", 3, "mm/s"},
        {1, 2500, "250", "3", 30, "cm/s"},
        {2, 2500, "2.5", "3", 3000, "m/s"},
        {2, 0, "0", "0.25", 250, "m/s"},
    };
    for (const Case& c : cases)
    {
        // Set before the dialog is built, since the threshold is converted to this unit for
        // display and back from it on OK.
        AppCore().m_Settings.m_Units.nSpeedUnit = c.unit;
        CColumnAlert column;
        column.m_strName = "Fast";
        column.m_dThreshold = c.stored;
        column.m_nMeasure = 2;
        column.m_nComparison = 1;
        column.m_nIcon = 4;
        CDlgAlert dialog(nullptr, column);
        dialog.Show();
        EXPECT_EQ(dialog.GetThreshold()->GetValue(), wxString(c.shown)) << c.unit;
        EXPECT_EQ(dialog.GetUnitLabel()->GetLabel(), wxString(c.label));
        // Compares the text of the chosen entry, not its index, so a list filled in the wrong
        // order is noticed.
        EXPECT_EQ(dialog.GetMeasure()->GetString(unsigned(dialog.GetMeasure()->GetSelection())),
                  FormatLang(574, LangString(431)));
        EXPECT_EQ(dialog.GetComparison()->GetString(unsigned(dialog.GetComparison()->GetSelection())),
                  wxString::FromUTF8(" \xE2\x89\xA4"));
        EXPECT_EQ(dialog.GetImages()->m_nSelected, 4);
        EXPECT_EQ(dialog.GetImages()->m_nCount, CDlgAlert::kImageCount);
        // ChangeValue sends no text event, so the dialog has to read the field itself when OK is
        // pressed.
        dialog.GetThreshold()->ChangeValue(c.typed);
        // The new choices differ from the ones the column came with, so values that were merely
        // kept would fail below.
        dialog.GetMeasure()->SetSelection(0);
        dialog.GetComparison()->SetSelection(2);
        dialog.GetImages()->m_nSelected = 7;
        Click(dialog.GetButton(IDOK));
        EXPECT_EQ(dialog.GetReturnCode(), IDOK);
        EXPECT_DOUBLE_EQ(dialog.m_Column.m_dThreshold, c.result) << c.unit;
        EXPECT_EQ(dialog.m_Column.m_nMeasure, 0);
        EXPECT_EQ(dialog.m_Column.m_nComparison, 2);
        EXPECT_EQ(dialog.m_Column.m_nIcon, 7);
    }
}

TEST_F(AlertDialog, AnEmptyNameIsRefusedAndKeepsTheDialogOpen)
{
    // Set up before the click on OK, as it has to catch the message box that the refusal brings
    // up.
    testlib::UiRecorder recorder;
    CColumnAlert column;
    column.m_nMeasure = 9; // not a measure: the first one is offered
    CDlgAlert dialog(nullptr, column);
    dialog.Show();
    EXPECT_EQ(dialog.GetMeasure()->GetSelection(), 0);
    // A new alert starts without a chosen picture.
    EXPECT_EQ(dialog.GetImages()->m_nSelected, -1);
    dialog.GetThreshold()->ChangeValue("12");
    Click(dialog.GetButton(IDOK));
    EXPECT_TRUE(dialog.IsShown());
    ASSERT_EQ(recorder.Boxes().size(), 1u);
    EXPECT_EQ(recorder.Boxes()[0].text, LangString(263));
    EXPECT_EQ(recorder.Boxes()[0].caption, LangString(115));
    // 12 was typed, yet the column still has 0: the name is checked before anything is copied into
    // m_Column.
    EXPECT_EQ(dialog.m_Column.m_dThreshold, 0) << "nothing is stored while the dialog stays";
    EXPECT_EQ(wxWindow::FindFocus(), dialog.GetNameEdit());
    dialog.GetNameEdit()->ChangeValue("Slow");
    Click(dialog.GetButton(IDOK));
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(dialog.m_Column.m_strName, "Slow");
    // The unknown measure 9 has been replaced by the one offered, not written back.
    EXPECT_EQ(dialog.m_Column.m_nMeasure, 0);
}

// The tests grid's layout: the name column first (never listed), then position column 21,
// column 2, alert 301 and column 5.
class ColumnsDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        ColumnArrayFromText("1:0:0:150|1:21:1:80:1:-1:2:2|1:2:1:190|1:5:2:150|", m_Target, nullptr);
        auto alert = std::make_unique<CColumnAlert>();
        alert->m_nId = 301;
        alert->m_strName = "Fast";
        // Index 3 lies between column 2 and column 5, which gives the order checked next.
        m_Target.insert(m_Target.begin() + 3, std::move(alert));
        ASSERT_EQ(Ids(m_Target), "0,21,2,301,5,");
    }
    std::unique_ptr<CDlgColumns> Open(CDlgColumns::eListKind list = CDlgColumns::kTestsGrid)
    {
        auto dialog = std::make_unique<CDlgColumns>(nullptr, list, m_Target, nullptr);
        dialog->m_EditAlert = [this](CColumnAlert& column)
        {
            ++m_nAlertEdits;
            column.m_strName = "Edited";
            return m_bAlertOk;
        };
        // Stands in for the position dialog and is always accepted. The counter shows which of the
        // two editors was called.
        dialog->m_EditPosition = [this](CColumnPosition& column)
        {
            ++m_nPositionEdits;
            column.m_nDecimals = 0;
            return true;
        };
        dialog->Show();
        return dialog;
    }
    // The array handed to the dialog, which writes to it on OK. It must outlive the dialogs that
    // Open returns.
    CColumnArray m_Target;
    int m_nAlertEdits = 0;
    int m_nPositionEdits = 0;
    bool m_bAlertOk = true;
};

TEST_F(ColumnsDialog, MovesKeepTheNameColumnFirstAndOkWritesTheTarget)
{
    struct Case
    {
        int row;
        // A pointer to the method under test lets one loop run all four moves.
        void (CDlgColumns::*move)();
        const char* ids;
    };
    // Rows leave out the name column, so row r is index r + 1 of the array. MoveFirst on row 2,
    // alert 301, therefore puts it at index 1, behind column 0. Moves past either end change
    // nothing.
    const Case cases[] = {
        {0, &CDlgColumns::MoveUp, "0,21,2,301,5,"},    {0, &CDlgColumns::MoveFirst, "0,21,2,301,5,"},
        {2, &CDlgColumns::MoveFirst, "0,301,21,2,5,"}, {1, &CDlgColumns::MoveUp, "0,2,21,301,5,"},
        {1, &CDlgColumns::MoveDown, "0,21,301,2,5,"},  {0, &CDlgColumns::MoveLast, "0,2,301,5,21,"},
        {3, &CDlgColumns::MoveDown, "0,21,2,301,5,"},  {3, &CDlgColumns::MoveLast, "0,21,2,301,5,"},
    };
    for (const Case& c : cases)
    {
        // A fresh dialog for each case, so every move starts from the fixture's order.
        auto dialog = Open();
        Select(dialog->GetList(), c.row);
        dialog->UpdateButtons();
        ((*dialog).*c.move)();
        EXPECT_EQ(Ids(dialog->GetWorkingColumns()), wxString(c.ids)) << c.row;
        EXPECT_EQ(Ids(m_Target), "0,21,2,301,5,") << "nothing reaches the target before OK";
    }

    auto dialog = Open();
    EXPECT_EQ(dialog->GetList()->GetItemCount(), 4) << "the name column is not listed";
    Select(dialog->GetList(), 0);
    dialog->UpdateButtons();
    EXPECT_FALSE(dialog->FindWindow(CDlgColumns::IDC_UP)->IsEnabled());
    EXPECT_FALSE(dialog->FindWindow(CDlgColumns::IDC_FIRST)->IsEnabled());
    EXPECT_TRUE(dialog->FindWindow(CDlgColumns::IDC_DOWN)->IsEnabled());
    // Column 21 goes to row 1 and column 2 to row 0, so the untick that follows hides column 2.
    dialog->MoveDown();
    dialog->GetList()->SetChecked(0, false); // column 2
    platform::SendAppMessage(dialog.get(), WM_APP + 9, 1, 1);
    EXPECT_EQ(dialog->GetList()->GetItemText(1, 1), "R");
    Click(dialog->GetButton(IDOK));
    EXPECT_EQ(dialog->GetReturnCode(), IDOK);
    EXPECT_EQ(Ids(m_Target), "0,2h,21,301,5,");
    // Index 2 is column 21, in row 1 after the move: the name column takes index 0.
    EXPECT_EQ(m_Target[2]->m_nAlign, 1);
    EXPECT_EQ(m_Target[2]->GetKind(), 1) << "the position column keeps its kind";
}

TEST_F(ColumnsDialog, CancelLeavesTheTargetAlone)
{
    auto dialog = Open();
    Select(dialog->GetList(), 2);
    // Both the order and the ticks are changed, so that either would show in the ids if it reached
    // the target.
    dialog->MoveFirst();
    dialog->TickAll(false);
    Click(dialog->GetButton(IDCANCEL));
    EXPECT_EQ(Ids(m_Target), "0,21,2,301,5,");
}

TEST_F(ColumnsDialog, AlertsTakeTheSmallestFreeIdFrom300AndOnlyAlertsAreDeleted)
{
    struct Case
    {
        std::vector<int> alerts;
        int added;
    };
    // Gaps are filled first: with 300 and 302 taken the new alert gets 301, with 300 and 301 taken
    // it gets 302.
    const Case cases[] = {{{301}, 300}, {{300, 301}, 302}, {{300, 302}, 301}};
    for (const Case& c : cases)
    {
        // Leaves columns 0, 21 and 2, dropping column 5 and the alerts of the case before.
        m_Target.resize(3);
        for (const int id : c.alerts)
        {
            auto alert = std::make_unique<CColumnAlert>();
            alert->m_nId = id;
            m_Target.push_back(std::move(alert));
        }
        auto dialog = Open();
        dialog->GetList()->SetChecked(0, false);
        dialog->AddAlert();
        const CColumnArray& columns = dialog->GetWorkingColumns();
        // The three columns kept, the alerts of the case and the new one.
        ASSERT_EQ(columns.size(), 4 + c.alerts.size());
        EXPECT_EQ(columns.back()->m_nId, c.added);
        EXPECT_TRUE(columns.back()->IsAlert());
        EXPECT_EQ(columns.back()->m_nAlign, 2);
        EXPECT_FALSE(dialog->GetList()->IsChecked(0)) << "an untick made before the add is kept";
    }

    // Back to the fixture's columns.
    m_Target.clear();
    // Called directly to fill the array again. It is emptied first, so that nothing of the last
    // case stays among the columns.
    SetUp();
    m_bAlertOk = false;
    auto dialog = Open();
    const std::size_t before = dialog->GetWorkingColumns().size();
    dialog->AddAlert();
    EXPECT_EQ(dialog->GetWorkingColumns().size(), before) << "a cancelled alert adds nothing";

    // Row 0 is position column 21: options but no delete.
    m_bAlertOk = true;
    dialog = Open();
    Select(dialog->GetList(), 0);
    dialog->UpdateButtons();
    EXPECT_TRUE(dialog->FindWindow(CDlgColumns::IDC_DELETE)->IsEnabled());
    // DeleteAlert looks at the kind of the selected column and leaves a position column in place.
    dialog->DeleteAlert();
    EXPECT_EQ(Ids(dialog->GetWorkingColumns()), "0,21,2,301,5,");
    dialog->EditOptions();
    EXPECT_EQ(m_nPositionEdits, 1);
    EXPECT_EQ(static_cast<const CColumnPosition&>(*dialog->GetWorkingColumns()[1]).m_nDecimals, 0);
    Select(dialog->GetList(), 1);
    dialog->UpdateButtons();
    EXPECT_FALSE(dialog->FindWindow(CDlgColumns::IDC_OPTIONS)->IsEnabled()) << "a plain column";
    Select(dialog->GetList(), 2);
    // On an alert the same command calls the alert's editor, and the list must show the new name
    // at once.
    dialog->EditOptions();
    EXPECT_EQ(dialog->GetList()->GetItemText(2, 0), "Edited");
    // Row 2 is still selected, so it is alert 301 that goes.
    dialog->DeleteAlert();
    EXPECT_EQ(Ids(dialog->GetWorkingColumns()), "0,21,2,5,");
}

TEST_F(ColumnsDialog, ARowDroppedOnTheUpperOrLowerHalfOfAnotherGoesBeforeOrAfterIt)
{
    struct Case
    {
        int from;
        int to;
        bool lowerHalf;
        const char* ids;
        CDlgColumns::eDragCursor cursor;
    };
    // Rows: 21, 2, 301, 5.
    const Case cases[] = {
        {2, 1, false, "0,21,301,2,5,", CDlgColumns::kCursorBefore},
        {2, 1, true, "0,21,2,301,5,", CDlgColumns::kCursorAfter},
        {1, 3, false, "0,21,301,2,5,", CDlgColumns::kCursorBefore},
        {1, 3, true, "0,21,301,5,2,", CDlgColumns::kCursorAfter},
        {3, 0, false, "0,5,21,2,301,", CDlgColumns::kCursorBefore},
        {3, 0, true, "0,21,5,2,301,", CDlgColumns::kCursorAfter},
        {1, 9, false, "0,21,2,301,5,", CDlgColumns::kCursorNoDrop},
    };
    for (const Case& c : cases)
    {
        auto dialog = Open();
        // Gives the list a definite size before points inside it are worked out, with room for the
        // four rows.
        dialog->SetSize(wxSize(800, 500));
        dialog->Layout();
        CListCtrlCol* list = dialog->GetList();
        ASSERT_TRUE(dialog->BeginDrag(c.from));
        EXPECT_EQ(dialog->GetDragCursor(), CDlgColumns::kCursorDrag);
        const int height = list->GetRowHeight();
        // Three pixels inside the upper or lower edge of the target row. With rows 20 high, row 1
        // covers 20 to 39, so the point is at 23 or 37.
        const wxPoint point(40, c.to * height + (c.lowerHalf ? height - 3 : 3));
        dialog->DragTo(point);
        EXPECT_EQ(dialog->GetDragCursor(), c.cursor) << c.from << " to " << c.to;
        // The column moves to the place found by the last DragTo.
        dialog->EndDrag();
        EXPECT_FALSE(dialog->IsDragging());
        EXPECT_EQ(Ids(dialog->GetWorkingColumns()), wxString(c.ids)) << c.from << " to " << c.to;
        // The list and the array stay in step.
        for (long row = 0; row < list->GetItemCount(); ++row)
            EXPECT_EQ(reinterpret_cast<tColVisible*>(list->GetItemData(row)),
                      dialog->GetWorkingColumns()[std::size_t(row) + 1].get());
    }
    auto dialog = Open();
    // The first row can still be dropped upon, as the cases with target 0 show.
    EXPECT_FALSE(dialog->BeginDrag(0)) << "the first row is not dragged";
}

TEST_F(ColumnsDialog, ThePointListListsEveryColumnAndHasNoAlertButtons)
{
    // An empty layout gives the frame list's default columns.
    ColumnArrayFromText(wxString(), m_Target, nullptr);
    auto dialog = Open(CDlgColumns::kPointList);
    // No column is held back here, so a row and its index in the array are the same.
    EXPECT_EQ(dialog->GetList()->GetItemCount(), long(m_Target.size()));
    EXPECT_FALSE(dialog->FindWindow(CDlgColumns::IDC_ADD)->IsShown());
    EXPECT_FALSE(dialog->FindWindow(CDlgColumns::IDC_DELETE)->IsShown());
    EXPECT_EQ(dialog->FindWindow(CDlgColumns::IDC_OPTIONS)->GetLabel(), LangString(185));
    Select(dialog->GetList(), 3);
    dialog->MoveFirst();
    // The target still has its old order, as OK was not pressed, so its index 3 names the column
    // that was moved.
    EXPECT_EQ(dialog->GetWorkingColumns()[0]->m_nId, m_Target[3]->m_nId) << "nothing is kept first";
    // Together with the move this spoils both order and ticks, and the defaults have to bring back
    // both.
    dialog->TickAll(false);
    dialog->RestoreDefaults();
    CColumnArray defaults;
    ColumnArrayFromText(kFrameListDefaultLayout, defaults, nullptr);
    EXPECT_EQ(Ids(dialog->GetWorkingColumns()), Ids(defaults));
}

TEST(ColumnDialogs, TextsInBothLanguages)
{
    struct Case
    {
        int language;
        const char* columns;
        const char* alert;
        const char* suffix;
    };
    // 1036 and 1033 are the Windows language identifiers of French and English.
    const Case cases[] = {{1036, "Colonnes", "Colonne d'alerte", "fr"},
                          {1033, "Columns", "Alert column", "en"}};
    for (const Case& c : cases)
    {
        // Set before the dialogs are built, so that their titles are made in this language.
        AppCore().m_Language.SetInterfaceLanguage(c.language);
        CColumnArray target;
        ColumnArrayFromText(kTestsGridDefaultLayout, target, nullptr);
        auto alert = std::make_unique<CColumnAlert>();
        alert->m_nId = 300;
        alert->m_strName = "Alerte";
        alert->m_dThreshold = 150;
        target.push_back(std::move(alert));
        CDlgColumns columns(nullptr, CDlgColumns::kTestsGrid, target, nullptr);
        EXPECT_EQ(columns.GetTitle(), wxString::FromUTF8(c.columns));
        columns.Show();
        // Selects a row so that the picture shows the buttons in use.
        Select(columns.GetList(), 2);
        columns.UpdateButtons();
        SaveScreenshot(&columns, wxString("columns-") + c.suffix);

        CColumnAlert edited;
        edited.m_strName = "Rapide";
        edited.m_nIcon = 6;
        CDlgAlert dialog(nullptr, edited);
        EXPECT_EQ(dialog.GetTitle(), wxString::FromUTF8(c.alert));
        dialog.Show();
        SaveScreenshot(&dialog, wxString("alert-") + c.suffix);

        CDlgColumnsLite lite(nullptr, CDlgColumnsLite::kVideosList, {true, false, true});
        lite.Show();
        SaveScreenshot(&lite, wxString("columns-lite-") + c.suffix);
    }
    // The language is shared by the whole application. It is left at English for the tests that
    // follow.
    AppCore().m_Language.SetInterfaceLanguage(1033);
}

} // namespace
