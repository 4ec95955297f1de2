/*
 * Moves a test's movable zones one at a time and keeps a list of named positions for them in the
 * experiment file. A zone is chosen in the list or the picture and moved through the picture's
 * selection, and the edits are then refilled from the zone itself. SelectMovableZone sets
 * everything up for a choice; UpdateSavedPositionSelection runs after a move and drops the list's
 * entry once the zone has left it. Moves live in the shared adjustment until SaveAdjustment copies
 * them to the test.
 */
#include "protocol/ui/ViewAdjustZones.h"

#include "controls/FillChoices.h"
#include "controls/MyEdit.h"
#include "controls/ReadOnlyCB.h"
#include "controls/Translate.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "experiment/ExperimentDb.h"
#include "experiment/TestRecord.h"
#include "experiment/TestRows.h"
#include "experiment/TestViewContext.h"
#include "platform/UiServices.h"
#include "platform/ui/ImageConvert.h"
#include "protocol/ZoneChoices.h"
#include "protocol/ui/ProtocolUi.h"
#include "video/VideoEngine.h"
#include "video/ui/MyPict.h"
#include "zones/AdjustArena.h"
#include "zones/LstZones.h"

#include "LangIds.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

CViewAdjustZones::CViewAdjustZones(wxWindow* parent) : CTestAdjustPage(parent, IDD)
{
    const int gap = FromDIP(4);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* zoneGroup = new wxStaticBoxSizer(wxVERTICAL, this, " Zone ");
    wxWindow* box = zoneGroup->GetStaticBox();
    box->SetId(1164);
    m_pZonesList = new CReadOnlyCB(box, IDC_ZONES, wxDefaultPosition, FromDIP(wxSize(200, -1)));
    zoneGroup->Add(m_pZonesList, 0, wxEXPAND | wxALL, gap);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(box, 1267, "Position :"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    const auto spinned = [&](CMyEdit*& edit, int id, int spin)
    {
        edit = new CMyEdit(box, id, wxString(), wxDefaultPosition, FromDIP(wxSize(60, -1)));
        edit->m_bIntegersOnly = true;
        edit->m_bShowZero = true;
        edit->m_bAllowNegative = true;
        // The edits only display: the zone moves through the picture, and UpdateControls copies
        // its corner here.
        edit->SetEditable(false);
        row->Add(edit, 0, wxALIGN_CENTER_VERTICAL);
        auto* button = new wxSpinButton(box, spin, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
        button->SetRange(-100000, 100000);
        button->Bind(wxEVT_SPIN_UP, [this, spin](wxSpinEvent& event) { Spin(spin, 1), event.Veto(); });
        button->Bind(wxEVT_SPIN_DOWN, [this, spin](wxSpinEvent& event) { Spin(spin, -1), event.Veto(); });
        row->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    };
    spinned(m_pX, IDC_X, IDC_SPIN_X);
    spinned(m_pY, IDC_Y, IDC_SPIN_Y);
    auto* back = new wxBitmapButton(box, IDC_BACK, ProtocolBitmap(615));
    back->SetToolTip(LangString(IDS_TIP_ZONE_TO_DRAWN_POSITION));
    row->Add(back, 0, wxALIGN_CENTER_VERTICAL);
    zoneGroup->Add(row, 0, wxALL, gap);
    top->Add(zoneGroup, 0, wxEXPAND | wxALL, gap);

    auto* saved = new wxStaticBoxSizer(wxVERTICAL, this, " Saved positions ");
    wxWindow* savedBox = saved->GetStaticBox();
    savedBox->SetId(1549);
    auto* savedRow = new wxBoxSizer(wxHORIZONTAL);
    m_pPositions = new CReadOnlyCB(savedBox, IDC_POSITIONS, wxDefaultPosition, FromDIP(wxSize(170, -1)));
    savedRow->Add(m_pPositions, 1, wxALIGN_CENTER_VERTICAL);
    auto* remove = new wxBitmapButton(savedBox, IDC_DELETE_POSITION, ProtocolBitmap(48403));
    remove->SetToolTip(LangString(IDS_TIP_DELETE_SAVED_POSITION));
    savedRow->Add(remove, 0, wxLEFT, gap);
    saved->Add(savedRow, 0, wxEXPAND | wxALL, gap);
    saved->Add(new wxButton(savedBox, IDC_SAVE_POSITION, "Save the current position"), 0, wxALL, gap);
    top->Add(saved, 0, wxEXPAND | wxALL, gap);

    // Doubles as the lock flag: IsLocked asks whether this text is shown, so it starts hidden.
    m_pLocked = new wxStaticText(this, IDC_LOCKED, "This zone is used by the flow of the analysis.");
    m_pLocked->Hide();
    top->Add(m_pLocked, 0, wxEXPAND | wxALL, gap);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDOK, "OK"), 0, wxRIGHT, gap);
    buttons->Add(new wxButton(this, IDCANCEL, "Cancel"));
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, gap);
    SetSizer(top);
    TranslateDialog(AppCore().m_LangDb, this, IDD);
    // Wrap breaks the text as it is now, so it has to follow the translation.
    m_pLocked->Wrap(FromDIP(240));
    BindPictureKeys(false);

    m_pZonesList->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { SelectMovableZone(); });
    m_pPositions->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnSelectSavedPosition(); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnResetZonePosition(); }, IDC_BACK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnSavePosition(); }, IDC_SAVE_POSITION);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnDeletePosition(); }, IDC_DELETE_POSITION);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { SaveAdjustment(); }, IDOK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { QuerySaveAdjustment(true); }, IDCANCEL);
}

void CViewAdjustZones::Enter(CVideoEngine* engine, CMyPict* picture, CAdjustArena* adjust, CLstZones* zones)
{
    m_pEngine = engine;
    m_pPict = picture;
    m_pAdjust = adjust;
    m_pZones = zones;
    // The mark QuerySaveAdjustment compares with, so it has to be taken before the user can move
    // anything.
    m_strEntered = adjust ? adjust->ToText() : wxString();
    FillChoices(m_pZonesList,
                zones && adjust ? GetMovableZoneChoices(*zones, adjust->ToText()) : tChoiceList());
    SelectMovableZone();
}

int CViewAdjustZones::GetChosenZoneId() const
{
    return GetSelectedData(m_pZonesList, -1);
}

CDrawObj* CViewAdjustZones::GetChosenZone() const
{
    const int id = GetChosenZoneId();
    return id >= 0 && m_pZones ? m_pZones->FindObjectById(id) : nullptr;
}

void CViewAdjustZones::SelectMovableZone()
{
    CDrawObj* zone = GetChosenZone();
    if (m_pPict)
    {
        m_pPict->ClearSelection();
        if (zone)
            m_pPict->Select(zone, false);
    }
    // This order matters: UpdateControls settles the lock and enables the position controls
    // together, LoadPositions reads the zone's rows, and FillSavedPositions then uses both to fill
    // the list and set its two buttons.
    UpdateControls();
    LoadPositions();
    FillSavedPositions();
}

void CViewAdjustZones::LoadPositions()
{
    // Cleared first, so that without a test, a zone or a readable file the list shows no positions
    // of the zone chosen before. Rows belong to a protocol and a zone, so tests of one protocol
    // share them.
    m_Positions.clear();
    const CTestRecord* test = PictCurrentTest();
    const int id = GetChosenZoneId();
    if (!test || id < 0)
        return;
    SQLite::Database db;
    if (OpenExperimentDb(db, nullptr, true, false, false))
        LoadMovableZones(db, test->m_IdProtocol, id, m_Positions);
}

bool CViewAdjustZones::IsLocked() const
{
    return m_pLocked->IsShown();
}

void CViewAdjustZones::EnableControls(bool enable)
{
    for (int id : {IDC_X, IDC_Y, IDC_SPIN_X, IDC_SPIN_Y, IDC_BACK, IDC_POSITIONS, IDC_DELETE_POSITION,
                   IDC_SAVE_POSITION})
        FindWindow(id)->Enable(enable);
}

void CViewAdjustZones::UpdateControls()
{
    const CDrawObj* zone = GetChosenZone();
    if (!zone)
    {
        m_pX->ChangeValue(wxString());
        m_pY->ChangeValue(wxString());
        EnableControls(false);
        return;
    }
    const CRect rect = zone->m_Position.Normalized();
    m_pX->SetIntValue(rect.left);
    m_pY->SetIntValue(rect.top);
    // A zone counts as moved when the adjustment's text has an entry for it. Bar and semicolon
    // enclose the number, so zone 3 is sought as |3; and not found in |13;.
    const bool moved = m_pAdjust && m_pAdjust->ToText().Contains(wxString::Format("|%d;", zone->GetId()));
    const wxString text = moved ? FormatMovedZoneName(zone->GetDisplayName()) : zone->GetDisplayName();
    const int selection = m_pZonesList->GetSelection();
    // Rewritten only when the name changes between plain and moved, so that ordinary moves leave
    // the list untouched.
    if (selection != wxNOT_FOUND && m_pZonesList->GetString(unsigned(selection)) != text)
        m_pZonesList->SetString(unsigned(selection), text);

    // Locked once the test is analysed and one of the protocol's events uses the zone: the
    // analysis rests on where the zone was.
    bool locked = false;
    const CTestRecord* test = PictCurrentTest();
    if (test && PictHost().GetTestView() && test->IsAnalysed())
        locked = test->m_Protocol.IsZoneUsedByEvent(zone->GetId());
    m_pLocked->Show(locked);
    EnableControls(!locked);
    if (m_pPict)
        m_pPict->SetMode(locked ? kPictMovableDisplay : kPictMovableZones, this, false);
    Layout();
}

// Moves what the picture has selected, which SelectMovableZone made the chosen zone; the edits
// follow through UpdateSavedPositionSelection.
void CViewAdjustZones::Spin(int id, int delta)
{
    if (!m_pPict || IsLocked())
        return;
    if (id == IDC_SPIN_X)
        m_pPict->MoveSelection(delta, 0);
    else
        m_pPict->MoveSelection(0, delta);
    UpdateSavedPositionSelection();
}

// Dropping the zone's entry from the adjustment is enough: Reapply lays the layer out again and,
// without an entry, the zone is back at its drawn place.
void CViewAdjustZones::OnResetZonePosition()
{
    const int id = GetChosenZoneId();
    if (id < 0 || !m_pAdjust)
        return;
    m_pAdjust->RemoveObjectAdjustsIf([id](const tObjectAdjust& entry) { return entry.m_nIdZone == id; });
    Reapply();
    UpdateSavedPositionSelection();
}

// A saved position stays selected as long as the edits equal what choosing it gave. With 120, 80
// applied, one step right shows 121: the list goes back to its first line, deletion is disabled,
// and saving is enabled again unless the zone is locked.
void CViewAdjustZones::UpdateSavedPositionSelection()
{
    UpdateControls();
    if (m_pPositions->GetSelection() > 0 && m_pX->GetIntValue() == m_nAppliedX &&
        m_pY->GetIntValue() == m_nAppliedY)
        return;
    m_nAppliedX = m_nAppliedY = INT_MIN;
    m_pPositions->SetSelection(0);
    FindWindow(IDC_DELETE_POSITION)->Disable();
    FindWindow(IDC_SAVE_POSITION)->Enable(!IsLocked() && GetChosenZone() != nullptr);
}

void CViewAdjustZones::OnSelectSavedPosition()
{
    const int selection = m_pPositions->GetSelection();
    const int index = GetSelectedData(m_pPositions, -1);
    // The first line is a heading with data -1, so it never names a saved position.
    if (selection <= 0 || index < 0 || index >= int(m_Positions.size()) || !m_pAdjust)
    {
        FindWindow(IDC_DELETE_POSITION)->Disable();
        FindWindow(IDC_SAVE_POSITION)->Enable(!IsLocked());
        m_nAppliedX = m_nAppliedY = INT_MIN;
        return;
    }
    const tMemoPosObjMovable& saved = m_Positions[size_t(index)];
    const CRect& reference = m_pAdjust->GetReferenceRect();
    const CRect& current = m_pAdjust->GetCurrentRect();
    // Saved positions are in the reference arena's coordinates. With saved 60, reference left 10,
    // scale 1.5 and current left 20, x is 50 * 1.5 + 20 = 95; an edit showing 90 then means a move
    // of 5.
    const int x =
        int(std::lround((saved.m_AdjustedX - reference.left) * m_pAdjust->GetScaleX())) + current.left;
    const int y =
        int(std::lround((saved.m_AdjustedY - reference.top) * m_pAdjust->GetScaleY())) + current.top;
    if (m_pPict)
        m_pPict->MoveSelection(x - m_pX->GetIntValue(), y - m_pY->GetIntValue());
    if (const CDrawObj* zone = GetChosenZone())
    {
        // Read back from the zone and not taken from x and y, because the edits it is compared
        // with are filled from this same rectangle.
        const CRect rect = zone->m_Position.Normalized();
        m_nAppliedX = rect.left;
        m_nAppliedY = rect.top;
        FindWindow(IDC_DELETE_POSITION)->Enable();
        FindWindow(IDC_SAVE_POSITION)->Disable();
    }
    else
    {
        m_nAppliedX = m_nAppliedY = INT_MIN;
        FindWindow(IDC_DELETE_POSITION)->Disable();
        FindWindow(IDC_SAVE_POSITION)->Enable();
        m_pPositions->SetSelection(0);
    }
    UpdateSavedPositionSelection();
}

void CViewAdjustZones::FillSavedPositions()
{
    tChoiceList list;
    if (m_Positions.empty())
        list.m_Entries.push_back({LangString(IDS_NO_SAVED_POSITION), -1});
    else
    {
        list.m_Entries.push_back({LangString(IDS_CHOOSE_SAVED_POSITION), -1});
        for (size_t i = 0; i < m_Positions.size(); ++i)
            list.m_Entries.push_back({m_Positions[i].m_Name, int(i)});
    }
    list.m_Selection = 0;
    FillChoices(m_pPositions, list);
    FindWindow(IDC_DELETE_POSITION)->Disable();
    FindWindow(IDC_SAVE_POSITION)->Enable(!IsLocked() && GetChosenZone() != nullptr);
}

void CViewAdjustZones::OnSavePosition()
{
    const CDrawObj* zone = GetChosenZone();
    CTestViewContext* experiment = PictHost().GetTestView();
    const CTestRecord* test = PictCurrentTest();
    if (!zone || !experiment || !test || !m_pAdjust)
        return;
    wxString name;
    // The name comes from a callback; without one, or when it returns false, nothing is written.
    if (!m_askName || !m_askName(name))
        return;
    int x = -1;
    int y = -1;
    if (const CProtocol* protocol = experiment->FindProtocol(test->m_IdProtocol))
        if (const CDrawObj* drawn = protocol->m_Zones.FindObjectById(zone->GetId()))
        {
            const CRect rect = drawn->m_Position.Normalized();
            x = rect.left;
            y = rect.top;
        }
    // The arena's adjustment is taken out before storing, so the position can be laid on a test
    // whose arena is placed otherwise.
    const CPoint adjusted = m_pAdjust->UnadjustPoint({m_pX->GetIntValue(), m_pY->GetIntValue()});
    SQLite::Database db;
    if (!OpenExperimentDb(db, nullptr, false, false, false))
        return;
    SQLite::Transaction write(db);
    tMemoPosObjMovable position;
    position.m_Name = name;
    position.m_X = x;
    position.m_Y = y;
    position.m_AdjustedX = adjusted.x;
    position.m_AdjustedY = adjusted.y;
    if (write)
        InsertMovableZone(db, test->m_IdProtocol, zone->GetId(), position);
    if (!CommitExperimentWrite(write))
        return;
    // Read again rather than appended: the new row's id, which OnDeletePosition needs, is not
    // known here.
    LoadPositions();
    FillSavedPositions();
}

void CViewAdjustZones::OnDeletePosition()
{
    const int selection = m_pPositions->GetSelection();
    const int index = GetSelectedData(m_pPositions, -1);
    if (selection <= 0 || index < 0 || index >= int(m_Positions.size()))
        return;
    const tMemoPosObjMovable saved = m_Positions[size_t(index)];
    if (platform::Ui().ShowMsgBox(19, 3, FormatLang(IDS_MSG_DELETE_SAVED_POSITION, saved.m_Name),
                                  LangString(IDS_CONFIRMATION), MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    SQLite::Database db;
    if (!OpenExperimentDb(db, nullptr, false, false, false))
        return;
    SQLite::Transaction write(db);
    if (write)
        DeleteMovableZone(db, saved.m_Id);
    if (!CommitExperimentWrite(write))
        return;
    // Removed from memory once the file has changed, so a failed write keeps the two alike;
    // refilling then renumbers the entries.
    m_Positions.erase(m_Positions.begin() + index);
    FillSavedPositions();
}

bool CViewAdjustZones::SaveAdjustment()
{
    CTestViewContext* experiment = PictHost().GetTestView();
    CTestRecord* test = PictCurrentTest();
    if (!experiment || !test || !m_pAdjust || experiment->IsReadOnly(true))
        return false;
    const wxString previous = test->m_StoredAdjust.ToText();
    // Only the zones' entries are copied, so the stored arena placement stays. This must come
    // before UpdateArenaAdjustment, which LeaveTest uses to return to the stored adjustment and
    // which would otherwise drop the moves.
    test->m_StoredAdjust.CopyObjectAdjusts(*m_pAdjust);
    test->UpdateArenaAdjustment(*experiment);
    return StoreTestAdjustment(*experiment, *test, previous, test->m_IdArena);
}

bool CViewAdjustZones::QuerySaveAdjustment(bool rememberable)
{
    // The whole text is compared, so a zone moved and then reset counts as unchanged if the text
    // is again what it was on entry.
    const bool changed = m_pAdjust && m_pAdjust->ToText() != m_strEntered;
    return LeaveTest(changed, IDS_MSG_SAVE_MOVABLE_ZONES, 20, rememberable);
}

void CViewAdjustZones::OnPictArenaChanged(CMyPict&, bool drag)
{
    if (!drag)
        UpdateSavedPositionSelection();
}

// The entries hold zone ids as client data. SetSelection sends no wxEVT_COMBOBOX, so
// SelectMovableZone has to be called here. A null zone or one not in the list changes nothing.
void CViewAdjustZones::OnPictMovableZoneChosen(CMyPict&, CDrawObj* zone)
{
    for (unsigned i = 0; zone && i < m_pZonesList->GetCount(); ++i)
        if (int(reinterpret_cast<std::intptr_t>(m_pZonesList->GetClientData(i))) == zone->GetId())
        {
            m_pZonesList->SetSelection(int(i));
            SelectMovableZone();
            return;
        }
}
