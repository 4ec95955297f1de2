/*
 * Shows an arena's place as numbers beside a fixed reference and turns typed, spun or button
 * changes into an arena adjustment. The edits are the working state: handlers write a new place
 * into them and call ApplyValues, which reads them all back into the adjustment, the zone layer,
 * the engine and the picture. Changes made in the picture come back through UpdateControls or, for
 * a turn, through the angle edit. FillArenas has to supply the pointers first, and UpdateControls
 * with remember set takes the snapshot that QuerySaveAdjustment compares with.
 */
#include "protocol/ui/ViewAdjustArena.h"

#include "controls/MyEdit.h"
#include "controls/Translate.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "core/AppMessages.h"
#include "experiment/TestRecord.h"
#include "experiment/TestRows.h"
#include "experiment/TestViewContext.h"
#include "experiment/VideoFile.h"
#include "platform/UiServices.h"
#include "platform/ui/ImageConvert.h"
#include "protocol/ui/ProtocolUi.h"
#include "video/VideoEngine.h"
#include "video/ui/MyPict.h"
#include "video/ui/PictHost.h"
#include "zones/AdjustArena.h"
#include "zones/LstZones.h"
#include "zones/ui/ViewArena.h"

#include "LangIds.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace
{

// Builds a whole-number edit. Only the angle accepts a minus sign; with inclusive set the
// difference of the edges is shown one higher, so edges 10 and 109 give 99 in the code and read
// 100 on screen.
CMyEdit* NumberEdit(wxWindow* parent, int id, bool inclusive)
{
    auto* edit = new CMyEdit(parent, id, wxString(), wxDefaultPosition, parent->FromDIP(wxSize(60, -1)),
                             wxTE_PROCESS_ENTER);
    edit->m_bIntegersOnly = true;
    edit->m_bShowZero = true;
    edit->m_bAllowNegative = id == CViewAdjustArena::IDC_ANGLE;
    // Sizes are shown counting both edges: right - left + 1.
    edit->m_nOffset = inclusive ? 1 : 0;
    return edit;
}

} // namespace

CViewAdjustArena::CViewAdjustArena(wxWindow* parent, bool testMode)
    : CTestAdjustPage(parent, IDD), m_bTestMode(testMode)
{
    BuildControls();
    TranslateDialog(AppCore().m_LangDb, this, IDD);
    // In the editor its own keys reach the picture.
    if (m_bTestMode)
        BindPictureKeys(true);
    m_bReloadsDetection = m_bTestMode;
    if (!m_bTestMode)
    {
        // Set after TranslateDialog, whose texts for the two groups would otherwise replace these.
        m_pReferenceGroup->SetLabel(wxString::Format(" %s ", LangString(IDS_MAIN_ARENA)));
        m_pAdjustedGroup->SetLabel(wxString::Format(" %s ", LangString(IDS_SECONDARY_ARENA)));
    }
}

// Creates the edits and spins for both modes, even those a mode hides, because the other methods
// use the result of GetEdit and FindWindow without testing it.
void CViewAdjustArena::BuildControls()
{
    const int gap = FromDIP(4);
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_pName = new wxTextCtrl(this, IDC_NAME, wxString(), wxDefaultPosition, FromDIP(wxSize(200, -1)),
                             wxTE_READONLY);
    top->Add(m_pName, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, gap);
    m_pName->Show(m_bTestMode);

    auto* reference = new wxStaticBoxSizer(wxVERTICAL, this, " Arena ");
    m_pReferenceGroup = reference->GetStaticBox();
    m_pReferenceGroup->SetId(IDC_REFERENCE_GROUP);
    auto* refGrid = new wxFlexGridSizer(3, gap, gap);
    refGrid->Add(new wxStaticText(m_pReferenceGroup, 1264, "Position :"), 0, wxALIGN_CENTER_VERTICAL);
    refGrid->Add(NumberEdit(m_pReferenceGroup, IDC_REF_LEFT, false));
    refGrid->Add(NumberEdit(m_pReferenceGroup, IDC_REF_TOP, false));
    refGrid->Add(new wxStaticText(m_pReferenceGroup, 1265, "Size :"), 0, wxALIGN_CENTER_VERTICAL);
    refGrid->Add(NumberEdit(m_pReferenceGroup, IDC_REF_WIDTH, true));
    refGrid->Add(NumberEdit(m_pReferenceGroup, IDC_REF_HEIGHT, true));
    reference->Add(refGrid, 0, wxALL, gap);
    for (int id : {IDC_REF_LEFT, IDC_REF_TOP, IDC_REF_WIDTH, IDC_REF_HEIGHT})
        GetEdit(id)->SetEditable(false);
    top->Add(reference, 0, wxEXPAND | wxALL, gap);

    auto* adjusted = new wxStaticBoxSizer(wxVERTICAL, this, " Adjusted Arena ");
    m_pAdjustedGroup = adjusted->GetStaticBox();
    m_pAdjustedGroup->SetId(IDC_ADJUSTED_GROUP);
    wxWindow* box = m_pAdjustedGroup;
    auto* grid = new wxFlexGridSizer(4, gap, gap);
    const auto spinned = [&](int edit, int spin, bool inclusive)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(NumberEdit(box, edit, inclusive), 0, wxALIGN_CENTER_VERTICAL);
        auto* button = new wxSpinButton(box, spin, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
        button->SetRange(-100000, 100000);
        // The veto keeps the button's own value where it was, so its range never runs out: the
        // button serves as a pair of arrows and the number lives in the edit.
        button->Bind(wxEVT_SPIN_UP, [this, spin](wxSpinEvent& event) { Spin(spin, 1), event.Veto(); });
        button->Bind(wxEVT_SPIN_DOWN, [this, spin](wxSpinEvent& event) { Spin(spin, -1), event.Veto(); });
        row->Add(button, 0, wxALIGN_CENTER_VERTICAL);
        return row;
    };
    const auto imageButton = [&](int id, int bitmap, int tip)
    {
        auto* button = new wxBitmapButton(box, id, ProtocolBitmap(bitmap));
        button->SetToolTip(LangString(tip));
        return button;
    };
    grid->Add(new wxStaticText(box, 1267, "Position :"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(spinned(IDC_LEFT, IDC_SPIN_LEFT, false));
    grid->Add(spinned(IDC_TOP, IDC_SPIN_TOP, false));
    grid->Add(imageButton(IDC_SAME_POSITION, 48400, IDS_TIP_ARENA_TO_DRAWN_POSITION), 0,
              wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxStaticText(box, 1268, "Size :"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(spinned(IDC_WIDTH, IDC_SPIN_WIDTH, true));
    grid->Add(spinned(IDC_HEIGHT, IDC_SPIN_HEIGHT, true));
    grid->Add(imageButton(IDC_SAME_SIZE, 48401, IDS_TIP_ARENA_TO_DRAWN_SIZE), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxStaticText(box, IDC_ROTATION_LABEL, "Rotation :"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(spinned(IDC_ANGLE, IDC_SPIN_ANGLE, false));
    grid->Add(imageButton(IDC_ANGLE_ZERO, 48402, IDS_TIP_ARENA_NO_ROTATION), 0, wxALIGN_CENTER_VERTICAL);
    grid->AddSpacer(0);
    adjusted->Add(grid, 0, wxALL, gap);
    // Below the rows: beside the turn it would not fit the pane's width.
    adjusted->Add(new wxButton(box, IDC_RESET, "Reset"), 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    top->Add(adjusted, 0, wxEXPAND | wxALL, gap);
    // The limit for typed angles; ApplyValues, Spin and OnPictArenaTurned clamp to the same -45 to
    // 45, so the four places have to change together.
    GetEdit(IDC_ANGLE)->m_bRange = true;
    GetEdit(IDC_ANGLE)->m_nMin = -45;
    GetEdit(IDC_ANGLE)->m_nMax = 45;

    // In the protocol editor the editor's own OK and Cancel close it: the page has none, which
    // the dialog would find first.
    if (m_bTestMode)
    {
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        buttons->Add(new wxButton(this, IDOK, "OK"), 0, wxRIGHT, gap);
        buttons->Add(new wxButton(this, IDCANCEL, "Cancel"));
        top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, gap);
    }
    SetSizer(top);

    if (!m_bTestMode)
        for (int id : {IDC_ROTATION_LABEL, IDC_ANGLE, IDC_SPIN_ANGLE, IDC_ANGLE_ZERO})
            FindWindow(id)->Hide();
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnSamePosition(); }, IDC_SAME_POSITION);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnSameSize(); }, IDC_SAME_SIZE);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnAngleZero(); }, IDC_ANGLE_ZERO);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnReset(); }, IDC_RESET);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { SaveAdjustment(); }, IDOK);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { QuerySaveAdjustment(true); }, IDCANCEL);
    for (int id : {IDC_LEFT, IDC_TOP, IDC_WIDTH, IDC_HEIGHT, IDC_ANGLE})
    {
        GetEdit(id)->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { ApplyValues(false); });
        // wxWidgets needs the focus event skipped so that the control can finish losing the focus;
        // the value is then applied quietly, without a detection or a message to the parent.
        GetEdit(id)->Bind(wxEVT_KILL_FOCUS,
                          [this](wxFocusEvent& event)
                          {
                              event.Skip();
                              ApplyValues(true);
                          });
    }
}

// Null when the id is unknown or belongs to a control of another class; callers use the result at
// once, so they must pass ids of edits built by NumberEdit.
CMyEdit* CViewAdjustArena::GetEdit(int id) const
{
    return dynamic_cast<CMyEdit*>(FindWindow(id));
}

// Keeps the pointers and shows the arena's name; the edits change with the UpdateControls that has
// to follow.
void CViewAdjustArena::FillArenas(CVideoEngine* engine, CMyPict* picture, CAdjustArena* adjust,
                                  int arenaIndex, CLstZones* zones)
{
    m_pEngine = engine;
    m_pPict = picture;
    m_pAdjust = adjust;
    m_nArena = arenaIndex;
    m_pZones = zones;
    m_pName->ChangeValue(zones ? zones->GetArenaName(arenaIndex) : wxString());
}

// IDC_LEFT picks the adjusted arena's edits, anything else the reference's. Edges 10, 20, 110, 70
// go in as 10, 20, 100, 50, and the size edits show 101 and 51.
void CViewAdjustArena::SetEdits(int first, const CRect& rect)
{
    const std::array<int, 4> values = {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
    const std::array<int, 4> ids =
        first == IDC_LEFT ? std::array<int, 4>{IDC_LEFT, IDC_TOP, IDC_WIDTH, IDC_HEIGHT}
                          : std::array<int, 4>{IDC_REF_LEFT, IDC_REF_TOP, IDC_REF_WIDTH, IDC_REF_HEIGHT};
    for (size_t i = 0; i < 4; ++i)
        GetEdit(ids[i])->SetIntValue(values[i]);
}

// The place before adjustment, taken from the adjustment's own layer and not from m_pZones, which
// carries the adjusted one. In test mode an index of 0 or more names a secondary arena, and one
// past the end gives a default rectangle.
CRect CViewAdjustArena::ReferenceRect() const
{
    const CLstZones* own = m_pAdjust ? m_pAdjust->GetZoneLayer() : nullptr;
    if (!own)
        return {};
    if (m_bTestMode && m_nArena >= 0)
        return m_nArena < int(own->m_SecondaryArenas.size()) ? own->m_SecondaryArenas[size_t(m_nArena)].m_Rect
                                                             : CRect{};
    const CDrawObj* arena = own->FindArenaObject();
    return arena ? arena->GetArenaRect() : CRect{};
}

void CViewAdjustArena::UpdateControls(bool notify, bool remember)
{
    if (!m_pZones || !m_pAdjust)
        return;
    const CRect& current = m_pAdjust->GetCurrentRect();
    const CRect& reference = m_pAdjust->GetReferenceRect();
    const bool resized = current.Width() != reference.Width() || current.Height() != reference.Height();
    // For a placed secondary arena the size tools appear once its size differs from the reference;
    // a test has them at all times.
    for (int id : {IDC_SAME_SIZE, IDC_SPIN_WIDTH, IDC_SPIN_HEIGHT})
        FindWindow(id)->Show(m_bTestMode || resized);
    if (const CDrawObj* arena = m_pZones->FindArenaObject())
    {
        const CRect rect = arena->GetArenaRect();
        SetEdits(IDC_LEFT, rect);
        GetEdit(IDC_ANGLE)->SetIntValue(m_pAdjust->GetAngle());
        // The snapshot is what QuerySaveAdjustment compares with, so callers that follow a change
        // leave remember off, or the change would no longer count.
        if (remember)
        {
            m_rcEntered = rect;
            m_nAngleEntered = m_pAdjust->GetAngle();
        }
    }
    const CLstZones* own = m_pAdjust->GetZoneLayer();
    if (own && (own->FindArenaObject() || (m_bTestMode && m_nArena >= 0)))
        SetEdits(IDC_REF_LEFT, ReferenceRect());
    Layout();
    if (notify)
        NotifyParent();
}

void CViewAdjustArena::NotifyParent()
{
    if (GetParent())
        platform::PostAppMessage(GetParent(), kMsgArenaPlaced, 0, 0);
}

// Gives the sizes as differences of edges, so right is left + width. The angle is 0 outside test
// mode, whatever the hidden edit holds.
void CViewAdjustArena::ReadAdjusted(int& left, int& top, int& width, int& height, int& angle) const
{
    left = GetEdit(IDC_LEFT)->GetIntValue();
    top = GetEdit(IDC_TOP)->GetIntValue();
    width = GetEdit(IDC_WIDTH)->GetIntValue();
    height = GetEdit(IDC_HEIGHT)->GetIntValue();
    angle = m_bTestMode ? GetEdit(IDC_ANGLE)->GetIntValue() : 0;
}

void CViewAdjustArena::ApplyValues(bool quiet)
{
    if (!m_pZones || !m_pPict || !m_pAdjust)
        return;
    int left, top, width, height, angle;
    ReadAdjusted(left, top, width, height, angle);
    // Scale and angle go into the adjustment before ApplyToZones carries them to the layer, and
    // the layer must be up to date before the engine and picture take it. With edits 20, 30, 150,
    // 100 the target is the rectangle 20, 30, 170, 130.
    m_pAdjust->ComputeAdjustScale(CRect{left, top, left + width, top + height});
    m_pAdjust->SetAngle(std::clamp(angle, -45, 45));
    m_pAdjust->ApplyToZones(*m_pZones, m_bTestMode);
    if (!quiet)
    {
        GiveEngineArena();
        NotifyParent();
    }
    m_pPict->Refresh(false);
    // Leaving an edit applies it quietly; the focus stays where the user put it.
    if (!quiet)
        m_pPict->SetFocus();
}

bool CViewAdjustArena::IsPlacementValid(int left, int top, int width, int height, int angle) const
{
    if (!m_pZones)
        return false;
    CRect rect{left, top, left + width, top + height};
    rect.NormalizeRect();
    const CDrawObj* arena = m_pZones->FindArenaObject();
    // The place the layer already shows is accepted before the picture's size is looked at, so an
    // unturned arena can keep its place even where it would not fit or the video is not found.
    if (angle == 0 && arena)
    {
        CRect drawn = arena->GetArenaRect();
        drawn.NormalizeRect();
        if (drawn == rect)
            return true;
    }
    int pictureWidth = m_pZones->m_Width;
    int pictureHeight = m_pZones->m_Height;
    // A test is measured against its own video, whose size can differ from the layer's; without a
    // video no other place is accepted.
    if (m_bTestMode)
    {
        const CTestRecord* test = PictCurrentTest();
        CTestViewContext* experiment = PictHost().GetTestView();
        const CVideoFile* video = test && experiment ? test->GetVideo(*experiment) : nullptr;
        if (!video)
            return false;
        pictureWidth = video->m_Width;
        pictureHeight = video->m_Height;
    }
    return arena && arena->FitsInImage(rect, angle, pictureWidth, pictureHeight);
}

// Tries the step on a copy of all five values, since validity depends on them together, and writes
// back the one edit that changed. An id outside the four cases counts as the angle's.
void CViewAdjustArena::Spin(int id, int delta)
{
    int values[5];
    ReadAdjusted(values[0], values[1], values[2], values[3], values[4]);
    int index = 0;
    int edit = IDC_LEFT;
    switch (id)
    {
    case IDC_SPIN_LEFT:
        index = 0, edit = IDC_LEFT;
        break;
    case IDC_SPIN_TOP:
        index = 1, edit = IDC_TOP;
        break;
    case IDC_SPIN_WIDTH:
        index = 2, edit = IDC_WIDTH;
        break;
    case IDC_SPIN_HEIGHT:
        index = 3, edit = IDC_HEIGHT;
        break;
    default:
        index = 4, edit = IDC_ANGLE;
        break;
    }
    values[index] += delta;
    // Sizes stop at 1, shown as 2: a width of 1 less one gives 0 and is put back to 1. Otherwise
    // the two edges would meet.
    if ((index == 2 || index == 3) && values[index] < 2)
        values[index] = 1;
    if (index == 4)
        values[4] = std::clamp(values[4], -45, 45);
    // A refused placement is only not taken: the spin says nothing.
    if (!IsPlacementValid(values[0], values[1], values[2], values[3], values[4]))
        return;
    GetEdit(edit)->SetIntValue(values[index]);
    ApplyValues(false);
}

// The position comes from the reference edits, brought to the video's scale for a test, while size
// and angle stay; a place outside the picture is refused before any edit changes.
void CViewAdjustArena::OnSamePosition()
{
    CRect reference{GetEdit(IDC_REF_LEFT)->GetIntValue(), GetEdit(IDC_REF_TOP)->GetIntValue(), 0, 0};
    reference.right = reference.left + GetEdit(IDC_REF_WIDTH)->GetIntValue();
    reference.bottom = reference.top + GetEdit(IDC_REF_HEIGHT)->GetIntValue();
    if (m_bTestMode)
        if (const CTestRecord* test = PictCurrentTest(); test && PictHost().GetTestView())
            test->ScaleRectToVideo(*PictHost().GetTestView(), reference);
    int left, top, width, height, angle;
    ReadAdjusted(left, top, width, height, angle);
    if (!IsPlacementValid(reference.left, reference.top, width, height, angle))
    {
        platform::Ui().MessageBox(LangString(IDS_MSG_ARENA_OUTSIDE_IMAGE), LangString(IDS_ERROR),
                                  MB_OK | MB_ICONWARNING);
        return;
    }
    GetEdit(IDC_LEFT)->SetIntValue(reference.left);
    GetEdit(IDC_TOP)->SetIntValue(reference.top);
    ApplyValues(false);
}

// The arena keeps its left, top and angle, so a larger reference can push the right or bottom edge
// out of the picture and be refused. The rectangle starts at 0, 0 because only its size is used.
void CViewAdjustArena::OnSameSize()
{
    CRect reference{0, 0, GetEdit(IDC_REF_WIDTH)->GetIntValue(), GetEdit(IDC_REF_HEIGHT)->GetIntValue()};
    if (m_bTestMode)
        if (const CTestRecord* test = PictCurrentTest(); test && PictHost().GetTestView())
            test->ScaleRectToVideo(*PictHost().GetTestView(), reference);
    int left, top, width, height, angle;
    ReadAdjusted(left, top, width, height, angle);
    if (!IsPlacementValid(left, top, reference.Width(), reference.Height(), angle))
    {
        platform::Ui().MessageBox(LangString(IDS_MSG_ARENA_OUTSIDE_IMAGE), LangString(IDS_ERROR),
                                  MB_OK | MB_ICONWARNING);
        return;
    }
    GetEdit(IDC_WIDTH)->SetIntValue(reference.Width());
    GetEdit(IDC_HEIGHT)->SetIntValue(reference.Height());
    ApplyValues(false);
}

// Straightening can fail: an arena of 700 by 20 turned by 45 degrees spans about 509 each way and
// lies within 640 by 520, but unturned it is too wide.
void CViewAdjustArena::OnAngleZero()
{
    int left, top, width, height, angle;
    ReadAdjusted(left, top, width, height, angle);
    if (!IsPlacementValid(left, top, width, height, 0))
    {
        platform::Ui().MessageBox(LangString(IDS_MSG_ARENA_OUTSIDE_IMAGE), LangString(IDS_ERROR),
                                  MB_OK | MB_ICONWARNING);
        return;
    }
    GetEdit(IDC_ANGLE)->SetIntValue(0);
    ApplyValues(false);
}

// Works from ReferenceRect, not from the reference edits. The angle is decided first, on the
// rectangle still in the edits: it goes to 0 if that fits unturned and stays otherwise.
void CViewAdjustArena::OnReset()
{
    int left, top, width, height, angle;
    ReadAdjusted(left, top, width, height, angle);
    if (m_bTestMode && IsPlacementValid(left, top, width, height, 0))
        GetEdit(IDC_ANGLE)->SetIntValue(0);
    CRect reference = ReferenceRect();
    if (m_bTestMode)
        if (const CTestRecord* test = PictCurrentTest(); test && PictHost().GetTestView())
            test->ScaleRectToVideo(*PictHost().GetTestView(), reference);
    SetEdits(IDC_LEFT, reference);
    ApplyValues(false);
}

bool CViewAdjustArena::SaveAdjustment()
{
    CTestViewContext* experiment = PictHost().GetTestView();
    CTestRecord* test = PictCurrentTest();
    if (!m_bTestMode || !experiment || !test || !m_pZones)
        return false;
    if (experiment->IsReadOnly(true))
        return false;
    int left, top, width, height, angle;
    ReadAdjusted(left, top, width, height, angle);
    if (!IsPlacementValid(left, top, width, height, angle))
    {
        platform::Ui().MessageBox(LangString(IDS_MSG_ARENA_PLACEMENT_INVALID), LangString(IDS_ERROR),
                                  MB_OK | MB_ICONWARNING);
        return false;
    }
    // Both are copied before the test changes, because StoreTestAdjustment needs them to undo the
    // change if the file cannot be written.
    const int previousArena = test->m_IdArena;
    const wxString previousText = test->m_StoredAdjust.ToText();
    test->m_IdArena = m_nArena;
    test->CommitArenaAdjustment(*experiment);
    test->m_Track.SetScale(m_pZones->GetRulerScale());
    return StoreTestAdjustment(*experiment, *test, previousText, previousArena);
}

// Compares the edits with the snapshot of UpdateControls, so numbers typed but not applied count
// as a change, while an arena moved from 10 to 12 and back to 10 does not.
bool CViewAdjustArena::QuerySaveAdjustment(bool rememberable)
{
    int left, top, width, height, angle;
    ReadAdjusted(left, top, width, height, angle);
    const bool changed =
        CRect{left, top, left + width, top + height} != m_rcEntered || angle != m_nAngleEntered;
    return LeaveTest(changed, IDS_MSG_SAVE_ARENA_ADJUSTMENT, 18, rememberable);
}

// Both flags are off: the parent is not told and the entry snapshot stays, so a drag still counts
// as unsaved.
void CViewAdjustArena::OnPictArenaChanged(CMyPict&, bool)
{
    UpdateControls(false, false);
}

// Adds the turn to the angle edit and applies it as if typed: 40 and a further 10 give 45, not 50.
// In test mode it returns true even at the limit.
bool CViewAdjustArena::OnPictArenaTurned(CMyPict&, int degrees)
{
    if (!m_bTestMode)
        return false;
    CMyEdit* edit = GetEdit(IDC_ANGLE);
    edit->SetIntValue(std::clamp(edit->GetIntValue() + degrees, -45, 45));
    ApplyValues(false);
    return true;
}
