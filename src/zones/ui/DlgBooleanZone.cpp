/*
 * Edits a combined zone in place: the zone lives in the layer from the start, and ticks, radio
 * buttons and fill choices change it at once so that the picture can show the result. Each list
 * row stands for a signed member, the zone's id for its inside and the negated id for its outside,
 * and m_RowMembers keeps these in row order. Name and entry settings are stored only on OK, by
 * TransferDataFromWindow, which also settles the user field of a new choice. OnEscape goes back to
 * m_Copy, or takes a new zone out of the layer.
 */
#include "zones/ui/DlgBooleanZone.h"

#include "controls/MyColorButton.h"
#include "controls/MyEdit.h"
#include "controls/PPHtmlStatic.h"
#include "controls/StyleCombos.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "experiment/ProtocolEditorContext.h"
#include "platform/UiServices.h"
#include "platform/ui/ImageConvert.h"
#include "protocol/Protocol.h"
#include "video/ui/MyPict.h"
#include "zones/DrawBoolean.h"
#include "zones/DrawShape.h"
#include "zones/LstZones.h"
#include "zones/ui/DlgConvertField.h"
#include "zones/ui/DlgZone.h"

#include "LangIds.h"

#include <wx/bmpbuttn.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>

namespace
{

constexpr int kDisplayOnlyMode = 5;
constexpr int kWarningImage = 357;

wxBitmap ResourceBitmap(int id)
{
    return platform::MatToBitmap(CResourceFolder::Default().LoadBitmap(id));
}

} // namespace

// The order of steps matters: the zone must exist before the fill group and the picture are built
// on it, the entry list must be filled before ApplyOperation reads its mode, and events are bound
// only once the first values are in.
CDlgBooleanZone::CDlgBooleanZone(wxWindow* parent, CLstZones& layer, CProtocol& protocol, CFieldArray& fields,
                                 const wxString& protocolName, int zoneId,
                                 const CProtocolEditorContext* experiment)
    : CPositionDialog(parent, IDD, "Combined zone", "BooleanZone"), m_Layer(layer), m_Protocol(protocol),
      m_Fields(fields), m_strProtocolName(protocolName), m_pExperiment(experiment)
{
    const int gap = FromDIP(6);
    const int margin = FromDIP(12);
    m_strWarning = FormatLang(IDS_HTML_CHOICE_COUNT_MISMATCH, kWarningImage);

    // The zone: the one of the id, or a new one.
    if (zoneId >= 0)
        if (auto* found = dynamic_cast<CDrawBoolean*>(m_Layer.FindObjectById(zoneId)))
        {
            // An id that is not found, or that names a zone of another kind, fails the cast and
            // leads to a new zone, just as a negative id does.
            m_pZone = found;
            // Taken before any control can change the zone; OnEscape copies it back.
            m_Copy = std::make_unique<CDrawBoolean>(CRect{});
            m_Copy->CopyFrom(*found);
        }
    if (m_pZone == nullptr)
    {
        // A new combined zone takes no shape's default name.
        const int shape = GetCurrentDrawShape();
        // AddZone looks at the current shape when it names a zone without id, so the switch must
        // surround the call, and the user's own shape is put back right after it.
        SetCurrentDrawShape(kShapeSelect);
        // The layer owns the zone and m_pZone only points to it. The layer holds zones by
        // unique_ptr, so the pointer stays good when its list grows.
        m_pZone = m_Layer.AddZone(CDrawBoolean::CreateObject());
        SetCurrentDrawShape(shape);
        m_bNew = true;
    }

    m_pList = new wxListCtrl(this, IDC_LIST, wxDefaultPosition, FromDIP(wxSize(190, 300)),
                             wxLC_REPORT | wxLC_HRULES | wxLC_VRULES | wxBORDER_THEME);
    m_pList->EnableCheckBoxes();
    m_pList->InsertColumn(0, LangString(IDS_ZONES_CURVE), wxLIST_FORMAT_LEFT, FromDIP(150));
    auto* selectAll = new wxBitmapButton(this, IDC_SELECT_ALL, ResourceBitmap(468));
    selectAll->SetToolTip(LangString(IDS_SELECT_ALL_AREAS));
    auto* unselectAll = new wxBitmapButton(this, IDC_UNSELECT_ALL, ResourceBitmap(469));
    unselectAll->SetToolTip(LangString(IDS_UNSELECT_ALL_AREAS));
    auto* listButtons = new wxBoxSizer(wxHORIZONTAL);
    listButtons->Add(selectAll, 0, wxRIGHT, gap);
    listButtons->Add(unselectAll);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(m_pList, 1, wxEXPAND);
    left->Add(listButtons, 0, wxTOP, gap);

    // The index in m_pRadios (0 union, 1 intersection, 2 choice) is also what SetOperation
    // receives. wxRB_GROUP on the first button makes the three exclude each other.
    m_pRadios[0] = new wxRadioButton(this, IDC_UNION, "Union", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_pRadios[1] = new wxRadioButton(this, IDC_INTERSECTION, "Intersection");
    m_pRadios[2] = new wxRadioButton(this, IDC_CHOICE, "Choice ( exclusive or )");
    auto* radios = new wxBoxSizer(wxVERTICAL);
    for (wxRadioButton* radio : m_pRadios)
        radios->Add(radio, 0, wxBOTTOM, gap);

    m_pName = new wxTextCtrl(this, IDC_NAME, wxString(), wxDefaultPosition, FromDIP(wxSize(220, -1)));
    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    nameRow->Add(new wxStaticText(this, IDC_NAME_LABEL, "Name :"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    nameRow->Add(m_pName, 1, wxALIGN_CENTER_VERTICAL);

    // Entry settings; the user field and the choice's note stand in their place.
    const int wrap = FromDIP(280);
    auto* entryBox =
        new wxStaticBoxSizer(new wxStaticBox(this, IDC_ENTRY_BOX, " Zone entry settings "), wxVERTICAL);
    m_pEntry = new wxChoice(this, IDC_ENTRY, wxDefaultPosition, FromDIP(wxSize(280, -1)));
    m_pPercentEntry = MakePercentEdit(this, IDC_PERCENT_ENTRY);
    m_pPercentExit = MakePercentEdit(this, IDC_PERCENT_EXIT);
    entryBox->Add(new wxStaticText(this, IDC_ENTRY_LABEL, "Consider entry into the zone using :"), 0,
                  wxLEFT | wxRIGHT | wxTOP, gap);
    entryBox->Add(m_pEntry, 0, wxEXPAND | wxALL, gap);
    auto* percents = new wxFlexGridSizer(2, gap, gap);
    percents->AddGrowableCol(0);
    percents->Add(
        WrappedLabel(
            this, IDD, IDC_PERCENT_ENTRY_LABEL,
            "Minimum percentage of the animal that must be in the zone for an entry to occur :", wrap),
        1, wxALIGN_CENTER_VERTICAL);
    percents->Add(m_pPercentEntry, 0, wxALIGN_CENTER_VERTICAL);
    percents->Add(
        WrappedLabel(this, IDD, IDC_PERCENT_EXIT_LABEL,
                     "Minimum percentage of the animal that must remain in the zone for an exit NOT to "
                     "occur ( must be less than percentage for entry ) :",
                     wrap),
        1, wxALIGN_CENTER_VERTICAL);
    percents->Add(m_pPercentExit, 0, wxALIGN_CENTER_VERTICAL);
    entryBox->Add(percents, 0, wxEXPAND | wxALL, gap);
    // Kept, like the field and fill groups, so that ApplyOperation can show or hide a whole group
    // at once.
    m_pEntryBox = entryBox;
    m_pPercentLines = percents;

    auto* fieldBox = new wxStaticBoxSizer(new wxStaticBox(this, IDC_FIELD_BOX, " User field "), wxVERTICAL);
    m_pField = new wxChoice(this, IDC_FIELD, wxDefaultPosition, FromDIP(wxSize(280, -1)));
    m_pWarning = new CPPHtmlStatic(this, IDC_WARNING);
    m_pWarning->SetBackgroundColour(GetBackgroundColour());
    m_pWarning->SetMinSize(FromDIP(wxSize(280, 40)));
    fieldBox->Add(new wxStaticText(this, IDC_FIELD_LABEL, "Associated userfield :"), 0,
                  wxLEFT | wxRIGHT | wxTOP, gap);
    fieldBox->Add(m_pField, 0, wxEXPAND | wxALL, gap);
    fieldBox->Add(m_pWarning, 0, wxEXPAND | wxALL, gap);
    m_pChoiceNote = WrappedLabel(this, IDD, IDC_CHOICE_NOTE,
                                 "All the settings of the zone will be those of the chosen zone.", wrap);
    fieldBox->Add(m_pChoiceNote, 0, wxALL, FromDIP(10));
    m_pFieldBox = fieldBox;

    wxSizer* fillBox = MakeFillGroup(this, IDC_FILL_COLOR, *m_pZone, m_pFillColor, m_pFillType);
    m_pFillBox = fillBox;

    auto* middle = new wxBoxSizer(wxVERTICAL);
    middle->Add(radios, 0, wxBOTTOM, gap);
    middle->Add(nameRow, 0, wxEXPAND | wxBOTTOM, margin);
    middle->Add(entryBox, 0, wxEXPAND | wxBOTTOM, gap);
    middle->Add(fieldBox, 0, wxEXPAND | wxBOTTOM, gap);
    middle->Add(fillBox, 0, wxEXPAND);

    // The picture shows the layer's zones on a blank image of its size.
    m_pPicture = new CMyPict(this, IDC_PICTURE, wxDefaultPosition, FromDIP(wxSize(360, 270)), false);
    m_pPicture->SetMode(kDisplayOnlyMode, nullptr, true);
    m_pPicture->m_arenas.RemoveAll();
    m_pPicture->m_videoUses.RemoveAll();
    // The picture draws straight from the edited layer, so a Refresh is enough to show a changed
    // member or fill.
    m_pPicture->m_pZones = &m_Layer;
    m_pPicture->ClearSelection();
    m_pPicture->SetBlankImage(wxString(), 0, m_Layer.GetWidth(), m_Layer.GetHeight());

    auto* sides = new wxBoxSizer(wxHORIZONTAL);
    sides->Add(left, 0, wxEXPAND);
    sides->Add(middle, 0, wxEXPAND | wxLEFT, margin);
    sides->Add(m_pPicture, 1, wxEXPAND | wxLEFT, margin);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(sides, 1, wxEXPAND | wxALL, margin);
    top->Add(CreateButtonRow(DLG_BUTTONS_OK_CANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, margin);

    // Values.
    m_pName->SetValue(m_pZone->m_Name);
    const int operation = m_pZone->GetOperation();
    m_pRadios[operation == CDrawBoolean::kUnion          ? 0
              : operation == CDrawBoolean::kIntersection ? 1
                                                         : 2]
        ->SetValue(true);
    if (m_bNew)
    {
        // Each entry carries its field's id as client data. The -1 here marks a field that does
        // not exist yet, which ChoiceCountMismatch and TransferDataFromWindow recognise by its
        // sign. The fields after it are choice fields of tests that belong to this protocol or
        // have a negative protocol id.
        m_pField->Append(LangString(IDS_NEW_LINKED_FIELD), reinterpret_cast<void*>(intptr_t{-1}));
        for (const auto& field : m_Fields)
            if (field->m_Type == kFieldChoice && field->m_Category == kFieldOfTests &&
                (field->m_IdProtocol < 0 || field->m_IdProtocol == m_Protocol.m_Id))
                m_pField->Append(field->m_Name, reinterpret_cast<void*>(static_cast<intptr_t>(field->m_Id)));
        m_pField->SetSelection(0);
    }
    else if (m_pZone->IsChoiceZone())
    {
        // An existing zone cannot cross between choice and the other two operations: a choice
        // loses both other buttons here, and a union or intersection loses the choice button
        // further down. Union and intersection can still be swapped.
        m_pRadios[0]->Enable(false);
        m_pRadios[1]->Enable(false);
        // The link of a choice stays as it is.
        if (const CField* linked = FindFieldByZone(m_Fields, m_Protocol.m_Id, m_pZone->GetId()))
        {
            m_pField->Append(linked->m_Name, reinterpret_cast<void*>(static_cast<intptr_t>(linked->m_Id)));
            m_pField->SetSelection(0);
        }
        m_pField->Enable(false);
    }
    else
        m_pRadios[2]->Enable(false);

    FillEntryModeList(m_pEntry, m_pZone->m_DetectInZone);
    m_pPercentEntry->SetIntValue(m_pZone->m_PercentEntry);
    m_pPercentExit->SetIntValue(m_pZone->m_PercentExit);

    ApplyOperation(false);
    FillList();

    for (int i = 0; i < 3; ++i)
        m_pRadios[i]->Bind(wxEVT_RADIOBUTTON, [this, i](wxCommandEvent&) { SetOperation(i); });
    m_pList->Bind(wxEVT_LIST_ITEM_CHECKED,
                  [this](wxListEvent& event) { OnRowChecked(event.GetIndex(), true); });
    m_pList->Bind(wxEVT_LIST_ITEM_UNCHECKED,
                  [this](wxListEvent& event) { OnRowChecked(event.GetIndex(), false); });
    m_pList->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { OnRowSelected(); });
    m_pList->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { OnRowSelected(); });
    selectAll->Bind(wxEVT_BUTTON,
                    [this](wxCommandEvent&)
                    {
                        // Rows go one at a time through SetRowChecked, so a member that the zone
                        // refuses gets its tick back as it was and the remaining rows are still
                        // handled.
                        for (long row = 0; row < m_pList->GetItemCount(); ++row)
                            SetRowChecked(row, true);
                    });
    unselectAll->Bind(wxEVT_BUTTON,
                      [this](wxCommandEvent&)
                      {
                          for (long row = 0; row < m_pList->GetItemCount(); ++row)
                              SetRowChecked(row, false);
                      });
    m_pEntry->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ShowPercentLines(); });
    m_pField->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { UpdateWarning(); });
    m_pFillType->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnFillChosen(); });
    m_pFillColor->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnFillChosen(); });

    FinishLayout(top);
    // From here on OnRowChecked acts on ticks. Before this, the ticks set by FillList only mirror
    // the members the zone already has.
    m_bReady = true;
    UpdateWarning();
    if (m_bNew)
        SetInitialFocus(m_pName);
}

CDlgBooleanZone::~CDlgBooleanZone()
{
    // The picture must not paint a layer or a highlight that may go first.
    m_pPicture->m_pHighlightObj = nullptr;
    m_pPicture->m_pZones = nullptr;
}

wxRadioButton* CDlgBooleanZone::GetRadio(int operation) const
{
    return operation >= 0 && operation < 3 ? m_pRadios[operation] : nullptr;
}

// Builds the rows in two blocks over the same candidates: first their insides, then, unless the
// zone is a choice, their outsides. Candidates with ids 4 and 7 give the members 4, 7, -4, -7 for
// a union and just 4, 7 for a choice.
void CDlgBooleanZone::FillList()
{
    m_pList->Freeze();
    m_pList->DeleteAllItems();
    m_RowMembers.clear();
    std::vector<CDrawObj*> candidates;
    for (const auto& held : m_Layer.GetZones())
    {
        CDrawObj* zone = held.get();
        if (zone == m_pZone || zone->IsRuler() || zone->IsArena() || !zone->HasInside() || zone->m_bHidden ||
            zone->IsChoiceZone())
            continue;
        // A zone made of this one, even through others, would close a loop.
        if (zone->UsesZone(&m_Layer, m_pZone->GetId()))
            continue;
        candidates.push_back(zone);
    }
    const std::vector<int>& members = m_pZone->GetMembers();
    const auto add = [&](const wxString& text, int member)
    {
        const long row = m_pList->InsertItem(m_pList->GetItemCount(), text);
        // Stored before CheckItem: on a refill the tick may send an event, and OnRowChecked then
        // needs the row's member. It finds the zone's list already matching the tick and changes
        // nothing.
        m_RowMembers.push_back(member);
        m_pList->CheckItem(row, std::find(members.begin(), members.end(), member) != members.end());
    };
    const bool choice = m_pZone->IsChoiceZone();
    for (CDrawObj* zone : candidates)
        add(choice ? zone->GetDisplayName() : FormatLang(IDS_ZONE_IN_FMT, zone->GetDisplayName()),
            zone->GetId());
    // Rows with an index under this number are insides, the later ones outsides.
    m_nInsideRows = static_cast<int>(candidates.size());
    if (!choice)
        for (CDrawObj* zone : candidates)
            add(FormatLang(IDS_ZONE_OUT_FMT, zone->GetDisplayName()), -zone->GetId());
    m_pList->Thaw();
    if (m_pList->GetItemCount() > 0)
        m_pList->EnsureVisible(m_pList->GetItemCount() - 1);
}

void CDlgBooleanZone::SetRowChecked(long row, bool checked)
{
    m_pList->CheckItem(row, checked);
    // Whether the toolkit tells of a check set by the program or not, the member follows once.
    OnRowChecked(row, checked);
}

// Works on a copy of the zone's members and calls SetMembers only if the copy came out different,
// so hearing of one tick twice has no further effect. A new member goes to the end, so the list
// follows the order of ticking, not of the rows: ticking 7 with {4, -9} present gives {4, -9, 7}.
void CDlgBooleanZone::OnRowChecked(long row, bool checked)
{
    if (!m_bReady || row < 0 || row >= static_cast<long>(m_RowMembers.size()))
        return;
    const int member = m_RowMembers[static_cast<size_t>(row)];
    std::vector<int> members = m_pZone->GetMembers();
    if (checked)
    {
        if (std::find(members.begin(), members.end(), member) == members.end())
            members.push_back(member);
    }
    else
        members.erase(std::remove(members.begin(), members.end(), member), members.end());
    // On a refusal the tick returns to its earlier state. Should that send an event, the nested
    // call finds the member already as the tick says, provided SetMembers left the list alone, and
    // stops there.
    if (members != m_pZone->GetMembers() && !m_pZone->SetMembers(members, m_pZone->GetOperation()))
        m_pList->CheckItem(row, !checked);
    m_pPicture->Refresh(false);
    UpdateWarning();
}

// Highlights the zone of the first selected row, or none when the selection is gone, which is why
// deselecting calls it too. A row with member -7 highlights zone 7 with m_bHighlightFlag set, to
// tell its outside from its inside.
void CDlgBooleanZone::OnRowSelected()
{
    const long row = m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    m_pPicture->m_pHighlightObj = nullptr;
    if (row >= 0 && row < static_cast<long>(m_RowMembers.size()))
    {
        const int member = m_RowMembers[static_cast<size_t>(row)];
        m_pPicture->m_pHighlightObj = m_Layer.FindObjectById(std::abs(member));
        m_pPicture->m_bHighlightFlag = member < 0;
    }
    m_pPicture->Refresh(false);
}

// Takes a radio index, not one of the zone's operation constants, and it must lie in 0 to 2
// because it indexes m_pRadios directly. The list is refilled only when the zone becomes or stops
// being a choice, since only then do the row texts and the outside rows change.
void CDlgBooleanZone::SetOperation(int operation)
{
    const bool wasChoice = m_pZone->IsChoiceZone();
    const int value = operation == 0   ? CDrawBoolean::kUnion
                      : operation == 1 ? CDrawBoolean::kIntersection
                                       : CDrawBoolean::kChoice;
    // SetValue sends no radio event, so this does not call itself; it keeps the button right when
    // the call comes from code instead of a click.
    m_pRadios[operation]->SetValue(true);
    const bool isChoice = value == CDrawBoolean::kChoice;
    // Members of a choice and of a union mean different things: a change between them empties them.
    if (wasChoice != isChoice)
        m_pZone->SetMembers({}, value);
    else
        m_pZone->SetMembers(m_pZone->GetMembers(), value);
    ApplyOperation(wasChoice != isChoice);
}

// Brings the dialog in line with the zone's operation. A choice shows the field group in place of
// the entry and fill groups and has no selection in the picture; for a union or intersection the
// zone itself is selected there.
void CDlgBooleanZone::ApplyOperation(bool refill)
{
    const bool choice = m_pZone->IsChoiceZone();
    m_pEntryBox->ShowItems(!choice);
    m_pFillBox->ShowItems(!choice);
    m_pFieldBox->ShowItems(choice);
    if (choice)
        m_pPicture->ClearSelection();
    else
    {
        // ShowItems on the entry group has just shown the percentage lines nested in it, so they
        // must be set again after it. They belong to entry mode 2 alone.
        m_pPercentLines->ShowItems(GetEntryModeOfList(m_pEntry) == 2);
        m_pPicture->Select(m_pZone, false);
    }
    if (refill)
        FillList();
    UpdateWarning();
    // The constructor calls this before FinishLayout, when the dialog may have no sizer to lay out
    // yet.
    if (GetSizer() != nullptr)
        Layout();
    m_pPicture->Refresh(false);
}

void CDlgBooleanZone::ShowPercentLines()
{
    m_pPercentLines->ShowItems(GetEntryModeOfList(m_pEntry) == 2);
    Layout();
}

// Writes the fill into the zone at once, and passes the colour on to the type list so that its
// entries are drawn in it. TransferDataFromWindow calls it as well, so OK stores the fill even if
// neither control was touched.
void CDlgBooleanZone::OnFillChosen()
{
    StoreFill(*m_pZone, m_pFillColor, m_pFillType);
    m_pFillType->m_crColor = m_pFillColor->GetColor();
    m_pFillType->Refresh();
    m_pPicture->Refresh(false);
}

// True only for a new choice zone tied to an existing field whose number of choices differs from
// the number of members: three ticked zones against a field of four choices is a mismatch. The
// entry for a new field, with id -1, has no choices to compare and gives false.
bool CDlgBooleanZone::ChoiceCountMismatch() const
{
    if (!m_pZone->IsChoiceZone() || !m_bNew || m_pField->GetSelection() == wxNOT_FOUND)
        return false;
    const int id = static_cast<int>(
        reinterpret_cast<intptr_t>(m_pField->GetClientData(unsigned(m_pField->GetSelection()))));
    if (id < 0)
        return false;
    const CField* field = nullptr;
    for (const auto& f : m_Fields)
        if (f->m_Id == id)
            field = f.get();
    return field != nullptr && m_pZone->GetMembers().size() != field->m_Choices.size();
}

// The label text is the only record of the warning; UpdateWarning empties it when the counts
// agree.
bool CDlgBooleanZone::IsWarningShown() const
{
    return !m_pWarning->GetLabel().empty();
}

// Setting the selection from code sends no wxEVT_CHOICE, so the warning has to be brought up to
// date by hand.
void CDlgBooleanZone::SelectField(int item)
{
    m_pField->SetSelection(item);
    UpdateWarning();
}

void CDlgBooleanZone::UpdateWarning()
{
    m_pWarning->SetLabel(ChoiceCountMismatch() ? m_strWarning : wxString());
}

void CDlgBooleanZone::RepositionControls()
{
    m_pPicture->Refresh(false);
}

// Checks and stores step by step, and returning false keeps the dialog open. Values stored before
// a later check fails remain in the zone while the user goes on editing. The linked field comes
// last because its conversion works with the finished zone.
bool CDlgBooleanZone::TransferDataFromWindow()
{
    const wxString error = LangString(IDS_ERROR);
    const wxString name = m_pName->GetValue();
    if (name.empty())
        return RefuseValue(m_pName, LangString(IDS_PLEASE_ENTER_A_NAME));
    // Members count by sign, so the inside of one zone with the outside of another makes two.
    if (m_pZone->GetMembers().size() < 2)
    {
        platform::Ui().MessageBox(LangString(IDS_MSG_COMBINED_NEEDS_TWO), error, MB_OK | MB_ICONWARNING);
        return false;
    }
    m_pZone->SetName(name);
    if (ChoiceCountMismatch())
    {
        platform::Ui().MessageBox(LangString(IDS_MSG_CHOICE_COUNT_MISMATCH), error, MB_OK | MB_ICONWARNING);
        return false;
    }
    const int mode = GetEntryModeOfList(m_pEntry);
    const int entry = m_pPercentEntry->GetIntValue();
    int exit = m_pPercentExit->GetIntValue();
    if (!CheckEntrySettings(&m_Protocol, mode, entry, exit, m_pPercentExit))
        return false;
    // Narrowed to a byte only after CheckEntrySettings has accepted both numbers.
    m_pZone->m_PercentEntry = static_cast<std::uint8_t>(entry);
    m_pZone->m_PercentExit = static_cast<std::uint8_t>(exit);
    m_pZone->m_DetectInZone = mode;
    OnFillChosen();

    if (!m_pZone->IsChoiceZone())
        return true;
    const int item = m_pField->GetSelection();
    if (item == wxNOT_FOUND)
        return false;
    const int id = static_cast<int>(reinterpret_cast<intptr_t>(m_pField->GetClientData(unsigned(item))));
    // The first entry: the zones page makes the linked field.
    if (id < 0)
        return true;
    CField* field = nullptr;
    for (const auto& f : m_Fields)
        if (f->m_Id == id)
            field = f.get();
    if (field == nullptr)
        return false;
    // The link of an existing choice was fixed when it was made, so neither the question nor the
    // conversion below applies to it.
    if (!m_bNew)
        return true;
    // The tests run left to right, so the question appears only when an experiment is open and
    // another of its protocols uses the field. Any answer but yes returns to the dialog.
    if (m_pExperiment != nullptr &&
        m_pExperiment->IsFieldUsedByOtherProtocols(field->m_Id, m_Protocol.m_Id) &&
        platform::Ui().MessageBox(FormatLang(IDS_MSG_FIELD_USED_BY_OTHER_PROTOCOLS, m_strProtocolName),
                                  LangString(IDS_CONFIRMATION), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    // When set, this callable takes the place of the conversion dialog and its result decides
    // whether OK goes through. It comes before the experiment test, so it also works without one.
    if (m_RunConvertField)
        return m_RunConvertField(*field);
    if (m_pExperiment == nullptr)
        return false;
    CDlgConvertField convert(this, *field, *m_pZone, m_Layer, m_strProtocolName,
                             m_Protocol.m_Id < 0 ? -2 : m_Protocol.m_Id, *m_pExperiment);
    return convert.ShowModal() == IDOK;
}

// A new zone is removed from the layer and an existing one gets its copied state back; the base
// class then handles the cancel itself.
void CDlgBooleanZone::OnEscape()
{
    if (m_bNew && m_pZone != nullptr)
    {
        // The picture refers to zones by plain pointer, so its selection and highlight must go
        // before the zone is freed, or its next paint would touch a dead object.
        m_pPicture->ClearSelection();
        m_pPicture->m_pHighlightObj = nullptr;
        // TakeZone marks the layer modified; the zone is freed with what it returns.
        m_Layer.TakeZone(m_pZone);
        // With the pointer null, a second call skips both branches. The other methods use m_pZone
        // without testing it, so none of them may run after this.
        m_pZone = nullptr;
    }
    else if (m_pZone != nullptr && m_Copy)
        m_pZone->CopyFrom(*m_Copy);
    CPositionDialog::OnEscape();
}
