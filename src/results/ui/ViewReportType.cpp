/*
 * Builds the two panels on which a report's result type and display options are chosen, and
 * carries the choices between the controls and one shared CResultProperties. The tree selection
 * drives the page: UpdateForType writes the type into the definition, shows the rows that type
 * needs and hands over to OnMeasureChanged, which refills the formats and calls OnFormatChanged
 * for the example text. Type and measure go into the definition at once, because the description
 * is made from it; formats, precision, filter and check boxes wait for SaveToResult. Numeric type
 * codes choose the branches in several methods, so a new code has to be considered in those
 * together.
 */
#include "results/ui/ViewReportType.h"

#include "LangIds.h"
#include "controls/MyEdit.h"
#include "controls/Translate.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "core/AppSettings.h"
#include "protocol/Protocol.h"
#include "protocol/ResultProperties.h"
#include "results/ResultTypes.h"
#include "results/UnitLabels.h"

#include <algorithm>
#include <wx/artprov.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

namespace
{

// Tree item data: the result type of an item, -1 for a group.
class CTypeData : public wxTreeItemData
{
public:
    // The tree takes ownership once the object is attached to an item and deletes it with that
    // item, so the code below reads it through GetItemData and keeps no pointer to it.
    explicit CTypeData(int type) : m_Type(type) {}
    int m_Type;
};

// Types that get the five duration measures and the time formats 0 to 12. FillMeasureCombo,
// OnMeasureChanged and SaveToResult all branch on this test, so a type added here changes the
// three of them.
bool IsDurationType(int type)
{
    return type == 2 || type == 6 || type == 7 || type == 8 || type == 12;
}

// True for the types that show the measure combo. Besides the duration types these are 3, which
// measures distance, 10 and 11 with three measures, and 20 to 23 with two. Type 9, for example,
// gives false and has its measure set to 0 in UpdateForType.
bool HasMeasure(int type)
{
    return IsDurationType(type) || type == 3 || type == 10 || type == 11 || (type >= 20 && type <= 23);
}

} // namespace

// Heat-map options

CViewReportHeatmapOpt::CViewReportHeatmapOpt(wxWindow* parent, CResultProperties& definition)
    : wxPanel(parent, IDD), m_Definition(definition)
{
    m_Mode.m_pChoice = new wxChoice(this, IDC_MODE);
    m_pMax = new CMyEdit(this, IDC_MAX, wxString(), wxDefaultPosition, FromDIP(wxSize(70, -1)));
    m_pMax->m_bIntegersOnly = true;
    m_MaxUnit.m_pChoice = new wxChoice(this, IDC_MAX_UNIT);
    m_Unit.m_pChoice = new wxChoice(this, IDC_UNIT);
    m_pMaxLabel = new wxStaticText(this, IDC_MAX_LABEL, "Max value :");
    auto* grid = new wxFlexGridSizer(2, FromDIP(wxSize(8, 6)));
    grid->Add(new wxStaticText(this, wxID_ANY, wxString()));
    grid->Add(m_Mode.m_pChoice, 0, wxEXPAND);
    grid->Add(m_pMaxLabel, 0, wxALIGN_CENTER_VERTICAL);
    auto* maxRow = new wxBoxSizer(wxHORIZONTAL);
    maxRow->Add(m_pMax, 0, wxRIGHT, FromDIP(6));
    maxRow->Add(m_MaxUnit.m_pChoice, 0);
    grid->Add(maxRow);
    grid->Add(new wxStaticText(this, IDC_UNIT_LABEL, "Unit :"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_Unit.m_pChoice, 0, wxEXPAND);
    SetSizer(grid);
    TranslateDialog(AppCore().m_LangDb, this, IDD);

    // The data values are time format codes, not positions: percent is stored as 0 and the
    // duration unit as 2, so choosing the second entry makes GetUnit return 2.
    m_Unit.Add(LangString(IDS_HEATMAP_UNIT_PERCENT), 0);
    m_Unit.Add(GetDurationUnitText(2, true), 2);
    m_Unit.Select(m_Definition.m_TimeFormat);
    m_Mode.Add(LangString(IDS_HEATMAP_MAX_OF_TESTS), 0);
    m_Mode.Add(LangString(IDS_HEATMAP_AVERAGE_MAX), 1);
    m_Mode.Add(LangString(IDS_HEATMAP_FIXED_MAX), 2);
    m_Mode.Select(m_Definition.m_HeatmapMode);
    m_pMax->SetIntValue(m_Definition.m_HeatmapDuration);
    // The data is the list's size before the entry is added, which numbers hours 0, minutes 1 and
    // seconds 2. These are the values kept in m_HeatmapDurationUnit.
    for (int id : {IDS_UNIT_HOURS, IDS_UNIT_MINUTES, IDS_UNIT_SECONDS})
        m_MaxUnit.Add(LangString(id), static_cast<int>(m_MaxUnit.m_Data.size()));
    // A stored unit outside 0 to 2 matches no entry, and minutes are chosen instead.
    if (!m_MaxUnit.Select(m_Definition.m_HeatmapDurationUnit))
        m_MaxUnit.Select(1);
    m_Mode.m_pChoice->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnModeChanged(); });
    m_MaxUnit.m_pChoice->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnMaxUnitChanged(); });
    // Called once by hand, because selecting an entry from code raises no wxEVT_CHOICE. It sets
    // the first visibility and the limit of the maximum field.
    OnModeChanged();
}

// The maximum's value, label and unit are shown for mode 2, the fixed maximum, and hidden
// otherwise. Layout follows because a sizer does not close the gap of a hidden child until it is
// laid out again.
void CViewReportHeatmapOpt::OnModeChanged()
{
    const bool fixed = m_Mode.GetData() == 2;
    m_pMax->Show(fixed);
    m_pMaxLabel->Show(fixed);
    m_MaxUnit.m_pChoice->Show(fixed);
    OnMaxUnitChanged();
    Layout();
}

// Sets the limit of the duration field for the chosen unit. With nothing chosen GetData gives -1,
// and 2, the seconds, is used.
void CViewReportHeatmapOpt::OnMaxUnitChanged()
{
    const int unit = m_MaxUnit.GetData();
    m_pMax->SetDurationMax(unit >= 0 ? unit : 2);
}

int CViewReportHeatmapOpt::GetMax() const
{
    return m_pMax->GetIntValue();
}

// Type page

CViewReportType::CViewReportType(wxWindow* parent, CResultProperties& definition, const CProtocol* protocol,
                                 const wxString& behaviorSelection)
    : wxPanel(parent, IDD), m_Definition(definition), m_pProtocol(protocol),
      m_strBehaviorSelection(behaviorSelection)
{
    m_pTree =
        new wxTreeCtrl(this, IDC_TREE, wxDefaultPosition, FromDIP(wxSize(340, 360)),
                       wxTR_HAS_BUTTONS | wxTR_HIDE_ROOT | wxTR_LINES_AT_ROOT | wxTR_SINGLE | wxBORDER_THEME);
    auto* right = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, FromDIP(wxSize(8, 6)));
    grid->AddGrowableCol(1);
    m_pMeasureLabel = new wxStaticText(this, IDC_MEASURE_LABEL, "Type :");
    m_Measure.m_pChoice = new wxChoice(this, IDC_MEASURE, wxDefaultPosition, FromDIP(wxSize(300, -1)));
    grid->Add(m_pMeasureLabel, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_Measure.m_pChoice, 1, wxEXPAND);
    m_pFormatLabel = new wxStaticText(this, IDC_FORMAT_LABEL, "Format : ");
    auto* formatRow = new wxBoxSizer(wxHORIZONTAL);
    m_Format.m_pChoice = new wxChoice(this, IDC_FORMAT, wxDefaultPosition, FromDIP(wxSize(140, -1)));
    m_pPercent = new wxStaticText(this, IDC_PERCENT, " %");
    m_pExample = new wxTextCtrl(this, IDC_EXAMPLE, wxString(), wxDefaultPosition, FromDIP(wxSize(150, -1)),
                                wxTE_READONLY | wxBORDER_NONE);
    formatRow->Add(m_Format.m_pChoice, 0, wxALIGN_CENTER_VERTICAL);
    formatRow->Add(m_pPercent, 0, wxALIGN_CENTER_VERTICAL);
    formatRow->Add(m_pExample, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, FromDIP(8));
    grid->Add(m_pFormatLabel, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(formatRow, 1, wxEXPAND);
    m_pPrecisionLabel = new wxStaticText(this, IDC_PRECISION_LABEL, "Precision :");
    m_Precision.m_pChoice = new wxChoice(this, IDC_PRECISION);
    grid->Add(m_pPrecisionLabel, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_Precision.m_pChoice, 0);
    grid->Add(new wxStaticText(this, IDC_FILTER_LABEL, "Default filter :"), 0, wxALIGN_CENTER_VERTICAL);
    m_Filter.m_pChoice = new wxChoice(this, IDC_FILTER, wxDefaultPosition, FromDIP(wxSize(220, -1)));
    grid->Add(m_Filter.m_pChoice, 0);
    right->Add(grid, 0, wxEXPAND | wxBOTTOM, FromDIP(6));
    m_pTrueEntries = new wxCheckBox(this, IDC_TRUE_ENTRIES, "Count only the true entries into the zone.");
    right->Add(m_pTrueEntries, 0, wxBOTTOM, FromDIP(6));
    // The heat-map panel edits the same definition by reference but does not write its controls
    // back itself; SaveToResult of this page reads them through its getters.
    m_pHeatmap = new CViewReportHeatmapOpt(this, m_Definition);
    right->Add(m_pHeatmap, 0, wxEXPAND | wxBOTTOM, FromDIP(6));
    m_pGroupAverages = new wxCheckBox(this, IDC_GROUP_AVERAGES, "Compute the averages of the groups");
    right->Add(m_pGroupAverages, 0, wxBOTTOM, FromDIP(6));

    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, " Description ");
    box->GetStaticBox()->SetId(IDC_DESCRIPTION_BOX);
    m_pDescription = new wxTextCtrl(box->GetStaticBox(), IDC_DESCRIPTION, wxString(), wxDefaultPosition,
                                    FromDIP(wxSize(-1, 40)), wxTE_READONLY | wxTE_MULTILINE | wxBORDER_NONE);
    box->Add(m_pDescription, 0, wxEXPAND | wxALL, FromDIP(4));
    auto* infoRow = new wxBoxSizer(wxHORIZONTAL);
    m_pPicture =
        new wxStaticBitmap(box->GetStaticBox(), IDC_PICTURE,
                           wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX, wxSize(24, 24)));
    m_pInfos = new wxStaticText(box->GetStaticBox(), IDC_INFOS, wxString());
    infoRow->Add(m_pPicture, 0, wxRIGHT, FromDIP(6));
    infoRow->Add(m_pInfos, 1, wxEXPAND);
    box->Add(infoRow, 0, wxEXPAND | wxALL, FromDIP(4));
    box->Add(new wxStaticText(box->GetStaticBox(), IDC_DATA_LABEL, "Data :"), 0, wxLEFT | wxTOP, FromDIP(4));
    m_pBehaviors =
        new wxCheckListBox(box->GetStaticBox(), IDC_BEHAVIORS, wxDefaultPosition, FromDIP(wxSize(-1, 110)));
    box->Add(m_pBehaviors, 1, wxEXPAND | wxALL, FromDIP(4));
    right->Add(box, 1, wxEXPAND);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(m_pTree, 0, wxEXPAND | wxRIGHT, FromDIP(10));
    top->Add(right, 1, wxEXPAND);
    SetSizer(top);
    TranslateDialog(AppCore().m_LangDb, this, IDD);
    // The heat-map page shares control ids with this one: its own texts win.
    TranslateDialog(AppCore().m_LangDb, m_pHeatmap, CViewReportHeatmapOpt::IDD);

    // UpdateForType takes the type from the tree's selection and writes it into the definition, so
    // the tree has to be filled and its item selected before that call.
    FillTree();
    // Automatic is stored as -1 and the fixed numbers of decimals as themselves, 0 to 6.
    m_Precision.Add(LangString(IDS_AUTOMATIC), -1);
    for (int i = 0; i <= 6; ++i)
        m_Precision.Add(wxString::Format("%d", i), i);
    m_Precision.Select(m_Definition.m_Precision);
    m_Measure.m_pChoice->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnMeasureChanged(); });
    m_Format.m_pChoice->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnFormatChanged(); });
    m_pTree->Bind(wxEVT_TREE_SEL_CHANGED, &CViewReportType::OnTreeSelChanged, this);
    UpdateForType();
    m_pGroupAverages->SetValue(m_Definition.m_ShowGroupAverages);
    // The check box says the opposite of the stored flag: ticked means m_IgnoreStartInZone is
    // false. SaveToResult turns it round again.
    m_pTrueEntries->SetValue(!m_Definition.m_IgnoreStartInZone);
    FillDefaultFilterCombo();
    FillBehaviorList();
    m_pTree->SetFocus();
}

// Puts the catalogue's groups on the first level, under a hidden root, and their types below them.
// BuildVariableTree also tells, by group and item index, where the definition's present type
// stands; when no item has those indexes, no item is selected here.
void CViewReportType::FillTree()
{
    // OnTreeSelChanged returns at once while this is set, so a selection made during the filling
    // writes no type into the definition.
    m_bFilling = true;
    m_pTree->DeleteAllItems();
    const wxTreeItemId root = m_pTree->AddRoot(wxString());
    const tVariableTree tree =
        BuildVariableTree(m_Definition.m_Type, m_pProtocol && m_pProtocol->m_HeadDetection);
    wxTreeItemId selected;
    for (std::size_t g = 0; g < tree.m_Groups.size(); ++g)
    {
        const tVariableTreeGroup& group = tree.m_Groups[g];
        const wxTreeItemId groupItem = m_pTree->AppendItem(root, group.m_Text, -1, -1, new CTypeData(-1));
        for (std::size_t i = 0; i < group.m_Items.size(); ++i)
        {
            const wxTreeItemId item = m_pTree->AppendItem(groupItem, group.m_Items[i].m_Text, -1, -1,
                                                          new CTypeData(group.m_Items[i].m_Type));
            if (static_cast<int>(g) == tree.m_SelectedGroup && static_cast<int>(i) == tree.m_SelectedItem)
                selected = item;
        }
    }
    if (selected.IsOk())
    {
        m_pTree->SelectItem(selected);
        m_pTree->SetItemBold(selected, true);
        m_pTree->EnsureVisible(selected);
    }
    // The longest type reads whole in any language, in bold when it is the chosen one.
    const wxFont bold = m_pTree->GetFont().Bold();
    int widest = 0;
    for (const tVariableTreeGroup& group : tree.m_Groups)
        for (const auto& entry : group.m_Items)
        {
            int width = 0;
            m_pTree->GetTextExtent(entry.m_Text, &width, nullptr, nullptr, nullptr, &bold);
            widest = std::max(widest, width);
        }
    // Room for the text, two levels of indent and a margin for button and scroll bar. With a
    // widest text of 300, an indent of 20 and no display scaling this gives 300 + 40 + 48 = 388,
    // so a minimum width of 340 would grow to 388. The tree is widened here and not narrowed.
    const int needed = widest + 2 * static_cast<int>(m_pTree->GetIndent()) + FromDIP(48);
    if (needed > m_pTree->GetMinSize().x)
    {
        m_pTree->SetMinSize(wxSize(needed, m_pTree->GetMinSize().y));
        Layout();
    }
    m_bFilling = false;
}

// A negative type selects the first group, which stands for no type. Otherwise the first item that
// carries the type is taken; false means no item does, and the selection stays as it was.
// SelectItem raises the tree's change event, so OnTreeSelChanged does the rest of the work, as
// after a click.
bool CViewReportType::SelectType(int type)
{
    wxTreeItemIdValue groupCookie;
    for (wxTreeItemId group = m_pTree->GetFirstChild(m_pTree->GetRootItem(), groupCookie); group.IsOk();
         group = m_pTree->GetNextChild(m_pTree->GetRootItem(), groupCookie))
    {
        if (type < 0)
        {
            m_pTree->SelectItem(group);
            return true;
        }
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = m_pTree->GetFirstChild(group, cookie); item.IsOk();
             item = m_pTree->GetNextChild(group, cookie))
            if (static_cast<CTypeData*>(m_pTree->GetItemData(item))->m_Type == type)
            {
                m_pTree->SelectItem(item);
                return true;
            }
    }
    return false;
}

// Moves the bold face from the item left to the item entered, so that it marks the present
// selection, then rebuilds the page for the new type.
void CViewReportType::OnTreeSelChanged(wxTreeEvent& event)
{
    if (m_bFilling)
        return;
    if (event.GetOldItem().IsOk())
        m_pTree->SetItemBold(event.GetOldItem(), false);
    if (event.GetItem().IsOk())
        m_pTree->SetItemBold(event.GetItem(), true);
    UpdateForType();
}

// The root carries no item data and a group carries -1; both give an empty text, as does a tree
// without selection.
wxString CViewReportType::GetSelectedTypeName() const
{
    const wxTreeItemId item = m_pTree->GetSelection();
    const auto* data = item.IsOk() && item != m_pTree->GetRootItem()
                           ? static_cast<CTypeData*>(m_pTree->GetItemData(item))
                           : nullptr;
    return data && data->m_Type >= 0 ? m_pTree->GetItemText(item) : wxString();
}

void CViewReportType::ShowMeasureRow(bool show)
{
    m_pMeasureLabel->Show(show);
    m_Measure.m_pChoice->Show(show);
}

void CViewReportType::ShowFormatRow(bool show)
{
    m_pFormatLabel->Show(show);
    m_Format.m_pChoice->Show(show);
}

// A percentage has one way of being shown, so the format combo, the example and the precision give
// way to the percent sign. The format label stays as the caption of that sign.
void CViewReportType::ShowPercentView()
{
    m_pFormatLabel->Show();
    m_pPercent->Show();
    m_Format.m_pChoice->Hide();
    m_pExample->Clear();
    m_pExample->Hide();
    m_pPrecisionLabel->Hide();
    m_Precision.m_pChoice->Hide();
}

// Offers the time formats from first to last, both included, with the format code as data. The
// selection comes from the definition, not from what the combo showed before.
void CViewReportType::FillDurationFormats(int first, int last)
{
    m_Format.Clear();
    for (int unit = first; unit <= last; ++unit)
        m_Format.Add(GetDurationUnitText(unit, true), unit);
    m_Format.Select(m_Definition.m_TimeFormat);
}

// The distance counterpart of FillDurationFormats. OnMeasureChanged asks for 0 to 2 in general and
// for 3 to 11 when the measure is 3, distance per area.
void CViewReportType::FillDistanceFormats(int first, int last)
{
    m_Format.Clear();
    for (int kind = first; kind <= last; ++kind)
        m_Format.Add(FormatUnitLabel(kind, true), kind);
    m_Format.Select(m_Definition.m_DistanceUnit);
}

// Reads the type from the selected item, with -1 for a group or no selection, and fits the page to
// it. It runs at construction and after each change of the tree's selection, and is the place
// where the definition's type is written.
void CViewReportType::UpdateForType()
{
    const wxTreeItemId item = m_pTree->GetSelection();
    int type = -1;
    if (item.IsOk() && item != m_pTree->GetRootItem())
        if (const auto* data = static_cast<CTypeData*>(m_pTree->GetItemData(item)))
            type = data->m_Type;
    m_Definition.m_Type = type;

    // Rows that depend on the type are hidden first and the branches show what they need, so
    // nothing remains from the type selected before.
    ShowMeasureRow(false);
    ShowFormatRow(false);
    m_pPercent->Hide();
    m_pExample->Hide();
    m_pPrecisionLabel->Hide();
    m_Precision.m_pChoice->Hide();
    m_pTrueEntries->Hide();
    m_pGroupAverages->Show(!(type == 13 || type >= 26));
    m_pBehaviors->GetParent()->Show();
    m_pBehaviors->Show(type >= 20 && type <= 25);
    FindWindow(IDC_DATA_LABEL)->Show(type >= 20 && type <= 25);
    m_pHeatmap->Show(type == 26);
    if (type == 0)
    {
        ShowFormatRow(true);
        FillSpeedUnitCombo(m_Format, m_Definition.m_SpeedUnit, false);
        m_pPrecisionLabel->Show();
        m_Precision.m_pChoice->Show();
    }
    else if (type == 1)
    {
        m_pFormatLabel->Show();
        m_pPercent->Show();
    }
    else if (HasMeasure(type))
    {
        // The combo is filled first because OnMeasureChanged reads its selection to decide which
        // formats to offer.
        ShowMeasureRow(true);
        FillMeasureCombo();
        OnMeasureChanged();
    }
    else if (type == 9 || type == 15 || type == 24)
    {
        // No measure combo is shown for these types, so measure 0 is set here. SaveToResult then
        // keeps the definition's value, because it ignores a hidden combo.
        m_Definition.m_Measure = 0;
        m_pTrueEntries->Show(type == 9);
        OnMeasureChanged();
    }
    else if (type >= 16 && type <= 19)
    {
        ShowFormatRow(true);
        FillDistanceFormats(0, 2);
        m_pPrecisionLabel->Show();
        m_Precision.m_pChoice->Show();
    }
    else
    {
        m_pExample->Clear();
        m_pTrueEntries->Show(type == 4);
    }
    UpdateDescription();
    Layout();
    // Tells the report dialog that the type changed. ProcessEvent runs the handler before it
    // returns, and the first call comes from this page's constructor, so a handler must cope with
    // a page that is still being built.
    wxCommandEvent changed(wxEVT_MENU, kMsgTypeChanged);
    changed.SetEventObject(this);
    if (wxWindow* parent = GetParent())
        parent->GetEventHandler()->ProcessEvent(changed);
}

void CViewReportType::FillMeasureCombo()
{
    const int type = m_Definition.m_Type;
    if (!HasMeasure(type))
    {
        ShowMeasureRow(false);
        return;
    }
    m_Measure.Clear();
    const bool distance = type == 3;
    const int plain[] = {IDS_MEASURE_DURATION, IDS_PERCENT_TOTAL_DURATION,
                         IDS_PERCENT_DURATION_SELECTED_ZONES, IDS_MEASURE_DURATION_PER_AREA,
                         IDS_MEASURE_DURATION_AREA_RATIO};
    const int ofDistance[] = {IDS_MEASURE_DISTANCE, IDS_PERCENT_TOTAL_DISTANCE,
                              IDS_PERCENT_DISTANCE_SELECTED_ZONES, IDS_MEASURE_DISTANCE_PER_AREA,
                              IDS_MEASURE_DISTANCE_AREA_RATIO};
    const int* texts = distance ? ofDistance : plain;
    // The data is the measure code and also the index into texts, while the list's order is its
    // own: the plain measure, the two area measures, then the two percentages. The second entry
    // thus shows texts[3] and is stored as 3.
    if (distance || IsDurationType(type))
        for (int m : {0, 3, 4, 1, 2})
            m_Measure.Add(LangString(texts[m]), m);
    else if (type == 10 || type == 11)
    {
        m_Measure.Add(LangString(IDS_MEASURE_DURATION), 0);
        m_Measure.Add(LangString(IDS_PERCENT_TOTAL_DURATION), 1);
        m_Measure.Add(LangString(IDS_PERCENT_TIME_IN_ZONE), 2);
    }
    else
    {
        m_Measure.Add(LangString(IDS_MEASURE_DURATION), 0);
        m_Measure.Add(LangString(IDS_PERCENT_TOTAL_DURATION), 1);
    }
    m_Measure.Select(m_Definition.m_Measure);
}

// Writes the chosen measure into the definition, then switches between the percent sign and the
// format combo. For types with the five measures, 1 and 2 are percentages, 3 is the per-area value
// with formats of its own, and 0 and 4 use the plain formats. A duration type with measure 3, for
// example, is offered time formats 4 to 12.
void CViewReportType::OnMeasureChanged()
{
    const int type = m_Definition.m_Type;
    const int m = m_Measure.GetData();
    const auto durationView = [this](int first, int last)
    {
        ShowFormatRow(true);
        m_pPercent->Hide();
        m_pExample->Show();
        m_pPrecisionLabel->Hide();
        m_Precision.m_pChoice->Hide();
        FillDurationFormats(first, last);
        OnFormatChanged();
    };
    if (type == 3)
    {
        m_Definition.m_Measure = m;
        if (m == 1 || m == 2)
            ShowPercentView();
        else
        {
            ShowFormatRow(true);
            m_pPercent->Hide();
            m_pExample->Hide();
            m_pPrecisionLabel->Show();
            m_Precision.m_pChoice->Show();
            if (m != 3)
                FillDistanceFormats(0, 2);
            else
                FillDistanceFormats(3, 11);
            OnFormatChanged();
        }
    }
    else if (IsDurationType(type))
    {
        m_Definition.m_Measure = m;
        if (m == 1 || m == 2)
            ShowPercentView();
        else if (m != 3)
            durationView(0, 3);
        else
            durationView(4, 12);
    }
    else if (type == 9 || type == 15 || type == 24)
        durationView(0, 3);
    else if (type == 10 || type == 11)
    {
        // Types 10 and 11 know the measures 0 to 2. No selection, which GetData reports as -1,
        // falls back to 0, the duration.
        m_Definition.m_Measure = m == 1 || m == 2 ? m : 0;
        if (m == 1 || m == 2)
            ShowPercentView();
        else
            durationView(0, 3);
    }
    else if (type >= 20 && type <= 23)
    {
        m_Definition.m_Measure = m == 1 ? 1 : 0;
        if (m == 1)
            ShowPercentView();
        else
            durationView(0, 3);
    }
    // Comes after the measure has been written, because the title and the notice are made from the
    // definition.
    UpdateDescription();
    Layout();
}

// Shows how a duration of 72.356 seconds reads in the chosen format. Types without a time format
// or distance measure return early; a format outside 0 to 12, such as the -1 of an empty
// selection, shows the error text.
void CViewReportType::OnFormatChanged()
{
    const int type = m_Definition.m_Type;
    const bool shows = (type >= 2 && type <= 12) || type == 15 || (type >= 20 && type <= 24);
    if (!shows)
        return;
    const int format = m_Format.GetData();
    if (format >= 0 && format < 13)
        m_pExample->ChangeValue(LangString(IDS_EXAMPLE) + CAppSettings::FormatTime(72.356, format));
    else
        m_pExample->ChangeValue(LangString(IDS_ERROR));
}

void CViewReportType::UpdateDescription()
{
    if (m_Definition.m_Type >= 0)
    {
        m_pDescription->ChangeValue(GetResultColumnTitle(m_Definition));
        // Set by GetResultNotice; it changes the picture beside the notice from information to
        // warning. An empty notice hides picture and text.
        bool headMissing = false;
        const wxString notice = GetResultNotice(m_Definition, m_pProtocol, headMissing);
        m_pPicture->SetBitmap(wxArtProvider::GetBitmap(headMissing ? wxART_WARNING : wxART_INFORMATION,
                                                       wxART_MESSAGE_BOX, wxSize(24, 24)));
        m_pPicture->Show(!notice.empty());
        m_pInfos->Show(!notice.empty());
        m_pInfos->SetLabel(notice);
    }
    else
    {
        m_pDescription->Clear();
        m_pPicture->SetBitmap(wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX, wxSize(24, 24)));
        m_pPicture->Show();
        m_pInfos->Show();
        m_pInfos->SetLabel(LangString(IDS_MSG_SELECT_TYPE_REPORT));
    }
    // Wrap puts line breaks into the label itself, so it has to run again after each SetLabel.
    m_pInfos->Wrap(FromDIP(420));
}

// Two entries come before the protocol's filters: -2, which leaves a report's stored filter in
// force when the report is opened, and -1, which is no filter. Without a protocol these two are
// the whole list.
void CViewReportType::FillDefaultFilterCombo()
{
    m_Filter.Clear();
    m_Filter.Add(LangString(IDS_ALL_TESTS), -2);
    m_Filter.Add(LangString(IDS_NO_FILTER_ALL_TESTS), -1);
    if (m_pProtocol)
        for (const auto& filter : m_pProtocol->m_Filters)
            m_Filter.Add(filter->m_Name, filter->m_Id);
    m_Filter.Select(m_Definition.m_DefaultFilter);
}

// Row i of the list box belongs to m_BehaviorIds[i], so both are cleared and filled together. The
// commas around the id make the search match whole numbers: ",3," is found in ",3,7," but not in
// ",13,7,".
void CViewReportType::FillBehaviorList()
{
    m_pBehaviors->Clear();
    m_BehaviorIds.clear();
    if (!m_pProtocol)
        return;
    for (const auto& behavior : m_pProtocol->m_Behaviors.m_Items)
    {
        const int index = m_pBehaviors->Append(behavior->m_Name);
        m_BehaviorIds.push_back(behavior->m_Id);
        m_pBehaviors->Check(static_cast<unsigned>(index),
                            m_strBehaviorSelection.Contains(wxString::Format(",%d,", behavior->m_Id)));
    }
}

void CViewReportType::CheckBehaviors(const std::vector<int>& ids)
{
    for (std::size_t i = 0; i < m_BehaviorIds.size(); ++i)
        m_pBehaviors->Check(static_cast<unsigned>(i),
                            std::find(ids.begin(), ids.end(), m_BehaviorIds[i]) != ids.end());
}

int CViewReportType::CheckedBehaviorCount() const
{
    int count = 0;
    for (unsigned i = 0; i < m_pBehaviors->GetCount(); ++i)
        count += m_pBehaviors->IsChecked(i) ? 1 : 0;
    return count;
}

// Writes the controls into the definition. Format codes outside the range of the type are replaced
// by a default, and options that the type does not use are reset, so values left by a type tried
// earlier are not stored as its own.
void CViewReportType::SaveToResult()
{
    CResultProperties& d = m_Definition;
    const int type = d.m_Type;
    const int f = m_Format.GetData();
    // For types without a measure combo the combo may still hold the entries of another type, so
    // the definition's measure is used.
    const int measure = m_Measure.m_pChoice->IsShown() ? m_Measure.GetData() : d.m_Measure;
    d.m_Measure = measure >= 0 && measure <= 4 ? measure : 0;
    if (type == 0)
        d.m_SpeedUnit = f >= 0 && f <= 2 ? f : 1;
    else if (IsDurationType(type))
        d.m_TimeFormat = f >= 0 && f <= 12 ? f : 0;
    else if (type == 3)
        d.m_DistanceUnit = f >= 0 && f <= 11 ? f : (d.m_Measure == 3 || d.m_Measure == 4 ? 3 : 0);
    else if (type == 9 || type == 10 || type == 11 || type == 15)
        d.m_TimeFormat = f >= 0 && f <= 2 ? f : 3;
    else if (type >= 16 && type <= 19)
        d.m_DistanceUnit = f >= 0 && f <= 11 ? f : 0;
    else if (type >= 20 && type <= 24)
        d.m_TimeFormat = f >= 0 && f <= 3 ? f : 0;
    d.m_Precision = m_Precision.GetData();
    d.m_ShowGroupAverages = m_pGroupAverages->GetValue();
    // Types 4 and 9 are the ones that show the true-entries box. For the others the flag is
    // cleared, whatever the hidden box holds; 13 and 26 have no group averages either.
    if (type == 4 || type == 9)
        d.m_IgnoreStartInZone = !m_pTrueEntries->GetValue();
    else if (type == 13 || type == 26)
        d.m_IgnoreStartInZone = d.m_ShowGroupAverages = false;
    else
        d.m_IgnoreStartInZone = false;
    d.m_DefaultFilter = m_Filter.GetData();
    if (type >= 20 && type <= 25)
    {
        // The first id brings the leading comma and the later ones add their own trailing comma:
        // ids 3 and 7 give ",3," and then ",3,7,". Nothing checked gives an empty text.
        // FillBehaviorList searches this same form.
        wxString selection;
        for (unsigned i = 0; i < m_pBehaviors->GetCount(); ++i)
            if (m_pBehaviors->IsChecked(i))
                selection += wxString::Format(selection.empty() ? ",%d," : "%d,", m_BehaviorIds[i]);
        d.m_Selection = selection;
    }
    if (type == 26)
    {
        // The getters give -1 for an empty selection, which becomes duration format 2, mode 0 and
        // seconds.
        const int unit = m_pHeatmap->GetUnit();
        d.m_TimeFormat = unit >= 0 ? unit : 2;
        const int mode = m_pHeatmap->GetMode();
        d.m_HeatmapMode = mode >= 0 ? mode : 0;
        d.m_HeatmapDuration = m_pHeatmap->GetMax();
        const int maxUnit = m_pHeatmap->GetMaxUnit();
        d.m_HeatmapDurationUnit = maxUnit >= 0 ? maxUnit : 2;
    }
}
