/*
 * Shows the settings of one zone in controls and copies them back into the zone object at OK. The
 * constructor fills the controls from the zone and hides what does not apply to an arena or a
 * ruler; the click handlers then decide again which parts are visible and refit the window.
 * Whether the zone may be hidden is settled in two steps: a tick is refused while something in the
 * protocol still uses the zone, and a margin overlap shows a warning during editing and blocks OK.
 * The overlap test works on the zone objects themselves, building their margin regions while the
 * dialog is still open. TransferDataFromWindow runs its checks before it writes the name, the
 * entry settings and the look of the zone.
 */
#include "zones/ui/DlgZone.h"

#include "controls/MyColorButton.h"
#include "controls/MyEdit.h"
#include "controls/StyleCombos.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "core/Localisation.h"
#include "platform/UiServices.h"
#include "platform/ui/ImageConvert.h"
#include "protocol/Protocol.h"
#include "zones/DrawBoolean.h"
#include "zones/LstZones.h"
#include "zones/ui/ZoneHelp.h"

#include "LangIds.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace
{

constexpr unsigned kHatchBackwardDiagonal = 3; // HS_BDIAGONAL

// The entry modes in the list's order.
constexpr int kEntryModes[3] = {0, 2, 1};

} // namespace

wxStaticText* WrappedLabel(wxWindow* parent, int dialogId, int id, const wxString& english, int width)
{
    // Translated here, not with the dialog: the toolkit lays a window out at its first size, so
    // the label must be wrapped before then.
    wxString text;
    // The text is looked up by dialog and control id, and an empty result falls back to the
    // English wording. The id serves the lookup alone: the label itself is created with wxID_ANY,
    // so it cannot be found by that id later.
    GetLangDialogString(AppCore().m_LangDb, text, dialogId, id);
    auto* label = new wxStaticText(parent, wxID_ANY, text.empty() ? english : text);
    label->Wrap(width);
    return label;
}

namespace
{

// Both conditions count: an event whose type does not watch a zone may still carry a zone number,
// and that number must not make the zone look used.
bool IsZoneEvent(const CMyEvent& event, int zoneId)
{
    return WatchesZone(event.m_Type) && event.m_IdZone == zoneId;
}

} // namespace

void PrepareZoneColorButton(CMyColorButton* button)
{
    // The automatic colour is drawn here, once per prepared button, so two buttons of the same
    // dialog can offer different ones.
    button->EnableAutomaticButton(LangString(IDS_AUTOMATIC), GetRandomColor());
    button->EnableOtherButton(LangString(IDS_OTHER));
    button->SetColumnsNumber(10);
}

// Creates the controls as children of the parent and hands back the two that the caller must read
// later, through the reference parameters. The returned sizer still has to be added to the
// caller's own layout.
wxSizer* MakeFillGroup(wxWindow* parent, int colourId, const CDrawObj& zone, CMyColorButton*& colour,
                       CStyleBrushCombo*& type)
{
    const int gap = parent->FromDIP(6);
    auto* box = new wxStaticBoxSizer(new wxStaticBox(parent, 1272, " Background "), wxVERTICAL);
    colour = new CMyColorButton(parent, colourId);
    type = new CStyleBrushCombo(parent, 1048, wxDefaultPosition, parent->FromDIP(wxSize(150, -1)));
    auto* grid = new wxFlexGridSizer(2, gap, gap);
    grid->Add(new wxStaticText(parent, 1273, "Color :"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(colour, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxStaticText(parent, 1262, "Type :"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(type, 0, wxALIGN_CENTER_VERTICAL);
    box->Add(grid, 0, wxALL, gap);
    PrepareZoneColorButton(colour);
    colour->SetColor(zone.m_LogBrush.BkgColor);
    // The list holds its own copy of the colour, separate from the button's. Whoever changes the
    // button afterwards has to set this copy too and refresh the list, as the button handler in
    // the constructor does.
    type->m_crColor = zone.m_LogBrush.BkgColor;
    type->InitStyles();
    type->SelectStyle(ZoneBrushToListStyle(zone.m_LogBrush.BkgStyle),
                      static_cast<int>(zone.m_LogBrush.BkgHatch));
    return box;
}

void StoreFill(CDrawObj& zone, const CMyColorButton* colour, const CStyleBrushCombo* type)
{
    // The list item is an index into two parallel arrays, one with the style and one with the
    // hatch. With no selection the index is -1: the zone then keeps its fill type and hatch, and
    // just the colour below is stored.
    const int item = type->GetSelection();
    if (item >= 0 && item < CStyleBrushCombo::kMaxItems)
    {
        zone.SetFillStyle(ListStyleToZoneBrush(type->m_nStyles[static_cast<size_t>(item)]));
        zone.SetHatchStyle(static_cast<std::uintptr_t>(type->m_nHatches[static_cast<size_t>(item)]));
    }
    zone.SetFillColor(colour->GetColor());
}

CMyEdit* MakePercentEdit(wxWindow* parent, int id)
{
    return MakeIntRangeEdit(parent, id, 50, 0, 100, true);
}

// The captions are appended in the order of kEntryModes, which is not the numeric order of the
// modes: mode 2 is item 1 and mode 1 is item 2. A new caption needs its mode at the same place in
// that array, and the count of 3 here and in GetEntryModeOfList raised.
void FillEntryModeList(wxChoice* list, int mode)
{
    list->Clear();
    for (const int id : {IDS_POSITION_CENTER, IDS_POSITION_AREA_PERCENT, IDS_POSITION_HEAD})
        list->Append(LangString(id));
    // A mode that is not in the table leaves the first item selected.
    int item = 0;
    for (int i = 0; i < 3; ++i)
        if (kEntryModes[i] == mode)
            item = i;
    list->SetSelection(item);
}

int GetEntryModeOfList(const wxChoice* list)
{
    // No selection gives -1, which is answered with mode 0, the same mode that FillEntryModeList
    // falls back to.
    const int item = list->GetSelection();
    return item >= 0 && item < 3 ? kEntryModes[item] : 0;
}

bool CheckEntrySettings(CProtocol* protocol, int mode, int entry, int& exit, wxWindow* exitEdit)
{
    if (mode != 2)
    {
        // The exit percentage is not used as typed in these modes but must not stay above the
        // entry. Entry 50 with exit 70 gives exit 50, while exit 30 is kept. The caller gets the
        // result through the reference and has to store that value.
        exit = std::min(exit, entry);
        // The question comes up just for the head mode with detection still off, and is skipped
        // without a protocol. OK switches detection on in the protocol itself; any other answer
        // refuses the settings and leaves the protocol alone.
        if (mode == 1 && protocol != nullptr && !protocol->m_HeadDetection)
        {
            if (platform::Ui().MessageBox(LangString(IDS_MSG_HEAD_DETECTION_OFF),
                                          LangString(IDS_CONFIRMATION), MB_OKCANCEL | MB_ICONWARNING) != IDOK)
                return false;
            protocol->m_HeadDetection = true;
        }
        return true;
    }
    // Equal values pass: entry 50 accepts exit 50 and refuses 51. Here the exit is not corrected
    // silently, because in this mode both percentages are on screen and the user has to decide.
    if (exit <= entry)
        return true;
    platform::Ui().MessageBox(LangString(IDS_MSG_VALUE_ENTERED_EXIT_PERCENTAGE), LangString(IDS_ERROR),
                              MB_OK | MB_ICONWARNING);
    if (exitEdit != nullptr)
        exitEdit->SetFocus();
    return false;
}

// A brush other than solid or hatched is shown as hollow. Together with ListStyleToZoneBrush,
// which has the same fallback, the way there and back is exact for the three known values.
int ZoneBrushToListStyle(unsigned brush)
{
    if (brush == kBrushSolid)
        return CStyleBrushCombo::STYLE_SOLID;
    if (brush == kBrushHatched)
        return CStyleBrushCombo::STYLE_HATCHED;
    return CStyleBrushCombo::STYLE_HOLLOW;
}

unsigned ListStyleToZoneBrush(int style)
{
    if (style == CStyleBrushCombo::STYLE_SOLID)
        return kBrushSolid;
    if (style == CStyleBrushCombo::STYLE_HATCHED)
        return kBrushHatched;
    return kBrushHollow;
}

// The zone must not be null, as it is read at once; protocol and layer may be, and the methods
// that use them test for it. The dialog keeps plain pointers and deletes none of them, so all
// three must outlive it. The order of the steps matters: create and arrange the controls, set the
// values, bind the handlers, hide parts, then do the first layout.
CDlgZone::CDlgZone(wxWindow* parent, CProtocol* protocol, CLstZones* layer, CDrawObj* zone, bool isNew)
    // Resizable: the toolkit never shrinks a fixed-size window below its first size, and the window
    // narrows when the zone becomes the arena.
    : CPositionDialog(parent, IDD, "Zone properties", wxString(), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_pProtocol(protocol), m_pLayer(layer), m_pZone(zone), m_bNew(isNew)
{
    const int gap = FromDIP(6);
    const int margin = FromDIP(12);
    m_strArenaWord = LangString(IDS_ARENA);
    // The stored name, not the displayed one, is kept so that OnArenaClicked can tell a name
    // nobody has touched from a typed one.
    m_strOpeningName = zone->m_Name;
    const bool arenaOrRuler = zone->IsArenaOrRuler();
    const bool ruler = zone->IsRuler();

    // Left side: name, main arena, outline, fill.
    m_pName = new wxTextCtrl(this, IDC_NAME, wxString(), wxDefaultPosition, FromDIP(wxSize(220, -1)));
    m_pArena = new wxCheckBox(this, IDC_ARENA, "This zone is the main arena");
    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    nameRow->Add(new wxStaticText(this, IDC_NAME_LABEL, "Name :"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    nameRow->Add(m_pName, 1, wxALIGN_CENTER_VERTICAL);

    auto* borderBox = new wxStaticBoxSizer(new wxStaticBox(this, IDC_BORDER_BOX, " Border "), wxVERTICAL);
    wxWindow* borderParent = borderBox->GetStaticBox();
    m_pLineColor = new CMyColorButton(borderParent, IDC_LINE_COLOR);
    m_pWidth = new wxSpinCtrl(borderParent, IDC_WIDTH, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                              wxSP_ARROW_KEYS, 1, 5, 1);
    auto* borderGrid = new wxFlexGridSizer(2, gap, gap);
    borderGrid->Add(new wxStaticText(borderParent, IDC_LINE_COLOR_LABEL, "Color :"), 0,
                    wxALIGN_CENTER_VERTICAL);
    borderGrid->Add(m_pLineColor, 0, wxALIGN_CENTER_VERTICAL);
    borderGrid->Add(new wxStaticText(borderParent, IDC_WIDTH_LABEL, "Width :"), 0, wxALIGN_CENTER_VERTICAL);
    borderGrid->Add(m_pWidth, 0, wxALIGN_CENTER_VERTICAL);
    borderBox->Add(borderGrid, 0, wxALL, gap);

    wxSizer* fillBox = MakeFillGroup(this, IDC_FILL_COLOR, *zone, m_pFillColor, m_pFillType);
    m_pFillSizer = fillBox;

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(nameRow, 0, wxEXPAND | wxBOTTOM, gap);
    left->Add(m_pArena, 0, wxBOTTOM, gap);
    left->Add(borderBox, 0, wxEXPAND | wxBOTTOM, gap);
    left->Add(fillBox, 0, wxEXPAND);

    // Right side: entry settings, hidden zone, fixed position.
    auto* entryBox =
        new wxStaticBoxSizer(new wxStaticBox(this, IDC_ENTRY_BOX, " Zone entry settings "), wxVERTICAL);
    // Siblings of the box: the toolkit sizes a box by where its own children once stood, and the
    // long labels stand wide until they are wrapped.
    wxWindow* entryParent = this;
    m_pEntry = new wxChoice(entryParent, IDC_ENTRY, wxDefaultPosition, FromDIP(wxSize(300, -1)));
    m_pPercentEntry = MakePercentEdit(entryParent, IDC_PERCENT_ENTRY);
    m_pPercentExit = MakePercentEdit(entryParent, IDC_PERCENT_EXIT);
    const int wrap = FromDIP(300);
    auto* entryLabel = WrappedLabel(
        entryParent, IDD, IDC_PERCENT_ENTRY_LABEL,
        "Minimum percentage of the animal that must be in the zone for an entry to occur :", wrap);
    auto* exitLabel =
        WrappedLabel(entryParent, IDD, IDC_PERCENT_EXIT_LABEL,
                     "Minimum percentage of the animal that must remain in the zone for an exit NOT "
                     "to occur ( must be less than percentage for entry ) :",
                     wrap);
    entryBox->Add(new wxStaticText(entryParent, IDC_ENTRY_LABEL, "Consider entry into the zone using :"), 0,
                  wxLEFT | wxRIGHT | wxTOP, gap);
    entryBox->Add(m_pEntry, 0, wxEXPAND | wxALL, gap);
    auto* percents = new wxFlexGridSizer(2, gap, gap);
    percents->AddGrowableCol(0);
    percents->Add(entryLabel, 1, wxALIGN_CENTER_VERTICAL);
    percents->Add(m_pPercentEntry, 0, wxALIGN_CENTER_VERTICAL);
    percents->Add(exitLabel, 1, wxALIGN_CENTER_VERTICAL);
    percents->Add(m_pPercentExit, 0, wxALIGN_CENTER_VERTICAL);
    entryBox->Add(percents, 0, wxEXPAND | wxALL, gap);
    m_pPercentLines = percents;

    m_pHidden = new wxCheckBox(this, IDC_HIDDEN, "This zone is a hidden zone");
    m_pWarning = new wxBitmapButton(this, IDC_OVERLAP_WARNING,
                                    platform::MatToBitmap(CResourceFolder::Default().LoadBitmap(357)));
    // The same text is shown as a message when OK is refused for an overlap.
    m_pWarning->SetToolTip(LangString(IDS_MSG_HIDDEN_ZONE_OVERLAP));
    auto* hiddenRow = new wxBoxSizer(wxHORIZONTAL);
    hiddenRow->Add(m_pHidden, 1, wxALIGN_CENTER_VERTICAL);
    hiddenRow->Add(m_pWarning, 0, wxALIGN_CENTER_VERTICAL);
    auto* hiddenLabel =
        WrappedLabel(this, IDD, IDC_HIDDEN_LABEL,
                     "When the animal is not detected, it is considered in the zone if its last "
                     "known position is less than :",
                     wrap);
    m_pDistance = MakeIntRangeEdit(this, IDC_HIDDEN_DISTANCE, 60, 0, 10000, true);
    m_pUnit = new wxChoice(this, IDC_HIDDEN_UNIT, wxDefaultPosition, FromDIP(wxSize(90, -1)));
    auto* distanceRow = new wxBoxSizer(wxHORIZONTAL);
    distanceRow->Add(m_pDistance, 0, wxALIGN_CENTER_VERTICAL);
    distanceRow->Add(m_pUnit, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
    distanceRow->Add(new wxStaticText(this, IDC_HIDDEN_AFTER, "from the zone"), 0,
                     wxALIGN_CENTER_VERTICAL | wxLEFT, gap);
    auto* distanceLine = new wxBoxSizer(wxVERTICAL);
    distanceLine->Add(hiddenLabel, 0, wxBOTTOM, gap);
    distanceLine->Add(distanceRow, 0);
    m_pDistanceLine = distanceLine;
    m_pFixed =
        new wxCheckBox(this, IDC_FIXED_POSITION, "The position of the zone is the same for all the tests");

    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(entryBox, 0, wxEXPAND | wxBOTTOM, gap);
    right->Add(hiddenRow, 0, wxEXPAND | wxBOTTOM, gap);
    right->Add(distanceLine, 0, wxEXPAND | wxLEFT | wxBOTTOM, FromDIP(18));
    right->Add(m_pFixed, 0, wxTOP, gap);
    m_pEntrySide = right;

    auto* sides = new wxBoxSizer(wxHORIZONTAL);
    sides->Add(left, 0, wxEXPAND);
    sides->Add(right, 1, wxEXPAND | wxLEFT, margin);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(sides, 1, wxEXPAND | wxALL, margin);
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL | DLG_BUTTONS_HELP), 0,
             wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, margin);

    // Values.
    m_pName->SetValue(isNew && zone->IsArena() ? m_strArenaWord : zone->GetDisplayName());
    const CAppSettings& settings = AppCore().m_Settings;
    // Centimetres are item 0 and millimetres item 1. The selection below, the margin calculation
    // and the storing at OK all rely on this order.
    m_pUnit->Append(settings.GetUnitText(CAppSettings::TXT_DIST_LABEL_CM));
    m_pUnit->Append(settings.GetUnitText(CAppSettings::TXT_DIST_LABEL_MM));
    FillEntryModeList(m_pEntry, zone->m_DetectInZone);
    m_pPercentEntry->SetIntValue(zone->m_PercentEntry);
    m_pPercentExit->SetIntValue(zone->m_PercentExit);
    m_pHidden->SetValue(zone->m_bHidden);
    m_pDistance->SetIntValue(zone->m_HiddenDistance);
    m_pUnit->SetSelection(zone->m_HiddenUnit ? 1 : 0);

    PrepareZoneColorButton(m_pLineColor);
    m_pLineColor->SetColor(zone->m_LogPen.LineColor);
    // The spin control covers 1 to 5, so a stored width of 8 is shown as 5, and OK then writes 5
    // into a zone that has a pen.
    m_pWidth->SetValue(std::clamp(zone->m_LogPen.Width.x, 1, 5));
    m_pFixed->SetValue(!zone->IsMovable());

    // Bound after the values are set, so that filling the controls does not run the handlers on a
    // half-built dialog.
    m_pEntry->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ShowPercentLines(); });
    m_pArena->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnArenaClicked(); });
    m_pHidden->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnHiddenClicked(); });
    m_pFillType->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnFillTypeChosen(); });
    m_pFillColor->Bind(wxEVT_BUTTON,
                       [this](wxCommandEvent&)
                       {
                           m_pFillType->m_crColor = m_pFillColor->GetColor();
                           m_pFillType->Refresh();
                       });
    m_pDistance->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdateOverlapWarning(); });
    m_pUnit->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { UpdateOverlapWarning(); });
    Bind(
        wxEVT_BUTTON, [](wxCommandEvent&) { OpenZoneHelpTopic(kHelpTopic); }, IDHELP);

    // Hidden before the first layout: the toolkit keeps a window's first size until it shows.
    if (arenaOrRuler)
    {
        // A ruler keeps its name and has neither a fill nor the arena choice. An arena keeps both
        // and merely starts with the box ticked. For either one the whole entry side is hidden
        // below.
        if (ruler)
        {
            m_pName->SetEditable(false);
            m_pArena->Hide();
            m_pFillSizer->ShowItems(false);
        }
        else
            m_pArena->SetValue(true);
        ShowEntrySide(false);
    }
    else
    {
        ShowPercentLines();
        CheckHiddenZone(false);
    }
    FinishLayout(top);
    // Picks of a fill type count from here on, so a new zone starts with a fill that the arena box
    // may still replace.
    m_bFillChosen = false;
    m_pName->SelectAll();
    SetInitialFocus(m_pName);
}

bool CDlgZone::IsWide() const
{
    // Asks the first item of the right side, the entry group, whose mode list stays visible in all
    // modes while the side is shown. The cast is needed because a plain 0 could also mean a null
    // window or sizer pointer, which would make the overloaded call ambiguous.
    return m_pEntrySide->IsShown(static_cast<size_t>(0));
}

int CDlgZone::SelectedEntryMode() const
{
    return GetEntryModeOfList(m_pEntry);
}

void CDlgZone::ShowPercentLines()
{
    // The two percentages have a meaning in mode 2 alone, so their lines disappear in the other
    // modes; the values stay in the edits.
    m_pPercentLines->ShowItems(SelectedEntryMode() == 2);
    FitToShown();
}

void CDlgZone::FitToShown()
{
    if (GetSizer() == nullptr)
        return;
    // The old minimum must be lifted first, otherwise Fit could not make the window smaller than
    // it was when more was shown. Afterwards the fitted size becomes the new minimum, so the user
    // can enlarge the window but not cut off controls.
    SetMinSize(wxDefaultSize);
    Layout();
    Fit();
    SetMinSize(GetSize());
}

void CDlgZone::ShowEntrySide(bool show)
{
    // The window keeps its centre while it narrows or widens.
    const wxPoint centre = GetRect().GetPosition() + GetSize() / 2;
    m_pEntrySide->ShowItems(show);
    // ShowItems(true) has just made everything on this side visible, nested lines included. The
    // percentages, the distance and the warning therefore have to be set again from their own
    // conditions.
    if (show)
    {
        m_pPercentLines->ShowItems(SelectedEntryMode() == 2);
        m_pDistanceLine->ShowItems(m_pHidden->GetValue());
        m_pWarning->Show(m_pHidden->GetValue() && HiddenZonesOverlap());
    }
    FitToShown();
    // A window 600 wide at x 100 has its centre at 400; narrowed to 300 it moves to x 250. Before
    // the dialog is shown there is no position to keep, so the move is skipped.
    if (IsShown())
        Move(centre - GetSize() / 2);
}

// For a new zone the box also swaps the default name and fill, but not what the user has changed.
// With the opening name "Zone 1", ticking puts in the arena word and unticking brings "Zone 1"
// back, whereas a typed "Pool" stays. An existing zone keeps its name and fill, and just the entry
// side is hidden or shown.
void CDlgZone::OnArenaClicked()
{
    const bool ticked = m_pArena->GetValue();
    if (m_bNew)
    {
        if (!ticked && m_pName->GetValue() == m_strArenaWord)
            m_pName->SetValue(m_strOpeningName);
        else if (ticked && m_pName->GetValue() == m_strOpeningName)
            m_pName->SetValue(m_strArenaWord);
        if (!m_bFillChosen)
        {
            if (ticked)
                m_pFillType->SelectStyle(CStyleBrushCombo::STYLE_HATCHED, kHatchBackwardDiagonal);
            else
                m_pFillType->SelectStyle(CStyleBrushCombo::STYLE_HOLLOW, 0);
        }
    }
    ShowEntrySide(!ticked);
}

void CDlgZone::OnFillTypeChosen()
{
    m_bFillChosen = true;
}

void CDlgZone::OnHiddenClicked()
{
    CheckHiddenZone(true);
}

wxString CDlgZone::HiddenZoneReasons() const
{
    // A zone with a negative id is not searched for. In the selections a minus sign marks the
    // other form of a zone, so id -1 would match the entries of zone 1.
    if (m_pZone == nullptr || m_pProtocol == nullptr || m_pZone->GetId() < 0)
        return wxString();
    const int id = m_pZone->GetId();
    wxString reasons;
    for (const auto& event : m_pProtocol->m_Events)
        if (IsZoneEvent(*event, id))
        {
            reasons += LangString(IDS_HIDDEN_USED_BY_EVENT) + "\n";
            // One hit is enough: each kind of use adds at most one line, however many events,
            // results or combined zones refer to the zone.
            break;
        }
    // Results of these types do not keep a zone from being hidden, even when their selection names
    // it.
    static constexpr int kNotExamined[] = {2, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15};
    // The commas are part of the search text, so that zone 3 gives ",3," and ",-3," and is not
    // found inside ",13,". This needs selections that also begin and end with a comma.
    const wxString in = wxString::Format(",%d,", id), out = wxString::Format(",-%d,", id);
    for (const auto& result : m_pProtocol->m_Results)
    {
        if (std::find(std::begin(kNotExamined), std::end(kNotExamined), result->m_Type) !=
            std::end(kNotExamined))
            continue;
        // The start and end events matter just in period mode 1; in other modes events left in the
        // result are ignored.
        const bool byEvents = result->m_PeriodMode == 1 &&
                              (IsZoneEvent(result->m_StartEvent, id) || IsZoneEvent(result->m_EndEvent, id));
        if (byEvents || result->m_Selection.Contains(in) || result->m_Selection.Contains(out))
        {
            reasons += LangString(IDS_HIDDEN_USED_BY_RESULT) + "\n";
            break;
        }
    }
    if (m_pLayer != nullptr)
        for (const auto& zone : m_pLayer->GetZones())
        {
            // Plain zones fail the cast and are passed over, as are choice zones. The members of a
            // combined zone are signed ids, so both signs are searched.
            const auto* combined = dynamic_cast<const CDrawBoolean*>(zone.get());
            if (combined == nullptr || combined->IsChoiceZone())
                continue;
            const std::vector<int>& members = combined->GetMembers();
            if (std::find(members.begin(), members.end(), id) != members.end() ||
                std::find(members.begin(), members.end(), -id) != members.end())
            {
                reasons += LangString(IDS_HIDDEN_USED_BY_COMBINED) + "\n";
                break;
            }
        }
    return reasons;
}

void CDlgZone::CheckHiddenZone(bool fromClick)
{
    if (m_pHidden->GetValue())
    {
        const wxString reasons = HiddenZoneReasons();
        if (!reasons.empty())
        {
            if (fromClick)
            {
                m_pHidden->SetValue(false);
                // Each reason ends with a line break, so more than one break means several reasons
                // and selects the plural message.
                const bool several = reasons.Freq('\n') > 1;
                platform::Ui().MessageBox(
                    LangString(several ? IDS_MSG_CANNOT_HIDE_MANY : IDS_MSG_CANNOT_HIDE_ONE) + reasons,
                    LangString(IDS_ERROR), MB_OK | MB_ICONWARNING);
            }
        }
    }
    // Read after the possible untick above, so a refused click also leaves the distance line and
    // the warning hidden.
    m_pDistanceLine->ShowItems(!m_pArena->GetValue() && m_pHidden->GetValue());
    m_pWarning->Show(m_pHidden->GetValue() && HiddenZonesOverlap());
    FitToShown();
}

void CDlgZone::UpdateOverlapWarning()
{
    // Runs at each change of the distance text, so the layout is redone just when the warning
    // appears or disappears. The window keeps its size here, unlike in CheckHiddenZone.
    const bool show = m_pHidden->GetValue() && HiddenZonesOverlap();
    if (show != m_pWarning->IsShown())
    {
        m_pWarning->Show(show);
        if (GetSizer() != nullptr)
            Layout();
    }
}

// Tests the distance now in the controls, not the stored one, against the stored distances of the
// other hidden zones. It does not look at the hidden box, so the callers here test that first.
bool CDlgZone::HiddenZonesOverlap()
{
    if (m_pLayer == nullptr || m_pZone == nullptr)
        return false;
    const double scale = m_pLayer->GetRulerScale();
    bool anyHidden = false;
    for (const auto& zone : m_pLayer->GetZones())
        anyHidden = anyHidden || zone->m_bHidden;
    // The scale is in millimetres per pixel and is the divisor below. Without a usable one the
    // distances cannot be turned into pixels, and no overlap is reported.
    if (!anyHidden || scale <= 0)
        return false;
    // Centimetres are first turned into millimetres, and the added pixel makes up for the fraction
    // cut off by the cast. At 2 mm per pixel, 5 cm give 50 / 2 + 1 = 26 pixels, and 5 mm give 2.5,
    // cut to 2, plus 1 = 3.
    const auto marginOf = [scale](int distance, bool millimetres)
    { return static_cast<int>((millimetres ? distance : distance * 10) / scale) + 1; };
    m_pZone->BuildMarginRegion(marginOf(m_pDistance->GetIntValue(), m_pUnit->GetSelection() == 1));
    // The edited zone's margin is rebuilt at each call because its distance changes with typing.
    // The others' distances are not edited in this dialog, so their regions are built once and
    // reused.
    if (!m_bOthersMarginsBuilt)
    {
        for (const auto& zone : m_pLayer->GetZones())
            if (zone.get() != m_pZone && zone->m_bHidden)
                zone->BuildMarginRegion(marginOf(zone->m_HiddenDistance, zone->m_HiddenUnit != 0));
        m_bOthersMarginsBuilt = true;
    }
    if (!m_pZone->m_MarginRegion)
        return false;
    for (const auto& zone : m_pLayer->GetZones())
        if (zone->GetId() != m_pZone->GetId() && zone->m_bHidden &&
            zone->MarginOverlaps(*m_pZone->m_MarginRegion))
            return true;
    return false;
}

bool CDlgZone::TransferDataFromWindow()
{
    const wxString error = LangString(IDS_ERROR);
    const wxString name = m_pName->GetValue();
    if (name.empty())
        return RefuseValue(m_pName, LangString(IDS_PLEASE_ENTER_A_NAME));
    const bool arenaTicked = m_pArena->GetValue();
    // The arena flag still has its old value here, as it is changed further down. Zones that are
    // already an arena or a ruler get a fixed position and keep their stored entry settings.
    if (m_pZone->IsArenaOrRuler())
        m_pZone->SetMovable(false);
    else
    {
        const int mode = SelectedEntryMode();
        const int entry = m_pPercentEntry->GetIntValue();
        // Not const, because CheckEntrySettings may lower it; the lowered value is the one stored.
        int exit = m_pPercentExit->GetIntValue();
        if (!CheckEntrySettings(m_pProtocol, mode, entry, exit, m_pPercentExit))
            return false;
        if (m_pHidden->GetValue() && HiddenZonesOverlap())
        {
            platform::Ui().MessageBox(LangString(IDS_MSG_HIDDEN_ZONE_OVERLAP), error, MB_OK | MB_ICONWARNING);
            return false;
        }
        // The narrowing casts rely on the edits' range of 0 to 100, which fits into a byte.
        m_pZone->m_PercentEntry = static_cast<std::uint8_t>(entry);
        m_pZone->m_PercentExit = static_cast<std::uint8_t>(exit);
        m_pZone->m_DetectInZone = mode;
        m_pZone->SetMovable(!m_pFixed->GetValue());
    }
    m_pZone->SetName(name);
    if (!arenaTicked)
    {
        if (m_pZone->IsArena())
            m_pZone->SetArena(false);
    }
    else if (!m_pZone->IsArena())
    {
        // A layer has one main arena, so the flag is taken from any other zone before this one
        // gets it.
        if (m_pLayer != nullptr)
            for (const auto& zone : m_pLayer->GetZones())
                if (zone->IsArena())
                    zone->SetArena(false);
        m_pZone->SetArena(true);
    }
    m_pZone->SetLineColor(m_pLineColor->GetColor());
    // A zone without a pen keeps its stored width, whatever the spin control shows.
    if (m_pZone->m_bPen)
        m_pZone->m_LogPen.Width.x = m_pWidth->GetValue();
    m_pZone->SetModified();
    StoreFill(*m_pZone, m_pFillColor, m_pFillType);
    // Must come after the arena flag is settled above, so that a zone just made the arena loses
    // its hidden state even if the box, now out of sight, is still ticked.
    m_pZone->m_bHidden = !m_pZone->IsArena() && !m_pZone->IsRuler() && m_pHidden->GetValue();
    // Distance and unit are stored for a zone that is not hidden too, so they are offered again
    // when the dialog is next opened for it.
    m_pZone->m_HiddenDistance = m_pDistance->GetIntValue();
    m_pZone->m_HiddenUnit = m_pUnit->GetSelection() == 1 ? 1 : 0;
    return true;
}
