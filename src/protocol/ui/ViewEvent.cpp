/*
 * Builds and runs the page on which a protocol's flow is drawn, keeping the drawing and the
 * protocol's text form in step. Stored or preset text goes through RebuildFromText into the
 * editor's container, and every event in it is then given the protocol. The tool handlers go the
 * other way: they prepare a new node or link and hand it to the editor to be drawn. SaveToProtocol
 * reads the container back as text, from which the protocol builds its events and actions. The
 * edit for the maximum duration depends on the unit chosen, so the unit is settled before the
 * value is loaded.
 */
#include "protocol/ui/ViewEvent.h"

#include "controls/MyEdit.h"
#include "controls/Translate.h"
#include "core/AppCore.h"
#include "diagram/UMLEntityAction.h"
#include "diagram/UMLEntityContainer.h"
#include "diagram/UMLEntityEvent.h"
#include "diagram/UMLLineSegment.h"
#include "diagram/ui/UMLEditor.h"
#include "platform/ui/MenuIds.h"
#include "protocol/Action.h"
#include "protocol/Protocol.h"
#include "protocol/ui/DlgEvent.h"
#include "protocol/ui/PageControls.h"
#include "protocol/ui/ProtocolUi.h"

#include "LangIds.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>

namespace
{

// The two presets that start tracking, before the second one's condition.
const wxString kPresetStart =
    "uml_startstop:24.000000,96.000000,82.000000,174.000000,Start,3,0,1;"
    "uml_event:144.000000,72.000000,344.000000,192.000000,Event,10,0,%s;"
    "uml_action:288.000000,248.000000,464.000000,360.000000,Action,38,0,0|2|0|0|877677894|1|-1|1|;"
    "uml_line:80.000000,136.000000,144.000000,136.000000,,206,0,,,3,10,2,1,1,Arial,16777215,,,40,64,,;"
    "uml_line:240.000000,192.000000,240.000000,296.000000,,255,0,,,10,267,8,16,0,Arial,16777215,,,96,0,,;"
    "uml_line:240.000000,296.000000,288.000000,296.000000,,267,0,,,255,38,32,1,1,Arial,16777215,,,0,48,,;";
// The second half of the longest preset. Its first link leaves from node 10, the event defined in
// kPresetStart, so it only makes sense appended to that text, and its own ids (342, 509, 901, 922,
// 924) must stay distinct from the ones used there.
const wxString kPresetStop =
    "uml_event:472.000000,72.000000,656.000000,208.000000,,342,0,1|6|2|3|1|1|1|-1|0|;"
    "uml_action:632.000000,248.000000,808.000000,360.000000,Action,509,0,0|2|1|0|877677894|1|-1|1|;"
    "uml_line:344.000000,128.000000,472.000000,128.000000,,901,0,,,10,342,2,1,1,Arial,16777215,,,56,56,,;"
    "uml_line:560.000000,208.000000,560.000000,312.000000,,922,0,,,342,924,8,16,0,Arial,16777215,,,88,0,,;"
    "uml_line:560.000000,312.000000,632.000000,312.000000,,924,0,,,922,509,32,1,1,Arial,16777215,,,0,64,,;";

} // namespace

// Fills the one %s in kPresetStart with the parameters of the first event. An id that is no preset
// gives an empty text, which LoadPreset takes as nothing to do.
wxString CViewEvent::PresetText(int itemId)
{
    switch (itemId)
    {
    case ID_PRESET_IMMEDIATE:
        return wxString::Format(kPresetStart, "1|1|1|20|0|1|2|-1|0|");
    case ID_PRESET_AFTER_CONDITION:
        return wxString::Format(kPresetStart, "1|1|2|20|30|2|2|-1|0|");
    case ID_PRESET_CONDITION_AND_DELAY:
        // kPresetStop is added after formatting, so it never passes through Format as part of the
        // format string.
        return wxString::Format(kPresetStart, "1|1|2|20|30|2|2|-1|0|") + kPresetStop;
    default:
        return wxString();
    }
}

// The order matters: the editor, the dialogs and the duration controls must exist before the
// protocol's diagram and maximum duration are loaded into them. The handlers are bound last, and
// the loading calls those it needs directly.
CViewEvent::CViewEvent(const tProtocolPageContext& context)
    : wxPanel(context.m_pParent, IDD), m_Protocol(*context.m_pProtocol)
{
    const int gap = FromDIP(7);
    auto* select = new wxBitmapToggleButton(this, IDC_SELECT, ProtocolBitmap(338));
    auto* event = new wxBitmapToggleButton(this, IDC_ADD_EVENT, ProtocolBitmap(456));
    event->SetToolTip(LangString(IDS_ADD_AN_EVENT));
    auto* action = new wxBitmapToggleButton(this, IDC_ADD_ACTION, ProtocolBitmap(459));
    action->SetToolTip(LangString(IDS_ADD_AN_ACTION));
    auto* link = new wxToggleButton(this, IDC_ADD_LINK, LangString(IDS_ADD_A_LINK));
    link->SetToolTip(LangString(IDS_ADD_A_LINK));
    m_Tools = {select, event, action, link};
    auto* presets = new wxButton(this, IDC_PRESETS, "Preset flows");
    m_pMaxCheck = new wxCheckBox(this, IDC_MAX_CHECK, "Maximum duration :");
    MakeDurationEdit(this, IDC_MAX, IDC_MAX_UNIT, 70, m_pMax, m_pMaxUnit);

    m_pEditor = new CUMLEditor();
    m_pEditor->Create(0, wxRect(0, 0, 400, 300), this);
    m_pEditor->SetVirtualSize({1600, 900});
    // The lambda reads the dialog members when it is called, not here, so both dialogs must be set
    // before the first object reaches AttachDialog.
    m_pEditor->SetPropertyDialogAttacher([this](CDiagramEntity& object) { AttachDialog(object); });
    // One dialog of each kind serves all the nodes of that kind; it is not created per node.
    m_pEventDialog = new CDlgEvent();
    m_pActionDialog = new CDlgAction();

    auto* tools = new wxBoxSizer(wxHORIZONTAL);
    for (wxWindow* tool : m_Tools)
        tools->Add(tool, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap / 2);
    tools->Add(presets, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
    tools->AddStretchSpacer();
    tools->Add(m_pMaxCheck, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    tools->Add(m_pMax, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    tools->Add(m_pMaxUnit, 0, wxALIGN_CENTER_VERTICAL);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(tools, 0, wxEXPAND | wxALL, gap);
    top->Add(m_pEditor, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    SetSizer(top);
    TranslateDialog(AppCore().m_LangDb, this, IDD);
    CheckTool(IDC_SELECT);

    RebuildFromText(m_Protocol.m_Diagram);
    LoadMaxDuration(m_Protocol);

    Bind(
        wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { OnSelectTool(); }, IDC_SELECT);
    Bind(
        wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { OnAddEvent(); }, IDC_ADD_EVENT);
    Bind(
        wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { OnAddAction(); }, IDC_ADD_ACTION);
    Bind(
        wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { OnAddLink(); }, IDC_ADD_LINK);
    m_pMaxCheck->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnMaxDurationCheck(); });
    m_pMaxUnit->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnMaxUnitChanged(); });
    presets->Bind(wxEVT_BUTTON,
                  [this, presets](wxCommandEvent&)
                  {
                      // PopupMenu returns only once the menu is closed, so the menu can be owned
                      // by this scope. The button's height as y offset opens it just below the
                      // button.
                      const std::unique_ptr<wxMenu> menu = MakePresetMenu();
                      presets->PopupMenu(menu.get(), 0, presets->GetSize().y);
                  });
    // The binding covers a range of ids, while the presets are 33142, 33144 and 33146. An id in
    // between yields an empty text in PresetText and changes nothing.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent& command) { LoadPreset(platform::FromMenuId(command.GetId())); },
        platform::ToMenuId(ID_PRESET_IMMEDIATE), platform::ToMenuId(ID_PRESET_CONDITION_AND_DELAY));
}

CViewEvent::~CViewEvent()
{
    // A dialog never shown has no window, and no parent to take it away.
    for (wxDialog* dialog : {static_cast<wxDialog*>(m_pEventDialog), static_cast<wxDialog*>(m_pActionDialog)})
        if (dialog->GetHandle() == nullptr)
            delete dialog;
}

CUMLEntityContainer* CViewEvent::GetContainer() const
{
    return m_pEditor->GetUMLContainer();
}

int CViewEvent::GetNextNodeId() const
{
    return GetContainer()->GetNextFlowId();
}

std::unique_ptr<wxMenu> CViewEvent::MakePresetMenu() const
{
    auto menu = std::make_unique<wxMenu>();
    menu->Append(platform::ToMenuId(ID_PRESET_IMMEDIATE), "Immediate start");
    menu->Append(platform::ToMenuId(ID_PRESET_AFTER_CONDITION), "Start after a condition");
    menu->Append(platform::ToMenuId(ID_PRESET_CONDITION_AND_DELAY),
                 "Start after a condition, end after a delay");
    TranslateMenu(AppCore().m_LangDb, menu.get(), IDM_PRESETS);
    return menu;
}

// An event needs the protocol as well as its dialog, so it gets both here. Objects that are
// neither events nor actions, such as links, are left as they are.
void CViewEvent::AttachDialog(CDiagramEntity& object)
{
    if (auto* event = dynamic_cast<CUMLEntityEvent*>(&object))
    {
        event->SetProtocol(&m_Protocol);
        object.SetPropertyDialog(m_pEventDialog, CDlgEvent::IDD);
    }
    else if (dynamic_cast<CUMLEntityAction*>(&object))
        object.SetPropertyDialog(m_pActionDialog, CDlgAction::IDD);
}

// Events that come from loaded text have not passed through OnAddEvent, which sets the protocol on
// new ones, so this makes up for it after each load.
void CViewEvent::GiveZonesToEvents()
{
    CUMLEntityContainer* container = GetContainer();
    for (int i = 0; i < container->GetSize(); ++i)
        if (auto* event = dynamic_cast<CUMLEntityEvent*>(container->GetAt(i)))
            event->SetProtocol(&m_Protocol);
}

void CViewEvent::RebuildFromText(const wxString& text)
{
    // A text made only of separators and white space, such as "; ;", counts as empty too.
    if (text.find_first_not_of("; \t\r\n") == wxString::npos)
        return;
    GetContainer()->LoadDiagramText(text);
    GiveZonesToEvents();
    m_pEditor->Refresh();
}

void CViewEvent::SaveToProtocol(CProtocol& protocol)
{
    CUMLEntityContainer* container = GetContainer();
    // Must come before GetDiagramText: it writes the links into the nodes' own fields, and the
    // text taken next would otherwise carry outdated ones.
    container->FillPrecedingIds();
    protocol.BuildEventsActionsFromFlow(container->GetDiagramText());
    // -1 stands for no limit, the same value LoadMaxDuration tests for. The unit is stored even
    // when the box is clear.
    protocol.m_MaxDuration = m_pMaxCheck->GetValue() ? m_pMax->GetIntValue() : -1;
    protocol.m_MaxTypeDuration = m_pMaxUnit->GetSelection();
}

// Works in the order unit, bound, value, visibility. Selecting the unit from code sends no event,
// so OnMaxUnitChanged is called by hand to set the bound of the edit before the value goes in. A
// duration of -1 clears the box, puts 0 in the edit and hides both controls; a unit outside 0 to 2
// leaves the current selection alone.
void CViewEvent::LoadMaxDuration(const CProtocol& protocol)
{
    const bool limited = protocol.m_MaxDuration != -1;
    m_pMaxCheck->SetValue(limited);
    if (limited && protocol.m_MaxTypeDuration >= 0 && protocol.m_MaxTypeDuration <= 2)
        m_pMaxUnit->SetSelection(protocol.m_MaxTypeDuration);
    OnMaxUnitChanged();
    m_pMax->SetIntValue(limited ? protocol.m_MaxDuration : 0);
    OnMaxDurationCheck();
}

void CViewEvent::OnMaxDurationCheck()
{
    const bool shown = m_pMaxCheck->GetValue();
    m_pMax->Show(shown);
    m_pMaxUnit->Show(shown);
    // Hidden controls give up their place in the sizer only when it is laid out again.
    Layout();
}

void CViewEvent::OnMaxUnitChanged()
{
    m_pMax->SetDurationMax(m_pMaxUnit->GetSelection());
}

// Sets every tool, not just the chosen one, so the previous one is released. It also presses a
// tool again when the user clicks the one already checked, which would otherwise toggle off.
// SetValue sends no toggle event, so the handlers are not entered again.
void CViewEvent::CheckTool(int id)
{
    for (wxWindow* tool : m_Tools)
    {
        const bool checked = tool->GetId() == id;
        if (auto* toggle = dynamic_cast<wxToggleButton*>(tool))
            toggle->SetValue(checked);
        else if (auto* bitmapToggle = dynamic_cast<wxBitmapToggleButton*>(tool))
            bitmapToggle->SetValue(checked);
    }
}

int CViewEvent::GetCheckedTool() const
{
    for (wxWindow* tool : m_Tools)
    {
        if (auto* toggle = dynamic_cast<wxToggleButton*>(tool); toggle && toggle->GetValue())
            return tool->GetId();
        if (auto* bitmapToggle = dynamic_cast<wxBitmapToggleButton*>(tool);
            bitmapToggle && bitmapToggle->GetValue())
            return tool->GetId();
    }
    // No tool is pressed; CheckTool leaves this state only when given an id that is not among the
    // tools.
    return -1;
}

void CViewEvent::OnSelectTool()
{
    // Passing no object leaves the editor with nothing to draw.
    m_pEditor->StartDrawingObject(nullptr);
    CheckTool(IDC_SELECT);
}

void CViewEvent::OnAddEvent()
{
    CheckTool(IDC_ADD_EVENT);
    auto event = std::make_unique<CUMLEntityEvent>();
    // The flow id is set when the tool is chosen, before the shape is drawn, so links and saved
    // text can refer to the node from the start.
    event->SetFlowId(GetContainer()->TakeFlowId());
    event->SetProtocol(&m_Protocol);
    m_pEditor->StartDrawingObject(std::move(event));
}

void CViewEvent::OnAddAction()
{
    CheckTool(IDC_ADD_ACTION);
    // The first action starts tracking; once one does, the next stops it.
    bool starts = false;
    CUMLEntityContainer* container = GetContainer();
    for (int i = 0; i < container->GetSize(); ++i)
        if (auto* node = dynamic_cast<CUMLEntityAction*>(container->GetAt(i)))
        {
            // A node keeps its parameters only as record text here, so they are parsed to read the
            // kind. Kind 0 starts tracking: a drawing with kinds 0 and 1 makes the next action a
            // 1, while one holding only a 1 makes it a 0.
            CAction existing;
            existing.ParseParams(node->GetRecordText());
            starts = starts || existing.m_Kind == 0;
        }
    auto node = std::make_unique<CUMLEntityAction>();
    CAction action;
    // The new node's own default text is parsed and written back, so only the kind changes and the
    // other parameters keep their defaults.
    action.ParseParams(node->GetRecordText());
    action.m_Kind = starts ? 1 : 0;
    node->SetRecordText(action.FormatParams());
    node->SetFlowId(container->TakeFlowId());
    m_pEditor->StartDrawingObject(std::move(node));
}

void CViewEvent::OnAddLink()
{
    CheckTool(IDC_ADD_LINK);
    m_pEditor->StartDrawingObject(std::make_unique<CUMLLineSegment>());
}

void CViewEvent::LoadPreset(int itemId)
{
    const wxString text = PresetText(itemId);
    if (text.empty())
        return;
    // Takes the same path as the stored diagram, so the events of a preset get the protocol as
    // well.
    RebuildFromText(text);
    Refresh();
}
