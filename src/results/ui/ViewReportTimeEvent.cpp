/*
 * Runs a panel that edits one boundary of an analysis period, its start or its end, as a trigger
 * kind with the zone, duration or count that kind needs. The chosen kind drives the rest: filling
 * the trigger list or picking from it ends in one routine that shows the matching fields and hides
 * the others. An event record is copied into the controls by one method and back by another, so
 * edits stay in the controls until the save is called. The zones come from the protocol, which may
 * be null.
 */
#include "results/ui/ViewReportTimeEvent.h"

#include "LangIds.h"
#include "controls/MyEdit.h"
#include "controls/Translate.h"
#include "core/AppCore.h"
#include "protocol/MyEvent.h"
#include "protocol/Protocol.h"
#include "results/ui/PagedLayout.h"
#include "zones/LstZones.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace
{

// The trigger kinds of the event record.
constexpr int kNever = 0;
// These numbers are cast straight to and from EventTrigger when an event is saved or loaded, so
// they must stay equal to its values.
constexpr int kAtOnce = 1;
constexpr int kAfterDuration = 2;
constexpr int kActive = 3;
constexpr int kInactive = 4;
// The four zone kinds must stay contiguous, 5 to 8, because OnTriggerChanged finds them with a
// range test.
constexpr int kInZoneDuration = 5;
constexpr int kEntries = 6;
constexpr int kOutOfZoneDuration = 7;
constexpr int kExits = 8;

} // namespace

CViewReportTimeEvent::CViewReportTimeEvent(wxWindow* parent, const CProtocol* protocol, bool start)
    : wxPanel(parent, IDD), m_pProtocol(protocol), m_bStart(start)
{
    m_pBox = new wxStaticBox(this, IDC_BOX, " Start ");
    auto* box = new wxStaticBoxSizer(m_pBox, wxVERTICAL);
    wxWindow* in = m_pBox;
    m_pWord = new wxStaticText(in, IDC_WORD, "Start :");
    m_Trigger.m_pChoice = new wxChoice(in, IDC_TRIGGER, wxDefaultPosition, FromDIP(wxSize(380, -1)));
    m_pZoneLabel = new wxStaticText(in, IDC_ZONE_LABEL, "Zone :");
    m_Zone.m_pChoice = new wxChoice(in, IDC_ZONE, wxDefaultPosition, FromDIP(wxSize(200, -1)));
    m_pDurationLabel = new wxStaticText(in, IDC_DURATION_LABEL, "Time :");
    m_pDuration = new CMyEdit(in, IDC_DURATION, wxString(), wxDefaultPosition, FromDIP(wxSize(70, -1)));
    m_pDuration->m_bIntegersOnly = true;
    m_Unit.m_pChoice = new wxChoice(in, IDC_UNIT);
    m_pCountLabel = new wxStaticText(in, IDC_COUNT_LABEL, "No. of times :");
    m_pCount = new CMyEdit(in, IDC_COUNT, wxString(), wxDefaultPosition, FromDIP(wxSize(70, -1)));
    m_pCount->m_bIntegersOnly = true;
    m_pCount->m_bRange = true;
    m_pCount->m_nMin = 1;
    m_pCount->m_nMax = kMaxCount;
    m_pFirstEntry =
        new wxCheckBox(in, IDC_FIRST_ENTRY,
                       "Consider the animal's presence in the zone at the first evaluation as an entry");
    m_pFirstExit = new wxCheckBox(
        in, IDC_FIRST_EXIT, "Consider the animal's absence from the zone at the first evaluation as an exit");

    // The count takes the duration's place and the exit box the entry box's: one of each pair shows.
    auto* grid = new wxFlexGridSizer(2, FromDIP(wxSize(8, 6)));
    grid->AddGrowableCol(1);
    grid->Add(m_pWord, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_Trigger.m_pChoice, 1, wxEXPAND);
    grid->Add(m_pZoneLabel, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_Zone.m_pChoice, 0);
    // Sizers give hidden windows no space, so two labels can share this cell and the grid keeps
    // its three rows whichever is shown.
    auto* labels = new wxBoxSizer(wxVERTICAL);
    labels->Add(m_pDurationLabel);
    labels->Add(m_pCountLabel);
    grid->Add(labels, 0, wxALIGN_CENTER_VERTICAL);
    auto* amount = new wxBoxSizer(wxHORIZONTAL);
    amount->Add(m_pDuration, 0, wxALIGN_CENTER_VERTICAL);
    amount->Add(m_pCount, 0, wxALIGN_CENTER_VERTICAL);
    amount->Add(m_Unit.m_pChoice, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, FromDIP(6));
    grid->Add(amount);
    box->Add(grid, 0, wxEXPAND | wxALL, FromDIP(6));
    box->Add(m_pFirstEntry, 0, wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(6));
    box->Add(m_pFirstExit, 0, wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(6));
    SetSizer(box);
    TranslateDialog(AppCore().m_LangDb, this, IDD);

    // Set after TranslateDialog so that the start or end wording replaces whatever text the box
    // and label had until then.
    const wxString word = LangString(m_bStart ? IDS_START : IDS_PERIOD_END);
    m_pBox->SetLabel(wxString::Format(" %s ", word));
    m_pWord->SetLabel(wxString::Format("%s :", word));
    FillTriggerList(true);
    // The argument is an id to look for; -2 leaves the combo without a selection unless a zone has
    // that id.
    FillZoneCombo(-2);
    // Each unit's data is the list size before it is added: hours 0, minutes 1, seconds 2. Data
    // and position therefore agree, which SaveToEvent relies on.
    for (int id : {IDS_UNIT_HOURS, IDS_UNIT_MINUTES, IDS_UNIT_SECONDS})
        m_Unit.Add(LangString(id), static_cast<int>(m_Unit.m_Data.size()));
    m_Unit.Select(1);
    // Selecting in code raises no wxEVT_CHOICE, so the duration limit for minutes has to be
    // applied by hand.
    OnUnitChanged();

    m_Trigger.m_pChoice->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnTriggerChanged(); });
    m_Unit.m_pChoice->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnUnitChanged(); });
}

void CViewReportTimeEvent::FillTriggerList(bool modeOne)
{
    // Nothing to do when the list already has this mode's entries; the first call gets through
    // because the list is still empty.
    if (!m_Trigger.m_Data.empty() && m_nListMode == (modeOne ? 1 : 0))
        return;
    const int kept = m_Trigger.GetData();
    m_Trigger.m_pChoice->Freeze();
    m_Trigger.Clear();
    if (m_bStart)
        m_Trigger.Add(LangString(IDS_EVENT_IMMEDIATELY), kAtOnce);
    else
        m_Trigger.Add(LangString(modeOne ? IDS_EVENT_END_OF_ANALYSIS : IDS_EVENT_END_OF_BEHAVIOR_ANALYSIS),
                      kNever);
    m_Trigger.Add(LangString(IDS_EVENT_AFTER_DURATION), kAfterDuration);
    if (modeOne)
    {
        m_Trigger.Add(LangString(IDS_EVENT_ACTIVE_DURATION), kActive);
        m_Trigger.Add(LangString(IDS_EVENT_INACTIVE_DURATION), kInactive);
        m_Trigger.Add(LangString(IDS_EVENT_ZONE_ENTER_DURATION), kInZoneDuration);
        m_Trigger.Add(LangString(IDS_EVENT_ZONE_ENTER_COUNT), kEntries);
        m_Trigger.Add(LangString(IDS_EVENT_ZONE_LEAVE_DURATION), kOutOfZoneDuration);
        m_Trigger.Add(LangString(IDS_EVENT_ZONE_LEAVE_COUNT), kExits);
    }
    // The selection is restored by kind, not by position, since the two differ: kAfterDuration is
    // 2 but sits at index 1.
    m_Trigger.Select(kept);
    m_Trigger.m_pChoice->Thaw();
    m_nListMode = modeOne ? 1 : 0;
    OnTriggerChanged();
}

void CViewReportTimeEvent::OnTriggerChanged()
{
    // For example, kEntries (6) shows the zone, the count and the entry box and hides the duration
    // and unit; kNever and kAtOnce hide them all.
    const int kind = m_Trigger.GetData();
    const bool zone = kind >= kInZoneDuration && kind <= kExits;
    const bool count = kind == kEntries || kind == kExits;
    const bool duration = kind == kAfterDuration || kind == kActive || kind == kInactive ||
                          kind == kInZoneDuration || kind == kOutOfZoneDuration;
    m_pZoneLabel->Show(zone);
    m_Zone.m_pChoice->Show(zone);
    m_pDurationLabel->Show(duration);
    m_pDuration->Show(duration);
    m_Unit.m_pChoice->Show(duration);
    m_pCountLabel->Show(count);
    m_pCount->Show(count);
    m_pFirstEntry->Show(kind == kEntries);
    m_pFirstExit->Show(kind == kExits);
    // Showing or hiding a window does not move its neighbours, so the sizer must run again before
    // the dialog is fitted.
    Layout();
    GrowDialogToFit(this);
}

void CViewReportTimeEvent::OnUnitChanged()
{
    const int unit = m_Unit.GetData();
    if (unit >= 0 && unit <= 2)
        m_pDuration->SetDurationMax(unit);
}

void CViewReportTimeEvent::FillZoneCombo(int selectedId)
{
    m_Zone.m_pChoice->Freeze();
    m_Zone.Clear();
    if (m_pProtocol)
    {
        const CLstZones& zones = m_pProtocol->m_Zones;
        // The arena goes first and is skipped in the loop below, so it is listed once.
        if (const CDrawObj* arena = zones.FindArenaObject())
            m_Zone.Add(arena->GetDisplayName(), arena->GetId());
        for (const auto& zone : zones.GetZones())
            if (!zone->IsRuler() && !zone->IsArena() && !zone->m_bHidden)
                m_Zone.Add(zone->GetDisplayName(), zone->GetId());
    }
    // An id that is not listed, such as a hidden zone's, leaves the combo with no selection.
    m_Zone.m_pChoice->SetSelection(wxNOT_FOUND);
    for (std::size_t i = 0; i < m_Zone.m_Data.size(); ++i)
        if (m_Zone.m_Data[i] == selectedId)
            m_Zone.m_pChoice->SetSelection(static_cast<int>(i));
    m_Zone.m_pChoice->Thaw();
}

void CViewReportTimeEvent::LoadFromEvent(const CMyEvent& event)
{
    // The list must already be filled for the mode that offers this kind, as loading does not
    // refill it.
    m_Trigger.Select(static_cast<int>(event.m_Type));
    OnTriggerChanged();
    m_pDuration->SetIntValue(event.m_Duration);
    // A unit outside 0 to 2 leaves the current choice in place.
    if (event.m_DurationUnit >= 0 && event.m_DurationUnit <= 2)
        m_Unit.Select(event.m_DurationUnit);
    OnUnitChanged();
    m_pCount->SetIntValue(event.m_Count);
    // The record stores the negative, so a ticked box means the flag is false; SaveToEvent inverts
    // it again.
    m_pFirstEntry->SetValue(!event.m_NoEntryAtStart);
    m_pFirstExit->SetValue(!event.m_NoExitAtStart);
    FillZoneCombo(event.m_IdZone);
}

void CViewReportTimeEvent::SaveToEvent(CMyEvent& event) const
{
    const int kind = m_Trigger.GetData();
    // With no trigger selected the event is left wholly unchanged.
    if (kind < 0)
        return;
    event.m_Type = static_cast<EventTrigger>(kind);
    // Fields hidden for the current kind are saved too, so their values outlast a change of
    // trigger.
    event.m_Duration = m_pDuration->GetIntValue();
    event.m_DurationUnit = m_Unit.m_pChoice->GetSelection();
    event.m_Count = m_pCount->GetIntValue();
    int zone = m_Zone.GetData();
    const CLstZones* zones = m_pProtocol ? &m_pProtocol->m_Zones : nullptr;
    // An id of 0 or one the protocol does not know is replaced by the arena's id, or by 0 when
    // there is no protocol or no arena.
    if (zone == 0 || !zones || !zones->FindObjectById(zone))
    {
        const CDrawObj* arena = zones ? zones->FindArenaObject() : nullptr;
        zone = arena ? arena->GetId() : 0;
    }
    event.m_IdZone = zone;
    event.m_NoEntryAtStart = !m_pFirstEntry->GetValue();
    event.m_NoExitAtStart = !m_pFirstExit->GetValue();
}
