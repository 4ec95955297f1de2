/*
 * Runs the page where zones are listed, drawn, edited and undone, keeping three things in step:
 * the protocol's zone layer, the picture and the list rows. A click on a row passes the row
 * selection to the picture; a change made in the picture comes back through OnPictureChanged,
 * which refills or updates the rows. Commands read their targets from the selected rows with
 * SelectedRowZones, and the list is filled again after zones are added, removed or restored
 * because rows hold plain zone pointers. m_bListReady keeps the events of a refill from acting as
 * clicks, and m_bNewZoneOpen keeps the selections made while a new zone is set up out of the
 * history. A command that stops the engine threads must restart them on every way out.
 */
#include "zones/ui/ViewZones.h"

#include "controls/MsgBox.h"
#include "controls/MyEdit.h"
#include "controls/Translate.h"
#include "controls/html/HtmlResources.h"
#include "core/AppCore.h"
#include "platform/UiServices.h"
#include "platform/ui/ImageConvert.h"
#include "protocol/Protocol.h"
#include "video/VideoEngine.h"
#include "video/ui/MyPict.h"
#include "zones/DrawBoolean.h"
#include "zones/DrawShape.h"
#include "zones/DrawTools.h"
#include "zones/LstZones.h"
#include "zones/ui/DlgBooleanZone.h"
#include "zones/ui/DlgTransform.h"
#include "zones/ui/DlgZone.h"
#include "zones/ui/DrawObjListCtrl.h"

#include "LangIds.h"

#include <wx/bmpbuttn.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/wrapsizer.h>

namespace
{

constexpr unsigned kHatchBackwardDiagonal = 3; // HS_BDIAGONAL
// Message numbers of the questions the user may silence.
constexpr int kMsgArenaMoved = 7;
constexpr int kMsgTransformArena = 24;

wxBitmap ResourceBitmap(int id)
{
    return platform::MatToBitmap(CResourceFolder::Default().LoadBitmap(id));
}

// One drawing tool; shape is what ChooseTool receives when the toggle is clicked.
struct tToolButton
{
    int id;
    int bitmap;
    int tip;
    int shape;
};
// The order matters: the constructor stores the buttons in m_pTools by position, and
// UpdateToolButtons presses index 0 for select, 1 for rectangle, 2 for ellipse and 3 for polygon.
// The four entries also match the fixed size of m_pTools.
constexpr tToolButton kTools[4] = {{CViewZones::IDC_SELECT, 338, IDS_TIP_SELECT_TOOL, kShapeSelect},
                                   {CViewZones::IDC_RECTANGLE, 321, IDS_TIP_RECTANGLE_TOOL, kShapeRectangle},
                                   {CViewZones::IDC_ELLIPSE, 336, IDS_TIP_ELLIPSE_TOOL, kShapeEllipse},
                                   {CViewZones::IDC_POLYGON, 340, IDS_TIP_POLYGON_TOOL, kShapePolygon}};

// One command button. The id ties the parts together: the constructor binds the handler by it and
// UpdateButtons finds the button by it.
struct tCommandButton
{
    int id;
    int bitmap;
    int tip;
};
// The edit and delete pictures are the zones page's own (327 and 329 show a video and a test).
constexpr tCommandButton kCommands[] = {{CViewZones::IDC_ARENA, 350, IDS_TIP_ARENA_TOOL},
                                        {CViewZones::IDC_DELETE, 44701, IDS_TIP_DELETE_ZONES},
                                        {CViewZones::IDC_COPY, 410, IDS_COPY_THE_SELECTED_ZONE},
                                        {CViewZones::IDC_PROPERTIES, 44700, IDS_TIP_EDIT_ZONE},
                                        {CViewZones::IDC_COMBINED, 524, IDS_CREATE_A_COMBINED_ZONE},
                                        {CViewZones::IDC_TRANSFORM, 650, IDS_TIP_TRANSFORM_ZONE},
                                        {CViewZones::IDC_UNDO, 615, IDS_TIP_UNDO},
                                        {CViewZones::IDC_REDO, 616, IDS_TIP_REDO}};

void Message(int textId, int captionId, unsigned style)
{
    platform::Ui().MessageBox(LangString(textId), LangString(captionId), style);
}

} // namespace

CViewZones::CViewZones(wxWindow* parent, CProtocol& protocol, CMyPict* picture, CVideoEngine* engine,
                       IZonesEditor* editor)
    : wxPanel(parent, IDD), m_Protocol(protocol), m_Zones(protocol.m_Zones), m_pPicture(picture),
      m_pEngine(engine), m_pEditor(editor)
{
    // The transform dialog's choices start again with each zones page.
    TransformSettings().Reset();
    // The page's buttons choose among them (registered once).
    RegisterStandardDrawTools();
    const int gap = FromDIP(4);

    auto* buttons = new wxWrapSizer(wxHORIZONTAL);
    for (const tToolButton& tool : kTools)
    {
        auto* button = new wxBitmapToggleButton(this, tool.id, ResourceBitmap(tool.bitmap));
        button->SetToolTip(LangString(tool.tip));
        // A toggle button flips itself when clicked, so a click on the tool already in hand would
        // release it. ChooseTool ends in UpdateToolButtons, which sets all four values again and
        // leaves exactly one pressed.
        button->Bind(wxEVT_TOGGLEBUTTON, [this, shape = tool.shape](wxCommandEvent&) { ChooseTool(shape); });
        // The entry's address less the array's start is its index, so the ellipse entry gives 2.
        // This needs the loop variable to be a reference: a copy would lie outside the array.
        m_pTools[static_cast<size_t>(&tool - kTools)] = button;
        buttons->Add(button, 0, wxRIGHT | wxBOTTOM, gap);
    }
    buttons->AddSpacer(FromDIP(8));
    for (const tCommandButton& command : kCommands)
    {
        auto* button = new wxBitmapButton(this, command.id, ResourceBitmap(command.bitmap));
        button->SetToolTip(LangString(command.tip));
        m_pButtons.push_back(button);
        buttons->Add(button, 0, wxRIGHT | wxBOTTOM, gap);
    }

    auto* box = new wxStaticBoxSizer(new wxStaticBox(this, IDC_ZONES_BOX, " Zones "), wxVERTICAL);
    m_pList =
        new CDrawObjListCtrl(box->GetStaticBox(), IDC_LIST, wxDefaultPosition, FromDIP(wxSize(450, 220)));
    const CAppSettings& settings = AppCore().m_Settings;
    // The setting is added to the first area label, so it is held to 0..2: a stored 5 selects
    // TXT_AREA_LABEL_MM + 2.
    const int areaUnit = std::clamp(settings.GetAreaUnit(), 0, 2);
    m_pList->InsertZoneColumns(settings.GetUnitText(
        static_cast<CAppSettings::UnitText>(CAppSettings::TXT_AREA_LABEL_MM + areaUnit)));
    box->Add(m_pList, 1, wxEXPAND | wxALL, gap);

    m_pRulerLength = MakeIntRangeEdit(this, IDC_RULER_LENGTH, 70, 0, 10000, true);
    m_pRulerUnit = new wxChoice(this, IDC_RULER_UNIT, wxDefaultPosition, FromDIP(wxSize(90, -1)));
    // The order of these two entries is the unit's code: 0 is centimetres and 1 is millimetres, as
    // GetRuler, SetRulerLength and OnRulerChanged read them.
    m_pRulerUnit->Append(settings.GetUnitText(CAppSettings::TXT_DIST_LABEL_CM));
    m_pRulerUnit->Append(settings.GetUnitText(CAppSettings::TXT_DIST_LABEL_MM));
    auto* rulerRow = new wxBoxSizer(wxHORIZONTAL);
    rulerRow->Add(new wxStaticText(this, IDC_RULER_LABEL, "Length of the \"ruler line\" :"), 0,
                  wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    rulerRow->Add(m_pRulerLength, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    rulerRow->Add(m_pRulerUnit, 0, wxALIGN_CENTER_VERTICAL);
    m_pResolution = new wxStaticText(this, IDC_RESOLUTION, wxString());

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(buttons, 0, wxEXPAND | wxALL, gap);
    top->Add(box, 1, wxEXPAND | wxLEFT | wxRIGHT, gap);
    top->Add(rulerRow, 0, wxLEFT | wxRIGHT | wxTOP, FromDIP(8));
    top->Add(m_pResolution, 0, wxALL, FromDIP(8));
    SetSizer(top);
    TranslateDialog(AppCore().m_LangDb, this, IDD_TEXTS);

    // The arena's rectangle as the page opens, against which OnPictureChanged later judges whether
    // the arena has moved.
    if (const CDrawObj* arena = m_Zones.FindArenaObject())
        m_ArenaRect = arena->m_Position;
    // The opening state is recorded as the first item. Undo needs an index of at least 1, so
    // without this base the first change could not be taken back.
    m_Zones.m_History.m_bEnabled = true;
    PushHistory();

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { SetSelectedAsArena(); }, IDC_ARENA);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteSelectedZones(); }, IDC_DELETE);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { CopySelectedZones(); }, IDC_COPY);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&)
        {
            TakeStillImage();
            EditSelectedZone(false);
        },
        IDC_PROPERTIES);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { CreateCombinedZone(); }, IDC_COMBINED);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { TransformSelectedZone(); }, IDC_TRANSFORM);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Undo(); }, IDC_UNDO);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { Redo(); }, IDC_REDO);
    m_pList->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { OnRowSelectionChanged(); });
    m_pList->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { OnRowSelectionChanged(); });
    m_pList->Bind(wxEVT_LIST_ITEM_ACTIVATED,
                  [this](wxListEvent&)
                  {
                      TakeStillImage();
                      EditSelectedZone(false);
                  });
    // Refuses to start an edit on a row with no zone behind it, which is the arena row while no
    // arena exists, and on the ruler's row. OnEndLabelEdit tests the same two cases again.
    m_pList->Bind(wxEVT_LIST_BEGIN_LABEL_EDIT,
                  [this](wxListEvent& event)
                  {
                      const CDrawObj* zone = m_pList->GetRowZone(event.GetIndex());
                      if (zone == nullptr || zone->IsRuler())
                          event.Veto();
                  });
    m_pList->Bind(wxEVT_LIST_END_LABEL_EDIT, &CViewZones::OnEndLabelEdit, this);
    m_pRulerLength->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnRulerChanged(); });
    m_pRulerUnit->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnRulerChanged(); });
    // wxEVT_CHAR_HOOK arrives before the focused control sees the key. Skip lets a key that
    // HandleKey did not take go on to that control, so that typing still works.
    Bind(wxEVT_CHAR_HOOK,
         [this](wxKeyEvent& event)
         {
             if (!HandleKey(event))
                 event.Skip();
         });

    // The rows must exist first: SetRulerLength ends in OnRulerChanged, which recomputes the rows
    // and then the resolution line.
    FillZoneList();
    SetRulerLength(m_Zones.m_RulerLength, m_Zones.m_RulerUnit);
    UpdateToolButtons();
}

CViewZones::~CViewZones()
{
    // The pointer is cleared only while it still names this page; another window that has taken
    // its place stays registered.
    if (m_Zones.m_pNotifyWnd == this)
        m_Zones.m_pNotifyWnd = nullptr;
}

wxWindow* CViewZones::GetButton(int id) const
{
    // The search covers the page's child windows at every depth and gives null for an unknown id,
    // so the callers here test the result.
    return FindWindow(id);
}

bool CViewZones::IsToolPressed(int id) const
{
    for (wxBitmapToggleButton* tool : m_pTools)
        if (tool->GetId() == id)
            return tool->GetValue();
    return false;
}

wxString CViewZones::ArenaRowText(const CDrawObj* arena)
{
    // If the word is "Arena", a zone named "Box 1" gives "Box 1 ( Arena )", while "Arena 2" stays
    // as it is. The comparison is case-sensitive, so "arena 2" still gets the word added.
    const wxString word = LangString(IDS_ARENA);
    if (arena == nullptr)
        return word;
    // Both ends are trimmed, so a name made only of spaces counts as unnamed.
    const wxString name = wxString(arena->GetDisplayName()).Trim().Trim(false);
    // An unnamed arena is the word alone, not an empty name before it.
    if (name.empty())
        return word;
    return name.Contains(word) ? name : wxString::Format("%s ( %s )", name, word);
}

void CViewZones::EnableHistory(bool enable)
{
    // Turning the history on records the present state at once, which gives the next change a
    // state to return to.
    m_Zones.m_History.m_bEnabled = enable;
    if (enable)
        PushHistory();
    UpdateButtons();
}

bool CViewZones::PushHistory()
{
    // Passes on PushState's answer. Several callers refresh the buttons only when it is true,
    // since Undo and Redo depend on the number of states and the current index.
    return m_Zones.m_History.PushState(m_Zones, m_pPicture);
}

// --- The list ---------------------------------------------------------------------------------

void CViewZones::FillZoneList()
{
    // Events raised while the rows are rebuilt must not be taken for the user's clicks: with the
    // flag down, OnRowSelectionChanged neither touches the picture's selection nor records
    // history.
    m_bListReady = false;
    const long topRow = m_pList->GetTopItem();
    m_pList->Freeze();
    m_pList->DeleteAllItems();
    CDrawObj* arena = m_Zones.FindArenaObject();
    CDrawObj* ruler = m_Zones.FindRulerObject();
    // Row 0 is the arena's row even when there is no arena; it then holds a null zone. Other
    // methods recognise the arena row by this position. Zones stored as B, ruler, arena, C are
    // listed as arena, B, C, ruler.
    m_pList->AppendZoneRow(ArenaRowText(arena), arena);
    for (const auto& zone : m_Zones.GetZones())
        if (zone.get() != arena && zone.get() != ruler)
            m_pList->AppendZoneRow(zone->GetDisplayName(), zone.get());
    if (ruler != nullptr)
    {
        m_pList->AppendZoneRow(ruler->GetDisplayName(), ruler);
        // The areas need the ruler's row, which comes last.
        m_pList->UpdateAllRows();
    }
    // The selection is lost with the old rows and is taken again from the picture. UpdateButtons
    // must follow, because it reads the selected rows.
    SyncRowSelection();
    UpdateButtons();
    m_pList->Thaw();
    // Kept for OnPictureChanged, which sees from a higher count that a zone was drawn.
    m_nRowCount = m_pList->GetItemCount();
    // The former top row is brought back into view unless the list has become too short to have
    // it, as after a deletion.
    if (topRow > 0 && topRow < m_nRowCount)
        m_pList->EnsureVisible(topRow);
    m_bListReady = true;
}

void CViewZones::SyncRowSelection()
{
    // Goes from picture to list, the reverse of SelectListItems. A row without a zone is
    // deselected, and so is every row when there is no picture.
    for (long row = 0; row < m_pList->GetItemCount(); ++row)
    {
        CDrawObj* zone = m_pList->GetRowZone(row);
        const bool selected = zone != nullptr && m_pPicture != nullptr && m_pPicture->IsSelected(zone);
        m_pList->SetItemState(row, selected ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    }
}

std::vector<CDrawObj*> CViewZones::SelectedRowZones(bool& arenaRow, bool& rulerRow) const
{
    // The result can hold a null pointer: with no arena defined, selecting rows 0 and 3 gives
    // {null, the zone of row 3} and sets arenaRow. That flag comes from the row's position and
    // rulerRow from the zone itself. The pointers are borrowed from the rows and must not be used
    // once the zones have been freed.
    std::vector<CDrawObj*> zones;
    arenaRow = rulerRow = false;
    for (long row = m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = m_pList->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    {
        CDrawObj* zone = m_pList->GetRowZone(row);
        if (row == 0)
            arenaRow = true;
        if (zone != nullptr && zone->IsRuler())
            rulerRow = true;
        zones.push_back(zone);
    }
    return zones;
}

void CViewZones::OnRowSelectionChanged()
{
    if (!m_bListReady)
    {
        // Copy is only switched off for the moment; FillZoneList calls UpdateButtons after the
        // rows are selected, and that decides its real state.
        if (wxWindow* copy = GetButton(IDC_COPY))
            copy->Enable(false);
        return;
    }
    // A click on a row ends drawing, a polygon first.
    if (ThePolyTool().GetPolygon() != nullptr && m_pPicture != nullptr)
        m_pPicture->CancelCurrentTool();
    SetCurrentDrawShape(kShapeSelect);
    if (m_pPicture != nullptr)
    {
        m_pPicture->SelectListItems(*m_pList);
        m_pPicture->Refresh(false);
    }
    // A change of selection is offered to the history too, except while EditSelectedZone sets up a
    // newly drawn zone and makes one push of its own at the end.
    if (!m_bNewZoneOpen)
        PushHistory();
    UpdateButtons();
    UpdateToolButtons();
}

void CViewZones::UpdateButtons()
{
    bool arenaRow = false, rulerRow = false;
    const std::vector<CDrawObj*> zones = SelectedRowZones(arenaRow, rulerRow);
    bool combined = false;
    for (const CDrawObj* zone : zones)
        combined = combined || (zone != nullptr && zone->IsCombined());
    const size_t count = zones.size();
    const bool secondaryArenas = !m_Zones.m_SecondaryArenas.empty();
    const CZoneHistory& history = m_Zones.m_History;
    const int states = static_cast<int>(history.m_Items.size());
    const auto enable = [this](int id, bool on)
    {
        if (wxWindow* button = GetButton(id))
            button->Enable(on);
    };
    // Two plain zones selected leave only Delete of the five selection commands enabled; one
    // combined zone leaves Properties and Delete. The arena row cannot be transformed while
    // secondary arenas exist, and cannot be deleted while it has no arena behind it.
    enable(IDC_COPY, count == 1 && !arenaRow && !rulerRow && !combined);
    enable(IDC_TRANSFORM, count == 1 && !rulerRow && !combined && !(arenaRow && secondaryArenas));
    enable(IDC_PROPERTIES, count == 1);
    enable(IDC_DELETE, count >= 1 && !rulerRow && (!arenaRow || m_Zones.FindArenaObject() != nullptr));
    enable(IDC_ARENA, count == 1 && !arenaRow && !rulerRow && !combined);
    // Undo needs a state before the current one and Redo a state after it. With 3 states, index 2
    // allows Undo only, index 0 Redo only and index 1 both.
    enable(IDC_UNDO,
           history.m_bEnabled && states > 0 && history.m_nCurrent >= 1 && history.m_nCurrent < states);
    enable(IDC_REDO, history.m_bEnabled && states > 0 && history.m_nCurrent < states - 1);
}

void CViewZones::UpdateToolButtons()
{
    const int shape = GetCurrentDrawShape();
    // The numbers are positions in kTools. A shape other than these three presses the select tool.
    const int pressed = shape == kShapeRectangle ? 1
                        : shape == kShapeEllipse ? 2
                        : shape == kShapePolygon ? 3
                                                 : 0;
    for (size_t i = 0; i < m_pTools.size(); ++i)
        m_pTools[i]->SetValue(static_cast<int>(i) == pressed);
}

void CViewZones::ChooseTool(int shape)
{
    // The polygon tool holds the polygon it draws: it lets go first.
    if (ThePolyTool().GetPolygon() != nullptr && m_pPicture != nullptr)
        m_pPicture->CancelCurrentTool();
    SetCurrentDrawShape(shape);
    if (m_pPicture != nullptr)
        m_pPicture->Refresh(false);
    UpdateToolButtons();
}

void CViewZones::OnEndLabelEdit(wxListEvent& event)
{
    if (event.IsEditCancelled())
        return;
    CDrawObj* zone = m_pList->GetRowZone(event.GetIndex());
    const wxString name = event.GetLabel();
    // The list must not write the typed text into the row itself. The name goes to the zone, and
    // the refill builds the row's text from it, which for the arena may add the arena word.
    event.Veto();
    if (zone == nullptr || zone->IsRuler())
        return;
    if (name.empty())
    {
        Message(IDS_PLEASE_ENTER_A_NAME, IDS_ERROR, MB_OK | MB_ICONWARNING);
        return;
    }
    zone->SetName(name);
    zone->SetModified();
    PushHistory();
    // The list is filled again once the edit has gone.
    CallAfter([this] { FillZoneList(); });
}

// --- Ruler and resolution -------------------------------------------------------------------

void CViewZones::SetRulerLength(int length, int unit)
{
    // wxChoice::SetSelection sends no event, so OnRulerChanged is called directly to bring the
    // rows and the resolution up to date. A unit other than 0 is taken as millimetres.
    m_pRulerLength->SetIntValue(length);
    m_pRulerUnit->SetSelection(unit != 0 ? 1 : 0);
    OnRulerChanged();
}

void CViewZones::GetRuler(int& length, int& unit) const
{
    length = m_pRulerLength->GetIntValue();
    unit = m_pRulerUnit->GetSelection() == 0 ? 0 : 1;
}

void CViewZones::OnRulerChanged()
{
    const int value = m_pRulerLength->GetIntValue();
    // The list keeps the ruler length in millimetres: 50 with centimetres chosen is stored as 500,
    // and 50 with millimetres as 50.
    m_pList->m_nRulerLength = m_pRulerUnit->GetSelection() == 0 ? value * 10 : value;
    m_pList->UpdateAllRows();
    UpdateResolution();
}

wxString CViewZones::GetResolutionText() const
{
    const double scale = m_pList->GetRulerScale(false);
    // A scale of zero or less means that none could be worked out, and is shown as unknown instead
    // of as a number.
    if (scale <= 0)
        return LangString(IDS_RESOLUTION_UNKNOWN);
    return FormatLang(IDS_RESOLUTION, FormatRulerScale(scale));
}

void CViewZones::UpdateResolution()
{
    m_pResolution->SetLabel(GetResolutionText());
}

// --- Commands ---------------------------------------------------------------------------------

void CViewZones::StopEngineThreads()
{
    if (m_pEngine == nullptr || !m_pEngine->IsOpened())
        return;
    // Read before StopThreads, because RestartEngineThread must know the state before the stop: an
    // engine that was not running is not started by closing a dialog.
    m_bEngineWasRunning = m_pEngine->m_bRunning;
    const wxString empty;
    m_pEngine->SetPositionText(&empty, 0);
    m_pEngine->StopThreads();
}

void CViewZones::RestartEngineThread()
{
    if (m_pEngine == nullptr || !m_pEngine->IsOpened() || !m_bEngineWasRunning)
        return;
    m_pEngine->StopThreads();
    m_pEngine->StartPlayback();
}

void CViewZones::SetSelectedAsArena()
{
    bool arenaRow = false, rulerRow = false;
    const std::vector<CDrawObj*> zones = SelectedRowZones(arenaRow, rulerRow);
    if (zones.empty() || zones.front() == nullptr || zones.front()->IsArena() || zones.front()->IsCombined())
        return;
    const long first = m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (first == 0)
        return;
    // The old arena gives up the role before the new one takes it, so that two zones are not both
    // marked as the arena when FillZoneList looks for it.
    if (CDrawObj* arena = m_Zones.FindArenaObject())
        arena->SetArena(false);
    zones.front()->SetArena(true);
    zones.front()->SetModified();
    FillZoneList();
    if (m_pPicture != nullptr)
        m_pPicture->Refresh(false);
}

void CViewZones::DeleteSelectedZones()
{
    bool arenaRow = false, rulerRow = false;
    const std::vector<CDrawObj*> zones = SelectedRowZones(arenaRow, rulerRow);
    if (zones.empty() || m_pPicture == nullptr)
        return;
    // Ids and names are gathered in parallel, one pair for each exclusive-choice zone, for the
    // question about linked user fields asked before the deletion.
    std::vector<int> choiceIds;
    std::vector<wxString> choiceNames;
    for (const CDrawObj* zone : zones)
        if (zone != nullptr && zone->IsChoiceZone())
        {
            choiceIds.push_back(zone->GetId());
            choiceNames.push_back(zone->GetDisplayName());
        }
    StopEngineThreads();
    // One selected ruler row refuses the whole command: two zones chosen together with the ruler
    // are all kept.
    if (rulerRow)
    {
        Message(IDS_MSG_RULER_DELETED, IDS_ERROR, MB_OK | MB_ICONWARNING);
        RestartEngineThread();
        return;
    }
    // Three cases follow. Without the arena row a plain confirmation is asked; with it and
    // secondary arenas the deletion is refused; with it alone the user confirms a question of its
    // own about the arena.
    if (!arenaRow)
    {
        if (platform::Ui().MessageBox(LangString(IDS_MSG_WANT_DELETE_OTHER_ZONES),
                                      LangString(IDS_CONFIRMATION), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        {
            RestartEngineThread();
            return;
        }
    }
    else if (!m_Zones.m_SecondaryArenas.empty())
    {
        Message(IDS_UNABLE_TO_DELETE_THE_ARENA, IDS_ERROR, MB_OK | MB_ICONWARNING);
        RestartEngineThread();
        return;
    }
    else if (platform::Ui().MessageBox(LangString(IDS_MSG_DELETE_ARENA_AND_ZONES), LangString(IDS_ERROR),
                                       MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    {
        RestartEngineThread();
        return;
    }
    // Their user fields are settled first; the zones go whatever the answers.
    if (!choiceIds.empty() && m_pEditor != nullptr)
        m_pEditor->CheckZoneFieldLinksOnDelete(choiceIds, choiceNames);
    // The picture's selection is the rows': the picture deletes it (the tool lets go first).
    m_pPicture->SelectListItems(*m_pList);
    // The pointers in zones must not be read from here on, as the deletion may free what they
    // point to. FillZoneList then drops the rows that hold the same pointers.
    m_pPicture->DeleteSelection();
    FillZoneList();
    // FillZoneList has already set the buttons, but from the history as it was before this push; a
    // new state can change Undo and Redo.
    if (PushHistory())
        UpdateButtons();
    RestartEngineThread();
}

void CViewZones::CopySelectedZones()
{
    bool arenaRow = false, rulerRow = false;
    const std::vector<CDrawObj*> zones = SelectedRowZones(arenaRow, rulerRow);
    if (zones.empty() || arenaRow || rulerRow || m_pPicture == nullptr)
        return;
    // The key names the copied zones in row order, so repeated copies of the same ones move
    // further away: zone 4 gives ";4" and an offset of 15, then 30, then 45. Copying another
    // selection starts again at 15, also when zone 4 is copied after it. The separator keeps zones
    // 1 and 2 (";1;2") apart from zone 12 (";12").
    wxString key;
    for (const CDrawObj* zone : zones)
        key += wxString::Format(";%d", zone != nullptr ? zone->GetId() : 0);
    if (key != m_strCopyKey)
    {
        m_strCopyKey = key;
        m_nCopyCount = 1;
    }
    else
        ++m_nCopyCount;
    SetCurrentDrawShape(kShapeSelect);
    m_pPicture->SelectListItems(*m_pList);
    m_pPicture->DuplicateSelection(kCopyOffset * m_nCopyCount);
    UpdateToolButtons();
    FillZoneList();
    if (PushHistory())
        UpdateButtons();
}

void CViewZones::EditSelectedZone(bool isNew)
{
    bool arenaRow = false, rulerRow = false;
    const std::vector<CDrawObj*> zones = SelectedRowZones(arenaRow, rulerRow);
    if (zones.size() != 1)
        return;
    CDrawObj* zone = zones.front();
    // Only the arena row can have no zone, so this is a request to edit an arena that is not
    // defined yet.
    if (zone == nullptr)
    {
        platform::Ui().MessageBox(LangString(IDS_MSG_NO_ARENA_DEFINED), LangString(IDS_INFORMATION),
                                  MB_OK | MB_ICONINFORMATION);
        return;
    }
    // Combined zones have a dialog of their own, which needs the host editor's fields, protocol
    // name and experiment; without an editor nothing opens.
    if (zone->IsCombined())
    {
        if (m_pEditor == nullptr)
            return;
        StopEngineThreads();
        CDlgBooleanZone dlg(this, m_Zones, m_Protocol, m_pEditor->GetEditorFields(),
                            m_pEditor->GetEditorProtocolName(), zone->GetId(),
                            m_pEditor->GetEditorExperiment());
        if (dlg.ShowModal() == IDOK)
        {
            PushHistory();
            FillZoneList();
            m_pPicture->Refresh(false);
            if (zone->IsChoiceZone())
                m_pEditor->SyncChoiceFieldOfZone(*zone);
        }
        RestartEngineThread();
        return;
    }
    // Remembered for a cancelled drawing: selection events on the way pass through
    // OnRowSelectionChanged, which puts the select tool in hand.
    const int shapeAtOpening = GetCurrentDrawShape();
    // The count includes the ruler, so 2 means the ruler and the zone just drawn.
    if (isNew && m_Zones.GetZoneCount() == 2 && !zone->IsRuler())
    {
        // The first zone drawn beside the ruler is the arena.
        zone->SetArena(true);
        zone->SetFillStyle(kBrushHatched);
        zone->SetHatchStyle(kHatchBackwardDiagonal);
    }
    StopEngineThreads();
    CDlgZone dlg(this, &m_Protocol, &m_Zones, zone, isNew);
    // A zone just drawn and its properties are one step of the history, recorded once the page has
    // settled its selection: the selections made on the way record none, so that Undo takes the
    // zone away.
    m_bNewZoneOpen = isNew;
    if (dlg.ShowModal() == IDOK)
    {
        if (!isNew)
            PushHistory();
        // The camera's image of the set-up the arena was drawn on is offered to the protocol.
        if (m_pEditor != nullptr && !m_Still.empty() && zone->IsArena() && m_pEditor->CanKeepStillImage() &&
            platform::Ui().MessageBox(LangString(IDS_MSG_KEEP_CAMERA_IMAGE), LangString(IDS_CONFIRMATION),
                                      MB_YESNO | MB_ICONQUESTION) == IDYES)
            m_pEditor->KeepStillImage(m_Still);
        // The frame is dropped whether or not it was kept, so a later edit cannot offer it again;
        // TakeStillImage fetches a new one.
        m_Still.release();
        FillZoneList();
        // The polygon tool is put back in hand after a new polygon is accepted, so that the next
        // one can be drawn at once.
        if (isNew && zone->IsPolygon())
            ChooseTool(kShapePolygon);
        if (m_pPicture != nullptr)
            m_pPicture->Refresh(false);
    }
    else if (isNew && !zone->IsRuler() && m_pPicture != nullptr)
    {
        // Cancelling the dialog of a new zone takes the zone away again, but not a new ruler. The
        // selection is cleared first so that DeleteSelection removes this zone and no other.
        m_pPicture->ClearSelection();
        m_pPicture->Select(zone, false);
        m_pPicture->DeleteSelection();
        ChooseTool(shapeAtOpening == kShapeSelect && zone->IsPolygon() ? kShapePolygon : shapeAtOpening);
        FillZoneList();
    }
    RestartEngineThread();
    if (isNew && m_pPicture != nullptr)
    {
        // The rows follow the cleared picture selection. The list is ready at this point, so their
        // events do reach OnRowSelectionChanged; m_bNewZoneOpen must stay set until
        // SyncRowSelection is done, or these would be recorded as steps too.
        m_pPicture->ClearSelection();
        SyncRowSelection();
    }
    if (isNew)
    {
        m_bNewZoneOpen = false;
        PushHistory();
        UpdateButtons();
    }
}

void CViewZones::CreateCombinedZone()
{
    if (m_pEditor == nullptr)
        return;
    StopEngineThreads();
    // The id -1 stands where EditSelectedZone passes an existing zone's id: here the dialog makes
    // a new zone and GetZone returns it.
    CDlgBooleanZone dlg(this, m_Zones, m_Protocol, m_pEditor->GetEditorFields(),
                        m_pEditor->GetEditorProtocolName(), -1, m_pEditor->GetEditorExperiment());
    if (dlg.ShowModal() == IDOK)
    {
        // An ordinary combined zone is recorded in the history here. An exclusive-choice zone is
        // not; its linked user field is brought into line after the list and the picture are
        // refreshed.
        if (dlg.GetZone() != nullptr && !dlg.GetZone()->IsChoiceZone())
            PushHistory();
        FillZoneList();
        if (m_pPicture != nullptr)
            m_pPicture->Refresh(false);
        if (dlg.GetZone() != nullptr && dlg.GetZone()->IsChoiceZone())
            m_pEditor->SyncChoiceFieldOfZone(*dlg.GetZone());
    }
    RestartEngineThread();
}

void CViewZones::TransformSelectedZone()
{
    bool arenaRow = false, rulerRow = false;
    const std::vector<CDrawObj*> zones = SelectedRowZones(arenaRow, rulerRow);
    // The same conditions that UpdateButtons sets for the button, tested again because this public
    // method can also be called without it.
    if (zones.size() != 1 || rulerRow || (arenaRow && !m_Zones.m_SecondaryArenas.empty()))
        return;
    CDrawObj* zone = zones.front();
    if (zone == nullptr || zone->IsCombined())
        return;
    if (zone->IsArena() && m_bAnalysedTests &&
        platform::Ui().ShowMsgBox(kMsgTransformArena, 0, LangString(IDS_MSG_ARENA_OF_ANALYSED_TESTS),
                                  LangString(IDS_CONFIRMATION), MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    CDlgTransform dlg(this, zone, m_pList->GetRulerScale(false));
    if (dlg.ShowModal() != IDOK)
        return;
    // The dialog leaves the operation, angle and direction in the shared settings, which last
    // until the next zones page resets them; only the pixel amount is read from the dialog itself.
    const tTransformSettings& chosen = TransformSettings();
    bool changed = false;
    switch (chosen.m_nOperation)
    {
    case tTransformSettings::kEnlarge:
    case tTransformSettings::kShrink:
        changed = zone->Inflate(chosen.m_nOperation == tTransformSettings::kEnlarge, dlg.m_nPixels);
        break;
    case tTransformSettings::kTurn:
    {
        // Direction 0 turns the other way by changing the sign: an angle of 30 becomes -30 with
        // direction 0 and stays 30 otherwise.
        const int angle = chosen.m_nDirection == 0 ? -chosen.m_nAngle : chosen.m_nAngle;
        bool becomesPolygon = false;
        if (!zone->CanRotate(angle, becomesPolygon, chosen.m_nDirection != 0))
            break;
        if (becomesPolygon)
        {
            // The rectangle goes: nothing may keep pointing at it.
            if (m_pPicture != nullptr)
                m_pPicture->ClearSelection();
            // The id is read before the conversion because the zone object is replaced and the old
            // pointer is of no use afterwards. The new polygon is found by that id, and the list
            // is filled again so that its row points to the new object.
            const int id = zone->GetId();
            m_Zones.ConvertRectToPolygon(zone);
            zone = m_Zones.FindObjectById(id);
            FillZoneList();
            if (m_pPicture != nullptr && zone != nullptr)
                m_pPicture->Select(zone, false);
        }
        // If the polygon is not found, changed stays false and the method returns below before
        // zone is used again.
        changed = zone != nullptr && zone->Rotate(angle);
        break;
    }
    case tTransformSettings::kMirrorVertical:
        changed = zone->Mirror(false);
        break;
    case tTransformSettings::kMirrorHorizontal:
        changed = zone->Mirror(true);
        break;
    default:
        break;
    }
    if (!changed)
        return;
    zone->InvalidateRegion();
    zone->SetModified();
    PushHistory();
    FillZoneList();
    if (m_pPicture != nullptr)
        m_pPicture->Refresh(false);
}

void CViewZones::TakeStillImage()
{
    // Released first, so that a frame from an earlier edit cannot remain. An empty m_Still is what
    // tells EditSelectedZone to offer nothing.
    m_Still.release();
    if (m_pEditor != nullptr && m_pEditor->CanKeepStillImage())
        m_pEditor->GetStillImage(m_Still);
}

void CViewZones::RestoreHistory(int index)
{
    CZoneHistory& history = m_Zones.m_History;
    // An index outside the recorded states changes nothing; otherwise the current index and the
    // restored zones move together. Callers must fill the list afterwards, since restoring may
    // replace the zones its rows point to.
    if (index < 0 || index >= static_cast<int>(history.m_Items.size()))
        return;
    history.m_nCurrent = index;
    history.RestoreItem(*history.m_Items[static_cast<size_t>(index)], m_Zones, m_pPicture);
}

void CViewZones::DropDrawnPolygon()
{
    // The polygon tool holds the polygon it draws, which an undo, a redo or a delete may free.
    if (ThePolyTool().GetPolygon() != nullptr && m_pPicture != nullptr)
        m_pPicture->CancelCurrentTool();
    UpdateToolButtons();
}

void CViewZones::Undo()
{
    DropDrawnPolygon();
    const CZoneHistory& history = m_Zones.m_History;
    // With 4 states and index 3, this restores state 2. At index 0 nothing is restored, but the
    // list and the picture are still refreshed.
    if (history.m_bEnabled && history.m_nCurrent >= 1)
        RestoreHistory(history.m_nCurrent - 1);
    FillZoneList();
    if (m_pPicture != nullptr)
        m_pPicture->Refresh(false);
}

void CViewZones::Redo()
{
    DropDrawnPolygon();
    const CZoneHistory& history = m_Zones.m_History;
    // The last state is the limit: with 4 states, index 2 goes to 3, and index 3 stays.
    if (history.m_bEnabled && history.m_nCurrent < static_cast<int>(history.m_Items.size()) - 1)
        RestoreHistory(history.m_nCurrent + 1);
    FillZoneList();
    if (m_pPicture != nullptr)
        m_pPicture->Refresh(false);
}

bool CViewZones::HandleKey(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    // Typing into the ruler length or a row's name is not a command.
    if (wxWindow::FindFocus() == m_pRulerLength || m_pList->GetEditControl() != nullptr)
        return false;
    if (event.ControlDown() && (key == 'Z' || key == 'z'))
    {
        Undo();
        return true;
    }
    if (event.ControlDown() && (key == 'Y' || key == 'y'))
    {
        Redo();
        return true;
    }
    switch (key)
    {
    case WXK_DELETE:
        // The key gets here even while the Delete button is disabled, so DeleteSelectedZones makes
        // its own checks on the selection, the ruler and the arenas.
        DeleteSelectedZones();
        return true;
    case WXK_ESCAPE:
        if (m_pPicture != nullptr)
            m_pPicture->CancelCurrentTool();
        UpdateToolButtons();
        return true;
    case WXK_LEFT:
    case WXK_RIGHT:
    case WXK_UP:
    case WXK_DOWN:
        // An arrow key is taken only when the picture says it moved something; otherwise it goes
        // on to the focused control, such as the list moving between its rows.
        return m_pPicture != nullptr && m_pPicture->MoveSelectionByKey(key, event.ShiftDown());
    case WXK_NUMPAD_ADD:
    case WXK_NUMPAD_SUBTRACT:
        if (m_pPicture != nullptr)
            m_pPicture->Zoom(key == WXK_NUMPAD_ADD);
        return true;
    default:
        return false;
    }
}

void CViewZones::OnPictureChanged(int wParam, int lParam)
{
    switch (wParam)
    {
    case kPictEditDone:
    {
        // Taken before EditSelectedZone opens further down, which offers this frame if the zone
        // becomes the arena.
        TakeStillImage();
        if (CDrawObj* arena = m_Zones.FindArenaObject(); arena != nullptr && m_bAnalysedTests &&
                                                         arena->m_Position != m_ArenaRect &&
                                                         !m_ArenaRect.IsRectEmpty())
        {
            // Agreeing makes the new place the reference, so the same move is not questioned
            // again. Refusing puts the arena back at the remembered rectangle and redraws it.
            if (platform::Ui().ShowMsgBox(kMsgArenaMoved, 0, LangString(IDS_MSG_PROTOCOL_USED_ARENA_CHANGED),
                                          LangString(IDS_CONFIRMATION), MB_OKCANCEL | MB_ICONWARNING) == IDOK)
                m_ArenaRect = arena->m_Position;
            else
            {
                arena->m_Position = m_ArenaRect;
                arena->InvalidateRegion();
                if (m_pPicture != nullptr)
                    m_pPicture->Refresh(false);
            }
        }
        else if (arena != nullptr && m_ArenaRect.IsRectEmpty())
            m_ArenaRect = arena->m_Position;
        // Copied first because FillZoneList overwrites m_nRowCount. An empty arena row and the
        // ruler make 2 rows; a first zone makes 3, and its properties open as for a new zone.
        // While the polygon tool is in hand they do not open here but on kPictPolygonCancelled.
        const int rowsBefore = m_nRowCount;
        FillZoneList();
        UpdateToolButtons();
        UpdateResolution();
        if (m_nRowCount > rowsBefore && GetCurrentDrawShape() != kShapePolygon)
            EditSelectedZone(true);
        else if (PushHistory())
            UpdateButtons();
        break;
    }
    case kPictPolygonCancelled:
        // EditSelectedZone works on the selected row, so the list is filled first to give the
        // polygon a row that follows the picture's selection. The second fill, after the selection
        // is cleared, deselects the rows.
        FillZoneList();
        EditSelectedZone(true);
        if (m_pPicture != nullptr)
            m_pPicture->ClearSelection();
        FillZoneList();
        break;
    case kPictZonesMoved:
        // A move adds and removes no zone, so the present rows are only updated and not rebuilt.
        if (m_pList->GetItemCount() > 0)
            m_pList->UpdateAllRows();
        // Only a notice with lParam 1 is offered to the history; other values update the rows and
        // the resolution without adding a step.
        if (lParam == 1 && PushHistory())
            UpdateButtons();
        UpdateResolution();
        break;
    default:
        break;
    }
}

bool CViewZones::CheckBeforeSave()
{
    // The checks run in the order ruler, length, overlap, and the first failure shows its message
    // and returns false.
    const CDrawObj* ruler = m_Zones.FindRulerObject();
    // The ruler counts as not drawn only when both ends coincide. A level ruler from (10, 50) to
    // (200, 50) has equal top and bottom but passes, because left and right differ.
    if (ruler == nullptr || (ruler->m_Position.left == ruler->m_Position.right &&
                             ruler->m_Position.top == ruler->m_Position.bottom))
    {
        Message(IDS_MSG_RULER_NOT_DRAWN, IDS_ERROR, MB_OK | MB_ICONWARNING);
        return false;
    }
    // A length of 0 would give the image no scale. The field gets the focus with its text
    // selected, so that the next digits typed replace it.
    if (m_pRulerLength->GetIntValue() < 1)
    {
        Message(IDS_MSG_MUST_SPECIFY_SIZE_RULER, IDS_ERROR, MB_OK | MB_ICONWARNING);
        m_pRulerLength->SetFocus();
        m_pRulerLength->SelectAll();
        return false;
    }
    if (m_Protocol.HiddenZonesOverlap())
    {
        Message(IDS_MSG_HIDDEN_ZONES_OVERLAP, IDS_ERROR, MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}
