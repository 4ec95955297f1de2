#include "results/ui/DlgReport.h"

#include "LangIds.h"
#include "controls/MyEdit.h"
#include "core/AppCore.h"
#include "protocol/Protocol.h"
#include "results/ResultTypes.h"
#include "results/ui/UnitCombos.h"
#include "results/ui/ViewReportType.h"
#include "results/ui/ViewSelectZones.h"
#include "testlib/GuiPump.h"
#include "testlib/TempDir.h"
#include "testlib/UiRecorder.h"
#include "testlib/WxPrint.h"
#include "zones/DrawRect.h"

#include "Screenshot.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <chrono>

namespace
{

void Pump()
{
    testlib::PumpUntil([] { return !wxTheApp->Pending(); }, std::chrono::milliseconds(100));
}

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
        AppCore().m_Settings.LoadUnitTexts(AppCore().m_LangDb);
        m_Protocol.m_Id = 1;
        m_Protocol.m_Name = "Open field";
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
        for (auto [id, rect, arena] :
             {std::tuple{1, CRect{0, 0, 39, 24}, true}, std::tuple{2, CRect{0, 0, 9, 24}, false}})
        {
            auto zone = std::make_unique<CDrawRect>(rect);
            zone->SetId(id);
            zone->SetName(id == 1 ? "Arena" : "Corner");
            zone->SetArena(arena);
            layer.AppendZone(std::move(zone));
        }
        auto ruler = std::make_unique<CDrawRect>(CRect{0, 90, 100, 90});
        ruler->SetId(9);
        ruler->SetTypeRect(kZoneRuler);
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
        m_Dialog.reset();
        Pump();
        AppCore().m_Language.SetInterfaceLanguage(1033);
    }

    CViewReportType& Open(int type, const wxString& name = wxString())
    {
        CResultProperties definition;
        definition.m_Type = type;
        definition.m_Name = name;
        return Open(definition);
    }
    CViewReportType& Open(const CResultProperties& definition)
    {
        m_Dialog = std::make_unique<CDlgReport>(nullptr, definition, &m_Protocol.m_Zones, &m_Protocol);
        m_Dialog->Show();
        Pump();
        return *m_Dialog->GetTypePage();
    }
    // OK as the button gives it: true when the dialog accepted.
    bool Ok() { return m_Dialog->TransferDataFromWindow(); }

    testlib::UiRecorder m_Ui;
    CProtocol m_Protocol;
    std::unique_ptr<CDlgReport> m_Dialog;
};

TEST_F(ReportDialog, MeasuresFormatsAndWhatEachTypeStores)
{
    CViewReportType& page = Open(kResultTimeInZone);
    EXPECT_EQ((std::vector<int>{0, 3, 4, 1, 2}), Data(page.Measure()));
    // The example of every duration format is 72.356 s in that format.
    EXPECT_TRUE(page.GetExample()->GetValue().StartsWith("Example : "));
    page.Measure().Select(1);
    page.OnMeasureChanged();
    EXPECT_TRUE(page.GetPercent()->IsShown()) << "a percentage shows % in place of the format";
    EXPECT_FALSE(page.Format().m_pChoice->IsShown());

    struct Case
    {
        int type;
        int measure;
        int format;
        // What is stored.
        int distanceUnit, timeFormat, speedUnit;
    };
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
        if (c.format >= 0)
            p.Format().Select(c.format);
        else
            p.Format().m_pChoice->SetSelection(wxNOT_FOUND);
        ASSERT_TRUE(Ok()) << c.type;
        const CResultProperties& r = m_Dialog->GetResult();
        if (c.distanceUnit >= 0)
            EXPECT_EQ(c.distanceUnit, r.m_DistanceUnit) << c.type;
        if (c.timeFormat >= 0)
            EXPECT_EQ(c.timeFormat, r.m_TimeFormat) << c.type;
        if (c.speedUnit >= 0)
            EXPECT_EQ(c.speedUnit, r.m_SpeedUnit) << c.type;
        if (c.measure >= 0)
            EXPECT_EQ(c.measure, r.m_Measure) << c.type;
    }
}

TEST_F(ReportDialog, NamingChecksAndTheTypeTree)
{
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

    m_Dialog->GetNameEdit()->SetValue("Mine");
    EXPECT_FALSE(m_Dialog->IsAutoNaming());
    page.SelectType(kResultExits);
    EXPECT_EQ("Mine", m_Dialog->GetNameEdit()->GetValue());
    m_Dialog->GetNameEdit()->SetValue("");
    page.SelectType(kResultVisits);
    EXPECT_EQ(page.GetSelectedTypeName(), m_Dialog->GetNameEdit()->GetValue()) << "emptied: naming again";
    m_Dialog->GetNameEdit()->ChangeValue("  ");
    EXPECT_FALSE(Ok());
    EXPECT_EQ("Please, enter a name.", m_Ui.Boxes().back().text);
}

TEST_F(ReportDialog, BehavioursFiltersAndHeatMaps)
{
    CResultProperties behaviors;
    behaviors.m_Type = kResultBehaviorCount;
    behaviors.m_Selection = ",5,";
    behaviors.m_DefaultFilter = 9;
    behaviors.m_Name = "Counts";
    CViewReportType& page = Open(behaviors);
    EXPECT_TRUE(page.GetBehaviors()->IsShown());
    EXPECT_TRUE(page.GetBehaviors()->IsChecked(1));
    EXPECT_EQ((std::vector<int>{-2, -1, 4, 9}), Data(page.DefaultFilter()));
    EXPECT_EQ(9, page.DefaultFilter().GetData());
    page.CheckBehaviors({});
    EXPECT_FALSE(Ok());
    EXPECT_EQ("Please check at least one behaviour.", m_Ui.Boxes().back().text);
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
    ASSERT_EQ(2u, m_Dialog->GetPageList()->GetCount());
    // The arena has no outside row; a new definition starts with the insides.
    ASSERT_EQ(3u, page->GetList()->GetCount());
    EXPECT_EQ("Arena ( in )", page->GetList()->GetString(0));
    EXPECT_EQ("Corner ( out )", page->GetList()->GetString(2));
    bool every = true;
    EXPECT_EQ(",1,2,", page->BuildSelectionText(every));
    EXPECT_FALSE(every);
    m_Dialog->ShowPage(CDlgReport::PAGE_ZONES, false);
    page->OnSelectAll();
    ASSERT_TRUE(Ok());
    EXPECT_EQ("", m_Dialog->GetResult().m_Selection) << "every row is no restriction";
    page->OnUnselectAll();
    EXPECT_FALSE(Ok());
    EXPECT_EQ("Please, select at least one area.", m_Ui.Boxes().back().text);
    page->GetList()->Check(2);
    page->GetList()->Check(1);
    ASSERT_TRUE(Ok());
    EXPECT_EQ(",2,-2,", m_Dialog->GetResult().m_Selection);

    // The outside's surface: the arena's pixels less the zone's, in the surface unit.
    ASSERT_EQ(1000, m_Protocol.m_Zones.GetZone(0)->GetArea());
    ASSERT_EQ(250, m_Protocol.m_Zones.GetZone(1)->GetArea());
    page->GetList()->SetSelection(2);
    page->OnZoneItemChanged();
    EXPECT_EQ(AppCore().m_Settings.FormatArea(750.0, true), page->GetSurface()->GetValue());
    EXPECT_EQ("9 * 24", page->GetSize()->GetValue()) << "the bounding box's sides";

    // Speed ranges always take the arena's inside; behaviours have no zone page.
    m_Dialog->GetTypePage()->SelectType(kResultSpeedByRange);
    EXPECT_FALSE(page->GetList()->IsEnabled());
    EXPECT_EQ(",1,", m_Dialog->GetResult().m_Selection);
    m_Dialog->GetTypePage()->SelectType(kResultBehaviorCount);
    EXPECT_EQ(1u, m_Dialog->GetPageList()->GetCount());
    m_Dialog->GetTypePage()->SelectType(kResultEntries);
    EXPECT_EQ(2u, m_Dialog->GetPageList()->GetCount());
    SaveScreenshot(m_Dialog.get(), "report-zones-en");
}

TEST_F(ReportDialog, UnitCombosAndHelpTopics)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "units");
    tDataChoice combo;
    combo.m_pChoice = new wxChoice(frame, wxID_ANY);
    FillSpeedUnitCombo(combo, -1, true);
    EXPECT_EQ((std::vector<int>{-1, 0, 1, 2}), combo.m_Data);
    EXPECT_EQ("Default", combo.m_pChoice->GetString(0));
    EXPECT_EQ(0, combo.m_pChoice->GetSelection());
    FillDistanceUnitCombo(combo, -1, false);
    EXPECT_EQ(wxNOT_FOUND, combo.m_pChoice->GetSelection()) << "no Default: nothing selected";
    FillDurationUnitCombo(combo, 7);
    EXPECT_EQ(0, combo.m_pChoice->GetSelection()) << "an unknown duration unit takes the first";
    frame->Destroy();

    EXPECT_EQ(270, CDlgReport::GetHelpTopic(0, 0));
    EXPECT_EQ(900, CDlgReport::GetHelpTopic(0, 28));
    EXPECT_EQ(260, CDlgReport::GetHelpTopic(0, -1));
    EXPECT_EQ(1023, CDlgReport::GetHelpTopic(2, 1));
    EXPECT_EQ(1030, CDlgReport::GetHelpTopic(1, 5));
}

TEST_F(ReportDialog, ScreenshotsInBothLanguages)
{
    for (int language : {1033, 1036})
    {
        AppCore().m_Language.SetInterfaceLanguage(language);
        AppCore().m_Settings.LoadUnitTexts(AppCore().m_LangDb);
        const wxString suffix = language == 1036 ? "fr" : "en";
        Open(kResultTimeInZone, "Time");
        SaveScreenshot(m_Dialog.get(), "report-type-" + suffix);
        Open(kResultTimeInZone, "Zones");
        m_Dialog->ShowPage(CDlgReport::PAGE_ZONES, false);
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
    }
}

} // namespace
