/*
 * Edits the event and action nodes of a diagram, whose settings are held as one record text in the
 * node. In both dialogs BuildControls creates the controls, SetValues parses the text into a
 * member and loads the controls from it, and ApplyValues reads them back and writes a new text to
 * the node. The member also carries what the controls cannot show, so ApplyValues relies on
 * SetValues having run for the same node. A change of trigger or action kind only shows or hides
 * controls and refits the window.
 */
#include "protocol/ui/DlgEvent.h"

#include "controls/FillChoices.h"
#include "controls/MyEdit.h"
#include "core/AppCore.h"
#include "diagram/UMLEntityAction.h"
#include "diagram/UMLEntityEvent.h"
#include "protocol/Protocol.h"
#include "protocol/ZoneChoices.h"
#include "protocol/ui/PageControls.h"
#include "protocol/ui/SourceChoices.h"
#include "zones/DrawObj.h"

#include "LangIds.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

namespace
{

// The trigger texts, by event type from 1.
constexpr int kTriggerTexts[] = {IDS_EVENT_IMMEDIATELY,         IDS_EVENT_AFTER_DURATION,
                                 IDS_EVENT_ACTIVE_DURATION,     IDS_EVENT_INACTIVE_DURATION,
                                 IDS_EVENT_ZONE_ENTER_DURATION, IDS_EVENT_ZONE_ENTER_COUNT,
                                 IDS_EVENT_ZONE_LEAVE_DURATION, IDS_EVENT_ZONE_LEAVE_COUNT};

// The row of the unit list used when the stored unit is not 0 to 2.
constexpr int kMinutes = 1;

// The window takes the size of the controls shown.
void FitToControls(wxDialog& dialog)
{
    if (wxSizer* sizer = dialog.GetSizer())
    {
        // The minimum of the earlier fit is dropped first; SetSizeHints then takes a new one from
        // the controls now shown and resizes the window to it, smaller or larger.
        dialog.SetMinSize(wxDefaultSize);
        sizer->SetSizeHints(&dialog);
    }
    dialog.Layout();
}

// The record of a node's text, as the event's own reader gives it.
const wxString kSeparator = "|";

} // namespace

// ---------------------------------------------------------------------------------------------
// CDlgEvent

void CDlgEvent::BuildControls()
{
    const int gap = FromDIP(7);
    m_pTrigger = new wxChoice(this, IDC_TRIGGER);
    // The type travels as client data and not as the row index, which is one less. The loop bound
    // must match the eight entries of kTriggerTexts.
    for (int type = 1; type <= 8; ++type)
        m_pTrigger->Append(LangString(kTriggerTexts[type - 1]), reinterpret_cast<void*>(wxIntPtr(type)));
    m_pTrigger->SetSelection(0);
    m_pZoneLabel = new wxStaticText(this, IDC_ZONE_LABEL, "Zone :");
    m_pZone = new wxChoice(this, IDC_ZONE);
    m_pTimeLabel = new wxStaticText(this, IDC_TIME_LABEL, "Time :");
    MakeDurationEdit(this, IDC_DURATION, IDC_UNIT, 80, m_pDuration, m_pUnit);
    // The count takes the place of the time, on the same row.
    m_pCountLabel = new wxStaticText(this, IDC_COUNT_LABEL, "No. of times :");
    m_pCount = MakeIntRangeEdit(this, IDC_COUNT, 80, 1, 99999, false);
    m_pEntryAtStart =
        new wxCheckBox(this, IDC_ENTRY_AT_START,
                       "Count the animal's presence in the zone at the first evaluation as an entry");
    m_pExitAtStart =
        new wxCheckBox(this, IDC_EXIT_AT_START,
                       "Count the animal's absence from the zone at the first evaluation as an exit");

    auto* form = new wxFlexGridSizer(2, gap, gap);
    form->AddGrowableCol(1, 1);
    form->Add(new wxStaticText(this, IDC_TRIGGER_LABEL, "Trigger :"), 0, wxALIGN_CENTER_VERTICAL);
    form->Add(m_pTrigger, 1, wxEXPAND);
    form->Add(m_pZoneLabel, 0, wxALIGN_CENTER_VERTICAL);
    form->Add(m_pZone, 1, wxEXPAND);
    // Both labels share one cell, and the value controls another, so the grid keeps two columns.
    // Hidden controls take no room in a sizer, so the time or the count appears at the same place.
    auto* labels = new wxBoxSizer(wxHORIZONTAL);
    labels->Add(m_pTimeLabel, 0, wxALIGN_CENTER_VERTICAL);
    labels->Add(m_pCountLabel, 0, wxALIGN_CENTER_VERTICAL);
    auto* values = new wxBoxSizer(wxHORIZONTAL);
    values->Add(m_pDuration, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    values->Add(m_pUnit, 0, wxALIGN_CENTER_VERTICAL);
    values->Add(m_pCount, 0, wxALIGN_CENTER_VERTICAL);
    form->Add(labels, 0, wxALIGN_CENTER_VERTICAL);
    form->Add(values, 0);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(form, 0, wxEXPAND | wxALL, gap);
    top->Add(m_pEntryAtStart, 0, wxLEFT | wxRIGHT | wxBOTTOM, gap);
    top->Add(m_pExitAtStart, 0, wxLEFT | wxRIGHT | wxBOTTOM, gap);
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxALL, gap);
    FinishLayout(top);
    ShowControlsOfType();

    m_pTrigger->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ShowControlsOfType(); });
    m_pUnit->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnUnitChanged(); });
}

// Null when the node is not an event node or belongs to no protocol; callers must check. The
// result points into the protocol and is not owned here.
const CLstZones* CDlgEvent::Zones() const
{
    const auto* node = dynamic_cast<const CUMLEntityEvent*>(GetEntity());
    return node && node->GetProtocol() ? &node->GetProtocol()->m_Zones : nullptr;
}

// Types 2 to 4 show the time, 5 and 7 the zone and the time, 6 and 8 the zone, the count and their
// own check box. Type 1 shows none of these, and stands in when no row is selected.
void CDlgEvent::ShowControlsOfType()
{
    const int type = GetSelectedData(m_pTrigger, 1);
    const bool zone = type >= 5;
    const bool count = type == 6 || type == 8;
    const bool time = type >= 2 && !count;
    m_pZoneLabel->Show(zone);
    m_pZone->Show(zone);
    m_pTimeLabel->Show(time);
    m_pDuration->Show(time);
    m_pUnit->Show(time);
    m_pCountLabel->Show(count);
    m_pCount->Show(count);
    m_pEntryAtStart->Show(type == 6);
    m_pExitAtStart->Show(type == 8);
    FitToControls(*this);
}

// Gives the duration field the limit that belongs to the chosen unit. SetValues calls it too,
// because selecting a unit in code sends no event.
void CDlgEvent::OnUnitChanged()
{
    m_pDuration->SetDurationMax(m_pUnit->GetSelection());
}

// Does nothing when the node holds no record or the controls have not been built yet.
void CDlgEvent::SetValues()
{
    const auto* node = dynamic_cast<const CUMLRecordEntity*>(GetEntity());
    if (!node || !m_pTrigger)
        return;
    // Starts from the defaults, so nothing of a node shown earlier remains.
    m_Event.Reset();
    m_Event.FromText(node->GetRecordText(), kSeparator);
    // Looks for the row by its type number; a type that has no row leaves the selection unchanged.
    for (unsigned i = 0; i < m_pTrigger->GetCount(); ++i)
        if (int(wxIntPtr(m_pTrigger->GetClientData(i))) == static_cast<int>(m_Event.m_Type))
            m_pTrigger->SetSelection(int(i));
    m_pUnit->SetSelection(m_Event.m_DurationUnit >= 0 && m_Event.m_DurationUnit <= 2 ? m_Event.m_DurationUnit
                                                                                     : kMinutes);
    // The limit must follow the new unit before the duration is set, or the value would meet the
    // limit of the unit shown before.
    OnUnitChanged();
    m_pDuration->SetIntValue(m_Event.m_Duration);
    m_pCount->SetIntValue(m_Event.m_Count);
    // The event stores the negative, the box asks the positive; ApplyValues turns both flags round
    // again.
    m_pEntryAtStart->SetValue(!m_Event.m_NoEntryAtStart);
    m_pExitAtStart->SetValue(!m_Event.m_NoExitAtStart);
    m_pZone->Clear();
    if (const CLstZones* zones = Zones())
    {
        // GetZoneChoices selects the first row when it cannot list the id. The check after it
        // removes that selection, so another zone does not silently take the place of the stored
        // one.
        const tChoiceList choices = GetZoneChoices(*zones, m_Event.m_IdZone, -1);
        FillChoices(m_pZone, choices);
        // A zone deleted since is chosen by nobody: OK then falls back on the arena.
        if (std::none_of(choices.m_Entries.begin(), choices.m_Entries.end(),
                         [this](const tChoiceEntry& entry) { return entry.m_Data == m_Event.m_IdZone; }))
            m_pZone->SetSelection(wxNOT_FOUND);
    }
    ShowControlsOfType();
}

bool CDlgEvent::ApplyValues()
{
    auto* node = dynamic_cast<CUMLRecordEntity*>(GetEntity());
    if (!node)
        return true;
    // Without a selected trigger the event is written back with the values SetValues read.
    if (m_pTrigger->GetSelection() >= 0)
    {
        m_Event.m_Type =
            static_cast<EventTrigger>(GetSelectedData(m_pTrigger, static_cast<int>(m_Event.m_Type)));
        m_Event.m_Duration = m_pDuration->GetIntValue();
        m_Event.m_DurationUnit = m_pUnit->GetSelection();
        m_Event.m_Count = m_pCount->GetIntValue();
        m_Event.m_IdZone = GetSelectedData(m_pZone, -1);
        // A zone deleted since leaves the event on the arena.
        const CLstZones* zones = Zones();
        // With no zone selected the id is -1. If the layer holds no such object it becomes 0, and
        // the next step replaces 0 with the arena's id; it stays 0 when there is no arena. This
        // also runs for triggers that use no zone.
        if (zones && zones->FindObjectById(m_Event.m_IdZone) == nullptr)
            m_Event.m_IdZone = 0;
        if (m_Event.m_IdZone == 0 && zones)
            if (const CDrawObj* arena = zones->FindArenaObject())
                m_Event.m_IdZone = arena->GetId();
        m_Event.m_NoEntryAtStart = !m_pEntryAtStart->GetValue();
        m_Event.m_NoExitAtStart = !m_pExitAtStart->GetValue();
    }
    // Must use the separator SetValues parses with, or the node's text could not be read again.
    node->SetRecordText(m_Event.ToText(kSeparator));
    return true;
}

// ---------------------------------------------------------------------------------------------
// CDlgAction

void CDlgAction::BuildControls()
{
    const int gap = FromDIP(7);
    m_pKind = new wxChoice(this, IDC_KIND);
    FillChoices(m_pKind, GetActionKindChoices());
    // Recording from an action is not offered: the box stays hidden, and keeps what was stored.
    m_pRecord = new wxCheckBox(this, IDC_RECORD, "Start recording video");
    m_pRecord->Hide();
    m_pFormatLabel = new wxStaticText(this, IDC_FORMAT_LABEL, "Format :");
    m_pFormat = new wxChoice(this, IDC_FORMAT);
    FillChoices(m_pFormat, GetCodecChoices(0));
    // No format is chosen until SetValues fills the list for the stored code.
    m_pFormat->SetSelection(wxNOT_FOUND);

    auto* form = new wxFlexGridSizer(2, gap, gap);
    form->AddGrowableCol(1, 1);
    form->Add(new wxStaticText(this, wxID_ANY, LangString(IDS_ACTION_LABEL)), 0, wxALIGN_CENTER_VERTICAL);
    form->Add(m_pKind, 1, wxEXPAND);
    form->Add(m_pFormatLabel, 0, wxALIGN_CENTER_VERTICAL);
    form->Add(m_pFormat, 1, wxEXPAND);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(form, 0, wxEXPAND | wxALL, gap);
    top->Add(m_pRecord, 0, wxLEFT | wxRIGHT | wxBOTTOM, gap);
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxALL, gap);
    FinishLayout(top);
    UpdateControls();

    m_pKind->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { UpdateControls(); });
    m_pRecord->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateControls(); });
}

// The format shows for kind 2, and for kind 0 when recording is set. The hidden box still counts
// here: its value comes from the stored record.
void CDlgAction::UpdateControls()
{
    m_pRecord->Hide();
    const int kind = GetSelectedData(m_pKind, -1);
    const bool format = (kind == 0 && m_pRecord->GetValue()) || kind == 2;
    m_pFormatLabel->Show(format);
    m_pFormat->Show(format);
    FitToControls(*this);
}

void CDlgAction::SetValues()
{
    const auto* node = dynamic_cast<const CUMLRecordEntity*>(GetEntity());
    if (!node || !m_pKind)
        return;
    m_Action = CAction();
    m_Action.ParseParams(node->GetRecordText());
    for (unsigned i = 0; i < m_pKind->GetCount(); ++i)
        if (int(wxIntPtr(m_pKind->GetClientData(i))) == m_Action.m_Kind)
            m_pKind->SetSelection(int(i));
    m_pRecord->SetValue(m_Action.m_Record);
    // The list is built again for the stored code. Kind, record box and formats must all be loaded
    // before UpdateControls, which decides from the first two what to show.
    FillChoices(m_pFormat, GetCodecChoices(m_Action.m_Fourcc));
    UpdateControls();
}

// A list without a selected row leaves the stored kind or format as it was, so opening the dialog
// and pressing OK does not lose a value the lists cannot show.
bool CDlgAction::ApplyValues()
{
    auto* node = dynamic_cast<CUMLRecordEntity*>(GetEntity());
    if (!node)
        return true;
    if (m_pKind->GetSelection() >= 0)
        m_Action.m_Kind = GetSelectedData(m_pKind, m_Action.m_Kind);
    // The box is hidden, so this returns the flag SetValues put there.
    m_Action.m_Record = m_pRecord->GetValue();
    if (m_pFormat->GetSelection() >= 0)
        m_Action.m_Fourcc = std::uint32_t(GetSelectedData(m_pFormat, int(m_Action.m_Fourcc)));
    node->SetRecordText(m_Action.FormatParams());
    return true;
}
