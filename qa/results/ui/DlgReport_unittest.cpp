/*
 * Opens the report definition dialog on a protocol built in memory and checks both directions: how
 * a CResultProperties shows in the pages, and what comes back after OK. The usual path is Open
 * with a definition, changes to the controls followed by the page's own handler, Ok, then
 * GetResult; a refused OK leaves its message in the UI recorder. The chosen type leads the rest,
 * since it decides which pages are listed, which period modes are offered and which fields are
 * stored. Language and unit texts are program-wide, so SetUp sets them anew for each test.
 */
#include "results/ui/DlgReport.h"

#include "LangIds.h"
#include "controls/MyEdit.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "protocol/Protocol.h"
#include "results/ResultTypes.h"
#include "results/ui/UnitCombos.h"
#include "results/ui/ViewPeriods.h"
#include "results/ui/ViewReportTimeEvent.h"
#include "results/ui/ViewReportType.h"
#include "results/ui/ViewSelectZones.h"
#include "testlib/GuiPump.h"
#include "testlib/TempDir.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"
#include "video/ui/MyPict.h"
#include "zones/DrawRect.h"

#include "Screenshot.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <chrono>

namespace
{

// Gives the dialog up to 100 ms to work off its pending events, such as those that follow a Show.
void Pump()
{
    testlib::PumpUntil([] { return !wxTheApp->Pending(); }, std::chrono::milliseconds(100));
}

// Returns a copy in list order, so one comparison checks both which entries a combo offers and how
// they are sorted.
std::vector<int> Data(const tDataChoice& choice)
{
    return choice.m_Data;
}

// A protocol with two filters and three behaviours, and the dialog on a definition of it.
class ReportDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        AppCore().m_Language.SetLocation(wxString::FromUTF8(testlib::BinDir().string()), "morvena");
        AppCore().m_Language.SetInterfaceLanguage(1033);
        // The unit texts come in the interface language, so they are loaded after it is set.
        AppCore().m_Settings.LoadUnitTexts(AppCore().m_LangDb);
        CResourceFolder::SetDefaultFolder(wxString::FromUTF8((testlib::BinDir() / "res").string()));
        m_Protocol.m_Id = 1;
        m_Protocol.m_Name = "Open field";
        // The ids 4 and 9 differ from the positions 0 and 1, so that a mix-up of id and position
        // fails a test. The behaviours below follow the same idea with 3, 5 and 7.
        for (auto [id, name] : {std::pair{4, "Odd"}, std::pair{9, "Males"}})
        {
            auto filter = std::make_unique<CFilter>();
            filter->m_Id = id;
            filter->m_Name = name;
            m_Protocol.m_Filters.push_back(std::move(filter));
        }
        // A 1000-pixel arena with a 250-pixel zone, 1 mm a pixel.
        CLstZones& layer = m_Protocol.m_Zones;
        layer.m_Width = 200;
        layer.m_Height = 100;
        // The far edges count as pixels: 0 to 39 by 0 to 24 is 40 * 25 = 1000, and 0 to 9 by 0 to
        // 24 is 10 * 25 = 250.
        for (auto [id, rect, arena] :
             {std::tuple{1, CRect{0, 0, 39, 24}, true}, std::tuple{2, CRect{0, 0, 9, 24}, false}})
        {
            auto zone = std::make_unique<CDrawRect>(rect);
            zone->SetId(id);
            zone->SetName(id == 1 ? "Arena" : "Corner");
            zone->SetArena(arena);
            layer.AppendZone(std::move(zone));
        }
        // The ruler lies in the same layer as the zones, yet gets no row in the zone list. It
        // spans 100 pixels for a length of 100, which makes the scale 1.
        auto ruler = std::make_unique<CDrawRect>(CRect{0, 90, 100, 90});
        ruler->SetId(9);
        ruler->SetTypeRect(ZoneKind::Ruler);
        ruler->SetRuler(true);
        layer.AppendZone(std::move(ruler));
        layer.m_RulerLength = 100;
        layer.m_RulerUnit = 1;
        for (auto [id, name] : {std::pair{3, "Grooming"}, std::pair{5, "Rearing"}, std::pair{7, "Sniffing"}})
        {
            auto behavior = std::make_unique<CBehavior>();
            behavior->m_Id = id;
            behavior->m_Name = name;
            m_Protocol.m_Behaviors.m_Items.push_back(std::move(behavior));
        }
    }
    void TearDown() override
    {
        // The dialog was given pointers into m_Protocol, so it goes while the protocol still
        // exists; the pump then clears what its end left in the queue.
        m_Dialog.reset();
        Pump();
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }

    // Without a name the definition leaves the dialog to name the report after its type.
    CViewReportType& Open(int type, const wxString& name = wxString())
    {
        CResultProperties definition;
        definition.m_Type = type;
        definition.m_Name = name;
        return Open(definition);
    }
    CViewReportType& Open(const CResultProperties& definition)
    {
        // The new dialog is built before the assignment destroys the old one. Pages and results
        // taken from an earlier Open are dangling after this line, so a test must fetch them
        // again.
        m_Dialog = std::make_unique<CDlgReport>(nullptr, definition, &m_Protocol.m_Zones, &m_Protocol);
        m_Dialog->Show();
        Pump();
        return *m_Dialog->GetTypePage();
    }
    // OK as the button gives it: true when the dialog accepted.
    bool Ok() { return m_Dialog->TransferDataFromWindow(); }

    // Collects the message boxes the dialog raises, so that a refused OK returns to the test and
    // its text can be compared.
    testlib::UiRecorder m_Ui;
    CProtocol m_Protocol;
    // Declared after m_Protocol, so it is destroyed before the protocol it points to, even without
    // TearDown.
    std::unique_ptr<CDlgReport> m_Dialog;
};

TEST_F(ReportDialog, MeasuresFormatsAndWhatEachTypeStores)
{
    CViewReportType& page = Open(kResultTimeInZone);
    EXPECT_EQ((std::vector<int>{0, 3, 4, 1, 2}), Data(page.Measure()));
    // The example of every duration format is 72.356 s in that format.
    EXPECT_TRUE(page.GetExample()->GetValue().StartsWith("Example : "));
    // Select takes the stored value, not the list position: in the order above, 1 is the fourth
    // entry. It is followed by the handler that shows or hides the dependent controls.
    page.Measure().Select(1);
    page.OnMeasureChanged();
    EXPECT_TRUE(page.GetPercent()->IsShown()) << "a percentage shows % in place of the format";
    EXPECT_FALSE(page.Format().m_pChoice->IsShown());

    // For the inputs, a measure of -1 leaves the measure as it opened and a format of -1 clears
    // the format. For the three expected values, -1 means that the field is not compared.
    struct Case
    {
        int type;
        int measure;
        int format;
        // What is stored.
        int distanceUnit, timeFormat, speedUnit;
    };
    // One format combo serves three fields, and the type decides which one receives it: format 2
    // of a distance goes to m_DistanceUnit, format 0 of a speed to m_SpeedUnit, format 7 of a time
    // to m_TimeFormat.
    const Case cases[] = {
        // A distance per surface without a chosen format takes the first distance per surface.
        {kResultDistanceInZone, 3, -1, 3, -1, -1}, {kResultDistanceInZone, 0, 2, 2, -1, -1},
        {kResultAverageSpeed, -1, 0, -1, -1, 0},   {kResultMinDistance, -1, -1, 0, -1, -1},
        {kResultTimeInZone, 3, 7, -1, 7, -1},
    };
    for (const Case& c : cases)
    {
        CViewReportType& p = Open(c.type, "R");
        if (c.measure >= 0)
        {
            p.Measure().Select(c.measure);
            p.OnMeasureChanged();
        }
        // The empty selection forces the fallback on OK: 3 for the distance with measure 3, 0 for
        // the minimum distance.
        if (c.format >= 0)
            p.Format().Select(c.format);
        else
            p.Format().m_pChoice->SetSelection(wxNOT_FOUND);
        ASSERT_TRUE(Ok()) << c.type;
        const CResultProperties& r = m_Dialog->GetResult();
        if (c.distanceUnit >= 0)
        {
            EXPECT_EQ(c.distanceUnit, r.m_DistanceUnit) << c.type;
        }
        if (c.timeFormat >= 0)
        {
            EXPECT_EQ(c.timeFormat, r.m_TimeFormat) << c.type;
        }
        if (c.speedUnit >= 0)
        {
            EXPECT_EQ(c.speedUnit, r.m_SpeedUnit) << c.type;
        }
        if (c.measure >= 0)
        {
            EXPECT_EQ(c.measure, r.m_Measure) << c.type;
        }
    }
}

TEST_F(ReportDialog, NamingChecksAndTheTypeTree)
{
    // No type and no name: the state of a definition that the user has yet to fill in.
    CViewReportType& page = Open(-1);
    EXPECT_TRUE(m_Dialog->IsAutoNaming());
    // A group of the tree is no type: nothing but the averages box, and the request to choose.
    page.SelectType(-1);
    EXPECT_FALSE(page.GetTrueEntries()->IsShown());
    EXPECT_TRUE(page.GetGroupAverages()->IsShown());
    EXPECT_EQ("Please select the type of report", page.GetInfos()->GetLabel());
    EXPECT_FALSE(Ok());
    EXPECT_EQ("Please select the type of report", m_Ui.Boxes().back().text);

    ASSERT_TRUE(page.SelectType(kResultEntries));
    const wxString named = m_Dialog->GetNameEdit()->GetValue();
    EXPECT_FALSE(named.empty()) << "the name follows the type";
    EXPECT_TRUE(page.GetTrueEntries()->IsShown());
    // The box says "true entries only"; the definition stores its opposite.
    page.GetTrueEntries()->SetValue(false);
    ASSERT_TRUE(Ok());
    EXPECT_TRUE(m_Dialog->GetResult().m_IgnoreStartInZone);
    EXPECT_EQ(named, m_Dialog->GetResult().m_Name);

    // SetValue sends a text event, as typing does, and that event is what ends the automatic
    // naming.
    m_Dialog->GetNameEdit()->SetValue("Mine");
    EXPECT_FALSE(m_Dialog->IsAutoNaming());
    page.SelectType(kResultExits);
    EXPECT_EQ("Mine", m_Dialog->GetNameEdit()->GetValue());
    // Emptying the edit only turns naming back on; the new name appears with the next type change.
    m_Dialog->GetNameEdit()->SetValue("");
    page.SelectType(kResultVisits);
    EXPECT_EQ(page.GetSelectedTypeName(), m_Dialog->GetNameEdit()->GetValue()) << "emptied: naming again";
    // ChangeValue sends no event, so the blanks stay in the edit without touching the naming
    // state. OK must refuse them as it would an empty name.
    m_Dialog->GetNameEdit()->ChangeValue("  ");
    EXPECT_FALSE(Ok());
    EXPECT_EQ("Please enter a name.", m_Ui.Boxes().back().text);
}

TEST_F(ReportDialog, BehavioursFiltersAndHeatMaps)
{
    CResultProperties behaviors;
    behaviors.m_Type = kResultBehaviorCount;
    // A selection is a list of ids with a comma before, between and after them. Behaviour 5 is the
    // second in the protocol, so its check box is at position 1.
    behaviors.m_Selection = ",5,";
    behaviors.m_DefaultFilter = 9;
    behaviors.m_Name = "Counts";
    CViewReportType& page = Open(behaviors);
    EXPECT_TRUE(page.GetBehaviors()->IsShown());
    EXPECT_TRUE(page.GetBehaviors()->IsChecked(1));
    // Two negative choices come before the filters, which are listed by id.
    EXPECT_EQ((std::vector<int>{-2, -1, 4, 9}), Data(page.DefaultFilter()));
    EXPECT_EQ(9, page.DefaultFilter().GetData());
    page.CheckBehaviors({});
    EXPECT_FALSE(Ok());
    EXPECT_EQ("Please check at least one behaviour.", m_Ui.Boxes().back().text);
    // The checks are given by id, and the stored text keeps the form of the one read: ids 3 and 7
    // become \",3,7,\".
    page.CheckBehaviors({3, 7});
    ASSERT_TRUE(Ok());
    EXPECT_EQ(",3,7,", m_Dialog->GetResult().m_Selection);
    EXPECT_EQ(9, m_Dialog->GetResult().m_DefaultFilter);

    // A heat map: the maximum only in the fixed mode; an unknown unit gives minutes; a heat map
    // of listed periods leaves with the whole test.
    CResultProperties heat;
    heat.m_Type = kResultHeatmap;
    heat.m_HeatmapMode = 2;
    heat.m_HeatmapDuration = 3;
    // Two values here do not fit a heat map and must be replaced on the way through: unit 7 is
    // stored as 1, and period mode 3 as 0 with its period dropped.
    heat.m_HeatmapDurationUnit = 7;
    heat.m_PeriodMode = 3;
    AddPeriod(heat.m_Periods, tPeriod{});
    heat.m_Name = "Heat";
    CViewReportType& map = Open(heat);
    CViewReportHeatmapOpt* options = map.GetHeatmapPage();
    ASSERT_TRUE(options->IsShown());
    EXPECT_EQ(1, options->GetMaxUnit());
    EXPECT_TRUE(options->GetMaxEdit()->IsShown());
    options->Mode().Select(0);
    options->OnModeChanged();
    EXPECT_FALSE(options->GetMaxEdit()->IsShown());
    // Back to the fixed mode, so that the maximum of 3 read from the definition is still there to
    // be stored.
    options->Mode().Select(2);
    options->OnModeChanged();
    ASSERT_TRUE(Ok());
    const CResultProperties& stored = m_Dialog->GetResult();
    EXPECT_EQ(2, stored.m_HeatmapMode);
    EXPECT_EQ(3, stored.m_HeatmapDuration);
    EXPECT_EQ(1, stored.m_HeatmapDurationUnit);
    EXPECT_EQ(0, stored.m_PeriodMode);
    EXPECT_TRUE(stored.m_Periods.m_Items.empty());
}

TEST_F(ReportDialog, ZoneRowsAndTheSelectionTheyStore)
{
    Open(kResultTimeInZone, "Time");
    CViewSelectZones* page = m_Dialog->GetZonesPage();
    ASSERT_EQ(3u, m_Dialog->GetPageList()->GetCount());
    {
        // The picture shows the arena and its zones before any row is chosen.
        const cv::Mat scene = page->GetPicture()->RenderSceneImage();
        ASSERT_FALSE(scene.empty());
        // Row 80, column 150 lies outside the arena, which ends at 39 by 24, and off the ruler at
        // row 90, so it gives the background colour.
        const cv::Vec3b blank = scene.at<cv::Vec3b>(80, 150);
        int drawn = 0;
        for (int y = 0; y < scene.rows; ++y)
            for (int x = 0; x < scene.cols; ++x)
                drawn += scene.at<cv::Vec3b>(y, x) != blank ? 1 : 0;
        // A one-pixel outline of the arena alone has 2 * (40 + 25) - 4 = 126 pixels, which leaves
        // the bound of 80 some room.
        EXPECT_GT(drawn, 2 * 40) << "the outlines of the arena and the corner";
    }
    // The arena has no outside row; a new definition starts with the insides.
    ASSERT_EQ(3u, page->GetList()->GetCount());
    // The rows are the arena's inside, the corner's inside and the corner's outside, at positions
    // 0, 1 and 2.
    EXPECT_EQ("Arena ( in )", page->GetList()->GetString(0));
    EXPECT_EQ("Corner ( out )", page->GetList()->GetString(2));
    // Starts as true so that the false checked below must come from BuildSelectionText.
    bool every = true;
    EXPECT_EQ(",1,2,", page->BuildSelectionText(every));
    EXPECT_FALSE(every);
    m_Dialog->ShowPage(CDlgReport::PAGE_ZONES, false);
    page->OnSelectAll();
    ASSERT_TRUE(Ok());
    EXPECT_EQ("", m_Dialog->GetResult().m_Selection) << "every row is no restriction";
    page->OnUnselectAll();
    EXPECT_FALSE(Ok());
    EXPECT_EQ("Please select at least one area.", m_Ui.Boxes().back().text);
    // An outside is stored as the negative id. The rows are checked in the order 2, 1, yet the
    // text follows the list: \"2\" for the inside first, then \"-2\".
    page->GetList()->Check(2);
    page->GetList()->Check(1);
    ASSERT_TRUE(Ok());
    EXPECT_EQ(",2,-2,", m_Dialog->GetResult().m_Selection);

    // The outside's surface: the arena's pixels less the zone's, in the surface unit.
    ASSERT_EQ(1000, m_Protocol.m_Zones.GetZone(0)->GetArea());
    ASSERT_EQ(250, m_Protocol.m_Zones.GetZone(1)->GetArea());
    // SetSelection on a wxListBox sends no event, so the handler that fills surface and size is
    // called directly. Row 2 is the corner's outside: 1000 - 250 = 750 pixels at a scale of 1.
    page->GetList()->SetSelection(2);
    page->OnZoneItemChanged();
    EXPECT_EQ(AppCore().m_Settings.FormatArea(750.0, true), page->GetSurface()->GetValue());
    // The sides are differences of the edges, 9 - 0 and 24 - 0, unlike the area, which counts 10 *
    // 25 pixels. The size is the corner's own even though the outside row is chosen.
    EXPECT_EQ("9 * 24", page->GetSize()->GetValue()) << "the bounding box's sides";

    // Speed ranges always take the arena's inside; behaviours have no zone page.
    m_Dialog->GetTypePage()->SelectType(kResultSpeedByRange);
    EXPECT_FALSE(page->GetList()->IsEnabled());
    EXPECT_EQ(",1,", m_Dialog->GetResult().m_Selection);
    m_Dialog->GetTypePage()->SelectType(kResultBehaviorCount);
    EXPECT_EQ(2u, m_Dialog->GetPageList()->GetCount());
    m_Dialog->GetTypePage()->SelectType(kResultEntries);
    EXPECT_EQ(3u, m_Dialog->GetPageList()->GetCount());
    SaveScreenshot(m_Dialog.get(), "report-zones-en");
}

TEST_F(ReportDialog, UnitCombosAndHelpTopics)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "units");
    tDataChoice combo;
    combo.m_pChoice = new wxChoice(frame, wxID_ANY);
    // The last argument adds the Default entry, whose value is -1. Asking for -1 therefore selects
    // it here and finds nothing in the next call.
    FillSpeedUnitCombo(combo, -1, true);
    EXPECT_EQ((std::vector<int>{-1, 0, 1, 2}), combo.m_Data);
    EXPECT_EQ("Default", combo.m_pChoice->GetString(0));
    EXPECT_EQ(0, combo.m_pChoice->GetSelection());
    FillDistanceUnitCombo(combo, -1, false);
    EXPECT_EQ(wxNOT_FOUND, combo.m_pChoice->GetSelection()) << "no Default: nothing selected";
    FillDurationUnitCombo(combo, 7);
    EXPECT_EQ(0, combo.m_pChoice->GetSelection()) << "an unknown duration unit takes the first";
    // The choice is a child of the frame and goes with it, so combo must not be used after this.
    testlib::DestroyNow(frame);

    EXPECT_EQ(270, CDlgReport::GetHelpTopic(0, 0));
    EXPECT_EQ(900, CDlgReport::GetHelpTopic(0, 28));
    EXPECT_EQ(260, CDlgReport::GetHelpTopic(0, -1));
    EXPECT_EQ(1023, CDlgReport::GetHelpTopic(2, 1));
    EXPECT_EQ(1030, CDlgReport::GetHelpTopic(1, 5));
}

// Enter in the open cell edit, as the user gives it.
void PressEnter(CPeriodList* list)
{
    // A fatal assertion leaves just this helper, not the calling test, but it keeps a null edit
    // from being used below.
    ASSERT_NE(nullptr, list->GetOpenEdit());
    // The event carries the edit's id and object as a real Enter would, and enters at the edit,
    // from where a command event travels up to its parents. The pump lets the list finish its move
    // to the next cell.
    wxCommandEvent enter(wxEVT_TEXT_ENTER, CPeriodList::IDC_CELL_EDIT);
    enter.SetEventObject(list->GetOpenEdit());
    list->GetOpenEdit()->ProcessWindowEvent(enter);
    Pump();
}

void TypeInCell(CPeriodList* list, const wxString& text)
{
    ASSERT_NE(nullptr, list->GetOpenEdit());
    // No text event is sent; the value counts when the cell is committed.
    list->GetOpenEdit()->ChangeValue(text);
}

TEST_F(ReportDialog, TimeSegmentsAreListedAndEditedInPlace)
{
    CResultProperties definition;
    definition.m_Type = kResultDistanceInZone;
    definition.m_Name = "Distance";
    definition.m_PeriodMode = 3;
    tPeriod first;
    first.m_StartSeconds = 60;
    first.m_EndSeconds = 120;
    AddPeriod(definition.m_Periods, first);
    Open(definition);
    ASSERT_EQ((std::vector<int>{CDlgReport::PAGE_TYPE, CDlgReport::PAGE_ZONES, CDlgReport::PAGE_PERIODS}),
              m_Dialog->GetListedPages());
    EXPECT_EQ("Period", m_Dialog->GetPageList()->GetString(2));
    // Selecting a list row in code sends no event, so the click is made by hand to let the dialog
    // change its page.
    m_Dialog->GetPageList()->SetSelection(2);
    wxCommandEvent click(wxEVT_LISTBOX, m_Dialog->GetPageList()->GetId());
    m_Dialog->GetPageList()->ProcessWindowEvent(click);
    ASSERT_EQ(CDlgReport::PAGE_PERIODS, m_Dialog->GetPage());
    CViewTimeSegment* page = m_Dialog->GetPeriodsPage()->GetTimeSegmentPage();
    ASSERT_TRUE(page->IsShown());
    CPeriodList* list = page->GetList();
    ASSERT_EQ(1, list->GetItemCount());
    EXPECT_EQ("00:01:00", list->GetItemText(0, 2));
    EXPECT_EQ("00:02:00", list->GetItemText(0, 3));

    // A new segment follows the last one for a minute; Enter goes from its start to its end.
    page->OnAdd();
    // The first segment ends at 120 s, so the new one runs from 120 to 180 s.
    ASSERT_EQ(2, list->GetItemCount());
    EXPECT_EQ("00:02:00", list->GetItemText(1, 2));
    EXPECT_EQ("00:03:00", list->GetItemText(1, 3));
    ASSERT_NE(nullptr, list->GetOpenEdit());
    EXPECT_EQ(CPeriodList::IDC_CELL_EDIT, list->GetOpenEdit()->GetId());
    // Column 1 holds the name, 2 the start and 3 the end.
    EXPECT_EQ(2, list->GetEditColumn());
    TypeInCell(list, "00:01:00");
    PressEnter(list);
    EXPECT_EQ(3, list->GetEditColumn());
    // Start and end are now both 60 s. The list takes such an empty segment; it is OK that refuses
    // it.
    TypeInCell(list, "00:01:00");
    PressEnter(list);
    EXPECT_EQ(nullptr, list->GetOpenEdit());
    EXPECT_FALSE(Ok());
    EXPECT_EQ("One of the periods entered is erroneous.", m_Ui.Boxes().back().text);

    // A name that would break the stored text keeps its edit open.
    list->OpenCellEdit(0, 1);
    TypeInCell(list, "a|b");
    EXPECT_FALSE(list->CommitCellEdit());
    EXPECT_EQ("A name may not hold the characters \"|\" and \";\".", m_Ui.Boxes().back().text);
    ASSERT_NE(nullptr, list->GetOpenEdit());
    TypeInCell(list, "first");
    // A scroll of the list commits.
    wxScrollWinEvent scroll(wxEVT_SCROLLWIN_LINEDOWN, 0, wxVERTICAL);
    list->GetRowWindow()->ProcessWindowEvent(scroll);
    EXPECT_EQ(nullptr, list->GetOpenEdit());
    EXPECT_EQ("first", list->GetItemText(0, 1));

    // Makes the second segment valid again: 60 to 3600 s.
    list->OpenCellEdit(1, 3);
    TypeInCell(list, "01:00:00");
    // A press below the last row commits and adds a row after it.
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    // Four pixels above the bottom edge of the row window is well below the two rows, so the press
    // meets no item.
    press.SetPosition(wxPoint(40, list->GetRowWindow()->GetClientSize().y - 4));
    list->GetRowWindow()->ProcessWindowEvent(press);
    Pump();
    ASSERT_EQ(3, list->GetItemCount());
    // The added row starts where the one just committed ends, which shows that the commit came
    // before the row was added.
    EXPECT_EQ("01:00:00", list->GetItemText(2, 2));
    // The added row has its edit open; it is closed before the row is selected and deleted.
    list->CommitCellEdit();
    list->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    page->OnDelete();
    ASSERT_EQ(2, list->GetItemCount());
    // The segments 60 to 120 s and 60 to 3600 s overlap, and OK accepts that.
    ASSERT_TRUE(Ok());
    const CResultProperties& stored = m_Dialog->GetResult();
    EXPECT_EQ(3, stored.m_PeriodMode);
    ASSERT_EQ(2u, stored.m_Periods.m_Items.size());
    EXPECT_EQ("first", stored.m_Periods.m_Items[0].m_Name);
    EXPECT_EQ(60, stored.m_Periods.m_Items[1].m_StartSeconds);
    EXPECT_EQ(3600, stored.m_Periods.m_Items[1].m_EndSeconds);
    // Equals the largest bound among the stored periods: 3600, not the 120 of the first.
    EXPECT_EQ(3600, stored.m_Periods.m_MaxPeriodBound) << "bounds shown as hours";

    // Equal segments: a length of at least 1, and none of 0 accepted.
    page->CheckMode(2);
    page->OnModeChanged();
    EXPECT_TRUE(page->GetLengthEdit()->IsShown());
    EXPECT_FALSE(list->IsShown());
    EXPECT_EQ(1, page->GetLengthEdit()->GetIntValue());
    page->GetLengthEdit()->ChangeValue("0");
    EXPECT_FALSE(Ok());
    EXPECT_EQ("The duration of each period cannot be zero.", m_Ui.Boxes().back().text);
    page->GetLengthEdit()->ChangeValue("5");
    page->Unit().Select(2);
    ASSERT_TRUE(Ok());
    EXPECT_EQ(2, m_Dialog->GetResult().m_PeriodMode);
    EXPECT_EQ(5, m_Dialog->GetResult().m_SegmentLength);
    EXPECT_EQ(2, m_Dialog->GetResult().m_SegmentUnit);
    EXPECT_TRUE(m_Dialog->GetResult().m_Periods.m_Items.empty());
}

TEST_F(ReportDialog, ATypeChangeMovesThePeriodModeToOneTheTypeOffers)
{
    // Modes 5 and 6 belong to behaviours: leaving them, 6 becomes 2 and 5 becomes 1. Pictures turn
    // the modes 2 and 3 into 0 but keep 1, and the list of mode 3 survives a change from entries
    // to behaviours.
    const struct
    {
        int from;
        int mode;
        int to;
        int expected;
    } cases[] = {
        {kResultBehaviorDuration, 6, kResultDistanceInZone, 2},
        {kResultBehaviorDuration, 5, kResultEntries, 1},
        {kResultDistanceInZone, 3, kResultHeatmap, 0},
        {kResultDistanceInZone, 2, kResultTrackImage, 0},
        {kResultDistanceInZone, 1, kResultHeatmap, 1},
        {kResultEntries, 3, kResultBehaviorCount, 3},
    };
    for (const auto& c : cases)
    {
        CResultProperties definition;
        definition.m_Type = c.from;
        definition.m_Name = "R";
        definition.m_PeriodMode = c.mode;
        definition.m_SegmentLength = 2;
        definition.m_Selection = ",3,";
        CViewReportType& type = Open(definition);
        CViewTimeSegment* page = m_Dialog->GetPeriodsPage()->GetTimeSegmentPage();
        EXPECT_EQ(c.mode, page->GetCheckedMode()) << c.from;
        ASSERT_TRUE(type.SelectType(c.to)) << c.to;
        EXPECT_EQ(c.expected, page->GetCheckedMode()) << c.from << " to " << c.to;
        // Relies on the behaviour types being consecutive in the enumeration, from
        // kResultLongestBehavior to kResultBehaviorCount.
        const bool behaviors = c.to >= kResultLongestBehavior && c.to <= kResultBehaviorCount;
        EXPECT_EQ(behaviors, page->GetModeRadio(6)->IsShown()) << c.to;
        EXPECT_EQ(!IsImageResult(c.to), page->GetModeRadio(2)->IsShown()) << c.to;
        // Behaviours and pictures list their periods second.
        EXPECT_EQ(c.to >= kResultLongestBehavior ? 2u : 3u, m_Dialog->GetPageList()->GetCount()) << c.to;
        // A behaviour type is refused without a checked behaviour, so one is checked before OK
        // whatever the new type is.
        type.CheckBehaviors({3});
        ASSERT_TRUE(Ok()) << c.to;
        EXPECT_EQ(c.expected, m_Dialog->GetResult().m_PeriodMode) << c.to;
    }
}

TEST_F(ReportDialog, TheEventsThatStartAndEndAPartOfTheAnalysis)
{
    CResultProperties definition;
    definition.m_Type = kResultDistanceInZone;
    definition.m_Name = "Part";
    definition.m_PeriodMode = 1;
    definition.m_EndEvent.m_Type = EventTrigger::ZoneEntries;
    definition.m_EndEvent.m_IdZone = 2;
    definition.m_EndEvent.m_Count = 3;
    // The check box shows the opposite of this flag: false gives a checked box, and a box left
    // unchecked is stored as true, as with the exits below.
    definition.m_EndEvent.m_NoEntryAtStart = false;
    Open(definition);
    m_Dialog->ShowPage(CDlgReport::PAGE_PERIODS, false);
    CViewTimeSegment* page = m_Dialog->GetPeriodsPage()->GetTimeSegmentPage();
    CViewReportTimeEvent* start = page->GetStartPage();
    CViewReportTimeEvent* end = page->GetEndPage();
    ASSERT_TRUE(start->IsShown());
    // A reset event starts at once; the end's list begins with the end of the analysis.
    EXPECT_EQ(1, start->Trigger().GetData());
    EXPECT_EQ("Immediately", start->Trigger().m_pChoice->GetStringSelection());
    // Value 1, the immediate start, is missing from the end's list, where 0 takes the first place.
    EXPECT_EQ((std::vector<int>{0, 2, 3, 4, 5, 6, 7, 8}), Data(end->Trigger()));
    EXPECT_EQ("At the end of the analysis", end->Trigger().m_pChoice->GetString(0));
    EXPECT_EQ(6, end->Trigger().GetData());
    EXPECT_EQ(2, end->Zone().GetData());
    EXPECT_EQ((std::vector<int>{1, 2}), Data(end->Zone())) << "the arena first, then the zones";
    EXPECT_TRUE(end->GetCountEdit()->IsShown());
    EXPECT_FALSE(end->GetDurationEdit()->IsShown());
    EXPECT_TRUE(end->GetFirstEntryCheck()->IsShown());
    EXPECT_TRUE(end->GetFirstEntryCheck()->GetValue());
    EXPECT_EQ(3, end->GetCountEdit()->GetIntValue());
    // The count holds to 1..99999.
    for (const auto& [typed, held] : {std::pair{"0", 1}, std::pair{"100000", 99999}, std::pair{"42", 42}})
    {
        // InsertFiltered applies the edit's limits to what replaces the selection: \"0\" becomes 1
        // and \"100000\" becomes 99999. The last round leaves 42, which is the count stored
        // further down.
        end->GetCountEdit()->SelectAll();
        end->GetCountEdit()->InsertFiltered(typed);
        EXPECT_EQ(held, end->GetCountEdit()->GetIntValue()) << typed;
    }
    // The exits: the other box, which a reset event leaves unchecked.
    end->Trigger().Select(8);
    end->OnTriggerChanged();
    EXPECT_FALSE(end->GetFirstEntryCheck()->IsShown());
    EXPECT_TRUE(end->GetFirstExitCheck()->IsShown());
    EXPECT_FALSE(end->GetFirstExitCheck()->GetValue());
    // The start after a duration, whose edit follows its unit.
    start->Trigger().Select(2);
    start->OnTriggerChanged();
    EXPECT_TRUE(start->GetDurationEdit()->IsShown());
    EXPECT_FALSE(start->Zone().m_pChoice->IsShown());
    // The unit decides the edit's upper limit, so its handler runs before the duration is typed.
    start->Unit().Select(0);
    start->OnUnitChanged();
    EXPECT_EQ(1000, start->GetDurationEdit()->m_nMax) << "1000 hours";
    start->GetDurationEdit()->ChangeValue("2");
    ASSERT_TRUE(Ok());
    const CResultProperties& stored = m_Dialog->GetResult();
    EXPECT_EQ(1, stored.m_PeriodMode);
    EXPECT_EQ(EventTrigger::AfterDuration, stored.m_StartEvent.m_Type);
    EXPECT_EQ(2, stored.m_StartEvent.m_Duration);
    EXPECT_EQ(0, stored.m_StartEvent.m_DurationUnit);
    EXPECT_EQ(EventTrigger::ZoneExits, stored.m_EndEvent.m_Type);
    EXPECT_EQ(42, stored.m_EndEvent.m_Count);
    EXPECT_EQ(2, stored.m_EndEvent.m_IdZone);
    EXPECT_TRUE(stored.m_EndEvent.m_NoExitAtStart);

    // A zone that is gone is stored as the arena; behaviour results end with their own list.
    definition.m_Type = kResultBehaviorDuration;
    definition.m_Selection = ",3,";
    definition.m_PeriodMode = 5;
    definition.m_EndEvent.m_IdZone = 77;
    Open(definition);
    end = m_Dialog->GetPeriodsPage()->GetTimeSegmentPage()->GetEndPage();
    EXPECT_EQ((std::vector<int>{0, 2}), Data(end->Trigger()));
    EXPECT_EQ(0, end->Trigger().GetData()) << "kind 6 is not offered: the first entry";
    EXPECT_EQ("At the end of the behaviour scoring", end->Trigger().m_pChoice->GetString(0));
    // Zone 77 matches no entry, so nothing is selected and the combo gives -1. SaveToEvent turns
    // that into 1, the arena's id.
    EXPECT_EQ(-1, end->Zone().GetData());
    CMyEvent saved;
    end->SaveToEvent(saved);
    EXPECT_EQ(1, saved.m_IdZone);
}

TEST_F(ReportDialog, SpeedRangesAreShownInTheSpeedUnitAndStoredInMillimetres)
{
    // The speed unit is program-wide, so the value found here is put back on the last line of the
    // test.
    const int kept = AppCore().m_Settings.m_Units.nSpeedUnit;
    AppCore().m_Settings.m_Units.nSpeedUnit = 1;
    CResultProperties definition;
    definition.m_Type = kResultSpeedByRange;
    definition.m_Name = "Ranges";
    definition.m_UniformRanges = false;
    // Length and unit of the segments serve a range report as its averaging period. They must come
    // through OK unchanged, as checked below.
    definition.m_SegmentLength = 3;
    definition.m_SegmentUnit = 2;
    definition.m_Ranges = {{"slow", 0.0, 25.0}};
    Open(definition);
    EXPECT_EQ("Ranges", m_Dialog->GetPageList()->GetString(2));
    m_Dialog->ShowPage(CDlgReport::PAGE_PERIODS, false);
    CViewRanges* page = m_Dialog->GetPeriodsPage()->GetRangesPage();
    ASSERT_TRUE(page->IsShown());
    EXPECT_FALSE(m_Dialog->GetPeriodsPage()->GetTimeSegmentPage()->IsShown());
    CPeriodList* list = page->GetList();
    // With speed unit 1 the list shows centimetres a second: 25 mm/s divided by 10.
    EXPECT_EQ("2.50", list->GetItemText(0, 3));
    // After 25 mm/s comes 25 to 35 mm/s, a centimetre a second.
    page->OnAdd();
    EXPECT_EQ("2.50", list->GetItemText(1, 2));
    EXPECT_EQ("3.50", list->GetItemText(1, 3));
    // The edit shows the number without the trailing zero that the list adds.
    EXPECT_EQ("2.5", list->GetOpenEdit()->GetValue());
    // The first Enter accepts the start as it is and moves to the end; 4 typed there is stored as
    // 40 mm/s.
    PressEnter(list);
    TypeInCell(list, "4");
    PressEnter(list);
    EXPECT_EQ("4.00", list->GetItemText(1, 3));
    ASSERT_TRUE(Ok());
    const CResultProperties& listed = m_Dialog->GetResult();
    ASSERT_EQ(2u, listed.m_Ranges.size());
    EXPECT_DOUBLE_EQ(40.0, listed.m_Ranges[1].m_High);
    EXPECT_FALSE(listed.m_UniformRanges);
    // The definition set no period mode; a range report stores 2 by itself.
    EXPECT_EQ(2, listed.m_PeriodMode);
    EXPECT_EQ(3, listed.m_SegmentLength);
    EXPECT_EQ(2, listed.m_SegmentUnit);

    // Equal ranges: the checks in their order, then the values in mm/s.
    page->GetEqualRadio()->SetValue(true);
    page->OnModeChanged();
    EXPECT_FALSE(list->IsShown());
    EXPECT_EQ(1, page->GetWidthEdit()->GetIntValue()) << "a width under 1 becomes 1";
    // The rows pass one more check each: a zero averaging period, then a width of 0.5, which is
    // refused like zero, then equal bounds. The last row has the same bounds but passes, because
    // Auto leaves the maximum out.
    const struct
    {
        const char *averaging, *width, *min, *max;
        bool automatic;
        const char* message;
    } checks[] = {
        {"0", "1", "0", "5", false, "The averaging period cannot be zero."},
        {"1", "0.5", "0", "5", false, "The range period cannot be zero"},
        {"1", "2", "10", "10", false, "Max should be greater than min"},
        {"1", "2", "10", "10", true, nullptr},
    };
    for (const auto& c : checks)
    {
        page->GetAveragingEdit()->ChangeValue(c.averaging);
        page->GetWidthEdit()->ChangeValue(c.width);
        page->GetMinEdit()->ChangeValue(c.min);
        page->GetMaxEdit()->ChangeValue(c.max);
        page->GetAutoCheck()->SetValue(c.automatic);
        if (c.automatic)
            page->OnModeChanged();
        // The count is taken before OK, so that an accepted row can prove that it raised no new
        // message.
        const std::size_t before = m_Ui.Boxes().size();
        EXPECT_EQ(c.message == nullptr, Ok()) << c.width;
        if (c.message)
        {
            EXPECT_EQ(c.message, m_Ui.Boxes().back().text);
        }
        else
        {
            EXPECT_EQ(before, m_Ui.Boxes().size());
        }
    }
    EXPECT_FALSE(page->GetMaxEdit()->IsShown()) << "Auto hides the maximum";
    const CResultProperties& equal = m_Dialog->GetResult();
    EXPECT_TRUE(equal.m_UniformRanges);
    // The values of the accepted row in mm/s: a width of 2 becomes 20 and a minimum of 10 becomes
    // 100. The typed maximum of 10 is not stored.
    EXPECT_DOUBLE_EQ(20.0, equal.m_RangeStep);
    EXPECT_DOUBLE_EQ(100.0, equal.m_RangeMin);
    EXPECT_DOUBLE_EQ(0.0, equal.m_RangeMax) << "Auto: no upper bound";
    EXPECT_TRUE(equal.m_Ranges.empty());
    AppCore().m_Settings.m_Units.nSpeedUnit = kept;
}

TEST_F(ReportDialog, ScreenshotsInBothLanguages)
{
    for (int language : {1033, 1036})
    {
        AppCore().m_Language.SetInterfaceLanguage(language);
        // SetUp loaded the unit texts for 1033, so they are loaded again for the language of this
        // round, before any dialog is built.
        AppCore().m_Settings.LoadUnitTexts(AppCore().m_LangDb);
        const wxString suffix = language == 1036 ? "fr" : "en";
        Open(kResultTimeInZone, "Time");
        SaveScreenshot(m_Dialog.get(), "report-type-" + suffix);
        {
            // Every type of the open group reads whole, the longest French ones too.
            wxTreeCtrl* tree = m_Dialog->GetTypePage()->GetTree();
            const int width = tree->GetClientSize().x;
            const wxTreeItemId selected = tree->GetSelection();
            ASSERT_TRUE(selected.IsOk());
            wxTreeItemIdValue cookie;
            // The cookie holds the place in the walk through the siblings, so both calls must name
            // the same parent. GetBoundingRect with true measures the text alone, without the
            // row's full width.
            for (wxTreeItemId item = tree->GetFirstChild(tree->GetItemParent(selected), cookie); item.IsOk();
                 item = tree->GetNextChild(tree->GetItemParent(selected), cookie))
            {
                wxRect text;
                ASSERT_TRUE(tree->GetBoundingRect(item, text, true));
                EXPECT_LE(text.GetRight(), width) << tree->GetItemText(item);
            }
        }
        Open(kResultTimeInZone, "Zones");
        // The dialog's texts are another's: its caption and the zone page's own buttons stay theirs.
        EXPECT_EQ(language == 1036 ? "Rapport" : "Report", m_Dialog->GetTitle());
        EXPECT_EQ(language == 1036 ? "Toutes" : "All",
                  m_Dialog->GetZonesPage()->FindWindow(CViewSelectZones::IDC_ALL)->GetLabel());
        m_Dialog->ShowPage(CDlgReport::PAGE_ZONES, false);
        // The corner's outside, which has its surface and size shown in the picture.
        m_Dialog->GetZonesPage()->GetList()->SetSelection(2);
        m_Dialog->GetZonesPage()->OnZoneItemChanged();
        SaveScreenshot(m_Dialog.get(), "report-zones-" + suffix);
        Open(kResultBehaviorDuration, "Behaviours");
        SaveScreenshot(m_Dialog.get(), "report-behaviours-" + suffix);
        CResultProperties heat;
        heat.m_Type = kResultHeatmap;
        heat.m_HeatmapMode = 2;
        Open(heat);
        SaveScreenshot(m_Dialog.get(), "report-heatmap-" + suffix);
        CResultProperties listed;
        listed.m_Type = kResultDistanceInZone;
        listed.m_Name = "Periods";
        listed.m_PeriodMode = 3;
        // The periods are 0 to 120, 120 to 240 and 300 to 420 s: two that touch, then one after a
        // gap. Just the first has a name.
        for (int start : {0, 120, 300})
        {
            tPeriod period;
            period.m_Name = start == 0 ? "Habituation" : wxString();
            period.m_StartSeconds = start;
            period.m_EndSeconds = start + 120;
            AddPeriod(listed.m_Periods, period);
        }
        Open(listed);
        m_Dialog->ShowPage(CDlgReport::PAGE_PERIODS, false);
        // Opens the name cell of the second period, so that the screenshot shows an edit in place.
        m_Dialog->GetPeriodsPage()->GetTimeSegmentPage()->GetList()->OpenCellEdit(1, 1);
        Pump();
        SaveScreenshot(m_Dialog.get(), "report-periods-" + suffix);
        // The listed periods stay in the definition, but mode 1 shows the start and end events
        // instead.
        listed.m_PeriodMode = 1;
        listed.m_EndEvent.m_Type = EventTrigger::ZoneEntries;
        listed.m_EndEvent.m_IdZone = 2;
        Open(listed);
        m_Dialog->ShowPage(CDlgReport::PAGE_PERIODS, false);
        Pump();
        SaveScreenshot(m_Dialog.get(), "report-events-" + suffix);
        CResultProperties ranges;
        ranges.m_Type = kResultSpeedByRange;
        ranges.m_Name = "Ranges";
        ranges.m_UniformRanges = false;
        ranges.m_Ranges = {{"slow", 0.0, 20.0}, {"fast", 20.0, 80.0}};
        Open(ranges);
        m_Dialog->ShowPage(CDlgReport::PAGE_PERIODS, false);
        Pump();
        SaveScreenshot(m_Dialog.get(), "report-ranges-" + suffix);
        // The same definition with equal ranges: 50 mm/s wide, and a maximum of 0, which stands
        // for no upper bound.
        ranges.m_UniformRanges = true;
        ranges.m_RangeStep = 50;
        ranges.m_RangeMax = 0;
        Open(ranges);
        m_Dialog->ShowPage(CDlgReport::PAGE_PERIODS, false);
        Pump();
        SaveScreenshot(m_Dialog.get(), "report-equal-ranges-" + suffix);
    }
}

} // namespace
