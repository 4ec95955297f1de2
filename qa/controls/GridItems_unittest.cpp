/*
 * Exercises the ribbon combo box, the ribbon bar, the choice and numeric properties and the
 * numeric edit in a real frame. Each test builds its control, hands it to ShowWith() and then
 * drives it by direct calls or synthetic events. Property tests must select a property and have
 * its editor control before they rotate or type, because those actions work on the live editor.
 * Handlers that count events are bound after the setup, so they record just the steps under test.
 */
#include "controls/MyEdit.h"
#include "controls/MyPropertyGridProperty.h"
#include "controls/MyRibbonBar.h"

#include "testlib/GuiPump.h"

#include "Screenshot.h"

#include <gtest/gtest.h>
#include <wx/artprov.h>
#include <wx/frame.h>
#include <wx/odcombo.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/sizer.h>

namespace
{

struct ItemsFixture : testing::Test
{
    ItemsFixture() : frame(new wxFrame(nullptr, wxID_ANY, "Items", wxPoint(40, 40), wxSize(460, 300))) {}
    ~ItemsFixture() override { testlib::DestroyNow(frame); }

    // Called once the control is filled. It returns after the window is on screen, or when the
    // pump gives up, so sizes and editors can be used afterwards.
    void ShowWith(wxWindow* window)
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(window, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        testlib::PumpUntil([&] { return window->IsShownOnScreen(); });
    }

    wxFrame* frame;
};

TEST_F(ItemsFixture, RibbonComboRenamesByNumberWithoutMovingTheSelection)
{
    auto* combo = new CMyRibbonComboBox(frame, wxID_ANY, wxSize(200, -1), wxCB_READONLY);
    combo->SetFirstItemText("nothing yet");
    EXPECT_EQ(combo->GetCount(), 0u) << "no first item to rename";
    EXPECT_EQ(combo->AddItem("Distance", 10), 0);
    EXPECT_EQ(combo->AddItem("Speed", 20), 1);
    EXPECT_EQ(combo->AddItem("Immobility", 30), 2);
    EXPECT_EQ(combo->AddItem("Speed (copy)", 20), 3);
    ShowWith(combo);

    struct Case
    {
        int selected;
        std::intptr_t data;
        bool found;
        int renamed;
        wxString shown;
    };
    // Number 20 belongs to items 1 and 3, and the first match, 1, is the one renamed. Number 99 is
    // unknown: the call returns false and no text changes. With no selection the box text is left
    // unchecked, which the any marker stands for.
    const Case cases[] = {
        {2, 20, true, 1, "Immobility"}, // another item selected: it stays so
        {1, 20, true, 1, "renamed"},    // the selected item is renamed: the box shows it
        {0, 30, true, 2, "Distance"},   {2, 99, false, -1, "Immobility"}, {wxNOT_FOUND, 10, true, 0, "<any>"},
    };
    for (const Case& c : cases)
    {
        const wxArrayString before = combo->GetStrings();
        combo->SetSelection(c.selected);
        EXPECT_EQ(combo->SetItemTextByData("renamed", c.data), c.found) << c.data;
        EXPECT_EQ(combo->GetSelection(), c.selected) << c.data;
        if (c.shown != "<any>")
        {
            EXPECT_EQ(combo->GetValue(), c.shown) << c.data;
        }
        // Compares the whole list with the copy taken before the call. A renamed index of -1
        // matches no item, so after a failed lookup all texts must be the old ones.
        for (unsigned n = 0; n < combo->GetCount(); ++n)
            EXPECT_EQ(combo->GetString(n), int(n) == c.renamed ? wxString("renamed") : before[n]) << c.data;
        // Puts the old text back for the next case. For -1 the index becomes 0, and item 0 merely
        // gets its own text again.
        combo->SetString(unsigned(std::max(c.renamed, 0)), before[unsigned(std::max(c.renamed, 0))]);
    }
    EXPECT_EQ(combo->GetItemNumber(3), 20);
    EXPECT_EQ(combo->FindItemByData(30), 2);
    combo->SetSelection(0);
    combo->SetFirstItemText("Fit");
    EXPECT_EQ(combo->GetString(0), "Fit");
    EXPECT_EQ(combo->GetValue(), "Fit");
}

TEST_F(ItemsFixture, RibbonTabsIgnoreTheWheelAndDoNotFoldOnADoubleClick)
{
    auto* bar = new CMyRibbonBar();
    ASSERT_TRUE(bar->Create(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxRIBBON_BAR_FLOW_HORIZONTAL | wxRIBBON_BAR_SHOW_PAGE_LABELS |
                                wxRIBBON_BAR_SHOW_TOGGLE_BUTTON));
    for (const char* name : {"Home", "Experiment", "Tests"})
    {
        auto* page = new wxRibbonPage(bar, wxID_ANY, name);
        auto* panel = new wxRibbonPanel(page, wxID_ANY, name);
        auto* buttons = new wxRibbonButtonBar(panel);
        buttons->AddButton(wxID_ANY, name, wxArtProvider::GetBitmap(wxART_NEW, wxART_OTHER, wxSize(32, 32)));
    }
    bar->Realize();
    // The middle page is active, so a wheel turn in either direction would have a page to move to.
    bar->SetActivePage(1u);
    ShowWith(bar);

    auto send = [&](wxEventType type, wxPoint at, int rotation = 0)
    {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        event.SetEventObject(bar);
        bar->GetEventHandler()->ProcessEvent(event);
    };
    // The second tab's label: the tab row lies along the top.
    wxPoint tab(-1, -1);
    // PassesDoubleClick() is false over a tab, so the scan along y 8 takes the first such point
    // beyond x 120, in steps of two pixels. If there is none, tab.x stays -1 and the assertion
    // below stops the test.
    for (int x = 0; x < bar->GetClientSize().x && tab.x < 0; x += 2)
        if (!bar->PassesDoubleClick(wxPoint(x, 8)) && x > 120)
            tab = wxPoint(x, 8);
    ASSERT_GE(tab.x, 0) << "a tab found on the tab row";
    EXPECT_TRUE(bar->PassesDoubleClick(wxPoint(bar->GetClientSize().x - 5, 8))) << "right of the tabs";

    // With a delta of 120 these are one notch forward, one back and two forward at once.
    for (int rotation : {120, -120, 240})
        send(wxEVT_MOUSEWHEEL, tab, rotation);
    EXPECT_EQ(bar->GetActivePage(), 1) << "the wheel changes nothing";
    send(wxEVT_LEFT_DCLICK, tab);
    EXPECT_TRUE(bar->ArePanelsShown()) << "a double click on a tab does not fold the panels";
}

TEST_F(ItemsFixture, ChoicePropertyKeepsOptionNumbersAndRotatesWhileEdited)
{
    auto* grid = new wxPropertyGrid(frame, wxID_ANY);
    auto* unit = new CMyPropertyGridProperty("Unit", "unit");
    EXPECT_EQ(unit->AddOption("mm", 12), 0);
    EXPECT_EQ(unit->AddOption("cm", 7), 1);
    EXPECT_EQ(unit->AddOption("m", 40), 2);
    auto* lone = new CMyPropertyGridProperty("Sex", "sex");
    lone->AddOption("Female", 1);
    grid->Append(unit);
    grid->Append(lone);
    ShowWith(grid);

    // Option numbers are free values, separate from the indexes. An index outside 0 to 2 gives -1.
    const std::pair<int, int> data[] = {{-1, -1}, {0, 12}, {1, 7}, {2, 40}, {3, -1}};
    for (const auto& [index, number] : data)
        EXPECT_EQ(unit->GetOptionData(index), number) << index;

    unit->SetCurOption(2);
    EXPECT_EQ(unit->GetCurOption(), 2);
    EXPECT_EQ(unit->GetValueAsString(), "m");
    EXPECT_FALSE(unit->HasFlag(wxPG_PROP_MODIFIED)) << "set by the owner: not a change of the user's";
    unit->SetCurOption(3);
    unit->SetCurOption(-1);
    EXPECT_EQ(unit->GetCurOption(), 2) << "indexes outside the options are ignored";

    // Rotation needs the property to be open in the grid's editor; before SelectProperty() it is
    // refused and the option stays at 2.
    EXPECT_FALSE(unit->RotateValue(true)) << "not being edited";
    std::vector<wxString> changes;
    grid->Bind(wxEVT_PG_CHANGED,
               [&](wxPropertyGridEvent& event) { changes.push_back(event.GetPropertyName()); });
    grid->SelectProperty(unit, true);
    testlib::PumpUntil([&] { return grid->GetEditorControl() != nullptr; });
    // Stepping wraps at both ends of the three options. From 2, forward gives 0 and then 1;
    // backward gives 0 and then 2.
    const std::pair<bool, int> steps[] = {{true, 0}, {true, 1}, {false, 0}, {false, 2}};
    for (const auto& [forward, expected] : steps)
    {
        EXPECT_TRUE(unit->RotateValue(forward));
        EXPECT_EQ(unit->GetCurOption(), expected);
        EXPECT_EQ(unit->GetValueAsString(), unit->GetChoices().GetLabel(unsigned(expected)));
    }
    EXPECT_EQ(changes.size(), 4u) << "the grid is told of every step";
    grid->SelectProperty(lone, true);
    EXPECT_FALSE(lone->RotateValue(true)) << "one option: nothing to step to";
    SaveScreenshot(frame, "property-grid-choices");
}

TEST_F(ItemsFixture, NumericEditTellsItsOwnerOfFilteredAndBoundValues)
{
    auto* edit = new CMyEdit(frame, wxID_ANY);
    edit->m_bIntegersOnly = true;
    edit->m_bRange = true;
    edit->m_nMax = 255;
    ShowWith(edit);
    std::vector<wxString> told;
    edit->Bind(wxEVT_TEXT, [&](wxCommandEvent& event) { told.push_back(event.GetString()); });
    const std::pair<wxString, wxString> cases[] = {{"12a", "12"}, {"300", "255"}};
    // The first value loses its letter to the filter. The second passes the filter but exceeds
    // m_nMax, so it is brought down to 255.
    for (const auto& [pasted, shown] : cases)
    {
        told.clear();
        edit->SelectAll();
        edit->InsertFiltered(pasted);
        EXPECT_EQ(edit->GetValue(), shown);
        // Checked before back(), which must not be called on an empty vector. Only the last text
        // told has to match, so events for intermediate texts are allowed.
        ASSERT_FALSE(told.empty()) << pasted << ": the owner must not keep the old value";
        EXPECT_EQ(told.back(), shown);
    }
}

TEST_F(ItemsFixture, NumericPropertyIsEditedThroughTheNumericEdit)
{
    auto* grid = new CMyPropertyGridCtrlNoScrollBar(frame, wxID_ANY);
    auto* weight = new CMyPropertyGridNumericProperty("Weight (g)", "weight", "250");
    weight->m_bIntegersOnly = true;
    auto* offset = new CMyPropertyGridNumericProperty("Offset", "offset", "-1,5");
    offset->m_bAllowNegative = true;
    grid->Append(weight);
    grid->Append(offset);
    // Twenty fillers and the two numeric properties make 22 rows, more than the frame can show
    // once its height is cut to 160. GetRowsHeight() still counts them all.
    for (int n = 0; n < 20; ++n)
        grid->Append(new wxStringProperty(wxString::Format("Field %d", n + 1), wxPG_LABEL, "x"));
    ShowWith(grid);
    frame->SetSize(wxSize(460, 160));
    grid->Refresh();
    testlib::PumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_FALSE(grid->IsScrollbarShown(wxVERTICAL)) << "22 rows in a short window: still no bar";
    EXPECT_EQ(grid->GetRowsHeight(), 22 * grid->GetRowHeight());

    struct Case
    {
        CMyPropertyGridNumericProperty* property;
        bool integersOnly;
        bool negative;
        wxString typed;
        wxString result;
    };
    // The same typed text meets two filters. Integers without a sign lose the minus and the comma,
    // so -12,5 becomes 125; the other property keeps both, and the result reads -12.5 after the
    // comma is replaced.
    const Case cases[] = {
        {weight, true, false, "-12,5", "125"},
        {offset, false, true, "-12,5", "-12.5"},
    };
    for (const Case& c : cases)
    {
        grid->SelectProperty(c.property, true);
        testlib::PumpUntil([&] { return grid->GetEditorControl() != nullptr; });
        auto* edit = dynamic_cast<CMyEdit*>(grid->GetEditorControl());
        ASSERT_NE(edit, nullptr) << c.property->GetName();
        EXPECT_EQ(edit->GetId(), 3);
        EXPECT_EQ(edit->m_bIntegersOnly, c.integersOnly);
        EXPECT_EQ(edit->m_bAllowNegative, c.negative);
        EXPECT_EQ(edit->GetValue(), c.property->GetValueAsString());
        // Selecting all first makes the insertion replace the old value. Otherwise the typed
        // digits would be joined to 250.
        edit->SelectAll();
        edit->InsertFiltered(c.typed);
        // The separator shown is the user's; what matters is what the filter let through.
        wxString text = edit->GetValue();
        text.Replace(",", ".");
        EXPECT_EQ(text, c.result) << c.property->GetName();
        // Stores the editor's text at once, without waiting for the selection or the focus to
        // move.
        grid->CommitChangesFromEditor();
        wxString stored = c.property->GetValueAsString();
        stored.Replace(",", ".");
        EXPECT_EQ(stored, c.result) << "the grid stores what the edit holds";
    }
    SaveScreenshot(frame, "property-grid-numeric");
}

} // namespace
